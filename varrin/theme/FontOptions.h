#pragma once

// A small stand-in for JUCE 8's juce::FontOptions on JUCE 7: the same builder calls (typeface or
// name and style, height, kerning) ending in one juce::Font. Use it wherever a font is made.

#include <juce_graphics/juce_graphics.h>

namespace varrin
{
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (juce::Typeface::Ptr face);
    FontOptions (const juce::String& typefaceName, const juce::String& typefaceStyle, float height);

    [[nodiscard]] FontOptions withTypeface (juce::Typeface::Ptr face) const;
    [[nodiscard]] FontOptions withName (const juce::String& typefaceName) const;
    [[nodiscard]] FontOptions withStyle (const juce::String& typefaceStyle) const;
    [[nodiscard]] FontOptions withHeight (float height) const;
    [[nodiscard]] FontOptions withKerningFactor (float factor) const;

    juce::Typeface::Ptr getTypeface() const { return typeface; }
    juce::String getName() const { return name; }
    juce::String getStyle() const { return style; }
    float getHeight() const { return height; }
    float getKerningFactor() const { return kerning; }

private:
    juce::Typeface::Ptr typeface;
    juce::String name, style;
    float height = 14.0f; // JUCE's default font height
    float kerning = 0.0f;
};

// The font the options describe: the typeface when one is set, otherwise the named family and
// style (the default sans-serif family when no name is given).
juce::Font makeFont (const FontOptions& options);
} // namespace varrin
