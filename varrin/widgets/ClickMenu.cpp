/*
 * Chooses the target area for a pop-up menu so that its window stands clear of the pointer.
 * menuHangingFrom keeps the opener as target when a trial layout, run through juceHangsMenuClearOf
 * and placeMenuAsJuce, leaves the pointer uncovered; otherwise it falls back on the thin area from
 * menuPlaceBeside, which menuAtPointer uses without a trial. The layout goes from item sizes to
 * columns, position and scroll, each step reading what the one before left in the members. A
 * layout object serves a single call of place, because column breaks and scroll offset stay behind
 * in it.
 */
#include "varrin/widgets/ClickMenu.h"

#include <algorithm>
#include <numeric>

namespace varrin::widgets
{
namespace
{
// JUCE's own layout of a menu window, step by step as its window works it out (item sizes from the
// look, columns, the screen's room, the place by the target area, the scroll to an item that must
// be visible), so the window's place is known before it opens. JUCE 7's rules, kept in its terms.
class JuceMenuLayout
{
public:
    JuceMenuLayout (const juce::PopupMenu& menu, const juce::PopupMenu::Options& o, juce::LookAndFeel& lf)
        : options (o),
          border (lf.getPopupMenuBorderSizeWithOptions (o)),
          separatorWidth (lf.getPopupMenuColumnSeparatorWidthWithOptions (o))
    {
        std::vector<const juce::PopupMenu::Item*> all;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            all.push_back (&it.getItem());
        // a separator at the end is not shown
        for (size_t i = 0; i < all.size(); ++i)
            if (i + 1 < all.size() || ! all[i]->isSeparator)
                items.push_back ({ idealSize (*all[i], lf), all[i]->shouldBreakAfter, all[i]->itemID });
    }

