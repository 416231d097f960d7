// Theme files: the editor's token form read into the palette, the export that reads back as the
// same palette, and the guards a file from outside passes before anything parses it.

#include "PaintProbe.h"
#include "tests/support/ScratchFolder.h"
#include "ui/BuiltInThemes.h"
#include "ui/ThemeFiles.h"
#include "ui/ThemePalette.h"

namespace theme_file_tests
{

using namespace veskand::ui;
using P = ThemePalette;

namespace
{
// Feeds theme JSON to the import and compares the resulting palette, entry by entry or as a whole,
// with the dark theme, with the file's own colours or with what was there before. The palette is
// static and shared, so a test first applies a built-in theme as a known start, and often a
// different one from the theme it expects, so that a left-over value can't pass for a result. The
// last test stays outside the palette and checks the step before parsing, where a file is read or
// turned away.
class ThemeFileTest : public ::testing::Test
{
protected:
    veskand::test::PaletteGuard guard;
};

// Widened to 64 bits so that an alpha of 0x80 or more doesn't make the number negative.
// toHexString drops leading zeros, so 0x00112233 comes out as "112233" and is padded back to eight
// digits.
juce::String hex (juce::Colour c) { return juce::String::toHexString ((juce::int64) c.getARGB()).paddedLeft ('0', 8).toUpperCase(); }

juce::String refusedKeys (const std::vector<RefusedColour>& refused)
{
    juce::StringArray keys;
    for (const auto& r : refused)
        keys.add (r.key);
    return keys.joinIntoString (",");
}

// A temporary folder that goes with the test.
struct Scratch
{
    // Runs when the test's scope ends, also after a failed ASSERT, which returns early. Streams
    // into the folder should be closed by then, as some systems refuse to delete an open file.
    ~Scratch() { folder.deleteRecursively(); }
    juce::File folder = veskand::test::makeScratchFolder ("veskand-theme-files");
};
} // namespace

TEST_F (ThemeFileTest, TokenColoursAreReadOrRefusedByName)
{
    struct Case
    {
        const char* what;
        // Six digits get an alpha of FF. A bare JSON number is read by its written digits: 123456
        // becomes 0xFF123456, not its value 0x1E240.
        const char* json;
        // A reference to the live palette entry, so the loop sees what the import wrote and not
        // the colour from when the table was made.
        const juce::Colour& entry;
        juce::uint32 expected;    // after the import, which starts from the dark theme
        // Names a known key whose value can't be used. A key the form lacks, such as bg.floor, and
        // a key left out are both passed over without a mention.
        const char* refused;      // keys the import names as refused
    };
    // the dark values the entries fall back to
    constexpr juce::uint32 darkGround = 0xFF030D0A, darkText = 0xFFF7F5DD, darkValueBg = 0xB80D2A2F;
    // clang-format off
    const Case cases[] = {
        { "six digits with a hash",   R"({"bg": {"ground": "#112233"}})",    P::bgGround,      0xFF112233, "" },
        { "six digits without",       R"({"bg": {"ground": "112233"}})",     P::bgGround,      0xFF112233, "" },
        { "blanks around",            R"({"bg": {"ground": "  #112233 "}})", P::bgGround,      0xFF112233, "" },
        { "eight digits, alpha first", R"({"control": {"valueBg": "80112233"}})", P::controlValueBg, 0x80112233, "" },
        { "a number of six digits",   R"({"bg": {"ground": 123456}})",       P::bgGround,      0xFF123456, "" },
        { "seven digits",             R"({"bg": {"ground": "#1122334"}})",   P::bgGround,      darkGround, "bg.ground" },
        { "a letter that is no digit", R"({"bg": {"ground": "#11g233"}})",   P::bgGround,      darkGround, "bg.ground" },
        { "a blank inside",           R"({"text": {"primary": "#11 233"}})", P::textPrimary,   darkText,   "text.primary" },
        { "two hashes",               R"({"text": {"primary": "##112233"}})", P::textPrimary,  darkText,   "text.primary" },
        { "null",                     R"({"text": {"primary": null}})",      P::textPrimary,   darkText,   "text.primary" },
        { "an object",                R"({"text": {"primary": {}}})",        P::textPrimary,   darkText,   "text.primary" },
        { "invisible text",           R"({"text": {"primary": "#00f7f5dd"}})", P::textPrimary, darkText,   "text.primary" },
        { "an invisible ground",      R"({"bg": {"ground": "00112233"}})",   P::bgGround,      darkGround, "bg.ground" },
        { "barely visible text",      R"({"text": {"primary": "#01f7f5dd"}})", P::textPrimary, 0x01F7F5DD, "" },
        { "an invisible control fill", R"({"control": {"valueBg": "#00112233"}})", P::controlValueBg, 0x00112233, "" },
        { "a key the form lacks",     R"({"bg": {"floor": "#112233"}})",     P::bgGround,      darkGround, "" },
        { "a missing key",            R"({"bg": {}})",                       P::bgGround,      darkGround, "" },
        { "a sub-role left out",      R"({"bg": {"ground": "#112233"}})",    P::controlValueBg, darkValueBg, "" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        ASSERT_TRUE (applyBuiltInTheme ("emberCircuit"));
        // The dark control fill 0D2A2F at an alpha of 0.72: 0.72 * 255 = 183.6, rounded to 184,
        // which is B8.
        P::controlValueBg = juce::Colour (darkValueBg);
        // each file names one usable colour besides: a file without any is refused whole (below)
        const auto root = juce::JSON::parse (c.json);
        // getDynamicObject returns null for anything but an object, so each case's text must be a
        // JSON object. This also replaces a "semantic" section, so no case can test one here.
        root.getDynamicObject()->setProperty ("semantic", juce::JSON::parse (R"({"warn": "#010203"})"));
        juce::String error;
        std::vector<RefusedColour> refused;
        // True even when the case's own key is refused: one usable colour is enough for the import
        // to succeed, and the refused entry falls back to its dark value.
        ASSERT_TRUE (applyThemeTokens (root, &error, &refused)) << c.what << ": " << error;
        EXPECT_EQ (hex (P::semanticWarn), "FF010203") << c.what;
        EXPECT_EQ (hex (c.entry), hex (juce::Colour (c.expected))) << c.what;
        EXPECT_EQ (refusedKeys (refused), c.refused) << c.what;
        for (const auto& r : refused)
            EXPECT_TRUE (r.reason.isNotEmpty()) << c.what;
    }
}

TEST_F (ThemeFileTest, AnImportStartsFromTheDarkThemeAndItsSubRolesFollowTheFile)
{
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    const auto dark = capturePalette();
    ASSERT_TRUE (applyBuiltInTheme ("velvetReactor"));
    // A left-over for the import to clear: the file below doesn't name this entry, so the loop
    // expects it back at its dark value.
    P::controlToggleBg = juce::Colour (0x44556677);

    ASSERT_TRUE (applyThemeTokens (juce::JSON::parse (R"({"bg": {"ground": "#112233"}})")));
    EXPECT_EQ (hex (P::bgGround), "FF112233");
    // Starts at 1 because entry 0 is the ground, the one colour the file changed.
    for (int i = 1; i < paletteEntryCount; ++i)
        EXPECT_EQ (hex (*paletteEntry (i)), hex (dark[(size_t) i])) << "entry " << i;

    // sub-roles the file does not name are made of its control colours, named ones are its own
    ASSERT_TRUE (applyThemeTokens (juce::JSON::parse (
        R"({"control": {"fill": "#203040", "buttonBg": "#506070"}, "accent": {"primary": "#ff0000"}})")));
    // Value and dropdown backgrounds are the file's fill made see-through: 0.72 gives B8, and 0.78
    // * 255 = 198.9 gives C7. The toggle mark takes the file's primary accent, and the button
    // background, which the file names, keeps its own colour.
    EXPECT_EQ (hex (P::controlValueBg), "B8203040");
    EXPECT_EQ (hex (P::controlDropdownBg), "C7203040");
    EXPECT_EQ (hex (P::controlToggleMark), "FFFF0000");
    EXPECT_EQ (hex (P::controlButtonBg), "FF506070");
}

TEST_F (ThemeFileTest, AWrongShapeIsRejectedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "[1, 2, 3]", "Theme JSON must be an object." },
        { "not json at all", "Theme JSON must be an object." },
        { "", "Theme JSON must be an object." },
        { "\"bg\"", "Theme JSON must be an object." },
        { R"({"name": "mine"})", "Theme JSON must use Veskand token sections or Varrin theme roles." },
        { R"({"background": {"ground": "#112233"}})", "Theme JSON must use Veskand token sections or Varrin theme roles." },
        { R"({"bg": "#112233"})", R"(Theme JSON section "bg" must be an object of colours, such as "bg": {"ground": "#030d0a"}.)" },
        { R"({"text": {"primary": "#ffffff"}, "control": [1]})",
          R"(Theme JSON section "control" must be an object of colours, such as "control": {"fill": "#0d2a2f"}.)" },
        { R"({"source": null, "bg": {"ground": "#112233"}})",
          R"(Theme JSON section "source" must be an object of colours, such as "source": {"velocity": "#f7f5dd"}.)" },
        { R"({"bg": {"floor": "#112233"}, "text": {}})",
          R"(Theme JSON names no colour of a Veskand theme: its sections hold none of their keys, such as "bg": {"ground": "#030d0a"}.)" },
        { R"({"bg": {"ground": "#11223"}, "text": {"primary": "#00ffffff"}})",
          "Theme JSON holds no colour that could be used:\n"
          "bg.ground: not a colour: \"#\" and 6 or 8 hexadecimal digits\n"
          "text.primary: fully transparent, and text or a ground must be seen" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (applyBuiltInTheme ("blueCurrent"));
        // The case with a good "text" section and a broken "control" needs this copy most: its
        // first section could be applied, so the import has to look at every section's shape
        // before it writes a colour.
        const auto before = capturePalette();
        juce::String error;
        // Text that doesn't parse gives an empty var, which is why "not json at all" and "" end in
        // the same message as an array.
        EXPECT_FALSE (applyThemeTokens (juce::JSON::parse (c.text), &error)) << c.text;
        EXPECT_EQ (error, c.error) << c.text;
        EXPECT_TRUE (capturePalette() == before) << c.text << ": a rejected file changed the palette";
    }
}

TEST_F (ThemeFileTest, TheLibrarysFormIsToldApartFromTheTokenForm)
{
    struct Case
    {
        const char* text;
        bool library;
    };
    // Any one sign is enough: a lower-case "varrin.theme." schema, v9 as well as v3, a "colors"
    // section that is an object, or a flat key such as bgGround. A capital V or a "colors" that is
    // plain text doesn't count.
    const Case cases[] = {
        { R"({"schema": "varrin.theme.v3", "colors": {}})", true },
        { R"({"schema": "varrin.theme.v9"})", true },
        { R"({"colors": {"text.primary": "#ffffff"}})", true },
        { R"({"bgGround": "#101010"})", true },
        { R"({"schema": "Varrin.theme.v3", "bg": {}})", false },
        { R"({"colors": "#ffffff", "bg": {}})", false },
        { R"({"bg": {"ground": "#101010"}})", false },
        { "[]", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isLibraryThemeForm (juce::JSON::parse (c.text), c.text), c.library) << c.text;
}

TEST_F (ThemeFileTest, TheExportIsOneLineWithTheNameFirstAndSixLowerCaseDigits)
{
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    const auto text = exportCustomTheme();
    EXPECT_TRUE (text.startsWith (R"({"name": "Custom", "bg": {"ground": "#030d0a", "surface": "#051b1e", "surface2": "#0d2a2f", "panel": "#020604"}, "border": {"hair": "#487784", "focus": "#d7ff38"},)"))
        << text;
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto root = juce::JSON::parse (text);
    // The name is one of the eight properties, so a new section changes this number, and a new
    // control colour changes the 22 below.
    EXPECT_EQ (root.getDynamicObject()->getProperties().size(), 8);
    EXPECT_EQ (root["control"].getDynamicObject()->getProperties().size(), 22);
    EXPECT_EQ (root["source"]["dcw2"].toString(), "#b98cff");
}

// Every built-in theme, and a palette with see-through sub-roles, comes back from its own export.
TEST_F (ThemeFileTest, ExportThenImportGivesTheSamePalette)
{
    // ASSERT returns from this lambda alone, so a theme that fails does not keep the next ones
    // from being tried.
    const auto roundTrip = [] (const char* what)
    {
        const auto exported = capturePalette();
        const auto text = exportCustomTheme();
        ASSERT_TRUE (applyBuiltInTheme ("violetPhase")); // anything else in between
        // Opaque red can't be mistaken for the see-through colours set by the loop below, so a
        // sub-role the import fails to write shows up in the comparison.
        P::controlValueBg = P::controlToggleBg = P::controlDropdownBg = juce::Colours::red;
        std::vector<RefusedColour> refused;
        ASSERT_TRUE (applyThemeTokens (juce::JSON::parse (text), nullptr, &refused)) << what;
        // The export may not hold a value that the import would refuse, even where the fallback
        // happened to give the right colour.
        EXPECT_TRUE (refused.empty()) << what << ": " << refusedKeys (refused);
        const auto imported = capturePalette();
        for (int i = 0; i < paletteEntryCount; ++i)
            EXPECT_EQ (hex (imported[(size_t) i]), hex (exported[(size_t) i])) << what << ", entry " << i;
    };

    for (const auto& theme : builtInThemes())
    {
        theme.apply();
        // Has to follow apply(), since these three are made from the fill of the theme just
        // applied. The alphas make them see-through, so the round trip must bring back alpha as
        // well as colour.
        P::controlValueBg = P::controlFill.withAlpha (0.72f);
        P::controlToggleBg = P::controlFill.withAlpha (0.76f);
        P::controlDropdownBg = P::controlFill.withAlpha (0.78f);
        roundTrip (theme.key);
    }
}

TEST_F (ThemeFileTest, FilesAreReadOnlyWhenTheyAreFilesOfSaneSize)
{
    Scratch scratch;
    const auto good = scratch.folder.getChildFile ("good.json");
    ASSERT_TRUE (good.replaceWithText (R"({"bg": {"ground": "#112233"}})"));
    const auto exactlyAtLimit = scratch.folder.getChildFile ("limit.json");
    {
        // The inner block closes the stream, so all its bytes are in the file before the size is
        // checked.
        juce::FileOutputStream out (exactlyAtLimit);
        ASSERT_TRUE (out.openedOk());
        // A file of exactly the limit is still accepted. It holds nothing but blanks, which shows
        // that reading doesn't judge whether the text is JSON.
        ASSERT_TRUE (out.writeRepeatedByte (' ', (size_t) maxThemeFileBytes));
    }
    // a file of two megabytes with nothing written: sparse on the disk, refused by its size alone
    const auto huge = scratch.folder.getChildFile ("huge.json");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // One byte written at offset 2097151 makes the file 2097152 bytes long, twice the 1 MB
        // that the message names.
        ASSERT_TRUE (out.setPosition (2 * 1024 * 1024 - 1));
        ASSERT_TRUE (out.writeByte ('}'));
    }
    const auto folder = scratch.folder.getChildFile ("folder.json");
    // A folder with a theme file's name exists on disk, so a check for existence alone would let
    // it through.
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        juce::File file;
        bool reads;
        const char* messagePart;
    };
    const Case cases[] = {
        { good, true, "" },
        { exactlyAtLimit, true, "" },
        { huge, false, "may be at most 1 MB" },
        { folder, false, "could not be read" },
        { scratch.folder.getChildFile ("missing.json"), false, "could not be read" },
    };
    for (const auto& c : cases)
    {
        // A marker for the failing cases: a refused read must leave the caller's text as it was.
        juce::String text = "untouched";
        const auto result = readThemeFile (c.file, text);
        EXPECT_EQ (result.wasOk(), c.reads) << c.file.getFileName() << ": " << result.getErrorMessage();
        if (c.reads)
        {
            // Characters equal bytes here because both readable files are plain ASCII. A test file
            // with accented letters would have more bytes than characters.
            EXPECT_EQ (text.length(), (int) c.file.getSize());
            continue;
        }
        EXPECT_TRUE (result.getErrorMessage().contains (c.messagePart)) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.file.getFileName())) << result.getErrorMessage();
        EXPECT_EQ (text, "untouched");
    }
}

} // namespace theme_file_tests
