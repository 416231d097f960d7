// The Sound page's grid: nine card places of fixed size that tile the workspace exactly.

#include "processor/VeskandAudioProcessor.h"
#include "ui/views/SingleCanvasView.h"
#include "ui/widgets/EmptyPlace.h"

#include <gtest/gtest.h>

namespace
{
// The cards in the order the page makes them, with their places at the full workspace size.
struct Place
{
    const char* caption;
    juce::Rectangle<int> bounds;
};
// The gaps are 12 wide. Across the top, 420 + 12 + 204 + 12 + 420 + 12 + 204 makes 1284;
// downwards, 312 + 12 + 312 makes 636. "Sub" and "Noise" share one place's height: 150 + 12 + 150
// = 312.
const Place places[] = {
    { "Osc 1", { 0, 0, 420, 312 } },      { "Osc 2", { 648, 0, 420, 312 } },       { "Osc link", { 432, 0, 204, 312 } },
    { "Sub", { 1080, 0, 204, 150 } },     { "Noise", { 1080, 162, 204, 150 } },    { "Filter", { 0, 324, 420, 312 } },
    { "Amp env", { 432, 324, 420, 312 } }, { "Drive", { 864, 324, 204, 312 } },    { "LFO", { 1080, 324, 204, 312 } },
};

std::vector<juce::Component*> cards (juce::Component& page)
{
    std::vector<juce::Component*> list;
    for (auto* child : page.getChildren())
        list.push_back (child);
    return list;
}
} // namespace

TEST (SoundPageLayout, NineCardsTileTheWorkspaceExactly)
{
    VeskandAudioProcessor processor;
    veskand::ui::views::SingleCanvasView page (processor);
    page.setSize (1284, 636);
    const auto children = cards (page);
    // Also keeps places[i] within range in the loop.
    ASSERT_EQ (children.size(), std::size (places));
    juce::RectangleList<int> covered;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto* place = dynamic_cast<veskand::ui::widgets::EmptyPlace*> (children[i]);
        ASSERT_NE (place, nullptr);
        EXPECT_EQ (place->getCaption(), places[i].caption);
        EXPECT_EQ (children[i]->getBounds(), places[i].bounds) << places[i].caption;
        EXPECT_TRUE (children[i]->isVisible());
        // Must come before the add, or each card would overlap itself.
        EXPECT_FALSE (covered.intersects (children[i]->getBounds())) << places[i].caption << " overlaps another card";
        covered.add (children[i]->getBounds());
    }
    // Compares the outer box of all cards with the page. The gaps stay uncovered, so the covered
    // area itself is smaller.
    EXPECT_EQ (covered.getBounds(), juce::Rectangle<int> (0, 0, 1284, 636));
}

TEST (SoundPageLayout, ThePlacesDoNotFollowThePageSize)
{
    struct Case
    {
        int width, height;
        bool placed;
    };
    // Below 8 in either direction the cards keep empty bounds. From 8 x 8 on they take their full
    // places, even where these lie outside the page, and a larger page does not stretch them.
    const Case cases[] = { { 7, 636, false }, { 1284, 7, false }, { 0, 0, false }, { 8, 8, true }, { 2000, 900, true } };
    for (const auto& c : cases)
    {
        // A new page for each case, so no bounds from an earlier size can remain.
        VeskandAudioProcessor processor;
        veskand::ui::views::SingleCanvasView page (processor);
        page.setSize (c.width, c.height);
        const auto children = cards (page);
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ (children[i]->getBounds(), c.placed ? places[i].bounds : juce::Rectangle<int>())
                << c.width << " x " << c.height << ": " << places[i].caption;
    }
}
