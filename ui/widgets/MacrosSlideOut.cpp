/*
 * Builds the macro page, four performance cards above one assignment inspector, and keeps it in
 * step with the processor. Two paths lead to the same refreshAll(): the async listener on the
 * processor's macrosChanged, and the frame clock's tick while the page is visible. The reset chip
 * works the other way, changing the parameters through the processor. Layout passes one shrinking
 * rectangle down the page, each section cutting its part off the top.
 */
#include "ui/widgets/MacrosSlideOut.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/widgets/HeadingLabel.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;

// Shrinks area in place and removes the gap only if more than the gap is left. With 50 left, a
// height of 44 and a gap of 16, the remaining 6 stay in area for the next section.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height, int gap)
{
    const auto taken = area.removeFromTop (juce::jmin (height, area.getHeight()));
    if (area.getHeight() > gap)
        area.removeFromTop (gap);
    return taken;
}
} // namespace

MacrosSlideOut::MacrosSlideOut (VeskandAudioProcessor& p)
    : varrin::widgets::FrameClock::Client (*this, refreshHz), processor (p), inspector (p)
{
    setWantsKeyboardFocus (true);
    applyHierarchyTier (*this, HierarchyTier::primary);

    styleHeadingLabel (heading, "MACROS", fontForRole (FontRole::sectionHeading), P::textSecondary);
    styleHeadingLabel (shapeLabel, "SHAPE", fontForRole (FontRole::button), P::textSecondary);
    styleHeadingLabel (assignLabel, "ASSIGN", fontForRole (FontRole::button), P::textSecondary);
    for (auto* label : { &heading, &shapeLabel, &assignLabel })
        addAndMakeVisible (*label);

    resetButton.setIcon (IconLibrary::painter (Icon::refreshCcw, 16), 16);
    resetButton.setTitle ("Reset macro values");
    resetButton.setTooltip ("Snap all four macros back to zero");
    resetButton.setHelpText ("Set every macro value to zero. Routing and depth are preserved.");
    resetButton.onClick = [this] { resetMacroValues(); };
    addAndMakeVisible (resetButton);

    for (int k = 0; k < 4; ++k)
    {
        cards[(size_t) k] = std::make_unique<MacroPerformanceCard> (processor, k);
        addAndMakeVisible (*cards[(size_t) k]);
    }
    addAndMakeVisible (inspector);

    macroListener = varrin::widgets::AsyncChangeListener::forComponent (processor.macrosChanged, *this,
                                                                         [] (MacrosSlideOut& page) { page.refreshAll(); });
}

MacrosSlideOut::~MacrosSlideOut()
{
    // The callback reaches the cards and the inspector, so it has to stop before they are
    // destroyed.
    macroListener.reset();
}

void MacrosSlideOut::refreshAll()
{
    for (auto& card : cards)
        card->refresh();
    inspector.refreshRows();
}

// The processor's reset writes the four values without gestures of their own: the page holds one
// open on each while it runs, so a host records the reset like any other edit.
void MacrosSlideOut::resetMacroValues()
{
    std::array<juce::RangedAudioParameter*, 4> values {};
    // The ids run from "macro1Value" to "macro4Value". A parameter that is not found stays null
    // and is skipped by both loops, so every gesture begun here is also ended.
    for (int k = 0; k < 4; ++k)
        if ((values[(size_t) k] = processor.apvts.getParameter ("macro" + juce::String (k + 1) + "Value")) != nullptr)
            values[(size_t) k]->beginChangeGesture();
    processor.resetMacros();
    for (auto* value : values)
        if (value != nullptr)
            value->endChangeGesture();
}

void MacrosSlideOut::resized()
{
    varrin::widgets::SectionFrame::resized();
    auto area = getContentBounds();
    if (! area.isEmpty())
    {
        auto header = takeTop (area, headerHeight, headerGap);
        const auto chip = header.removeFromRight (juce::jmin (resetWidth, header.getWidth()));
        resetButton.setBounds (chip.withSizeKeepingCentre (chip.getWidth(), juce::jmin (headerHeight, chip.getHeight())));
        heading.setBounds (header);
    }
    shapeLabel.setBounds (takeTop (area, sectionLabelHeight, sectionLabelGap));

    auto cardRow = takeTop (area, cardRowHeight, cardRowGap);
    const auto cardWidth = juce::jmax (0, (cardRow.getWidth() - 3 * cardGap) / 4);
    for (int k = 0; k < 4; ++k)
    {
        auto& card = *cards[(size_t) k];
        // The last card takes what is left, which absorbs the remainder of the division: in a row
        // 1002 wide the first three cards get 241 and the last gets 243.
        if (k == 3)
        {
            card.setBounds (cardRow);
            break;
        }
        card.setBounds (cardRow.removeFromLeft (juce::jmin (cardWidth, cardRow.getWidth())));
        cardRow.removeFromLeft (juce::jmin (cardGap, cardRow.getWidth()));
    }

    assignLabel.setBounds (takeTop (area, sectionLabelHeight, sectionLabelGap));
    inspector.setBounds (area.removeFromTop (juce::jmin (inspectorHeight, area.getHeight())));
}
} // namespace veskand::ui::widgets
