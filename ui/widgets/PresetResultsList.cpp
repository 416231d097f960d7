/*
 * Draws and scrolls a list of preset cards and turns clicks into row callbacks, next to two small
 * click-through components for the search field. listArea and rowBounds hold the geometry;
 * painting, hit testing and scrolling share scrollOffset and the row pitch, so a change to either
 * has to agree in all of them. A click goes from mouseDown through selectRow, which scrolls the
 * row into view and calls onSelect, and a repeated click goes on to onActivate. After setEntries
 * the selection and scroll position still describe the previous list until the caller sets them.
 */
#include "ui/widgets/PresetResultsList.h"

#include "ui/ControlSurfaces.h"
#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/widgets/FavouriteStar.h"
#include "varrin/theme/Surfaces.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;
} // namespace

ResultsList::ResultsList()
{
    emptyState.setTitle (noMatchesTitle);
    emptyState.setMessage (noMatchesMessage);
    emptyState.setIcon (IconLibrary::painter (Icon::search, emptyIconSize));
    addAndMakeVisible (emptyState);
}

ResultsList::~ResultsList() = default;

// The pointers are kept and read again on each paint, so the entries must stay alive until another
// call replaces them.
void ResultsList::setEntries (std::vector<const presets::PresetEntry*> newEntries)
{
    entries = std::move (newEntries);
    emptyState.setVisible (entries.empty());
    emptyState.setBounds (listArea());
    repaint();
}

juce::String ResultsList::rowNumberText (int row) { return juce::String (row + 1).paddedLeft ('0', 2); }

juce::Rectangle<int> ResultsList::listArea() const
{
    // A panel 600 high leaves 600 - 84 - 24 = 492 for the rows. One smaller than its margins gives
    // an empty area instead of a negative size.
    return { inset, listTop, std::max (0, getWidth() - 2 * inset), std::max (0, getHeight() - listTop - bottomMargin) };
}

// Row 3 at offset 100 starts at 84 + 228 - 100 = 212. The result may lie outside listArea, so
// paint has to test it and clip.
juce::Rectangle<int> ResultsList::rowBounds (int row) const
{
    return { inset, listTop + rowHeight * row - scrollOffset, std::max (0, getWidth() - 2 * inset), rowHeight };
}

// Ten rows are 760 high, so with 492 visible the offset ends at 268. A list that fits gives 0,
// which also keeps the limits in mouseWheelMove in order.
int ResultsList::maxScrollOffset() const { return std::max (0, (int) entries.size() * rowHeight - listArea().getHeight()); }

// Unlike selectRow this neither checks the range, scrolls nor calls onSelect. An index that
// matches no row, such as -1, highlights nothing.
void ResultsList::setSelectedIndex (int row)
{
    selectedIndex = row;
    repaint();
}

void ResultsList::setScrollOffset (int offset)
{
    scrollOffset = offset;
    repaint();
}

void ResultsList::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void ResultsList::selectRow (int row)
{
    if (row < 0 || row >= (int) entries.size())
        return;
    selectedIndex = row;
    const auto visible = listArea().getHeight();
    // A row that starts above the view pulls the offset back to its top edge.
    scrollOffset = std::min (scrollOffset, rowHeight * row);
    // A row that ends below the view is aligned with the bottom edge: with 492 visible at offset
    // 0, row 9 ends at 760, so the offset becomes 684 - 492 + 76 = 268.
    if (visible + scrollOffset < rowHeight * row + rowHeight)
        scrollOffset = rowHeight * row - visible + rowHeight;
    // setScrollOffset stores what it is given, so a negative offset can still reach this point.
    scrollOffset = std::max (0, scrollOffset);
    repaint();
    if (onSelect)
        onSelect (row);
}

void ResultsList::resized() { emptyState.setBounds (listArea()); }

void ResultsList::paint (juce::Graphics& g)
{
    varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceCard);
    drawRoleText (g, FontRole::sectionHeading, title, { inset, titleY, getWidth() - 2 * inset, titleHeight }, P::textTertiary,
                  juce::Justification::centredLeft);

    const auto area = listArea();
    if (area.isEmpty())
        return;
    // The cue lies to the right of the rows, outside the area, so it has to be painted before the
    // clip is set.
    paintScrollCue (g, area, scrollOffset, (int) entries.size() * rowHeight, area.getRight() + scrollCueGap);
    const juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (area);
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto bounds = rowBounds (i);
        // Rows run downwards, so once one starts below the area no later one can show.
        if (bounds.getY() >= area.getBottom())
            break;
        if (bounds.intersects (area))
            paintRow (g, i, bounds);
    }
}

