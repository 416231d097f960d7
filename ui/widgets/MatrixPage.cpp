/*
 * Builds the modulation matrix page: a routing row per slot in two columns, a count of the active
 * slots, and an inspector that spells out the selected slot. The texts are read from the parameter
 * tree when they are needed, and one async listener over all the slot parameters updates the count
 * and repaints the inspector. A row reports focus through onRouteFocus, which selects its slot in
 * the inspector and then hands the destination to the target registry, so that matching knobs
 * pulse. Painting and resizing cut up the content area separately and have to agree on the sizes.
 */
#include "ui/widgets/MatrixPage.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/matrix/TargetRegistry.h"
#include "ui/widgets/HeadingLabel.h"
#include "varrin/widgets/Knob.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;
namespace m = matrix;

constexpr float headingAlpha = 0.78f;
constexpr float inspectorAlpha = 0.72f, inspectorCorner = 2.0f;

// Cuts a band off the top of area, which shrinks in place. The gap goes too only if more than the
// gap remains; otherwise the small rest is left for the next caller.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height, int gap)
{
    const auto taken = area.removeFromTop (juce::jmin (height, area.getHeight()));
    if (area.getHeight() > gap)
        area.removeFromTop (gap);
    return taken;
}

// The sideways counterpart of takeTop(), with the same rule for a gap that does not fit.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width, int gap)
{
    const auto taken = area.removeFromLeft (juce::jmin (width, area.getWidth()));
    if (area.getWidth() > gap)
        area.removeFromLeft (gap);
    return taken;
}

// The two columns of the rows area: the first (width - gap) / 2 wide, the second the rest.
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> splitColumns (juce::Rectangle<int> area, int gap)
{
    auto rest = area;
    // Integer division leaves an odd unit to the second column: 811 wide with a gap of 10 gives
    // 400 and 401.
    const auto first = rest.removeFromLeft (juce::jmax (0, (area.getWidth() - gap) / 2));
    rest.removeFromLeft (juce::jmin (gap, rest.getWidth()));
    return { first, rest };
}
} // namespace

// The cast yields null both for an unknown id and for a parameter that is not a choice, so either
// case, like an index outside the choices, ends in the fallback.
juce::String choiceTextOrFallback (juce::AudioProcessorValueTreeState& state, const juce::String& id, const juce::String& fallback)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        if (const auto i = choice->getIndex(); i >= 0 && i < choice->choices.size())
            return choice->choices[i];
    return fallback;
}

// ---- inspector

MatrixSlotInspector::MatrixSlotInspector (juce::AudioProcessorValueTreeState& s) : state (s)
{
    // The inspector only displays, so clicks on it go through to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

void MatrixSlotInspector::selectSlot (int slot)
{
    // Slots count from 1, so a request for 0 selects slot 1 and one past the end selects the last
    // slot.
    const auto c = juce::jlimit (1, m::slotCount, slot);
    if (c == selectedSlot)
        return;
    selectedSlot = c;
    repaint();
}

// Gathers the texts and the two row rectangles in one go, afresh on each call, so paint() cannot
// show a stale parameter value.
MatrixSlotInspector::Shown MatrixSlotInspector::shown() const
{
    Shown s;
    const auto slot = selectedSlot;
    // Choice 0 of the source means that the slot is off; a positive index counts as routed, here
    // as in the page's active count.
    s.routed = m::choiceIndex (state, m::modSourceId (slot)) > 0;
    if (s.routed)
    {
        // Only the first target of the slot is spelled out, for the destination as well as for the
        // depth.
        s.route = choiceTextOrFallback (state, m::modSourceId (slot), "OFF") + " -> "
                  + choiceTextOrFallback (state, m::modTargetDestId (slot, 1), "OFF");
        // The sign is dropped: a depth of -0.25 reads "25%". A missing parameter reads "0%".
        s.depth = state.getParameter (m::modTargetDepthId (slot, 1)) != nullptr
                      ? juce::String (juce::roundToInt (std::abs (m::parameterValue (state, m::modTargetDepthId (slot, 1))) * 100.0f)) + "%"
                      : juce::String ("0%");
        s.mode = choiceTextOrFallback (state, m::matrixModeId (slot), "+");
        s.curve = choiceTextOrFallback (state, m::matrixCurveId (slot), "LIN");
    }
    else
    {
        s.route = "NO ROUTE SELECTED";
        s.depth = s.mode = s.curve = "--";
    }

    auto inner = getLocalBounds().reduced (inset);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    // Steps over the title band that paint() draws itself. Both start from the same inset and
    // titleHeight, so a change to one must be made to the other.
    takeTop (inner, titleHeight, titleGap);
    s.routeRow = inner.removeFromTop (juce::jmin (routeHeight, inner.getHeight()));
    s.valueRow = inner.removeFromTop (juce::jmin (valueHeight, inner.getHeight()));
    return s;
}

void MatrixSlotInspector::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (P::bgSurface.withAlpha (inspectorAlpha));
    g.fillRoundedRectangle (b, inspectorCorner);
    g.setColour (P::borderHair.withAlpha (inspectorAlpha));
    // The half-unit inset centres the one-unit stroke inside the bounds, so that its outer half is
    // not clipped.
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), inspectorCorner, 1.0f);

    const auto s = shown();
    auto inner = getLocalBounds().reduced (inset);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    drawRoleText (g, FontRole::smallCaps, "SELECTED ROUTE " + juce::String::formatted ("%02d", selectedSlot),
                  inner.removeFromTop (juce::jmin (titleHeight, inner.getHeight())), P::textTertiary,
                  juce::Justification::centredLeft);

    auto route = s.routeRow;
    const auto dotArea = takeLeft (route, dotColumn, dotGap);
    // Clamped because the index is used to look up ModSourceIds, even when the choice index is
    // negative or beyond that list.
    const auto source = juce::jlimit (0, m::ModSourceIds.size() - 1, m::choiceIndex (state, m::modSourceId (selectedSlot)));
    g.setColour (s.routed ? m::sourceColourForKey (m::ModSourceIds[source]) : P::textDisabled);
    // The dot is at most 8 across and shrinks with its column when there is less room.
    g.fillEllipse (dotArea.toFloat().withSizeKeepingCentre ((float) juce::jmin (8, dotArea.getWidth()),
                                                            (float) juce::jmin (8, dotArea.getHeight())));
    drawRoleText (g, FontRole::sectionHeading, s.route, route, s.routed ? P::textPrimary : P::textDisabled,
                  juce::Justification::centredLeft);

    auto values = s.valueRow;
    const std::pair<const char*, juce::String> fields[] = { { "DEPTH", s.depth }, { "MODE", s.mode }, { "CURVE", s.curve } };
    for (const auto& [caption, value] : fields)
    {
        // Each field is cut off the left of the same row, caption first and value in the rest, so
        // on a narrow inspector the later fields run out of width first.
        auto field = takeLeft (values, fieldWidth, fieldGap);
        drawRoleText (g, FontRole::smallCaps, caption, field.removeFromLeft (juce::jmin (captionWidth, field.getWidth())),
                      P::textTertiary, juce::Justification::centredLeft);
        drawRoleText (g, FontRole::value, value, field, P::textSecondary, juce::Justification::centredLeft);
    }
}

