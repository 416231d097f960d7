/*
 * Draws a strip of page buttons, four macro dials, modulation source chips and an audio readout,
 * and turns mouse input on it into callbacks. The buttons, chips and readout are child components
 * placed in resized(), while the dials are painted by the footer itself, which also does their hit
 * testing and dragging. Values pushed in through the setters are compared with the stored ones and
 * repaint only on a change, without calling back. User edits go the other way: they update the
 * stored value first and then call the installed callbacks, with a macro change always sent
 * between a gesture start and a gesture end.
 */
#include "ui/StatusFooter.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "varrin/theme/ApproximatelyEqual.h"
#include "varrin/theme/Surfaces.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;

// Guards the public macro calls against an index outside 0 to 3, as the macro arrays are indexed
// unchecked after it.
bool isMacro (int macro) { return macro >= 0 && macro < 4; }

// The dial sweep: 0.78 pi either side of twelve o'clock.
constexpr float sweepStart = -0.78f * juce::MathConstants<float>::pi;
// The sweep spans 280.8 degrees from -140.4 degrees, clockwise. A value of 0.5 ends at -0.78 pi +
// 0.78 pi = 0, which is twelve o'clock, and 0.25 ends at -0.39 pi, about 70 degrees to its left.
constexpr float sweepLength = 1.56f * juce::MathConstants<float>::pi;

struct PageRow
{
    MainPage page;
    const char* text;
    const char* workspace;
    const char* active;
    const char* empty;
};
// The constructor places each button by its page value, not by its row here, so rows may be
// reordered. Every page index below mainPageCount needs a row, because the loops over the buttons
// dereference each one without a null check.
constexpr PageRow pageRows[] = {
    { MainPage::Sound, "Sound", "Sound workspace", "", "" },
    { MainPage::Macros, "Macros", "Macros workspace", "macros assigned", "macros empty" },
    { MainPage::Pattern, "Pattern", "Pattern workspace", "pattern programmed", "pattern empty" },
    { MainPage::Fx, "Fx", "FX workspace", "FX enabled", "FX empty" },
    { MainPage::Matrix, "Matrix", "Matrix workspace", "matrix has routes", "matrix empty" },
};

struct ChipRow
{
    const char* key;
    const char* label;
    const char* description;
    int width;
};
// Rows are matched to sourceChips by index, so there must be at least as many rows as chips, and
// their order is the order on screen. The width is the most a chip gets; resized() cuts it when
// the strip runs out.
constexpr ChipRow chipRows[] = {
    { "lfo1", "LFO 1", "LFO 1", 64 },
    { "velocity", "Velocity", "Velocity", 84 },
    { "key", "Key", "Keytrack", 60 },
    { "modwheel", "Wheel", "Mod wheel", 80 },
    { "aftertouch", "After", "Aftertouch", 88 },
};

// captions and the dial colours, left to right
constexpr float hairAlpha = 0.42f, tickAlpha = 0.72f;
constexpr int captionTickY = 20, captionTickWidth = 28, captionTextGap = 34, captionTextHeight = 22;
constexpr float discAlpha = 0.58f, trackAlpha = 0.28f, litAlpha = 0.92f, unlitAlpha = 0.42f;
// A macro at or below this counts as zero when paintMacroDials() picks its bright or dim colours.
constexpr float macroLitThreshold = 0.0001f;
constexpr float labelKerning = 0.08f;
constexpr float labelMinimumScale = 0.7f;

// footer buttons
constexpr float toggledOutlineAlpha = 0.92f, toggledOutlineInset = 0.75f, toggledOutlineCorner = 2.0f, toggledOutlineWidth = 1.5f;
constexpr int buttonTextInset = 8;
constexpr float dotDiameter = 5.0f, dotRightInset = 10.0f, dotY = 9.0f, dotUntoggledAlpha = 0.48f;