    // Both areas must be in the same units. An empty target, such as the one without height from
    // menuPlaceBeside, puts the menu at its side; any other lets it hang.
    MenuWindowPlace place (juce::Rectangle<int> target, juce::Rectangle<int> parentArea)
    {
        if (items.empty())
            return {};
        const auto maxMenuHeight = parentArea.getHeight() - 24;
        int x = 0, y = 0, widthToUse = 0, heightToUse = 0;
        layOut (parentArea.getWidth() - 24, maxMenuHeight, widthToUse, heightToUse);

        if (! target.isEmpty()) // hanging from the target: below it, or above where below is short
        {
            x = target.getX();
            // On a screen 1000 high, a target from 400 to 420 has 580 below and 400 above. A menu
            // 300 high hangs below, as 300 < 580 - 30; one 600 high fails that test but still goes
            // below, the larger side.
            const auto spaceUnder = parentArea.getBottom() - target.getBottom();
            const auto spaceOver = target.getY() - parentArea.getY();
            constexpr int bufferHeight = 30;
            if (options.getPreferredPopupDirection() == juce::PopupMenu::Options::PopupDirection::upwards)
                y = (heightToUse < spaceOver - bufferHeight || spaceOver >= spaceUnder) ? target.getY() - heightToUse : target.getBottom();
            else
                y = (heightToUse < spaceUnder - bufferHeight || spaceUnder >= spaceOver) ? target.getBottom() : target.getY() - heightToUse;
        }
        else // beside the target, towards the wider side of the screen
        {
            // For a pointer at (500, 300) on a 1920 by 1080 screen the target runs from 496 to
            // 504, left of the middle. A menu 200 wide with a border gets x = min(1716, 504) = 504
            // and y = 300 less the border, so its first item starts level with the pointer.
            auto tendTowardsRight = target.getCentreX() < parentArea.getCentreX();
            const auto biggestSpace = juce::jmax (parentArea.getRight() - target.getRight(), target.getX() - parentArea.getX()) - 32;
            // Too wide for the larger side, so the columns are worked out again for a narrower
            // limit. Breaks the first pass inserted still stand; layOut then keeps that split and
            // only caps the widths anew.
            if (biggestSpace < widthToUse)
            {
                layOut (biggestSpace + target.getWidth() / 3, maxMenuHeight, widthToUse, heightToUse);
                if (numColumns > 1)
                    layOut (biggestSpace - 4, maxMenuHeight, widthToUse, heightToUse);
                tendTowardsRight = (parentArea.getRight() - target.getRight()) >= (target.getX() - parentArea.getX());
            }
            x = tendTowardsRight ? juce::jmin (parentArea.getRight() - widthToUse - 4, target.getRight())
                                 : juce::jmax (parentArea.getX() + 4, target.getX() - widthToUse);
            if (border == 0)
                x += tendTowardsRight ? 1 : -1;
            y = target.getCentreY() > parentArea.getCentreY() ? juce::jmax (parentArea.getY(), target.getBottom() - heightToUse) + border
                                                              : target.getY() - border;
        }
        x = juce::jmax (parentArea.getX() + 1, juce::jmin (parentArea.getRight() - (widthToUse + 6), x));
        // Staying on the screen wins over hanging: the menu 600 high that wanted y = 420 ends at
        // min(394, 420) = 394, over its target.
        y = juce::jmax (parentArea.getY() + 1, juce::jmin (parentArea.getBottom() - (heightToUse + 6), y));
        windowPos = { x, y, widthToUse, heightToUse };

        if (const auto visibleId = options.getItemThatMustBeVisible(); visibleId != 0)
        {
            const auto item = std::find_if (items.begin(), items.end(), [visibleId] (const Item& i) { return i.id == visibleId; });
            if (item != items.end())
            {
                const auto wantedY = target.getY() - windowPos.getY();
                ensureVisible ((size_t) (item - items.begin()), juce::isPositiveAndBelow (wantedY, windowPos.getHeight()) ? wantedY : -1, parentArea);
            }
        }

        // the window as it is finally sized, shorter where a scroll left room
        auto bounds = windowPos;
        // A negative offset leaves blank space above the first row: with -30, a window at 100 and
        // 400 high becomes one at 130 and 370 high. A positive one may leave space below: content
        // of 500 scrolled by 120 fills 380 of 400, so 20 are cut off.
        if (childYOffset < 0)
            bounds = bounds.withTop (bounds.getY() - childYOffset);
        else if (childYOffset > 0)
            if (const auto spaceAtBottom = bounds.getHeight() - (contentHeight - childYOffset); spaceAtBottom > 0)
                bounds.setHeight (bounds.getHeight() - spaceAtBottom);
        return { bounds, columnWidths, rowsIn (bounds) };
    }

private:
    struct Item
    {
        juce::Point<int> size;
        bool breakAfter;
        int id;
    };

    juce::Point<int> idealSize (const juce::PopupMenu::Item& item, juce::LookAndFeel& lf) const
    {
        int w = 80, h = 16;
        if (item.isSectionHeader)
        {
            lf.getIdealPopupMenuItemSizeWithOptions (item.text, false, -1, w, h, options);
            h += h / 2;
            w += w / 4;
        }
        else if (item.customComponent != nullptr)
        {
            item.customComponent->getIdealSize (w, h);
        }
        else
        {
            const auto text = item.shortcutKeyDescription.isNotEmpty() ? item.text + "   " + item.shortcutKeyDescription : item.text;
            lf.getIdealPopupMenuItemSizeWithOptions (text, item.isSeparator, options.getStandardItemHeight(), w, h, options);
        }
        return { w, juce::jlimit (1, 600, h) };
    }

    // Splits the items into columns and yields the window's size; height stops at maxMenuH while
    // contentHeight keeps the full height. The last item's break is cleared first, as it would
    // count a column with nothing in it.
    void layOut (int maxMenuW, int maxMenuH, int& width, int& height)
    {
        items.back().breakAfter = false;
        const auto numBreaks = (int) std::count_if (items.begin(), items.end(), [] (const Item& i) { return i.breakAfter; });
        numColumns = numBreaks + 1;
        if (numBreaks == 0)
            insertColumnBreaks (maxMenuW, maxMenuH);
        workOutManualSize (maxMenuW);
        height = juce::jmin (contentHeight, maxMenuH);
        width = std::accumulate (columnWidths.begin(), columnWidths.end(), 0) + separatorWidth * ((int) columnWidths.size() - 1);
    }

