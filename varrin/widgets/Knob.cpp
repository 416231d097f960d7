/*
 * Draws a rotary knob and sorts the gestures made on it: a value drag goes to juce::Slider, a
 * depth drag to a set of callbacks, a right-click to a menu and a double-click on the value text
 * to an inline editor. mouseDown picks the kind of drag, and mouseDrag and mouseUp follow
 * depthDragActive from then on. Layout is worked out from the bounds at each use, except
 * valueTextArea, which paint stores and the mouse code and the editor read, so it stays empty
 * until the first paint. One timer at 30 Hz runs both the MIDI learn glow and the pulse.
 */
#include "varrin/widgets/Knob.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"

#include <cmath>

namespace varrin::widgets
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
// 225 degrees clockwise from straight up, which is 1.25 pi.
constexpr float trackStart = 3.926991f;  // lower left
constexpr float trackSpan = 4.7123895f;  // 270 degrees, clockwise from trackStart
// The middle of the track: 3.926991 + 4.7123895 / 2 is 6.2832. It is written as a full turn and
// not as 0 so that it can be compared with the angles of angleFor, which run from about 3.93 to
// 8.64.
constexpr float topCentre = twoPi;
// A narrow knob keeps a unit free on each side of its texts and squeezes them further before
// cutting them short: its caption is a word the user reads it by.
constexpr int narrowTextInset = 1;
constexpr float narrowTextSqueeze = 0.6f;

// Angle of a proportion of the track, clockwise from straight up (juce::Path's arc convention).
float angleFor (double proportion)
{
    return trackStart + (float) proportion * trackSpan;
}

juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    // Angle 0 points up and y grows downwards, hence the sine for x and the subtracted cosine for
    // y: a quarter turn lands on the right of the centre.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Rectangle<float> squareAround (juce::Point<float> centre, float side)
{
    return juce::Rectangle<float> (side, side).withCentre (centre);
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
{
    juce::Path arc;
    // The last argument starts a new sub-path at the arc's first point; without it a line would
    // run in from the origin.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}

// The ring segment of a depth: from the top centre to the depth's angle, smaller angle first.
std::pair<float, float> segmentFor (float depth)
{
    // Depth runs from -1 to 1 and is mapped to a proportion of the track. A depth of 0.5 becomes
    // 0.75 and the angle 7.46, so the segment is 6.28 to 7.46; -0.5 becomes 0.25 and 5.11, which
    // then comes first.
    const auto a = angleFor ((depth + 1.0f) / 2.0f);
    return { juce::jmin (a, topCentre), juce::jmax (a, topCentre) };
}

juce::String defaultFormat (double value)
{
    return juce::String (value, 2);
}

// One row for each size kind, measured at the face size in the row's first column. scaledGeometry
// shrinks a row to the face there is room for.
const KnobGeometry geometryTable[] = {
    // size trackD bodyD ringD ringStroke activeStroke hitTolerance bandSpacing markerD
    { 44.0f, 28.0f, 30.0f, 40.0f, 3.5f, 4.25f, 5.0f, 3.0f, 4.0f },
    { 48.0f, 30.0f, 34.0f, 44.0f, 4.0f, 4.75f, 5.5f, 3.25f, 4.0f },
    { 56.0f, 38.0f, 40.0f, 52.0f, 5.0f, 5.75f, 6.0f, 4.0f, 4.5f },
    { 80.0f, 58.0f, 60.0f, 74.0f, 7.0f, 8.0f, 8.0f, 5.5f, 5.0f },
};

// Indexed like geometryTable. Each height leaves 52 units under its face (100 - 48, for example):
// two text rows of 22 and 8 to spare.
const juce::Rectangle<int> sizeTable[] = { { 0, 0, 44, 96 }, { 0, 0, 96, 100 }, { 0, 0, 96, 108 }, { 0, 0, 96, 132 } };

// An unknown kind falls back to row 1, which keeps the table lookups in bounds. The limit 3 is the
// last index of both tables and has to change with them.
int knownKind (int sizeKind)
{
    return sizeKind >= 0 && sizeKind <= 3 ? sizeKind : 1;
}
} // namespace

KnobGeometry Knob::geometryForSize (int kind)
{
    return geometryTable[knownKind (kind)];
}

// Scales every measure by the same factor. Kind 1 on a face of 24 has the factor 0.5, so its ring
// is 22 across with a stroke of 2; a face of 0 gives zeros throughout. The values are listed in
// the order of the table's columns.
KnobGeometry Knob::scaledGeometry (int kind, float faceSize)
{
    const auto row = geometryForSize (kind);
    const auto k = faceSize / row.size;
    return { faceSize,
             row.trackDiameter * k,
             row.bodyDiameter * k,
             row.ringDiameter * k,
             row.ringStroke * k,
             row.activeStroke * k,
             row.ringHitTolerance * k,
             row.bandSpacing * k,
             row.markerDiameter * k };
}

juce::Rectangle<int> Knob::initialSize (int kind)
{
    return sizeTable[knownKind (kind)];
}

Knob::Knob (int kind, bool isBipolar, bool isModulated)
    : juce::Slider (RotaryHorizontalVerticalDrag, NoTextBox),
      SourceDropTarget (static_cast<juce::Component&> (*this)),
      sizeKind (kind),
      bipolar (isBipolar),
      modulated (isModulated),
      valueFormatter (defaultFormat)
{
    // paint draws the value and inlineEditor edits it, so the slider's own text box stays off.
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setRotaryParameters (trackStart, trackStart + trackSpan, true);
    // An interval of 0 makes the range continuous. It holds until a parameter attachment or the
    // owner sets another.
    setRange (0.0, 1.0, 0.0);
    // The knob drags absolutely; keeping Ctrl and Alt from switching JUCE into velocity mode
    // leaves Ctrl free for depth drags.
    setVelocityModeParameters (1.0, 1, 0.0, false);
    // Without the keyboard focus the arrow keys would not reach keyPressed.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setSize (initialSize (kind).getWidth(), initialSize (kind).getHeight());
}

// The end hook may be called from here, so whatever the depth hooks capture has to outlive the
// knob.
Knob::~Knob()
{
    // A host must not be left inside a depth gesture because the editor closed mid-drag.
    if (depthDragActive)
        endDepthDrag();
    stopTimer();
}

// With an id the state does not know, the knob ends up with no attachment and no parameter for its
// keys, and keeps the range and secondsPerUnit it had.
void Knob::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old attachment still listens to the slider: were it alive while the new one sets the
    // new parameter's range and value, it would write that value into the old parameter.
    attachment.reset();
    auto* parameter = state.getParameter (parameterId);
    keys.bind (parameter);
    if (parameter != nullptr)
    {
        secondsPerUnit = secondsPerUnitOfLabel (parameter->getLabel());
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
    }
}