juce::Colour macroColour (int k)
{
    switch (k)
    {
        case 0: return P::accentEmber;
        case 1: return P::accentModRing;
        case 2: return P::accentDisplay;
        default: return P::accentLive;
    }
}

// Whole rates drop the decimal and others keep one: 48000 gives "48" and 44100 gives "44.1".
juce::String kiloHertzText (double rate)
{
    const auto k = rate / 1000.0;
    return k == std::floor (k) ? juce::String ((juce::int64) k) : juce::String (k, 1);
}
} // namespace

// ---- the macro dial painter

void paintMacroDial (juce::Graphics& g, juce::Rectangle<float> bounds, float value, const MacroDialStyle& style)
{
    // The shorter side sets the radius, so the dial stays round in an oblong area: 40 by 30 with
    // an inset of 3 gives 15 - 3 = 12. An inset that uses up the whole radius draws nothing.
    const auto r = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f - style.inset;
    if (r <= 0.0f)
        return;
    const auto centre = bounds.getCentre();
    const auto diameter = 2.0f * r + style.discExtra;
    g.setColour (style.disc);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));

    const juce::PathStrokeType trackStroke (style.trackThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType valueStroke (style.valueThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto lit = value > style.threshold;

    // The track covers the full sweep and is stroked first, so that the value arc lies on top of
    // it. Once the value passes the threshold, the track takes a tint of the value colour.
    juce::Path track;
    track.addCentredArc (centre.x, centre.y, r, r, 0.0f, sweepStart, sweepStart + sweepLength, true);
    g.setColour (lit ? style.value.withAlpha (style.trackOnAlpha) : style.track);
    g.strokePath (track, trackStroke);

    if (lit)
    {
        juce::Path arc;
        // The clamp keeps the arc inside the track for a value above 1; the threshold test above
        // uses the value as given.
        arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, sweepStart, juce::jlimit (0.0f, 1.0f, value) * sweepLength + sweepStart, true);
        g.setColour (style.value);
        g.strokePath (arc, valueStroke);
    }
}

// ---- page buttons

StatusFooter::FooterButton::FooterButton (const juce::String& buttonText)
    : primitives::canonical::LabeledChipButton (buttonText, FontRole::smallCaps, SurfaceVariant::statusChip)
{
    // A click must not flip the toggle by itself: the toggle marks the current page and is set by
    // showPageToggles(), so clicking the selected page leaves it selected.
    setClickingTogglesState (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setStateTexts (buttonText + " workspace", {}, {});
}

void StatusFooter::FooterButton::setStateTexts (const juce::String& workspace, const juce::String& activeState, const juce::String& empty)
{
    workspaceText = workspace;
    activeText = activeState;
    emptyText = empty;
    refreshTooltip();
}

void StatusFooter::FooterButton::refreshTooltip()
{
    // Joins the workspace text and the text for the present state, for example "FX workspace - FX
    // enabled"; a page with no text for that state shows the workspace text alone. The title
    // leaves the state out, so the button's accessible name stays the same when its activity
    // changes.
    auto tip = workspaceText;
    const auto& state = active ? activeText : emptyText;
    if (state.isNotEmpty())
        tip += " - " + state;
    setTooltip (tip);
    setHelpText (tip);
    setTitle (workspaceText);
}

void StatusFooter::FooterButton::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;
    // The flag has to change before the tooltip is rebuilt, since refreshTooltip() picks its text
    // by it.
    active = shouldBeActive;
    refreshTooltip();
    repaint();
}

// The order of the tests is the priority: disabled wins over selected, selected over hovered, and
// only then does activity choose between the two quieter colours.
juce::Colour StatusFooter::FooterButton::textColour (bool over) const
{
    if (! isEnabled())
        return P::textDisabled;
    if (getToggleState())
        return P::accentPrimaryText;
    if (over)
        return P::textPrimary;
    return active ? P::textSecondary : P::textTertiary;
}

