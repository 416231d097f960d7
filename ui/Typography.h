#pragma once

// The editor's text roles: a role fixes face, height, tracking and capitals, so painters ask for
// a role instead of choosing fonts. Each role is one of the widget library's text styles (one
// table of rows, one set of embedded faces); this adds the role numbering, the face names a font
// falls back to when its embedded face is missing, and the editor's way of drawing a line
// (ellipsis, never squeezed). Fonts are made per call; only the typefaces are cached (by the
// library, thread-safe).

#include "varrin/theme/Typography.h"

namespace veskand::ui
{
enum class FontRole : int32_t
{
    display = 0,     // regular 20, capitals
    dialogTitle,     // semibold 18, capitals: alert window titles
    sectionHeading,  // semibold 13, tracked, capitals: section and card headings
    body,            // regular 14: the default; alert messages, popup menus
    caption,         // regular 11: small labels
    value,           // wide regular 12: combo boxes, slider pop-ups
    valueLarge,      // wide regular 13
    button,          // wide bold 10, tracked, capitals: text buttons, chips
    smallCaps,       // wide bold 9, tracked, capitals: footer buttons, small captions
    wideCaps,        // wide bold 10, tracked, capitals
    hero             // regular 30: the browser's detail panel
};

constexpr int fontRoleCount = 11;

// The library style a role is set in; a role outside 0..10 is set as the body.
varrin::TextStyle textStyleForRole (FontRole role);

struct FontRoleSpec
{
    int32_t face;          // varrin::FontFace number
    juce::String family;   // used only when the embedded face is missing
    juce::String style;
    float height;          // px
    float tracking;        // px of extra space per letter at that height
    bool upper;
};

// The role's row; a role outside 0..10 reads as role 3.
FontRoleSpec fontRoleSpec (FontRole role);
inline FontRoleSpec fontRoleSpec (int role) { return fontRoleSpec (static_cast<FontRole> (role)); }

// One of the six embedded faces (0..5), created on first request and kept; null for any other number.
juce::Typeface::Ptr embeddedTypeface (int face);

// The row's height in the typeface, or, without one, in the row's family and style.
juce::Font fontFromSpec (const FontRoleSpec& spec, juce::Typeface::Ptr typeface);

// The role's font with its tracking as extra kerning (tracking / height).
juce::Font fontForRole (FontRole role);
inline juce::Font fontForRole (int role) { return fontForRole (static_cast<FontRole> (role)); }

juce::String applyRoleCase (FontRole role, const juce::String& text);
inline juce::String applyRoleCase (int role, const juce::String& text)
{
    return applyRoleCase (static_cast<FontRole> (role), text);
}

// One line in the role's font and case, cut with an ellipsis when it does not fit.
void drawRoleText (juce::Graphics& g, FontRole role, const juce::String& text, juce::Rectangle<int> area,
                   juce::Colour colour, juce::Justification justification);
inline void drawRoleText (juce::Graphics& g, int role, const juce::String& text, juce::Rectangle<int> area,
                          juce::Colour colour, juce::Justification justification)
{
    drawRoleText (g, static_cast<FontRole> (role), text, area, colour, justification);
}
} // namespace veskand::ui
