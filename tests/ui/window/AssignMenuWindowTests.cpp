// The source chips' assign menu on a real screen: at every display scale the whole menu, every
// column of it, lies on the screen, whichever page lists its destinations.
#include "ui/StatusFooter.h"
#include "ui/support/EditorWindow.h"
#include "ui/widgets/SourceChip.h"

using veskand::ui::MainPage;

namespace
{
using AssignMenuWindow = veskand::test::EditorWindowFixture;
} // namespace

TEST_F (AssignMenuWindow, TheMenuStaysOnTheScreenAtEveryScale)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    auto& chip = editor->getFooter().getSourceChip (0); // LFO 1
    for (const auto scale : veskand::ui::Editor::scaleSteps)
    {
        editor->setDisplayScale (scale);
        for (const auto page : { MainPage::Sound, MainPage::Fx })
        {
            editor->setPage (page);
            input.settle (60);
            const auto what = "scale " + juce::String (scale) + ", page " + juce::String ((int) page);
            // as activation opens it
            auto assign = chip.buildAssignMenu();
            ASSERT_FALSE (assign.destinations.empty()) << what;
            assign.menu.showMenuAsync (chip.assignMenuOptions (assign.menu));
            ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << what;
            input.settle (100);

            auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            ASSERT_NE (menu, nullptr) << what;
            ASSERT_NE (menu->getPeer(), nullptr) << what;
            const auto onScreen = menu->getPeer()->getBounds();
            EXPECT_TRUE (screen.contains (onScreen)) << what << ": the menu at " << onScreen.toString() << " on a screen of "
                                                     << screen.toString();
            // every item row inside the menu window, none scrolled away
            int rows = 0;
            for (auto* child : menu->getChildren())
                if (child->isVisible())
                {
                    ++rows;
                    EXPECT_TRUE (menu->getLocalBounds().contains (child->getBounds())) << what << ": a row out of the menu";
                }
            EXPECT_GT (rows, (int) assign.destinations.size()) << what;

            juce::PopupMenu::dismissAllActiveMenus();
            ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << what;
        }
    }
}
