#pragma once

// What the knob and the scrub field share of the modulation interface: the ids of dragged
// modulation sources, the hooks their owner installs, their context menu with its depth slider,
// and their drop side. Message thread only.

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

// The hooks through which a value control's owner (the editor's routing glue) offers modulation;
// each empty function switches its feature off and leaves its menu item out.
struct ModulationHooks
{
    juce::StringArray sourceNames;                    // the items of "Modulate from"
    std::function<void (int index)> onSourceChosen;   // 1 for the first name
    std::function<juce::String()> describeModulation; // non-empty: section header, depth item and "Remove modulation"
    std::function<void()> clearModulation;
    std::function<float()> getDepth;                  // the depth item needs getDepth and setDepth
    std::function<void()> beginDepthGesture;
    std::function<void (float)> setDepth;
    std::function<void()> endDepthGesture;
    std::function<juce::Colour()> colour;             // of the routed source
    std::function<void()> learnMidi;
    std::function<void()> revealInMatrix;

    juce::String modulationText() const { return describeModulation ? describeModulation() : juce::String(); }
    juce::Colour colourOr (juce::Colour fallback) const { return colour ? colour() : fallback; }

    // What a pick of the context menu did, so the control can show it.
    enum class Pick
    {
        controlItem,      // reset, copy, paste, entry: the control's own items
        done,             // a hook ran, or the pick needed one that is not installed
        sourceChosen,
        modulationRemoved
    };
    // Runs the picks that only reach hooks.
    Pick runMenuPick (int id) const;
};

// Builds the menu without showing it, so its items can be read.
juce::PopupMenu buildModulationMenu (const ModulationHooks& hooks, bool midiLearnArmed);

// A control's context menu, shown asynchronously. The pick reaches the control only while it lives,
// and the menu closes when the control goes: JUCE leaves a menu open when its target is deleted,
// and a context menu is modal, so the one open is the control's own.
class ControlContextMenu
{
public:
    ControlContextMenu() = default;
    ~ControlContextMenu();

    void show (juce::Component& control, juce::PopupMenu menu, std::function<void (int id)> onPick);

private:
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (ControlContextMenu)
};

// The drop side of a value control: while it is modulatable it takes modulation sources dragged
// from a source chip, and shows a drag over it and, while a drag goes on elsewhere, a hint.
class SourceDropTarget : public juce::DragAndDropTarget
{
public:
    void setModulatable (bool shouldBeModulatable);
    bool isModulatable() const { return modulatable; }
    void setDropHighlight (bool on, juce::Colour colour);
    bool isDragOver() const { return dragOver; }

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

protected:
    explicit SourceDropTarget (juce::Component& control) : owner (control) {}

    // The source a drop brings, or 0 when it brings none this control takes; either way the drag
    // is over.
    int takeDrop (const SourceDetails& details);

    bool modulatable = false;
    bool dragOver = false;
    bool dropHighlight = false;
    juce::Colour dropHighlightColour;

private:
    juce::Component& owner;
};
} // namespace varrin::widgets
