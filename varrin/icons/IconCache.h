#pragma once

// Vector icons drawn in any tint: each drawing is stored once in white and recoloured at drawing
// time. IconCache makes a slot's drawing on its first request (the factory runs once per slot,
// serialised by a mutex, so get may be called from any thread); drawing is message-thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace varrin
{
// The colour that tinting replaces.
extern const juce::Colour iconBaseColour;

// What icon buttons take: paints an icon into the rectangle in the colour.
using IconPainter = std::function<void (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour)>;

// A copy of the drawing with the base colour replaced by the tint; null when the copy fails.
std::unique_ptr<juce::Drawable> tintedIconCopy (const juce::Drawable* drawing, juce::Colour tint);

// Draws a tinted copy centred and scaled into area less a positive inset on every side.
void drawIconTinted (juce::Graphics& g, const juce::Drawable* drawing, juce::Rectangle<float> area,
                     juce::Colour tint, float inset);

class IconCache
{
public:
    using Factory = std::function<std::unique_ptr<juce::Drawable> (int index)>;

    IconCache (int count, Factory factory);

    // Not owned; null outside 0..count-1 or when the factory made nothing for the index.
    juce::Drawable* get (int index);
    // Empty when there is no drawing; the painter stays valid while the cache lives.
    IconPainter painter (int index, int size);
    void draw (juce::Graphics& g, int index, juce::Rectangle<float> area, juce::Colour tint, float inset);

    int size() const { return static_cast<int> (slots.size()); }

private:
    std::vector<std::unique_ptr<juce::Drawable>> slots;
    std::unique_ptr<std::atomic<bool>[]> created;
    std::mutex mutex;
    Factory factory;

    JUCE_DECLARE_NON_COPYABLE (IconCache)
};

namespace svg_icon
{
    // Paints the drawing centred in a box of size px when the target is wider than that.
    // The drawing must outlive the painter.
    IconPainter centeredPainter (const juce::Drawable* drawing, int size);
} // namespace svg_icon
} // namespace varrin
