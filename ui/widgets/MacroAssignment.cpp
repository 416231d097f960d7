/*
 * Shows the first four targets of each of four macros as editable rows and stacks those rows under
 * column headings. State flows in through refresh(), which copies the macro name and parameter
 * values into the label, buttons and bars, so a change made elsewhere appears only after the next
 * call. Edits flow out separately: a menu choice writes a destination and perhaps a depth, while a
 * bar drag writes through one shared gesture pointer that is opened, written and closed in that
 * order. Rows keep a reference to the processor and raw pointers to its parameters, so the
 * processor must outlive them.
 */
#include "ui/widgets/MacroAssignment.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/widgets/MacroPerformanceCard.h"
#include "varrin/widgets/ClickMenu.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;
namespace m = matrix;

// More than a caption: refresh() compares a button's text with this to decide whether to dim the
// button and hide its depth bar.
const juce::String unassignedText { "(unassigned)" };
// A dismissed popup menu reports 0, so no item may carry that id. Destination 0 therefore becomes
// item 1, and destination 5 becomes item 6.
constexpr int unassignedItem = 1;       // menu item ids are destination id + 1
constexpr float newTargetDepth = 0.5f;  // a target given a destination while silent starts here
constexpr float labelAlpha = 0.72f;
constexpr float unassignedAlpha = 0.62f;
constexpr float rowFillAlpha = 0.56f, rowOutlineAlpha = 0.64f, rowCorner = 2.0f;
constexpr float dotSize = 8.0f;
constexpr int macroNumberWidth = 44, dotColumnWidth = 22;

// Indices here count from 0 but the parameter ids count from 1, so macro 0, target 3 asks for the
// id of macro 1, target 4.
juce::String destId (int macro, int target) { return m::macroTargetDestId (macro + 1, target + 1); }
juce::String depthId (int macro, int target) { return m::macroTargetDepthId (macro + 1, target + 1); }

// Cuts a column off the left of area and shrinks area in place. The gap goes only when more than
// the gap is left: taking 96 with a gap of 4 from a width of 100 leaves the last 4 pixels in area.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width, int gap)
{
    const auto taken = area.removeFromLeft (juce::jmin (width, area.getWidth()));
    if (area.getWidth() > gap)
        area.removeFromLeft (gap);
    return taken;
}
} // namespace

// ---- row

MacroRow::MacroRow (VeskandAudioProcessor& p, int macroIndex)
    : processor (p),
      index (macroIndex),
      clearButton ("Clear macro routing", IconLibrary::painter (Icon::x, 16), SurfaceVariant::iconButton)
{
    // One click or a double-click opens the editor, and the last false means that losing focus
    // keeps the typed text instead of discarding it.
    nameLabel.setEditable (true, true, false);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setColour (juce::Label::textColourId, P::textPrimary);
    nameLabel.getProperties().set (themeProperty::label, "text.primary");
    // its ground and outline are painted by the row, in the palette of the moment
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    nameLabel.setFont (fontForRole (FontRole::button));
    nameLabel.setTooltip ("Macro name");
    // Runs for the user's edits only, because refresh() sets the text with dontSendNotification
    // and so cannot write the name back to the processor.
    nameLabel.onTextChange = [this] { processor.setMacroName (index, nameLabel.getText().trim()); };
    addAndMakeVisible (nameLabel);

    for (int j = 0; j < shownTargets; ++j)
    {
        // The cast gives null when the parameter is absent or is not a choice; refresh() then
        // shows the target as unassigned.
        destinationParameters[(size_t) j] = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (destId (index, j)));
        depthParameters[(size_t) j] = processor.apvts.getParameter (depthId (index, j));

        auto button = std::make_unique<juce::TextButton>();
        styleCommandButton (*button);
        button->setTooltip ("Macro target " + juce::String (j + 1));
        button->onClick = [this, j] { showDestinationMenu (j); };
        addAndMakeVisible (*button);
        targetButtons[(size_t) j] = std::move (button);

        auto& bar = depthBars[(size_t) j];
        bar.setTooltip ("Macro target " + juce::String (j + 1) + " depth");
        bar.setInteractive (true);
        bar.setShowsValueText (false);
        bar.onGestureStart = [this, j] { beginDepthGesture (j); };
        // Takes no target index, since the value goes to the parameter that beginDepthGesture()
        // opened. Without an open gesture it is dropped.
        bar.onValueChange = [this] (float v) { writeDepth (v); };
        bar.onGestureEnd = [this] { endDepthGesture(); };
        addAndMakeVisible (bar);
    }

    clearButton.setTitle ("Clear macro routing");
    clearButton.setTooltip ("Clear macro routing");
    clearButton.setHelpText ("Remove this macro's destination assignment.");
    clearButton.onClick = [this] { clearRouting(); };
    addAndMakeVisible (clearButton);

    // Must follow the loop above: setSize() leads to resized(), which dereferences every target
    // button, and refresh() does the same.
    setSize (rowWidth, rowHeight);
    refresh();
}

