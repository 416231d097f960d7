#pragma once

// The modulation destinations of one editor window: every wired knob and scrub field with its
// destination id, the source being routed in routing mode, and the two ways controls reach the
// editor. Each editor owns one; a control finds its own editor's registry through forComponent, so
// two editors in one process never see each other's controls. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace veskand::ui::matrix
{
class TargetRegistry
{
public:
    // A registered control; reads as null once the control is gone.
    struct Entry
    {
        juce::WeakReference<juce::Component> control;
        int destination = 0;
    };

    // A registry not tied to a window (tests, tools).
    TargetRegistry();
    // The registry of an editor window: controls inside that window find it with forComponent.
    explicit TargetRegistry (juce::Component& editorWindow);
    ~TargetRegistry();

    std::vector<Entry> knobs;
    std::vector<Entry> scrubFields;
    std::function<void (int destination)> onOpenMatrix;
    std::function<void (int destination)> onDestinationFocus;
    int routingSource = 0; // the source being routed, 0 when routing mode is off

    // The registry made current last among those still alive, else a process-wide fallback that
    // lives until the process ends. An editor makes its registry current while it builds its pages,
    // so controls wired before they sit in the window land in it.
    static TargetRegistry& current();
    // Makes the registry current (the most recent one wins). Null changes nothing: a registry stops
    // being current when it is destroyed, so closing one editor never strands another.
    static void makeCurrent (TargetRegistry* registry);
    // The registry of the editor window the control sits in; current() when it sits in none.
    static TargetRegistry& forComponent (const juce::Component& control);
    // The fallback registry itself.
    static TargetRegistry& fallback();

    // The current registry's knob list without dead controls and entries without a destination.
    static void compact();

    // The same on this registry; the order of the kept entries does not change.
    void compactKnobs();
    void pruneScrubFields();

    juce::Component* getEditorWindow() const { return editorWindow.get(); }

    // The controls (knobs first, then scrub fields) that still exist and have a destination.
    template <typename Fn>
    void forEachLiveKnob (Fn&& fn) const { forEachLive (knobs, fn); }
    template <typename Fn>
    void forEachLiveScrubField (Fn&& fn) const { forEachLive (scrubFields, fn); }

    // Something this registry keeps alive for its controls (a parameter watcher, a notice): it goes
    // when the registry goes, before the editor window it serves.
    struct Attachment
    {
        virtual ~Attachment() = default;
    };
    Attachment* getAttachment (const juce::String& key) const;
    void setAttachment (const juce::String& key, std::unique_ptr<Attachment> attachment);

private:
    template <typename Fn>
    static void forEachLive (const std::vector<Entry>& list, Fn& fn)
    {
        for (const auto& entry : list)
            if (auto* c = entry.control.get(); c != nullptr && entry.destination > 0)
                fn (*c, entry.destination);
    }

    juce::WeakReference<juce::Component> editorWindow;
    std::vector<std::pair<juce::String, std::unique_ptr<Attachment>>> attachments;

    JUCE_DECLARE_NON_COPYABLE (TargetRegistry)
};

// The current registry's scrub-field list without dead controls and entries without a destination.
void pruneScrubFieldTargets();

// Whether the user can see the control in its window: it and every parent are visible and its
// middle lies inside each of them (not scrolled or clipped away), whether or not the window is on
// the screen yet.
bool isShownInWindow (const juce::Component& control);
} // namespace veskand::ui::matrix
