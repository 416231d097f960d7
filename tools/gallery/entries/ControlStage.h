#pragma once

// What the gallery entries share: a stage in a surface colour that owns what it shows, a small
// parameter tree to bind controls to, pointer events for states only a mouse can reach, and
// animations run to their end. The tree and the events are the widget tests' own.

#include "tests/support/BareProcessor.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Surfaces.h"

namespace gallery
{
// The parameters the entries bind their controls to; switches and choices start where they
// show something.
class StageTree : public veskand::test::BareProcessor
{
public:
    StageTree() : BareProcessor (layout()) {}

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

    // At that position, in the size the child already has.
    template <typename C>
    C& add (std::unique_ptr<C> child, int x, int y)
    {
        const auto bounds = child->getBounds().withPosition (x, y);
        return add (std::move (child), bounds);
    }

    StageTree tree;

private:
    varrin::SurfaceRole role;
    std::vector<std::unique_ptr<juce::Component>> owned;
};

// A pointer event delivered straight to a widget's handlers, for states only a mouse can reach.
using varrin::test::mouseEvent;

// Lets the animations started while an entry was built land where they end.
inline void finishAnimations()
{
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
}
} // namespace gallery