MacroRow::~MacroRow()
{
    // A row destroyed in mid-drag would otherwise leave the host with a gesture that was begun and
    // never ended.
    endDepthGesture();
}

void MacroRow::refresh()
{
    // While the name is being edited the label is left alone, so a periodic refresh does not
    // overwrite what the user is typing.
    if (nameLabel.getCurrentTextEditor() == nullptr)
        nameLabel.setText (processor.getMacroName (index), juce::dontSendNotification);

    for (int j = 0; j < shownTargets; ++j)
    {
        auto text = unassignedText;
        // Index 0, an index past the list and a null parameter all keep the unassigned text.
        if (auto* choice = destinationParameters[(size_t) j])
            if (const auto i = choice->getIndex(); i >= 1 && i < choice->choices.size())
                text = choice->choices[i];
        auto& button = *targetButtons[(size_t) j];
        button.setButtonText (text);
        button.setAlpha (text == unassignedText ? unassignedAlpha : 1.0f);

        auto& bar = depthBars[(size_t) j];
        // During a drag the bar keeps the value under the mouse instead of being set back from the
        // parameter.
        if (auto* depth = depthParameters[(size_t) j]; depth != nullptr && ! bar.isDragging())
            bar.setValue (m::depthOf (*depth));
        bar.setVisible (text != unassignedText);
    }
    // the row's own paint holds nothing that changes here: the label, buttons and bars redraw
    // themselves when their text, alpha, value or visibility move
}

juce::PopupMenu MacroRow::buildDestinationMenu (int target)
{
    juce::PopupMenu menu;
    // Looking the parameter up by id also works for targets beyond the four held in
    // destinationParameters. If there is no such choice the menu comes back empty, which
    // showDestinationMenu() takes as nothing to open.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (destId (index, target)));
    if (choice == nullptr)
        return menu;
    const auto current = choice->getIndex();
    menu.addItem (unassignedItem, unassignedText, true, current == 0);
    menu.addSeparator();
    // Destinations whose names start with "macro " are not offered. The ids still follow the
    // choice index, so a skipped entry leaves a hole in the numbering and the later items keep
    // their meaning. If the current destination is a skipped one, no item is ticked.
    for (int i = 1; i < choice->choices.size(); ++i)
        if (! choice->choices[i].startsWith ("macro "))
            menu.addItem (i + unassignedItem, choice->choices[i], true, current == i);
    return menu;
}

void MacroRow::showDestinationMenu (int target)
{
    auto menu = buildDestinationMenu (target);
    if (menu.getNumItems() == 0)
        return;
    // The menu answers after this method has returned, when the row may already be gone, hence the
    // SafePointer. Item 0 is a dismissal and changes nothing.
    menu.showMenuAsync (varrin::widgets::menuHangingFrom (menu, *targetButtons[(size_t) target]),
                        [safe = juce::Component::SafePointer<MacroRow> (this), target] (int item)
                        {
                            if (auto* row = safe.getComponent(); row != nullptr && item > 0)
                                row->chooseDestination (target, item - unassignedItem);
                        });
}

