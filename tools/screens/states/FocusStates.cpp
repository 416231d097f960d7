// Controls that have the keys, as Tab leaves them, in the states that could hide the mark: a
// Pattern page tab (also a selected one), a Matrix row's source chip (also one with a source) and
// a footer source chip, each with the focus ring round it.
//
// Only a window on the screen can have the keys: for these pictures the editor goes on the screen
// when there is one (run the program on a desktop, or under xvfb-run with a window manager such as
// openbox started on that display); without a display the controls show as they do without the
// keys.

#include "Screens.h"

#include "ui/widgets/MatrixPage.h"
#include "ui/widgets/RoutingRow.h"
#include "varrin/widgets/Tab.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;

void giveKeysTo (Editor& editor, juce::Component& control)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    editor.toFront (true);
    // the window system hands the window the focus a moment after it shows, and the editor then
    // gives it to the page: the control takes the keys once they stay with it
    for (int i = 0, kept = 0; i < 300 && kept < 10; ++i)
    {
        screens::settle (10);
        kept = control.hasKeyboardFocus (false) ? kept + 1 : 0;
        if (kept == 0)
            control.grabKeyboardFocus();
    }
}

const screens::StateRegistration focusStates ({
    { "pattern-focused-tab", [] (Editor& e)
      {
          e.setPage (MainPage::Pattern);
          if (auto* tie = screens::find<varrin::widgets::Tab> (e, [] (varrin::widgets::Tab& t) { return t.getName() == "TIE"; }))
              giveKeysTo (e, *tie);
      } },
    { "pattern-focused-selected-tab", [] (Editor& e)
      {
          e.setPage (MainPage::Pattern);
          if (auto* note = screens::find<varrin::widgets::Tab> (e, [] (varrin::widgets::Tab& t) { return t.getName() == "NOTE"; }))
              giveKeysTo (e, *note);
      } },
    { "matrix-focused-source-chip", [] (Editor& e)
      {
          e.setPage (MainPage::Matrix);
          if (auto* page = screens::find<veskand::ui::widgets::MatrixPage> (e))
              giveKeysTo (e, page->getRow (1).getSourceChip());
      } },
    // a chip with a source is filled and coloured: the outline must still tell it has the keys
    { "matrix-focused-routed-source-chip", [] (Editor& e)
      {
          e.setPage (MainPage::Matrix);
          if (auto* page = screens::find<veskand::ui::widgets::MatrixPage> (e))
              giveKeysTo (e, page->getRow (0).getSourceChip());
      } },
    { "footer-focused-source-chip", [] (Editor& e)
      {
          e.setPage (MainPage::Sound);
          giveKeysTo (e, e.getFooter().getSourceChip (1));
      } },
});
} // namespace