void Knob::setLabel (juce::String newLabel)
{
    if (newLabel == label)
        return;
    label = std::move (newLabel);
    setTitle (accessibleTitle.isNotEmpty() ? accessibleTitle : label);
    repaint();
}

// The title is what assistive technology reads out. An empty one falls back to the visible label,
// and setLabel follows the same rule, so the two may be called in either order.
void Knob::setAccessibleTitle (juce::String title)
{
    accessibleTitle = std::move (title);
    setTitle (accessibleTitle.isNotEmpty() ? accessibleTitle : label);
}

// The plain text is kept apart from what is shown, because updateTooltip adds a different suffix
// to it as the knob's state changes.
void Knob::setTooltip (const juce::String& newTooltip)
{
    baseTooltip = newTooltip;
    updateTooltip();
}

void Knob::setValueFormatter (std::function<juce::String (double)> formatter)
{
    // paint and beginInlineEdit call the formatter without testing it, so an empty one is replaced
    // by the default with two decimals, which shows 0.5 as 0.50.
    valueFormatter = formatter ? std::move (formatter) : defaultFormat;
    repaint();
}

// The width is in the slider's own value units, to each side of zero. A negative or NaN width
// fails the comparison and becomes 0.
void Knob::setCentreDetent (bool enabled, double width)
{
    detentEnabled = enabled;
    detentWidth = width > 0.0 ? width : 0.0;
}

void Knob::setModulated (bool shouldBeModulated)
{
    if (shouldBeModulated == modulated)
        return;
    modulated = shouldBeModulated;
    updateTooltip();
    repaint();
}

void Knob::setModulationPosition (double position)
{
    const auto p = std::isfinite (position) ? juce::jlimit (0.0, 1.0, position) : 0.0;
    // the editor sets every knob's position 20 times a second: a knob redraws only when its
    // marker moved by a visible step from where it was drawn, and then only the face the marker
    // circles (no caption, no value text)
    if (p == modulationPosition)
        return;
    modulationPosition = p;
    // The position is stored for an unmodulated knob too, so the marker is in the right place as
    // soon as setModulated turns it on.
    if (modulated)
    {
        const auto f = face();
        // The length of the marker's path along the ring: a move of 0.01 on a ring 44 across is
        // 0.01 * 4.712 * 22, about 1.04 units. It is measured from the last painted position, so
        // slow movement adds up until it is large enough to draw.
        const auto travel = std::abs (p - paintedModulationPosition) * (double) trackSpan * (double) f.g.ringDiameter / 2.0;
        if (travel >= smallestVisibleMarkerStep)
            repaint (squareAround (f.centre, f.size).getSmallestIntegerContainer().expanded (1));
    }
}