void StatusFooter::FooterButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto b = getLocalBounds().toFloat();
    paintCanonicalSurface (g, b, over, down, getToggleState(), hasKeyboardFocus (false), isEnabled(), SurfaceVariant::statusChip);
    if (getToggleState())
    {
        g.setColour (P::accentPrimary.withAlpha (toggledOutlineAlpha));
        g.drawRoundedRectangle (b.getX() + toggledOutlineInset, b.getY() + toggledOutlineInset,
                                juce::jmax (b.getWidth() - 2.0f * toggledOutlineInset, 0.0f),
                                juce::jmax (b.getHeight() - 2.0f * toggledOutlineInset, 0.0f), toggledOutlineCorner, toggledOutlineWidth);
    }

    // An active button gives up a further 8 units on the right to keep the label clear of the dot.
    // At 80 wide the text runs from 8 to 64 and the dot from 67.5 to 72.5. The limits keep the
    // width from going negative on a very narrow button.
    auto w = juce::jmax (getWidth() - 2 * buttonTextInset, 0);
    if (active)
        w -= juce::jmin (w, buttonTextInset);
    drawRoleText (g, FontRole::smallCaps, getButtonText(), { buttonTextInset, 0, w, getHeight() }, textColour (over),
                  juce::Justification::centred);

    if (active)
    {
        g.setColour (P::accentLive.withAlpha (getToggleState() ? 1.0f : dotUntoggledAlpha));
        g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre ({ b.getRight() - dotRightInset, b.getY() + dotY }));
    }
}

// ---- the footer

StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState& tree) : parameters (&tree)
{
    for (const auto& row : pageRows)
    {
        auto& button = pageButtons[(size_t) static_cast<int> (row.page)];
        button = std::make_unique<FooterButton> (row.text);
        button->setStateTexts (row.workspace, row.active, row.empty);
        const auto page = row.page;
        button->onClick = [this, page] { selectPage (page); };
        addAndMakeVisible (*button);
    }
    showPageToggles();

    addAndMakeVisible (readout);
    readout.setTextStyle (readoutTextStyle);

    for (size_t i = 0; i < sourceChips.size(); ++i)
    {
        const auto& row = chipRows[i];
        sourceChips[i] = std::make_unique<SourceChip> (row.key, row.label);
        sourceChips[i]->setSourceWithDescription (row.key, row.label, row.description, false);
        sourceChips[i]->setCompact (true);
        sourceChips[i]->setValueTreeState (parameters);
        addAndMakeVisible (*sourceChips[i]);
    }
    // Fills the readout with the starting values; the setters would not do so if the first value
    // they received equalled the stored one.
    refreshAudioReadout();
}

StatusFooter::~StatusFooter() = default;

void StatusFooter::showPageToggles()
{
    // Sets every button, so exactly the current page's one is on. dontSendNotification keeps a
    // toggle change from being sent as a click, which would lead back into selectPage().
    for (int p = 0; p < mainPageCount; ++p)
        pageButtons[(size_t) p]->setToggleState (p == static_cast<int> (currentPage), juce::dontSendNotification);
}

// The path for a click on a page button. The callback runs even when the page is already current,
// after the footer's own state and toggles are up to date.
void StatusFooter::selectPage (MainPage page)
{
    const auto changed = std::exchange (currentPage, page) != page;
    showPageToggles();
    if (changed)
        repaint();
    if (onPageSelected)
        onPageSelected (page);
}

// The counterpart of selectPage() for a page chosen elsewhere: it shows the page but does not call
// onPageSelected, so the owner can call it from that callback without a loop. The repaint is
// needed because the dials are lit differently on the Macros page.
void StatusFooter::setActivePage (MainPage page)
{
    const auto changed = std::exchange (currentPage, page) != page;
    showPageToggles();
    if (changed)
        repaint();
}

