#pragma once

// What JUCE does not know of its windows and keys, asked of the window system. Message thread
// only; elsewhere than on X11 they answer from what JUCE knows.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// Whether a component can really be seen. JUCE's isShowing knows only what JUCE did to its own
// windows: a host that shows a plug-in's window inside one of its own hides that one (the plug-in
// window's close button) without a word to JUCE.
bool isOnScreen (const juce::Component& c);

// Whether a top-level window stands on the screen where and as large as JUCE has it: shown (under
// a window manager, taken in by it) with nothing of the server's news of it left unheard.
bool standsWhereJuceHasIt (const juce::Component& window);

// Whether the key (a JUCE key code) is down on the keyboard now. JUCE takes a key's release for a
// real one when the press the window system repeats it with has not arrived yet, which happens on a
// busy machine while the key is held all the time.
bool isKeyDownOnKeyboard (int keyCode);
} // namespace varrin::widgets
