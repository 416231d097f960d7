#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
void keepKeysOnClick (juce::Component& control) { control.setMouseClickGrabsKeyboardFocus (false); }
} // namespace varrin::widgets
