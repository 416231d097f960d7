#pragma once

// What the tests of bound controls share: a bare processor whose tree holds a float, a signed
// float, a stepped value, two switches and two choice lists; a listener that counts the change
// gestures and value writes a parameter receives; and a pointer event for calling a component's
// mouse handlers directly.

#include "ParameterTreeFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace varrin::test
{
class ControlTree : public juce::AudioProcessor
{
public:
    ControlTree() : controls (*this, nullptr, "CONTROLS", makeControls()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeControls()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "glide", 1 }, "glide",
                                                            juce::NormalisableRange<float> (0.0f, 2000.0f), 120.0f));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "gain",
                                                            juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        l.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "octave", 1 }, "octave", -3, 3, 0));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "legato", 1 }, "legato", true));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "delayOn", 1 }, "delay on", false));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "wave", 1 }, "wave",
                                                             juce::StringArray { "saw", "square", "pulse", "sine" }, 0));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "mode",
                                                             juce::StringArray { "up", "down", "bidir" }, 0));
        return l;
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *controls.getParameter (id); }
    juce::AudioParameterChoice& choice (const juce::String& id)
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (controls.getParameter (id));
    }
    float denormalised (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    const juce::String getName() const override { return "controls"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState controls;
};

// Counts what a parameter hears: gestures begun and ended, values written inside and outside a
// gesture, and a begin that arrives while a gesture is already open.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    std::atomic<int> begins { 0 }, ends { 0 }, writes { 0 }, writesOutsideGesture { 0 }, nestedBegins { 0 };
    juce::Array<float> values;

    // Every write inside exactly one begin ... end pair, each pair closed.
    bool balanced (int pairs) const
    {
        return begins == pairs && ends == pairs && writesOutsideGesture == 0 && nestedBegins == 0;
    }

private:
    void parameterValueChanged (int, float newValue) override
    {
        ++writes;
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
    bool open = false;
};

// As a host does it: a write from a thread that is not the message thread.
inline void setFromAnotherThread (juce::RangedAudioParameter& p, float normalised)
{
    std::thread ([&p, normalised] { p.setValueNotifyingHost (normalised); }).join();
}

inline juce::MouseEvent pointerAt (juce::Component& c, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             position,
             now,
             clicks,
             false };
}

// Paints the component once into an image, as the screen would, and hands the image back.
inline juce::Image paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace varrin::test
