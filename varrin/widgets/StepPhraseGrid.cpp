/*
 * Shows and edits a phrase as a grid, steps running across and notes running up, with at most one
 * note in each step. The `steps` array holds the phrase: setStep and clearSteps write it silently,
 * while pointer edits go through commitStep, which also tells onStepChanged. A press goes from
 * mouseDown to applyPointer, which picks a tie drag, a velocity drag, a pending removal or
 * applyEditRule; mouseUp settles what is pending and resets the gesture's state. A longer note is
 * a run of steps with the same pitch, tied after the first. Hit tests and paint both take their
 * geometry from computeLayout, so they agree on where a cell lies.
 */
#include "varrin/widgets/StepPhraseGrid.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/NoteNames.h"

#include <cmath>

namespace varrin::widgets
{
namespace
{
constexpr float corner = 2.0f;
constexpr float defaultVelocity = 0.72f;
// In pixels, and to be exceeded: a pointer 3 px away is still a click, 4 px starts a velocity
// drag.
constexpr int velocityDragThreshold = 3;
} // namespace

StepPhraseGrid::StepPhraseGrid()
{
    setSize (824, 412);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Step phrase grid");
    setHelpText ("Edit a short monophonic audition phrase. Drag up on a placed note to raise its velocity.");
    setWantsKeyboardFocus (true);
}

//==============================================================================
void StepPhraseGrid::setNoteRange (int lowest, int rows)
{
    // The lowest note is clamped first, because the row limit depends on it: from note 120 at most
    // 8 rows fit below 128. At note 127 there is still one, so rowCount stays at least 1.
    lowestNote = juce::jlimit (0, 127, lowest);
    rowCount = rows <= 0 ? 1 : juce::jmin (rows, 128 - lowestNote, maxRows);
    repaint();
}

void StepPhraseGrid::setStepCount (int count)
{
    // Steps past the new count keep their contents and show again when the count grows. A playhead
    // left beyond the end is hidden, not moved to the last step.
    stepCount = count <= 0 ? 1 : juce::jmin (count, maxSteps);
    if (playheadStep >= stepCount)
        playheadStep = -1;
    repaint();
}

void StepPhraseGrid::setStepsPerBeat (int n)
{
    // Must stay at least 1: paint divides by it and advances its header loop by it, which would
    // not end at 0.
    stepsPerBeat = n < 2 ? 1 : n;
    repaint();
}

void StepPhraseGrid::setBeatsPerBar (int n)
{
    beatsPerBar = n < 2 ? 1 : n;
    repaint();
}

// As applyEditRule reads them, 0 draws notes, 1 toggles ties, 2 toggles accents and 3 erases. The
// removing click and the tie handle belong to mode 0 alone.
void StepPhraseGrid::setEditMode (int mode)
{
    if (mode == editMode)
        return;
    editMode = mode;
    setMouseCursor (mode == 3 ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void StepPhraseGrid::setPlayheadStep (int step)
{
    // A negative step hides the playhead, and one past the end rests on the last step: with 16
    // steps, 20 becomes 15.
    const auto p = step < 0 ? -1 : juce::jmin (step, stepCount - 1);
    if (p == playheadStep)
        return;
    playheadStep = p;
    repaint();
}

void StepPhraseGrid::setRootNote (int note)
{
    const auto n = juce::jlimit (0, 127, note);
    if (n == rootNote)
        return;
    rootNote = n;
    repaint();
}

void StepPhraseGrid::setScale (int root, int mask)
{
    // Separate from setRootNote: this root and mask decide how rows are shaded, while the root
    // note adds its own highlight on top, even on a row outside the scale.
    scaleRoot = notes::pitchClass (root);
    scaleMask = (uint16_t) (mask & 0x0FFF);
    repaint();
}

void StepPhraseGrid::setHeaderVisible (bool visible)
{
    if (visible == headerVisible)
        return;
    headerVisible = visible;
    repaint();
}

void StepPhraseGrid::setKeepSquareCells (bool keep)
{
    if (keep == keepSquareCells)
        return;
    keepSquareCells = keep;
    repaint();
}

//==============================================================================
StepPhraseGrid::Step StepPhraseGrid::sanitised (Step step)
{
    // A note above or below the visible rows is still the user's note: only the drawing pins it
    // to the window, so scrolling or editing its tie never rewrites its pitch.
    step.note = step.note < 0 ? -1 : juce::jmin (step.note, 127);
    // The finite test comes first because a NaN would pass through the clamp, whose comparisons
    // all fail on it. A velocity of 0 becomes 0.05 and 1.4 becomes 1.
    step.velocity = std::isfinite (step.velocity) ? juce::jlimit (0.05f, 1.0f, step.velocity) : defaultVelocity;
    return step;
}

// Does not call onStepChanged, so an owner can write back a step from its own model without
// hearing it again.
void StepPhraseGrid::setStep (int index, Step step)
{
    if (index < 0 || index >= stepCount)
        return;
    steps[(size_t) index] = sanitised (step);
    repaint();
}

void StepPhraseGrid::clearSteps()
{
    steps.fill (Step {});
    playheadStep = -1;
    repaint();
}

StepPhraseGrid::Step StepPhraseGrid::getStep (int index) const
{
    // Bounded by the storage, not by stepCount, so steps hidden by a shorter count can still be
    // read.
    return index >= 0 && index < maxSteps ? steps[(size_t) index] : Step {};
}

// The store is written before the callback, so a handler that calls getStep sees the new step, and
// it is handed the sanitised values. It is told even when the step equals the old one.
void StepPhraseGrid::commitStep (int index, Step step)
{
    if (index < 0 || index >= stepCount)
        return;
    const auto stored = sanitised (step);
    steps[(size_t) index] = stored;
    repaint();
    if (onStepChanged)
        onStepChanged (index, stored);
}

// At most one note sounds at a time: the old one is ended before the new one starts. The same note
// again does nothing, so moving within a row does not retrigger it.
void StepPhraseGrid::auditionNote (int note)
{
    const auto n = juce::jlimit (0, 127, note);
    if (n == auditionedNote)
        return;
    endAudition();
    auditionedNote = n;
    if (onAuditionStart)
        onAuditionStart (n);
}

void StepPhraseGrid::endAudition()
{
    if (auditionedNote == -1)
        return;
    // Cleared before the callback, so a handler that comes back into endAudition finds nothing
    // left to end.
    const auto old = std::exchange (auditionedNote, -1);
    if (onAuditionEnd)
        onAuditionEnd (old);
}

//==============================================================================
StepPhraseGrid::Layout StepPhraseGrid::computeLayout() const
{
    // Takes the header off the top, then the labels off the left, and fits the grid in the rest.
    // At 824 by 412 with the header, 768 by 392 remain; 16 steps by 14 rows give a cell of min(28,
    // 48) = 28. Square cells then make a 448 by 392 grid, centred from x = 216.
    Layout layout;
    auto rest = getLocalBounds().toFloat();
    const auto w = rest.getWidth();
    if (headerVisible)
        layout.header = rest.removeFromTop (juce::jmin (rest.getHeight(), 20.0f));

    layout.label = rest.removeFromLeft (juce::jmin (w, juce::jmin (0.18f * w, 56.0f)));

    const auto W = rest.getWidth(), H = rest.getHeight();
    if (W > 0.0f && H > 0.0f && stepCount > 0 && rowCount > 0)
    {
        // Without square cells the grid fills the rest and its cells may be oblong; this smaller
        // side then serves only to scale the velocity drag.
        layout.cell = juce::jmin (H / (float) rowCount, W / (float) stepCount);
        if (keepSquareCells && layout.cell > 0.0f)
        {
            const auto gw = (float) stepCount * layout.cell, gh = (float) rowCount * layout.cell;
            layout.grid = { rest.getX() + (W - gw) / 2.0f, rest.getY() + (H - gh) / 2.0f, gw, gh };
            layout.label = layout.label.withY (layout.grid.getY()).withHeight (gh);
        }
        else
        {
            layout.grid = rest;
        }
        if (headerVisible)
            layout.header = layout.header.withX (layout.grid.getX()).withWidth (layout.grid.getWidth());
    }
    else
    {
        layout.grid = rest;
        layout.cell = 0.0f;
    }
    return layout;
}

int StepPhraseGrid::stepAt (int x) const
{
    const auto grid = computeLayout().grid;
    // Tested before the division, since the cast truncates towards zero and would turn a point
    // just left of the grid into step 0. Points right of the grid do count, as the last step.
    if (grid.getWidth() <= 0.0f || (float) x < grid.getX())
        return -1;
    const auto s = (int) (((float) x - grid.getX()) / grid.getWidth() * (float) stepCount);
    return juce::jlimit (0, stepCount - 1, s);
}

int StepPhraseGrid::rowAt (int y) const
{
    const auto grid = computeLayout().grid;
    if (grid.getHeight() <= 0.0f)
        return 0;
    const auto r = (int) (((float) y - grid.getY()) / grid.getHeight() * (float) rowCount);
    return juce::jlimit (0, rowCount - 1, r);
}

int StepPhraseGrid::noteAtY (int y) const
{
    // Row 0 is at the top and holds the highest note: with 12 rows from note 60, row 0 is 71 and
    // row 11 is 60.
    return juce::jlimit (0, 127, lowestNote + rowCount - 1 - rowAt (y));
}

//==============================================================================
bool StepPhraseGrid::isTiedContinuation (int index, int note) const
{
    // Callers ask about the step after the last one, so the bounds test is what ends their loops.
    // A negative note is refused, so empty steps do not join into a run.
    if (index < 0 || index >= stepCount || note < 0)
        return false;
    const auto& s = steps[(size_t) index];
    return s.tie && s.note == note;
}

int StepPhraseGrid::runStart (int s) const
{
    // Both the tie and an equal pitch before it are needed: a tied step after a different note
    // begins a run of its own. With one pitch on steps 4 to 6, and 5 and 6 tied, runStart (6) is 4
    // and runEnd (4) is 6.
    while (s > 0 && steps[(size_t) s].tie && steps[(size_t) (s - 1)].note == steps[(size_t) s].note)
        --s;
    return s;
}

int StepPhraseGrid::runEnd (int s) const
{
    const auto note = steps[(size_t) s].note;
    while (isTiedContinuation (s + 1, note))
        ++s;
    return s;
}

bool StepPhraseGrid::onRightEdgeHandle (int s, int x) const
{
    const auto grid = computeLayout().grid;
    const auto sw = grid.getWidth() / (float) stepCount;
    const auto e = grid.getX() + (float) (runEnd (s) + 1) * sw;
    const auto d = e - (float) x;
    // The handle is the last quarter of a step inside the run's end, 8 px at most: 7 px for a 28
    // px step, 8 px for a 48 px one.
    return d >= 0.0f && d <= juce::jmin (sw / 4.0f, 8.0f);
}

//==============================================================================
void StepPhraseGrid::applyPointer (const juce::MouseEvent& e, bool isPress)
{
    const auto s = stepAt (e.x);
    if (s < 0)
        return;

    if (isPress)
    {
        // A press starts from a clean gesture. The velocity and position kept here are what a
        // later vertical drag is measured from, and velocityDragStep is set when the step already
        // holds a note.
        lastEditedStep = pendingClearStep = tieDragStart = -1;
        const auto cur = steps[(size_t) s];
        dragStartVelocity = cur.velocity;
        velocityDragStep = cur.note >= 0 ? s : -1;
        mouseDownPosition = e.getPosition();

        const auto plainPress = ! e.mods.isAltDown() && ! e.mods.isShiftDown() && ! e.mods.isRightButtonDown();
        // The press has to be on the note's own row; on another row of the same step it goes to
        // applyEditRule, which moves the note there.
        if (editMode == 0 && plainPress && cur.note == noteAtY (e.y))
        {
            if (runEnd (s) == s && onRightEdgeHandle (s, e.x))
            {
                // The drag is anchored to the run's first step, so it can shorten the whole run
                // and not just the part under the pointer.
                tieDragStart = runStart (s);
                lastEditedStep = s;
                velocityDragStep = -1;
                return;
            }
            // Released without a vertical drag, this click removes the note (see mouseUp).
            pendingClearStep = s;
            // Marks the step as edited, so moving about inside it redraws nothing. Moving on to
            // another step drops the pending removal and edits that step instead.
            lastEditedStep = s;
            return;
        }
        applyEditRule (s, e);
        return;
    }

    if (tieDragStart >= 0)
    {
        dragTie (e.x);
        return;
    }
    if (s == velocityDragStep)
    {
        const auto dy = mouseDownPosition.y - e.y;
        if (std::abs (dy) > velocityDragThreshold)
        {
            pendingClearStep = -1;
            // Dragging up raises it; a full sweep takes four cells, and never less than 20 px.
            const auto sweep = juce::jmax (4.0f * computeLayout().cell, 20.0f);
            auto step = steps[(size_t) s];
            // Counted from the velocity at the press, not the current one, so repeated events do
            // not add up. With 28 px cells the sweep is 112, and 14 px up takes 0.72 to 0.845.
            step.velocity = juce::jlimit (0.05f, 1.0f, dragStartVelocity + (float) dy / sweep);
            commitStep (s, step);
            return;
        }
    }
    applyEditRule (s, e);
}

// The order of the tests sets which edit wins: erase, then tie, then accent, then draw. A tie
// needs a note, so tie mode or Shift on an empty step falls through, and a plain click in mode 1
// places a note.
void StepPhraseGrid::applyEditRule (int s, const juce::MouseEvent& e)
{
    // Each step is edited once per gesture, however long the pointer stays in it.
    if (s == lastEditedStep)
        return;
    lastEditedStep = s;
    pendingClearStep = -1;
    const auto cur = steps[(size_t) s];

    if (e.mods.isAltDown() || editMode == 3)
    {
        commitStep (s, Step {});
        velocityDragStep = -1;
        return;
    }
    if ((e.mods.isShiftDown() || editMode == 1) && cur.note >= 0)
    {
        auto step = cur;
        step.tie = ! step.tie;
        commitStep (s, step);
        return;
    }
    // An empty step can be accented too: the flag is stored, and a note drawn there later takes it
    // over.
    if (e.mods.isRightButtonDown() || editMode == 2)
    {
        auto step = cur;
        step.accent = ! step.accent;
        commitStep (s, step);
        return;
    }

    const auto n = noteAtY (e.y);
    // A step keeps its own velocity when redrawn unless that is below 0.1: 0.5 stays, while 0.05
    // becomes 0.72.
    const auto v = cur.velocity < 0.1f ? defaultVelocity : cur.velocity;
    commitStep (s, Step { n, cur.tie, cur.accent, v });
    auditionNote (n);
    // The pointer may have crossed several steps since the press, so the velocity drag starts
    // afresh here; measured from the old position it would jump at once.
    velocityDragStep = s;
    mouseDownPosition = e.getPosition();
    dragStartVelocity = v;
}

// Sets the run's length to reach the step under x, but not less than its first step. For a run on
// steps 4 to 6, dragging to 5 empties 6; dragging to 9 with another note on 8 stops at 7.
void StepPhraseGrid::dragTie (int x)
{
    const auto t = tieDragStart;
    const auto n = steps[(size_t) t].note;
    // The note can be gone in mid-gesture, for instance when the owner calls clearSteps; the tie
    // drag then ends.
    if (n < 0)
    {
        tieDragStart = -1;
        return;
    }
    const auto target = juce::jmax (stepAt (x), t);

    // The run may cover empty steps and its own tied steps; the next other note stops it.
    auto limit = t;
    while (limit + 1 < stepCount && (steps[(size_t) (limit + 1)].note < 0 || isTiedContinuation (limit + 1, n)))
        ++limit;
    const auto end = juce::jmin (target, limit);

    for (auto d = end + 1; d < stepCount && isTiedContinuation (d, n); ++d)
        commitStep (d, Step {});
    const auto velocity = steps[(size_t) t].velocity;
    // Each covered step is rewritten with the first step's velocity and no accent, so accents
    // inside the run are lost. This happens on each drag event, also when the length has not
    // changed.
    for (auto d = t + 1; d <= end; ++d)
        commitStep (d, Step { n, true, false, velocity });
}

//==============================================================================
void StepPhraseGrid::mouseDown (const juce::MouseEvent& e)
{
    const auto layout = computeLayout();
    const auto& grid = layout.grid;
    if (layout.label.contains (e.position) && e.y >= (int) grid.getY() && e.y <= (int) (grid.getY() + grid.getHeight()))
    {
        // The label column works as a keyboard: it sounds the row's note and edits nothing.
        auditionNote (noteAtY (e.y));
        return;
    }
    applyPointer (e, true);
}

void StepPhraseGrid::mouseDrag (const juce::MouseEvent& e)
{
    // Left of the grid a sounding note follows the pointer's row. Once the pointer is over the
    // grid, applyPointer takes over, so a drag begun on the labels goes on to edit steps.
    if (auditionedNote != -1 && stepAt (e.x) < 0)
        auditionNote (noteAtY (e.y));
    else
        applyPointer (e, false);
    updateHover (e);
}

void StepPhraseGrid::mouseUp (const juce::MouseEvent&)
{
    if (pendingClearStep >= 0)
        commitStep (pendingClearStep, Step {});
    endAudition();
    // A press on the labels does not reset these, so they have to be cleared here, or its drag
    // would resume the previous gesture.
    velocityDragStep = pendingClearStep = tieDragStart = lastEditedStep = -1;
}

void StepPhraseGrid::mouseMove (const juce::MouseEvent& e)
{
    const auto s = stepAt (e.x);
    // The same tests as a plain press on the handle in applyPointer, so the resize cursor shows
    // where a tie drag would start; keep the two in step. The check on s must come before the
    // array is read.
    const auto onHandle = editMode == 0 && s >= 0 && steps[(size_t) s].note == noteAtY (e.y) && runEnd (s) == s
                          && onRightEdgeHandle (s, e.x);
    setMouseCursor (onHandle        ? juce::MouseCursor::LeftRightResizeCursor
                    : editMode == 3 ? juce::MouseCursor::CrosshairCursor
                                    : juce::MouseCursor::PointingHandCursor);
    updateHover (e);
}

void StepPhraseGrid::updateHover (const juce::MouseEvent& e)
{
    const auto s = stepAt (e.x), r = rowAt (e.y);
    if (s != hoverStep || r != hoverRow)
    {
        hoverStep = s;
        hoverRow = r;
        repaint();
    }
}

void StepPhraseGrid::mouseExit (const juce::MouseEvent&)
{
    endAudition();
    if (hoverStep != -1 || hoverRow != -1)
    {
        hoverStep = hoverRow = -1;
        repaint();
    }
}

void StepPhraseGrid::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The larger axis decides, with the sideways one reversed, and each event moves one row
    // whatever its size: deltaX -0.3 against deltaY 0.1 gives 0.3, one note up. With 24 rows the
    // lowest note stops at 104, leaving 127 on top.
    const auto d = std::abs (wheel.deltaY) >= std::abs (wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;
    if (d == 0.0f)
        return;
    const auto lowest = juce::jlimit (0, 128 - rowCount, lowestNote + (d > 0.0f ? 1 : -1));
    if (lowest == lowestNote)
        return;
    lowestNote = lowest;
    repaint();
    // The row under the pointer now stands for another note, so the hover mark waits for the next
    // move and a sounding note is ended.
    hoverRow = -1;
    endAudition();
}

//==============================================================================
void StepPhraseGrid::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (themeColour (ColourRole::surfaceRaised));
    g.fillRoundedRectangle (bounds, corner);

    const auto outlineBounds = [&]
    {
        g.setColour (themeColour (ColourRole::borderSubtle));
        g.drawRect (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                    juce::jmax (0.0f, bounds.getHeight() - 1.0f), 1.0f);
    };

    const auto layout = computeLayout();
    const auto& grid = layout.grid;
    if (grid.getWidth() <= 0.0f || grid.getHeight() <= 0.0f)
    {
        outlineBounds();
        return;
    }
    const auto gx = grid.getX(), gy = grid.getY(), gw = grid.getWidth(), gh = grid.getHeight();
    const auto sw = gw / (float) stepCount, rh = gh / (float) rowCount;
    const auto chromatic = notes::isChromatic (scaleMask);
    const auto rootClass = rootNote >= 0 ? notes::pitchClass (rootNote) : -1;

    for (int i = 0; i < rowCount; ++i)
    {
        const auto n = lowestNote + rowCount - 1 - i;
        const auto pc = notes::pitchClass (n);
        const juce::Rectangle<float> row (gx, gy + (float) i * rh, gw, rh);
        const auto scaled = notes::inScale (n, scaleRoot, scaleMask);
        // One base shade per row. A scale that leaves notes out shades rows by membership, and
        // black keys are told apart only when all twelve notes are in.
        if (! scaled)
        {
            g.setColour (themeColour (ColourRole::surfaceBase).withAlpha (0.65f));
            g.fillRect (row);
        }
        else if (! chromatic)
        {
            g.setColour (themeColour (ColourRole::accentPrimary).withAlpha (pc == 0 ? 0.18f : 0.1f));
            g.fillRect (row);
        }
        else if (notes::isBlackKey (n))
        {
            g.setColour (themeColour (ColourRole::surfaceBase).withAlpha (0.22f));
            g.fillRect (row);
        }
        else if (pc == 0)
        {
            g.setColour (themeColour (ColourRole::accentPrimary).withAlpha (0.14f));
            g.fillRect (row);
        }
        if (pc == rootClass)
        {
            g.setColour (themeColour (ColourRole::accentLive).withAlpha (0.22f));
            g.fillRect (row);
        }
        if (pc == 0)
        {
            g.setColour (themeColour (ColourRole::accentPrimary).withAlpha (0.55f));
            g.fillRect (gx, row.getY(), gw, 1.0f);
        }
        // Drawn after the one pixel line of pitch class 0, which this thicker line covers when the
        // root is that class.
        if (pc == rootClass)
        {
            g.setColour (themeColour (ColourRole::accentLive).withAlpha (0.88f));
            g.fillRect (gx, row.getY(), gw, 2.0f);
        }

        const auto labelArea = juce::Rectangle<float> (layout.label.getX(), row.getY(), layout.label.getWidth(), rh).toNearestInt();
        if (pc == rootClass)
            drawStyledText (g, TextStyle::button, notes::name (n, pc == 0), labelArea, themeColour (ColourRole::accentLive),
                            juce::Justification::centred);
        else if (pc == 0)
            drawStyledText (g, TextStyle::button, notes::name (n, true), labelArea, themeColour (ColourRole::accentPrimary),
                            juce::Justification::centred);
        else
            drawStyledText (g, TextStyle::caption, notes::name (n, false), labelArea,
                            themeColour (scaled ? ColourRole::textPrimary : ColourRole::textDisabled), juce::Justification::centred);
    }

    g.setColour (themeColour (ColourRole::borderSubtle).withAlpha (0.6f));
    g.fillRect (layout.label.getRight() - 1.0f, gy, 1.0f, gh);

    if (headerVisible && layout.header.getHeight() > 0.0f)
    {
        for (int i = 0; i < stepCount; i += stepsPerBeat)
        {
            // With 4 steps to a beat and 4 beats to a bar, step 20 is beat index 5, shown as 2.
            const auto beat = (i / stepsPerBeat) % beatsPerBar + 1;
            const juce::Rectangle<float> cell (gx + (float) i * sw, layout.header.getY(), (float) stepsPerBeat * sw,
                                               layout.header.getHeight());
            drawStyledText (g, TextStyle::button, juce::String (beat), cell.toNearestInt(), themeColour (ColourRole::textMuted),
                            juce::Justification::centred);
        }
    }

    for (int i = 1; i < rowCount; ++i)
    {
        g.setColour (themeColour (ColourRole::borderSubtle).withAlpha (0.32f));
        g.fillRect (gx, gy + (float) i * rh - 0.5f, gw, 1.0f);
    }

    // Runs to stepCount inclusive to close the right edge. A bar line is also a beat line, so the
    // bar is tested first: with 4 and 4, step 16 gets 2.5 px, step 4 gets 1.4 and step 5 gets 1.
    for (int i = 0; i <= stepCount; ++i)
    {
        const auto bar = i % (stepsPerBeat * beatsPerBar) == 0, beatLine = i % stepsPerBeat == 0;
        const auto width = bar ? 2.5f : beatLine ? 1.4f : 1.0f;
        const auto alpha = bar ? 0.95f : beatLine ? 0.65f : 0.28f;
        g.setColour (themeColour (ColourRole::borderSubtle).withAlpha (alpha));
        g.fillRect (gx + (float) i * sw - width / 2.0f, gy, width, gh);
    }

    if (playheadStep >= 0)
    {
        const auto px = gx + (float) playheadStep * sw;
        g.setColour (themeColour (ColourRole::accentLive).withAlpha (0.16f));
        g.fillRect (px, gy, sw, gh);
        g.setColour (themeColour (ColourRole::accentLive));
        g.fillRect (px, gy, 2.0f, gh);
    }

    if (hoverStep >= 0 && hoverRow >= 0)
    {
        g.setColour (themeColour (editMode == 3 ? ColourRole::semanticError : ColourRole::borderFocus).withAlpha (0.7f));
        const auto M = juce::jmax (sw - 4.0f, 0.0f), N = juce::jmax (rh - 3.0f, 0.0f);
        // The hovered cell gets four corner marks, each arm 35% of the smaller inner side: a 28 px
        // square cell leaves 24 by 25 and arms of 8.4 px.
        const auto a = 0.35f * juce::jmin (M, N);
        const auto cx = gx + (float) hoverStep * sw + 2.0f, cy = gy + (float) hoverRow * rh + 1.5f;
        g.fillRect (cx, cy, a, 1.0f);
        g.fillRect (cx, cy, 1.0f, a);
        g.fillRect (cx + M - a, cy, a, 1.0f);
        g.fillRect (cx + M - 1.0f, cy, 1.0f, a);
        g.fillRect (cx, cy + N - 1.0f, a, 1.0f);
        g.fillRect (cx, cy + N - a, 1.0f, a);
        g.fillRect (cx + M - a, cy + N - 1.0f, a, 1.0f);
        g.fillRect (cx + M - 1.0f, cy + N - a, 1.0f, a);
    }

    const auto highest = lowestNote + rowCount - 1;
    for (int i = 0; i < stepCount; ++i)
    {
        const auto& step = steps[(size_t) i];
        if (step.note < 0)
            continue;
        // Notes outside the window are drawn on its nearest edge row, fainter, under their own name.
        const auto pinned = step.note < lowestNote || step.note > highest;
        const auto shownNote = juce::jlimit ((int) lowestNote, highest, (int) step.note);
        const auto r = rowCount - 1 - (shownNote - lowestNote);
        auto c = 1;
        while (isTiedContinuation (i + c, step.note))
            ++c;

        // Velocity shows as the block's height: 0.72 fills 0.846 of the row, and anything up to
        // 0.2 fills 0.56, so a quiet note stays visible. In a 28 px row 0.72 gives a block about
        // 20.7 px high after the 3 px gap.
        const auto q = juce::jlimit (0.45f, 1.0f, juce::jlimit (0.2f, 1.0f, step.velocity) * 0.55f + 0.45f);
        const auto bh = q * rh;
        const juce::Rectangle<float> block (gx + (float) i * sw + 2.0f, gy + (float) r * rh + rh / 2.0f - bh / 2.0f + 1.5f,
                                            juce::jmax ((float) c * sw - 4.0f, 0.0f), juce::jmax (bh - 3.0f, 0.0f));
        const auto alpha = pinned ? 0.5f : 1.0f;
        g.setColour (themeColour (ColourRole::accentPrimary).withMultipliedAlpha (alpha));
        g.fillRoundedRectangle (block, corner);
        if (step.accent)
        {
            g.setColour (themeColour (ColourRole::accentLive).withMultipliedAlpha (alpha));
            g.fillRect (block.getX(), block.getY(), 3.0f, block.getHeight());
        }
        // A tied run is one block under one name: were each tied step to draw its own block on top,
        // the later blocks would cut the run's name in half (and darken a faint pinned run twice).
        // Accents inside the run still show, each at its own step.
        for (int t = 1; t < c; ++t)
        {
            if (! steps[(size_t) (i + t)].accent)
                continue;
            g.setColour (themeColour (ColourRole::accentLive).withMultipliedAlpha (alpha));
            g.fillRect (gx + (float) (i + t) * sw + 2.0f, block.getY(), 3.0f, block.getHeight());
        }
        if (block.getHeight() >= 14.0f && block.getWidth() >= 24.0f)
        {
            auto text = block.toNearestInt();
            text = text.withX (text.getX() + 4).withWidth (juce::jmax (0, text.getWidth() - 8));
            drawStyledText (g, TextStyle::button, notes::name (step.note, block.getWidth() >= 36.0f), text,
                            themeColour (ColourRole::surfaceBase), juce::Justification::centred);
        }
        // Skips the tied steps this block has already covered; the loop's own increment makes up
        // the last one.
        i += c - 1;
    }

    outlineBounds();
}

void StepPhraseGrid::paintOverChildren (juce::Graphics& g)
{
    // Drawn here so the outline lies over everything paint has drawn; the repaints on gaining and
    // losing focus make it come and go.
    if (hasKeyboardFocus (false))
        paintFocusOutline (g, getLocalBounds().toFloat(), corner);
}

void StepPhraseGrid::focusGained (FocusChangeType) { repaint(); }
void StepPhraseGrid::focusLost (FocusChangeType) { repaint(); }
} // namespace varrin::widgets
