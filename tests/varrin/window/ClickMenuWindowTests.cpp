// Menus placed for a click (menuForClickOn) on a real screen, with real pointer events: beside the
// pointer by a few pixels wherever the click is (near the screen's edges too, where JUCE turns a
// menu round, a menu taller than half the screen, a scaled control), so a second click at the same
// place closes the menu without a pick; and along the opener when the keys opened it.

#include "ValueControlWindow.h"
#include "varrin/widgets/ClickMenu.h"

#include <gtest/gtest.h>

namespace click_menu_window_tests
{
using namespace varrin::test;

namespace
{
// Opens its menu at a right press, as a knob does; the menu's results in order (0: closed unpicked).
class Opener : public juce::Component
{
public:
    int items = 5;
    std::vector<int> results;

    void open()
    {
        juce::PopupMenu menu;
        for (int i = 1; i <= items; ++i)
            menu.addItem (i, "Item " + juce::String (i));
        menu.showMenuAsync (varrin::widgets::menuForClickOn (*this), [this] (int result) { results.push_back (result); });
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
            open();
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

class ClickMenuWindow : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        host.addAndMakeVisible (opener);
    }

    // The open menu's window on the screen, or an empty rectangle.
    static juce::Rectangle<int> openMenuOnScreen()
    {
        auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        auto* peer = menu != nullptr ? menu->getPeer() : nullptr;
        return peer != nullptr ? peer->getBounds() : juce::Rectangle<int>();
    }

    Opener opener;
};
} // namespace

TEST_F (ClickMenuWindow, AClickedMenuStandsBesideThePointerAndASecondClickThereClosesIt)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Point<int> hostSize { host.getWidth(), host.getHeight() };
    struct Case
    {
        const char* where;
        juce::Point<int> hostAt; // the window's top left on the screen
        juce::Point<int> click;  // in the opener's area, before it is scaled
        float scale;
        int items;
    };
    const auto right = screen.getRight() - hostSize.x - 2, bottom = screen.getBottom() - hostSize.y - 2;
    const Case cases[] {
        { "top left", { 100, 100 }, { 20, 20 }, 1.0f, 5 },
        { "top right, at the screen's edge", { right, 100 }, { hostSize.x - 6, 20 }, 1.0f, 5 },
        { "bottom left, at the screen's edge", { 100, bottom }, { 20, hostSize.y - 6 }, 1.0f, 5 },
        { "bottom right", { right, bottom }, { hostSize.x - 6, hostSize.y - 6 }, 1.0f, 5 },
        { "bottom right, a menu taller than half the screen", { right, bottom }, { hostSize.x - 6, hostSize.y - 6 }, 1.0f, 40 },
        { "top left, a menu taller than half the screen", { 100, 100 }, { 20, 20 }, 1.0f, 40 },
        { "top left, the control scaled", { 100, 100 }, { 20, 20 }, 1.5f, 5 },
        { "bottom right, the control scaled", { right, bottom }, { 200, 120 }, 1.5f, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        host.setTopLeftPosition (c.hostAt);
        opener.setTransform (juce::AffineTransform::scale (c.scale));
        opener.setBounds (juce::Rectangle<int> (juce::roundToInt ((float) hostSize.x / c.scale), juce::roundToInt ((float) hostSize.y / c.scale)));
        opener.items = c.items;
        opener.results.clear();
        ASSERT_TRUE (waitFor ([&] { return host.getPeer()->getBounds().getPosition() == c.hostAt; }));

        input.click (opener, c.click, 3);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "no menu opened";
        input.settle (300);
        const auto menu = openMenuOnScreen();
        const auto pointer = juce::Desktop::getMousePosition();
        const auto where = "the menu at " + menu.toString() + ", the pointer at " + pointer.toString();
        EXPECT_FALSE (menu.contains (pointer)) << where;
        const auto gap = pointer.x < menu.getX() ? menu.getX() - pointer.x : pointer.x - (menu.getRight() - 1);
        EXPECT_GE (gap, 2) << where;
        EXPECT_LE (gap, varrin::widgets::menuGapFromPointer + 3) << "not beside the pointer: " << where;
        EXPECT_TRUE (pointer.y >= menu.getY() - 3 && pointer.y <= menu.getBottom() + 3) << "not level with the pointer: " << where;

        input.click (opener, c.click, 3);
        EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << "the second click left the menu open";
        input.settle (200);
        EXPECT_FALSE (isMenuOpen()) << "the second click opened the menu again";
        EXPECT_EQ (opener.results, std::vector<int> { 0 }) << "the second click picked an item";
    }
}

// Opened with the keys, the pointer off the opener: the menu hangs from the opener's lower edge.
TEST_F (ClickMenuWindow, AMenuTheKeysOpenStandsAlongTheOpener)
{
    opener.setBounds (20, 20, 200, 40);
    input.moveTo (host, { 400, 300 });
    opener.open();
    ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
    input.settle (100);
    const auto menu = openMenuOnScreen();
    const auto along = opener.getScreenBounds();
    EXPECT_EQ (menu.getPosition(), along.getBottomLeft()) << "the menu at " << menu.toString() << ", the opener at " << along.toString();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
}
} // namespace click_menu_window_tests
