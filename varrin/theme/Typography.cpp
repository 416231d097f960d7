/*
 * Turns a text style into a JUCE font and draws text with it. A style selects a row of the table,
 * the row names an embedded face, and the face becomes a font with its height and letter spacing.
 * Each face is loaded at first use and kept in a static pointer, so later fonts share it. If a
 * face cannot be loaded, the font is made without one and text is still drawn.
 */
#include "varrin/theme/Typography.h"

#include "varrin/theme/FontOptions.h"

#include <VarrinFontData.h>

#include <array>

namespace varrin
{
namespace
{
// clang-format off
constexpr std::array<TextStyleSpec, 10> styleTable { {
    { FontFace::regular,     20.0f, 0.0f,  true  },
    { FontFace::semibold,    18.0f, 0.0f,  true  },
    { FontFace::semibold,    13.0f, 0.25f, true  },
    { FontFace::regular,     14.0f, 0.0f,  false },
    { FontFace::regular,     11.0f, 0.0f,  false },
    { FontFace::wideRegular, 12.0f, 0.0f,  false },
    { FontFace::wideRegular, 13.0f, 0.0f,  false },
    { FontFace::wideBold,    10.0f, 0.8f,  true  },
    { FontFace::wideBold,     9.0f, 0.72f, true  },
    { FontFace::regular,     30.0f, 0.0f,  false },
} };
// clang-format on

juce::Typeface::Ptr loadFace (const void* data, int size)
{
    // A null result is not an error for the callers here: makeStyleFont() then builds a font from
    // the height alone.
    if (data == nullptr || size <= 0)
        return nullptr;
    auto face = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    // FreeType hands back a typeface without a name when it could not read the data.
    if (face == nullptr || face->getName().isEmpty())
        return nullptr;
    // The face keeps the glyphs it loads until the process ends. Loading one now makes JUCE's
    // count of glyphs outlive the face, so the leak check at exit does not take the glyphs the
    // face still holds for a leak.
    face->getStringWidth ("A");
    return face;
}
} // namespace

TextStyleSpec textStyleSpec (TextStyle style)
{
    // The value of the style is the row index, so the rows must keep the order of the enum. A
    // value outside the ten rows gets the body style.
    const auto index = static_cast<int> (style);
    return styleTable[(size_t) (index >= 0 && index < (int) styleTable.size() ? index : static_cast<int> (TextStyle::body))];
}

juce::Typeface::Ptr embeddedFace (FontFace face)
{
    using namespace VarrinFontData;
    // Each case has its own static, so only the faces asked for are loaded. A failed load is kept
    // as well and is not tried again.
    switch (face)
    {
        case FontFace::regular:
        {
            static const auto ptr = loadFace (ArchivoRegular_ttf, ArchivoRegular_ttfSize);
            return ptr;
        }
        case FontFace::italic:
        {
            static const auto ptr = loadFace (ArchivoItalic_ttf, ArchivoItalic_ttfSize);
            return ptr;
        }
        case FontFace::semibold:
        {
            static const auto ptr = loadFace (ArchivoSemiBold_ttf, ArchivoSemiBold_ttfSize);
            return ptr;
        }
        case FontFace::bold:
        {
            static const auto ptr = loadFace (ArchivoBold_ttf, ArchivoBold_ttfSize);
            return ptr;
        }
        case FontFace::wideRegular:
        {
            static const auto ptr = loadFace (ArchivoExpandedRegular_ttf, ArchivoExpandedRegular_ttfSize);
            return ptr;
        }
        case FontFace::wideBold:
        {
            static const auto ptr = loadFace (ArchivoExpandedExtraBold_ttf, ArchivoExpandedExtraBold_ttfSize);
            return ptr;
        }
    }
    // A value without a case above has no embedded face.
    return nullptr;
}

juce::Typeface::Ptr regularFace() { return embeddedFace (FontFace::regular); }
juce::Typeface::Ptr semiboldFace() { return embeddedFace (FontFace::semibold); }
juce::Typeface::Ptr wideRegularFace() { return embeddedFace (FontFace::wideRegular); }
juce::Typeface::Ptr wideBoldFace() { return embeddedFace (FontFace::wideBold); }

juce::Font makeStyleFont (juce::Typeface::Ptr face, float height)
{
    if (face != nullptr)
        return makeFont (FontOptions (face).withHeight (height));
    return makeFont (FontOptions().withHeight (height));
}

juce::Font applyTracking (juce::Font font, float trackingPx)
{
    // JUCE takes the extra spacing as a share of the font height, so 0.8 px at height 10 becomes
    // 0.08. The height test prevents a division by zero.
    if (trackingPx != 0.0f && font.getHeight() > 0.0f)
        font.setExtraKerningFactor (trackingPx / font.getHeight());
    return font;
}

juce::Font fontForStyle (TextStyle style)
{
    const auto spec = textStyleSpec (style);
    auto font = makeStyleFont (embeddedFace (spec.face), spec.height);
    return spec.tracking != 0.0f ? applyTracking (font, spec.tracking) : font;
}

void drawStyledText (juce::Graphics& g, TextStyle style, juce::StringRef text, juce::Rectangle<int> area,
                     juce::Colour colour, juce::Justification justification, float minimumHorizontalScale)
{
    // The colour and the font stay set on the graphics context after the call.
    g.setColour (colour);
    g.setFont (fontForStyle (style));
    const juce::String s (text);
    // The text is limited to one line. It is squeezed horizontally down to minimumHorizontalScale
    // first and shortened with an ellipsis if it still does not fit. Upper case is applied only
    // here, so anyone measuring text with fontForStyle() must convert it first.
    g.drawFittedText (textStyleSpec (style).upperCase ? s.toUpperCase() : s, area, justification, 1, minimumHorizontalScale);
}
} // namespace varrin
