#pragma once

// The ten text styles and the embedded typeface family they are set in. The faces are created
// from embedded data on first use (thread-safe) and live until process exit; fonts are cheap
// values made per call. Drawing is message-thread only.

#include <juce_graphics/juce_graphics.h>

namespace varrin
{
// The six embedded faces of the family, in the order the editor numbers them.
enum class FontFace : int32_t
{
    regular = 0,
    italic,
    semibold,
    bold,
    wideRegular,
    wideBold
};

constexpr int fontFaceCount = 6;

enum class TextStyle : int32_t
{
    display = 0,       // regular 20, capitals
    dialogTitle,       // semibold 18, capitals
    sectionHeading,    // semibold 13, tracked, capitals
    body,              // regular 14
    caption,           // regular 11
    value,             // wide regular 12
    valueLarge,        // wide regular 13
    button,            // wide bold 10, tracked, capitals
    smallCaps,         // wide bold 9, tracked, capitals
    hero               // regular 30
};

struct TextStyleSpec
{
    FontFace face;
    float height;    // px
    float tracking;  // px of extra space per character
    bool upperCase;
};

// The row of the style table; a value outside it reads as TextStyle::body.
TextStyleSpec textStyleSpec (TextStyle style);

// A face of the embedded family, or null when its data cannot be loaded.
juce::Typeface::Ptr embeddedFace (FontFace face);
juce::Typeface::Ptr regularFace();
juce::Typeface::Ptr semiboldFace();
juce::Typeface::Ptr wideRegularFace();
juce::Typeface::Ptr wideBoldFace();

// The face at that height; the default typeface at that height when the face is missing.
juce::Font makeStyleFont (juce::Typeface::Ptr face, float height);
// Tracking in px turned into JUCE's extra kerning factor (a share of the height).
juce::Font applyTracking (juce::Font font, float trackingPx);
juce::Font fontForStyle (TextStyle style);

// One line, squeezed (down to the scale given, 0 for JUCE's default) or truncated to fit the area;
// capital styles are upper-cased first.
void drawStyledText (juce::Graphics& g, TextStyle style, juce::StringRef text, juce::Rectangle<int> area,
                     juce::Colour colour, juce::Justification justification, float minimumHorizontalScale = 0.0f);

// Widgets that store a style number (setTextStyle (int)) pass it straight on.
inline juce::Font fontForStyle (int style) { return fontForStyle (static_cast<TextStyle> (style)); }
inline void drawStyledText (juce::Graphics& g, int style, juce::StringRef text, juce::Rectangle<int> area,
                            juce::Colour colour, juce::Justification justification)
{
    drawStyledText (g, static_cast<TextStyle> (style), text, area, colour, justification);
}
} // namespace varrin
