#include "varrin/widgets/SpacePress.h"

namespace varrin::widgets
{
namespace
{
// The press goes through the control's own Return, so a control that also takes Space itself (a
// chip) still acts once: a key listener hears the key before its component does.
//
// The window system repeats a held key as further presses with no release between them; those
// are swallowed, on whatever has the keys by then, until a release is heard. A release that went
// elsewhere (the press opened another window) is forgotten after a pause longer than any key
// repeat's, so the next real press still acts.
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

        const auto now = juce::Time::getMillisecondCounter();
        const auto repeated = held && now - lastPress < forgetHeldAfterMs;
        lastPress = now;
        if (repeated)
            return true;
        held = origin->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, mods, 0));
        return held;
    }

    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        if (! isKeyDown && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
            held = false;
        return false;
    }

private:
    static constexpr juce::uint32 forgetHeldAfterMs = 1000;
    bool held = false;
    juce::uint32 lastPress = 0;
};

SpaceAsReturn& sharedListener()
{
    static SpaceAsReturn listener;
    return listener;
}
} // namespace

void pressWithSpace (juce::Component& control) { control.addKeyListener (&sharedListener()); }
} // namespace varrin::widgets
