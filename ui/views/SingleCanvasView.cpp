/*
 * Makes the voice page's cards and puts them at places worked out from column and row numbers. The
 * constructor creates the cards and adds them as children, and resized gives each its rectangle,
 * moved by the grid's origin. Card sizes do not follow the window: a larger page shows more
 * background, and a smaller one cuts off what lies to the right and below.
 */
#include "ui/views/SingleCanvasView.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ThemePalette.h"
#include "ui/widgets/AmpEnvelopePanel.h"
#include "ui/widgets/DetuneBar.h"
#include "ui/widgets/DriveCard.h"
#include "ui/widgets/LfoCard.h"
#include "ui/widgets/NoiseCard.h"
#include "ui/widgets/OscCard.h"
#include "ui/widgets/SubCard.h"
#include "ui/widgets/VoiceFilterPanel.h"

namespace veskand::ui::views
{
namespace
{
// The grid: 96-unit columns every 108 units, two 312-unit rows 324 apart; the origin snaps to 8.
constexpr int gridSnap = 8;
// 96 units of column and 12 of gutter.
constexpr int columnPitch = 108;
constexpr int gutter = 12;
constexpr int rowHeight = 312;
constexpr int row2Y = 324;
constexpr int halfRowHeight = 150;
// The upper half's 150 units and a 12-unit gutter; the lower half then ends at 162 + 150 = 312,
// level with the full-height cards.
constexpr int lowerHalfY = 162;

// The gutter after the last column is not part of the card: four columns give 4 * 108 - 12 = 420.
constexpr int spanWidth (int columns) { return columns * columnPitch - gutter; }
// Columns count from 1. Column 5 starts at 4 * 108 = 432, one gutter after a four-column card that
// starts at 0 and ends at 420.
constexpr int columnX (int column) { return (column - 1) * columnPitch; }

// card places relative to the grid origin
const juce::Rectangle<int> osc1Place { columnX (1), 0, spanWidth (4), rowHeight };
const juce::Rectangle<int> linkBarPlace { columnX (5), 0, spanWidth (2), rowHeight };
const juce::Rectangle<int> osc2Place { columnX (7), 0, spanWidth (4), rowHeight };
const juce::Rectangle<int> subPlace { columnX (11), 0, spanWidth (2), halfRowHeight };
const juce::Rectangle<int> noisePlace { columnX (11), lowerHalfY, spanWidth (2), halfRowHeight };
const juce::Rectangle<int> filterPlace { columnX (1), row2Y, spanWidth (4), rowHeight };
const juce::Rectangle<int> ampEnvelopePlace { columnX (5), row2Y, spanWidth (4), rowHeight };
const juce::Rectangle<int> drivePlace { columnX (9), row2Y, spanWidth (2), rowHeight };
// Ends at 1080 + 204 = 1284 across and 324 + 312 = 636 down, which is the size of the whole grid.
const juce::Rectangle<int> lfoPlace { columnX (11), row2Y, spanWidth (2), rowHeight };

// Integer division drops the remainder: 1279 gives 1272, and 7 gives 0.
constexpr int snapDown (int value) { return value / gridSnap * gridSnap; }
} // namespace

SingleCanvasView::SingleCanvasView (VeskandAudioProcessor& processor)
    : osc1Card (std::make_unique<widgets::OscCard> (processor, 1)),
      osc2Card (std::make_unique<widgets::OscCard> (processor, 2)),
      linkBar (std::make_unique<widgets::DetuneBar> (processor)),
      subCard (std::make_unique<widgets::SubCard> (processor)),
      noiseCard (std::make_unique<widgets::NoiseCard> (processor)),
      filterPanel (std::make_unique<widgets::VoiceFilterPanel> (processor.apvts, processor)),
      ampEnvelopePanel (std::make_unique<widgets::AmpEnvelopePanel> (processor.apvts, processor)),
      driveCard (std::make_unique<widgets::DriveCard> (processor.apvts, processor)),
      lfoCard (std::make_unique<widgets::LfoCard> (processor.apvts, processor))
{
    // the page takes the keyboard focus when it is shown, so the editor's keys reach it
    setWantsKeyboardFocus (true);
    // Adding a card does not hand it over: the unique_ptr members still own the cards, so they
    // must be destroyed explicitly or with the page.
    for (auto* card : std::initializer_list<juce::Component*> { osc1Card.get(), osc2Card.get(), linkBar.get(), subCard.get(),
                                                                noiseCard.get(), filterPanel.get(), ampEnvelopePanel.get(),
                                                                driveCard.get(), lfoCard.get() })
        addAndMakeVisible (card);
}

// The cards go in reverse order of their making.
SingleCanvasView::~SingleCanvasView()
{
    // A JUCE component leaves its parent when it is destroyed, so the page holds no pointer to a
    // card that is gone.
    lfoCard.reset();
    driveCard.reset();
    ampEnvelopePanel.reset();
    filterPanel.reset();
    noiseCard.reset();
    subCard.reset();
    linkBar.reset();
    osc2Card.reset();
    osc1Card.reset();
}

// Children are drawn after their parent, so this colour shows in the gutters and around the grid.
void SingleCanvasView::paint (juce::Graphics& g) { g.fillAll (ThemePalette::bgGround); }

void SingleCanvasView::resized()
{
    const auto bounds = getLocalBounds();
    // A page less than 8 units wide or high has no usable size yet, so the cards keep the bounds
    // they had.
    if (snapDown (bounds.getWidth()) <= 0 || snapDown (bounds.getHeight()) <= 0)
        return;
    // Local bounds start at 0, 0, so the grid sits in the page's top left corner. Adding the
    // origin moves a rectangle and leaves its size alone.
    const juce::Point<int> origin { snapDown (bounds.getX()), snapDown (bounds.getY()) };

    const auto place = [origin] (auto& card, juce::Rectangle<int> r)
    {
        if (card != nullptr)
            card->setBounds (r + origin);
    };
    place (osc1Card, osc1Place);
    place (linkBar, linkBarPlace);
    place (osc2Card, osc2Place);
    place (subCard, subPlace);
    place (noiseCard, noisePlace);
    place (filterPanel, filterPlace);
    place (ampEnvelopePanel, ampEnvelopePlace);
    place (driveCard, drivePlace);
    place (lfoCard, lfoPlace);
}
} // namespace veskand::ui::views
