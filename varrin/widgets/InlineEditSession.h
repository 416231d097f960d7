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

// The open inline editor of one control. Exactly one commit or one cancel gets through per
// opening: the editor reports Return and then again the focus loss that follows, and Escape is
// followed by a focus loss too. A closed editor is destroyed on a later message-loop turn, because
// closing usually happens inside one of its own callbacks, or with the session, whichever comes
// first (so no editor outlives its owner in a pending message).
class InlineEditSession
{
public:
    InlineEditSession() = default;
    ~InlineEditSession();

    // Opens an editor (closing one that is still open). The config's callbacks run at most once in
    // total, and the session is already closed when they run.
    void open (juce::Component& parent, juce::Rectangle<int> bounds, inline_value_editor::Config config);
    void close();

    bool isOpen() const { return editor != nullptr; }
    juce::TextEditor* getEditor() const { return editor.get(); }

private:
    void destroyClosedEditors() { closedEditors.clear(); }

    std::unique_ptr<juce::TextEditor> editor;
    std::shared_ptr<int> liveToken;                             // the open editor's callbacks act only while this lives
    std::vector<std::unique_ptr<juce::TextEditor>> closedEditors; // hidden and detached, awaiting deletion
    std::shared_ptr<InlineEditSession*> self { std::make_shared<InlineEditSession*> (this) };

    JUCE_DECLARE_NON_COPYABLE (InlineEditSession)
};
} // namespace varrin::widgets
