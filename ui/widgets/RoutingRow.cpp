/*
 * Shows one slot of the modulation matrix as an editable row and keeps it in step with the
 * parameter state. The constructor binds the controls to the slot's parameters. Source and depth
 * changes come back through listeners into refreshSource and refreshDepth, and the routed flag set
 * there decides how strongly the controls and the background are drawn. Depth edits travel the
 * other way, as a begin, write, end gesture held in depthGesture. layoutFor works out the geometry
 * from the bounds alone, on one line or two, and resized applies it.
 */
#include "ui/widgets/RoutingRow.h"

#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/SlotAccess.h"
#include "varrin/apvts/ChoiceMenu.h"
#include "varrin/widgets/ClickMenu.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;
namespace m = matrix;

constexpr float corner = 2.0f;
constexpr float idleFillAlpha = 0.58f, idleOutlineAlpha = 0.48f;
constexpr float stripHoverAlpha = 0.95f, stripAlpha = 0.72f, stripWidth = 3.0f;
// The routed wash tints with the source's own colour, the idle one with the palette's hover
// colour, hence two separate strengths.
constexpr float routedWashAlpha = 0.08f, idleWashAlpha = 0.52f;
constexpr int slotNumberWidth = 44;

// alphas of the controls: routed, not routed
constexpr float destinationAlpha[] = { 1.0f, 0.68f };
// Index 0 is routed and 1 is not, matching the routed ? 0 : 1 used where these tables are read.
constexpr float choiceAlpha[] = { 1.0f, 0.56f };
constexpr float clearAlpha[] = { 0.88f, 0.46f };
constexpr float clearHoverAlpha[] = { 1.0f, 0.62f };

// Cuts a column off the left of area and shrinks area to what remains. With width 60 and gap 8, an
// area of 100 gives 60 and keeps 32.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width, int gap)
{
    const auto taken = area.removeFromLeft (juce::jmin (width, area.getWidth()));
    // A remainder no wider than the gap is left alone, so the next column still gets those few
    // pixels: an area of 65 gives 60 and keeps 5.
    if (area.getWidth() > gap)
        area.removeFromLeft (gap);
    return taken;
}

// The mirror of takeLeft. Successive calls fill from the right edge inwards, so the control taken
// first ends up rightmost.
juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int width, int gap)
{
    const auto taken = area.removeFromRight (juce::jmin (width, area.getWidth()));
    if (area.getWidth() > gap)
        area.removeFromRight (gap);
    return taken;
}

// paintSlotNumber subtracts its insets by hand, which goes below zero in a very small row. The
// position is kept and only the size is raised to 0.
juce::Rectangle<int> nonNegative (juce::Rectangle<int> r)
{
    return r.withSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));
}

// A control of at most the given size, centred in its column.
juce::Rectangle<int> centredIn (juce::Rectangle<int> column, int width, int height)
{
    return column.withSizeKeepingCentre (juce::jmin (width, column.getWidth()), juce::jmin (height, column.getHeight()));
}

// Fits the depth bar into whatever strip the other columns left over. layoutFor reads
// depthShowsValueText afterwards to decide whether one line is enough.
void placeDepth (RoutingRow::Layout& l, juce::Rectangle<int> strip)
{
    const auto w = strip.getWidth();
    l.depthShowsValueText = w >= RoutingRow::fullDepthWidth;
    // With its text the bar gives up depthTextWidth of the strip. Without it the track takes the
    // whole strip, but is never set below shortTrackWidth, even when the strip is narrower.
    l.depthTrackWidth = l.depthShowsValueText ? w - RoutingRow::depthTextWidth
                        : w <= RoutingRow::shortTrackWidth ? RoutingRow::shortTrackWidth : w;
    l.depth = centredIn (strip, w, RoutingRow::controlHeight);
}
} // namespace

