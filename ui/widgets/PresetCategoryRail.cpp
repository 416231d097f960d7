/*
 * Draws a scrolling list of named rows with counts and turns mouse input into a selection. paint
 * and rowAt place rows with the same offset arithmetic, so the row drawn under the pointer is the
 * one a click picks. Both rely on scrollOffset, which setItems, scrollIntoView and the wheel clamp
 * to maxScrollOffset. A click updates selectedIndex and the offset before onSelect runs, whereas
 * setSelectedIndex neither scrolls nor reports.
 */
#include "ui/widgets/PresetCategoryRail.h"

#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "varrin/theme/Surfaces.h"

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;
const juce::String header { "BROWSE" };
} // namespace

CategoryRail::CategoryRail() = default;
CategoryRail::~CategoryRail() = default;

void CategoryRail::setItems (std::vector<CategoryItem> newItems)
{
    items = std::move (newItems);
    // A shorter list may end above the old offset, so it is clamped. The two row indices stay as
    // they were; one past the end matches no row in paint.
    scrollOffset = juce::jlimit (0, maxScrollOffset(), scrollOffset);
    repaint();
}

void CategoryRail::setSelectedIndex (int index)
{
    selectedIndex = index;
    repaint();
}

void CategoryRail::scrollIntoView (int i)
{
    if (i < 0 || i >= (int) items.size())
        return;
    repaint();
    if (i * rowHeight < scrollOffset)
        scrollOffset = i * rowHeight;
    // With 200 pixels visible, row 6 spans 264 to 308, so an offset of 0 becomes 264 - 200 + 44 =
    // 108.
    if (scrollOffset + visibleHeight() < i * rowHeight + rowHeight)
        scrollOffset = i * rowHeight - visibleHeight() + rowHeight;
    scrollOffset = juce::jlimit (0, maxScrollOffset(), scrollOffset);
}

int CategoryRail::visibleHeight() const { return std::max (0, getHeight() - rowsTop - bottomMargin); }

juce::Rectangle<int> CategoryRail::rowArea() const
{
    return { inset, rowsTop, std::max (0, getWidth() - 2 * inset), visibleHeight() };
}

int CategoryRail::maxScrollOffset() const { return std::max (0, (int) items.size() * rowHeight - visibleHeight()); }

int CategoryRail::rowAt (juce::Point<int> p) const
{
    // Tested before the division, since a point on the heading could otherwise map to a row
    // scrolled out of sight.
    if (p.x < inset || p.x >= getWidth() - inset || p.y < rowsTop || p.y >= getHeight() - bottomMargin)
        return -1;
    // y = 100 at offset 60 gives (100 - 84 + 60) / 44 = 1.
    const auto index = (p.y - rowsTop + scrollOffset) / rowHeight;
    return index < (int) items.size() ? index : -1;
}

void CategoryRail::paint (juce::Graphics& g)
{
    varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceCard);
    drawRoleText (g, FontRole::sectionHeading, header, { inset, headerY, getWidth() - 2 * inset, headerHeight }, P::textTertiary,
                  juce::Justification::centredLeft);

    const auto area = rowArea();
    if (area.isEmpty() || getWidth() <= 2 * inset)
        return;
    // Drawn before the clip is set, because the cue lies to the right of the rows.
    paintScrollCue (g, area, scrollOffset, (int) items.size() * rowHeight, area.getRight() + scrollCueGap);
    const juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (area);
    for (int i = 0; i < (int) items.size(); ++i)
    {
        const juce::Rectangle<int> row { inset, rowsTop - scrollOffset + i * rowHeight, getWidth() - 2 * inset, rowHeight };
        if (row.intersects (area))
            paintRow (g, i, row);
    }
}

void CategoryRail::paintRow (juce::Graphics& g, int index, juce::Rectangle<int> row) const
{
    const auto selected = index == selectedIndex;
    const auto hovered = index == hoveredIndex;
    if (selected || hovered)
        paintCanonicalSurface (g, row.toFloat(), hovered, false, selected, false, true, SurfaceVariant::plainButton);
    if (selected)
    {
        g.setColour (P::accentPrimary);
        g.fillRect (row.withWidth (selectedBarWidth));
    }

    const auto& item = items[(size_t) index];
    const auto w = getWidth();
    drawRoleText (g, FontRole::body, item.name, { nameX, row.getY(), std::max (0, w - 2 * nameX - countWidth), rowHeight },
                  selected ? P::textPrimary : P::textSecondary, juce::Justification::centredLeft);
    // In a 300 wide rail the name runs from 32 to 226 and the count from 226 to 268.
    const auto countSpan = std::min (countWidth, w - 2 * nameX);
    drawRoleText (g, FontRole::caption, juce::String (item.count), { w - nameX - countSpan, row.getY(), countSpan, rowHeight },
                  selected ? P::accentPrimaryText : P::textTertiary, juce::Justification::centredRight);
}

void CategoryRail::mouseMove (const juce::MouseEvent& e)
{
    const auto row = rowAt (e.getPosition());
    if (row != hoveredIndex)
    {
        hoveredIndex = row;
        repaint();
    }
}

void CategoryRail::mouseExit (const juce::MouseEvent&)
{
    hoveredIndex = -1;
    repaint();
}

void CategoryRail::mouseDown (const juce::MouseEvent& e)
{
    const auto i = rowAt (e.getPosition());
    if (i < 0 || i == selectedIndex)
        return;
    // State is settled before the callback, so a handler that reads the selection or replaces the
    // items works from the new row.
    selectedIndex = i;
    scrollIntoView (i);
    repaint();
    if (onSelect)
        onSelect (i);
}

void CategoryRail::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scrollOffset = juce::jlimit (0, maxScrollOffset(), scrollOffset - (int) (wheel.deltaY * wheelPixelsPerUnit));
    // The rows have moved under a still pointer, so the old hover no longer holds; the next mouse
    // move sets it again.
    hoveredIndex = -1;
    repaint();
}

juce::MouseCursor CategoryRail::getMouseCursor()
{
    return rowAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}
} // namespace veskand::ui::widgets