    // Tries one more column at a time until the content is lower than maxMenuH, the columns take
    // more than half the width, or the maximum is reached. If a try exceeds the whole width, it
    // goes back one column and stops.
    void insertColumnBreaks (int maxMenuW, int maxMenuH)
    {
        numColumns = options.getMinimumNumColumns();
        contentHeight = 0;
        const auto maximumNumColumns = options.getMaximumNumColumns() > 0 ? options.getMaximumNumColumns() : 7;
        for (;;)
        {
            const auto totalW = workOutBestSize (maxMenuW);
            if (totalW > maxMenuW)
            {
                numColumns = juce::jmax (1, numColumns - 1);
                workOutBestSize (maxMenuW);
                break;
            }
            if (totalW > maxMenuW / 2 || contentHeight < maxMenuH || numColumns >= maximumNumColumns)
                break;
            ++numColumns;
        }
        const auto count = (int) items.size();
        // Rounded up: 10 items in 3 columns give 4 per column, so breaks fall after indexes 3 and
        // 7 and the columns hold 4, 4 and 2. With 9 items the third break would fall on the last
        // one, which is why it is cleared after the loop.
        const auto itemsPerColumn = juce::jmax (1, (count + numColumns - 1) / numColumns);
        for (auto breakIndex = itemsPerColumn - 1; breakIndex < count; breakIndex += itemsPerColumn)
            items[(size_t) breakIndex].breakAfter = true;
        items.back().breakAfter = false;
    }

    int workOutBestSize (int maxMenuW)
    {
        contentHeight = 0;
        const auto count = (int) items.size();
        int childNum = 0;
        for (int col = 0; col < numColumns; ++col)
        {
            int colW = options.getStandardItemHeight(), colH = 0;
            const auto numChildren = juce::jmin (count - childNum, (count + numColumns - 1) / numColumns);
            for (int i = childNum; i < childNum + numChildren; ++i)
            {
                colW = juce::jmax (colW, items[(size_t) i].size.x);
                colH += items[(size_t) i].size.y;
            }
            // Up to three columns, each may be as wide as the whole limit; from four on the cap
            // shrinks, so 800 with four columns allows 400 each.
            colW = juce::jmin (maxMenuW / juce::jmax (1, numColumns - 2), colW + border * 2);
            // JUCE overwrites the widths it has and keeps any beyond this many columns
            if ((size_t) col < columnWidths.size())
                columnWidths[(size_t) col] = colW;
            else
                columnWidths.push_back (colW);
            contentHeight = juce::jmax (contentHeight, colH);
            childNum += numChildren;
        }
        return correctColumnWidths (maxMenuW);
    }

    // Measures the columns that the breaks really make. The widths are cleared first, since trial
    // runs may have left more entries than there are columns, and layOut sums the whole list.
    void workOutManualSize (int maxMenuW)
    {
        contentHeight = 0;
        columnWidths.clear();
        for (auto first = items.begin(); first != items.end();)
        {
            const auto last = std::find_if (first, items.end(), [] (const Item& i) { return i.breakAfter; });
            const auto end = last == items.end() ? last : std::next (last);
            int colW = options.getStandardItemHeight(), colH = 0;
            for (auto i = first; i != end; ++i)
            {
                colW = juce::jmax (colW, i->size.x);
                colH += i->size.y;
            }
            columnWidths.push_back (juce::jmin (maxMenuW / juce::jmax (1, numColumns - 2), colW + border * 2));
            contentHeight = juce::jmax (contentHeight, colH);
            first = end;
        }
        contentHeight += border * 2;
        correctColumnWidths (maxMenuW);
    }

