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

// A pop-up menu painted with the editor's look-and-feel, as the menu window paints itself, where a
// click opens it: beside the click, with the canvas as the screen.
class MenuPicture : public screens::CanvasPicture
{
public:
    // A menu taller than the canvas leaves room for is laid out in columns of equal item counts,
    // as the menu window does on a screen of that height.
    MenuPicture (Editor& e, juce::PopupMenu m, juce::Component& clicked, juce::Point<int> at)
        : screens::CanvasPicture (e), menu (std::move (m))
    {
        auto& lf = editor.getLookAndFeel();
        const auto options = juce::PopupMenu::Options();
        border = lf.getPopupMenuBorderSizeWithOptions (options);
        std::vector<juce::Point<int>> sizes;
        int total = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, -1, w, h, options);
            sizes.push_back ({ w, h });
            total += h;
        }
        auto& canvas = editor.getCanvas();
        const auto room = canvas.getHeight() - 2 * margin - 2 * border;
        const auto columns = juce::jmax (1, (total + room - 1) / room);
        const auto perColumn = juce::jmax (1, ((int) sizes.size() + columns - 1) / columns);
        int x = border, width = 0, height = 0;
        for (size_t first = 0; first < sizes.size(); first += (size_t) perColumn)
        {
            const auto last = juce::jmin (sizes.size(), first + (size_t) perColumn);
            int columnWidth = 0, y = border;
            for (auto i = first; i < last; ++i)
                columnWidth = juce::jmax (columnWidth, sizes[i].x);
            for (auto i = first; i < last; ++i)
            {
                rows.push_back ({ x, y, columnWidth, sizes[i].y });
                y += sizes[i].y;
            }
            x += columnWidth;
            width = x - border;
            height = juce::jmax (height, y - border);
        }
        showOnCanvas (placeBeside (canvas.getLocalPoint (&clicked, at), { width + 2 * border, height + 2 * border }));
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = editor.getLookAndFeel();
        const auto options = juce::PopupMenu::Options();
        lf.drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), options);
        size_t i = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
            lf.drawPopupMenuItemWithOptions (g, rows[i], false, it.getItem(), options); // the pointer is beside it
    }

private:
    static constexpr int margin = 12;

    // As the menu window places itself beside the area the click gives it: on the area's right in
    // the canvas's left half (else on its left), from the click down in the upper half (else up to
    // it), inside the canvas.
    juce::Rectangle<int> placeBeside (juce::Point<int> click, juce::Point<int> size) const
    {
        const auto canvas = editor.getCanvas().getLocalBounds().reduced (margin);
        const auto area = varrin::widgets::menuPlaceBeside (click);
        const auto x = area.getCentreX() < canvas.getCentreX() ? area.getRight() : area.getX() - size.x;
        const auto y = area.getCentreY() < canvas.getCentreY() ? area.getY() - border : area.getBottom() - size.y + border;
        return juce::Rectangle<int> (x, y, size.x, size.y).constrainedWithin (canvas);
    }

    juce::PopupMenu menu;
    std::vector<juce::Rectangle<int>> rows;
    int border = 0;
};

// The LFO 1 chip's assign menu as a click on the chip opens it.
void openChipMenu (Editor& e)
{
    auto& chip = e.getFooter().getSourceChip (0);
    new MenuPicture (e, chip.buildAssignMenu().menu, chip, chip.getLocalBounds().getCentre());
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
          new MenuPicture (e, e.buildWorkflowMenu(), button, button.getLocalBounds().getCentre());
      } },
    { "menu-preset", [] (Editor& e)
      {
          auto& navigator = e.getHeader().getNavigator();
          new MenuPicture (e, e.buildPresetMenu(), navigator, navigator.nameArea().getCentre());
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
