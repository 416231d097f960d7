/*
 * Checks the palette's colour table, where an entry can be reached as a named static, by index
 * through paletteEntry or by role text through paletteColour, while paletteRoleName goes back from
 * a colour to a role. The first test ties name, index, role and start-up value together; the next
 * two cover the lookups in each direction, and the last writes to entries and looks them up again.
 * The colours are mutable and shared by the whole process, so the tests run on a fixture that
 * guards them.
 */
#include "PaintProbe.h"
#include "ui/ThemePalette.h"

namespace theme_palette_tests
{

using namespace veskand::ui;

namespace
{
// Every test may recolour the palette; the next one starts from the start-up values again.
class ThemePaletteTest : public ::testing::Test
{
    // GoogleTest makes a new fixture object for each test, so this member is built before the test
    // body and destroyed after it. A test written with plain TEST would go without it and could
    // leave its colours to later tests.
    veskand::test::PaletteGuard guard;
};

// toHexString drops leading zeros, so 0x00000000 would come out as a single 0 without the padding.
// Upper case is needed because the last test compares with literals such as FF2C2510.
juce::String hex (juce::Colour c) { return juce::String::toHexString ((int) c.getARGB()).paddedLeft ('0', 8).toUpperCase(); }
} // namespace

TEST_F (ThemePaletteTest, StartsWithTheDarkThemeInTableOrder)
{
    // One row per entry, 57 in all, in table order. The size assertion after the rows stops the
    // test when the palette's entry count changes without a change here.
    struct Case
    {
        int index;
        // A reference, not a copy: its address must be that of the palette entry itself for the
        // comparison with paletteEntry to hold.
        const juce::Colour& colour;
        const char* role;
        juce::uint32 argb;
    };
    using P = ThemePalette;
    // clang-format off
    const Case cases[] = {
        { 0,  P::bgGround,            "bg.ground",            0xFF030D0A },
        { 1,  P::bgSurface,           "bg.surface",           0xFF051B1E },
        { 2,  P::bgSurface2,          "bg.surface2",          0xFF0D2A2F },
        { 3,  P::bgPanel,             "bg.panel",             0xFF020604 },
        { 4,  P::borderHair,          "border.hair",          0xFF487784 },
        { 5,  P::borderFocus,         "border.focus",         0xFFD7FF38 },
        { 6,  P::textPrimary,         "text.primary",         0xFFF7F5DD },
        { 7,  P::textSecondary,       "text.secondary",       0xFFBCD3CD },
        { 8,  P::textTertiary,        "text.tertiary",        0xFF89A9AD },
        { 9,  P::textDisabled,        "text.disabled",        0xFF54676D },
        { 10, P::accentPrimary,       "accent.primary",       0xFFC8F500 },
        { 11, P::accentDisplay,       "accent.display",       0xFF9ABB29 },
        { 12, P::accentPrimaryText,   "accent.primaryText",   0xFFECFF7A },
        { 13, P::accentBrand,         "accent.brand",         0xFFC8F500 },
        { 14, P::accentHero,          "accent.hero",          0xFFD7FF38 },
        { 15, P::accentSelection,     "accent.selection",     0xFF1A2700 },
        { 16, P::accentModRing,       "accent.modRing",       0xFF55B9FF },
        { 17, P::accentEmber,         "accent.ember",         0xFFFF7A19 },
        { 18, P::accentLive,          "accent.live",          0xFFFF3C76 },
        { 19, P::semanticWarn,        "semantic.warn",        0xFFFFB23E },
        { 20, P::semanticError,       "semantic.error",       0xFFFF5E6B },
        { 21, P::gridBlock,           "",                     0xFF7CD8FF },
        { 22, P::gridCell,            "",                     0xFFF552B5 },
        { 23, P::gridArea,            "",                     0xFFFFD5B1 },
        { 24, P::gridLabel,           "",                     0xFFF2F4E8 },
        { 25, P::sourceVelocity,      "",                     0xFFF7F5DD },
        { 26, P::sourceKey,           "",                     0xFF98BBC5 },
        { 27, P::sourceModwheel,      "",                     0xFF39D4FE },
        { 28, P::sourceAftertouch,    "",                     0xFFFF6AC1 },
        { 29, P::sourceLfo1,          "",                     0xFF9ABB29 },
        { 30, P::sourceDcw1,          "",                     0xFF7BB8FF },
        { 31, P::sourceDcw2,          "",                     0xFFB98CFF },
        { 32, P::controlFill,             "control.fill",             0xFF0D2A2F },
        { 33, P::controlFillActive,       "control.fillActive",       0xFF063C3F },
        { 34, P::controlBorder,           "control.border",           0xFF5B8F9E },
        { 35, P::controlBorderHover,      "control.borderHover",      0xFF79A3B2 },
        { 36, P::controlText,             "control.text",             0xFFF7F5DD },
        { 37, P::controlValue,            "control.value",            0xFF9ABB29 },
        { 38, P::controlValueBg,          "control.valueBg",          0xB80D2A2F },
        { 39, P::controlValueBgActive,    "control.valueBgActive",    0xFF063C3F },
        { 40, P::controlValueBorder,      "control.valueBorder",      0xFF5B8F9E },
        { 41, P::controlValueMark,        "control.valueMark",        0xFF9ABB29 },
        { 42, P::controlToggleBg,         "control.toggleBg",         0xC20D2A2F },
        { 43, P::controlToggleBgActive,   "control.toggleBgActive",   0xFF063C3F },
        { 44, P::controlToggleBorder,     "control.toggleBorder",     0xFF5B8F9E },
        { 45, P::controlToggleMark,       "control.toggleMark",       0xFFC8F500 },
        { 46, P::controlDropdownBg,       "control.dropdownBg",       0xC70D2A2F },
        { 47, P::controlDropdownBgActive, "control.dropdownBgActive", 0xFF063C3F },
        { 48, P::controlDropdownBorder,   "control.dropdownBorder",   0xFF5B8F9E },
        { 49, P::controlDropdownMark,     "control.dropdownMark",     0xFFF7F5DD },
        { 50, P::controlButtonBg,         "control.buttonBg",         0xFF0D2A2F },
        { 51, P::controlButtonBgActive,   "control.buttonBgActive",   0xFF063C3F },
        { 52, P::controlButtonBorder,     "control.buttonBorder",     0xFF5B8F9E },
        { 53, P::controlButtonMark,       "control.buttonMark",       0xFFC8F500 },
        { 54, P::hoverWash,           "",                     0x12FFFFFF },
        { 55, P::pressShade,          "",                     0x3D000000 },
        { 56, P::disabledVeil,        "",                     0x66000000 },
    };
    // clang-format on
    ASSERT_EQ (std::size (cases), (size_t) paletteEntryCount);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("entry " + juce::String (c.index));
        EXPECT_EQ (hex (c.colour), hex (juce::Colour (c.argb)));
        EXPECT_EQ (paletteEntry (c.index), &c.colour) << "the table holds the named entry at its place";
        EXPECT_EQ (paletteEntryRole (c.index), juce::String (c.role));
        // An empty role is no key for paletteColour and would only give back the fallback. Red is
        // in no row, so a role that is not found cannot pass by accident.
        if (*c.role != 0)
            EXPECT_EQ (hex (paletteColour (c.role, juce::Colours::red)), hex (juce::Colour (c.argb)));
    }
    // Index 56 is the last valid one; -1 and 57 are the nearest misses. Only the pointer tells a
    // bad index from an unnamed entry, since paletteEntryRole gives empty text for both.
    EXPECT_EQ (paletteEntry (-1), nullptr);
    EXPECT_EQ (paletteEntry (paletteEntryCount), nullptr);
    EXPECT_EQ (paletteEntryRole (paletteEntryCount), juce::String());
}