    // Brings the columns up to the minimum width in equal shares, whatever they hold. A minimum of
    // 200 over 3 columns sets 66 each and returns 200, but layOut adds the widths up again and
    // gets 198 plus separators.
    int correctColumnWidths (int maxMenuW)
    {
        auto totalW = std::accumulate (columnWidths.begin(), columnWidths.end(), 0);
        const auto minWidth = juce::jmin (maxMenuW, options.getMinimumWidth());
        if (totalW < minWidth)
        {
            totalW = minWidth;
            for (auto& width : columnWidths)
                width = totalW / numColumns;
        }
        return totalW;
    }

    // The item's top in the window, its column scrolled by childYOffset.
    int itemY (size_t index) const
    {
        auto y = border - childYOffset;
        for (auto i = index; i > 0 && ! items[i - 1].breakAfter; --i)
            y += items[i - 1].size.y;
        return y;
    }

    // A menu taller than four scroll zones moves, or scrolls, to show the item at wantedY (or
    // anywhere in the window, for -1).
    void ensureVisible (size_t index, int wantedY, juce::Rectangle<int> parentArea)
    {
        constexpr int scrollZone = 24;
        if (windowPos.getHeight() <= scrollZone * 4)
            return;
        const auto currentY = itemY (index);
        const auto itemHeight = items[index].size.y;
        if (! (wantedY > 0 || currentY < 0 || currentY + itemHeight > windowPos.getHeight()))
            return;
        if (wantedY < 0)
            wantedY = juce::jlimit (scrollZone, juce::jmax (scrollZone, windowPos.getHeight() - (scrollZone + itemHeight)), currentY);
        auto deltaY = wantedY - currentY;
        windowPos.setSize (juce::jmin (windowPos.getWidth(), parentArea.getWidth()), juce::jmin (windowPos.getHeight(), parentArea.getHeight()));
        // The window takes as much of the shift as the screen allows and the contents scroll by
        // the rest. With a window at 40, the item at 150 and 50 wanted, the shift is -100; the
        // window stops at the screen's top, 0, and the remaining -60 makes childYOffset 60. The
        // item then stands at 90 on the screen, which is 40 + 50.
        const auto newY = juce::jlimit (parentArea.getY(), parentArea.getBottom() - windowPos.getHeight(), windowPos.getY() + deltaY);
        deltaY -= newY - windowPos.getY();
        childYOffset -= deltaY;
        windowPos.setPosition (windowPos.getX(), newY);
    }

    // Rows are relative to bounds, not windowPos, so a lowered top counts like scroll: with
    // childYOffset -30 and a top 30 lower the two cancel and the first row starts at the border.
    // Rows scrolled out of sight are included.
    std::vector<juce::Rectangle<int>> rowsIn (juce::Rectangle<int> bounds) const
    {
        std::vector<juce::Rectangle<int>> rows;
        const auto top = border - (childYOffset + (bounds.getY() - windowPos.getY()));
        size_t column = 0;
        int x = 0, y = top;
        for (const auto& item : items)
        {
            const auto width = column < columnWidths.size() ? columnWidths[column] : 0;
            rows.push_back ({ x, y, width, item.size.y });
            y += item.size.y;
            if (item.breakAfter)
            {
                ++column;
                x += width + separatorWidth;
                y = top;
            }
        }
        return rows;
    }

