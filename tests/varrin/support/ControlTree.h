#pragma once

// The parameter tree the widget tests bind their controls to, and what a host would notice of
// them: every change gesture and value write of each parameter, counted. Also the two ways a
// test waits for the message thread.

#include "tests/support/BareProcessor.h"

#include <map>
#include <memory>
#include <thread>

namespace varrin::test
{
// What one parameter heard since it was watched or last reset.
struct GestureCounts
{
    int begins = 0, ends = 0, writes = 0, writesOutsideGesture = 0;
    int nestedBegins = 0; // a begin while a gesture was already open

    // Every write inside exactly one begin ... end pair, each pair closed.
    bool balanced (int pairs) const
    {
        return begins == pairs && ends == pairs && writesOutsideGesture == 0 && nestedBegins == 0;
    }
};

// Counts gestures and writes of one parameter while it lives. Plain counters: a write from another
// thread is joined before a test reads them (see setFromAnotherThread). Keeping the written values
// allocates on the writing thread, so a counter that may hear a real-time thread keeps none.
class GestureCounter : public GestureCounts,
                       private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p, bool keepValues = true)
        : parameter (p), keepsValues (keepValues)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }

    juce::Array<float> values; // normalised, in the order written

    // Forgets what was counted; a gesture still open stays open.
    void reset()
    {
        static_cast<GestureCounts&> (*this) = {};
        values.clear();
    }

private:
    void parameterValueChanged (int, float newValue) override
    {
        ++writes;
        if (keepsValues)
            values.add (newValue);
        if (! open)
            ++writesOutsideGesture;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            if (open)
                ++nestedBegins;
            open = true;
            ++begins;
        }
        else
        {
            open = false;
            ++ends;
        }
    }

    juce::AudioProcessorParameter& parameter;
    const bool keepsValues;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (GestureCounter)
};

// Floats of several ranges (one signed, one with a wide range), a stepped value, switches and choice
// lists, each counted from the start (without its values: tests of real-time writers use it too).
class ControlTree : public veskand::test::BareProcessor
{
public:
    ControlTree() : BareProcessor (makeLayout())
    {
        for (auto* p : getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                counters[withId->paramID] = std::make_unique<GestureCounter> (*p, false);
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        using Range = juce::NormalisableRange<float>;
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "level", Range (0.0f, 1.0f), 0.25f));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "cutoff", Range (20.0f, 20000.0f), 1000.0f));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "detune", 1 }, "detune", Range (-1.0f, 1.0f), 0.0f));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "semi", 1 }, "semi", Range (-24.0f, 24.0f), 0.0f));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "glide", 1 }, "glide", Range (0.0f, 2000.0f), 120.0f,
                                                              juce::AudioParameterFloatAttributes().withLabel ("ms")));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "gain", Range (0.0f, 1.0f), 0.5f));
        l.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "octave", 1 }, "octave", -3, 3, 0));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "bypass", false));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "legato", 1 }, "legato", true));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "delayOn", 1 }, "delay on", false));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "wave", 1 }, "wave",
                                                             juce::StringArray { "saw", "square", "pulse", "sine" }, 0));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "mode",
                                                             juce::StringArray { "up", "down", "bidir" }, 0));
        return l;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }
    juce::AudioParameterChoice& choice (const juce::String& id)
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    }

    // In the parameter's own units.
    float value (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }
    void setValue (const juce::String& id, float v)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (v));
    }

    // What the parameter heard since the tree was made or the counts were last reset.
    GestureCounts counts (const juce::String& id) const
    {
        const auto it = counters.find (id);
        return it == counters.end() ? GestureCounts {} : GestureCounts (*it->second);
    }
    void resetCounts()
    {
        for (auto& [id, counter] : counters)
            counter->reset();
    }

private:
    std::map<juce::String, std::unique_ptr<GestureCounter>> counters;
};

// As a host does it: a write from a thread that is not the message thread.
inline void setFromAnotherThread (juce::RangedAudioParameter& p, float normalised)
{
    std::thread ([&p, normalised] { p.setValueNotifyingHost (normalised); }).join();
}

// Runs the message loop until the predicate holds or the time runs out.
template <typename Predicate>
bool pumpUntil (Predicate done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

// Runs the message loop for a while (deferred deletions, posted calls, timers).
inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace varrin::test