void Knob::setMidiLearnArmed (bool armed)
{
    if (armed == midiLearnArmed)
        return;
    midiLearnArmed = armed;
    // The pulse uses the same timer, so disarming during a pulse leaves it running and
    // timerCallback stops it when the pulse is over.
    if (armed)
        startTimerHz (30);
    else if (! pulseActive)
    {
        stopTimer();
        animationPhase = 0.0f;
    }
    repaint();
}

void Knob::pulse()
{
    pulseActive = true;
    // A second call during a pulse moves the deadline, so the pulse runs on for a full second from
    // the latest call.
    pulseDeadline = juce::Time::getMillisecondCounter() + 1000;
    startTimerHz (30);
    repaint();
}

void Knob::timerCallback()
{
    // Thirty ticks a second, each a thirtieth of a cycle, make one cycle a second. Taking off the
    // whole part keeps the phase between 0 and 1, so it does not lose precision as it runs.
    animationPhase += 1.0f / 30.0f;
    animationPhase -= std::floor (animationPhase);
    if (pulseActive && juce::Time::getMillisecondCounter() > pulseDeadline)
        pulseActive = false;
    // paint may have seen the pulse end first, so test the state, not the transition
    if (! pulseActive && ! midiLearnArmed)
        stopTimer();
    // This also follows the tick that stops the timer, and so draws the knob once more without the
    // effect.
    repaint();
}

//==============================================================================
void Knob::setSourceDropHandler (std::function<bool (int)> handler)
{
    // The handler gets the id of the dropped source. Only when it returns true does itemDropped
    // mark the knob as modulated and open the menu.
    sourceDropHandler = std::move (handler);
}

void Knob::setModulationSources (juce::StringArray names, std::function<void (int)> onChosen)
{
    modulation.sourceNames = std::move (names);
    modulation.onSourceChosen = std::move (onChosen);
}

void Knob::setModulationTooltipProvider (std::function<juce::String()> provider, std::function<void()> clear)
{
    modulation.describeModulation = std::move (provider);
    modulation.clearModulation = std::move (clear);
    updateTooltip();
}

// A depth drag reads getDepth at its start if no overlay gives a depth, then calls begin, then set
// for each movement, then end. Dragging on the ring without a modifier needs both the getter and
// the setter.
void Knob::setDepthHandlers (std::function<float()> getDepthFn, std::function<void()> beginGesture,
                             std::function<void (float)> setDepthFn, std::function<void()> endGesture)
{
    modulation.getDepth = std::move (getDepthFn);
    modulation.beginDepthGesture = std::move (beginGesture);
    modulation.setDepth = std::move (setDepthFn);
    modulation.endDepthGesture = std::move (endGesture);
    updateTooltip();
}

void Knob::setModulationOverlayProvider (std::function<std::vector<ModulationOverlay>()> provider)
{
    modulationOverlayProvider = std::move (provider);
    updateTooltip();
    repaint();
}

void Knob::setModulationColourProvider (std::function<juce::Colour()> provider)
{
    modulation.colour = std::move (provider);
    repaint();
}

void Knob::setMidiLearnHandler (std::function<void()> handler)
{
    modulation.learnMidi = std::move (handler);
}

void Knob::setRevealInMatrixHandler (std::function<void()> handler)
{
    modulation.revealInMatrix = std::move (handler);
}

void Knob::enterRoutingMode (int sourceId, juce::Colour colour, std::function<float()> getDepthFn,
                             std::function<void()> beginGesture, std::function<void (float)> setDepthFn,
                             std::function<void()> endGesture)
{
    // The id serves only as a switch here: 0 or less leaves the mode off.
    routingMode = sourceId > 0;
    routingColour = colour;
    routingGetDepth = std::move (getDepthFn);
    routingBeginGesture = std::move (beginGesture);
    routingSetDepth = std::move (setDepthFn);
    routingEndGesture = std::move (endGesture);
    updateTooltip();
    repaint();
}

void Knob::exitRoutingMode()
{
    // A depth drag that began on the routing hooks ends with them; one that began on the
    // knob's own hooks keeps running and ends with its own release.
    if (depthDragActive && depthDragOnRoutingHooks)
    {
        // The end hook has to run before the hooks are cleared below, or the gesture opened in
        // startDepthDrag would stay open.
        if (routingEndGesture)
            routingEndGesture();
        depthDragActive = false;
    }
    routingMode = false;
    routingGetDepth = nullptr;
    routingBeginGesture = nullptr;
    routingSetDepth = nullptr;
    routingEndGesture = nullptr;
    updateTooltip();
    repaint();
}

