// Gallery entry of the preset navigator on a header rail: at rest, with the name and the next
// button hovered, the previous button pressed, everything disabled, and renaming in place.

#include "Gallery.h"
#include "ControlStage.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/widgets/PresetNavigator.h"

namespace
{
using gallery::Entry;
using varrin::widgets::PresetNavigator;

// The navigator has no background of its own: it sits on the header rail.
class OnRail : public juce::Component
{
public:
    OnRail()
    {
        setSize (420, 44);
        addAndMakeVisible (navigator);
    }
    void resized() override { navigator.setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override { varrin::paintRail (g, getLocalBounds(), varrin::SurfaceRole::railHeader); }

    PresetNavigator navigator;
};

std::unique_ptr<juce::Component> navigator (const juce::String& stateName)
{
    auto host = std::make_unique<OnRail>();
    auto& nav = host->navigator;
    nav.setPresetName ("Acid Reese");
    nav.setPosition (3, 12);
    if (stateName == gallery::state::hover)
    {
        nav.mouseMove (gallery::mouseEvent (nav, { 150.0f, 20.0f }));
        nav.getNextButton().setState (juce::Button::buttonOver);
        nav.getBrowseButton().setState (juce::Button::buttonOver);
    }
    else if (stateName == gallery::state::pressed)
    {
        nav.getPreviousButton().setState (juce::Button::buttonDown);
        nav.getBrowseButton().setState (juce::Button::buttonDown);
    }
    else if (stateName == gallery::state::disabled)
    {
        nav.getPreviousButton().setEnabled (false);
        nav.getNextButton().setEnabled (false);
        nav.getBrowseButton().setEnabled (false);
    }
    else if (stateName == "renaming")
    {
        nav.beginPresetNameEdit();
    }
    return host;
}

const gallery::GalleryRegistration presetNavigatorEntry { {
    Entry { "preset-navigator", 420, 44,
            { gallery::state::idle, gallery::state::hover, gallery::state::pressed, gallery::state::disabled, "renaming" },
            navigator },
} };
} // namespace
