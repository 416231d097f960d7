// The voice's control step over a chunk takes shortcuts for what holds or moves only by ramps;
// each must give the samples of the plain path to the bit. A voice rendered one host sample per
// chunk works every value out afresh at every sample (the chunk's first sample takes the whole
// step), so it is the reference the chunked render is held against.
#include "dsp/voice/EngineRig.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <vector>

using namespace veskand::test;
using D = veskand::dsp::ModDestination;
using S = veskand::dsp::ModSource;

namespace
{
using Change = veskand::dsp::ControllerChange;
constexpr int controllerInterval = 480;

// The wheels and pressure a player's controllers send at sample `at`.
std::array<Change, 3> controllersAt (int at, double rate)
{
    const auto t = (double) at / rate;
    return { { { at, Change::Kind::pitchBend, (float) juce::jlimit (0, 16383, (int) (8192.0 + 8191.0 * 0.35 * std::sin (4.4 * t))) },
               { at, Change::Kind::modWheel, (float) (0.5 - 0.5 * std::cos (1.9 * t)) },
               { at, Change::Kind::pressure, (float) (0.5 + 0.5 * std::sin (3.1 * t)) } } };
}

void applyToEngine (EngineRig& rig, const Change& change)
{
    switch (change.kind)
    {
        case Change::Kind::pitchBend: rig.engine.setPitchBend ((int) change.value); break;
        case Change::Kind::modWheel:  rig.engine.setModWheel (change.value); break;
        case Change::Kind::pressure:  rig.engine.setAftertouch (change.value); break;
    }
}

// The voice alone (no master rack), with pitch bend, mod wheel and pressure sent every 10 ms as
// a player's controllers do, and notes that start, overlap and stop. Notes land between renders;
// the controllers too, at the same samples whatever the chunk size, unless handed to the renders
// (chunkSize 0): then each render runs from note to note and takes the controllers within.
// beatPhases, if given, gets the beat phase the modulation monitor shows at every controller
// message (which ends a chunk whatever the chunk size): nothing else tells where it stands while
// no slot reads it.
juce::AudioBuffer<float> playWithControllers (const std::function<void (EngineRig&)>& patch, int chunkSize,
                                              std::vector<float>* beatPhases = nullptr)
{
    EngineRig rig;
    patch (rig);

    constexpr int length = 24000;
    constexpr int noteInterval = 1200;
    const bool handedIn = chunkSize == 0;
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    int nextNote = 0;
    const int notes[] = { 36, 43, 38, 48, 31 };
    for (int start = 0; start < length;)
    {
        if (start % controllerInterval == 0)
        {
            if (beatPhases != nullptr)
                beatPhases->push_back (rig.engine.getModulationMonitor().sourceValues[(int) S::beatPhase].load());
            for (const auto& change : controllersAt (start, rig.rate))
                applyToEngine (rig, change);
        }
        // every other note is let go before the next, which then starts over its release; the
        // others are played legato into the next
        if (start % 4800 == 0)
        {
            rig.engine.noteOn (notes[nextNote % 5], 0.8f, nextNote % 2 == 1);
            ++nextNote;
        }
        if (start % 4800 == 3600 && nextNote % 2 == 1)
            rig.engine.noteOff();

        const int nextNoteAt = std::min (length, (start / noteInterval + 1) * noteInterval);
        if (handedIn)
        {
            std::vector<Change> changes;
            for (int at = (start / controllerInterval + 1) * controllerInterval; at < nextNoteAt; at += controllerInterval)
                for (const auto& change : controllersAt (at, rig.rate))
                    changes.push_back (change);
            rig.engine.render (out, start, nextNoteAt - start, changes.data(), (int) changes.size());
            start = nextNoteAt;
            continue;
        }
        const int boundary = std::min (nextNoteAt, (start / controllerInterval + 1) * controllerInterval);
        const int count = std::min (chunkSize, boundary - start);
        rig.engine.render (out, start, count);
        start += count;
    }
    return out;
}

// The first sample (and channel) at which the two renders differ in any bit, or -1.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& channel)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (channel = 0; channel < 2; ++channel)
            if (std::bit_cast<uint32_t> (a.getSample (channel, i)) != std::bit_cast<uint32_t> (b.getSample (channel, i)))
                return i;
    return -1;
}

// Both renders must agree in every bit, and the one under test must sound at all.
void expectSameRender (const juce::AudioBuffer<float>& tested, const juce::AudioBuffer<float>& reference, const char* what)
{
    int channel = 0;
    const int at = firstDifference (tested, reference, channel);
    EXPECT_EQ (at, -1) << what << ": channel " << channel << " differs first at sample " << at;
    EXPECT_GT (tested.getMagnitude (0, tested.getNumSamples()), 0.01f) << what;
}

struct Case
{
    const char* what;
    std::function<void (EngineRig&)> patch;
};

