/*
 * Creates icon drawings on demand and paints them through tinted copies, so the cached originals
 * are never recoloured. Both the direct drawing path and the painters go through get and
 * tintedIconCopy.
 */
#include "varrin/icons/IconCache.h"

namespace varrin
{
const juce::Colour iconBaseColour { 0xffffffff };

std::unique_ptr<juce::Drawable> tintedIconCopy (const juce::Drawable* drawing, juce::Colour tint)
{
    if (drawing == nullptr)
        return nullptr;
    auto copy = drawing->createCopy();
    if (copy != nullptr)
        copy->replaceColour (iconBaseColour, tint);
    return copy;
}

void drawIconTinted (juce::Graphics& g, const juce::Drawable* drawing, juce::Rectangle<float> area,
                     juce::Colour tint, float inset)
{
    const auto tinted = tintedIconCopy (drawing, tint);
    if (tinted == nullptr)
        return;
    // A negative inset counts as zero, so the icon never grows past its area.
    const auto i = inset > 0.0f ? inset : 0.0f;
    const juce::Rectangle<float> target (area.getX() + i, area.getY() + i, juce::jmax (0.0f, area.getWidth() - 2.0f * i),
                                         juce::jmax (0.0f, area.getHeight() - 2.0f * i));
    tinted->drawWithin (g, target, juce::RectanglePlacement::centred, 1.0f);
}

// A negative count gives an empty cache.
IconCache::IconCache (int count, Factory f)
    : slots (static_cast<size_t> (juce::jmax (count, 0))),
      created (new std::atomic<bool>[static_cast<size_t> (juce::jmax (count, 0))]),
      factory (std::move (f))
{
    // The flags are set explicitly, since new alone need not initialise them. Relaxed order is
    // enough while no other thread can see the cache.
    for (size_t i = 0; i < slots.size(); ++i)
        created[i].store (false, std::memory_order_relaxed);
}

juce::Drawable* IconCache::get (int index)
{
    if (index < 0 || index >= size())
        return nullptr;

    const auto i = static_cast<size_t> (index);
    // The acquire pairs with the release below: a thread that sees true also sees the finished
    // slot and skips the mutex.
    if (! created[i].load (std::memory_order_acquire))
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Checked again under the lock, as another thread may have filled the slot while this one
        // waited.
        if (! created[i].load (std::memory_order_relaxed))
        {
            if (factory)
                slots[i] = factory (index);
            // Set even when the factory returned null, so an empty slot is not tried again.
            created[i].store (true, std::memory_order_release);
        }
    }
    return slots[i].get();
}

IconPainter IconCache::painter (int index, int size)
{
    const auto* drawing = get (index);
    if (drawing == nullptr)
        return {};
    return svg_icon::centeredPainter (drawing, size);
}

void IconCache::draw (juce::Graphics& g, int index, juce::Rectangle<float> area, juce::Colour tint, float inset)
{
    if (const auto* drawing = get (index))
        drawIconTinted (g, drawing, area, tint, inset);
}

namespace svg_icon
{
    IconPainter centeredPainter (const juce::Drawable* drawing, int size)
    {
        return [drawing, size] (juce::Graphics& g, const juce::Rectangle<float>& r, juce::Colour c)
        {
            // Half the spare width becomes the margin on all four sides: a 40 by 40 target with
            // size 24 gives 8, leaving 24 by 24. A target narrower than size gets no margin.
            const auto d = juce::jmax (0.0f, (r.getWidth() - static_cast<float> (size)) * 0.5f);
            const auto tinted = tintedIconCopy (drawing, c);
            if (tinted == nullptr)
                return;
            const juce::Rectangle<float> target (r.getX() + d, r.getY() + d, juce::jmax (0.0f, r.getWidth() - 2.0f * d),
                                                 juce::jmax (0.0f, r.getHeight() - 2.0f * d));
            tinted->drawWithin (g, target, juce::RectanglePlacement::centred, 1.0f);
        };
    }
} // namespace svg_icon
} // namespace varrin