void StatusFooter::setSampleRate (double rate)
{
    if (varrin::approximatelyEqual (sampleRate, rate))
        return;
    sampleRate = rate;
    refreshAudioReadout();
}

void StatusFooter::setCpuLoad (float percent)
{
    if (varrin::approximatelyEqual (cpuLoad, percent))
        return;
    cpuLoad = percent;
    refreshAudioReadout();
}

void StatusFooter::refreshAudioReadout()
{
    // Gives text such as "12.5% · 44.1 kHz". The dot is written as its two UTF-8 bytes and so has
    // to go through fromUTF8.
    readout.setValueText (juce::String::formatted ("%.1f%%", (double) cpuLoad) + juce::String::fromUTF8 (" \xc2\xb7 ")
                          + kiloHertzText (sampleRate) + " kHz");
    // The warning colour starts at the limit itself and is judged on the unrounded load, not on
    // the one decimal shown.
    readout.setValueColour (cpuLoad >= cpuWarnPercent ? P::semanticWarn : P::textTertiary);
}

void StatusFooter::setPageActivity (int page, bool active)
{
    if (page < 0 || page >= mainPageCount || pageActivity[(size_t) page] == active)
        return;
    pageActivity[(size_t) page] = active;
    // Passing every page's flag on is cheap, as setActive() returns at once for a button that has
    // not changed.
    for (int p = 0; p < mainPageCount; ++p)
        pageButtons[(size_t) p]->setActive (pageActivity[(size_t) p]);
}

void StatusFooter::setMacroValue (int macro, float value)
{
    if (! isMacro (macro))
        return;
    // Clamping comes before the comparison, so a value of 1.2 sent to a macro already at 1 causes
    // no repaint.
    value = juce::jlimit (0.0f, 1.0f, value);
    if (varrin::approximatelyEqual (macroValues[(size_t) macro], value))
        return;
    macroValues[(size_t) macro] = value;
    repaint (macroDialBounds (macro));
}

void StatusFooter::setMacroLabel (int macro, const juce::String& label)
{
    if (! isMacro (macro) || macroLabels[(size_t) macro] == label)
        return;
    // The label is drawn inside the dial, so repainting the dial's square is enough. It is stored
    // as given; capitals are applied only when painting.
    macroLabels[(size_t) macro] = label;
    repaint (macroDialBounds (macro));
}

bool StatusFooter::getPageActivity (MainPage page) const
{
    const auto p = static_cast<int> (page);
    return p >= 0 && p < mainPageCount && pageActivity[(size_t) p];
}

float StatusFooter::getMacroValue (int macro) const { return isMacro (macro) ? macroValues[(size_t) macro] : 0.0f; }

juce::String StatusFooter::getMacroLabel (int macro) const { return isMacro (macro) ? macroLabels[(size_t) macro] : juce::String(); }

// ---- macro dials

juce::Rectangle<int> StatusFooter::macroDialBounds (int macro) const
{
    // The one source of dial geometry: painting, repainting and hit testing all use this square,
    // so they stay in step. The index is not checked.
    return { dialsX + dialPitch * macro, rowTop(), dialSize, dialSize };
}

int StatusFooter::macroDialAt (juce::Point<int> position) const
{
    // The whole square counts as the dial, corners included. -1 means that the position is on none
    // of them.
    for (int k = 0; k < 4; ++k)
        if (macroDialBounds (k).contains (position))
            return k;
    return -1;
}

juce::MouseCursor StatusFooter::getMouseCursor()
{
    if (macroDialAt (getMouseXYRelative()) >= 0)
        return juce::MouseCursor::UpDownResizeCursor;
    return juce::Component::getMouseCursor();
}