// Tries one line first and falls back to two when mode or curve would squeeze the value text out
// of the depth bar. It touches no member, so the same bounds and flags give the same layout.
RoutingRow::Layout RoutingRow::layoutFor (juce::Rectangle<int> bounds, bool hasMode, bool hasCurve)
{
    Layout l;
    auto inner = nonNegative (bounds.reduced (insetX, insetY));
    l.slot = takeLeft (inner, slotWidth, 0);
    l.source = centredIn (takeLeft (inner, sourceWidth, columnGap), sourceWidth, controlHeight);
    l.destination = centredIn (takeLeft (inner, destinationWidth, columnGap), destinationWidth, controlHeight);
    // Clear, curve and mode are taken from the right in this order, which puts mode left of curve
    // and clear at the edge. A control the row lacks takes no width and keeps an empty rectangle.
    l.clear = centredIn (takeRight (inner, clearWidth, columnGap), clearWidth, controlHeight);
    if (hasCurve)
        l.curve = centredIn (takeRight (inner, curveWidth, columnGap), curveWidth, controlHeight);
    if (hasMode)
        l.mode = centredIn (takeRight (inner, modeWidth, columnGap), modeWidth, controlHeight);
    // The depth bar comes last because it gets the remainder between the two groups.
    placeDepth (l, inner);
    // Without mode and curve there is nothing to move to a second line, so a short bar is accepted
    // as it is.
    if (l.depthShowsValueText || ! (hasMode || hasCurve))
        return l;

    // Two lines: the route (source, destination, depth, clear) on top, mode and curve under it.
    l = {};
    // The layout was reset just before, so no rectangle from the one-line attempt survives into
    // this one.
    l.twoLines = true;
    auto area = nonNegative (bounds.reduced (insetX, twoLineInsetY));
    // The slot column is cut before the area is split, so it spans both lines and mode starts
    // under source.
    l.slot = takeLeft (area, slotWidth, 0);
    // An area 60 high with a gap of 4 gives two lines of 28, unless controlHeight is smaller. In a
    // very low row the height stops at 0.
    const auto lineHeight = juce::jmin (controlHeight, juce::jmax (0, (area.getHeight() - lineGap) / 2));
    auto top = area.removeFromTop (lineHeight);
    // Taken from the bottom edge, so when controlHeight caps the lines the spare height goes
    // between them.
    auto bottom = area.removeFromBottom (lineHeight);
    l.source = takeLeft (top, sourceWidth, columnGap);
    l.destination = takeLeft (top, destinationWidth, columnGap);
    // square, so its icon keeps its size
    const auto clearColumn = takeRight (top, clearWidth, columnGap);
    const auto side = juce::jmin (clearColumn.getWidth(), clearColumn.getHeight());
    l.clear = clearColumn.withSizeKeepingCentre (side, side);
    placeDepth (l, top);
    if (hasMode)
        l.mode = takeLeft (bottom, modeWidth, columnGap);
    if (hasCurve)
        l.curve = takeLeft (bottom, curveWidth, columnGap);
    // The rest of the second line is for the count of further targets. The one-line layout leaves
    // this rectangle empty.
    l.moreTargets = bottom;
    return l;
}

