// Gallery entries of the tab in both variants and of the empty state with and without an icon.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/widgets/EmptyState.h"
#include "varrin/widgets/Tab.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Two tabs side by side: the left one off, the right one on, both in the entry's state.
std::unique_ptr<juce::Component> tabs (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::railHeader);
    const auto danger = stateName.startsWith ("danger");
    // Gives the part after the prefix: "danger-hover" becomes "hover". Plain "danger" has no
    // hyphen, so the result is empty, no branch below matches and the tabs stay at rest.
    const auto mode = stateName.fromFirstOccurrenceOf ("danger-", false, false);
    const char* names[] = { danger ? "Panic" : "Sound", danger ? "Clear" : "Fx" };
    for (int i = 0; i < 2; ++i)
    {
        // The tabs start at x 8 and 112 and are 96 wide, so the second ends at 208 and leaves the
        // same margin of 8 in the entry's width of 216.
        auto& t = stage->add (std::make_unique<Tab> (names[i]), { 8 + i * 104, 8, 96, 44 });
        t.setVariant (danger ? Tab::danger : Tab::normal);
        t.setToggleState (i == 1, juce::dontSendNotification);
        const auto state = danger ? mode : stateName;
        if (state == gallery::state::hover)
            t.setState (juce::Button::buttonOver);
        else if (state == gallery::state::pressed)
            t.setState (juce::Button::buttonDown);
        else if (state == gallery::state::disabled)
            t.setEnabled (false);
    }
    return stage;
}

void searchIcon (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour)
{
    // Everything is measured from the shorter side, so the lens stays round in an oblong area and
    // the drawing sits at its top left. The line widths are fixed and do not scale.
    const auto d = juce::jmin (area.getWidth(), area.getHeight());
    const auto lens = juce::Rectangle<float> (area.getX() + d * 0.15f, area.getY() + d * 0.1f, d * 0.55f, d * 0.55f);
    g.setColour (colour);
    g.drawEllipse (lens, 2.4f);
    // The lens box ends at 0.70 d across and 0.65 d down. Stepping back 0.06 d starts the handle
    // at 0.64 d and 0.59 d, close to the ring's edge on the diagonal, not at the empty corner of
    // the box.
    g.drawLine (lens.getRight() - d * 0.06f, lens.getBottom() - d * 0.06f, area.getX() + d * 0.9f, area.getY() + d * 0.9f, 2.6f);
}

std::unique_ptr<juce::Component> empty (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::surfaceDisplayWell);
    auto& e = stage->add (std::make_unique<EmptyState>(), { 0, 0, 400, 180 });
    e.setTitle ("No presets found");
    if (stateName != "title")
        e.setMessage ("Nothing matches the search in this category. Clear the search or pick another category.");
    if (stateName == gallery::state::idle || stateName == "long")
        e.setIcon (searchIcon);
    // Replaces the shorter message already set above, since "long" also passes the "title" test.
    if (stateName == "long")
        e.setMessage ("Nothing matches the search in this category. Clear the search, pick another category, "
                      "or save the sound you are working on as a user preset so that it shows up here next time, "
                      "with its name, its category and any tags you give it.");
    // Cuts the height from 180 to 60 while the stage keeps its size; this state has a message but
    // no icon.
    if (stateName == "short")
        e.setBounds (0, 0, 400, 60);
    return stage;
}

const gallery::GalleryRegistration tabEntry { {
    Entry { "tab", 216, 60,
            { gallery::state::idle, gallery::state::hover, gallery::state::pressed, gallery::state::disabled, "danger",
              "danger-hover", "danger-pressed" },
            tabs },
    Entry { "empty-state", 400, 180, { gallery::state::idle, "title", "message", "long", "short" }, empty },
} };
} // namespace
