#include "varrin/widgets/KeyFocus.h"

#include "varrin/widgets/HostWindowKeys.h"
#include "varrin/widgets/SpacePress.h"
#include "varrin/widgets/WindowSystem.h"

namespace varrin::widgets
{
void keepKeysOnClick (juce::Component& control)
{
    control.setMouseClickGrabsKeyboardFocus (false);
    pressWithSpace (control);
}

void giveKeysTo (juce::Component& c)
{
    if (! c.isShowing())
        return;
    c.grabKeyboardFocus();
    // a window that already remembers the holder needs no renewal, which the holder would see
    auto* peer = c.getPeer();
    if (peer != nullptr && peer->getLastFocusedSubcomponent() != juce::Component::getCurrentlyFocusedComponent())
        renewWindowFocusMemory (c);
}

void renewWindowFocusMemory (juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer != nullptr && peer->getComponent().hasKeyboardFocus (true))
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
}

bool keysWentElsewhereInWindow (const juce::Component& field)
{
    auto* now = juce::Component::getCurrentlyFocusedComponent();
    return now != nullptr && now != &field && ! field.isParentOf (now) && now->getTopLevelComponent() == field.getTopLevelComponent();
}

juce::Component* keysHolderOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return nullptr;
    auto& window = peer->getComponent();
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr)
        return window.isParentOf (focused) || focused == &window ? focused : nullptr;
    // the window lost the focus, and gives the keys back to this when it gets it again
    auto* remembered = peer->getLastFocusedSubcomponent();
    return remembered != &window ? remembered : nullptr;
}

namespace
{
// A key for c and the components around it, up to (not including) top, as the window would hand
// it to c if c had the keys.
bool deliverWithoutTheFocus (juce::Component& c, const juce::KeyPress& key, juce::Component& top)
{
    for (auto* target = &c; target != nullptr && target != &top; target = target->getParentComponent())
    {
        const juce::Component::SafePointer<juce::Component> alive (target);
        if (target->keyPressed (key) || alive == nullptr)
            return true;
    }
    return false;
}

void giveBack (juce::Component* before)
{
    if (before == nullptr || juce::Component::getCurrentlyFocusedComponent() != nullptr
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    auto* holder = keysHolderOf (*before);
    giveKeysTo (holder != nullptr ? *holder : *before->getTopLevelComponent());
}
} // namespace

WindowKeys::WindowKeys (juce::Component& w) : window (w)
{
    host_window_keys::watch();
    // a standalone program has JUCE's own handler of the window system's errors; a plug-in, its host's
    if (! juce::JUCEApplicationBase::isStandaloneApp())
        keepWindowSystemErrorsFromTheHost();
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    window.addComponentListener (this);
    componentParentHierarchyChanged (window);
}

WindowKeys::~WindowKeys()
{
    // no key stays down in the host for ever
    if (isTimerRunning())
        host_window_keys::releaseKeysLetGo (true);
    if (auto* top = listenedTopLevel.getComponent())
        top->removeKeyListener (this);
    window.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

// The keys with nothing to go to reach the window's top-level component, whoever made it.
void WindowKeys::componentParentHierarchyChanged (juce::Component&)
{
    auto* top = window.getTopLevelComponent();
    if (top == listenedTopLevel.getComponent())
        return;
    if (auto* old = listenedTopLevel.getComponent())
        old->removeKeyListener (this);
    listenedTopLevel = top;
    top->addKeyListener (this);
}

bool WindowKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    auto* top = listenedTopLevel.getComponent();
    if (redelivering || origin != top || ! window.isShowing() || window.isCurrentlyBlockedByAnotherModalComponent())
        return false;

    // Nothing in the window has the keys (a host's window has the focus, or took it and gave it
    // back): the key goes where the window last had them.
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
    {
        auto* holder = keysHolderOf (window);
        auto& target = holder != nullptr ? *holder : window;
        auto* peer = window.getPeer();
        if (peer != nullptr && peer->isFocused())
        {
            // the window has the keyboard's focus already, so giving the keys moves nothing
            giveKeysTo (target);
            if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
            {
                const juce::ScopedValueSetter<bool> again (redelivering, true);
                if (peer->handleKeyPress (key))
                    return true;
            }
        }
        else if (deliverWithoutTheFocus (target, key, *top))
        {
            // A key a host's window sent on leaves the keyboard's focus with the host: taking it
            // would keep every later key of the host's from the host.
            return true;
        }
    }

    if (host_window_keys::passKeyToHost (window))
    {
        startTimer (letGoLookMs);
        return true;
    }
    // A key the host sent on that nothing here uses ends here: sent back, it would go round.
    return host_window_keys::sourceOfKeyBeingHandled() == host_window_keys::Source::anotherWindow;
}

// A key let go goes up in the host before the next press the window hears, however soon that comes
// (the look at the keyboard every few milliseconds may come after it).
bool WindowKeys::keyStateChanged (bool isKeyDown, juce::Component*)
{
    if (! isKeyDown && isTimerRunning() && host_window_keys::releaseKeysLetGo())
        stopTimer();
    return false;
}

void WindowKeys::timerCallback()
{
    if (host_window_keys::releaseKeysLetGo())
        stopTimer();
}

bool WindowKeys::holds (const juce::Component* c) const { return c != nullptr && (c == &window || window.isParentOf (c)); }

void WindowKeys::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
    {
        takeTheFocusBackFromTheHost();
        return;
    }
    keysWereHere = holds (focused);
    // A window manager that gives the window the focus while an alert of the program is open (the
    // window mapped just after the alert opened, say) makes JUCE hand the keys to a control the
    // alert blocks, where every key is lost: they belong to the alert.
    if (keysWereHere && focused->isCurrentlyBlockedByAnotherModalComponent())
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); alert != nullptr && alert->isOnDesktop())
            alert->toFront (true);
}