// Builds the controls, then the listeners, and finally sizes and fills the row. slotNumber goes
// into each parameter ID, and the destination and depth controls are tied to target 1.
RoutingRow::RoutingRow (juce::AudioProcessorValueTreeState& s, int slotNumber)
    : state (s),
      slot (slotNumber),
      clearButton ("Clear modulation slot", IconLibrary::painter (Icon::x, 16), SurfaceVariant::iconButton),
      sourceColour (P::accentPrimary)
{
    // A placeholder until refreshSource, at the end of the constructor, puts in the slot's real
    // source.
    sourceChip = std::make_unique<SourceChip> ("off", "OFF");
    sourceChip->setDraggable (false);
    sourceChip->setAssignMenuOverride ([this] { showSourceMenu(); });
    addAndMakeVisible (*sourceChip);

    destination = std::make_unique<varrin::widgets::ChoiceDropdown> (state, m::modTargetDestId (slot, 1), "Modulation destination");
    destination->comboBox().setTooltip ("Mod destination");
    addAndMakeVisible (*destination);

    depthBar.setTooltip ("Mod depth");
    depthBar.setInteractive (true);
    depthBar.onGestureStart = [this] { beginDepthGesture(); };
    depthBar.onValueChange = [this] (float v) { writeDepth (v); };
    depthBar.onGestureEnd = [this] { endDepthGesture(); };
    addAndMakeVisible (depthBar);

    // A parameter that is missing or is not a choice gives null here. The row then has no mode
    // control, and the code that uses it tests for that.
    if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (m::matrixModeId (slot))))
    {
        modeControl = std::make_unique<varrin::widgets::SegmentedControl> (
            *mode, juce::StringArray { "+", "-", juce::String::fromUTF8 ("\xc2\xb1"), "ABS" });
        const char* tips[] = { "Increase only", "Decrease only", "Bidirectional", "Absolute value" };
        // The second bound keeps the index inside tips if the control has more cells than there
        // are texts.
        for (int i = 0; i < modeControl->getNumCells() && i < 4; ++i)
            modeControl->getCell (i).setTooltip (tips[i]);
        addAndMakeVisible (*modeControl);
    }
    if (auto* curve = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (m::matrixCurveId (slot))))
    {
        curveControl = std::make_unique<varrin::widgets::SegmentedControl> (*curve, juce::StringArray { "LIN", "EXP" });
        const char* tips[] = { "Linear response", "Exponential response" };
        for (int i = 0; i < curveControl->getNumCells() && i < 2; ++i)
            curveControl->getCell (i).setTooltip (tips[i]);
        addAndMakeVisible (*curveControl);
    }

    clearButton.setTitle ("Clear modulation slot");
    clearButton.setTooltip ("Clear modulation slot");
    clearButton.setHelpText ("Remove the source, destination, and amount from this slot.");
    clearButton.onClick = [this] { clearSlot(); };
    addAndMakeVisible (clearButton);

    sourceListener = varrin::widgets::AsyncParamListener::forComponent (state, { m::modSourceId (slot) }, *this,
                                                                         [] (RoutingRow& r) { r.refreshSource(); });
    depthListener = varrin::widgets::AsyncParamListener::forComponent (state, { m::modTargetDepthId (slot, 1) }, *this,
                                                                        [] (RoutingRow& r) { r.refreshDepth(); });
    // A change in one of these destinations alters only the count in paintMoreTargets, so a
    // repaint is enough.
    juce::StringArray others;
    for (int j = 2; j <= m::targetsPerSlot; ++j)
        others.add (m::modTargetDestId (slot, j));
    otherTargetsListener = varrin::widgets::AsyncParamListener::forComponent (state, others, *this,
                                                                               [] (RoutingRow& r) { r.repaint(); });

    // With true the relay also hears mouse events from the nested controls, so pointing at a child
    // counts as pointing at the row.
    addMouseListener (&hoverRelay, true);
    // The size change runs resized, which uses sourceChip and destination without a null check, so
    // both must exist by now.
    setSize (rowWidth, rowHeight);
    refreshSource();
    refreshDepth();
}

// Listeners first, so nothing calls into a row being taken apart; a depth drag still open is closed.
RoutingRow::~RoutingRow()
{
    sourceListener.reset();
    depthListener.reset();
    otherTargetsListener.reset();
    removeMouseListener (&hoverRelay);
    endDepthGesture();
}

// Takes the source from the state and derives from it everything that depends on routed. Index 0
// means no source.
void RoutingRow::refreshSource()
{
    // A negative index counts as no source. One past the end of a list takes that list's last key
    // or label.
    const auto index = juce::jmax (0, m::choiceIndex (state, m::modSourceId (slot)));
    const auto key = m::ModSourceIds[juce::jlimit (0, m::ModSourceIds.size() - 1, index)];
    const auto label = m::ModSourceShortLabels[juce::jlimit (0, m::ModSourceShortLabels.size() - 1, index)];
    sourceChip->setSource (key, label, index == 0);
    sourceChip->setDraggable (false);

    routed = index != 0;
    sourceColour = routed ? m::sourceColourForKey (key) : P::textDisabled;
    depthBar.setVisible (routed);

    const auto r = routed ? 0 : 1;
    destination->setAlpha (destinationAlpha[r]);
    depthBar.setAlpha (routed ? 1.0f : 0.0f);
    if (modeControl != nullptr)
        modeControl->setAlpha (choiceAlpha[r]);
    if (curveControl != nullptr)
        curveControl->setAlpha (choiceAlpha[r]);
    applyClearButtonAlpha();
    repaint();
}

