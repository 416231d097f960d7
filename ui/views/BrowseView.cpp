#include "ui/views/BrowseView.h"

#include "ui/ThemePalette.h"
#include "ui/widgets/EmptyPlace.h"

namespace veskand::ui::views
{
BrowseView::BrowseView (VeskandAudioProcessor& p, const presets::Catalogue& c) : processor (p), catalogue (c)
{
    juce::ignoreUnused (processor, catalogue);
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

BrowseView::~BrowseView() = default;

void BrowseView::refresh() {}

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgGround);
    widgets::paintEmptyPlace (g, getLocalBounds(), "Preset browser");
}
} // namespace veskand::ui::views
