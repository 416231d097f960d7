/*
 * Keeps a copy of one macro's name, routes and value, paints from that copy, and turns vertical
 * mouse travel into writes of the macro's value. refresh() renews the copy from the processor and
 * the route parameters, but while a press is held the value belongs to the mouse. The dragging
 * flag ties the handlers together: the last argument of setMacroValue() is 0 to open a gesture, 1
 * to write within it and 2 to close it, and the flag keeps opening and closing paired. The
 * processor is held by reference and must outlive the card.
 */
#include "ui/widgets/MacroPerformanceCard.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/StatusFooter.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/matrix/ModSources.h"
#include "varrin/theme/ApproximatelyEqual.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;

constexpr float corner = 2.0f, tabCorner = 1.5f;
constexpr float outlineActiveAlpha = 0.84f, outlineIdleAlpha = 0.86f;
constexpr float tabOnAlpha = 0.9f, tabOffAlpha = 0.35f;
constexpr float trackAlpha = 0.72f, valueOnAlpha = 0.92f, valueOffAlpha = 0.36f, depthAlpha = 0.9f;

bool sameRoutes (const std::vector<matrix::MacroRoute>& a, const std::vector<matrix::MacroRoute>& b)
{
    // With both end iterators given, lists of different lengths compare unequal instead of being
    // read past the end. Order counts too, as the first route is the one the card names.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y)
    {
        return x.target == y.target && x.destination == y.destination && varrin::approximatelyEqual (x.depth, y.depth);
    });
}
} // namespace

juce::Colour macroColour (int macro)
{
    return matrix::sourceColour (matrix::macroSourceId (macro));
}

juce::String macroDepthText (float depth)
{
    // The sign is chosen after rounding, so 0.004 reads "0%" and not "+0%". Negative numbers bring
    // their own minus: -0.4 gives "-40%".
    const auto d = juce::roundToInt (depth * 100.0f);
    return d > 0 ? "+" + juce::String (d) + "%" : juce::String (d) + "%";
}

MacroPerformanceCard::MacroPerformanceCard (VeskandAudioProcessor& p, int macroIndex) : processor (p), index (macroIndex), routeParameters (p.apvts)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    refresh();
}

// Closing the editor in the middle of a drag still closes the host's gesture.
MacroPerformanceCard::~MacroPerformanceCard()
{
    if (dragging)
        processor.setMacroValue (index, value, 2);
}

void MacroPerformanceCard::refresh()
{
    auto newName = processor.getMacroName (index);
    auto newRoutes = routeParameters.routes (index);
    const auto newValue = processor.getMacroValue (index);
    // The comparison is against what was last shown, so repeated calls with nothing new end here
    // without a repaint.
    if (newName == name && sameRoutes (newRoutes, routes) && varrin::approximatelyEqual (newValue, value))
        return;
    name = std::move (newName);
    routes = std::move (newRoutes);
    // a drag shows the value it writes; the processor catches up at once anyway
    if (! dragging)
        value = newValue;
    repaint();
}

juce::String MacroPerformanceCard::titleText() const
{
    // A macro without a name falls back to its number counted from 1, so index 2 reads "M3".
    return name.isNotEmpty() ? name : "M" + juce::String (juce::jlimit (0, 3, index) + 1);
}

juce::String MacroPerformanceCard::destinationText() const
{
    if (routes.empty())
        return "UNASSIGNED";
    auto text = matrix::destinationName (routes.front().destination);
    // Only the first route is named and the others are counted: three routes read as the first
    // destination followed by " +2 more".
    if (routes.size() > 1)
        text << " +" << (int) routes.size() - 1 << " more";
    return text;
}

juce::String MacroPerformanceCard::depthText() const
{
    // Belongs to the same first route that destinationText() names, so the two lines must keep
    // using the same entry.
    return macroDepthText (routes.empty() ? 0.0f : routes.front().depth);
}

juce::String MacroPerformanceCard::getTooltip()
{
    // Unlike the painted text, the tooltip lists every route with its depth.
    if (routes.empty())
        return titleText() + ": moves nothing yet";
    juce::StringArray lines;
    for (const auto& r : routes)
        lines.add (matrix::destinationName (r.destination) + " " + macroDepthText (r.depth));
    return titleText() + ": " + lines.joinIntoString (", ");
}

// ---- playing it

void MacroPerformanceCard::mouseDown (const juce::MouseEvent& e)
{
    // A further press while one is held must not open a second gesture or move the drag's starting
    // point.
    if (dragging)
        return;
    dragStartValue = value;
    dragStartY = e.getPosition().y;
    dragging = true;
    // Opens the gesture with the value already shown, so a press without movement changes nothing.
    processor.setMacroValue (index, value, 0);
    repaint();
}

void MacroPerformanceCard::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto range = e.mods.isShiftDown() ? fineDragRange : dragRange;
    // Travel is measured from the press and not from the previous event, so rounding errors do not
    // build up. Up is positive because y grows downwards: from 0.2, moving 105 px up gives 0.2 +
    // 105 / 210 = 0.7, or 0.45 with Shift held.
    value = juce::jlimit (0.0f, 1.0f, dragStartValue + (float) (dragStartY - e.getPosition().y) / range);
    processor.setMacroValue (index, value, 1);
    repaint();
}

void MacroPerformanceCard::mouseUp (const juce::MouseEvent&)
{
    // A release without an open press is ignored, so no gesture is closed that was not opened
    // here.
    if (! dragging)
        return;
    dragging = false;
    processor.setMacroValue (index, value, 2);
    repaint();
}