void RoutingRow::refreshDepth()
{
    // The bar shows only the amount: a stored depth of -0.3 appears as 0.3.
    if (auto* p = state.getParameter (m::modTargetDepthId (slot, 1)))
        depthBar.setValue (std::abs (m::depthOf (*p)));
}

void RoutingRow::showSourceMenu()
{
    if (state.getParameter (m::modSourceId (slot)) == nullptr)
        return;
    juce::PopupMenu menu;
    varrin::apvts::populateChoiceMenu (menu, state, m::modSourceId (slot), m::ModSourceShortLabels);
    // The call returns at once and no callback is passed, so acting on the choice is left to the
    // items put into the menu.
    menu.showMenuAsync (varrin::widgets::menuHangingFrom (menu, *sourceChip));
}

// Frees the slot: no source, no depth, and no target the row cannot show left to come back with
// the next source. Target 1 keeps its destination, ready for the next source.
void RoutingRow::clearSlot()
{
    // The controls are not touched here. The new values reach them through sourceListener and
    // depthListener, and the mode and curve parameters keep their settings.
    m::setChoiceIndex (state, m::modSourceId (slot), 0);
    m::setParameterValue (state, m::modTargetDepthId (slot, 1), 0.0f);
    for (int j = 2; j <= m::targetsPerSlot; ++j)
    {
        // The further targets are written only where something is set, so empty ones see no
        // parameter change.
        if (m::choiceIndex (state, m::modTargetDestId (slot, j)) > 0)
            m::setChoiceIndex (state, m::modTargetDestId (slot, j), 0);
        if (m::parameterValue (state, m::modTargetDepthId (slot, j)) != 0.0f)
            m::setParameterValue (state, m::modTargetDepthId (slot, j), 0.0f);
    }
}

// A target counts as soon as it has a destination, even at depth 0. With destinations on targets 2
// and 4 the result is 2.
int RoutingRow::countOtherTargets() const
{
    int n = 0;
    for (int j = 2; j <= m::targetsPerSlot; ++j)
        n += m::choiceIndex (state, m::modTargetDestId (slot, j)) > 0 ? 1 : 0;
    return n;
}

// ---- the depth bar's gesture: fixed to the parameter it opened on

void RoutingRow::beginDepthGesture()
{
    // A second start while a gesture is open is ignored, so each begin is matched by one end.
    if (depthGesture != nullptr)
        return;
    depthGesture = state.getParameter (m::modTargetDepthId (slot, 1));
    if (depthGesture != nullptr)
        depthGesture->beginChangeGesture();
}

void RoutingRow::writeDepth (float value)
{
    // Outside an open gesture the value is dropped. Only the magnitude is passed on, as in
    // refreshDepth.
    if (depthGesture != nullptr)
        m::writeDepth (*depthGesture, std::abs (value));
}

void RoutingRow::endDepthGesture()
{
    // Clearing the pointer first makes a second call do nothing, so the destructor can call this
    // whether or not a drag is open.
    if (auto* p = std::exchange (depthGesture, nullptr))
        p->endChangeGesture();
}

// ---- hover

void RoutingRow::applyClearButtonAlpha()
{
    // Depends on both routed and hovered, so refreshSource and the two hover methods call it after
    // changing their flag.
    const auto r = routed ? 0 : 1;
    clearButton.setAlpha (hovered ? clearHoverAlpha[r] : clearAlpha[r]);
}

void RoutingRow::hoverMoved()
{
    // The look changes on the first move only. onRouteFocus below is called on every move that
    // finds a destination.
    if (! hovered)
    {
        hovered = true;
        applyClearButtonAlpha();
        repaint();
    }
    if (onRouteFocus == nullptr)
        return;
    // Choice 0 means no destination and is not reported.
    if (const auto d = m::choiceIndex (state, m::modTargetDestId (slot, 1)); d >= 1)
        onRouteFocus (d);
}