//==============================================================================
void Knob::updateTooltip()
{
    // The providers are asked here and not when the tip appears, so the text is as old as the last
    // call. The routing hint takes precedence over the description of the modulation.
    juce::String suffix;
    if (routingMode)
        suffix = "Routing mode - drag to set depth, Esc to exit";
    else if (modulated && modulation.describeModulation)
        if (const auto text = modulation.describeModulation(); text.isNotEmpty())
            suffix = text + "  -  Cmd-drag to adjust, right-click for slots";

    // The suffix goes on a line of its own under the base text, or stands alone when there is no
    // base text.
    auto tip = baseTooltip;
    if (suffix.isNotEmpty())
        tip = tip.isEmpty() ? suffix : tip + "\n" + suffix;
    // The base class is named on purpose: Knob::setTooltip would take the composed text as the new
    // base text and call back into this method without end.
    juce::SettableTooltipClient::setTooltip (tip);
}

void Knob::setVelocityFromShift (bool shiftDown)
{
    fineAdjust = shiftDown;
    setVelocityModeParameters (shiftDown ? 0.1 : 1.0, 1, 0.0, false);
}

// The default is the slider's double-click value, which a parameter attachment sets to the default
// of its parameter.
void Knob::resetToDefault()
{
    setValueAsGesture (*this, getDoubleClickReturnValue());
}

Knob::Face Knob::face() const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto row = geometryForSize (sizeKind);
    // The face is the largest square that fits, up to the nominal size, and sits at the top of the
    // bounds. Kind 1 at 96 by 100 gets a face of 48 centred at (48, 24), with the rest left for
    // the text.
    const auto d = juce::jmax (0.0f, juce::jmin (bounds.getWidth(), bounds.getHeight(), row.size));
    const juce::Point<float> centre (bounds.getX() + bounds.getWidth() / 2.0f,
                                     bounds.getY() + (juce::jmin (bounds.getHeight(), d) - d) / 2.0f + d / 2.0f);
    return { d, scaledGeometry (sizeKind, d), centre };
}

juce::Rectangle<int> Knob::getTextColumns() const
{
    const auto bounds = getLocalBounds();
    // Narrow means narrower than the nominal face: kind 0 at a width of 40 gets text columns of
    // 38. Bounds of 2 or less are kept whole, as the inset would leave nothing. paint recognises a
    // narrow knob by these columns being narrower than the bounds.
    const auto narrow = (float) bounds.getWidth() < geometryForSize (sizeKind).size;
    return narrow && bounds.getWidth() > 2 * narrowTextInset ? bounds.reduced (narrowTextInset, 0) : bounds;
}

juce::Point<float> Knob::getFaceCentre() const
{
    return face().centre;
}

KnobGeometry Knob::getFaceGeometry() const
{
    return face().g;
}

bool Knob::isOnRing (juce::Point<float> position) const
{
    const auto f = face();
    // A band around the ring's radius: for kind 1 at full size, 16.5 to 27.5 from the centre,
    // which takes in the rim of the body as well.
    return std::abs (position.getDistanceFrom (f.centre) - f.g.ringDiameter / 2.0f) <= f.g.ringHitTolerance;
}

//==============================================================================
void Knob::mouseMove (const juce::MouseEvent& e)
{
    if (routingMode)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else if (! valueTextArea.isEmpty() && valueTextArea.contains (e.getPosition()))
        setMouseCursor (juce::MouseCursor::IBeamCursor);
    else
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    juce::Slider::mouseMove (e);
}

