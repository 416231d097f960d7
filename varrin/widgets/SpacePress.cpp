#include "varrin/widgets/SpacePress.h"

namespace varrin::widgets
{
namespace
{
// The press goes through the control's own Return, so a control that also takes Space itself (a
// chip) still acts once: a key listener hears the key before its component does.
//
// The presses a held Space repeats are swallowed, on whatever has the keys by then.
class SpaceAsReturn : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override
    {
        if (key.getKeyCode() != juce::KeyPress::spaceKey || origin == nullptr || ! origin->hasKeyboardFocus (false))
            return false;
        const auto mods = key.getModifiers();
        if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;

        if (space.isRepeat())
            return true;
        const auto used = origin->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, mods, 0));
        if (! used)
            space.ignorePress();
        return used;
    }

    bool keyStateChanged (bool, juce::Component*) override
    {
        space.keyStateChanged();
        return false;
    }

private:
    HeldKey space { juce::KeyPress::spaceKey };
};

SpaceAsReturn& sharedListener()
{
    static SpaceAsReturn listener;
    return listener;
}
} // namespace

void pressWithSpace (juce::Component& control) { control.addKeyListener (&sharedListener()); }
} // namespace varrin::widgets
