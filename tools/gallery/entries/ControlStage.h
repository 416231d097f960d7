#pragma once

// What the gallery entries of frames, chips and bound controls share: a card-coloured stage that
// owns what it shows, a small parameter tree to bind controls to, and a pointer event for states
// only a mouse can reach.

#include "varrin/theme/Surfaces.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gallery
{
class StageTree : public juce::AudioProcessor
{
public:
    StageTree() : state (*this, nullptr, "PARAMS", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "glide", 1 }, "glide",
                                                            juce::NormalisableRange<float> (0.0f, 2000.0f), 120.0f));
        l.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "octave", 1 }, "octave", -3, 3, 0));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "legato", 1 }, "legato", true));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "delayOn", 1 }, "delay on", true));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "reverbOn", 1 }, "reverb on", false));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "wave", 1 }, "wave",
                                                             juce::StringArray { "saw", "square", "pulse", "sine" }, 1));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "mode",
                                                             juce::StringArray { "up", "down", "bidir" }, 0));
        return l;
    }

    juce::AudioParameterChoice& choice (const juce::String& id)
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    }
    void set (const juce::String& id, float normalised) { state.getParameter (id)->setValueNotifyingHost (normalised); }

    const juce::String getName() const override { return "gallery"; }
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

    juce::AudioProcessorValueTreeState state;
};

// Controls sit on a card, as in the editor; the stage owns its tree and its children.
class Stage : public juce::Component
{
public:
    explicit Stage (varrin::SurfaceRole background = varrin::SurfaceRole::surfaceCard) : role (background) {}

    void paint (juce::Graphics& g) override { varrin::paintSurface (g, getLocalBounds(), role, 0.0f, 0.0f); }

    template <typename C>
    C& add (std::unique_ptr<C> child, juce::Rectangle<int> bounds)
    {
        auto& ref = *child;
        child->setBounds (bounds);
        addAndMakeVisible (*child);
        owned.push_back (std::move (child));
        return ref;
    }

    StageTree tree;

private:
    varrin::SurfaceRole role;
    std::vector<std::unique_ptr<juce::Component>> owned;
};

// A pointer event at a position of the component, as the mouse would deliver it.
inline juce::MouseEvent pointerAt (juce::Component& c, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             {},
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
             1,
             false };
}
} // namespace gallery
