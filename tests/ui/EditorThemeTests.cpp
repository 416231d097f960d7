// Themes in the real editor: the theme it opens with, a built-in theme chosen in the settings panel
// restyling every component of every page, custom themes imported from files (and refused ones
// changing nothing), the themes folder, and the panel's choices coming back in the next editor.

#include "PaintProbe.h"
#include "support/EditorFixture.h"
#include "ui/BuiltInThemes.h"
#include "ui/ThemeFiles.h"
#include "ui/ThemeLayers.h"
#include "ui/ThemePalette.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/widgets/SectionFrame.h"

namespace editor_theme_tests
{

using namespace veskand;
using namespace veskand::test;
using ui::MainPage;
using ui::OverlayMode;

namespace
{
// Always eight digits with the alpha first, so a colour of zero alpha still shows it: 0x00FFFFFF
// reads "00FFFFFF", where toHexString alone would drop the leading zeros.
juce::String hex (juce::Colour c) { return juce::String::toHexString ((juce::int64) c.getARGB()).paddedLeft ('0', 8).toUpperCase(); }

// Gets a theme's colours by really applying it and reading the palette, then writes every entry
// back. Because the palette is the same afterwards, a call such as themeColoursEqual
// (capturePalette(), paletteOf (key)) gives one result whichever argument the compiler evaluates
// first. Only the palette entries are put back here.
ui::PaletteValues paletteOf (const char* key)
{
    // Must be taken before the theme is applied, as it is the only copy of the palette the caller
    // had.
    const auto before = ui::capturePalette();
    ui::applyBuiltInTheme (key);
    const auto values = ui::capturePalette();
    for (int i = 0; i < ui::paletteEntryCount; ++i)
        *ui::paletteEntry (i) = before[(size_t) i];
    return values;
}

// The entries a theme writes: the base roles, the source colours and the main control colours.
::testing::AssertionResult themeColoursEqual (const ui::PaletteValues& actual, const ui::PaletteValues& expected)
{
    // Entries 21 to 24 and those from 38 up are passed over, so a difference there goes
    // unreported. The first entry that differs ends the search and is the one named in the
    // failure.
    for (int i = 0; i < ui::paletteEntryCount; ++i)
        if ((i <= 20 || (i >= 25 && i <= 37)) && actual[(size_t) i] != expected[(size_t) i])
            return ::testing::AssertionFailure() << "entry " << i << " is " << hex (actual[(size_t) i]) << ", expected "
                                                 << hex (expected[(size_t) i]);
    return ::testing::AssertionSuccess();
}

// A copy of the library's current theme, keyed by role number. The refused-import test takes one
// before and one after each import and compares them whole, so a change to any single role shows.
std::map<int, juce::uint32> libraryColours()
{
    std::map<int, juce::uint32> colours;
    for (int r = 0; r < varrin::colourRoleCount; ++r)
        colours[r] = varrin::currentTheme().colour (static_cast<varrin::ColourRole> (r)).getARGB();
    return colours;
}

// Shared by all the tests here. What the editor says and which folders it reveals land in the two
// vectors, which add up across editors until a test clears them.
class EditorThemes : public EditorFixture
{
protected:
    // HOME is set before any editor is opened, so folders looked up through it lie in the test's
    // own home and not in that of whoever runs the tests. The themes folder test checks this for
    // the folder it reveals.
    EditorThemes() : EditorFixture() { home.set ("HOME", home.homeFolder().getFullPathName()); }

    // Use this instead of open() wherever a test looks at problems or revealed. The handlers
    // belong to the one editor, so they have to be set again after each reopening.
    ui::Editor& openCollectingProblems()
    {
        auto& e = open();
        // Set once open() has returned: something said while the editor was being built would miss
        // this handler, while a message posted for later reaches it as soon as messages are
        // pumped.
        e.showProblem = [this] (const juce::String& title, const juce::String& message) { problems.push_back ({ title, message }); };
        e.revealFolder = [this] (const juce::File& folder) { revealed.push_back (folder); };
        return e;
    }