void StatusFooter::mouseDown (const juce::MouseEvent& e)
{
    const auto k = macroDialAt (e.getPosition());
    if (k < 0)
        return;
    // The drag state is stored before the callback. A press outside the dials starts no gesture,
    // and mouseDrag() and mouseUp() then do nothing while dragIndex is negative.
    dragIndex = k;
    dragStartValue = macroValues[(size_t) k];
    dragStartY = e.getPosition().y;
    if (onMacroGestureStart)
        onMacroGestureStart (k);
}

void StatusFooter::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;
    const auto range = e.mods.isShiftDown() ? fineDragRange : dragRange;
    // Worked out from the value and height at the press rather than from the last value, so
    // rounding does not build up and a setMacroValue() call in mid-drag does not shift the result.
    // Y grows downwards, hence start minus current: from 0.5, moving up by a quarter of the range
    // gives 0.75.
    const auto v = juce::jlimit (0.0f, 1.0f, dragStartValue + (float) (dragStartY - e.getPosition().y) / range);
    macroValues[(size_t) dragIndex] = v;
    repaint (macroDialBounds (dragIndex));
    if (onMacroValueChanged)
        onMacroValueChanged (dragIndex, v);
}

void StatusFooter::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex < 0)
        return;
    // The index is cleared before the callback, so the drag is already over when onMacroGestureEnd
    // runs, and each start from mouseDown() gets a single end.
    const auto k = std::exchange (dragIndex, -1);
    if (onMacroGestureEnd)
        onMacroGestureEnd (k);
}

// A whole edit at once (double-click, wheel): begin, the value, end.
void StatusFooter::sendWholeEdit (int macro, float value)
{
    // Neither argument is checked here: the caller passes a valid dial index and a value already
    // within 0 to 1.
    macroValues[(size_t) macro] = value;
    repaint (macroDialBounds (macro));
    if (onMacroGestureStart)
        onMacroGestureStart (macro);
    if (onMacroValueChanged)
        onMacroValueChanged (macro, value);
    if (onMacroGestureEnd)
        onMacroGestureEnd (macro);
}

void StatusFooter::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const auto k = macroDialAt (e.getPosition()); k >= 0)
        sendWholeEdit (k, 0.0f);
}

void StatusFooter::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto k = macroDialAt (e.getPosition());
    // The wheel is ignored during a drag, as its own start and end would otherwise fall inside the
    // drag's open gesture.
    if (k < 0 || dragIndex >= 0)
        return;
    const auto step = e.mods.isShiftDown() ? fineWheelStep : wheelStep;
    const auto direction = wheel.isReversed ? -1.0f : 1.0f;
    // Each wheel event is a complete gesture, sent even if the clamp leaves the value where it
    // was. A reversed wheel flips the sign, so that the direction follows the wheel's physical
    // movement.
    sendWholeEdit (k, juce::jlimit (0.0f, 1.0f, macroValues[(size_t) k] + step * direction * wheel.deltaY));
}

// ---- layout and painting

void StatusFooter::resized()
{
    const auto ry = rowTop();
    for (int p = 0; p < mainPageCount; ++p)
        pageButtons[(size_t) p]->setBounds (pagesX + pagePitch * p, ry, pageButtonWidth, rowHeight);

    const juce::Rectangle<int> strip (chipsX, ry, chipsWidth, rowHeight);
    auto x = strip.getX() + chipsPadding;
    const auto right = strip.getRight() - chipsPadding;
    const auto chipHeight = juce::jmin (rowHeight, strip.getHeight());
    const auto chipY = strip.getY() + (strip.getHeight() - chipHeight) / 2;
    // Chips are laid from the left until the space is used up. With 200 units and a gap of 4, the
    // first two take 64 and 84, the third is cut from 60 to 44, and the rest get empty bounds. The
    // gap is added only if more than its width remains, so x never passes the right edge because
    // of it.
    for (size_t i = 0; i < sourceChips.size(); ++i)
    {
        const auto width = juce::jmin (chipRows[i].width, right - x);
        sourceChips[i]->setBounds (width > 0 ? juce::Rectangle<int> (x, chipY, width, chipHeight) : juce::Rectangle<int>());
        x += juce::jmax (width, 0);
        if (i + 1 < sourceChips.size() && right - x > chipGap)
            x += chipGap;
    }

    readout.setBounds (readoutX, ry, readoutWidth, rowHeight);
}

