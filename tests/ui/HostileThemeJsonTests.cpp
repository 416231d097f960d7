// Crafted and damaged theme files through the real editor, both ways a theme text reaches it: a
// file the user imports, and the custom theme kept in the settings file, read at every opening.
// Whatever the text, nothing crashes, the user is told what is wrong and where, the theme in use
// stays and the settings file keeps its bytes.

#include "PaintProbe.h"
#include "support/EditorFixture.h"
#include "ui/BuiltInThemes.h"
#include "ui/ThemeFiles.h"
#include "ui/ThemePalette.h"

namespace hostile_theme_json_tests
{
using namespace veskand;
using namespace veskand::test;

namespace
{
juce::String repeated (juce::StringRef text, int times) { return juce::String::repeatedString (text, times); }

// Everything of the library's current theme a theme file could change.
juce::String libraryThemeState()
{
    const auto& theme = varrin::currentTheme();
    juce::String state;
    for (int r = 0; r < varrin::colourRoleCount; ++r)
        state << juce::String::toHexString ((juce::int64) theme.colour (static_cast<varrin::ColourRole> (r)).getARGB()) << " ";
    for (int s = 0; s < varrin::surfaceRoleCount; ++s)
    {
        const auto recipe = theme.surface (static_cast<varrin::SurfaceRole> (s));
        state << (int) recipe.fill << "," << (int) recipe.border << "," << (int) recipe.shadow << "," << recipe.radius << ","
              << recipe.stroke << "," << recipe.topLift << "," << recipe.bottomShade << "," << recipe.midPoint << ","
              << recipe.highlightAlpha << "," << (int) recipe.recessed << " ";
    }
    return state;
}

struct Hostile
{
    juce::String what, text;
    const char* message; // a part of what the user is told
};

// Real theme files, each cut at every tenth of its length: none of the pieces is a whole JSON text.
std::vector<Hostile> truncations()
{
    // the template the themes folder gets, of the theme in use: one line
    const auto tokens = ui::exportCustomTheme();

    // a library theme with surfaces, written over many lines
    auto* colours = new juce::DynamicObject();
    for (int r = 0; r < varrin::colourRoleCount; ++r)
    {
        const auto role = static_cast<varrin::ColourRole> (r);
        colours->setProperty (varrin::colourRoleKey (role), "#" + varrin::defaultTheme().colour (role).toDisplayString (false));
    }
    auto* card = new juce::DynamicObject();
    card->setProperty ("radius", 8);
    card->setProperty ("shadow", "md");
    auto* surfaces = new juce::DynamicObject();
    surfaces->setProperty ("surface.card", juce::var (card));
    auto* root = new juce::DynamicObject();
    root->setProperty ("schema", "varrin.theme.v3");
    root->setProperty ("colors", juce::var (colours));
    root->setProperty ("surfaces", juce::var (surfaces));
    const auto library = juce::JSON::toString (juce::var (root), false);

    std::vector<Hostile> cut;
    for (const auto& [name, text] : { std::pair { "the template", tokens }, std::pair { "a library theme", library } })
        for (int tenth = 1; tenth <= 9; ++tenth)
            cut.push_back ({ juce::String (name) + " cut at " + juce::String (tenth) + "/10", text.substring (0, text.length() * tenth / 10),
                             "Theme JSON is not valid JSON: at line " });
    return cut;
}

std::vector<Hostile> craftedTexts()
{
    const auto deep = 200000;
    // clang-format off
    std::vector<Hostile> texts {
        // nesting that a check of double quotes alone would miss
        { "a double quote in single quotes, then brackets", "{\"bg\": ['\"', " + repeated ("[", deep),                  "nests arrays and objects more than 32 levels deep, at line 1, column 44." },
        { "brackets in double quotes, then brackets",       "{\"bg\": {\"ground\": \"[[[[\"}, \"x\": " + repeated ("[", deep), "nests arrays and objects more than 32 levels deep" },
        { "a single quote in double quotes, then brackets", "{\"bg\": [\"'\", " + repeated ("[", deep),                 "nests arrays and objects more than 32 levels deep" },
        { "an escaped quote, then brackets",                "{\"a\": \"\\\"\", \"b\": " + repeated ("[", deep),           "nests arrays and objects more than 32 levels deep" },
        { "an escaped backslash, then brackets",            "{\"a\": '\\\\', \"b\": " + repeated ("{\"c\": ", deep / 2),  "nests arrays and objects more than 32 levels deep" },
        { "a quote as \\u0022, then brackets",              "{\"a\": \"\\u0022\", \"b\": " + repeated ("[", deep),        "nests arrays and objects more than 32 levels deep" },
        { "objects very deep",                              repeated ("{\"bg\": ", deep / 2),                                 "nests arrays and objects more than 32 levels deep" },
        { "a comment JUCE does not know",                   "{\"bg\": {} /* \" */, \"x\": " + repeated ("[", deep),       "Theme JSON is not valid JSON: at line 1, column 11, expected ',' or '}'." },
        { "brackets in a string never closed",              "{\"bg\": \"" + repeated ("[", deep),                         "a string is not closed" },
        // huge counts and lengths
        { "a hundred thousand names",                       "{" + repeated ("\"k\": 0, ", 100000) + "\"bg\": {}}",        "holds more than 1024 member names" },
        { "names spread over many sections",                "{\"x\": [" + repeated ("{\"k\": 1}, ", 2000) + "{}]}",       "holds more than 1024 member names" },
        { "a colour of nine hundred thousand characters",   "{\"bg\": {\"ground\": \"" + repeated ("1", 900000) + "\"}}", "bg.ground: not a colour" },
        { "a number JUCE would overflow on",                "{\"bg\": {\"ground\": 12345678901234567890123}}",          "a number has more digits than can be read" },
        { "an exponent JUCE would overflow on",             "{\"bg\": {\"ground\": 1e99999999999}}",                    "a number's exponent has more digits than can be read" },
        { "a minus at the very end",                        "{\"bg\": {\"ground\": -",                                  "expected a digit after '-'" },
        { "a bad \\u escape",                               "{\"bg\": {\"ground\": \"\\u12\"}}",                        "a \\u escape needs four hexadecimal digits" },
        { "a \\u0000 in a string",                          "{\"bg\": {\"ground\": \"\\u0000\"}}",                      "a string holds the character \\u0000" },
        // wrong types
        { "a string for the root",                          "\"bg\"",                                                    "expected '{' or '[' at the start" },
        { "an array for the root",                          "[{\"bg\": {\"ground\": \"#112233\"}}]",                     "Theme JSON must be an object." },
        { "a number for a section",                         "{\"bg\": 5, \"text\": {\"primary\": \"#ffffff\"}}",         "section \"bg\" must be an object of colours" },
        { "an array for a section",                         "{\"text\": [\"#ffffff\"]}",                                 "section \"text\" must be an object of colours" },
        { "true for every colour",                          "{\"bg\": {\"ground\": true, \"panel\": false}}",            "holds no colour that could be used" },
        { "an object with no section",                      "{\"colours\": {\"bg\": \"#112233\"}}",                      "token sections" },
        { "library colours as an array",                    "{\"schema\": \"varrin.theme.v3\", \"colors\": [1]}",        "\"colors\" must be an object" },
        { "a library surface that is a number",             "{\"schema\": \"varrin.theme.v3\", \"surfaces\": {\"surface.card\": 3}}", "surface \"surface.card\" must be an object" },
        { "library surfaces as a text",                     "{\"schema\": \"varrin.theme.v3\", \"surfaces\": \"round\"}", "\"surfaces\" must be an object" },
        { "a library theme naming nothing",                 "{\"schema\": \"varrin.theme.v2\", \"colors\": {\"text\": \"#fff\"}}", "names no colour or surface" },
        { "a flat theme of no readable colour",             "{\"bgGround\": 5, \"accentPrimary\": \"red\"}",            "Theme v1 holds no colour that could be read" },
        // themes whose every character the settings file writes as an escape of its own
        { "40,000 tabs between the sections",               "{\"bg\": {\"ground\": \"#112233\"}" + repeated ("\t", 40000) + "}", "cannot be kept in the settings file" },
        { "20,000 escaped quotes in a string",              "{\"bg\": {\"ground\": \"#112233\"}, \"note\": \"" + repeated ("\\\"", 20000) + "\"}", "cannot be kept in the settings file" },
        { "a name of 24,000 characters beyond ASCII",       "{\"bg\": {\"ground\": \"#112233\"}, \"name\": \"" + repeated (juce::String::fromUTF8 ("\xe4\xb8\xad"), 24000) + "\"}", "cannot be kept in the settings file" },
    };
    // clang-format on
    for (auto& t : truncations())
        texts.push_back (std::move (t));
    return texts;
}

class HostileThemeJson : public EditorFixture
{
protected:
    HostileThemeJson() { home.set ("HOME", home.homeFolder().getFullPathName()); }