void MacroRow::chooseDestination (int target, int destination)
{
    auto& state = processor.apvts;
    m::setChoiceIndex (state, destId (index, target), destination);
    // A new route with almost no depth would seem to do nothing, so it starts at 0.5. A depth that
    // is already large enough, positive or negative, is kept, and unassigning leaves the depth as
    // it was.
    if (destination > 0 && state.getParameter (depthId (index, target)) != nullptr
        && std::abs (m::parameterValue (state, depthId (index, target))) < m::silentDepth)
        m::setParameterValue (state, depthId (index, target), newTargetDepth);
    refresh();
}

// All eight targets, also the four the row does not show; each changed parameter in its own gesture.
void MacroRow::clearRouting()
{
    auto& state = processor.apvts;
    for (int t = 0; t < m::targetsPerSlot; ++t)
    {
        m::setChoiceIndex (state, destId (index, t), 0);
        // A depth that is already zero is skipped, so the host sees no gesture for it.
        if (state.getParameter (depthId (index, t)) != nullptr && m::parameterValue (state, depthId (index, t)) != 0.0f)
            m::setParameterValue (state, depthId (index, t), 0.0f);
    }
    refresh();
}

// ---- a depth bar's gesture, fixed to the parameter it opened on

void MacroRow::beginDepthGesture (int target)
{
    // A second begin while a gesture is open is ignored, which keeps one begin matched to one end.
    if (depthGesture != nullptr)
        return;
    depthGesture = processor.apvts.getParameter (depthId (index, target));
    if (depthGesture != nullptr)
        depthGesture->beginChangeGesture();
}

void MacroRow::writeDepth (float value)
{
    if (depthGesture != nullptr)
        m::writeDepth (*depthGesture, value);
}

void MacroRow::endDepthGesture()
{
    // The pointer is cleared before the gesture is closed, so a repeated call, such as the
    // destructor's after a finished drag, does nothing.
    if (auto* p = std::exchange (depthGesture, nullptr))
        p->endChangeGesture();
}

// ---- row layout and painting

void MacroRow::resized()
{
    auto inner = getLocalBounds().reduced (insetX, insetY);
    // reduced() can make the size negative on a very small row, and the column cuts below count on
    // zero or more.
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    // The result is unused on purpose: this strip stays free for the macro number and dot that
    // paint() draws.
    takeLeft (inner, numberWidth, 0);
    const auto nameColumn = takeLeft (inner, nameWidth, nameGap);
    nameLabel.setBounds (nameColumn.withHeight (nameHeight));

    auto clearColumn = inner.removeFromRight (juce::jmin (clearWidth, inner.getWidth()));
    if (inner.getWidth() > clearGap)
        inner.removeFromRight (clearGap);
    // square, so its icon keeps its size
    const auto side = juce::jmin (clearWidth, clearColumn.getWidth(), clearColumn.getHeight());
    clearButton.setBounds (clearColumn.withSizeKeepingCentre (side, side));

    // At the full row width of 704, the inner 672 loses 82, 108 + 8 and 44 + 8, which leaves 422,
    // and (422 - 12) / 4 gives columns of 102. On narrower rows a column stays at 96 and
    // takeLeft() cuts short whatever no longer fits, starting from the right.
    const auto column = juce::jmax ((inner.getWidth() - 3 * columnGap) / shownTargets, minimumColumn);
    for (int j = 0; j < shownTargets; ++j)
    {
        auto area = takeLeft (inner, column, j + 1 < shownTargets ? columnGap : 0);
        // Button, gap and bar add up to 22 + 4 + 18 = 44, exactly boxHeight. In a lower row the
        // bar is the first to lose height.
        auto box = area.withSizeKeepingCentre (area.getWidth(), juce::jmin (area.getHeight(), boxHeight));
        targetButtons[(size_t) j]->setBounds (box.removeFromTop (juce::jmin (box.getHeight(), buttonHeight)));
        box.removeFromTop (juce::jmin (buttonGap, box.getHeight()));
        auto& bar = depthBars[(size_t) j];
        bar.setBounds (box.removeFromTop (juce::jmin (box.getHeight(), barHeight)));
        // The track gets the nominal column width even where the bar's own bounds were cut
        // shorter.
        bar.setTrackWidth (column);
    }
}