void ResultsList::paintRow (juce::Graphics& g, int row, juce::Rectangle<int> bounds) const
{
    const auto* entry = entries[(size_t) row];
    // A null entry leaves its place blank, while the rows after it keep their numbers and
    // positions.
    if (entry == nullptr || bounds.getWidth() <= 0)
        return;
    const auto favourite = isFavourite != nullptr && isFavourite (entry->xml);
    const auto selected = row == selectedIndex;

    const auto card = bounds.withTrimmedTop (cardInsetY).withHeight (cardHeight);
    paintCanonicalSurface (g, card.toFloat(), false, false, selected, false, entry->available, SurfaceVariant::plainButton);
    if (selected)
    {
        g.setColour (P::accentPrimary);
        g.fillRect (card.withWidth (selectedBarWidth));
    }

    const juce::Rectangle<int> content { bounds.getX() + contentInsetX, bounds.getY() + contentInsetY,
                                         std::max (0, bounds.getWidth() - 2 * contentInsetX), contentHeight };
    // In a narrow row the number takes its width first, then the star, and the text gets the
    // remainder: content 268 wide splits into 36, 34 and 198.
    const auto numberSpan = std::min (numberWidth, content.getWidth());
    drawRoleText (g, FontRole::caption, rowNumberText (row), content.withWidth (numberSpan), P::textTertiary,
                  juce::Justification::centredLeft);

    const auto nx = content.getX() + numberSpan;
    const auto rest = content.getWidth() - numberSpan;
    const auto starSpan = std::min (starWidth, rest);
    paintStar (g, juce::Rectangle<int> (nx + rest - starSpan, content.getY(), starSpan, contentHeight).toFloat(),
               favourite ? P::accentPrimary : P::textDisabled, favourite);

    const auto textWidth = rest - starSpan;
    // the name of an entry that cannot be loaded is set back a step but stays legible on its disabled card in
    // every theme: the user has to find the file it names
    drawRoleText (g, FontRole::body, entry->displayName, { nx, content.getY(), textWidth, nameHeight },
                  entry->available ? P::textPrimary : P::textSecondary, juce::Justification::centredLeft);
    // an entry that cannot be loaded says why instead of describing itself
    const auto saysWhy = ! entry->available && entry->problem.isNotEmpty();
    const auto& secondLine = saysWhy ? entry->problem : entry->description.isNotEmpty() ? entry->description : entry->xml;
    drawRoleText (g, FontRole::caption, secondLine, { nx, content.getY() + nameHeight, textWidth, secondLineHeight },
                  entry->available || saysWhy ? P::textSecondary : P::textDisabled, juce::Justification::centredLeft);
}

void ResultsList::mouseDown (const juce::MouseEvent& e)
{
    const auto area = listArea();
    const auto p = e.getPosition();
    // Inside the area p.y is at least listTop, so a click on the title strip is never turned into
    // a row.
    if (! area.contains (p))
        return;
    // The inverse of rowBounds: y = 250 at offset 100 gives 266 / 76, which is row 3.
    const auto row = (scrollOffset + p.y - listTop) / rowHeight;
    if (row >= (int) entries.size())
        return;
    selectRow (row);
    // The row is selected again before it is activated, so onSelect runs ahead of onActivate.
    if (e.getNumberOfClicks() > 1 && onActivate)
        onActivate (row);
}

void ResultsList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY moves towards the top: 0.25 takes 40 px off the offset. The cast drops
    // fractions of a pixel.
    scrollOffset = juce::jlimit (0, maxScrollOffset(), scrollOffset - (int) (wheel.deltaY * wheelPixelsPerUnit));
    repaint();
}

ResultsCount::ResultsCount() { setInterceptsMouseClicks (false, false); }

void ResultsCount::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

int ResultsCount::preferredWidth() const
{
    // The text is measured after applyRoleCase, because a change of case changes its width.
    const auto font = fontForRole (FontRole::sectionHeading);
    return juce::roundToInt (font.getStringWidthFloat (applyRoleCase (FontRole::sectionHeading, text))) + 2 * padding;
}

void ResultsCount::paint (juce::Graphics& g)
{
    // Only the right padding is trimmed. At preferredWidth the other padding remains as space
    // before the text.
    drawRoleText (g, FontRole::sectionHeading, text, getLocalBounds().withTrimmedRight (padding), P::textTertiary,
                  juce::Justification::centredRight);
}

SearchIcon::SearchIcon() { setInterceptsMouseClicks (false, false); }

void SearchIcon::paint (juce::Graphics& g)
{
    IconLibrary::draw (g, Icon::search, getLocalBounds().toFloat().reduced (iconInset), P::textTertiary);
}
} // namespace veskand::ui::widgets
