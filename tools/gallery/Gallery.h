#pragma once

// What the gallery paints: entries of one widget (or one painter) with the states it can show.
// An entry file registers its entries with a static GalleryRegistration.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace gallery
{
// The state names the gallery knows, in the order of the contact sheet's columns.
namespace state
{
    inline const juce::String idle = "idle", hover = "hover", pressed = "pressed", disabled = "disabled", on = "on",
                              modulated = "modulated", routing = "routing", midiLearn = "midi-learn";
} // namespace state

struct Entry
{
    juce::String name;                  // file name stem, e.g. "peak-level-meter"
    int width = 0, height = 0;          // the component's size
    juce::StringArray states { state::idle };
    // Builds the component shown in that state (sized by the gallery afterwards).
    std::function<std::unique_ptr<juce::Component> (const juce::String& stateName)> make;
};

std::vector<Entry>& entries();

struct GalleryRegistration
{
    explicit GalleryRegistration (std::vector<Entry> toAdd)
    {
        for (auto& e : toAdd)
            entries().push_back (std::move (e));
    }
};

// A component that only paints: the simplest way to show a painter function.
class PaintedComponent : public juce::Component
{
public:
    explicit PaintedComponent (std::function<void (juce::Graphics&, juce::Rectangle<int>)> fn) : paintFn (std::move (fn)) {}
    void paint (juce::Graphics& g) override { paintFn (g, getLocalBounds()); }

private:
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> paintFn;
};
} // namespace gallery
