#include "varrin/widgets/SpacePress.h"

#include "varrin/widgets/ServerKeys.h"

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

HeldKey::~HeldKey()
{
    // the shared listener goes after JUCE itself, when there is no focus left to watch
    if (watchingFocus && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

bool HeldKey::isRepeat()
{
    const auto repeated = held && juce::KeyPress::isKeyCurrentlyDown (code);
    held = true;
    // only while the key is held, so an idle key costs nothing on every focus change
    if (! watchingFocus)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        watchingFocus = true;
    }
    return repeated;
}

void HeldKey::keyStateChanged()
{
    // a release that comes apart from its press is a repeat's, while the key is still down
    if (held && ! juce::KeyPress::isKeyCurrentlyDown (code) && ! isKeyDownOnTheServer (code))
        forget();
}

// The keys left every window of the program (not just a control, nor for a window of its own, such
// as a menu, which hears the release too): the key's release, if it comes, goes elsewhere.
void HeldKey::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr && ! juce::Process::isForegroundProcess())
        forget();
}

void HeldKey::forget()
{
    held = false;
    if (watchingFocus)
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        watchingFocus = false;
    }
}
} // namespace varrin::widgets