// ---- page

MatrixPage::MatrixPage (VeskandAudioProcessor& p) : processor (p)
{
    setWantsKeyboardFocus (true);
    applyHierarchyTier (*this, HierarchyTier::secondary);

    styleHeadingLabel (titleLabel, "MODULATION MATRIX", fontForRole (FontRole::sectionHeading), P::textSecondary);
    addAndMakeVisible (titleLabel);
    styleHeadingLabel (countLabel, "0 / 8 ACTIVE", fontForRole (FontRole::smallCaps), P::textTertiary);
    countLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (countLabel);

    for (int k = 0; k < m::slotCount; ++k)
    {
        // Slots count from 1 and the array from 0. The lambda captures slot by value, since the
        // loop variable is gone when a row calls back.
        const auto slot = k + 1;
        rows[(size_t) k] = std::make_unique<RoutingRow> (processor.apvts, slot);
        rows[(size_t) k]->onRouteFocus = [this, slot] (int destination) { focusRoute (slot, destination); };
        addAndMakeVisible (*rows[(size_t) k]);
    }

    inspector = std::make_unique<MatrixSlotInspector> (processor.apvts);
    addAndMakeVisible (*inspector);

    // The count needs only the sources, but the same callback repaints the inspector, which also
    // shows destination, depth, mode and curve. That is why every parameter of every slot is in
    // the list.
    juce::StringArray ids;
    for (int i = 1; i <= m::slotCount; ++i)
    {
        ids.add (m::modSourceId (i));
        ids.add (m::matrixModeId (i));
        ids.add (m::matrixCurveId (i));
        for (int j = 1; j <= m::targetsPerSlot; ++j)
        {
            ids.add (m::modTargetDestId (i, j));
            ids.add (m::modTargetDepthId (i, j));
        }
    }
    listener = varrin::widgets::AsyncParamListener::forComponent (processor.apvts, ids, *this,
                                                                   [] (MatrixPage& page) { page.refreshActiveCount(); });
    // Replaces the placeholder text at once, as the listener reports only later changes.
    refreshActiveCount();
}

MatrixPage::~MatrixPage()
{
    // The listener goes first, because its callback uses the inspector that is released next.
    listener.reset();
    inspector.reset();
    for (auto& row : rows)
        row.reset();
}

void MatrixPage::refreshActiveCount()
{
    int n = 0;
    for (int i = 1; i <= m::slotCount; ++i)
        n += m::choiceIndex (processor.apvts, m::modSourceId (i)) > 0 ? 1 : 0;
    countLabel.setText (juce::String (n) + " / " + juce::String (m::slotCount) + " ACTIVE", juce::dontSendNotification);
    if (inspector != nullptr)
        inspector->repaint();
}

