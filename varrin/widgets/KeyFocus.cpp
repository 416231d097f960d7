#include "varrin/widgets/KeyFocus.h"

#include "varrin/widgets/SpacePress.h"

namespace varrin::widgets
{
void keepKeysOnClick (juce::Component& control)
{
    control.setMouseClickGrabsKeyboardFocus (false);
    pressWithSpace (control);
}
} // namespace varrin::widgets
