#pragma once

// Asks for one line of text (a name) in a modal card over a parent component and reports either
// the trimmed text or a cancellation. Fire and forget: the dialog deletes itself once it has faded
// out, and dismisses itself silently when its parent goes away. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class NamePromptDialog
{
public:
    struct Config
    {
        juce::String title;                              // heading, and the dialog's accessible title
        juce::String message;                            // line under the heading; left out when empty
        juce::String initialText;
        juce::String confirmLabel { "Save" };
        juce::String cancelLabel { "Cancel" };
        juce::String accessibleTitle { "Name prompt dialog" };
    };

    // At most one of the callbacks runs, once, after the card has started to fade out: onCommit
    // with the trimmed, non-blank text, or onCancel (may be empty) when the user backs out.
    // Neither runs when the parent disappears while the dialog is open.
    static void show (juce::Component& parent, Config config, std::function<void (const juce::String&)> onCommit,
                      std::function<void()> onCancel);

    NamePromptDialog() = delete;
};
} // namespace varrin::widgets
