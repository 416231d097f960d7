#pragma once

// The editor's colour vocabulary: 57 process-wide colours that every painter of the editor reads
// at paint time. They hold the dark theme from static initialisation on; theme appliers overwrite
// them. Components that copy a colour into a JUCE colour id name its role in a component
// property instead, so a theme change can resolve the name again. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui
{
// Every entry is a plain value: readers take it when they paint and keep no copy.
struct ThemePalette
{
    // base roles, resolvable by role string
    static juce::Colour bgGround, bgSurface, bgSurface2, bgPanel;
    static juce::Colour borderHair, borderFocus;
    static juce::Colour textPrimary, textSecondary, textTertiary, textDisabled;
    static juce::Colour accentPrimary, accentDisplay, accentPrimaryText, accentBrand, accentHero, accentSelection,
        accentModRing, accentEmber, accentLive;
    static juce::Colour semanticWarn, semanticError;

    // the layout grid overlay; never themed
    static juce::Colour gridBlock, gridCell, gridArea, gridLabel;

    // modulation sources; themed by their theme-file keys only
    static juce::Colour sourceVelocity, sourceKey, sourceModwheel, sourceAftertouch, sourceLfo1, sourceDcw1, sourceDcw2;

    // controls; the sub-roles after controlValue are derived once at start-up and then live on
    // their own (a theme that changes controlFill leaves controlValueBg as it was)
    static juce::Colour controlFill, controlFillActive, controlBorder, controlBorderHover, controlText, controlValue;
    static juce::Colour controlValueBg, controlValueBgActive, controlValueBorder, controlValueMark;
    static juce::Colour controlToggleBg, controlToggleBgActive, controlToggleBorder, controlToggleMark;
    static juce::Colour controlDropdownBg, controlDropdownBgActive, controlDropdownBorder, controlDropdownMark;
    static juce::Colour controlButtonBg, controlButtonBgActive, controlButtonBorder, controlButtonMark;

    // state overlays of the control surfaces; never themed
    static juce::Colour hoverWash, pressShade, disabledVeil;
};

constexpr int paletteEntryCount = 57;

// The entry at its place in the palette's table (0 bgGround .. 56 disabledVeil), so theme tables
// can write entries by position; null outside the table.
juce::Colour* paletteEntry (int index);

// The role string of an entry ("text.primary"), empty for the grid, source and overlay entries.
juce::String paletteEntryRole (int index);

// The current colour of a role string (exact, case-sensitive); "transparent" is transparent
// black; anything else answers the fallback.
juce::Colour paletteColour (const juce::String& role, juce::Colour fallback);

// The role string that currently holds exactly this colour, text roles first so that a caption
// copied from "text.primary" is recorded as that and not as a control role of the same value;
// "transparent" for transparent black; empty when no role holds it.
juce::String paletteRoleName (juce::Colour colour);

// Component properties that record which palette role a copied colour came from, so that the
// restyling after a theme change can resolve it again.
namespace themeProperty
{
    inline const juce::Identifier label { "veskand.theme.label" };
    inline const juce::Identifier editorBackground { "veskand.theme.editor.bg" };
    inline const juce::Identifier editorOutline { "veskand.theme.editor.outline" };
    inline const juce::Identifier editorFocus { "veskand.theme.editor.focus" };
    inline const juce::Identifier editorText { "veskand.theme.editor.text" };
} // namespace themeProperty
} // namespace veskand::ui
