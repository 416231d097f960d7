// The settings panel on its own: where its parts sit in the editor's 420 x 636 place, what each
// part reports when used, and what the editor's three setters make it show.

#include "PaintProbe.h"
#include "ui/BuiltInThemes.h"
#include "ui/SettingsPanel.h"
#include "ui/ThemePalette.h"

using veskand::ui::widgets::SettingsPanel;
using P = veskand::ui::ThemePalette;

namespace
{
// Builds a panel at the size the editor gives it, then works it from both sides: clicks and box
// choices have to come out through its callbacks, and values set by the editor have to show
// without coming back out. Parts are reached through the panel's getters, so the tests compare
// live components with tables of bounds, texts and states. The palette is static state shared with
// the rest of the program, and the last test overwrites one of its entries.
class SettingsPanelTest : public ::testing::Test
{
protected:
    SettingsPanelTest() { panel.setBounds (0, 0, 420, 636); }

    // Button clicks are delivered through the message loop.
    void click (juce::Button& button)
    {
        button.triggerClick();
        // triggerClick posts the click and returns before any handler has run. These 20 ms let it
        // arrive, so a caller can check the result on its next line.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // Declared before the panel, so it is built first and destroyed last, also when an ASSERT
    // leaves a test early.
    veskand::test::PaletteGuard guard;
    SettingsPanel panel;
};
} // namespace

TEST_F (SettingsPanelTest, PartsSitWhereTheLayoutPutsThem)
{
    struct Case
    {
        const char* what;
        juce::Component& part;
        juce::Rectangle<int> bounds;
    };
    // The rows share a margin of 16, which leaves 420 - 2 * 16 = 388. Four scale tabs of 94 with
    // gaps of 4 fill it (376 + 12), so tab 3 starts at 16 + 3 * 98 = 310. Two tooltip tabs of 192
    // and one gap do the same, as do import and themes folder: 256 + 4 + 128.
    const Case cases[] = {
        { "close button", panel.getCloseButton(), { 360, 16, 44, 44 } },
        { "75% tab", panel.getScaleTab (0), { 16, 150, 94, 44 } },
        { "100% tab", panel.getScaleTab (1), { 114, 150, 94, 44 } },
        { "150% tab", panel.getScaleTab (3), { 310, 150, 94, 44 } },
        { "tooltips on", panel.getTooltipsOnTab(), { 16, 224, 192, 44 } },
        { "tooltips off", panel.getTooltipsOffTab(), { 212, 224, 192, 44 } },
        { "theme box", panel.getThemeBox(), { 16, 344, 388, 44 } },
        { "import", panel.getImportButton(), { 16, 396, 256, 44 } },
        { "themes folder", panel.getThemesFolderButton(), { 276, 396, 128, 44 } },
        { "user presets", panel.getUserPresetsButton(), { 16, 508, 388, 44 } },
        { "version", panel.getVersionLabel(), { 16, 598, 190, 22 } },
        { "framework", panel.getFrameworkLabel(), { 214, 598, 190, 22 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.part.getBounds(), c.bounds) << c.what;
    // Each divider lies in the space between two groups: 284 is 16 below the tooltip tabs, which
    // end at 224 + 44 = 268, and 448 is 8 below the import row, which ends at 440.
    EXPECT_EQ (panel.getDividers(), juce::Array<int> ({ 90, 284, 448, 560 }));
}

TEST_F (SettingsPanelTest, ASmallPanelKeepsEveryPartInsideIt)
{
    for (const auto size : { juce::Point<int> { 420, 300 }, { 120, 636 }, { 20, 20 }, { 0, 0 } })
    {
        panel.setSize (size.x, size.y);
        // A part that finds no room may shrink to nothing, wherever it then lies, but one that
        // still has an area must lie wholly inside.
        for (auto* child : panel.getChildren())
            EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty())
                << size.toString() << ": " << child->getTitle() << " at " << child->getBounds().toString();
    }
}

TEST_F (SettingsPanelTest, EachPartReportsThroughItsCallback)
{
    // The callbacks hold this local by reference while the panel is a member and outlives it, so
    // nothing may fire them after the test body.
    juce::StringArray heard;
    panel.onClose = [&] { heard.add ("close"); };
    panel.onScaleChosen = [&] (float s) { heard.add ("scale " + juce::String (s)); };
    panel.onTooltipsChosen = [&] (bool on) { heard.add (on ? "tooltips on" : "tooltips off"); };
    panel.onRevealUserPresets = [&] { heard.add ("user presets"); };
    panel.onThemeChosen = [&] (const juce::String& key) { heard.add ("theme " + key); };
    panel.onImportTheme = [&] { heard.add ("import"); };
    panel.onRevealThemes = [&] { heard.add ("themes folder"); };

    struct Case
    {
        std::function<void()> act;
        const char* heard;
    };
    // The order matters. A tooltip tab that is already on reports again when clicked, but a combo
    // box notifies on a change of id alone, so choosing theme 1 a second time is expected to be
    // silent.
    const Case cases[] = {
        { [&] { click (panel.getCloseButton()); }, "close" },
        { [&] { click (panel.getScaleTab (0)); }, "scale 0.75" },
        { [&] { click (panel.getScaleTab (3)); }, "scale 1.5" },
        { [&] { click (panel.getTooltipsOffTab()); }, "tooltips off" },
        { [&] { click (panel.getTooltipsOnTab()); }, "tooltips on" },
        { [&] { click (panel.getTooltipsOnTab()); }, "tooltips on" },
        { [&] { click (panel.getUserPresetsButton()); }, "user presets" },
        { [&] { click (panel.getImportButton()); }, "import" },
        { [&] { click (panel.getThemesFolderButton()); }, "themes folder" },
        { [&] { panel.getThemeBox().setSelectedId (6, juce::sendNotificationSync); }, "theme untitled" },
        { [&] { panel.getThemeBox().setSelectedId (4, juce::sendNotificationSync); }, "theme emberCircuit" },
        { [&] { panel.getThemeBox().setSelectedId (1, juce::sendNotificationSync); }, "theme dark" },
        { [&] { panel.getThemeBox().setSelectedId (1, juce::sendNotificationSync); }, "" },
    };
    for (const auto& c : cases)
    {
        // The cases share one list. Emptied before each act and joined afterwards, it also shows a
        // report made twice or by the wrong part, such as "close|close".
        heard.clear();
        c.act();
        EXPECT_EQ (heard.joinIntoString ("|"), c.heard);
    }

    // a scale tab shows what the editor reports back, not the click itself
    panel.setScale (1.0f);
    // The callback installed above just notes the 1.5 and does not call setScale, so tab 1 has to
    // stay on. An editor that accepts a scale must pass it back for its tab to light.
    click (panel.getScaleTab (3));
    EXPECT_TRUE (panel.getScaleTab (1).getToggleState());
    EXPECT_FALSE (panel.getScaleTab (3).getToggleState());
    // the tooltip tabs switch themselves
    click (panel.getTooltipsOffTab());
    EXPECT_TRUE (panel.getTooltipsOffTab().getToggleState());
    EXPECT_FALSE (panel.getTooltipsOnTab().getToggleState());

    // nothing installed: nothing happens
    SettingsPanel bare;
    // Calling an empty std::function throws, so the panel has to test a callback before using it.
    // Getting through these two lines is the whole check.
    click (bare.getCloseButton());
    bare.getThemeBox().setSelectedId (2, juce::sendNotificationSync);
}

TEST_F (SettingsPanelTest, TheSettersShowTheirValueWithoutReportingIt)
{
    auto reported = 0;
    panel.onScaleChosen = [&] (float) { ++reported; };
    panel.onTooltipsChosen = [&] (bool) { ++reported; };
    panel.onThemeChosen = [&] (const juce::String&) { ++reported; };

    struct ScaleCase
    {
        float scale;
        int on; // index of the tab on, -1 for none
    };
    // The tabs stand for 0.75, 1, 1.25 and 1.5, and a scale between or beyond them lights none.
    // 1.5f + 1e-7f rounds to the next float above 1.5, about 1.00000008 times as large, so an
    // exact comparison would leave tab 3 off. The closing 2.0 shows that a tab already on goes off
    // again.
    for (const auto& c : { ScaleCase { 1.1f, -1 }, { 1.25f, 2 }, { 0.75f, 0 }, { 1.5f, 3 }, { 1.5f + 1e-7f, 3 }, { 2.0f, -1 } })
    {
        panel.setScale (c.scale);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (panel.getScaleTab (i).getToggleState(), i == c.on) << "scale " << c.scale << ", tab " << i;
    }

    struct ThemeCase
    {
        const char* name;
        int selected;
        const char* shown;
    };
    // Ids are places in the list counted from 1, and 0 means no item is selected. "custom" is not
    // in the list, yet its name is shown as text. "Dark" comes straight after it to show that keys
    // are matched by case and that an unknown key clears the text left behind.
    const ThemeCase themes[] = {
        { "violetPhase", 5, "Violet Phase" }, { "custom", 0, "Custom" }, { "Dark", 0, "" }, { "dark", 1, "Dark" },
        { "untitled", 6, "Untitled" }, { "", 0, "" },
    };
    for (const auto& c : themes)
    {
        panel.setThemeName (c.name);
        EXPECT_EQ (panel.getThemeBox().getSelectedId(), c.selected) << c.name;
        EXPECT_EQ (panel.getThemeBox().getText(), c.shown) << c.name;
    }

    panel.setTooltipsShown (false);
    EXPECT_FALSE (panel.getTooltipsOnTab().getToggleState());
    EXPECT_TRUE (panel.getTooltipsOffTab().getToggleState());
    // A notification sent asynchronously would still be queued here, and the count would be 0 too
    // early. The loop gives it time to arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (reported, 0);
}

TEST_F (SettingsPanelTest, TheThemeBoxListsTheBuiltInThemesInOrder)
{
    auto& box = panel.getThemeBox();
    ASSERT_EQ (box.getNumItems(), veskand::ui::builtInThemeCount);
    // The loop reads one name per box item, so a theme added to the built-in ones needs its name
    // here, at the same place.
    const char* names[] = { "Dark", "Velvet Reactor", "Blue Current", "Ember Circuit", "Violet Phase", "Untitled" };
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        EXPECT_EQ (box.getItemText (i), names[i]);
        // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
        EXPECT_EQ (box.getItemId (i), i + 1);
    }
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Theme");
    EXPECT_EQ (box.getTooltip(), "Editor colour theme");
}

TEST_F (SettingsPanelTest, LabelsNameTheirRoleAndLetClicksThrough)
{
    struct Case
    {
        juce::Label& label;
        const char* text;
        const char* role;
    };
    const Case cases[] = {
        { panel.getVersionLabel(), "Veskand 0.3.0", "text.tertiary" },
        { panel.getFrameworkLabel(), "", "text.tertiary" },
    };
    for (const auto& c : cases)
    {
        // An empty text in the table means "not compared here": the framework label shows the
        // version of JUCE it is built with, which is checked after the loop.
        if (juce::String (c.text).isNotEmpty())
            EXPECT_EQ (c.label.getText(), c.text);
        EXPECT_EQ (c.label.getProperties()["veskand.theme.label"].toString(), c.role);
        // Both start as true, so the check below passes only if the label reports false for itself
        // and for its children.
        bool self = true, children = true;
        c.label.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << "a label lets clicks through to the panel";
    }
    EXPECT_EQ (panel.getFrameworkLabel().getText(), juce::SystemStats::getJUCEVersion());
}

TEST_F (SettingsPanelTest, ThePanelPaintsItselfInThePalettesColours)
{
    const auto paint = [this]
    {
        // Calls the panel's own paint, which leaves its children out, so the pixels sampled below
        // can't come from a button or label.
        return veskand::test::paintInto (420, 636, [this] (juce::Graphics& g) { panel.paint (g); });
    };
    auto image = paint();
    EXPECT_TRUE (veskand::test::coloursMatch (image.getPixelAt (0, 300), P::accentModRing)) << "the accent bar";
    EXPECT_TRUE (veskand::test::coloursMatch (image.getPixelAt (419, 300), P::borderHair)) << "the right edge";
    EXPECT_TRUE (image.getPixelAt (0, 0).isOpaque()) << "an opaque panel paints its corners";

    // the divider is the hairline over the body, and the body follows the palette
    const auto body = image.getPixelAt (200, 200);
    const auto divider = image.getPixelAt (200, 90);
    EXPECT_NE (body, divider);
    // Written straight into the palette, with no call that tells the panel. The new red is 0x80,
    // or 128, so a reading above 100 shows that the colour was fetched during this paint and not
    // kept from before.
    P::bgSurface = juce::Colour (0xff802020);
    image = paint();
    EXPECT_GT (image.getPixelAt (200, 200).getRed(), 100) << "the body takes the surface colour at paint time";
}
