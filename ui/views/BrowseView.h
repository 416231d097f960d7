#pragma once

// The preset browser overlay: categories, search, results, details and favourites over the
// factory catalogue and the user's presets; it loads the chosen preset into the processor and
// reports it. Not filled yet: the callbacks and the refresh the editor uses are in place, the
// view itself is an empty place. Message thread only.

#include "processor/presets/Catalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeskandAudioProcessor;

namespace veskand::ui::views
{
class BrowseView : public juce::Component
{
public:
    // The catalogue is the editor's and outlives the view.
    BrowseView (VeskandAudioProcessor& processor, const presets::Catalogue& catalogue);
    ~BrowseView() override;

    std::function<void()> onClose;
    std::function<void (const juce::String& id)> onPresetLoaded;

    // Rescans the user presets; the editor calls it each time the browser opens.
    void refresh();

    void paint (juce::Graphics& g) override;

private:
    VeskandAudioProcessor& processor;
    const presets::Catalogue& catalogue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace veskand::ui::views
