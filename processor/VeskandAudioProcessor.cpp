/*
 * Sets the instrument up, readies it for playback and takes it down. The constructor looks each
 * parameter up by id once and keeps the pointers, so later reads need no string search. It then
 * registers the dirty tracker, loads the init preset and starts the timer. From then on, a
 * parameter change marks the preset dirty unless a state is being loaded. The destructor undoes
 * this in an order that lets running work end before what it uses goes away.
 */
#include "processor/VeskandAudioProcessor.h"

#include "processor/ParameterLayout.h"

namespace
{
// The position in this list is the index into performValues, so reordering or inserting an id
// changes which value each index yields.
constexpr const char* performValueIds[12] = { "keyRoot", "keyScale", "performMode", "holdReleaseMode",
                                              "seqRetrigger", "patternRoot", "patternSyncDiv", "arpMode",
                                              "arpRate", "arpOctaves", "arpGate", "arpSwing" };
// The fade into the host's bypass: long enough that a sounding note leaves without a click,
// short enough that the bypass is heard at once.
constexpr double bypassFadeSeconds = 0.01;
}

VeskandAudioProcessor::VeskandAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, undoManager, undoHistoryLock, "PARAMS", veskand::params::createParameterLayout()),
      engine (apvts, *this)
{
    // The latency is the engine's from the start, so prepareToPlay never changes it: a change
    // would reach the host on the plug-in client's own message thread, which on Linux is not the
    // host's before an editor has been attached.
    setLatencySamples (engine.getLatencySamples());

    // -1 means no parameter, since real indices start at 0.
    for (auto& entry : midiLearnMap)
        entry.store (-1, std::memory_order_relaxed);

    for (auto* parameter : getParameters())
    {
        // A failed cast still adds a null entry, so both lists keep the same indices as
        // getParameters(); users must check for null.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        parameterList.push_back (ranged);
        rawParameterValues.push_back (ranged != nullptr ? apvts.getRawParameterValue (ranged->getParameterID()) : nullptr);
    }

    lfoSyncBpmValue = apvts.getRawParameterValue ("lfoSyncBpm");
    legatoValue = apvts.getRawParameterValue ("legato");
    for (int k = 0; k < numMacroSlots; ++k)
    {
        // Ids count from 1 and slots from 0: k = 0 gives "macro1Value".
        const auto id = "macro" + juce::String (k + 1) + "Value";
        macroValueParameters[(size_t) k] = apvts.getParameter (id);
        macroValueRaw[(size_t) k] = apvts.getRawParameterValue (id);
    }

    engine.bindFxParameters (apvts);

    for (size_t i = 0; i < performValues.size(); ++i)
        performValues[i] = apvts.getRawParameterValue (performValueIds[i]);

    // One slot per parameterList entry, null ones included, so a parameter's index also finds its
    // pending value and flag.
    pendingLearnCount = (int64_t) parameterList.size();
    pendingLearnValues = std::make_unique<std::atomic<float>[]> ((size_t) pendingLearnCount);
    pendingLearnFlags = std::make_unique<std::atomic<uint8_t>[]> ((size_t) pendingLearnCount);
    for (int64_t i = 0; i < pendingLearnCount; ++i)
    {
        pendingLearnValues[(size_t) i].store (0.0f, std::memory_order_relaxed);
        pendingLearnFlags[(size_t) i].store (0, std::memory_order_relaxed);
    }

    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            apvts.addParameterListener (parameter->getParameterID(), &dirtyTracker);

    {
        const juce::ScopedLock lock (macroLock);
        macroSlots = defaultMacroSlots();
    }
    for (auto& value : macroValues)
        value.store (0.0f, std::memory_order_relaxed);

    loadInitPreset();
    oscillatorLink = std::make_unique<veskand::OscillatorEditLink> (apvts, [this] { return isLoadingState(); });
    // Started last, so the first tick finds the link and the preset in place.
    startTimerHz (30);
}

VeskandAudioProcessor::~VeskandAudioProcessor()
{
    // The timer goes first, as it can wake the report job. stop() then waits for a job under way,
    // which may still use the link, so the link is released only afterwards.
    stopTimer();
    parameterReports.stop();
    oscillatorLink.reset();
    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            apvts.removeParameterListener (parameter->getParameterID(), &dirtyTracker);
}

void VeskandAudioProcessor::DirtyTracker::parameterChanged (const juce::String&, float)
{
    if (! owner->loadingState.load (std::memory_order_relaxed))
        owner->presetDirty.store (true, std::memory_order_relaxed);
}

const juce::String VeskandAudioProcessor::getName() const { return "Veskand"; }

void VeskandAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    engine.reset();
    setLatencySamples (engine.getLatencySamples());
    clearHeldNotes();
    // The floor of 1 keeps a zero rate from reaching the sequencer.
    sequencer.sampleRate = juce::jmax (sampleRate, 1.0);
    sequencer.resetPlayback();
    // At 48000 Hz this is 0.01 * 48000 = 480 samples; at least 1, so the fade length is never
    // zero.
    bypassFadeLength = juce::jmax (1, juce::roundToInt (bypassFadeSeconds * sampleRate));
    bypassFadePosition = 0;
    bypassSilent = false;
}

void VeskandAudioProcessor::releaseResources() {}

double VeskandAudioProcessor::getTailLengthSeconds() const { return 8.0; }
bool VeskandAudioProcessor::acceptsMidi() const { return true; }
bool VeskandAudioProcessor::producesMidi() const { return false; }
bool VeskandAudioProcessor::hasEditor() const { return true; }

bool VeskandAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A disabled output is refused too, because its empty channel set equals neither.
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

void VeskandAudioProcessor::clearHeldNotes()
{
    // Entries in heldNotes stay as they are; only the count and the mask, one bit for each of 128
    // notes, are cleared.
    heldNoteCount = 0;
    heldNoteMask[0].store (0, std::memory_order_relaxed);
    heldNoteMask[1].store (0, std::memory_order_relaxed);
}
