#pragma once

// The editor's 23 pictograms (22 line icons and the logo), embedded as SVG and drawn in any
// colour: each drawing is parsed once, on first use, into the widget library's icon cache with
// its own colour turned into the cache's tint colour. The cache may be filled from any thread;
// drawing is message-thread only.

#include "varrin/icons/IconCache.h"

namespace veskand::ui
{
enum class Icon : int32_t
{
    search = 0,
    settings,
    save,
    x,
    chevronLeft,
    chevronRight,
    chevronDown,
    menu,
    play,
    pause,
    skipBack,
    skipForward,
    shuffle,
    refreshCcw,
    folderOpen,
    trash,
    copy,
    link2,
    pencilLine,
    info,
    triangleAlert,
    logo,
    circleHelp // the alerts' question, after the set's first 22 so their numbers stay as they were
};

constexpr int iconCount = 23;

// Paints an icon into a rectangle in a colour; empty when the icon does not exist.
using tintedIconPainter = varrin::IconPainter;

class IconLibrary
{
public:
    // The process-wide cache of the 23 drawings.
    static varrin::IconCache& instance();

    // The embedded file an icon is drawn from ("chevron-left.svg"); empty outside the set.
    static juce::String resourceFileName (int icon);

    // The embedded SVG text of an icon, as drawn; empty outside the set.
    static juce::String svgText (int icon);

    // A fresh drawing of the icon in the tint colour; null outside the set or when the SVG does not parse.
    static std::unique_ptr<juce::Drawable> loadIcon (int icon);

    // Draws the icon centred and scaled into the area less the inset on every side.
    static void draw (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float inset = 0.0f);
    static void draw (juce::Graphics& g, int icon, juce::Rectangle<float> area, juce::Colour colour, float inset = 0.0f);

    // For buttons: draws the icon in a centred square of sizePx in whatever rectangle it is given.
    static tintedIconPainter painter (Icon icon, int sizePx);
    static tintedIconPainter painter (int icon, int sizePx);
};
} // namespace veskand::ui
