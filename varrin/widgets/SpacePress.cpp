#include "varrin/widgets/SpacePress.h"

#include "varrin/widgets/WindowSystem.h"

namespace varrin::widgets
{
HeldKey& HeldKey::space()
{
    static HeldKey key (juce::KeyPress::spaceKey);
    return key;
}

// The window that heard the press hears the key's release too: it lands on whatever has the keys
// by then (the page a page button hands them to) and, nothing using it, climbs to the window.
bool HeldKey::isRepeat (juce::Component& heardBy)
{
    listenTo (*heardBy.getTopLevelComponent());
    if (isHeld())
        return true;
    hold();
    return false;
}

// A menu is a window of its own that takes the keys, and the repeats with them. A dropdown's list
// opens on a message its press posted, so this looks once that has run.
void HeldKey::listenToMenusOpened()
{
    juce::MessageManager::callAsync ([this] { listenToOpenMenus(); });
}

void HeldKey::hold()
{
    if (! juce::KeyPress::isKeyCurrentlyDown (code))
        return;
    held = true;
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

void HeldKey::letGo()
{
    if (! held)
        return;
    held = false;
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void HeldKey::listenToOpenMenus()
{
    auto& modals = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* modal = modals.getModalComponent (i); modal != nullptr && modal->isOnDesktop())
            listenTo (*modal);
}

// Here the key reaches a window: one that heard a press before, or a menu. A repeat does nothing
// there either, whatever would take it.
bool HeldKey::keyPressed (const juce::KeyPress& key, juce::Component* window)
{
    if (key.getKeyCode() != code)
        return false;
    if (isHeld())
        return true;
    // A menu takes the key itself (Space as Return, which picks and closes): the press counts, so
    // that its repeats do nothing on what has the keys once the menu has gone.
    if (window != nullptr && window->isCurrentlyModal (false) && window->isOnDesktop())
        hold();
    return false;
}

// JUCE keeps one state of the key for the whole program, whichever of its windows heard the
// release: any change of any key heard with this one up ends its holding.
bool HeldKey::keyStateChanged (bool, juce::Component*)
{
    // JUCE reads a repeat's release as a real one when the repeated press has not arrived yet (a
    // busy machine): the keyboard says whether the key is still down.
    if (held && ! juce::KeyPress::isKeyCurrentlyDown (code) && ! isKeyDownOnKeyboard (code))
        letGo();
    return false;
}

void HeldKey::globalFocusChanged (juce::Component* focused)
{
    // The keys went to another window of the program (one the press opened): it hears them too.
    if (focused != nullptr)
        listenTo (*focused->getTopLevelComponent());
    // Nothing of the program has the keys (another program or a host's own window took them): the
    // release lands where nothing hears it. A window of the program that gets the focus back reads
    // the state of every key from the X server, which may already say this one is up.
    if (focused == nullptr || ! juce::KeyPress::isKeyCurrentlyDown (code))
        letGo();
}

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

        auto& space = HeldKey::space();
        if (space.isRepeat (*origin))
            return true;
        const auto used = origin->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, mods, 0));
        if (used)
            space.listenToMenusOpened();
        else
            space.ignorePress();
        return used;
    }
};

SpaceAsReturn& sharedListener()
{
    static SpaceAsReturn listener;
    return listener;
}
} // namespace

void pressWithSpace (juce::Component& control) { control.addKeyListener (&sharedListener()); }
} // namespace varrin::widgets