// The order of the tests decides what a press means: menu, routing depth, depth with the command
// key, depth on the ring, reset with Alt, and last the value drag. The branches that return early
// keep the press from juce::Slider, so no value gesture begins.
void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }
    if (routingMode && routingSetDepth)
    {
        startDepthDrag (e);
        return;
    }
    // The command key is Ctrl outside macOS. Held on a modulated knob with none of these hooks
    // set, it does not block the press, which goes on to the Alt test and the value drag.
    if (modulated && e.mods.isCommandDown())
    {
        if (modulation.setDepth || routingSetDepth || modulationOverlayProvider)
        {
            startDepthDrag (e);
            return;
        }
    }
    else if (modulated && modulation.getDepth && modulation.setDepth && isOnRing (e.position))
    {
        startDepthDrag (e);
        return;
    }
    if (e.mods.isAltDown())
    {
        resetToDefault();
        return;
    }

    setVelocityFromShift (e.mods.isShiftDown());
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (depthDragActive)
    {
        const auto k = e.mods.isShiftDown() ? fineDepthPerPixel : depthPerPixel;
        // The depth is worked out from the start of the drag and not from the previous event, so
        // rounding does not build up. Moving up lowers y and therefore raises the depth.
        const auto v = clampDepth (depthDragStartDepth + (float) (depthDragStartY - e.y) * k);
        // This goes by the hooks noted when the drag began, not by the present mode: a drag begun
        // on the knob's own hooks keeps writing to them if routing mode starts meanwhile.
        const auto& target = depthDragOnRoutingHooks && routingSetDepth ? routingSetDepth : modulation.setDepth;
        if (target)
            target (v);
        repaint();
        return;
    }
    // Shift is read again at each movement, so pressing it mid-drag narrows the centre detent at
    // once.
    setVelocityFromShift (e.mods.isShiftDown());
    juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    // The slider did not get this press in mouseDown, so it does not get the release either.
    if (depthDragActive)
    {
        endDepthDrag();
        return;
    }
    juce::Slider::mouseUp (e);
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! valueTextArea.isEmpty() && valueTextArea.contains (e.getPosition()))
        beginInlineEdit();
    else
        resetToDefault();
}

bool Knob::keyPressed (const juce::KeyPress& key) { return keys.keyPressed (key); }

double Knob::snapValue (double attemptedValue, DragMode dragMode)
{
    // The detent works only during a drag and only where zero lies strictly inside the range, so
    // values that are set without dragging pass through unchanged.
    if (detentEnabled && dragMode != notDragging && getMinimum() < 0.0 && getMaximum() > 0.0)
    {
        // Shift cuts the detent to a fifth. With a width of 0.05 a drag to 0.03 lands on 0; with
        // Shift the width is 0.01 and 0.03 stays.
        const auto w = detentWidth * (fineAdjust ? 0.2 : 1.0);
        if (std::abs (attemptedValue) <= w)
            return 0.0;
    }
    return juce::Slider::snapValue (attemptedValue, dragMode);
}

void Knob::startDepthDrag (const juce::MouseEvent& e)
{
    depthDragActive = true;
    // Noted once for the whole drag, so that begin, set and end go to the same set of hooks even
    // if the mode changes in between.
    depthDragOnRoutingHooks = routingMode;
    depthDragStartY = juce::roundToInt (e.position.y);

    // The starting depth comes from the first source that can give one: the routing getter in
    // routing mode, then the first overlay, then the knob's own getter. With none of them the drag
    // starts from 0.
    auto start = 0.0f;
    if (routingMode && routingGetDepth)
        start = routingGetDepth();
    else if (const auto overlays = modulationOverlayProvider ? modulationOverlayProvider() : std::vector<ModulationOverlay> {};
             ! overlays.empty())
        start = overlays.front().depth;
    else if (modulation.getDepth)
        start = modulation.getDepth();
    depthDragStartDepth = clampDepth (start);

    const auto& begin = depthDragOnRoutingHooks ? routingBeginGesture : modulation.beginDepthGesture;
    if (begin)
        begin();
    repaint();
}

void Knob::endDepthDrag()
{
    depthDragActive = false;
    // The counterpart of the begin call in startDepthDrag, reached from the release of the mouse
    // and from the destructor.
    const auto& end = depthDragOnRoutingHooks ? routingEndGesture : modulation.endDepthGesture;
    if (end)
        end();
    repaint();
}

// The editor's text was made from the old value, so any change of value, a host's automation
// included, drops it.
void Knob::valueChanged() { inlineEditor.drop(); }

//==============================================================================
void Knob::beginInlineEdit()
{
    // The area is empty before the first paint and on a knob too short for a value row. The menu's
    // entry for typing a value then does nothing.
    if (valueTextArea.isEmpty())
        return;

    inline_value_editor::Config config;
    config.text = valueFormatter (getValue());
    config.font = fontForStyle (TextStyle::value);
    config.justification = juce::Justification::centred;
    config.onCommit = [this] (const juce::String& text)
    {
        // Text that does not parse leaves the value alone, and the repaint brings the formatted
        // value back. secondsPerUnit comes from the label of the attached parameter.
        if (const auto v = parseValueText (text, getMinimum(), getMaximum(), secondsPerUnit))
            setValueAsGesture (*this, *v);
        repaint();
    };
    config.onCancel = [this] { repaint(); };
    inlineEditor.open (*this, valueTextArea, std::move (config));
}

//==============================================================================
juce::PopupMenu Knob::buildContextMenu()
{
    auto menu = buildModulationMenu (modulation, midiLearnArmed);
    // The extender's items come last, after a separator. handleMenuResult does nothing for ids it
    // does not know, so those items have to bring their own actions.
    if (contextMenuExtender)
    {
        menu.addSeparator();
        contextMenuExtender (menu);
    }
    return menu;
}

