// The render loop as the processor uses it: long blocks in chunks, additive output into exactly
// the requested range, silence when idle, the click-free note start, mono fold, reset and the
// latency it reports.
#include "dsp/voice/EngineRig.h"

#include <gtest/gtest.h>

#include <complex>

using namespace veskand::test;

namespace
{
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

// A sound that uses the chunk-level machinery: ramps, envelopes, LFO, noise and effects.
void busySound (EngineRig& rig)
{
    rig.set ("osc1DcwDepth", 0.7f);
    rig.set ("osc2Level", -6.0f);
    rig.set ("noiseLevel", -30.0f);
    rig.set ("lfo1Depth", 0.5f);
    rig.set ("modFxEnable", 1.0f);
    rig.set ("filterCutoff", 2000.0f);
    rig.route (2, 5, 1, 1, 0.3f);
}
} // namespace

TEST (VoiceRender, LongBlocksRenderAsChunksOfThePreparedSize)
{
    // prepared for 512: one call of 4096 must equal eight calls of 512
    EngineRig whole, pieces;
    for (auto* rig : { &whole, &pieces })
    {
        busySound (*rig);
        rig->engine.noteOn (45, 0.8f, false);
    }
    EXPECT_TRUE (identical (whole.render (4096, 4096), pieces.render (4096, 512)));

    // a small maximum block still renders chunks of at least 64
    EngineRig small (48000.0, 32), reference (48000.0, 32);
    for (auto* rig : { &small, &reference })
    {
        busySound (*rig);
        rig->engine.noteOn (45, 0.8f, false);
    }
    juce::AudioBuffer<float> one (2, 200), parts (2, 200);
    one.clear();
    parts.clear();
    small.engine.render (one, 0, 200);
    for (auto [start, count] : { std::pair { 0, 64 }, { 64, 64 }, { 128, 64 }, { 192, 8 } })
        reference.engine.render (parts, start, count);
    EXPECT_TRUE (identical (one, parts));
    EXPECT_GT (peak (channel (one, 0)), 0.01f);
}

TEST (VoiceRender, AddsIntoTheRequestedRangeOnly)
{
    EngineRig rig;
    rig.pureTone();
    rig.engine.noteOn (57, 1.0f, false);
    rig.render (512);

    juce::AudioBuffer<float> buffer (2, 300);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            buffer.setSample (ch, i, 0.25f);

    rig.engine.render (buffer, 100, 50);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i : { 0, 99, 150, 299 })
            EXPECT_EQ (buffer.getSample (ch, i), 0.25f) << ch << ":" << i;
        auto changed = 0;
        for (int i = 100; i < 150; ++i)
            changed += buffer.getSample (ch, i) != 0.25f ? 1 : 0;
        EXPECT_GT (changed, 40);
    }

    // a range reaching past the buffer is cut to the buffer, never written beyond it
    juce::AudioBuffer<float> tail (2, 64);
    tail.clear();
    rig.engine.render (tail, 40, 100);
    rig.engine.render (tail, -10, 20);
    EXPECT_TRUE (allFinite (channel (tail, 0)));
    EXPECT_GT (peak (channel (tail, 0, 40, 24)), 0.0f);
}

TEST (VoiceRender, AnIdleVoiceAddsExactlyNothing)
{
    EngineRig rig;
    busySound (rig);
    rig.set ("modFxEnable", 0.0f);
    rig.set ("ampRelease", 0.01f);

    juce::AudioBuffer<float> buffer (2, 512);
    const auto fill = [&buffer]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.001f * (float) (i % 7) - 0.5f * (float) ch);
    };
    fill();
    const auto before = juce::AudioBuffer<float> (buffer);

    rig.engine.render (buffer, 0, 512); // never played
    EXPECT_TRUE (identical (buffer, before));

    rig.engine.noteOn (40, 1.0f, false);
    rig.render (2048);
    rig.engine.noteOff();
    rig.render (4800);
    EXPECT_FALSE (rig.engine.getVoice().isSounding());
    rig.engine.render (buffer, 0, 512); // released and faded
    EXPECT_TRUE (identical (buffer, before));
}

TEST (VoiceRender, EffectTailRingsOutAfterTheNoteThenStops)
{
    EngineRig rig;
    rig.pureTone();
    rig.set ("modFxEnable", 1.0f);
    rig.set ("modFxMode", 1.0f);
    rig.set ("modFxFeedback", 0.9f);
    rig.set ("modFxMix", 1.0f);
    rig.set ("ampRelease", 0.001f);
    rig.engine.noteOn (45, 1.0f, false);
    rig.render (4800);
    rig.engine.noteOff();
    rig.render (480);
    ASSERT_FALSE (rig.engine.getVoice().isSounding());

    EXPECT_GT (peak (rig.renderLeft (2048)), 1.0e-4f); // the flanger's feedback still rings

    rig.render ((int) (rig.rate * 10));
    juce::AudioBuffer<float> silent (2, 512);
    silent.clear();
    rig.engine.render (silent, 0, 512);
    EXPECT_EQ (peak (channel (silent, 0)), 0.0f);
}