    const juce::PopupMenu::Options& options;
    const int border, separatorWidth;
    std::vector<Item> items;
    std::vector<int> columnWidths;
    // contentHeight is that of the tallest column; childYOffset is how far the contents are
    // scrolled up, negative when they are pushed down.
    int numColumns = 1, contentHeight = 0, childYOffset = 0;
    juce::Rectangle<int> windowPos;
};
} // namespace

juce::Rectangle<int> menuPlaceBeside (juce::Point<int> pointer)
{
    // no height: JUCE then places the menu beside the area rather than below or above it
    return { pointer.x - menuGapFromPointer, pointer.y, 2 * menuGapFromPointer, 0 };
}

MenuWindowPlace placeMenuAsJuce (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, juce::LookAndFeel& look, juce::Rectangle<int> screen)
{
    return JuceMenuLayout (menu, options, look).place (options.getTargetScreenArea(), screen);
}

bool juceHangsMenuClearOf (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, juce::LookAndFeel& look, juce::Rectangle<int> screen, juce::Point<float> point)
{
    // a pixel more all round: where the window lands is rounded once more on a scaled screen
    return ! placeMenuAsJuce (menu, options, look, screen).bounds.toFloat().expanded (1.0f).contains (point);
}

juce::PopupMenu::Options menuAtPointer (juce::PopupMenu& menu, juce::Component& opener, const juce::PopupMenu::Options& options)
{
    menu.setLookAndFeel (&opener.getLookAndFeel());
    // The target component goes in first, because JUCE takes its screen bounds as the target area
    // along with it and would overwrite an area set earlier.
    const auto own = options.withTargetComponent (&opener);
    const auto pointer = juce::Desktop::getMousePosition();
    if (! opener.getScreenBounds().contains (pointer))
        return own;
    return own.withTargetScreenArea (menuPlaceBeside (pointer));
}

juce::PopupMenu::Options menuHangingFrom (juce::PopupMenu& menu, juce::Component& opener, const juce::PopupMenu::Options& options, juce::LookAndFeel* look)
{
    // A look passed in is only used for measuring here; the caller has to give it to the menu.
    if (look == nullptr)
    {
        look = &opener.getLookAndFeel();
        menu.setLookAndFeel (look);
    }
    const auto own = options.withTargetComponent (&opener);
    const auto pointer = juce::Desktop::getMousePosition();
    if (! opener.getScreenBounds().contains (pointer))
        return own;

    // JUCE works the window out in the menu's own units, the screen's divided by the opener's
    // scale, on the display under the opener's middle
    auto& lf = *look;
    // Opener, display and pointer are all divided by this scale for the trial. At a scale of 2, an
    // opener from 400 to 440 is tried as 200 to 220.
    const auto scale = lf.shouldPopupMenuScaleWithTargetComponent (own) ? juce::Component::getApproximateScaleFactorForComponent (&opener) : 1.0f;
    const auto target = own.getTargetScreenArea() / scale;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (target.getCentre() * scale);
    // a menu shown inside a component rather than on the screen is not worked out here
    if (display != nullptr && lf.getParentComponentForMenuOptions (own) == nullptr
        && juceHangsMenuClearOf (menu, own.withTargetScreenArea (target), lf, display->safeAreaInsets.subtractedFrom (display->totalArea) / scale,
                                 pointer.toFloat() / scale))
        return own;
    // Also the way out when no display is found or the menu has a parent component. Like own
    // above, this area is in screen units; the divided target served the trial alone.
    return own.withTargetScreenArea (menuPlaceBeside (pointer));
}

void TextField::mouseDown (const juce::MouseEvent& e)
{
    if (! (e.mods.isPopupMenu() && isPopupMenuEnabled()))
    {
        juce::TextEditor::mouseDown (e);
        return;
    }
    // the field's menu as JUCE's own, placed as every menu JUCE opens at the pointer; the caret
    // and the selection stay where they were, for Cut and Copy
    newTransaction();
    juce::PopupMenu menu;
    addPopupMenuItems (menu, &e);
    // The call returns before a pick, and the field may be gone by then, hence the safe pointer; 0
    // means the menu closed without one. menuAtPointer gives the menu its look while the arguments
    // are worked out, so before it is shown.
    menu.showMenuAsync (menuAtPointer (menu, *this), [safe = juce::Component::SafePointer<TextField> (this)] (int item)
                        {
                            if (safe != nullptr && item != 0)
                                safe->performPopupMenuAction (item);
                        });
}
} // namespace varrin::widgets