void Knob::showContextMenu()
{
    contextMenu.show (*this, buildContextMenu(), [this] (int id) { handleMenuResult (id); });
}

void Knob::handleMenuResult (int id)
{
    // The modulation hooks see the pick first, and only what they return as controlItem goes on to
    // the switch below. The knob's modulated flag is brought into line here, which also renews the
    // tooltip.
    switch (modulation.runMenuPick (id))
    {
        case ModulationHooks::Pick::sourceChosen:
            setModulated (true);
            return;
        case ModulationHooks::Pick::modulationRemoved:
            setModulated (false);
            return;
        case ModulationHooks::Pick::done:
            return;
        case ModulationHooks::Pick::controlItem:
            break;
    }

    switch (id)
    {
        case menu_item::resetToDefault:
            resetToDefault();
            break;
        case menu_item::copyValue:
            // The plain number is copied and not the formatted text, so that pasteValue can read
            // it back whatever the formatter adds.
            juce::SystemClipboard::copyTextToClipboard (juce::String (getValue()));
            break;
        case menu_item::pasteValue:
        {
            auto v = juce::SystemClipboard::getTextFromClipboard().getDoubleValue();
            // jlimit works by comparisons, which a NaN fails, so it would pass through the clamp
            // and reach the parameter.
            if (std::isnan (v))
                v = 0.0;
            // Text without a leading number reads as 0 and is then clamped: in a range of 20 to
            // 20000 it sets 20.
            setValueAsGesture (*this, juce::jlimit (getMinimum(), getMaximum(), v));
            break;
        }
        case menu_item::enterValue:
            beginInlineEdit();
            break;
        default:
            break;
    }
}

//==============================================================================
void Knob::itemDropped (const SourceDetails& details)
{
    const auto id = takeDrop (details);
    // An id of 0 means there is no source to route. In that case, or if the handler refuses the
    // source, the modulated flag stays as it was.
    if (id != 0 && sourceDropHandler && sourceDropHandler (id))
    {
        setModulated (true);
        pulse();
        // the menu opens once the drop has finished, so the user sets the depth right away
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Knob> (this)]
        {
            if (auto* knob = safe.getComponent())
                knob->showContextMenu();
        });
    }
    repaint();
}