const std::vector<Case>& wheelCases()
{
    static const std::vector<Case> cases = {
        { "init sound, no slot reads a wheel", [] (EngineRig&) {} },
        { "slots read the mod wheel and pressure", [] (EngineRig& rig)
          {
              rig.route (5, (int) S::modwheel, 1, (int) D::cutoff, 0.4f);
              rig.route (6, (int) S::aftertouch, 1, (int) D::osc1Dcw, 0.5f);
          } },
        { "pressure on the pitch", [] (EngineRig& rig) { rig.route (6, (int) S::aftertouch, 1, (int) D::pitch, 0.2f); } },
        { "velocity on the pitch and osc 1's semitones", [] (EngineRig& rig)
          {
              rig.route (6, (int) S::velocity, 1, (int) D::pitch, 0.1f);
              rig.route (6, (int) S::velocity, 2, (int) D::osc1Semi, -0.3f);
          } },
        { "drift", [] (EngineRig& rig)
          {
              rig.set ("oscDrift", 0.6f);
              rig.set ("osc2Level", -6.0f);
          } },
        // the pitch, the beat phase and its sines ahead of steps that move the section
        { "drift, glide and a beating osc 2, slots on the beat phase and the resonance", [] (EngineRig& rig)
          {
              rig.set ("oscDrift", 0.4f);
              rig.set ("glideTime", 0.06f);
              rig.set ("osc2Level", -6.0f);
              rig.set ("osc2Detune", 12.0f);
              rig.set ("reeseBeat", 3.0f);
              rig.set ("stereoWidth", 0.5f);
              rig.set ("filterEnvAmount", 24.0f);
              rig.set ("osc1Wave", 8.0f);
              rig.route (3, (int) S::beatPhase, 1, (int) D::osc1Pw, 0.3f, 2);
              rig.route (4, (int) S::ampEnv, 1, (int) D::resonance, 0.3f);
          } },
        { "cents detune, beat and spread on osc 2, glide", [] (EngineRig& rig)
          {
              rig.set ("osc2Level", -3.0f);
              rig.set ("osc2Detune", 12.0f);
              rig.set ("reeseBeat", 1.5f);
              rig.set ("reeseSpread", 0.4f);
              rig.set ("glideTime", 0.08f);
              rig.set ("filterEnvAmount", 24.0f);
          } },
        { "hertz detune with stereo width", [] (EngineRig& rig)
          {
              rig.set ("osc2Level", 0.0f);
              rig.set ("detuneMode", 1.0f);
              rig.set ("osc2DetuneHz", -3.0f);
              rig.set ("stereoWidth", 0.7f);
              rig.set ("subLevel", -6.0f);
          } },
        // the filter and DCW envelopes write their values only where something reads them
        { "DCW envelopes on osc 2's level and the morph, the filter envelope on the drive", [] (EngineRig& rig)
          {
              rig.set ("osc2Level", -6.0f);
              rig.route (2, (int) S::dcw1Env, 1, (int) D::osc2Level, -0.5f);
              rig.route (3, (int) S::dcw2Env, 1, (int) D::pdMorph, 0.7f);
              rig.route (4, (int) S::filterEnv, 1, (int) D::drive, 0.4f);
          } },
        // a moving route on the cutoff alone is evaluated in the cutoff's own pass
        { "mod wheel on the cutoff, amp envelope on the filter envelope's amount, glide", [] (EngineRig& rig)
          {
              rig.set ("glideTime", 0.05f);
              rig.route (5, (int) S::modwheel, 1, (int) D::cutoff, 0.4f);
              rig.route (6, (int) S::ampEnv, 1, (int) D::filterEnv, -0.3f);
          } },
    };
    return cases;
}
} // namespace

TEST (ControlPath, ChunksGiveTheSamplesOfOneStepPerChunkWhileTheWheelsMove)
{
    for (const auto& c : wheelCases())
    {
        std::vector<float> chunkedPhases, perSamplePhases;
        const auto chunked = playWithControllers (c.patch, 512, &chunkedPhases);
        const auto perSample = playWithControllers (c.patch, 1, &perSamplePhases);
        expectSameRender (chunked, perSample, c.what);
        for (size_t k = 0; k < chunkedPhases.size(); ++k)
            if (std::bit_cast<uint32_t> (chunkedPhases[k]) != std::bit_cast<uint32_t> (perSamplePhases[k]))
            {
                ADD_FAILURE() << c.what << ": the beat phase differs first at sample " << k * controllerInterval;
                break;
            }
    }
}