void RoutingRow::hoverExited()
{
    // Moving from the row onto one of its controls also produces an exit. isMouseOver (true)
    // includes children, so the highlight stays on until the pointer has left them all.
    if (isMouseOver (true) || ! hovered)
        return;
    hovered = false;
    applyClearButtonAlpha();
    repaint();
}

// ---- layout and painting

void RoutingRow::resized()
{
    // The null tests tell layoutFor which optional controls exist, so a missing one reserves no
    // space.
    layout = layoutFor (getLocalBounds(), modeControl != nullptr, curveControl != nullptr);
    sourceChip->setBounds (layout.source);
    destination->setBounds (layout.destination);
    depthBar.setShowsValueText (layout.depthShowsValueText);
    depthBar.setTrackWidth (layout.depthTrackWidth);
    depthBar.setBounds (layout.depth);
    if (modeControl != nullptr)
        modeControl->setBounds (layout.mode);
    if (curveControl != nullptr)
        curveControl->setBounds (layout.curve);
    clearButton.setBounds (layout.clear);
}

void RoutingRow::paintSlotNumber (juce::Graphics& g, juce::Rectangle<float> b) const
{
    const auto area = juce::Rectangle<int> ((int) b.getX() + insetX, (int) b.getY() + insetY,
                                            juce::jmin ((int) b.getWidth() - 2 * insetX, slotNumberWidth),
                                            (int) b.getHeight() - 2 * insetY);
    // Slot 3 is written as "03".
    drawRoleText (g, FontRole::button, juce::String::formatted ("%02d", slot), nonNegative (area),
                  routed ? P::textSecondary : P::textDisabled, juce::Justification::centredLeft);
}

// The row shows target 1; the others a slot carries are counted here so they are never hidden.
void RoutingRow::paintMoreTargets (juce::Graphics& g) const
{
    const auto n = countOtherTargets();
    // Without width there is nowhere to write, which is the case in the one-line layout.
    if (n == 0 || layout.moreTargets.getWidth() <= 0)
        return;
    const auto text = "+" + juce::String (n) + (n == 1 ? " MORE TARGET" : " MORE TARGETS");
    drawRoleText (g, FontRole::smallCaps, text, layout.moreTargets, routed ? P::textTertiary : P::textDisabled,
                  juce::Justification::centredRight);
}

void RoutingRow::paint (juce::Graphics& g)
{
    // the source's colour is the palette's, which a theme change rewrites
    sourceColour = routed ? m::sourceColourForKey (sourceChip->getDragKey()) : P::textDisabled;
    const auto b = getLocalBounds().toFloat();
    g.setColour (routed ? P::bgSurface : P::bgSurface.withAlpha (idleFillAlpha));
    g.fillRoundedRectangle (b, corner);

    if (routed)
    {
        g.setColour (sourceColour.withAlpha (hovered ? stripHoverAlpha : stripAlpha));
        // The strip stops one pixel short at top and bottom, which keeps it off the outline.
        g.fillRoundedRectangle ({ b.getX(), b.getY() + 1.0f, juce::jmin (b.getWidth(), stripWidth), b.getHeight() - 2.0f }, corner);
    }
    if (hovered)
    {
        g.setColour (routed ? sourceColour.withAlpha (routedWashAlpha) : P::hoverWash.withAlpha (idleWashAlpha));
        g.fillRoundedRectangle (b.reduced (1.0f), corner);
    }

    g.setColour (routed ? P::borderHair : P::borderHair.withAlpha (idleOutlineAlpha));
    // A one-pixel line is centred on its path, so the half-pixel inset keeps it wholly inside the
    // row.
    g.drawRoundedRectangle (b.reduced (0.5f), corner, 1.0f);

    // The texts come after the fill and the hover wash, so neither covers them.
    paintSlotNumber (g, b);
    paintMoreTargets (g);
}
} // namespace veskand::ui::widgets