//==============================================================================
void Knob::paint (juce::Graphics& g)
{
    const auto& theme = currentTheme();
    const auto f = face();
    const auto& geo = f.g;
    const auto centre = f.centre;
    const auto ring = squareAround (centre, geo.ringDiameter);
    const auto body = squareAround (centre, geo.bodyDiameter);
    const auto pressed = isMouseButtonDown (true);
    const auto hovered = isMouseOverOrDragging();
    const auto focused = hasKeyboardFocus (false);
    auto p = valueToProportionOfLength (getValue());
    // A range of no length can give a proportion that is not finite; drawing it as 0 keeps NaN out
    // of the paths below.
    p = std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
    const auto cyclePhase = std::sin (twoPi * animationPhase);

    if (pulseActive && juce::Time::getMillisecondCounter() > pulseDeadline)
        pulseActive = false;
    // Transparent stands for no colour given, here and for the overlays, and falls back to the
    // theme's accent.
    auto modColour = modulation.colourOr (juce::Colours::transparentBlack);
    if (modColour.isTransparent())
        modColour = theme.colour (ColourRole::accentModRing);

    // The faint hint is left out whenever the stronger ring below is going to be drawn in the same
    // place.
    if (dropHighlight && ! dragOver && ! modulated && ! pulseActive)
    {
        g.setColour ((dropHighlightColour.isTransparent() ? modColour : dropHighlightColour).withAlpha (0.2f));
        g.drawEllipse (ring, juce::jmax (0.55f * geo.ringStroke, 1.0f));
    }

    if (dragOver || modulated || pulseActive)
    {
        // A pulse swings between 0.1 and 1.0 and outranks the fixed strengths for a drag overhead
        // and for a modulated knob.
        const auto alpha = pulseActive ? (cyclePhase * 0.5f + 0.5f) * 0.9f + 0.1f : dragOver ? 0.58f : 0.34f;
        g.setColour (modColour.withAlpha (alpha));
        g.drawEllipse (ring, geo.ringStroke * (dragOver ? 0.72f : 0.58f));
    }

    auto fill = theme.colour (ColourRole::surfaceOverlay).brighter (hovered || depthDragActive ? 0.08f : 0.02f);
    if (routingMode && ! routingColour.isTransparent())
        fill = fill.interpolatedWith (routingColour.withAlpha (0.55f), 0.55f);
    const auto edge = fill.darker (pressed ? 0.62f : 0.48f);

    if (! pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.24f));
        g.fillEllipse (body.getX() - 1.0f, body.getY(), body.getWidth() + 2.0f, body.getHeight() + 2.0f);
    }

    auto top = fill.brighter (0.13f), bottom = fill.darker (0.24f);
    // Exchanging the light and dark ends of the gradient, along with leaving out the shadow and
    // the highlight, makes the body look pushed in.
    if (pressed)
        std::swap (top, bottom);
    juce::ColourGradient gradient (top, centre.x, body.getY(), bottom, centre.x, body.getBottom(), false);
    gradient.addColour (0.46, fill);
    g.setGradientFill (gradient);
    g.fillEllipse (body);

    if (! pressed)
    {
        const auto bd = geo.bodyDiameter;
        g.setColour (fill.brighter (0.22f).withAlpha (0.2f));
        g.fillEllipse (juce::Rectangle<float> (0.28f * bd, 0.18f * bd)
                           .withCentre ({ centre.x - 0.15f * bd, centre.y - 0.18f * bd }));
    }

    g.setColour (edge.withAlpha (0.72f));
    g.drawEllipse (body.getX() + 0.5f, body.getY() + 0.5f, body.getWidth() - 1.0f, body.getHeight() - 1.0f, 1.0f);

    if (routingMode)
    {
        g.setColour (routingColour.withAlpha ((cyclePhase * 0.5f + 0.5f) * 0.9f + 0.1f));
        g.drawEllipse (ring.expanded (2.0f), 1.25f);
    }

    if (focused)
    {
        g.setColour (theme.colour (ColourRole::borderFocus));
        g.drawEllipse (body.expanded (2.0f), 2.0f);
    }

    const auto trackRadius = geo.trackDiameter / 2.0f;
    g.setColour (theme.colour (ColourRole::borderSubtle));
    strokeArc (g, centre, trackRadius, angleFor (0.0), angleFor (1.0), 2.0f);

    if (midiLearnArmed)
    {
        const auto accent = theme.colour (ColourRole::accentPrimary);
        // The sine is scaled so that the glow moves between half and full strength and does not
        // vanish.
        g.setColour (accent.withMultipliedAlpha (0.5f + 0.5f * (0.5f + 0.5f * cyclePhase)));
    }
    else
    {
        g.setColour (theme.colour (ColourRole::textPrimary).withAlpha (pressed || focused ? 0.86f : 0.7f));
    }
    // A bipolar arc starts at the top whatever the range is. A proportion of 0.25 lies at 5.11,
    // before the top at 6.28, so the two are put in order first.
    if (bipolar)
        strokeArc (g, centre, trackRadius, juce::jmin (angleFor (p), topCentre), juce::jmax (angleFor (p), topCentre), 3.0f);
    else
        strokeArc (g, centre, trackRadius, angleFor (0.0), angleFor (p), 3.0f);

    if (modulated)
        paintModulation (g, f, modColour);

    g.setColour (theme.colour (ColourRole::textPrimary));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (pointOnCircle (centre, 0.31f * geo.trackDiameter, angleFor (p))));

    const auto bounds = getLocalBounds();
    const auto columns = getTextColumns();
    const auto r = juce::jmin (bounds.getHeight(), (int) f.size);
    // The text rows take what the face leaves, at most 22 each, the caption first. Kind 1 at a
    // height of 100 has its caption from 48 to 70 and its value from 70 to 92; at a height of 60
    // the caption gets 12 and there is no value row.
    const juce::Rectangle<int> captionRow (columns.getX(), bounds.getY() + r, columns.getWidth(),
                                           juce::jmin (bounds.getHeight() - r, 22));
    // a repaint of the face alone leaves the text rows as they are: laying the text out is most
    // of a knob's paint
    if (g.clipRegionIntersects (captionRow))
        drawStyledText (g, TextStyle::button, label, captionRow, theme.colour (ColourRole::textMuted), juce::Justification::centred,
                        columns.getWidth() < bounds.getWidth() ? narrowTextSqueeze : 0.0f);

    const auto valueRowY = captionRow.getBottom();
    const auto valueRowHeight = juce::jmin (bounds.getBottom() - valueRowY, 22);
    if (valueRowHeight > 0)
    {
        const juce::Rectangle<int> valueRow (columns.getX(), valueRowY, columns.getWidth(), valueRowHeight);
        // Slightly larger than the text, to be easier to hit. It is stored even when the clip
        // leaves the row out, because the mouse code and the inline editor rely on it.
        valueTextArea = { valueRow.getX() - 4, valueRow.getY() - 2, juce::jmax (valueRow.getWidth() + 8, 0),
                          juce::jmax (valueRow.getHeight() + 4, 0) };
        // the open editor shows the text being typed; the old value underneath would garble it
        if (! inlineEditor.isOpen() && g.clipRegionIntersects (valueRow))
            drawStyledText (g, TextStyle::value, valueFormatter (getValue()), valueRow,
                            theme.colour (ColourRole::textPrimary), juce::Justification::centred,
                            columns.getWidth() < bounds.getWidth() ? narrowTextSqueeze : 0.0f);
    }
    else
    {
        // An empty area turns off the text cursor and inline editing.
        valueTextArea = {};
    }
}

