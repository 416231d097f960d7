/*
 * Writes a route depth inside the gesture already open, or opens one for this write and closes it
 * again when no bracket is held.
 */
#include "ui/matrix/DepthEdit.h"

#include "ui/matrix/SlotAccess.h"

namespace veskand::ui::matrix
{
void DepthEdit::write (float depth, const std::function<bool()>& makeRoute)
{
    if (gestureParameter == nullptr)
    {
        auto* p = find();
        if (p == nullptr && makeRoute != nullptr && makeRoute())
            p = find();
        if (p == nullptr)
            return;
        open (p);
    }
    writeDepth (*gestureParameter, depth);
    if (brackets == 0)
        close();
}
} // namespace veskand::ui::matrix