    ui::Editor& openCollectingProblems()
    {
        auto& e = open();
        e.showProblem = [this] (const juce::String& title, const juce::String& message) { problems.push_back ({ title, message }); };
        return e;
    }

    PaletteGuard guard;
    std::vector<std::pair<juce::String, juce::String>> problems;
};
} // namespace

TEST_F (HostileThemeJson, AnImportedFileIsRefusedWithItsReasonAndChangesNothing)
{
    writeSettings (settingsFile(), { { "themeName", "emberCircuit" },
                                     { "themeJson", R"({"bg": {"ground": "#112233"}})" },
                                     { "fav_factory:init_clean.xml", true } });
    auto& e = openCollectingProblems();
    const auto file = home.homeFolder().getChildFile ("hostile.json");

    for (const auto& c : craftedTexts())
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithText (c.text));
        problems.clear();
        const auto palette = ui::capturePalette();
        const auto library = libraryThemeState();
        juce::MemoryBlock settingsBefore;
        ASSERT_TRUE (settingsFile().loadFileAsData (settingsBefore));

        EXPECT_FALSE (e.importThemeFile (file));
        ASSERT_EQ (problems.size(), 1u);
        EXPECT_EQ (problems[0].first, "Theme import failed");
        EXPECT_TRUE (problems[0].second.contains (c.message)) << problems[0].second.substring (0, 300);
        EXPECT_TRUE (ui::capturePalette() == palette) << "the palette changed";
        EXPECT_EQ (libraryThemeState(), library) << "the library's theme changed";
        juce::MemoryBlock settingsAfter;
        ASSERT_TRUE (settingsFile().loadFileAsData (settingsAfter));
        EXPECT_TRUE (settingsAfter == settingsBefore) << "the settings file changed";
        EXPECT_EQ (e.getThemeName(), "emberCircuit");
    }

