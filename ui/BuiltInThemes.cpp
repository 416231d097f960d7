/*
 * Holds the built-in colour themes as one constant table and writes a chosen one into the shared
 * ThemePalette. A key is looked up in the theme list, the match names a column of the table, and
 * applying it copies that column into the palette entry by entry. The control sub-roles have no
 * rows of their own; they are computed from the base roles once those are in place, so the order
 * matters. A single colour can also be read from the table without changing the palette.
 */
#include "ui/BuiltInThemes.h"

#include "ui/ThemePalette.h"

namespace veskand::ui
{
namespace
{
// The values index ColourRow::rgb, so their order must match the order of the colours in each
// table row. A new column goes before columnCount, which sizes the rows; a row left one colour
// short still compiles and gives opaque black there.
enum Column
{
    dark = 0,
    velvetReactor,
    blueCurrent,
    emberCircuit,
    violetPhase,
    columnCount
};

struct ColourRow
{
    // Stored explicitly because the indices have a gap: the row after 20 is 25, so a row's
    // position can't stand in for it.
    int paletteIndex;
    // Colours as 0xRRGGBB without alpha; the readers add it.
    std::array<juce::uint32, columnCount> rgb;
};

// One row per palette role, one column per theme ("untitled" wears the dark column).
// clang-format off
constexpr std::array<ColourRow, BuiltInTheme::colourCount> colourTable { {
    //  entry  role                      dark      velvet    blue      ember     violet
    {  0, { 0x030D0A, 0x100804, 0x080912, 0x080C05, 0x10070A } }, // bg.ground
    {  1, { 0x051B1E, 0x1D1608, 0x1A1421, 0x0B1B12, 0x231211 } }, // bg.surface
    {  2, { 0x0D2A2F, 0x2C2510, 0x2B2032, 0x132B20, 0x351E1B } }, // bg.surface2
    {  3, { 0x020604, 0x090403, 0x03050A, 0x050502, 0x080407 } }, // bg.panel
    {  4, { 0x487784, 0x786F49, 0x7B6585, 0x4E7968, 0x8C6359 } }, // border.hair
    {  5, { 0xD7FF38, 0xFFE2EA, 0xCCF2FF, 0xFFE7CA, 0xEEE6FF } }, // border.focus
    {  6, { 0xF7F5DD, 0xFFEEF8, 0xDCFBFD, 0xFFF1E8, 0xF2F3FF } }, // text.primary
    {  7, { 0xBCD3CD, 0xDBC9BD, 0xC8CCDF, 0xC8D1BF, 0xDCC6CE } }, // text.secondary
    {  8, { 0x89A9AD, 0xACA18A, 0xA79DB4, 0x91A99A, 0xB79A97 } }, // text.tertiary
    {  9, { 0x54676D, 0x676353, 0x695F6D, 0x566860, 0x715E5A } }, // text.disabled
    { 10, { 0xC8F500, 0xFF5C99, 0x39D4FE, 0xFFB23E, 0xB98CFF } }, // accent.primary
    { 11, { 0x9ABB29, 0xBF4B75, 0x39A1C0, 0xC1893A, 0x8C6CBF } }, // accent.display
    { 12, { 0xECFF7A, 0xFFECF2, 0xDBF8FF, 0xFFEFDF, 0xF2EFFF } }, // accent.primaryText
    { 13, { 0xC8F500, 0xFF5C99, 0x39D4FE, 0xFFB23E, 0xB98CFF } }, // accent.brand
    { 14, { 0xD7FF38, 0xFFE2EA, 0xCCF2FF, 0xFFE7CA, 0xEEE6FF } }, // accent.hero
    { 15, { 0x1A2700, 0x3A121E, 0x002633, 0x301E00, 0x29193A } }, // accent.selection
    { 16, { 0x55B9FF, 0xA4BD51, 0xEA8BCA, 0x00C9C6, 0xEE994C } }, // accent.modRing
    { 17, { 0xFF7A19, 0xA294FF, 0x38C45C, 0xFF6BA1, 0x00B6EA } }, // accent.ember
    { 18, { 0xFF3C76, 0x0099FA, 0x9D9900, 0xCF56E9, 0x00AAA0 } }, // accent.live
    { 19, { 0xFFB23E, 0xDFABFF, 0x25E3B8, 0xFFA9A3, 0x96C8FF } }, // semantic.warn
    { 20, { 0xFF5E6B, 0x599DFF, 0x95A900, 0xDD68D6, 0x00B3B7 } }, // semantic.error
    { 25, { 0xF7F5DD, 0xFFEEF8, 0xDCFBFD, 0xFFF1E8, 0xF2F3FF } }, // source.velocity
    { 26, { 0x98BBC5, 0xBCB598, 0xBEADC6, 0x9CBDAF, 0xCCACA3 } }, // source.key
    { 27, { 0x39D4FE, 0xD6C24F, 0xE8A3F7, 0x4ADDB7, 0xFFA88A } }, // source.modwheel
    { 28, { 0xFF6AC1, 0x00BAEB, 0xD3A000, 0xB690FF, 0x00C791 } }, // source.aftertouch
    { 29, { 0x9ABB29, 0xBF4B75, 0x39A1C0, 0xC1893A, 0x8C6CBF } }, // source.lfo1
    { 30, { 0x7BB8FF, 0x97C471, 0xEF93BC, 0x33CAD7, 0xE4A656 } }, // source.dcw1
    { 31, { 0xB98CFF, 0x00C2A9, 0xFD7D53, 0x5BACFF, 0x9EB515 } }, // source.dcw2
    { 32, { 0x0D2A2F, 0x2C2510, 0x2B2032, 0x132B20, 0x351E1B } }, // control.fill
    { 33, { 0x063C3F, 0x423112, 0x392E4B, 0x1D3C27, 0x4B2929 } }, // control.fillActive
    { 34, { 0x5B8F9E, 0x91865C, 0x957B9F, 0x62927F, 0xA77A6E } }, // control.border
    { 35, { 0x79A3B2, 0xA29D79, 0xAA92AF, 0x7CA698, 0xB79284 } }, // control.borderHover
    { 36, { 0xF7F5DD, 0xFFEEF8, 0xDCFBFD, 0xFFF1E8, 0xF2F3FF } }, // control.text
    { 37, { 0x9ABB29, 0xBF4B75, 0x39A1C0, 0xC1893A, 0x8C6CBF } }, // control.value
} };

// Two entries may share a column: "untitled" has its own key and name but paints exactly what
// "dark" does.
const std::array<BuiltInTheme, builtInThemeCount> themes { {
    { "dark",          "Dark",           dark },
    { "velvetReactor", "Velvet Reactor", velvetReactor },
    { "blueCurrent",   "Blue Current",   blueCurrent },
    { "emberCircuit",  "Ember Circuit",  emberCircuit },
    { "violetPhase",   "Violet Phase",   violetPhase },
    { "untitled",      "Untitled",       dark },
} };
// clang-format on

constexpr juce::uint32 opaque = 0xff000000u;

// the sub-roles' grounds let a little of what lies behind show through
constexpr float valueBgAlpha = 0.72f;
constexpr float toggleBgAlpha = 0.76f;
constexpr float dropdownBgAlpha = 0.78f;
} // namespace

// Takes copies of the base roles, so it must run again after any of them changes, or the sub-roles
// keep the previous colours.
void deriveControlSubRoles()
{
    using P = ThemePalette;
    // withAlpha replaces the alpha rather than scaling it, so the result is the same however often
    // this runs.
    P::controlValueBg = P::controlFill.withAlpha (valueBgAlpha);
    P::controlValueBgActive = P::controlFillActive;
    P::controlValueBorder = P::controlBorder;
    P::controlValueMark = P::controlValue;
    P::controlToggleBg = P::controlFill.withAlpha (toggleBgAlpha);
    P::controlToggleBgActive = P::controlFillActive;
    P::controlToggleBorder = P::controlBorder;
    P::controlToggleMark = P::accentPrimary;
    P::controlDropdownBg = P::controlFill.withAlpha (dropdownBgAlpha);
    P::controlDropdownBgActive = P::controlFillActive;
    P::controlDropdownBorder = P::controlBorder;
    P::controlDropdownMark = P::controlText;
    P::controlButtonBg = P::controlFill;
    P::controlButtonBgActive = P::controlFillActive;
    P::controlButtonBorder = P::controlBorder;
    P::controlButtonMark = P::accentPrimary;
}

void BuiltInTheme::apply() const
{
    // ORing in the alpha turns 0x030D0A into 0xff030D0A; without it the colour would be fully
    // transparent.
    for (const auto& row : colourTable)
        *paletteEntry (row.paletteIndex) = juce::Colour (opaque | row.rgb[(size_t) column]);
    // Must follow the loop, since it reads the control and accent roles just written.
    deriveControlSubRoles();
}

// For the dark column, entry 10 gives 0xffC8F500. An index with no row, such as 21, gives 0, which
// no table colour can equal because each has full alpha.
juce::uint32 BuiltInTheme::argbForEntry (int paletteIndex) const
{
    for (const auto& row : colourTable)
        if (row.paletteIndex == paletteIndex)
            return opaque | row.rgb[(size_t) column];
    return 0;
}

const std::array<BuiltInTheme, builtInThemeCount>& builtInThemes() { return themes; }

// The match is exact and case-sensitive: "dark" is found, "Dark" is not. The pointer refers to the
// constant list, so callers don't own it.
const BuiltInTheme* findBuiltInTheme (const juce::String& key)
{
    for (const auto& theme : themes)
        if (key == theme.key)
            return &theme;
    return nullptr;
}

bool applyBuiltInTheme (const juce::String& key)
{
    const auto* theme = findBuiltInTheme (key);
    // An unknown key leaves the palette as it was.
    if (theme == nullptr)
        return false;
    theme->apply();
    return true;
}
} // namespace veskand::ui
