#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
void keepKeysOnClick (juce::Component& control) { control.setMouseClickGrabsKeyboardFocus (false); }

void giveKeysTo (juce::Component& c)
{
    if (! c.isShowing())
        return;
    c.grabKeyboardFocus();
    renewWindowFocusMemory (c);
}

void renewWindowFocusMemory (juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer != nullptr && peer->getComponent().hasKeyboardFocus (true))
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
}

juce::Component* keysHolderOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return nullptr;
    auto& window = peer->getComponent();
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr)
        return window.isParentOf (focused) || focused == &window ? focused : nullptr;
    // the window lost the focus, and gives the keys back to this when it gets it again
    auto* remembered = peer->getLastFocusedSubcomponent();
    return remembered != &window ? remembered : nullptr;
}
} // namespace varrin::widgets
