// Gallery entries of the segmented control: a selection, a hovered and a pressed cell, disabled.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/widgets/SegmentedControl.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Shows one four-cell control bound to a choice parameter of the stage's own tree. The parameter
// is set before the control is built, then one cell, or the whole control, is put into the
// requested state.
std::unique_ptr<juce::Component> segments (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    // The tree takes a 0 to 1 value, so choice index 2 is converted first. Hover uses cell 0 and
    // pressed cell 3, which keeps both apart from index 2.
    stage->tree.set ("wave", stage->tree.choice ("wave").convertTo0to1 (2.0f));
    auto& s = stage->add (std::make_unique<SegmentedControl> (stage->tree.choice ("wave"),
                                                              juce::StringArray { "Saw", "Sq", "Pulse", "Sine" }),
                          { 12, 8, 296, 36 });
    if (stateName == gallery::state::hover)
        s.getCell (0).setState (juce::Button::buttonOver);
    else if (stateName == gallery::state::pressed)
        s.getCell (3).setState (juce::Button::buttonDown);
    else if (stateName == gallery::state::disabled)
        s.setEnabled (false);
    return stage;
}

const gallery::GalleryRegistration segmentedControlEntry { {
    Entry { "segmented-control", 320, 52,
            { gallery::state::idle, gallery::state::hover, gallery::state::pressed, gallery::state::disabled }, segments },
} };
} // namespace
