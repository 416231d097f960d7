#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
void keepKeysOnClick (juce::Component& control) { control.setMouseClickGrabsKeyboardFocus (false); }

juce::Component* ClickKeepsKeysTraverser::getDefaultComponent (juce::Component* parentComponent)
{
    // A press that is being handled right now is what is asking: a mouse source is down.
    if (juce::Desktop::getInstance().getNumDraggingMouseSources() > 0)
        return nullptr;
    return juce::KeyboardFocusTraverser::getDefaultComponent (parentComponent);
}
} // namespace varrin::widgets
