#pragma once

// A framed section with a title and, at the right end of the title row, the control that
// switches it on and off; while switched off, the title and the children it was told about are
// drawn at half opacity. Effect cards derive from it. Message thread only.

#include "varrin/widgets/BypassToggleChip.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <vector>

namespace varrin::widgets
{
class BypassablePanel : public SectionFrame
{
public:
    explicit BypassablePanel (juce::String title);
    ~BypassablePanel() override;

    // Creates a power chip bound to the bool parameter, places it in the title row and lets it
    // switch the panel. The caller keeps the chip; the panel only points to it.
    std::unique_ptr<BypassToggleChip> installEnableControl (juce::AudioProcessorValueTreeState& state,
                                                            const juce::String& parameterId, const juce::String& name,
                                                            const juce::String& helpText, int width);
    // An externally owned control in the title row (its owner wires it to setPanelEnabled).
    void setEnableControl (juce::Component* control, int width);

    // Width subclasses keep free at the right of their own header row.
    int headerControlWidth() const;
    SectionTitle& titleComponent() { return title; }

    // Remembered weakly: a child destroyed later is simply skipped.
    void addDimmableChild (juce::Component& child);
    void setPanelEnabled (bool shouldBeEnabled);
    bool isPanelEnabled() const { return panelEnabled; }

    void resized() override;

private:
    float childAlpha() const { return panelEnabled ? 1.0f : 0.5f; }

    SectionTitle title;
    std::vector<juce::WeakReference<juce::Component>> dimmableChildren;
    bool panelEnabled = true;
    int32_t reservedHeaderWidth = 48;
    juce::Component::SafePointer<juce::Component> enableControl;
    int32_t enableControlWidth = 22;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassablePanel)
};
} // namespace varrin::widgets
