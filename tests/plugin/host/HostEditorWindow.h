#pragma once

// A host's window holding the plug-in's editor, as a DAW shows it: the window takes the editor's
// size whenever it changes, also when the plug-in asks for a size of its own (its scale setting, or
// the step it snaps a host's size to), and the host's pointer reaches the controls through the
// screen at their places on the design canvas.

#include "XPointer.h"
#include "support/EditorCanvasPlaces.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veskand::test
{
class HostEditorWindow : private juce::ComponentListener
{
public:
    explicit HostEditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> at = { 20, 20 })
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        frame.addAndMakeVisible (*editor);
        frame.setSize (juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
        frame.setTopLeftPosition (at);
        frame.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        frame.setVisible (true);
        editor->addComponentListener (this);
    }

    // as a DAW closes it: the editor goes while its window is still on the screen
    ~HostEditorWindow() override { close(); }
    void close()
    {
        if (editor != nullptr)
            editor->removeComponentListener (this);
        editor.reset();
        frame.removeFromDesktop();
    }

    // As a DAW resizes its plug-in window: the host's editor takes the size and the plug-in's view
    // answers with the size it accepts, now or a moment later.
    void resizeTo (juce::Point<int> size) { editor->setSize (size.x, size.y); }

    // A point of the design canvas on the screen, at the editor's present scale.
    juce::Point<int> onScreen (juce::Point<float> canvasPoint) const
    {
        return editor->getScreenPosition() + (canvasPoint * scale()).roundToInt();
    }
    juce::Rectangle<int> onScreen (juce::Rectangle<int> canvasArea) const
    {
        return (canvasArea.toFloat() * scale()).getSmallestIntegerContainer() + editor->getScreenPosition();
    }
    float scale() const { return (float) editor->getWidth() / (float) canvas::width; }

    bool isOpen() const { return editor != nullptr && editor->isShowing(); }
    juce::Point<int> editorSize() const { return editor != nullptr ? editor->getBounds().getBottomRight() : juce::Point<int>(); }
    juce::Point<int> windowSize() const { return frame.getBounds().getBottomRight() - frame.getPosition(); }

private:
    void componentMovedOrResized (juce::Component& resized, bool, bool wasResized) override
    {
        if (wasResized && &resized == editor.get())
            frame.setSize (juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
    }

    juce::Component frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A press on one place of the canvas, a drag in steps to another and the release there, as a hand
// drags a source chip onto a knob.
inline void dragOnCanvas (XPointer& pointer, const HostEditorWindow& window, juce::Point<float> from, juce::Point<float> to)
{
    const auto start = window.onScreen (from), end = window.onScreen (to);
    pointer.moveTo (start);
    pointer.press();
    for (int i = 1; i <= 12; ++i)
        pointer.moveTo (start + (end - start) * i / 12);
    pointer.release();
}
} // namespace veskand::test
