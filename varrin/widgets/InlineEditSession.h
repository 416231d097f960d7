#pragma once

// Value changes of a parameter-bound slider that do not come from a drag, and the inline value
// editor a control opens over itself. Message thread only.

#include "varrin/widgets/InlineValueEditor.h"

#include <memory>
#include <vector>

namespace varrin::widgets
{
// Sets the slider's value inside one begin/end change gesture (through the slider's drag
// notifications, which its parameter attachment turns into a host gesture), so hosts group a
// reset, a paste or a typed value for undo and automation like a drag.
void setValueAsGesture (juce::Slider& slider, double newValue);

// The open inline editor of one control. What was typed reaches the owner as typedInShownUnit reads
// it against the text the field opened with. Exactly one commit or one cancel gets through per
// opening: the editor reports Return and then again the focus loss that follows, and Escape is
// followed by a focus loss too. A closed editor is destroyed on a later message-loop turn, because
// closing usually happens inside one of its own callbacks, or with the session, whichever comes
// first (so no editor outlives its owner in a pending message).
//
// One field is open at a time in the whole program: opening one finishes any other. A field also
// finishes when the musician presses the mouse anywhere outside it (its own menu of Cut, Copy and
// Paste aside) and when it stops showing: its page goes, its window is hidden, taken off the
// screen or closed, or a host hides the window it shows ours in. A field finishes by committing
// what the musician typed into it, at once; one left as it opened changes nothing (its owner hears
// a cancel), so the value it showed is never written back over a newer one, nor rounded to the
// digits it was shown with. Its owner drops it instead when the value changes from elsewhere.
//
// The field takes the keys when it opens, and its window remembers it as their holder: when the
// window gets the focus back after the menu pick that opened it (or a host's window gives it back
// after a click), the keys come back to the field.
class InlineEditSession
{
public:
    InlineEditSession();
    ~InlineEditSession();

    // Opens an editor over parent, its owner (finishing any field that is open). The config's
    // callbacks run at most once in total, and the session is already closed when they run.
    void open (juce::Component& parent, juce::Rectangle<int> bounds, inline_value_editor::Config config);
    // Commits what was typed, or cancels when nothing was.
    void finish();
    // Closes the field as Escape does, dropping what was typed: the value it stood for changed.
    void drop();
    // Finishes the open field, wherever it is, when it lies inside that component (a window that
    // is closing).
    static void finishFieldInside (const juce::Component& c);
    // Closes without a word to the owner.
    void close();

    bool isOpen() const { return editor != nullptr; }
    juce::TextEditor* getEditor() const { return editor.get(); }

private:
    class Watch;

    void destroyClosedEditors();

    std::unique_ptr<juce::TextEditor> editor;
    std::function<void (const juce::String&)> commit;           // the open editor's, wrapped
    std::function<void()> abandon;                               // its cancel, likewise
    std::unique_ptr<Watch> watch;                                // finishes the field on a click elsewhere or when it hides
    std::shared_ptr<int> liveToken;                              // the open editor's callbacks act only while this lives
    std::vector<std::unique_ptr<juce::TextEditor>> closedEditors; // hidden and detached, awaiting deletion
    std::vector<std::unique_ptr<Watch>> closedWatches;            // stopped, going with their editors
    std::shared_ptr<InlineEditSession*> self { std::make_shared<InlineEditSession*> (this) };

    JUCE_DECLARE_NON_COPYABLE (InlineEditSession)
};
} // namespace varrin::widgets
