/*
 * Checks that a cache of icons makes each drawable on first request, remembers it and paints it in
 * a given colour. A counting factory supplies plain squares, so the tests can tell a stored result
 * from a new call. The drawing tests render into a small image without a window, reduce it to the
 * rectangle of its inked pixels and compare that exactly. One test sends several threads at the
 * same slot instead, and draws nothing.
 */
#include "varrin/icons/IconCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace varrin;

namespace
{
// A filled square in the given colour over a 10 x 10 viewport.
std::unique_ptr<juce::Drawable> square (juce::Colour colour)
{
    auto path = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    path->setPath (p);
    path->setFill (colour);
    return path;
}

// Takes a pixel as ink when it is more than half opaque, so faint antialiased edges do not widen
// the result. An image without ink gives an empty rectangle.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> ink;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
            {
                // The first inked pixel starts the rectangle and later ones stretch it: (12, 12)
                // and (27, 27) together give 12, 12, 16, 16.
                ink = any ? ink.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
    return ink;
}

// The image starts out cleared to transparent, so any ink found later was drawn by fn.
template <typename Paint>
juce::Image paintInto (int w, int h, Paint&& fn)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    fn (g);
    return image;
}

struct CountingFactory
{
    // Shared with the lambda from make(), which copies the pointer: the test reads the same
    // counter that the cache's factory raises.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>> (0);
    std::shared_ptr<std::atomic<int>> callsFor3 = std::make_shared<std::atomic<int>> (0);

    IconCache::Factory make()
    {
        return [c = calls, c3 = callsFor3] (int index) -> std::unique_ptr<juce::Drawable>
        {
            ++*c;
            if (index == 3)
                ++*c3;
            // Slot 5 stands for an icon that cannot be made.
            return index == 5 ? nullptr : square (iconBaseColour);
        };
    }
};
} // namespace

TEST (IconCache, MakesEachSlotOnceAndNothingOutsideTheSlots)
{
    CountingFactory factory;
    IconCache cache (22, factory.make());
    // Slots run from 0 to 21, so 22 is the first index past the end.
    EXPECT_EQ (cache.get (22), nullptr);
    EXPECT_EQ (cache.get (-1), nullptr);
    EXPECT_EQ (*factory.calls, 0);

    auto* first = cache.get (3);
    EXPECT_NE (first, nullptr);
    EXPECT_EQ (cache.get (3), first);
    EXPECT_EQ (*factory.calls, 1);

    // nothing made for a slot is remembered too
    EXPECT_EQ (cache.get (5), nullptr);
    EXPECT_FALSE (cache.painter (5, 16));
    EXPECT_EQ (cache.get (5), nullptr);
    // One call for slot 3 and one for slot 5, although slot 5 was asked for three times.
    EXPECT_EQ (*factory.calls, 2);

    IconCache empty (-4, {});
    EXPECT_EQ (empty.size(), 0);
    IconCache noFactory (2, {});
    EXPECT_EQ (noFactory.get (1), nullptr);
}

TEST (IconCache, ConcurrentFirstRequestsRunTheFactoryOnce)
{
    // Drawables are components and belong to the message thread, so this factory only counts and
    // takes its time, which is what lets the threads collide.
    std::atomic<int> calls { 0 };
    IconCache cache (8, [&] (int) -> std::unique_ptr<juce::Drawable>
    {
        ++calls;
        juce::Thread::sleep (20);
        return nullptr;
    });
    // Eight threads want slot 3 while the first call is still in its 20 ms sleep. A null result
    // has to count as made, or the waiting threads would call again.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&] { cache.get (3); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (calls.load(), 1);
}

TEST (IconCache, PainterCentresTheIconInABoxOfItsSize)
{
    CountingFactory factory;
    IconCache cache (4, factory.make());
    const auto painter = cache.painter (1, 16);
    ASSERT_TRUE (painter);

    const auto image = paintInto (40, 40, [&] (juce::Graphics& g) { painter (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::red); });
    // (40 - 16) / 2 = 12 on each side.
    EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (12, 12, 16, 16));
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::red);

    // wider than tall: the same inset from every side leaves no height
    const auto flat = paintInto (100, 20, [&] (juce::Graphics& g) { painter (g, { 0.0f, 0.0f, 100.0f, 20.0f }, juce::Colours::red); });
    // The inset comes from the width, (100 - 16) / 2 = 42, and twice that is more than the height
    // of 20.
    EXPECT_TRUE (inkBounds (flat).isEmpty());
}

TEST (IconCache, DrawTintsTheBaseColourAndLeavesOtherColours)
{
    IconCache cache (2, [] (int index) { return square (index == 0 ? iconBaseColour : juce::Colours::green); });

    const auto tinted = paintInto (30, 30, [&] (juce::Graphics& g) { cache.draw (g, 0, { 0.0f, 0.0f, 30.0f, 30.0f }, juce::Colours::orange, 5.0f); });
    // An inset of 5 on both sides leaves 30 - 10 = 20.
    EXPECT_EQ (inkBounds (tinted), juce::Rectangle<int> (5, 5, 20, 20));
    EXPECT_EQ (tinted.getPixelAt (15, 15), juce::Colours::orange);

    const auto wholeArea = paintInto (30, 30, [&] (juce::Graphics& g) { cache.draw (g, 0, { 0.0f, 0.0f, 30.0f, 30.0f }, juce::Colours::orange, -3.0f); });
    EXPECT_EQ (inkBounds (wholeArea), juce::Rectangle<int> (0, 0, 30, 30));

    const auto untouched = paintInto (30, 30, [&] (juce::Graphics& g) { cache.draw (g, 1, { 0.0f, 0.0f, 30.0f, 30.0f }, juce::Colours::orange, 0.0f); });
    EXPECT_EQ (untouched.getPixelAt (15, 15), juce::Colours::green);

    // the stored drawing itself keeps its white
    auto* stored = dynamic_cast<juce::DrawablePath*> (cache.get (0));
    // The orange drawings above must have tinted a copy, or this fill would now be orange.
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getFill().colour, iconBaseColour);
    EXPECT_EQ (tintedIconCopy (nullptr, juce::Colours::red), nullptr);
}
