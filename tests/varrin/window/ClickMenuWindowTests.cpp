// Menus placed for a click on a real screen, with real pointer events. A menu JUCE would open at the
// pointer (menuAtPointer) stands beside the pointer by a few pixels wherever the click is (near
// the screen's edges too, where JUCE turns a menu round, a menu taller than half the screen, a
// scaled control). A menu that hangs from its control (menuHangingFrom) hangs where JUCE hangs it,
// clear of the pointer on the control, unless JUCE would slide it back over the pointer; then it
// stands beside the pointer. Either way a second click at the same place closes the menu without a
// pick; and a menu the keys opened hangs from its opener.

#include "ValueControlWindow.h"
#include "varrin/widgets/ClickMenu.h"

#include <gtest/gtest.h>

namespace click_menu_window_tests
{
using namespace varrin::test;

namespace
{
// How the opener's menu gets its options: from either helper, or plain JUCE's with the opener as
// its target component.
enum class Placement
{
    atPointer,
    hanging,
    juceOwn
};

// Opens its menu at a right press, as a knob does; the menu's results in order (0: closed unpicked).
class Opener : public juce::Component
{
public:
    Placement placement = Placement::atPointer;
    int items = 5;
    std::vector<int> results;

    void open()
    {
        juce::PopupMenu menu;
        for (int i = 1; i <= items; ++i)
            menu.addItem (i, "Item " + juce::String (i));
        const auto options = placement == Placement::atPointer ? varrin::widgets::menuAtPointer (menu, *this)
                             : placement == Placement::hanging ? varrin::widgets::menuHangingFrom (menu, *this)
                                                               : juce::PopupMenu::Options().withTargetComponent (this);
        menu.showMenuAsync (options, [this] (int result) { results.push_back (result); });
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

    // The window stands where it is put, the opener laid out in it as the case has it.
    void arrange (juce::Point<int> hostAt, juce::Rectangle<int> area, float scale, int items)
    {
        host.setTopLeftPosition (hostAt);
        opener.setTransform (juce::AffineTransform::scale (scale));
        opener.setBounds (area);
        opener.items = items;
        opener.results.clear();
        ASSERT_TRUE (waitFor ([&] { return host.getPeer()->getBounds().getPosition() == hostAt; }));
    }

    // A second click where the first one was closes the menu, picks nothing and opens nothing.
    void clickAgainClosesTheMenu (juce::Point<int> click)
    {
        input.click (opener, click, 3);
        EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << "the second click left the menu open";
        input.settle (200);
        EXPECT_FALSE (isMenuOpen()) << "the second click opened the menu again";
        EXPECT_EQ (opener.results, std::vector<int> { 0 }) << "the second click picked an item";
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
    opener.placement = Placement::atPointer;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        arrange (c.hostAt, juce::Rectangle<int> (juce::roundToInt ((float) hostSize.x / c.scale), juce::roundToInt ((float) hostSize.y / c.scale)), c.scale, c.items);

        input.click (opener, c.click, 3);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "no menu opened";
        input.settle (300);
        EXPECT_TRUE (besideThePointer (openMenuOnScreen(), juce::Desktop::getMousePosition()));

        clickAgainClosesTheMenu (c.click);
    }
}

// The same menu opened by plain JUCE with the control as its target, then by a click on the control
// in the middle of it: where JUCE's window is clear of the pointer, the clicked menu's window is
// that one, hanging from the control; where JUCE's window covers the pointer, the clicked menu
// stands beside the pointer.
TEST_F (ClickMenuWindow, AClickedMenuHangsFromItsControlWhereJuceLeavesThePointerClearElseStandsBesideIt)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto middle = screen.getCentreY() - host.getHeight() / 2;
    const auto bottom = screen.getBottom() - host.getHeight() - 2;
    struct Case
    {
        const char* what;
        juce::Point<int> hostAt;     // the window's top left on the screen
        juce::Rectangle<int> control; // in the window, before it is scaled
        float scale;
        int items;
        bool hangs;
    };
    const Case cases[] {
        { "a short menu, room below the control", { 100, 100 }, { 40, 40, 120, 30 }, 1.0f, 5, true },
        { "a short menu, no room below the control at the screen's bottom", { 100, bottom }, { 40, 280, 120, 30 }, 1.0f, 5, true },
        { "a short menu, the control scaled", { 100, 100 }, { 40, 40, 120, 30 }, 1.5f, 5, true },
        { "a short menu at the screen's right edge, wider than the control", { screen.getRight() - 200, 100 }, { 150, 40, 40, 30 }, 1.0f, 5, true },
        { "a menu taller than half the screen, room below the control", { 100, 100 }, { 40, 40, 120, 30 }, 1.0f, 40, true },
        { "a menu taller than the room above and below the control", { 100, middle }, { 40, 145, 120, 30 }, 1.0f, 40, false },
        { "a menu taller than the room above and below the control, the control scaled", { 100, middle }, { 30, 100, 100, 20 }, 1.5f, 30, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        arrange (c.hostAt, c.control, c.scale, c.items);
        const auto click = opener.getLocalBounds().getCentre();

        input.moveTo (opener, click);
        opener.placement = Placement::juceOwn;
        opener.open();
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "JUCE's menu did not open";
        input.settle (100);
        const auto juceOwn = openMenuOnScreen();
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (waitFor ([&] { return ! isMenuOpen() && ! opener.results.empty(); }));
        opener.results.clear();

        opener.placement = Placement::hanging;
        input.click (opener, click, 3);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "no menu opened";
        input.settle (300);
        const auto menu = openMenuOnScreen();
        const auto pointer = juce::Desktop::getMousePosition();
        if (c.hangs)
        {
            EXPECT_FALSE (juceOwn.contains (pointer)) << "JUCE's own menu covers the pointer: " << menuAndPointer (juceOwn, pointer);
            EXPECT_EQ (menu, juceOwn) << "not where JUCE hangs it, at " << juceOwn.toString() << ": " << menuAndPointer (menu, pointer);
        }
        else
        {
            EXPECT_TRUE (juceOwn.contains (pointer)) << "JUCE's own menu leaves the pointer clear: " << menuAndPointer (juceOwn, pointer);
            EXPECT_TRUE (besideThePointer (menu, pointer));
        }

        clickAgainClosesTheMenu (click);
    }
}

// JUCE's own window, opened for menus of every make, stands where placeMenuAsJuce works out before
// it opens, its items where it lays them out: the choice between hanging and beside the pointer,
// and the pictures of menus, rest on that.
TEST_F (ClickMenuWindow, JuceOpensItsMenuWindowWhereItWasWorkedOutToStand)
{
    // an item of a size of its own, as a slider in a knob's menu
    struct FixedItem : juce::PopupMenu::CustomComponent
    {
        void getIdealSize (int& width, int& height) override
        {
            width = 150;
            height = 36;
        }
    };
    const auto itemsUpTo = [] (int count)
    {
        juce::PopupMenu menu;
        for (int i = 1; i <= count; ++i)
            menu.addItem (i, "Item " + juce::String (i));
        return menu;
    };
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto screen = display->safeAreaInsets.subtractedFrom (display->totalArea);
    struct Case
    {
        const char* what;
        juce::Rectangle<int> control; // in the window
        std::function<juce::PopupMenu()> menu;
        std::function<juce::PopupMenu::Options (juce::PopupMenu::Options)> options; // given the control as target
    };
    const auto asGiven = [] (juce::PopupMenu::Options o) { return o; };
    const Case cases[] {
        { "plain items", { 40, 40, 120, 30 }, [&] { return itemsUpTo (5); }, asGiven },
        { "a header, a custom item, separators, one of them last", { 40, 40, 120, 30 }, [&]
          {
              juce::PopupMenu menu;
              menu.addSectionHeader ("A header");
              menu.addCustomItem (100, std::make_unique<FixedItem>(), nullptr, "A custom item");
              menu.addSeparator();
              menu.addItem (1, "An item with a longer name than the others");
              menu.addSeparator();
              menu.addItem (2, "Short");
              menu.addSeparator();
              return menu;
          },
          asGiven },
        { "more items than the screen's height holds, in at most four columns", { 40, 40, 120, 30 }, [&] { return itemsUpTo (120); },
          [] (juce::PopupMenu::Options o) { return o.withMaximumNumColumns (4); } },
        { "a dropdown's long list: its item height, the box's width, the chosen item scrolled into view", { 40, 40, 220, 30 },
          [&] { return itemsUpTo (100); },
          [] (juce::PopupMenu::Options o)
          { return o.withItemThatMustBeVisible (90).withMinimumWidth (220).withMaximumNumColumns (1).withStandardItemHeight (24); } },
        { "opening upwards", { 40, 280, 120, 30 }, [&] { return itemsUpTo (5); },
          [] (juce::PopupMenu::Options o) { return o.withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards); } },
        { "beside a place with no height, as beside the pointer", { 40, 40, 120, 30 }, [&] { return itemsUpTo (40); },
          [] (juce::PopupMenu::Options o) { return o.withTargetScreenArea (varrin::widgets::menuPlaceBeside (o.getTargetScreenArea().getCentre())); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        opener.setBounds (c.control);
        auto menu = c.menu();
        const auto options = c.options (juce::PopupMenu::Options().withTargetComponent (&opener));
        const auto worked = varrin::widgets::placeMenuAsJuce (menu, options, juce::LookAndFeel::getDefaultLookAndFeel(), screen);

        menu.showMenuAsync (options);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "no menu opened";
        auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getBounds(), worked.bounds) << "JUCE's window at " << window->getBounds().toString() << ", worked out at "
                                                       << worked.bounds.toString();
        const auto shown = window->getChildren();
        ASSERT_EQ ((size_t) shown.size(), worked.rows.size()) << "items shown";
        for (size_t i = 0; i < worked.rows.size(); ++i)
            EXPECT_EQ (shown[(int) i]->getBounds(), worked.rows[i])
                << "item " << i << " at " << shown[(int) i]->getBounds().toString() << ", worked out at " << worked.rows[i].toString();
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
    }
}

// Opened with the keys, the pointer off the opener: the menu hangs from the opener's lower edge,
// whichever helper placed it.
TEST_F (ClickMenuWindow, AMenuTheKeysOpenStandsAlongTheOpener)
{
    opener.setBounds (20, 20, 200, 40);
    input.moveTo (host, { 400, 300 });
    for (const auto placement : { Placement::atPointer, Placement::hanging })
    {
        SCOPED_TRACE (placement == Placement::atPointer ? "a menu at the pointer" : "a hanging menu");
        opener.placement = placement;
        opener.open();
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        input.settle (100);
        const auto menu = openMenuOnScreen();
        const auto along = opener.getScreenBounds();
        EXPECT_EQ (menu.getPosition(), along.getBottomLeft()) << "the menu at " << menu.toString() << ", the opener at " << along.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
    }
}
} // namespace click_menu_window_tests
