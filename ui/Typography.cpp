/*
 * Turns a text role into a drawable font through two tables, one from role to library style and
 * one from face number to family and style names. The style's row supplies face, height, tracking
 * and case; the font is then built from the embedded typeface or, failing that, by name. Drawing
 * takes font and case from the same row, so the two agree.
 */
#include "ui/Typography.h"

#include "varrin/theme/FontOptions.h"

#include <array>

namespace veskand::ui
{
namespace
{
// Row n of faceNames describes face number n, so the order there has to follow varrin::FontFace.
struct FaceName
{
    const char* family;
    const char* style;
};

// The names the embedded faces carry, by face number; a font asks the system for them only when
// the embedded data cannot be loaded.
// clang-format off
constexpr std::array<FaceName, varrin::fontFaceCount> faceNames { {
    { "Archivo",          "Regular" },
    { "Archivo",          "Italic" },
    { "Archivo",          "SemiBold" },
    { "Archivo",          "Bold" },
    { "Archivo Expanded", "Regular" },
    { "Archivo Expanded", "ExtraBold" },
} };
// clang-format on

bool isFace (int face) { return face >= 0 && face < varrin::fontFaceCount; }

// clang-format off
constexpr std::array<varrin::TextStyle, fontRoleCount> roleStyles { {
    varrin::TextStyle::display,
    varrin::TextStyle::dialogTitle,
    varrin::TextStyle::sectionHeading,
    varrin::TextStyle::body,
    varrin::TextStyle::caption,
    varrin::TextStyle::value,
    varrin::TextStyle::valueLarge,
    varrin::TextStyle::button,
    varrin::TextStyle::smallCaps,
    varrin::TextStyle::button,
    varrin::TextStyle::hero,
} };
// clang-format on
} // namespace

varrin::TextStyle textStyleForRole (FontRole role)
{
    // The int overloads cast unchecked numbers to FontRole, so -1 or 11 can arrive here and
    // becomes body. Roles 7 and 9 share the button style.
    const auto index = static_cast<int> (role);
    return index >= 0 && index < fontRoleCount ? roleStyles[(size_t) index] : varrin::TextStyle::body;
}

FontRoleSpec fontRoleSpec (FontRole role)
{
    const auto style = varrin::textStyleSpec (textStyleForRole (role));
    const auto face = static_cast<int32_t> (style.face);
    // There is no range check here: the index relies on the style naming a face from 0 to 5.
    const auto& names = faceNames[(size_t) face];
    return { face, names.family, names.style, style.height, style.tracking, style.upperCase };
}

juce::Typeface::Ptr embeddedTypeface (int face)
{
    return isFace (face) ? varrin::embeddedFace (static_cast<varrin::FontFace> (face)) : nullptr;
}

juce::Font fontFromSpec (const FontRoleSpec& spec, juce::Typeface::Ptr typeface)
{
    // With a typeface at hand, the family and style names play no part.
    if (typeface != nullptr)
        return varrin::makeFont (varrin::FontOptions (typeface).withHeight (spec.height));
    return varrin::makeFont (varrin::FontOptions (spec.family, spec.style, spec.height));
}

juce::Font fontForRole (FontRole role)
{
    const auto spec = fontRoleSpec (role);
    return varrin::applyTracking (fontFromSpec (spec, embeddedTypeface (spec.face)), spec.tracking);
}

juce::String applyRoleCase (FontRole role, const juce::String& text)
{
    return fontRoleSpec (role).upper ? text.toUpperCase() : text;
}

void drawRoleText (juce::Graphics& g, FontRole role, const juce::String& text, juce::Rectangle<int> area,
                   juce::Colour colour, juce::Justification justification)
{
    g.setFont (fontForRole (role));
    g.setColour (colour);
    g.drawText (applyRoleCase (role, text), area, justification, true);
}
} // namespace veskand::ui
