// The header and the footer in their states, and their menus open: the workflow and preset menus
// and a source chip's assign menu.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/StatusFooter.h"
#include "ui/widgets/SourceChip.h"
#include "varrin/widgets/ClickMenu.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;

// A pop-up menu painted with the editor's look-and-feel, as the menu window paints itself, laid out
// and placed as JUCE lays out and places the window for a click on the control, with the canvas as
// the screen: hanging from the control where that leaves the click clear, else beside the click.
class MenuPicture : public screens::CanvasPicture
{
public:
    enum class Opens
    {
        atPointer,
        hanging
    };

    MenuPicture (Editor& e, juce::PopupMenu m, juce::Component& clicked, juce::Point<int> at, Opens opens, const juce::PopupMenu::Options& layout = {})
        : screens::CanvasPicture (e), menu (std::move (m)), options (layout)
    {
        auto& lf = editor.getLookAndFeel();
        auto& canvas = editor.getCanvas();
        const auto screen = canvas.getLocalBounds();
        const auto click = canvas.getLocalPoint (&clicked, at);
        const auto hanging = options.withTargetScreenArea (canvas.getLocalArea (&clicked, clicked.getLocalBounds()));
        const auto hangs = opens == Opens::hanging && varrin::widgets::juceHangsMenuClearOf (menu, hanging, lf, screen, click.toFloat());
        place = varrin::widgets::placeMenuAsJuce (menu, hangs ? hanging : options.withTargetScreenArea (varrin::widgets::menuPlaceBeside (click)), lf, screen);
        showOnCanvas (place.bounds);
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = editor.getLookAndFeel();
        lf.drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), options);
        const auto border = lf.getPopupMenuBorderSizeWithOptions (options);
        const auto separatorWidth = lf.getPopupMenuColumnSeparatorWidthWithOptions (options);
        int x = 0;
        for (size_t column = 0; column + 1 < place.columnWidths.size(); ++column)
        {
            x += place.columnWidths[column];
            lf.drawPopupMenuColumnSeparatorWithOptions (g, { x, border, separatorWidth, getHeight() - 2 * border }, options);
            x += separatorWidth;
        }
        size_t i = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next() && i < place.rows.size(); ++i)
            lf.drawPopupMenuItemWithOptions (g, place.rows[i], false, it.getItem(), options); // the pointer is off the menu
    }

private:
    juce::PopupMenu menu;
    juce::PopupMenu::Options options;
    varrin::widgets::MenuWindowPlace place;
};

// The LFO 1 chip's assign menu as a click on the chip opens it.
void openChipMenu (Editor& e)
{
    auto& chip = e.getFooter().getSourceChip (0);
    new MenuPicture (e, chip.buildAssignMenu().menu, chip, chip.getLocalBounds().getCentre(), MenuPicture::Opens::hanging,
                     veskand::ui::widgets::SourceChip::assignMenuLayout());
}

// A preset loaded and then edited, with the footer showing activity on every page that has some.
void editedPresetWithActivity (Editor& e)
{
    auto& p = screens::processorOf (e);
    e.selectFactoryPreset (5);
    screens::setPlain (e, "filterCutoff", 900.0f);
    screens::setPlain (e, "delayEnable", 1.0f);
    screens::setPlain (e, "mod2Source", 5.0f);
    screens::setPlain (e, "mod2Target1Dest", 1.0f);
    screens::setPlain (e, "mod2Target1Depth", 0.5f);
    p.setPatternStep (0, 36, false, false, 0.8f);
    p.setMacroValue (0, 0.65f, 1);
    p.setMacroValue (2, 0.3f, 1);
}

const screens::StateRegistration headerFooterStates ({
    { "header-dirty-name", [] (Editor& e) { editedPresetWithActivity (e); } },
    { "header-renaming", [] (Editor& e)
      {
          e.getHeader().getNavigator().beginPresetNameEdit();
          if (auto* editor = e.getHeader().getNavigator().getNameEditor())
              editor->setText ("Deep rubber bass", false);
      } },
    { "header-sync-on", [] (Editor& e)
      {
          screens::setPlain (e, "lfo1Sync", 1.0f);
          screens::processorOf (e).hostTempoBpm.store (126.0f);
          e.getHeader().refresh();
      } },
    { "header-sync-off", [] (Editor& e)
      {
          screens::setPlain (e, "lfo1Sync", 0.0f);
          screens::setPlain (e, "lfoSyncBpm", 97.5f);
          e.getHeader().refresh();
      } },
    { "header-meter", [] (Editor& e)
      {
          screens::processorOf (e).setRateAndBufferSizeDetails (48000.0, 512);
          screens::processorOf (e).cpuLoadPercent.store (12.5f);
          e.getHeader().setMeterLevel (-4.0f);
          e.getHeader().getMeter().tick();
      } },
    { "footer-activity", [] (Editor& e)
      {
          editedPresetWithActivity (e);
          e.setPage (MainPage::Matrix);
          // as the audio callback leaves them while it plays
          screens::processorOf (e).setRateAndBufferSizeDetails (44100.0, 512);
          screens::processorOf (e).cpuLoadPercent.store (73.0f);
      } },
    { "menu-workflow", [] (Editor& e)
      {
          screens::setPlain (e, "drive", 6.0f);
          e.getActions().canUndo();
          auto& button = e.getHeader().getMenuButton();
          new MenuPicture (e, e.buildWorkflowMenu(), button, button.getLocalBounds().getCentre(), MenuPicture::Opens::atPointer);
      } },
    { "menu-preset", [] (Editor& e)
      {
          auto& navigator = e.getHeader().getNavigator();
          new MenuPicture (e, e.buildPresetMenu(), navigator, navigator.nameArea().getCentre(), MenuPicture::Opens::hanging);
      } },
    // the LFO 1 chip's menu over the two pages with the most destinations
    { "menu-chip-sound", [] (Editor& e)
      {
          e.setPage (MainPage::Sound);
          screens::settle (60);
          openChipMenu (e);
      } },
    { "menu-chip-fx", [] (Editor& e)
      {
          e.setPage (MainPage::Fx);
          screens::settle (60);
          openChipMenu (e);
      } },
});
} // namespace
