/*
 * Gathers a font request and turns it into a juce::Font in one step. Each with-call copies the
 * options, changes one field and returns the copy, so a chain can start from shared options
 * without altering them. No font is made until makeFont reads the finished set.
 */
#include "varrin/theme/FontOptions.h"

namespace varrin
{
FontOptions::FontOptions (juce::Typeface::Ptr face) : typeface (std::move (face)) {}

FontOptions::FontOptions (const juce::String& typefaceName, const juce::String& typefaceStyle, float h)
    : name (typefaceName), style (typefaceStyle), height (h)
{
}

FontOptions FontOptions::withTypeface (juce::Typeface::Ptr face) const
{
    auto copy = *this;
    copy.typeface = std::move (face);
    return copy;
}

FontOptions FontOptions::withName (const juce::String& typefaceName) const
{
    auto copy = *this;
    copy.name = typefaceName;
    return copy;
}

FontOptions FontOptions::withStyle (const juce::String& typefaceStyle) const
{
    auto copy = *this;
    copy.style = typefaceStyle;
    return copy;
}

FontOptions FontOptions::withHeight (float h) const
{
    auto copy = *this;
    copy.height = h;
    return copy;
}

FontOptions FontOptions::withKerningFactor (float factor) const
{
    auto copy = *this;
    copy.kerning = factor;
    return copy;
}

juce::Font makeFont (const FontOptions& options)
{
    juce::Font font = [&]
    {
        // A set typeface wins: name and style are then ignored, even when withName or withStyle
        // was called after it.
        if (options.getTypeface() != nullptr)
            return juce::Font (options.getTypeface());
        const auto name = options.getName().isNotEmpty() ? options.getName() : juce::Font::getDefaultSansSerifFontName();
        const auto style = options.getStyle().isNotEmpty() ? options.getStyle() : juce::String ("Regular");
        return juce::Font (name, style, options.getHeight());
    }();
    // The typeface branch above has not used the height yet, so it is applied here for both.
    font.setHeight (options.getHeight());
    if (options.getKerningFactor() != 0.0f)
        font.setExtraKerningFactor (options.getKerningFactor());
    return font;
}
} // namespace varrin