// A host's window that the window manager focuses for a click into the editor (the editor's window
// lies inside it) may take the keyboard's focus a few milliseconds after JUCE's window has taken
// it for the click, and keep it: the keys the musician types next go to the host, and a menu the
// click opened closes at once, as JUCE closes a menu when its program loses the focus. The focus
// comes back while the pointer is still on the editor or its menu, shortly after a click there or
// while the menu is open; a focus the musician gave the host (a click or a key there) stays.
void WindowKeys::keysMayHaveLeft()
{
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
        takeTheFocusBackFromTheHost();
}

void WindowKeys::takeTheFocusBackFromTheHost()
{
    auto* peer = window.getPeer();
    if (peer == nullptr || ! keysWereHere || ! window.isShowing())
        return;
    auto& modals = *juce::ModalComponentManager::getInstance();
    juce::Component* popup = nullptr;
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* modal = modals.getModalComponent (i); modal != nullptr && modal->isOnDesktop() && modal != window.getTopLevelComponent())
            popup = modal;
    const auto sinceClick = juce::Time::getMillisecondCounter() - lastClickInWindow;
    if (popup == nullptr && sinceClick > clickFocusMs)
        return;
    const auto pointer = juce::Desktop::getMousePosition();
    const auto pointerOnUs = window.getScreenBounds().contains (pointer) || (popup != nullptr && popup->getScreenBounds().contains (pointer));
    if (pointerOnUs && host_window_keys::hostHasTheFocusAround (window))
        peer->grabFocus();
}

void WindowKeys::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == nullptr)
        return;
    if (e.eventComponent->getTopLevelComponent() == window.getTopLevelComponent())
    {
        lastClickInWindow = juce::Time::getMillisecondCounter();
        // The click has put the keys where a click puts them (or left them where they were): the
        // window remembers that, before the focus-in a host's window sends after the click.
        auto* holder = juce::Component::getCurrentlyFocusedComponent();
        auto* peer = window.getPeer();
        if (holds (holder) && peer != nullptr && peer->getLastFocusedSubcomponent() != holder)
            renewWindowFocusMemory (window);
        return;
    }

    // The menu's window takes the focus for this click: remember where the keys are, or, when the
    // window has lost the focus already (a click before this one), where it will give them back.
    // A menu of another window (another editor's) is none of this one's business.
    auto* before = juce::Component::getCurrentlyFocusedComponent();
    if (before == nullptr ? ! keysWereHere : ! holds (before))
        return;
    if (before == nullptr)
        before = keysHolderOf (window);
    if (before == nullptr)
        return;
    // A submenu is modal of its own and ends without a result; the menu it came from ends with the
    // pick. These callbacks run before JUCE's own, which deletes the menu's window.
    auto& modals = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* modal = modals.getModalComponent (i); modal != &window && ! window.isParentOf (modal))
            modals.attachCallback (modal, juce::ModalCallbackFunction::create (
                                              [menu = juce::Component::SafePointer<juce::Component> (modal), self = juce::Component::SafePointer<juce::Component> (&window),
                                               safe = juce::Component::SafePointer<juce::Component> (before)] (int result)
                                              {
                                                  // The menu's window has the focus since the click: it comes back to this window
                                                  // before the menu's window goes. Gone with it, the focus would fall to the
                                                  // screen, and a window manager hands it on to a window of its choosing (a host's
                                                  // main window, say), where the musician's keys are lost.
                                                  auto* menuPeer = menu != nullptr ? menu->getPeer() : nullptr;
                                                  auto* peer = self != nullptr ? self->getPeer() : nullptr;
                                                  if (menuPeer != nullptr && peer != nullptr && menuPeer->isFocused())
                                                      peer->grabFocus();
                                                  // Only a pick: a menu dismissed by a click on another program leaves the keys to
                                                  // that program. The item's action is already posted, so the keys are looked at
                                                  // after it has run.
                                                  if (result != 0)
                                                      juce::MessageManager::callAsync ([safe] { giveBack (safe.getComponent()); });
                                              }));
}
} // namespace varrin::widgets
