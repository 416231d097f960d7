// The header and the footer in their states, and their menus open: the workflow and preset menus
// and a source chip's assign menu.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/StatusFooter.h"
#include "ui/widgets/SourceChip.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;

// A pop-up menu painted with the editor's look-and-feel, as the menu window paints itself, over
// the place where it opens.
class MenuPicture : public screens::CanvasPicture
{
public:
    // A menu taller than maxHeight (0: no limit) is laid out in columns of equal item counts, as
    // the menu window does on a screen of that height.
    MenuPicture (Editor& e, juce::PopupMenu m, juce::Point<int> topLeft, int highlightedRow, int maxHeight = 0)
        : screens::CanvasPicture (e), menu (std::move (m)), highlighted (highlightedRow)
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
        const auto room = maxHeight > 2 * border ? maxHeight - 2 * border : 0;
        const auto columns = room > 0 ? juce::jmax (1, (total + room - 1) / room) : 1;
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
        showOnCanvas ({ topLeft.x, topLeft.y, width + 2 * border, height + 2 * border });
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = editor.getLookAndFeel();
        const auto options = juce::PopupMenu::Options();
        lf.drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), options);
        size_t i = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
            lf.drawPopupMenuItemWithOptions (g, rows[i], (int) i == highlighted, it.getItem(), options);
    }

private:
    juce::PopupMenu menu;
    std::vector<juce::Rectangle<int>> rows;
    int border = 0;
    int highlighted = -1;
};

// A source chip's assign menu as activation builds it, opening upwards from the chip in columns
// where it is taller than the canvas leaves room for.
void openChipMenu (Editor& e, veskand::ui::widgets::SourceChip& chip)
{
    constexpr int margin = 12;
    auto& canvas = e.getCanvas();
    auto* picture = new MenuPicture (e, chip.buildAssignMenu().menu, {}, -1, canvas.getHeight() - 2 * margin);
    const auto at = canvas.getLocalArea (&chip, chip.getLocalBounds());
    picture->setTopLeftPosition (juce::jmin (at.getX(), canvas.getWidth() - margin - picture->getWidth()),
                                 juce::jmax (margin, at.getY() - picture->getHeight()));
}

juce::Point<int> belowInCanvas (Editor& e, juce::Component& c)
{
    return e.getCanvas().getLocalPoint (&c, juce::Point<int> (0, c.getHeight()));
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
          new MenuPicture (e, e.buildWorkflowMenu(), belowInCanvas (e, button) + juce::Point<int> (22, -22), 0);
      } },
    { "menu-preset", [] (Editor& e)
      {
          auto& navigator = e.getHeader().getNavigator();
          new MenuPicture (e, e.buildPresetMenu(), belowInCanvas (e, navigator), 0);
      } },
    // the LFO 1 chip's menu over the two pages with the most destinations
    { "menu-chip-sound", [] (Editor& e)
      {
          e.setPage (MainPage::Sound);
          screens::settle (60);
          openChipMenu (e, e.getFooter().getSourceChip (0));
      } },
    { "menu-chip-fx", [] (Editor& e)
      {
          e.setPage (MainPage::Fx);
          screens::settle (60);
          openChipMenu (e, e.getFooter().getSourceChip (0));
      } },
});
} // namespace
