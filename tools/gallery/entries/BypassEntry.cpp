// Gallery entries of the power chip and of a bypassable panel switched on and off.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/widgets/BypassablePanel.h"
#include "varrin/widgets/InlineChips.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Shows the power chip alone and inside a panel that can be bypassed, both bound to switches in
// the stage's parameter tree. Each builder makes its own stage, so a state set for one picture
// cannot leak into the next. The chip's pointer states are set on the button, while on and off
// come from the parameter it is bound to.
std::unique_ptr<juce::Component> chip (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage>();
    // The off picture needs no write to the tree: reverbOn starts false and delayOn starts true,
    // so choosing the parameter chooses the state.
    const auto off = stateName == "off";
    auto& c = stage->add (std::make_unique<BypassToggleChip> (stage->tree.state, off ? "reverbOn" : "delayOn", "Delay",
                                                              "Switches the delay on and off."),
                          { 9, 9, 22, 22 });
    if (stateName == gallery::state::hover)
        c.setState (juce::Button::buttonOver);
    else if (stateName == gallery::state::pressed)
        c.setState (juce::Button::buttonDown);
    else if (stateName == gallery::state::disabled)
        c.setEnabled (false);
    return stage;
}

class Panel : public BypassablePanel
{
public:
    Panel (gallery::StageTree& tree, bool on) : BypassablePanel ("Delay")
    {
        // The switch is written before the enable control is installed, so the control meets the
        // wanted value when it binds.
        tree.set ("delayOn", on ? 1.0f : 0.0f);
        power = installEnableControl (tree.state, "delayOn", "Delay", "Switches the delay on and off.", 22);
        time.attach (tree.state, "glide");
        time.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; });
        feedback.setValueText ("42 %");
        // The casts give both pointers one type; a braced list of two different pointer types
        // would not compile here.
        for (auto* c : { static_cast<juce::Component*> (&time), static_cast<juce::Component*> (&feedback) })
        {
            addAndMakeVisible (c);
            addDimmableChild (*c);
        }
        titleComponent().setTrailingText ("ping-pong");
    }

    void resized() override
    {
        // The base lays itself out before the content bounds are read; the two 28 px rows with 8
        // px between them then take 64 px, starting 30 px down.
        BypassablePanel::resized();
        auto content = getContentBounds().withTrimmedTop (30);
        time.setBounds (content.removeFromTop (28));
        content.removeFromTop (8);
        feedback.setBounds (content.removeFromTop (28));
    }

    std::unique_ptr<BypassToggleChip> power;
    InlineChipSlider time { "time" };
    InlineChipReadout feedback { "feedback" };
};

std::unique_ptr<juce::Component> panel (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::appCanvas);
    // The stage declares its tree before its children, so on destruction the panel goes first and
    // its bindings do not outlive the parameters.
    stage->add (std::make_unique<Panel> (stage->tree, stateName != "bypassed"), { 12, 12, 256, 132 });
    return stage;
}

const gallery::GalleryRegistration bypassEntry { {
    Entry { "bypass-toggle-chip", 40, 40,
            { gallery::state::on, "off", gallery::state::hover, gallery::state::pressed, gallery::state::disabled }, chip },
    Entry { "bypassable-panel", 280, 156, { gallery::state::on, "bypassed" }, panel },
} };
} // namespace
