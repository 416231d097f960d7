/*
 * Lays out a titled panel whose header can hold a switch, and dims the title and registered
 * children when it is off. The chip's onStateChange leads to setPanelEnabled, which applies
 * childAlpha() to them, while resized shares the header row between title and control.
 */
#include "varrin/widgets/BypassablePanel.h"

namespace varrin::widgets
{
BypassablePanel::BypassablePanel (juce::String titleText) : title (std::move (titleText))
{
    addAndMakeVisible (title);
}

BypassablePanel::~BypassablePanel() = default;

// The caller owns the returned chip; the panel just shows it, so discarding the result destroys
// the switch at once.
std::unique_ptr<BypassToggleChip> BypassablePanel::installEnableControl (juce::AudioProcessorValueTreeState& state,
                                                                         const juce::String& parameterId,
                                                                         const juce::String& name,
                                                                         const juce::String& helpText, int width)
{
    auto chip = std::make_unique<BypassToggleChip> (state, parameterId, name, helpText);
    addAndMakeVisible (*chip);
    setEnableControl (chip.get(), width);
    // the chip may outlive the panel in its owner's members
    chip->onStateChange = [safe = juce::Component::SafePointer<BypassablePanel> (this)] (bool on)
    {
        if (auto* panel = safe.getComponent())
            panel->setPanelEnabled (on);
    };
    // The chip does not report its state at construction, so the panel takes the starting state
    // here.
    setPanelEnabled (chip->getToggleState());
    return chip;
}

void BypassablePanel::setEnableControl (juce::Component* control, int width)
{
    // The control is not made a child here; installEnableControl does that before calling.
    enableControl = control;
    enableControlWidth = juce::jmax (1, width);
    resized();
}

int BypassablePanel::headerControlWidth() const
{
    return enableControl != nullptr ? enableControlWidth + 4 : reservedHeaderWidth;
}

void BypassablePanel::addDimmableChild (juce::Component& child)
{
    dimmableChildren.emplace_back (&child);
    // A child added while the panel is off is dimmed from the start.
    child.setAlpha (childAlpha());
}

void BypassablePanel::setPanelEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == panelEnabled)
        return;
    panelEnabled = shouldBeEnabled;
    // Cleared on switching either way, so trailing text set before the change does not survive it.
    title.setTrailingText ({});
    title.setAlpha (childAlpha());
    for (auto& child : dimmableChildren)
        if (auto* c = child.get())
            c->setAlpha (childAlpha());
    repaint();
}

void BypassablePanel::resized()
{
    const auto b = getLocalBounds();
    const auto h = b.getHeight();
    const auto top = b.getY() + juce::jmin (h, 8);
    const auto rowX = b.getX() + 20;
    const auto rowW = juce::jmax (0, b.getWidth() - 40);
    // Height left under the top margin, up to 22: a panel 20 high gets a row of 12, one of 8 or
    // less gets 0.
    const auto rowH = juce::jmin (h - juce::jmin (h, 8), 22);

    auto titleWidth = rowW - juce::jmin (rowW, reservedHeaderWidth);
    if (auto* control = enableControl.getComponent())
    {
        const auto c = juce::jmin (rowW, (int) enableControlWidth);
        control->setBounds (rowX + rowW - c, top + 4, c, rowH);
        // In a panel 300 wide the row is 260; a control of 22 sits at x = 258 and the title gets
        // 234, after a 4 px gap. Without a live control the reserved width is held back instead.
        titleWidth = rowW - c - juce::jmin (rowW - c, 4);
    }
    title.setBounds (rowX, top, titleWidth, rowH);
}
} // namespace varrin::widgets