// Selects the slot in the inspector first, whether or not the route has a target, and only then
// looks for knobs to point out.
void MatrixPage::focusRoute (int slot, int destination)
{
    if (inspector != nullptr)
        inspector->selectSlot (slot);
    // A destination of 0 or less means no target, so there is nothing to pulse or announce.
    if (destination <= 0)
        return;
    auto& registry = m::TargetRegistry::forComponent (*this);
    registry.compactKnobs();
    // The walk does not stop at the first match, so several live knobs bound to one destination
    // all pulse. Components of other types are passed over by the cast.
    registry.forEachLiveKnob ([destination] (juce::Component& c, int d)
    {
        if (d == destination)
            if (auto* knob = dynamic_cast<varrin::widgets::Knob*> (&c))
                knob->pulse();
    });
    if (registry.onDestinationFocus != nullptr)
        registry.onDestinationFocus (destination);
}

// Repeats the header cut of resized() on a fresh copy of the content area, so the headings are
// painted in the band that resized() keeps free above the rows.
juce::Rectangle<int> MatrixPage::headingStrip() const
{
    auto area = getContentBounds();
    takeTop (area, headerHeight, headerGap);
    return area.removeFromTop (juce::jmin (headingStripHeight, area.getHeight()));
}

// The headings sit over the columns of the rows below them, wherever the rows put them.
void MatrixPage::paintColumnHeadings (juce::Graphics& g, juce::Rectangle<int> column) const
{
    // Asks the row class for the layout of a row as wide as this column. Only the horizontal
    // places are used; top and height come from the heading strip.
    const auto l = RoutingRow::layoutFor ({ column.getX(), 0, column.getWidth(), RoutingRow::rowHeight });
    const auto colour = P::textTertiary.withAlpha (headingAlpha);
    const auto draw = [&] (const char* text, juce::Rectangle<int> cell, juce::Justification j)
    {
        if (cell.getWidth() > 0)
            drawRoleText (g, FontRole::smallCaps, text, { cell.getX(), column.getY(), cell.getWidth(), column.getHeight() }, colour, j);
    };
    draw ("SLOT", l.slot, juce::Justification::centredLeft);
    draw ("SOURCE", l.source, juce::Justification::centredLeft);
    draw ("DESTINATION", l.destination, juce::Justification::centredLeft);
    draw ("DEPTH", l.depth, juce::Justification::centredLeft);
    // In the two-line layout the mode and curve headings are left out.
    if (! l.twoLines)
    {
        draw ("MODE", l.mode, juce::Justification::centred);
        draw ("CURVE", l.curve, juce::Justification::centred);
    }
}

void MatrixPage::paint (juce::Graphics& g)
{
    varrin::widgets::SectionFrame::paint (g);
    // Splits with the same columnGap as resized(), which keeps each set of headings above its own
    // column of rows.
    const auto [first, second] = splitColumns (headingStrip(), columnGap);
    paintColumnHeadings (g, first);
    paintColumnHeadings (g, second);
}

void MatrixPage::resized()
{
    varrin::widgets::SectionFrame::resized();
    auto area = getContentBounds();
    if (! area.isEmpty())
    {
        auto header = takeTop (area, headerHeight, headerGap);
        countLabel.setBounds (header.removeFromRight (juce::jmin (countWidth, header.getWidth())));
        titleLabel.setBounds (header);
    }
    // Reserves the strip that paintColumnHeadings() fills; no child component is placed there.
    if (! area.isEmpty())
        takeTop (area, headingStripHeight, headingGap);

    const auto rowsArea = area.removeFromTop (juce::jmin (rowsAreaHeight, area.getHeight()));
    const auto [first, second] = splitColumns (rowsArea, columnGap);
    const auto placeColumn = [this] (juce::Rectangle<int> column, int firstRow)
    {
        // Four rows share the height left after three gaps. The last row takes the whole rest,
        // including what the division drops.
        const auto h = juce::jmax (0, (column.getHeight() - 3 * rowGap) / 4);
        for (int r = 0; r < 4; ++r)
        {
            auto& row = *rows[(size_t) (firstRow + r)];
            row.setBounds (r < 3 ? takeTop (column, h, 0) : column);
            if (r < 3)
                column.removeFromTop (juce::jmin (rowGap, column.getHeight()));
        }
    };
    // The left column holds slots 1 to 4 and the right one slots 5 to 8, so rows needs at least
    // eight entries.
    placeColumn (first, 0);
    placeColumn (second, 4);

    if (! area.isEmpty() && inspector != nullptr)
    {
        area.removeFromTop (juce::jmin (inspectorGap, area.getHeight()));
        inspector->setBounds (area.removeFromTop (juce::jmin (inspectorHeight, area.getHeight())));
    }
}
} // namespace veskand::ui::widgets
