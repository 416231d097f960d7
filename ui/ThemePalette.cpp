/*
 * Holds the editor's colours as static members that start as the dark theme, and one table that
 * gives each a fixed index and, for many, a role name. Theme code changes a colour by its member
 * or through the pointer from paletteEntry; both reach the same object, so the next reader sees
 * the change. paletteColour goes from role to colour and paletteRoleName from colour back to role,
 * both by searching the table. The table holds addresses, so it needs no update when the theme
 * changes.
 */
#include "ui/ThemePalette.h"

#include <array>

namespace veskand::ui
{
// The dark theme, in table order. Definitions in one file are initialised top to bottom, so the
// derived control sub-roles read sources that are already set.
// clang-format off
juce::Colour ThemePalette::bgGround           { 0xff030d0a };
juce::Colour ThemePalette::bgSurface          { 0xff051b1e };
juce::Colour ThemePalette::bgSurface2         { 0xff0d2a2f };
juce::Colour ThemePalette::bgPanel            { 0xff020604 };
juce::Colour ThemePalette::borderHair         { 0xff487784 };
juce::Colour ThemePalette::borderFocus        { 0xffd7ff38 };
juce::Colour ThemePalette::textPrimary        { 0xfff7f5dd };
juce::Colour ThemePalette::textSecondary      { 0xffbcd3cd };
juce::Colour ThemePalette::textTertiary       { 0xff89a9ad };
juce::Colour ThemePalette::textDisabled       { 0xff54676d };
juce::Colour ThemePalette::accentPrimary      { 0xffc8f500 };
juce::Colour ThemePalette::accentDisplay      { 0xff9abb29 };
juce::Colour ThemePalette::accentPrimaryText  { 0xffecff7a };
juce::Colour ThemePalette::accentBrand        { 0xffc8f500 };
juce::Colour ThemePalette::accentHero         { 0xffd7ff38 };
juce::Colour ThemePalette::accentSelection    { 0xff1a2700 };
juce::Colour ThemePalette::accentModRing      { 0xff55b9ff };
juce::Colour ThemePalette::accentEmber        { 0xffff7a19 };
juce::Colour ThemePalette::accentLive         { 0xffff3c76 };
juce::Colour ThemePalette::semanticWarn       { 0xffffb23e };
juce::Colour ThemePalette::semanticError      { 0xffff5e6b };

// These have no role name and no key in a theme file, and derivePaletteFromTheme leaves them as
// they are.
juce::Colour ThemePalette::gridBlock          { 0xff7cd8ff };
juce::Colour ThemePalette::gridCell           { 0xfff552b5 };
juce::Colour ThemePalette::gridArea           { 0xffffd5b1 };
juce::Colour ThemePalette::gridLabel          { 0xfff2f4e8 };

// Theme files can set the source colours by key, yet they have no role name, so paletteColour
// cannot find them.
juce::Colour ThemePalette::sourceVelocity     { 0xfff7f5dd };
juce::Colour ThemePalette::sourceKey          { 0xff98bbc5 };
juce::Colour ThemePalette::sourceModwheel     { 0xff39d4fe };
juce::Colour ThemePalette::sourceAftertouch   { 0xffff6ac1 };
juce::Colour ThemePalette::sourceLfo1         { 0xff9abb29 };
juce::Colour ThemePalette::sourceDcw1         { 0xff7bb8ff };
juce::Colour ThemePalette::sourceDcw2         { 0xffb98cff };

// Starts with the same value as bgSurface2 but is a separate colour: changing one leaves the other
// alone.
juce::Colour ThemePalette::controlFill        { 0xff0d2a2f };
juce::Colour ThemePalette::controlFillActive  { 0xff063c3f };
juce::Colour ThemePalette::controlBorder      { 0xff5b8f9e };
juce::Colour ThemePalette::controlBorderHover { 0xff79a3b2 };
juce::Colour ThemePalette::controlText        { 0xfff7f5dd };
juce::Colour ThemePalette::controlValue       { 0xff9abb29 };

// The sub-roles are copies taken once, at start-up. A later change of controlFill does not reach
// them by itself; deriveControlSubRoles has to run again. 0.72 is an alpha of about 184 of 255, so
// this one starts as 0xb80d2a2f.
juce::Colour ThemePalette::controlValueBg          = ThemePalette::controlFill.withAlpha (0.72f);
juce::Colour ThemePalette::controlValueBgActive    = ThemePalette::controlFillActive;
juce::Colour ThemePalette::controlValueBorder      = ThemePalette::controlBorder;
juce::Colour ThemePalette::controlValueMark        = ThemePalette::controlValue;
juce::Colour ThemePalette::controlToggleBg         = ThemePalette::controlFill.withAlpha (0.76f);
juce::Colour ThemePalette::controlToggleBgActive   = ThemePalette::controlFillActive;
juce::Colour ThemePalette::controlToggleBorder     = ThemePalette::controlBorder;
// Toggle and button marks come from the accent, unlike the value mark, which follows controlValue,
// and the dropdown mark, which follows the text colour.
juce::Colour ThemePalette::controlToggleMark       = ThemePalette::accentPrimary;
juce::Colour ThemePalette::controlDropdownBg       = ThemePalette::controlFill.withAlpha (0.78f);
juce::Colour ThemePalette::controlDropdownBgActive = ThemePalette::controlFillActive;
juce::Colour ThemePalette::controlDropdownBorder   = ThemePalette::controlBorder;
juce::Colour ThemePalette::controlDropdownMark     = ThemePalette::controlText;
juce::Colour ThemePalette::controlButtonBg         = ThemePalette::controlFill;
juce::Colour ThemePalette::controlButtonBgActive   = ThemePalette::controlFillActive;
juce::Colour ThemePalette::controlButtonBorder     = ThemePalette::controlBorder;
juce::Colour ThemePalette::controlButtonMark       = ThemePalette::accentPrimary;

// juce::Colours are themselves statics of another file, not yet set at this point: spell them out
juce::Colour ThemePalette::hoverWash    = juce::Colour (0xffffffff).withAlpha (0.07f);
// Black at 0.24 keeps about 76% of what it is drawn over: a channel of 200 becomes 152.
juce::Colour ThemePalette::pressShade   = juce::Colour (0xff000000).withAlpha (0.24f);
juce::Colour ThemePalette::disabledVeil = juce::Colour (0xff000000).withAlpha (0.40f);
// clang-format on

namespace
{
// An entry's position in the table is its palette index. The theme keys, textFirst and the control
// ranges are written as these numbers, so inserting or moving an entry means renumbering them too.
struct Entry
{
    // Points at the static member itself, so the table can be const while the colour behind it is
    // still written.
    juce::Colour* colour;
    const char* role; // null: reached by name only
};

using P = ThemePalette;

// clang-format off
const std::array<Entry, paletteEntryCount> table { {
    { &P::bgGround,            "bg.ground" },
    { &P::bgSurface,           "bg.surface" },
    { &P::bgSurface2,          "bg.surface2" },
    { &P::bgPanel,             "bg.panel" },
    { &P::borderHair,          "border.hair" },
    { &P::borderFocus,         "border.focus" },
    { &P::textPrimary,         "text.primary" },
    { &P::textSecondary,       "text.secondary" },
    { &P::textTertiary,        "text.tertiary" },
    { &P::textDisabled,        "text.disabled" },
    { &P::accentPrimary,       "accent.primary" },
    { &P::accentDisplay,       "accent.display" },
    { &P::accentPrimaryText,   "accent.primaryText" },
    { &P::accentBrand,         "accent.brand" },
    { &P::accentHero,          "accent.hero" },
    { &P::accentSelection,     "accent.selection" },
    { &P::accentModRing,       "accent.modRing" },
    { &P::accentEmber,         "accent.ember" },
    { &P::accentLive,          "accent.live" },
    { &P::semanticWarn,        "semantic.warn" },
    { &P::semanticError,       "semantic.error" },
    { &P::gridBlock,           nullptr },
    { &P::gridCell,            nullptr },
    { &P::gridArea,            nullptr },
    { &P::gridLabel,           nullptr },
    { &P::sourceVelocity,      nullptr },
    { &P::sourceKey,           nullptr },
    { &P::sourceModwheel,      nullptr },
    { &P::sourceAftertouch,    nullptr },
    { &P::sourceLfo1,          nullptr },
    { &P::sourceDcw1,          nullptr },
    { &P::sourceDcw2,          nullptr },
    { &P::controlFill,             "control.fill" },
    { &P::controlFillActive,       "control.fillActive" },
    { &P::controlBorder,           "control.border" },
    { &P::controlBorderHover,      "control.borderHover" },
    { &P::controlText,             "control.text" },
    { &P::controlValue,            "control.value" },
    { &P::controlValueBg,          "control.valueBg" },
    { &P::controlValueBgActive,    "control.valueBgActive" },
    { &P::controlValueBorder,      "control.valueBorder" },
    { &P::controlValueMark,        "control.valueMark" },
    { &P::controlToggleBg,         "control.toggleBg" },
    { &P::controlToggleBgActive,   "control.toggleBgActive" },
    { &P::controlToggleBorder,     "control.toggleBorder" },
    { &P::controlToggleMark,       "control.toggleMark" },
    { &P::controlDropdownBg,       "control.dropdownBg" },
    { &P::controlDropdownBgActive, "control.dropdownBgActive" },
    { &P::controlDropdownBorder,   "control.dropdownBorder" },
    { &P::controlDropdownMark,     "control.dropdownMark" },
    { &P::controlButtonBg,         "control.buttonBg" },
    { &P::controlButtonBgActive,   "control.buttonBgActive" },
    { &P::controlButtonBorder,     "control.buttonBorder" },
    { &P::controlButtonMark,       "control.buttonMark" },
    { &P::hoverWash,           nullptr },
    { &P::pressShade,          nullptr },
    { &P::disabledVeil,        nullptr },
} };
// clang-format on

// Where the reverse lookup searches: the text roles before everything else, so a caption's
// colour is named after the text role even when a control role holds the same value.
constexpr int textFirst[] = { 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
// Both ends included. Each entry in this range has a role to return; entries 21 to 31 have none
// and are left out of both searches.
constexpr int firstControlRole = 32, lastControlRole = 53;

// Not a table entry: both lookups treat it apart, so the name leads to the colour and back.
const juce::String transparentRole { "transparent" };

// Has to be asked before an index is cast to size_t, where -1 would turn into a huge number.
bool inTable (int index) { return index >= 0 && index < paletteEntryCount; }
} // namespace

// Gives the live colour and not a copy, so writing through the pointer changes the palette. Null
// for an index outside the table.
juce::Colour* paletteEntry (int index) { return inTable (index) ? table[(size_t) index].colour : nullptr; }

// An empty string means either an index outside the table or an entry without a role: 6 gives
// "text.primary", 21 gives nothing.
juce::String paletteEntryRole (int index)
{
    return inTable (index) && table[(size_t) index].role != nullptr ? juce::String (table[(size_t) index].role)
                                                                    : juce::String();
}

// The role has to match exactly, upper and lower case included; an unknown one gives fallback.
juce::Colour paletteColour (const juce::String& role, juce::Colour fallback)
{
    if (role == transparentRole)
        return juce::Colours::transparentBlack;
    // The null test comes before the comparison because the grid, source and overlay entries have
    // no role.
    for (const auto& e : table)
        if (e.role != nullptr && role == e.role)
            return *e.colour;
    return fallback;
}

// Compares alpha along with the colour: in the dark theme 0xff0d2a2f is "bg.surface2" but
// 0xb80d2a2f is "control.valueBg". When several entries hold the same value the first one searched
// gives its name, so the answer need not be the role the colour was taken from.
juce::String paletteRoleName (juce::Colour colour)
{
    const auto argb = colour.getARGB();
    // In the dark theme 0xfff7f5dd is found here as "text.primary", although control.text holds it
    // too.
    for (const auto index : textFirst)
        if (table[(size_t) index].colour->getARGB() == argb)
            return table[(size_t) index].role;
    // Goes upwards, so a base control role wins over the sub-roles copied from it: 0xff063c3f
    // gives "control.fillActive", not "control.valueBgActive".
    for (int index = firstControlRole; index <= lastControlRole; ++index)
        if (table[(size_t) index].colour->getARGB() == argb)
            return table[(size_t) index].role;
    // Asked last, so an entry that is itself 0x00000000 is named by its role. Other values with
    // alpha 0, such as 0x00ffffff, do not match.
    if (argb == juce::Colours::transparentBlack.getARGB())
        return transparentRole;
    // A colour held only by a grid, source or overlay entry ends here too, like one the palette
    // does not hold at all.
    return {};
}
} // namespace veskand::ui