// Routes that move only the cutoff's sums are evaluated in the cutoff's own pass. The same patch
// with one more route on a switched-off effect takes the full step every sample: both must give
// the same samples. (The LFO renders chunks of its own, so renders of one sample per chunk are
// no reference here.)
TEST (ControlPath, RoutesOnTheCutoffAloneGiveTheSamplesOfTheFullStep)
{
    const std::vector<Case> cases = {
        { "LFO on the cutoff, bipolar, over a resonant filter envelope", [] (EngineRig& rig)
          {
              rig.set ("filterCutoff", 500.0f);
              rig.set ("filterReso", 0.45f);
              rig.set ("filterEnvAmount", 30.0f);
              rig.set ("lfo1Rate", 2.0f);
              rig.set ("lfo1Depth", 0.5f);
              rig.route (1, (int) S::lfo1, 1, (int) D::cutoff, 0.15f, 2);
          } },
        { "envelopes on the cutoff and on the filter envelope's amount", [] (EngineRig& rig)
          {
              rig.set ("filterCutoff", 300.0f);
              rig.route (2, (int) S::ampEnv, 1, (int) D::cutoff, 0.4f);
              rig.route (3, (int) S::dcw1Env, 1, (int) D::filterEnv, -0.3f, 2);
          } },
        { "square LFO, squared, down, beside velocity and key on the cutoff", [] (EngineRig& rig)
          {
              rig.set ("filterCutoff", 700.0f);
              rig.set ("filterReso", 0.3f);
              rig.set ("lfo1Shape", 2.0f);
              rig.set ("lfo1Rate", 7.0f);
              rig.set ("lfo1Depth", 0.8f);
              rig.route (1, (int) S::velocity, 1, (int) D::cutoff, 0.2f);
              rig.route (2, (int) S::lfo1, 1, (int) D::cutoff, 0.5f, 1, 1);
              rig.route (3, (int) S::key, 1, (int) D::cutoff, -0.1f);
          } },
        { "triangle LFO and smooth random stacked past the sums' bound", [] (EngineRig& rig)
          {
              rig.set ("filterCutoff", 2000.0f);
              rig.set ("lfo1Shape", 1.0f);
              rig.set ("lfo1Rate", 11.0f);
              rig.set ("lfo1Depth", 1.0f);
              rig.route (1, (int) S::lfo1, 1, (int) D::cutoff, 1.0f, 2);
              rig.route (2, (int) S::smoothRandom, 1, (int) D::cutoff, 1.0f, 2, 1);
              rig.route (3, (int) S::lfo1, 1, (int) D::cutoff, 1.0f, 0);
              rig.route (4, (int) S::lfo1, 1, (int) D::filterEnv, -1.0f, 2);
              rig.route (4, (int) S::lfo1, 2, (int) D::filterEnv, -1.0f, 2);
              rig.route (4, (int) S::lfo1, 3, (int) D::filterEnv, -1.0f, 2);
          } },
        { "mod wheel and pressure on the cutoff, the filter envelope on its own amount", [] (EngineRig& rig)
          {
              rig.set ("filterCutoff", 400.0f);
              rig.set ("filterEnvAmount", -20.0f);
              rig.route (1, (int) S::modwheel, 1, (int) D::cutoff, 0.6f, 1);
              rig.route (2, (int) S::aftertouch, 1, (int) D::cutoff, 0.3f, 2, 1);
              rig.route (3, (int) S::filterEnv, 1, (int) D::filterEnv, 0.5f);
              rig.route (5, (int) S::dcw2Env, 1, (int) D::cutoff, -0.4f);
          } },
    };
    for (const auto& c : cases)
    {
        const auto ownPass = playWithControllers (c.patch, 512);
        const auto fullStep = playWithControllers ([&c] (EngineRig& rig)
                                                   {
                                                       c.patch (rig);
                                                       rig.route (8, (int) S::lfo1, 1, (int) D::modfxDepth, 0.5f);
                                                   }, 512);
        expectSameRender (ownPass, fullStep, c.what);
    }
}

// Controller changes handed to a render start their ramps at their samples inside the chunk; a
// chunk that cannot take them in is cut at them. Either way the samples are those of renders cut
// at every change, including where the cut is refused: voice effects on, a wheel on an
// envelope's times, a release that ends between two changes.
TEST (ControlPath, ControllerChangesInsideARenderGiveTheSamplesOfRendersCutAtThem)
{
    auto cases = wheelCases();
    cases.push_back ({ "mod wheel on the cutoff and the osc 2 level, bend on the pitch", [] (EngineRig& rig)
                       {
                           rig.set ("osc2Level", -6.0f);
                           rig.route (4, (int) S::modwheel, 1, (int) D::cutoff, 0.3f, 2);
                           rig.route (4, (int) S::modwheel, 2, (int) D::osc2Level, -0.5f);
                           rig.route (5, (int) S::aftertouch, 1, (int) D::pitch, 0.1f);
                       } });
    cases.push_back ({ "voice effects on", [] (EngineRig& rig)
                       {
                           rig.set ("modFxEnable", 1.0f);
                           rig.set ("postEqEnable", 1.0f);
                           rig.set ("postEqTilt", 3.0f);
                       } });
    cases.push_back ({ "mod wheel on the amp release", [] (EngineRig& rig)
                       { rig.route (5, (int) S::modwheel, 1, (int) D::ampRel, 0.5f); } });
    cases.push_back ({ "a short release that ends between the controllers", [] (EngineRig& rig)
                       {
                           rig.set ("ampRelease", 0.004f);
                           rig.set ("filterRelease", 0.004f);
                       } });

    for (const auto& c : cases)
    {
        const auto handedIn = playWithControllers (c.patch, 0);
        const auto cut = playWithControllers (c.patch, 512);
        expectSameRender (handedIn, cut, c.what);
    }
}