// A reset that arrives while a press still holds its gesture goes into that gesture (the release
// closes it); otherwise it is a whole gesture of its own. Either way one gesture at a time.
void MacroPerformanceCard::mouseDoubleClick (const juce::MouseEvent& e)
{
    value = 0.0f;
    if (dragging)
    {
        // The drag starts again from zero at this point. With the old start kept, the next mouse
        // move would compute from the earlier value and undo the reset.
        dragStartValue = 0.0f;
        dragStartY = e.getPosition().y;
        processor.setMacroValue (index, 0.0f, 1);
    }
    else
    {
        processor.setMacroValue (index, 0.0f, 0);
        processor.setMacroValue (index, 0.0f, 1);
        processor.setMacroValue (index, 0.0f, 2);
    }
    repaint();
}

void MacroPerformanceCard::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void MacroPerformanceCard::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

// ---- painting

juce::Rectangle<int> MacroPerformanceCard::innerArea() const
{
    auto inner = getLocalBounds().reduced (inset);
    // A card smaller than twice the inset would give a negative size; it becomes zero here, so
    // callers can cut strips off without checking.
    return inner.withSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
}

juce::Rectangle<int> MacroPerformanceCard::dialBounds() const
{
    auto inner = innerArea();
    inner.removeFromTop (juce::jmin (titleHeight, inner.getHeight()));
    if (inner.getHeight() > titleGap)
        inner.removeFromTop (titleGap);
    inner.removeFromBottom (juce::jmin (bottomHeight, inner.getHeight()));
    if (inner.getHeight() <= 0)
        return {};
    // For an inner area of 168 x 228, title, gap and bottom block leave 154 in height, and min
    // (154, 168) - 16 gives a dial of 138. The minimum of 84 can exceed a small area, so the next
    // line limits each side again, and the result may then not be square.
    const auto side = juce::jmax (juce::jmin (inner.getHeight(), inner.getWidth()) - dialMargin, minimumDial);
    return inner.withSizeKeepingCentre (juce::jmin (inner.getWidth(), side), juce::jmin (inner.getHeight(), side));
}

void MacroPerformanceCard::paintFrame (juce::Graphics& g, juce::Rectangle<float> b) const
{
    const auto accent = macroColour (index);
    g.setColour (P::bgSurface);
    g.fillRoundedRectangle (b, corner);
    g.setColour (hovered || dragging ? accent.withAlpha (outlineActiveAlpha) : P::borderHair.withAlpha (outlineIdleAlpha));
    // Moved in by half a pixel so that a one-pixel stroke lies wholly inside the card; a drag
    // thickens it to 1.5.
    g.drawRoundedRectangle (b.reduced (0.5f), corner, dragging ? 1.5f : 1.0f);
    g.setColour (accent.withAlpha (isAssigned() ? tabOnAlpha : tabOffAlpha));
    g.fillRoundedRectangle ({ b.getX() + tabX, b.getY() + tabY, (float) tabWidth, (float) tabHeight }, tabCorner);
}

void MacroPerformanceCard::paintDial (juce::Graphics& g) const
{
    const auto dial = dialBounds();
    if (dial.isEmpty())
        return;
    const auto assigned = isAssigned();
    MacroDialStyle style;
    style.disc = P::bgSurface2;
    style.track = P::borderHair.withAlpha (trackAlpha);
    // An unassigned macro still shows its value and can be played; it is only drawn fainter.
    style.value = macroColour (index).withAlpha (assigned ? valueOnAlpha : valueOffAlpha);
    paintMacroDial (g, dial.toFloat(), value, style);
    drawRoleText (g, FontRole::button, juce::String (juce::roundToInt (value * 100.0f)) + "%", dial,
                  assigned ? P::textPrimary : P::textDisabled, juce::Justification::centred);
}

void MacroPerformanceCard::paintBottomBlock (juce::Graphics& g) const
{
    auto inner = innerArea();
    // Two lines of 22 use 44 of the 48 pixels. When the card is too low, the depth line gives way
    // before the destination.
    auto block = inner.removeFromBottom (juce::jmin (bottomHeight, inner.getHeight()));
    const auto assigned = isAssigned();
    drawRoleText (g, FontRole::caption, destinationText(), block.removeFromTop (juce::jmin (lineHeight, block.getHeight())),
                  assigned ? P::textSecondary : P::textDisabled, juce::Justification::centred);
    drawRoleText (g, FontRole::caption, depthText(), block.removeFromTop (juce::jmin (lineHeight, block.getHeight())),
                  assigned ? macroColour (index).withAlpha (depthAlpha) : P::textDisabled, juce::Justification::centred);
}

void MacroPerformanceCard::paint (juce::Graphics& g)
{
    // The frame fills the whole background and so has to come first; the focus ring is drawn last
    // to lie on top.
    paintFrame (g, getLocalBounds().toFloat());
    auto inner = innerArea();
    drawRoleText (g, FontRole::sectionHeading, titleText(), inner.removeFromTop (juce::jmin (titleHeight, inner.getHeight())),
                  isAssigned() ? P::textPrimary : P::textSecondary, juce::Justification::centred);
    paintDial (g);
    paintBottomBlock (g);
    if (hasKeyboardFocus (false))
        paintFocusRing (g, getLocalBounds().toFloat(), corner);
}

// Focus shows only as the ring in paint(), so both gaining and losing it need a repaint.
void MacroPerformanceCard::focusGained (FocusChangeType) { repaint(); }
void MacroPerformanceCard::focusLost (FocusChangeType) { repaint(); }
} // namespace veskand::ui::widgets