TEST_F (ThemePaletteTest, UnknownRoleTextsGiveTheFallbackAndTransparentIsAlwaysTransparent)
{
    // Equal to no start-up colour, so a result of FF123456 can only be the fallback.
    const auto fallback = juce::Colour (0xff123456);
    struct Case
    {
        const char* text;
        juce::uint32 expected;
    };
    // Role text has to match exactly: a capital letter or a trailing space is enough to miss. The
    // names of statics miss as well, and source.velocity gives the fallback although entry 25
    // exists, because that entry has no role text.
    const Case cases[] = {
        { "transparent", 0x00000000 },     { "", 0xff123456 },
        { "Text.Primary", 0xff123456 },    { "text.primary ", 0xff123456 },
        { "velocity", 0xff123456 },        { "source.velocity", 0xff123456 },
        { "gridBlock", 0xff123456 },       { "hoverWash", 0xff123456 },
        { "TRANSPARENT", 0xff123456 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hex (paletteColour (c.text, fallback)), hex (juce::Colour (c.expected))) << "'" << c.text << "'";
}

TEST_F (ThemePaletteTest, ReverseLookupNamesTextRolesBeforeAccentAndControlRolesOfTheSameValue)
{
    struct Case
    {
        juce::uint32 argb;
        const char* role;
    };
    // Where several entries share a value, the name expected is that of the lowest index with a
    // role. FFC8F500 stands at 10, 13, 45 and 53 and is named by entry 10, so reordering the table
    // can change the names returned. Alpha counts too: B80D2A2F has a name of its own beside
    // bg.surface2.
    const Case cases[] = {
        { 0xFFC8F500, "accent.primary" }, // also accent.brand and two control marks
        { 0xFFF7F5DD, "text.primary" },   // also control.text and the velocity colour
        { 0xFFD7FF38, "border.focus" },   // also accent.hero
        { 0xFF0D2A2F, "bg.surface2" },    // also control.fill and control.buttonBg
        { 0xFF9ABB29, "accent.display" }, // also control.value and the LFO colour
        { 0xFF063C3F, "control.fillActive" },
        { 0xFF5B8F9E, "control.border" },
        { 0xB80D2A2F, "control.valueBg" },
        { 0xC70D2A2F, "control.dropdownBg" },
        { 0x00000000, "transparent" },
        { 0xFF7CD8FF, "" }, // a grid colour is never named
        { 0xFF39D4FE, "" }, // nor a source colour
        { 0x12FFFFFF, "" }, // nor an overlay
        { 0x00FFFFFF, "" }, // transparent white is not transparent black
        { 0xFEF7F5DD, "" }, // all 32 bits count
    };
    for (const auto& c : cases)
        EXPECT_EQ (paletteRoleName (juce::Colour (c.argb)), juce::String (c.role)) << hex (juce::Colour (c.argb));
}

TEST_F (ThemePaletteTest, WritingAnEntryMovesItsLookupsButNotTheSubRolesDerivedFromIt)
{
    // Entries 38 and 50 start with the same red, green and blue as this one, 0D2A2F, but hold
    // values of their own. Recolouring a whole control therefore means writing its sub-roles too.
    ThemePalette::controlFill = juce::Colour (0xff2c2510);
    // Takes FFF7F5DD away from text.primary. Entry 25 holds that value too and comes before
    // control.text at 36, but it has no role text, so the reverse lookup must pass over it.
    ThemePalette::textPrimary = juce::Colour (0xffffeef8);

    EXPECT_EQ (hex (paletteColour ("control.fill", {})), "FF2C2510");
    EXPECT_EQ (hex (ThemePalette::controlValueBg), "B80D2A2F");
    EXPECT_EQ (hex (ThemePalette::controlButtonBg), "FF0D2A2F");
    EXPECT_EQ (paletteRoleName (juce::Colour (0xff2c2510)), "control.fill");
    EXPECT_EQ (paletteRoleName (juce::Colour (0xffffeef8)), "text.primary");
    // the old text colour is still held by control.text
    EXPECT_EQ (paletteRoleName (juce::Colour (0xfff7f5dd)), "control.text");

    *paletteEntry (38) = juce::Colour (0x80112233);
    // Index 38 is controlValueBg: the pointer from paletteEntry and the named static are one
    // object.
    EXPECT_EQ (hex (ThemePalette::controlValueBg), "80112233");
}

} // namespace theme_palette_tests
