#pragma once

// What the knob and the scrub field share of the modulation interface: the ids of dragged
// modulation sources, and their context menu with its depth slider. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

namespace varrin::widgets
{
// The modulation source a drag-and-drop description stands for: 1..7, or 0 when it names none.
// Source chips start their drags with these texts.
int dragSourceId (const juce::var& description);

// True for the ids a value control accepts from a drop.
constexpr bool isDroppableSourceId (int id) { return id >= 1 && id <= 7; }

// A modulation depth as the controls use it: -1..1, anything that is not a number reads as 0.
inline float clampDepth (float depth) { return std::isfinite (depth) ? juce::jlimit (-1.0f, 1.0f, depth) : 0.0f; }

// Small fixed ids of the menu items; 0 is a dismissed menu.
namespace menu_item
{
    enum : int
    {
        midiLearn = 2,
        resetToDefault = 3,
        copyValue = 4,
        pasteValue = 5,
        enterValue = 6,
        revealInMatrix = 7,
        removeModulation = 8,
        firstSource = 101, // first + i is source name i of "Modulate from"
        depth = 300
    };
} // namespace menu_item

// Everything the menu shows; an empty hook leaves its item out.
struct ModulationMenuContent
{
    juce::String modulationText;        // non-empty: section header, depth item and "Remove modulation"
    juce::StringArray sourceNames;
    bool canChooseSource = false;       // a "Modulate from" handler is installed
    bool canClearModulation = false;
    bool canLearnMidi = false;
    bool midiLearnArmed = false;
    bool canRevealInMatrix = false;

    // The depth item is offered when getDepth and setDepth are both set.
    std::function<float()> getDepth;
    std::function<void()> beginDepthGesture;
    std::function<void (float)> setDepth;
    std::function<void()> endDepthGesture;
    juce::Colour depthColour;           // transparent: white
};

// Builds the menu without showing it, so its items can be read.
juce::PopupMenu buildModulationMenu (const ModulationMenuContent& content);
} // namespace varrin::widgets