void Knob::paintModulation (juce::Graphics& g, const Face& f, juce::Colour modColour)
{
    const auto& geo = f.g;
    const auto centre = f.centre;

    auto overlays = modulationOverlayProvider ? modulationOverlayProvider() : std::vector<ModulationOverlay> {};
    // Without overlays the knob's own depth is drawn as a single inner band, so both ways of
    // supplying a depth share the code below.
    if (overlays.empty() && modulation.getDepth)
        overlays.push_back ({ modColour, clampDepth (modulation.getDepth()), 0, 0 });

    const auto spacing = juce::jmax (geo.bandSpacing, 2.0f);
    int inner = 0, outer = 0, innerTotal = 0;
    for (const auto& overlay : overlays)
    {
        const auto isOuter = overlay.band == 1;
        // A place is taken before the depth is looked at, so a band whose depth passes through
        // zero disappears without moving the others. Each side draws its first three.
        const auto index = isOuter ? outer++ : inner++;
        if (! isOuter)
            ++innerTotal;
        if (index >= 3)
            continue;

        const auto depth = clampDepth (overlay.depth);
        if (std::abs (depth) < 0.001f)
            continue;
        const auto [from, to] = segmentFor (depth);
        const auto colour = overlay.colour.isTransparent() ? modColour : overlay.colour;

        if (isOuter)
        {
            // Held a unit inside the face, which is the area setModulationPosition repaints. For
            // kind 1 the first radius would be 22 + 1.12 = 23.12 and is held to 23.
            const auto radius = juce::jmin (geo.ringDiameter / 2.0f + 0.28f * geo.ringStroke + (float) index * spacing,
                                            f.size / 2.0f - 1.0f);
            g.setColour (colour.withAlpha (index == 0 ? 0.92f : 0.7f));
            strokeArc (g, centre, radius, from, to, juce::jmax (geo.ringStroke * (index == 0 ? 0.62f : 0.48f), 1.0f));
            continue;
        }

        // Inner bands step towards the centre: 22, 18.75 and 15.5 for kind 1 at full size.
        const auto radius = geo.ringDiameter / 2.0f - (float) index * spacing;
        auto alpha = 0.66f, stroke = 0.58f * geo.ringStroke;
        if (index == 0)
        {
            alpha = depthDragActive ? 1.0f : 0.86f;
            stroke = depthDragActive ? geo.activeStroke : 0.95f * geo.ringStroke;
        }
        g.setColour (colour.withAlpha (alpha));
        strokeArc (g, centre, radius, from, to, stroke);

        if (overlay.accent == 1 || overlay.accent == 2)
        {
            const auto tick = overlay.accent == 1 ? juce::Colour (110, 232, 158) : juce::Colour (255, 200, 78);
            g.setColour (tick.withAlpha (0.9f));
            strokeArc (g, centre, radius - 0.42f * geo.ringStroke, from, to, juce::jmax (0.24f * geo.ringStroke, 0.9f));
        }
    }

    // Five inner overlays show as +2. Those with a depth near zero are counted as well, and the
    // outer ones are not.
    if (innerTotal > 3)
    {
        const auto ringBox = squareAround (centre, geo.ringDiameter);
        g.setColour (modColour);
        g.setFont (fontForStyle (TextStyle::smallCaps));
        g.drawText ("+" + juce::String (innerTotal - 3),
                    juce::Rectangle<float> (centre.x + geo.ringDiameter / 2.0f - 12.0f, ringBox.getY() - 4.0f, 14.0f, 10.0f),
                    juce::Justification::centred, true);
    }

    g.setColour (modColour);
    // setModulationPosition measures the next movement from this value, so it has to be noted
    // wherever the marker is drawn.
    paintedModulationPosition = modulationPosition;
    g.fillEllipse (juce::Rectangle<float> (geo.markerDiameter, geo.markerDiameter)
                       .withCentre (pointOnCircle (centre, geo.ringDiameter / 2.0f, angleFor (modulationPosition))));
}
} // namespace varrin::widgets