void StatusFooter::drawGroupCaption (juce::Graphics& g, int x, int width, const juce::String& text, juce::Colour colour) const
{
    const auto cy = captionTop();
    // The margin is an eighth of the width, at most 8 a side. A width of 100 leaves 84: a 28 unit
    // tick, then a hairline of 50 starting at 34. A width of 40 leaves 30, and the hairline
    // shrinks to nothing.
    const auto n = juce::jmin (width / 8, 8);
    const auto x0 = x + n;
    const auto w = juce::jmax (width - 2 * n, 0);
    if (! g.clipRegionIntersects ({ x0, cy, w, captionTextHeight }))
        return;
    g.setColour (colour.withAlpha (tickAlpha));
    g.fillRect (x0, cy + captionTickY, juce::jmin (w, captionTickWidth), 1);
    g.setColour (P::borderHair.withAlpha (hairAlpha));
    g.fillRect (x0 + juce::jmin (w, captionTextGap), cy + captionTickY, juce::jmax (w - captionTextGap, 0), 1);
    drawRoleText (g, FontRole::caption, text, { x0, cy, w, captionTextHeight }, P::textSecondary, juce::Justification::centredLeft);
}

void StatusFooter::paintMacroDials (juce::Graphics& g) const
{
    auto labelFont = fontForRole (FontRole::smallCaps);
    labelFont.setExtraKerningFactor (labelKerning);
    for (int k = 0; k < 4; ++k)
    {
        const auto v = macroValues[(size_t) k];
        // On the Macros page all four dials are drawn bright, even at zero, which is why a page
        // change repaints the footer and not just the buttons.
        const auto lit = v > macroLitThreshold || currentPage == MainPage::Macros;
        const auto c = macroColour (k);
        MacroDialStyle style;
        style.disc = P::bgSurface.withAlpha (discAlpha);
        style.track = P::borderHair.withAlpha (trackAlpha);
        style.value = c.withAlpha (lit ? litAlpha : unlitAlpha);
        const auto square = macroDialBounds (k);
        // the readout and the dials repaint parts of the footer many times a second: a dial
        // outside what is repainted is not drawn
        if (! g.clipRegionIntersects (square))
            continue;
        paintMacroDial (g, square.toFloat(), v, style);

        g.setColour (lit ? P::textPrimary : P::textTertiary);
        g.setFont (labelFont);
        // narrowed a little before it is cut, so "MOTION" reads whole rather than "MOTI..."
        g.drawFittedText (macroLabels[(size_t) k].toUpperCase(), square, juce::Justification::centred, 1, labelMinimumScale);
    }
}

void StatusFooter::paint (juce::Graphics& g)
{
    // The rail fills the background, so it has to be painted before the separators, captions and
    // dials. The child components paint themselves afterwards, on top.
    varrin::paintRail (g, getLocalBounds(), varrin::SurfaceRole::railFooter);

    const auto ry = rowTop();
    g.setColour (P::borderHair.withAlpha (hairAlpha));
    for (const auto x : separatorXs)
        g.fillRect (x, ry + separatorInsetY, 1, separatorHeight);

    drawGroupCaption (g, pagesX, pagesCaptionWidth, "Pages", P::accentPrimary);
    drawGroupCaption (g, dialsX, dialsCaptionWidth, "Macros", P::accentEmber);
    drawGroupCaption (g, chipsX, chipsWidth, "Mod Sources", P::sourceLfo1);
    drawGroupCaption (g, readoutX, readoutCaptionWidth, "Audio", P::borderFocus);
    paintMacroDials (g);
}
} // namespace veskand::ui::widgets
