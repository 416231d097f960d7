// Gallery entries of the section frame, the section header with its action and the card title.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Builds three families of gallery pictures. Each builder makes a Stage, hands it the widgets,
// applies what the state name asks for and returns the stage, which the registration at the end
// pairs with a name, a size and the list of states. A state name that matches no branch, such as
// idle, leaves the widget with its basic setup.
std::unique_ptr<juce::Component> frame (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::appCanvas);
    auto& f = stage->add (std::make_unique<SectionFrame>(), { 16, 16, 248, 108 });
    if (stateName == "outlined")
    {
        f.setBorderWidth (1.0f);
        f.setBorderRole (ColourRole::borderFocus);
    }
    else if (stateName == "panel")
    {
        f.setFillRole (ColourRole::surfacePanel);
        f.setCornerRadius (2.0f);
    }
    auto& title = stage->add (std::make_unique<SectionTitle> ("Filter"), {});
    // The title is a sibling of the frame, not its child, so its bounds are in stage coordinates.
    // They are taken from the frame's own bounds and padding, which is why the empty bounds given
    // to add are replaced here.
    title.setBounds (f.getBounds().reduced (f.getPadding()).withHeight (22));
    return stage;
}

std::unique_ptr<juce::Component> header (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    auto& h = stage->add (std::make_unique<SectionHeader>(), { 12, 0, 396, 44 });
    h.setTitle ("Modulation slots");
    // "note" stops here with text only; "action" and hover also get a handler below.
    if (stateName != gallery::state::idle)
        h.setTrailingText ("Clear all");
    if (stateName == "action" || stateName == gallery::state::hover)
        h.onAction = [] {};
    if (stateName == gallery::state::hover)
    {
        // the action area is known once painted
        juce::Image scratch (juce::Image::ARGB, 420, 44, true);
        juce::Graphics g (scratch);
        h.paintEntireComponent (g, false);
        // The event goes to the centre of the area that the throwaway paint established, so the
        // paint has to come first.
        h.mouseMove (gallery::mouseEvent (h, h.getActionBounds().getCentre().toFloat()));
    }
    return stage;
}

std::unique_ptr<juce::Component> title (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    auto& t = stage->add (std::make_unique<SectionTitle> ("Amp envelope"), { 12, 0, 396, 44 });
    if (stateName == "note")
        t.setTrailingText ("Legato");
    return stage;
}

const gallery::GalleryRegistration sectionFrameEntry { {
    Entry { "section-frame", 280, 140, { gallery::state::idle, "outlined", "panel" }, frame },
    Entry { "section-header", 420, 44, { gallery::state::idle, "note", "action", gallery::state::hover }, header },
    Entry { "section-title", 420, 44, { gallery::state::idle, "note" }, title },
} };
} // namespace