TEST (VoiceRender, NoteStartsWithoutAClickEvenWithAnInstantAttack)
{
    EngineRig rig;
    rig.pureTone();
    rig.set ("ampAttack", 0.001f);
    rig.set ("osc1Wave", 1.0f);
    rig.engine.noteOn (57, 1.0f, false); // a cosine starts at its peak

    const auto x = rig.renderLeft (4800);
    const Samples onset (x.begin(), x.begin() + 480);
    const Samples steady (x.begin() + 2400, x.end());
    EXPECT_LT (std::abs (x[0]), 0.01f);
    EXPECT_LT (clickMetric (onset, rig.rate), 1.5f * clickMetric (steady, rig.rate));

    // the fade is 3 ms long: by then the wave has its full level
    EXPECT_GT (peak (Samples (x.begin() + 160, x.begin() + 400)), 0.9f * peak (steady));
}

TEST (VoiceRender, OneChannelBufferGetsTheMonoFold)
{
    EngineRig stereo, mono;
    for (auto* rig : { &stereo, &mono })
    {
        busySound (*rig);
        rig->set ("stereoWidth", 1.0f);
        rig->set ("osc2Detune", 20.0f);
        rig->set ("monoLowEnabled", 0.0f);
        rig->engine.noteOn (45, 1.0f, false);
    }
    const auto s = stereo.render (2048);
    const auto m = mono.render (2048, -1, 1);
    ASSERT_EQ (m.getNumChannels(), 1);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (m.getSample (0, i), (s.getSample (0, i) + s.getSample (1, i)) * 0.7071068f, 1.0e-5f) << i;
    Samples side ((size_t) 2048);
    for (int i = 0; i < 2048; ++i)
        side[(size_t) i] = s.getSample (0, i) - s.getSample (1, i);
    EXPECT_GT (rms (side), 0.01f); // the stereo render has a side signal that the fold drops
}

TEST (VoiceRender, PreparedWithoutARateItStaysSilentAndFinite)
{
    EngineRig rig (0.0, 512);
    rig.pureTone();
    rig.engine.noteOn (57, 1.0f, false);
    const auto out = rig.render (2048);
    EXPECT_TRUE (allFinite (channel (out, 0)) && allFinite (channel (out, 1)));
    EXPECT_GE (rig.engine.getLatencySamples(), 0);
}

TEST (VoiceRender, ResetSilencesASoundingNote)
{
    EngineRig rig;
    busySound (rig);
    rig.engine.noteOn (45, 1.0f, false);
    rig.render (4096);
    rig.engine.reset();
    EXPECT_EQ (rig.engine.getCurrentNote(), -1);
    EXPECT_FALSE (rig.engine.getVoice().isSounding());

    const auto after = rig.render (2048);
    EXPECT_EQ (peak (channel (after, 0)), 0.0f);
    for (const auto& v : rig.engine.getModulationMonitor().slotOutputs)
        EXPECT_EQ (v.load(), 0.0f);
}

TEST (VoiceRender, ReportedLatencyIsTheDelayOfTheRenderedSound)
{
    // A 375 Hz cosine starting at phase 0 on the first sample: the phase of what comes out, after
    // the two DC blockers' own (known) phase lead is taken off, gives the delay in samples.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        EngineRig rig (rate);
        rig.pureTone();
        rig.set ("monoLowEnabled", 0.0f);
        const auto f = 375.0;
        const auto semis = 12.0 * std::log2 (f / 440.0);
        rig.set ("osc1Semitone", (float) std::round (semis));
        rig.set ("osc1Fine", (float) std::round (100.0 * (semis - std::round (semis))));
        const auto hz = 440.0 * std::pow (2.0, (std::round (semis) + std::round (100.0 * (semis - std::round (semis))) / 100.0) / 12.0);

        rig.engine.noteOn (69, 1.0f, false);
        const auto x = rig.renderLeft ((int) rate);

        // phase of the tone over the last half second by correlation
        double re = 0.0, im = 0.0;
        const auto w = juce::MathConstants<double>::twoPi * hz / rate;
        for (auto n = (size_t) (rate / 2); n < x.size(); ++n)
        {
            re += x[n] * std::cos (w * (double) n);
            im += x[n] * std::sin (w * (double) n);
        }
        const auto phaseLag = std::atan2 (im, re); // x ~ cos (w n - lag)

        // each blocker y = R (x - x1 + y1) leads by arg H(w), H = R (1 - z^-1) / (1 - R z^-1)
        const auto blockerLead = [] (double fc, double fs, double omega)
        {
            const auto r = std::exp (-juce::MathConstants<double>::twoPi * fc / fs);
            const std::complex<double> z1 = std::polar (1.0, -omega);
            return std::arg (r * (1.0 - z1) / (1.0 - r * z1));
        };
        const auto lead = blockerLead (15.0, 2.0 * rate, w / 2.0) + blockerLead (10.0, rate, w);
        const auto delaySamples = (phaseLag + lead) / w;

        EXPECT_NEAR (delaySamples, (double) rig.engine.getLatencySamples(), 1.0) << rate;
        EXPECT_GE (delaySamples, (double) rig.engine.getLatencySamples() - 0.05) << "reported latency must not exceed the delay at " << rate;
    }
}
