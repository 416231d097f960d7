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
// The same for a key as the window system numbers it (an X key code); false where there is none.
bool isWindowSystemKeyDown (unsigned int windowSystemKeyCode);

// Inside a host the window system's error handler is the host's (there is one per process), and a
// GTK host ends itself, and the musician's session, on any error it is handed. The program's own
// requests fail now and then through no fault of its own: a window manager destroys the frame of a
// host's window that is closing while JUCE, answering the focus leaving, walks up the window tree
// from the focused window through that frame. From the first call on, such errors of the program's
// own connection end here, and those of every other connection go to the handler that was the
// process's before, once. Later calls change nothing, whatever handler is set by then: one set
// after ours may hand errors on to ours. An error that comes back to ours from the handler it was
// handed to (a module whose handler was the process's before ours has wrapped ours since) goes no
// further.
void keepWindowSystemErrorsFromTheHost();
} // namespace varrin::widgets
