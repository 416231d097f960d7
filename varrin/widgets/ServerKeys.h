#pragma once

// Whether the window system holds a key down now, asked of the X server itself. JUCE's own idea of
// it follows the key events it has handled, and it takes the release of a key's repeat for the
// key's own when anything comes between that release and the press that follows it (a paint's
// completion, on a busy machine). Message thread only.

namespace varrin::widgets
{
// For a JUCE key code of a printable key (Space, letters, digits); where there is no X server,
// JUCE's own idea of it.
bool isKeyDownOnTheServer (int keyCode);
} // namespace varrin::widgets