    // An existing file of the same name is replaced. A failed write is recorded as a test failure,
    // but the file is still returned and the test goes on.
    juce::File scratchFile (const juce::String& name, const juce::String& text)
    {
        const auto file = home.homeFolder().getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    PaletteGuard guard;
    std::vector<std::pair<juce::String, juce::String>> problems;
    std::vector<juce::File> revealed;
};

// Names three colours and leaves the rest to the theme beneath. Six digits mean an opaque colour,
// so "#112233" is expected back as FF112233. Several tests also compare the stored text with this
// string, so the editor has to keep it character for character.
constexpr const char* tokenTheme = R"({"bg": {"ground": "#112233", "surface": "#1a2a3a"}, "text": {"primary": "#f0f0f0"}})";

// A library theme with the default colours but one, which passes every contrast check.
constexpr const char* libraryTheme = R"({"schema": "varrin.theme.v3", "colors": {"accent.live": "#ff8800"}})";
} // namespace

TEST_F (EditorThemes, TheStoredThemeOpensTheEditorAndOneThatCannotBeUsedGivesDarkInMemoryOnly)
{
    // 200000 open brackets against a limit of 32 levels: a reader that went one call deeper for
    // each bracket would be in danger of running out of stack before it could refuse the text.
    const auto deep = "{\"bg\": " + juce::String::repeatedString ("[", 200000) + "}";
    // name is what the settings hold and expectedName what the editor answers to; they differ when
    // the stored theme could not be used. check is a function because the palette has to be read
    // after the editor has opened, not while the table is built.
    struct Case
    {
        const char* what;
        juce::String name, json;
        const char* expectedName;
        std::function<::testing::AssertionResult()> check;
        const char* reported; // a part of what the editor says once it is open; empty for nothing
    };
    const auto isBuiltIn = [] (const char* key) { return [key] { return themeColoursEqual (ui::capturePalette(), paletteOf (key)); }; };
    const Case cases[] = {
        { "a built-in theme", "velvetReactor", {}, "velvetReactor", isBuiltIn ("velvetReactor"), "" },
        { "untitled", "untitled", {}, "untitled", isBuiltIn ("dark"), "" },
        { "custom tokens", "custom", tokenTheme, "custom",
          [] { return ui::ThemePalette::bgGround == juce::Colour (0xff112233) ? ::testing::AssertionSuccess()
                                                                               : ::testing::AssertionFailure() << hex (ui::ThemePalette::bgGround); }, "" },
        { "a custom library theme", "custom", libraryTheme, "custom",
          [] { return ui::ThemePalette::accentLive == juce::Colour (0xffff8800) ? ::testing::AssertionSuccess()
                                                                                 : ::testing::AssertionFailure() << hex (ui::ThemePalette::accentLive); }, "" },
        { "a library theme failing a contrast check", "custom",
          R"({"schema": "varrin.theme.v3", "colors": {"text.muted": "#555555"}})", "dark", isBuiltIn ("dark"), "text.muted on surface.base contrast" },
        { "custom without a stored theme", "custom", {}, "dark", isBuiltIn ("dark"), "No custom theme is stored." },
        { "custom text that is no theme", "custom", "[1, 2]", "dark", isBuiltIn ("dark"), "Theme JSON must be an object." },
        { "custom text that is no JSON", "custom", "{\"bg\": {\"ground\": \"#112233\"}\n", "dark", isBuiltIn ("dark"),
          "Theme JSON is not valid JSON: at line 2, column 1, the text ends inside an object." },
        { "custom nested past any theme", "custom", deep, "dark", isBuiltIn ("dark"), "nests arrays and objects more than 32 levels deep" },
        { "a key in other capitals", "Dark", {}, "dark", isBuiltIn ("dark"), "" },
        { "a key no theme has", "sunset", {}, "dark", isBuiltIn ("dark"), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts each case from a palette that no case expects, so an editor that applied nothing
        // could not pass on the colours left by the case before.
        ASSERT_TRUE (ui::applyBuiltInTheme ("emberCircuit"));
        // Clears the themeJson of the case before; otherwise the case of "custom" without a stored
        // theme could find one.
        settingsFile().deleteFile();
        if (c.json.isEmpty())
            writeSettings (settingsFile(), { { "themeName", c.name } });
        else
            writeSettings (settingsFile(), { { "themeName", c.name }, { "themeJson", c.json } });

        problems.clear();
        openCollectingProblems();
        EXPECT_EQ (editor->getThemeName(), c.expectedName);
        EXPECT_EQ (editor->getSettingsPanel().getThemeName(), c.expectedName);
        EXPECT_TRUE (c.check());
        EXPECT_EQ (stored ("themeName"), c.name) << "what was stored stays for a later editor";
        // The palette and the library's theme are separate stores of colour, so both have to be
        // compared: controls drawn by the library would keep old colours if only the palette had
        // changed.
        EXPECT_EQ (hex (varrin::themeColour (varrin::ColourRole::surfaceBase)), hex (ui::ThemePalette::bgGround))
            << "the library wears the palette's colours";
        EXPECT_EQ (hex (varrin::themeColour (varrin::ColourRole::textPrimary)), hex (ui::ThemePalette::textPrimary));

        // said after the editor opened, not while it was being built
        EXPECT_TRUE (problems.empty());
        // Runs the message loop so that a report the editor posted for itself can arrive. The
        // check just above shows that it had not been delivered during open().
        pumpMessages (20);
        if (juce::String (c.reported).isEmpty())
        {
            // problems[0] is evaluated only if the check fails, and then the vector has an
            // element.
            EXPECT_TRUE (problems.empty()) << problems[0].second;
        }
        else
        {
            // An ASSERT, as the lines below index the first element.
            ASSERT_EQ (problems.size(), 1u);
            EXPECT_EQ (problems[0].first, "Custom theme not used");
            EXPECT_TRUE (problems[0].second.startsWith ("The custom theme kept in the settings could not be used, so the editor opened with the Dark theme."))
                << problems[0].second;
            EXPECT_TRUE (problems[0].second.contains (c.reported)) << problems[0].second;
        }

        // once: the next editor of this process opens with the dark theme without a word
        close();
        // Nothing here rewrites the settings between the two openings, so the silence comes from
        // the editor having reported the theme already, not from the stored choice having become
        // usable.
        problems.clear();
        openCollectingProblems();
        pumpMessages (20);
        EXPECT_EQ (editor->getThemeName(), c.expectedName);
        EXPECT_TRUE (problems.empty());
        close();
    }
}

TEST_F (EditorThemes, AThemeChosenInThePanelIsAppliedStoredAndShown)
{
    // A custom theme is stored but no theme name, so the test can tell that choosing built-in
    // themes leaves the stored text alone.
    writeSettings (settingsFile(), { { "themeJson", tokenTheme } });
    auto& e = openCollectingProblems();
    auto& box = e.getSettingsPanel().getThemeBox();

    // key is the name the editor reports and stores, palette the theme whose colours it should
    // wear. They differ only for "untitled", which looks like dark.
    struct Case
    {
        int itemId;
        const char* key;
        const char* palette;
    };
    const Case cases[] = {
        { 3, "blueCurrent", "blueCurrent" }, { 5, "violetPhase", "violetPhase" }, { 6, "untitled", "dark" },
        { 2, "velvetReactor", "velvetReactor" },
    };
    for (const auto& c : cases)
    {
        // The synchronous notification runs the panel's handler before this call returns, so
        // everything below can be checked without pumping messages.
        box.setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_TRUE (themeColoursEqual (ui::capturePalette(), paletteOf (c.palette))) << c.key;
        EXPECT_EQ (e.getThemeName(), c.key);
        EXPECT_EQ (stored ("themeName"), c.key);
        EXPECT_EQ (stored ("themeJson"), tokenTheme) << "choosing a built-in theme keeps the custom one for later";
        EXPECT_EQ (hex (varrin::themeColour (varrin::ColourRole::surfaceBase)), hex (ui::ThemePalette::bgGround));
        EXPECT_EQ (box.getSelectedId(), c.itemId);
    }

    // a key no theme has is the dark theme
    e.getSettingsPanel().onThemeChosen ("");
    EXPECT_EQ (e.getThemeName(), "dark");
    EXPECT_EQ (stored ("themeName"), "dark");
    EXPECT_TRUE (themeColoursEqual (ui::capturePalette(), paletteOf ("dark")));
    EXPECT_TRUE (problems.empty());
}

// Each built-in theme applied while every page is open: every page and overlay then looks
// exactly as in an editor opened in that theme, and no component holds a colour that only the
// previous theme had.
TEST_F (EditorThemes, EveryComponentOfEveryPageFollowsEachBuiltInTheme)
{
    auto& e = open();
    const auto& themes = ui::builtInThemes();

    struct View
    {
        MainPage page;
        OverlayMode overlay;
        const char* name;
    };
    const View views[] = {
        { MainPage::Sound, OverlayMode::None, "Sound" },   { MainPage::Macros, OverlayMode::None, "Macros" },
        { MainPage::Pattern, OverlayMode::None, "Pattern" }, { MainPage::Fx, OverlayMode::None, "Fx" },
        { MainPage::Matrix, OverlayMode::None, "Matrix" }, { MainPage::Sound, OverlayMode::Browser, "browser" },
        { MainPage::Sound, OverlayMode::Settings, "settings" },
    };
    // Sets both the page and the overlay every time, so a view does not depend on the one shot
    // before it. Both editors go through the same steps, the tick included, and are drawn at scale
    // 1, which is what makes their pixels comparable.
    const auto shoot = [] (ui::Editor& editor, const View& v)
    {
        editor.setPage (v.page);
        editor.setOverlay (v.overlay);
        editor.tick();
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    };

    // the colours each component set for itself, and the frames' two
    const auto copiedColours = [] (juce::Component& root)
    {
        std::vector<std::pair<juce::Component*, juce::Colour>> found;
        // A std::function because the lambda has to call itself, which it does through the
        // reference it captures.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            const auto& props = c.getProperties();
            // JUCE keeps a colour given to setColour as a property of the component, its name
            // starting with "jcclr_" and its value the ARGB as an integer. Such a copy does not
            // follow the palette, so it goes stale unless it is set again. The cast through int64
            // to uint32 keeps the same 32 bits even when the stored integer is negative.
            for (int i = 0; i < props.size(); ++i)
                if (props.getName (i).toString().startsWith ("jcclr_"))
                    found.push_back ({ &c, juce::Colour ((juce::uint32) (juce::int64) props.getValueAt (i)) });
            // A frame's fill and border are asked for through its getters, so they are covered
            // without relying on the properties read above.
            if (auto* frame = dynamic_cast<varrin::widgets::SectionFrame*> (&c))
            {
                found.push_back ({ &c, frame->getFillColour() });
                found.push_back ({ &c, frame->getBorderColour() });
            }
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (root);
        return found;
    };
    // The alpha is dropped, so a theme colour that a component uses at another opacity is still
    // recognised as that theme's.
    const auto rgb = [] (juce::Colour c) { return c.getARGB() & 0xffffffu; };

    for (size_t t = 0; t < themes.size(); ++t)
    {
        // The size is added before 1 is taken away because the index is unsigned: for t = 0 this
        // gives the last theme instead of wrapping round to a huge number.
        const auto& previous = themes[(t + themes.size() - 1) % themes.size()];
        const auto& theme = themes[t];
        SCOPED_TRACE (juce::String (previous.key) + " -> " + theme.key);
        e.setPage (MainPage::Sound);
        // Item ids run one ahead of the index in builtInThemes(), since a combo box uses id 0 for
        // no selection.
        e.getSettingsPanel().getThemeBox().setSelectedId ((int) t + 1, juce::sendNotificationSync);
        ASSERT_EQ (e.getThemeName(), theme.key);

        // now is read from the live palette, so it also holds entries the theme itself does not
        // write. An entry for which the previous theme gives 0 is left out of before, or black
        // would count as one of its colours.
        std::set<juce::uint32> now, before;
        for (int i = 0; i < ui::paletteEntryCount; ++i)
        {
            now.insert (rgb (*ui::paletteEntry (i)));
            if (previous.argbForEntry (i) != 0)
                before.insert (rgb (juce::Colour (previous.argbForEntry (i))));
        }
        // A colour is stale only if the previous theme had it and the present palette does not.
        // One that both share, or a fixed one that neither has, passes.
        for (const auto& [component, colour] : copiedColours (e))
            EXPECT_FALSE (before.count (rgb (colour)) > 0 && now.count (rgb (colour)) == 0)
                << typeid (*component).name() << " \"" << component->getName() << "\" keeps " << hex (colour) << " of "
                << previous.key;

        for (const auto& view : views)
        {
            // Shot before the second editor is built, so that nothing done while opening that one
            // can repair the first. The fresh editor takes its theme from the stored choice, which
            // the dropdown has just written.
            const auto switched = shoot (e, view);
            ui::Editor fresh (processor);
            const auto opened = shoot (fresh, view);
            // Stops here if the sizes differ, as the loop below reads both images at the same
            // coordinates.
            ASSERT_EQ (switched.getBounds(), opened.getBounds());
            int differing = 0;
            juce::Point<int> first;
            // differing++ is reached only for a pixel that differs, so it counts every such pixel
            // while first keeps the earliest one in reading order.
            for (int y = 0; y < switched.getHeight(); ++y)
                for (int x = 0; x < switched.getWidth(); ++x)
                    if (switched.getPixelAt (x, y) != opened.getPixelAt (x, y) && differing++ == 0)
                        first = { x, y };
            EXPECT_EQ (differing, 0) << view.name << ": pixels unlike an editor opened in " << theme.key << ", the first at "
                                     << first.toString();
        }
    }
}

TEST_F (EditorThemes, AnImportedThemeBecomesTheCustomThemeAndOpensTheNextEditor)
{
    auto& e = openCollectingProblems();
    const auto file = scratchFile ("mine.json", tokenTheme);
    ASSERT_TRUE (e.importThemeFile (file));
    EXPECT_TRUE (problems.empty());
    EXPECT_EQ (hex (ui::ThemePalette::bgGround), "FF112233");
    EXPECT_EQ (hex (varrin::themeColour (varrin::ColourRole::surfaceBase)), "FF112233");
    EXPECT_EQ (e.getThemeName(), "custom");
    EXPECT_EQ (stored ("themeName"), "custom");
    EXPECT_EQ (stored ("themeJson"), tokenTheme);
    EXPECT_EQ (e.getSettingsPanel().getThemeBox().getText(), "Custom");
    // The custom theme has no item of its own in the dropdown: its name is shown as plain text,
    // with id 0 for no selection.
    EXPECT_EQ (e.getSettingsPanel().getThemeBox().getSelectedId(), 0);

    close();
    // The palette outlives the editor, so it is moved to another theme first. Otherwise the
    // reopened editor would seem to restore the colours even if it did nothing.
    ui::applyBuiltInTheme ("dark");
    open();
    EXPECT_EQ (hex (ui::ThemePalette::bgGround), "FF112233");
    EXPECT_EQ (editor->getThemeName(), "custom");

    // a theme of the library's form is installed as the library reads it
    ASSERT_TRUE (editor->importThemeJson (libraryTheme));
    EXPECT_EQ (hex (ui::ThemePalette::accentLive), "FFFF8800");
    EXPECT_EQ (hex (varrin::themeColour (varrin::ColourRole::accentLive)), "FFFF8800");
    // The text is stored as it was given, not written out again from the colours that were read.
    EXPECT_EQ (stored ("themeJson"), libraryTheme);
}

TEST_F (EditorThemes, AFileThatCannotBeUsedChangesNothingAndSaysWhy)
{
    // a file of two megabytes with nothing in it: sparse on the disk, never read
    const auto huge = home.homeFolder().getChildFile ("huge.json");
    {
        // One byte written at offset 2097151 gives a length of exactly 2097152, twice the limit of
        // 1 MB. The inner scope closes the stream, so the file has its full length before it is
        // imported.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (2 * 1024 * 1024 - 1));
        ASSERT_TRUE (out.writeByte ('}'));
    }
    ASSERT_TRUE (home.homeFolder().getChildFile ("folder.json").createDirectory());

    // file is a function, so each scratch file is written only when its case runs.
    struct Case
    {
        const char* what;
        std::function<juce::File()> file;
        const char* messagePart;
    };
    // The columns can be counted. The broken text is 27 characters long, 7 up to the inner brace,
    // 11 for the key and its space and 9 for the value, so it ends at column 28. In the nested
    // text the 33rd bracket, at column 33, is the first beyond 32 levels.
    const Case cases[] = {
        { "text that is no JSON", [&] { return scratchFile ("broken.json", "{\"bg\": {\"ground\": \"#112233\""); },
          "Theme JSON is not valid JSON: at line 1, column 28, the text ends inside an object." },
        { "a JSON array", [&] { return scratchFile ("array.json", "[{\"bg\": {}}]"); }, "must be an object" },
        { "an empty file", [&] { return scratchFile ("empty.json", " \n"); }, "Theme JSON is empty." },
        { "sections of the wrong kind", [&] { return scratchFile ("shape.json", R"({"bg": "#112233", "text": [1]})"); },
          "section \"bg\" must be an object of colours" },
        { "no section at all", [&] { return scratchFile ("none.json", R"({"name": "mine"})"); }, "token sections" },
        { "no colour a theme has", [&] { return scratchFile ("unknown.json", R"({"bg": {"floor": "#112233"}})"); },
          "names no colour of a Veskand theme" },
        { "no colour that can be used", [&] { return scratchFile ("unusable.json", R"({"bg": {"ground": "red"}})"); },
          "bg.ground: not a colour" },
        { "a library theme of nothing", [&] { return scratchFile ("nothing.json", R"({"schema": "varrin.theme.v3", "colors": {}})"); },
          "names no colour or surface of a Varrin theme" },
        { "library colours of the wrong kind", [&] { return scratchFile ("colors.json", R"({"schema": "varrin.theme.v3", "colors": "#fff"})"); },
          "\"colors\" must be an object" },
        { "a file of two megabytes", [&] { return huge; }, "may be at most 1 MB" },
        { "a folder", [&] { return home.homeFolder().getChildFile ("folder.json"); }, "could not be read" },
        { "a file that is gone", [&] { return home.homeFolder().getChildFile ("gone.json"); }, "could not be read" },
        { "a library theme with a colour that is no colour", [&] {
              // One bad colour refuses a theme of the library's form as a whole, while a token
              // theme drops the bad entries and keeps the rest, as
              // RefusedColoursAreNamedAndKeepTheirValues shows.
              return scratchFile ("library.json", R"({"schema": "varrin.theme.v3", "colors": {"text.primary": "#zzzzzz"}})"); },
          "Invalid colour role: text.primary" },
        { "a library theme with unreadable text", [&] {
              return scratchFile ("contrast.json", R"({"schema": "varrin.theme.v3", "colors": {"text.muted": "#555555"}})"); },
          "text.muted on surface.base contrast" },
        { "a library theme with see-through text", [&] {
              return scratchFile ("clear.json", R"({"schema": "varrin.theme.v3", "colors": {"text.primary": "#f7f5dd00"}})"); },
          "not opaque" },
        { "nesting no theme has", [&] { return scratchFile ("deep.json", juce::String::repeatedString ("[", 500000)); },
          "nests arrays and objects more than 32 levels deep, at line 1, column 33." },
    };

    // Stores a built-in choice as well as a custom text, so a refused import has both to spoil. A
    // file is refused only if neither changes.
    writeSettings (settingsFile(), { { "themeName", "emberCircuit" }, { "themeJson", tokenTheme } });
    auto& e = openCollectingProblems();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        problems.clear();
        // Three things are recorded before each import: the palette, the library's theme and the
        // whole settings file. They are taken anew for every case, so a change is blamed on the
        // case that made it.
        const auto palette = ui::capturePalette();
        const auto library = libraryColours();
        const auto settingsText = settingsFile().loadFileAsString();

        EXPECT_FALSE (e.importThemeFile (c.file()));
        ASSERT_EQ (problems.size(), 1u);
        EXPECT_EQ (problems[0].first, "Theme import failed");
        EXPECT_TRUE (problems[0].second.contains (c.messagePart)) << problems[0].second;
        EXPECT_TRUE (ui::capturePalette() == palette) << "the palette changed";
        EXPECT_EQ (libraryColours(), library) << "the library's theme changed";
        EXPECT_EQ (settingsFile().loadFileAsString(), settingsText) << "the stored choice changed";
        EXPECT_EQ (e.getThemeName(), "emberCircuit");
        // Id 4 is still emberCircuit, so the dropdown did not move to "Custom" either.
        EXPECT_EQ (e.getSettingsPanel().getThemeBox().getSelectedId(), 4);
    }
}

TEST_F (EditorThemes, RefusedColoursAreNamedAndKeepTheirValues)
{
    auto& e = openCollectingProblems();
    // Two usable colours among three that are refused, each for a different text: digits that are
    // not hexadecimal, eight digits beginning with 00, and five digits. The import as a whole
    // still succeeds.
    const auto text = juce::String (R"({"bg": {"ground": "#112233", "panel": "#0g0g0g"},)")
                      + R"( "text": {"primary": "#00ffffff", "secondary": "#c0c0c0"}, "accent": {"live": "#12345"}})";
    ASSERT_TRUE (e.importThemeFile (scratchFile ("partly.json", text)));

    // With no theme stored the editor opens in dark, so dark's values are what the refused entries
    // have to keep. Indices 3, 6 and 18 are the palette entries of bgPanel, textPrimary and
    // accentLive.
    const auto dark = paletteOf ("dark");
    EXPECT_EQ (hex (ui::ThemePalette::bgGround), "FF112233");
    EXPECT_EQ (hex (ui::ThemePalette::textSecondary), "FFC0C0C0");
    EXPECT_EQ (ui::ThemePalette::bgPanel, dark[3]);
    EXPECT_EQ (ui::ThemePalette::textPrimary, dark[6]);
    EXPECT_EQ (ui::ThemePalette::accentLive, dark[18]);
    EXPECT_EQ (stored ("themeName"), "custom");

    ASSERT_EQ (problems.size(), 1u);
    const auto& message = problems[0].second;
    for (const auto* key : { "bg.panel", "text.primary", "accent.live" })
        EXPECT_TRUE (message.contains (key)) << message;
    // The message lists only what was refused; naming an accepted colour would send the user
    // looking for a mistake that is not there.
    for (const auto* key : { "bg.ground", "text.secondary" })
        EXPECT_FALSE (message.contains (key)) << message;
}

TEST_F (EditorThemes, TheThemesFolderHoldsTheCurrentThemeWhichImportsAsTheSamePalette)
{
    writeSettings (settingsFile(), { { "themeName", "emberCircuit" } });
    auto& e = openCollectingProblems();
    // Changed straight in the palette, to a half transparent colour. The template therefore has to
    // be written from the live palette, alpha included, and not from the definition of the chosen
    // theme.
    ui::ThemePalette::controlValueBg = juce::Colour (0x80102030);
    const auto exported = ui::capturePalette();

    // triggerClick only posts the click, so the folder is revealed once messages have been pumped.
    e.getSettingsPanel().getThemesFolderButton().triggerClick();
    pumpMessages (50);
    ASSERT_EQ (revealed.size(), 1u);
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Veskand/Themes");
    EXPECT_EQ (revealed[0], folder);
    EXPECT_TRUE (revealed[0].isAChildOf (home.homeFolder())) << "the test's own home";
    const auto templateFile = folder.getChildFile ("custom-theme-template.json");
    ASSERT_TRUE (templateFile.existsAsFile());

    // Moves the palette away from what was exported, and controlValueBg by hand as well in case
    // the theme leaves that entry alone. The match below can then come only from the import.
    e.getSettingsPanel().getThemeBox().setSelectedId (1, juce::sendNotificationSync);
    ui::ThemePalette::controlValueBg = juce::Colours::red;
    ASSERT_TRUE (e.importThemeFile (templateFile));
    EXPECT_TRUE (problems.empty());
    const auto imported = ui::capturePalette();
    // Compares every entry, unlike themeColoursEqual, because a template has to carry the whole
    // palette.
    for (int i = 0; i < ui::paletteEntryCount; ++i)
        EXPECT_EQ (hex (imported[(size_t) i]), hex (exported[(size_t) i])) << "entry " << i;

    // the template is a snapshot of the first visit: later ones leave it alone
    const auto written = templateFile.loadFileAsString();
    // With another theme chosen, a template written again would hold other colours, so unchanged
    // text shows that it was left alone.
    e.getSettingsPanel().getThemeBox().setSelectedId (2, juce::sendNotificationSync);
    e.revealThemesFolder();
    EXPECT_EQ (templateFile.loadFileAsString(), written);
}

TEST_F (EditorThemes, ThemeFilesDroppedOnThePanelAreImportedOnlyTheFirstJson)
{
    auto& e = openCollectingProblems();
    auto& panel = e.getSettingsPanel();
    std::vector<juce::File> dropped;
    // Takes the place of the editor's own handler, so the paths in the table need not exist: the
    // panel picks a file by its name alone.
    panel.onThemeFileDropped = [&dropped] (const juce::File& f) { dropped.push_back (f); };

    struct Case
    {
        juce::StringArray files;
        bool interested;
        const char* imported; // file name, empty for none
    };
    // The extension counts in any capitals, and it has to be the last one: "b.JSON" is taken,
    // "g.json.txt" and a file called just "json" are not. With two themes in one drop the first
    // wins.
    const Case cases[] = {
        { { "/tmp/a.txt", "/tmp/b.JSON" }, true, "b.JSON" },
        { { "/tmp/c.json", "/tmp/d.json" }, true, "c.json" },
        { { "/tmp/e.txt", "/tmp/f.xml" }, false, "" },
        { { "/tmp/json", "/tmp/g.json.txt" }, false, "" },
    };
    for (const auto& c : cases)
    {
        dropped.clear();
        EXPECT_EQ (panel.isInterestedInFileDrag (c.files), c.interested) << c.files.joinIntoString (" ");
        // Called even when the panel showed no interest, as the drop itself must then also hand on
        // nothing.
        panel.filesDropped (c.files, 10, 10);
        if (juce::String (c.imported).isEmpty())
            EXPECT_TRUE (dropped.empty());
        else
            EXPECT_TRUE (dropped.size() == 1 && dropped[0].getFileName() == c.imported) << c.files.joinIntoString (" ");
    }

    // the editor's own handler imports what was dropped
    close();
    // A new editor brings back the handler that was replaced above.
    auto& again = openCollectingProblems();
    again.getSettingsPanel().filesDropped ({ "/nowhere/x.txt", scratchFile ("drop.json", tokenTheme).getFullPathName() }, 5, 5);
    EXPECT_EQ (hex (ui::ThemePalette::bgGround), "FF112233");
    EXPECT_EQ (again.getThemeName(), "custom");
}

TEST_F (EditorThemes, ScaleTooltipsAndThemeChosenInThePanelComeBackInTheNextEditor)
{
    auto& e = open();
    e.setOverlay (OverlayMode::Settings);
    auto& panel = e.getSettingsPanel();
    // Tab 2 stands for a scale of 1.25. Both clicks are posted and not run at once, so the pump
    // below has to come before anything is read.
    panel.getScaleTab (2).triggerClick();
    panel.getTooltipsOffTab().triggerClick();
    pumpMessages (50);
    // Notified asynchronously here, unlike in the other tests, so the choice takes effect during
    // the next pump.
    panel.getThemeBox().setSelectedId (5, juce::sendNotificationAsync);
    pumpMessages (50);
    // These are ASSERTs because the second half means nothing unless the choices were taken in the
    // first place.
    ASSERT_FLOAT_EQ (e.getDisplayScale(), 1.25f);
    ASSERT_FALSE (e.areTooltipsEnabled());
    ASSERT_EQ (e.getThemeName(), "violetPhase");
    close();

    // Leaves the palette in another theme, so violetPhase can only come back from the settings.
    ui::applyBuiltInTheme ("dark");
    auto& reopened = open();
    EXPECT_FLOAT_EQ (reopened.getDisplayScale(), 1.25f);
    // The scale has to reach the size of the editor and not just be remembered as a number: 1332
    // times 1.25 is 1665.
    EXPECT_EQ (reopened.getWidth(), 1665);
    EXPECT_FALSE (reopened.areTooltipsEnabled());
    EXPECT_EQ (reopened.getTooltipLayer(), nullptr);
    EXPECT_EQ (reopened.getThemeName(), "violetPhase");
    EXPECT_TRUE (themeColoursEqual (ui::capturePalette(), paletteOf ("violetPhase")));

    reopened.setOverlay (OverlayMode::Settings);
    auto& shown = reopened.getSettingsPanel();
    // Checks all four tabs, so a second tab left switched on beside the right one is also found.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (shown.getScaleTab (i).getToggleState(), i == 2) << "scale tab " << i;
    EXPECT_FALSE (shown.getTooltipsOnTab().getToggleState());
    EXPECT_TRUE (shown.getTooltipsOffTab().getToggleState());
    EXPECT_EQ (shown.getThemeBox().getText(), "Violet Phase");
}

} // namespace editor_theme_tests
namespace editor_theme_tests
{
// A dropdown makes its text box anew whenever its window, or anything around it, changes (the
// editor put in a host's window, say), with the look's dropdown text colour: that colour is the
// theme's too, or a light theme's dropdowns read white on white.
TEST_F (EditorThemes, EveryDropdownReadsInTheThemeAlsoOnceTheEditorIsInAWindow)
{
    // A light theme with dark control text, "#15201D", so a dropdown label left with a light
    // default colour fails the comparison.
    const char* light = R"({"bg": {"ground": "#E9ECE6", "surface": "#F6F7F2", "surface2": "#E2E7E0", "panel": "#FFFFFF"},
        "text": {"primary": "#15201D", "secondary": "#3A4A45", "tertiary": "#5B6B66", "disabled": "#9AA5A1"},
        "control": {"fill": "#EEF1EA", "fillActive": "#DCEBB8", "border": "#9AA8A2", "borderHover": "#5B6B66", "text": "#15201D", "value": "#2F4A00"}})";
    settingsFile().deleteFile();
    writeSettings (settingsFile(), { { "themeName", "custom" }, { "themeJson", light } });
    auto& e = openCollectingProblems();
    // A plain component stands in for the host's window: being added to it and taken out again
    // changes the parents above every dropdown.
    juce::Component window;

    // The expected colour is read from the palette at each call, so the same check holds after
    // another theme is chosen.
    const auto expectControlText = [&] (const char* when)
    {
        int boxes = 0;
        for (const auto page : { MainPage::Sound, MainPage::Macros, MainPage::Pattern, MainPage::Fx, MainPage::Matrix })
        {
            // Looks for labels that are direct children of a combo box, which is where JUCE puts
            // its text box, and finds them afresh on each call, since the earlier ones may have
            // been replaced.
            std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
            {
                for (auto* child : c.getChildren())
                {
                    if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                        for (auto* inside : box->getChildren())
                            if (auto* text = dynamic_cast<juce::Label*> (inside))
                            {
                                ++boxes;
                                EXPECT_EQ (hex (text->findColour (juce::Label::textColourId)), hex (ui::ThemePalette::controlText))
                                    << when << ": " << text->getText() << " on page " << (int) page;
                            }
                    walk (*child);
                }
            };
            // Pages are fetched from the workspace without being shown, so the dropdowns of hidden
            // pages have to be right as well.
            walk (*e.getWorkspace()->getPageComponent (page));
        }
        // Without a minimum, a walk that found no labels at all would pass. The count is taken
        // over all five pages together.
        EXPECT_GT (boxes, 10) << when;
    };

    expectControlText ("opened");
    window.addAndMakeVisible (e);
    expectControlText ("in a window");
    // Chosen while the editor sits in the window, so the labels made on entering it have to follow
    // the new theme too.
    e.chooseBuiltInTheme ("velvetReactor");
    expectControlText ("another theme chosen");
    window.removeChildComponent (&e);
    expectControlText ("out of the window");
}
} // namespace editor_theme_tests