    // a file with a nul byte inside is read up to it, and what is left is no whole text
    const char withNul[] = "{\"bg\": {\"ground\": \"#112233\"}\0}";
    ASSERT_TRUE (file.replaceWithData (withNul, sizeof (withNul) - 1));
    problems.clear();
    EXPECT_FALSE (e.importThemeFile (file));
    ASSERT_EQ (problems.size(), 1u);
    EXPECT_TRUE (problems[0].second.contains ("the text ends inside an object")) << problems[0].second;
}

// Texts of each family kept as the custom theme (the stored text takes the same road as an
// imported one from there on): the editor opens with the dark theme, says why once it is open, and
// leaves the settings file as it found it for a later editor.
TEST_F (HostileThemeJson, AStoredThemeThatCannotBeUsedOpensDarkAndIsNamedOnce)
{
    std::vector<Hostile> texts;
    for (auto& c : craftedTexts())
        for (const auto* family : { "a double quote in single quotes", "an escaped quote", "a single quote in double quotes",
                                    "names spread over", "a number JUCE would overflow on", "a minus at the very end",
                                    "an array for the root", "a number for a section", "a library surface", "the template cut at 5/10",
                                    "a library theme cut at 3/10" })
            if (c.what.startsWith (family))
                texts.push_back (c);
    ASSERT_EQ (texts.size(), 11u);
    // larger than a theme file may be, though a theme in every other way
    texts.push_back ({ "a stored theme over a megabyte", "{\"bg\": {\"ground\": \"#112233\"}, \"pad\": \"" + repeated ("x", 1100000) + "\"}",
                       "Theme JSON is larger than a theme file may be (1 MB)." });

    // the keys an editor keeps of its own (page, scale) are in the file already
    writeSettings (settingsFile(), { { "themeName", "dark" } });
    open();
    close();

    for (const auto& c : texts)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (ui::applyBuiltInTheme ("blueCurrent"));
        // blanks after the text keep it apart from the stored themes of other tests in this process,
        // each of which is named once
        writeSettings (settingsFile(), { { "themeName", "custom" }, { "themeJson", c.text + "\n\t\n" } });
        juce::MemoryBlock settingsBefore;
        ASSERT_TRUE (settingsFile().loadFileAsData (settingsBefore));

        problems.clear();
        auto& e = openCollectingProblems();
        EXPECT_EQ (e.getThemeName(), "dark");
        EXPECT_EQ (ui::ThemePalette::bgGround, juce::Colour (ui::findBuiltInTheme ("dark")->argbForEntry (0)));
        EXPECT_EQ (varrin::themeColour (varrin::ColourRole::surfaceBase), ui::ThemePalette::bgGround);
        pumpMessages (10);
        ASSERT_EQ (problems.size(), 1u);
        EXPECT_EQ (problems[0].first, "Custom theme not used");
        EXPECT_TRUE (problems[0].second.contains (c.message)) << problems[0].second.substring (0, 300);
        close();

        // named once a process: the next editor opens as quietly as the first opened
        if (&c == &texts.front())
        {
            problems.clear();
            openCollectingProblems();
            pumpMessages (10);
            EXPECT_EQ (editor->getThemeName(), "dark");
            EXPECT_TRUE (problems.empty()) << "said again: " << problems[0].second.substring (0, 300);
            close();
        }

        juce::MemoryBlock settingsAfter;
        ASSERT_TRUE (settingsFile().loadFileAsData (settingsAfter));
        EXPECT_TRUE (settingsAfter == settingsBefore) << "the settings file changed";
    }
}
// The settings file writes each of these characters as an escape of its own, the costliest a
// theme can hold for its length. The largest theme of each the import takes is kept beside the
// other settings and comes back whole in the next editor; one character more is refused, with the
// settings file as it was. Any theme of 30 KB can be kept.
TEST_F (HostileThemeJson, TheLargestThemeAnImportKeepsComesBackFromTheSettingsFile)
{
    const struct
    {
        const char* what;
        juce::String (*text) (int);
    } shapes[] = {
        { "tabs between the sections", [] (int n) { return "{\"bg\": {\"ground\": \"#14100c\"}" + repeated ("\t", n) + "}"; } },
        { "a name beyond ASCII",
          [] (int n) { return "{\"bg\": {\"ground\": \"#14100c\"}, \"name\": \"" + repeated (juce::String::fromUTF8 ("\xc3\xa9"), n) + "\"}"; } },
    };
    const auto file = home.homeFolder().getChildFile ("large.json");
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.what);
        // the largest the import keeps
        int kept = 0, refused = 1 << 20;
        ASSERT_TRUE (ui::whyThemeCannotBeKept (shape.text (kept)).isEmpty());
        ASSERT_FALSE (ui::whyThemeCannotBeKept (shape.text (refused)).isEmpty());
        while (refused - kept > 1)
        {
            const auto middle = (kept + refused) / 2;
            (ui::whyThemeCannotBeKept (shape.text (middle)).isEmpty() ? kept : refused) = middle;
        }
        const auto largest = shape.text (kept);
        EXPECT_GE (largest.getNumBytesAsUTF8(), 30u * 1024u);

        writeSettings (settingsFile(), { { "displayScale", 1.25 },
                                         { "fav_acid_diode.xml", true },
                                         { "audioSetup", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0"/>)" } });
        problems.clear();
        auto& e = openCollectingProblems();
        ASSERT_TRUE (file.replaceWithText (largest));
        EXPECT_TRUE (e.importThemeFile (file));
        EXPECT_TRUE (problems.empty()) << problems[0].second;
        EXPECT_EQ (ui::ThemePalette::bgGround, juce::Colour (0xff14100c));

        // one more is refused, and nothing changes
        juce::MemoryBlock settingsBefore;
        ASSERT_TRUE (settingsFile().loadFileAsData (settingsBefore));
        ASSERT_TRUE (file.replaceWithText (shape.text (kept + 1)));
        EXPECT_FALSE (e.importThemeFile (file));
        ASSERT_EQ (problems.size(), 1u);
        EXPECT_TRUE (problems[0].second.contains ("cannot be kept in the settings file")) << problems[0].second;
        juce::MemoryBlock settingsAfter;
        ASSERT_TRUE (settingsFile().loadFileAsData (settingsAfter));
        EXPECT_TRUE (settingsAfter == settingsBefore) << "the settings file changed";
        close();

        {
            ui::SettingsFile reread (settingsFile());
            EXPECT_FALSE (reread.hasProblem()) << reread.takeProblem();
            EXPECT_EQ (reread.getValue ("themeJson"), largest);
            EXPECT_EQ (reread.getValue ("fav_acid_diode.xml"), "1");
        }
        ASSERT_TRUE (ui::applyBuiltInTheme ("blueCurrent"));
        problems.clear();
        openCollectingProblems();
        pumpMessages (10);
        EXPECT_EQ (editor->getThemeName(), "custom");
        EXPECT_EQ (ui::ThemePalette::bgGround, juce::Colour (0xff14100c));
        EXPECT_TRUE (problems.empty()) << problems[0].second;
        close();
    }
}
} // namespace hostile_theme_json_tests