void MacroRow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (P::bgSurface.withAlpha (rowFillAlpha));
    g.fillRoundedRectangle (b, rowCorner);
    g.setColour (P::borderHair.withAlpha (rowOutlineAlpha));
    g.drawRoundedRectangle (b.reduced (0.5f), rowCorner, 1.0f);

    g.setColour (P::bgSurface2.withAlpha (labelAlpha));
    g.fillRect (nameLabel.getBounds());
    g.setColour (P::borderHair.withAlpha (labelAlpha));
    g.drawRect (nameLabel.getBounds());

    const auto k = juce::jlimit (0, 3, index);
    const auto x = getLocalBounds().getX(), y = getLocalBounds().getY(), w = getWidth(), h = getHeight();
    drawRoleText (g, FontRole::button, "M" + juce::String (k + 1),
                  { x + insetX, y + insetY, juce::jmax (0, juce::jmin (w - 2 * insetX, macroNumberWidth)), juce::jmax (0, h - 2 * insetY) },
                  P::textSecondary, juce::Justification::centredLeft);

    // Centres the dot in the 22 pixels after the number: at full size 16 + 44 + 11 = 71, inside
    // the strip that resized() keeps free.
    const auto cx = (float) x + insetX + macroNumberWidth + (float) juce::jmin (w - 2 * insetX - macroNumberWidth, dotColumnWidth) / 2.0f;
    const auto cy = (float) y + insetY + (float) (h - 2 * insetY) / 2.0f;
    g.setColour (macroColour (k));
    g.fillEllipse (juce::Rectangle<float> (dotSize, dotSize).withCentre ({ cx, cy }));
}

// ---- inspector

MacroAssignmentInspector::MacroAssignmentInspector (VeskandAudioProcessor& processor)
{
    for (int k = 0; k < 4; ++k)
    {
        rows[(size_t) k] = std::make_unique<MacroRow> (processor, k);
        addAndMakeVisible (*rows[(size_t) k]);
    }
}

MacroAssignmentInspector::~MacroAssignmentInspector() = default;

void MacroAssignmentInspector::refreshRows()
{
    for (auto& row : rows)
        row->refresh();
}

void MacroAssignmentInspector::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (juce::jmin (headingHeight, area.getHeight()));
    if (area.getHeight() > headingGap)
        area.removeFromTop (headingGap);
    area = area.removeFromTop (juce::jmin (rowsAreaHeight, area.getHeight()));
    // At the full 252 this is (252 - 12) / 4 = 60, the row's own height.
    const auto h = juce::jmax (0, (area.getHeight() - 3 * rowGap) / 4);
    for (int k = 0; k < 4; ++k)
    {
        // The last row takes what remains, including the pixels lost to integer division: with 250
        // the first three rows get 59 and this one 61.
        if (k == 3)
        {
            rows[(size_t) k]->setBounds (area);
            break;
        }
        rows[(size_t) k]->setBounds (area.removeFromTop (juce::jmin (h, area.getHeight())));
        area.removeFromTop (juce::jmin (rowGap, area.getHeight()));
    }
}

void MacroAssignmentInspector::paint (juce::Graphics& g)
{
    const auto x = getLocalBounds().getX(), y = getLocalBounds().getY();
    const auto w = juce::jmax (getWidth() - 2 * headingInset, 0);
    const auto h = juce::jmin (headingHeight, getHeight());
    const auto draw = [&] (const char* text, int left, int width)
    {
        drawRoleText (g, FontRole::caption, text, { left, y, juce::jmax (0, width), h }, P::textTertiary, juce::Justification::centredLeft);
    };
    draw ("MACRO", x + headingInset, juce::jmin (w, macroHeadingWidth));
    draw ("NAME", x + nameHeadingX, juce::jmin (w - macroHeadingWidth, nameHeadingWidth));
    // Lines up with the rows: targets start at 16 + 82 + 108 + 8 = 214. At a width of 704, rest is
    // 672 - 198 = 474, and less the 52 of the clear column it is 422, the width the rows share
    // among their target columns.
    const auto rest = juce::jmax (0, w - (targetsHeadingX - headingInset));
    draw ("TARGETS", x + targetsHeadingX, rest - juce::jmin (rest, clearHeadingWidth));
}
} // namespace veskand::ui::widgets
