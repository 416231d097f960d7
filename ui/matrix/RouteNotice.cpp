#include "ui/matrix/RouteNotice.h"

#include "ui/matrix/ModSources.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace veskand::ui::matrix
{
namespace
{
const juce::String noticeId { "veskand.routeNotice" };
constexpr int noticeMilliseconds = 4000;

// A bubble that goes with its window: the window does not delete its children, and a bubble
// outliving it would keep a timer on a dead parent.
class RouteNoticeBubble : public juce::BubbleMessageComponent,
                          private juce::ComponentListener
{
public:
    explicit RouteNoticeBubble (juce::Component& window) : juce::BubbleMessageComponent (300), parent (&window)
    {
        setComponentID (noticeId);
        setAlwaysOnTop (true);
        window.addChildComponent (this);
        window.addComponentListener (this);
    }

    ~RouteNoticeBubble() override
    {
        if (auto* p = parent.getComponent())
            p->removeComponentListener (this);
    }

private:
    void componentBeingDeleted (juce::Component&) override { delete this; }

    juce::Component::SafePointer<juce::Component> parent;
};
} // namespace

juce::String noRoomText (int sourceId)
{
    return "No room for " + sourceDisplayName (sourceId) + ": all " + juce::String (slotCount)
           + " modulation slots are in use. Clear a slot in the matrix first.";
}

juce::Component* findRouteNotice (juce::Component& anyComponentInWindow)
{
    auto* window = anyComponentInWindow.getTopLevelComponent();
    return window != nullptr ? window->findChildWithID (noticeId) : nullptr;
}

void showNoRoomNotice (juce::Component& anchor, int sourceId)
{
    auto* window = anchor.getTopLevelComponent();
    if (window == nullptr || window == &anchor)
        return;
    delete findRouteNotice (anchor);

    const auto text = noRoomText (sourceId);
    auto* bubble = new RouteNoticeBubble (*window);
    bubble->setTitle (text);
    juce::AttributedString message;
    message.append (text, fontForRole (FontRole::body), ThemePalette::textPrimary);
    message.setWordWrap (juce::AttributedString::byWord);
    bubble->setColour (juce::BubbleComponent::backgroundColourId, ThemePalette::bgSurface2.withAlpha (0.96f));
    bubble->setColour (juce::BubbleComponent::outlineColourId, ThemePalette::semanticWarn);
    // under the control (or over it near the bottom), so it hides neither the control nor its row
    bubble->setAllowedPlacement (juce::BubbleComponent::below | juce::BubbleComponent::above);
    bubble->showAt (&anchor, message, noticeMilliseconds, true, true);
}
} // namespace veskand::ui::matrix
