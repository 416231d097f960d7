#pragma once

// The Macros page: the four macros played on large performance cards ("SHAPE") and named and
// routed in the assignment rows ("ASSIGN"), with a RESET chip that returns every macro to zero.
// It follows macro changes made elsewhere through the processor's broadcaster and its own 24 Hz
// refresh. Message thread only.

#include "ui/CanonicalButtons.h"
#include "ui/widgets/MacroAssignment.h"
#include "ui/widgets/MacroPerformanceCard.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/FrameClock.h"
#include "varrin/widgets/SectionFrame.h"

#include <array>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class MacrosSlideOut : public varrin::widgets::SectionFrame,
                       public varrin::widgets::FrameClock::Client
{
public:
    // ---- layout, in page units
    static constexpr int headerHeight = 44, headerGap = 16, resetWidth = 96;
    static constexpr int sectionLabelHeight = 22, sectionLabelGap = 8;
    static constexpr int cardRowHeight = 204, cardRowGap = 16, cardGap = 12;
    static constexpr int inspectorHeight = 282;
    static constexpr int refreshHz = 20;

    explicit MacrosSlideOut (VeskandAudioProcessor& processor);
    ~MacrosSlideOut() override;

    void refreshAll();
    // Every macro value to zero, each write inside a gesture on its parameter; routing stays.
    void resetMacroValues();

    MacroPerformanceCard& getCard (int macro) { return *cards[(size_t) macro]; }
    MacroAssignmentInspector& getInspector() noexcept { return inspector; }
    primitives::canonical::LabeledChipButton& getResetButton() noexcept { return resetButton; }

    void resized() override;

private:
    // A hidden page does not poll; it catches up as it is shown.
    void tick() override
    {
        if (isVisible())
            refreshAll();
    }
    void visibilityChanged() override
    {
        if (isVisible())
            refreshAll();
    }

    VeskandAudioProcessor& processor;
    juce::Label heading, shapeLabel, assignLabel;
    primitives::canonical::LabeledChipButton resetButton { "RESET", FontRole::button, SurfaceVariant::plainButton };
    std::array<std::unique_ptr<MacroPerformanceCard>, 4> cards;
    MacroAssignmentInspector inspector;
    std::unique_ptr<varrin::widgets::AsyncChangeListener> macroListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacrosSlideOut)
};
} // namespace veskand::ui::widgets
