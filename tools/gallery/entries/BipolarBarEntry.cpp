// Gallery entries of the bipolar bar: display-only, positive and negative amounts, hovered and
// dragged while interactive, and without its value text.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/widgets/BipolarBar.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Builds a fresh stage for the requested state name and returns it as the component to show. The
// bar starts at 0.35, so a name without its own branch, such as idle, keeps that positive amount.
// The other branches change the value, hide the text or send pointer events straight to the bar's
// handlers. The registration at the end ties these names to the builder.
std::unique_ptr<juce::Component> bar (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    auto& b = stage->add (std::make_unique<BipolarBar>(), { 8, 0, 304, 44 });
    b.setValue (0.35f);
    if (stateName == "negative")
        b.setValue (-0.62f);
    else if (stateName == "zero")
        b.setValue (0.004f);
    else if (stateName == gallery::state::hover)
    {
        b.setInteractive (true);
        b.mouseEnter (gallery::mouseEvent (b, { 200.0f, 22.0f }));
    }
    else if (stateName == "dragging")
    {
        b.setInteractive (true);
        b.mouseEnter (gallery::mouseEvent (b, { 40.0f, 22.0f }));
        // No release follows the press, so the bar is still held when the stage is returned.
        b.mouseDown (gallery::mouseEvent (b, { 40.0f, 22.0f }));
    }
    else if (stateName == "no-text")
    {
        b.setShowsValueText (false);
    }
    return stage;
}

const gallery::GalleryRegistration bipolarBarEntry { {
    Entry { "bipolar-bar", 320, 44,
            { gallery::state::idle, "negative", "zero", gallery::state::hover, "dragging", "no-text" }, bar },
} };
} // namespace
