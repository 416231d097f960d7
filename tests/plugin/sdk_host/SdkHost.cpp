/*
 * Plays a VST3 host on Linux from loading the plug-in to clicking in its editor. A Module supplies
 * the factory, an Instance makes a component and controller from it, and the view they yield goes
 * into a HostView, which embeds it in a HostWindow. Size changes reach the view by two paths: the
 * plug-in asks through resizeView, or the X server reports one and Display::handleEvents passes it
 * on through the window's onResized. The plug-in's timers and descriptors run inside
 * RunLoop::serve, so a test has to call it for them to advance. Objects hold plain references to
 * each other, so the Display and RunLoop must outlive the views, and the Module its instances.
 */
#include "SdkHost.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>

// Xlib last: its macros (None, Status, Bool) would break the SDK's headers
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace veskand::test::sdk
{
using namespace Steinberg;

namespace
{
::Display* xdisplay (void* d) { return static_cast<::Display*> (d); }

long long nowMs()
{
    using namespace std::chrono;
    // The steady clock never jumps when the system time is set, so due times stay comparable.
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

bool is (const TUID iid, const TUID wanted) { return FUnknownPrivate::iidEqual (iid, wanted); }
} // namespace

// ---------------------------------------------------------------------------------------------

Display::Display() { display = XOpenDisplay (nullptr); }

Display::~Display()
{
    if (display != nullptr)
        XCloseDisplay (xdisplay (display));
}

int Display::fd() const { return display != nullptr ? ConnectionNumber (xdisplay (display)) : -1; }

void Display::handleEvents()
{
    auto* d = xdisplay (display);
    // XPending also flushes requests and counts events Xlib has already queued, so XNextEvent
    // below never has to block.
    while (XPending (d) > 0)
    {
        XEvent event {};
        XNextEvent (d, &event);
        if (event.type != ConfigureNotify)
            continue;
        for (auto* window : windows)
        {
            if (window->window != event.xconfigure.window)
                continue;
            const Size size { event.xconfigure.width, event.xconfigure.height };
            // ConfigureNotify also comes when a window merely moves, and for the size it was
            // created with. Comparing with lastSize keeps those from being announced as resizes.
            if (size != window->lastSize)
            {
                // Stored before the callback, so lastSize is already right for whatever the
                // callback does.
                window->lastSize = size;
                if (window->onResized)
                    window->onResized (size);
            }
        }
    }
}

void Display::click (int screenX, int screenY, unsigned button)
{
    auto* d = xdisplay (display);
    // Screen -1 means the one the pointer is on, and the final 0 asks for no delay. The pointer
    // must be moved first, since a button event carries no position of its own.
    XTestFakeMotionEvent (d, -1, screenX, screenY, 0);
    XTestFakeButtonEvent (d, button, True, 0);
    XTestFakeButtonEvent (d, button, False, 0);
    sync();
}

void Display::drag (int fromX, int fromY, int toX, int toY)
{
    auto* d = xdisplay (display);
    XTestFakeMotionEvent (d, -1, fromX, fromY, 0);
    XTestFakeButtonEvent (d, 1, True, 0);
    constexpr int steps = 10;
    // Multiplying before dividing keeps the rounding small and makes the last step land exactly on
    // the target. From 100 to 107 the steps give 100, 101, 102, 102, 103, 104, 104, 105, 106, 107.
    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent (d, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, 0);
    XTestFakeButtonEvent (d, 1, False, 0);
    sync();
}

void Display::key (unsigned long keysym, bool withControl)
{
    auto* d = xdisplay (display);
    const auto control = XKeysymToKeycode (d, XK_Control_L);
    const auto code = XKeysymToKeycode (d, (KeySym) keysym);
    // Control goes down before the key and comes up after it, so the key arrives modified and
    // Control is not left held for later input.
    if (withControl)
        XTestFakeKeyEvent (d, control, True, 0);
    XTestFakeKeyEvent (d, code, True, 0);
    XTestFakeKeyEvent (d, code, False, 0);
    if (withControl)
        XTestFakeKeyEvent (d, control, False, 0);
    sync();
}

// Waits until the server has processed all requests sent so far. False keeps the events already
// queued, so handleEvents can still read them.
void Display::sync() { XSync (xdisplay (display), False); }

// ---------------------------------------------------------------------------------------------

RunLoop::RunLoop (Display& d, Unregistering w) : display (d), way (w) {}

// Each round handles the host's own X events, sleeps until a descriptor is ready or a timer is
// due, calls the ready handlers and then the due timers.
void RunLoop::serve (int milliseconds)
{
    const auto end = nowMs() + milliseconds;
    for (;;)
    {
        // Comes before the poll because Xlib may already have read events into its queue, where
        // the descriptor no longer shows them. It also precedes the time check, so serve (0) still
        // handles what is pending once.
        display.handleEvents();
        const auto now = nowMs();
        if (now >= end)
            break;

        // Sleeps no longer than the nearest timer allows. With 100 ms left and a timer due in 16,
        // the wait is 16; a timer 5 ms overdue gives 0 instead of -5, which poll would take as no
        // time limit.
        auto timeout = end - now;
        for (const auto& timer : timers)
            timeout = std::min (timeout, std::max (0ll, timer.dueAtMs - now));

        // Each descriptor is listed once even when several handlers share it; a second entry would
        // call those handlers twice in one round.
        std::vector<pollfd> fds { { display.fd(), POLLIN, 0 } };
        for (const auto& registration : handlers)
        {
            const auto known = std::any_of (fds.begin(), fds.end(), [&] (const pollfd& p) { return p.fd == registration.fd; });
            if (! known)
                fds.push_back ({ registration.fd, POLLIN, 0 });
        }
        // A timeout (0) or an interrupted wait (-1) skips the handlers and goes on to the timers.
        if (poll (fds.data(), (nfds_t) fds.size(), (int) timeout) > 0)
        {
            // A handler may unregister itself or others on the way: each is called only while it
            // is still registered.
            const auto snapshot = handlers;
            for (const auto& p : fds)
            {
                // Hang-ups and errors are passed on like readable data, since poll reports them
                // unasked. The host's own connection is left to handleEvents at the top of the
                // next round.
                if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0 || p.fd == display.fd())
                    continue;
                for (const auto& registration : snapshot)
                {
                    // Matches handler and descriptor together: a handler registered for two
                    // descriptors may have lost one and kept the other.
                    const auto stillThere = std::any_of (handlers.begin(), handlers.end(), [&] (const Registration& r)
                                                         { return r.handler == registration.handler && r.fd == registration.fd; });
                    if (registration.fd == p.fd && stillThere)
                        registration.handler->onFDIsSet (p.fd);
                }
            }
        }

        const auto fired = nowMs();
        // Iterates over a copy because onTimer may register or unregister timers, which would
        // invalidate iterators into the live list.
        const auto due = timers;
        for (const auto& timer : due)
        {
            if (timer.dueAtMs > fired)
                continue;
            auto current = std::find_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == timer.handler; });
            if (current == timers.end())
                continue;
            // Counts from the moment of firing, not from the old due time, so a late timer does
            // not fire in a burst to catch up: due at 100 with interval 20 but fired at 135, it is
            // next due at 155. It is set before the call, since onTimer may change the list and
            // leave the iterator dangling.
            current->dueAtMs = fired + current->intervalMs;
            timer.handler->onTimer();
        }
    }
}

int RunLoop::registrationsOf (Linux::IEventHandler* handler) const
{
    return (int) std::count_if (handlers.begin(), handlers.end(), [&] (const Registration& r) { return r.handler == handler; });
}

std::vector<Linux::IEventHandler*> RunLoop::registeredHandlers() const
{
    // Keeps the order of first registration.
    std::vector<Linux::IEventHandler*> result;
    for (const auto& r : handlers)
        if (std::find (result.begin(), result.end(), r.handler) == result.end())
            result.push_back (r.handler);
    return result;
}

tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // Counted before the check, so refused calls are included.
    ++calls;
    if (handler == nullptr)
        return kInvalidArgument;
    // One reference per registration: a handler registered for two descriptors holds two, and
    // unregisterEventHandler gives back one for each entry it removes.
    handler->addRef();
    handlers.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    ++calls;
    if (handler == nullptr)
        return kInvalidArgument;
    auto removed = false;
    for (auto it = handlers.begin(); it != handlers.end();)
    {
        if (it->handler != handler)
        {
            ++it;
            continue;
        }
        // The entry goes before its reference, because release may destroy the handler and the
        // list must not point to it then. Later entries are compared by address alone.
        it = handlers.erase (it);
        handler->release();
        removed = true;
        // With three registrations of a handler, this way needs three calls, and a fourth returns
        // kResultFalse; the other way clears all three in one call.
        if (way == Unregistering::onePerCall)
            break;
    }
    return removed ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // An interval of 0 would be due in every round, so poll would never wait.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    // Unlike event handlers, timers take no reference, so the plug-in must unregister one before
    // destroying it. The first call comes a full interval from now.
    timers.push_back ({ handler, (int) milliseconds, nowMs() + (long long) milliseconds });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    auto it = std::find_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == handler; });
    if (it == timers.end())
        return kResultFalse;
    timers.erase (it);
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** obj)
{
    // No reference is counted on the way out, since addRef and release do nothing here: the object
    // lives as long as its C++ owner keeps it.
    if (is (iid, FUnknown_iid) || is (iid, Linux::IRunLoop_iid))
    {
        *obj = this;
        return kResultTrue;
    }
    *obj = nullptr;
    return kNoInterface;
}

// ---------------------------------------------------------------------------------------------

tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char* text = "Veskand SDK test host";
    size_t i = 0;
    // String128 holds 128 units, so at most 127 characters are copied and the last place is kept
    // for the terminator. Widening each char is enough because the text is plain ASCII.
    for (; text[i] != 0 && i < 127; ++i)
        name[i] = (Vst::TChar) text[i];
    name[i] = 0;
    return kResultTrue;
}

// Creates no objects for the plug-in: a request for a message or attribute list gets null and
// kResultFalse.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID iid, void** obj)
{
    if (is (iid, FUnknown_iid) || is (iid, Vst::IHostApplication_iid))
    {
        *obj = this;
        return kResultTrue;
    }
    *obj = nullptr;
    return kNoInterface;
}

// ---------------------------------------------------------------------------------------------

Module::Module (const std::string& bundlePath)
{
    const auto path = bundlePath + "/Contents/x86_64-linux/Veskand.so";
    // RTLD_NOW resolves functions at load time, so a missing symbol is reported here through
    // dlerror and not at some later call. RTLD_LOCAL keeps the plug-in's symbols from serving
    // libraries loaded later.
    library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        problem = dlerror();
        return;
    }
    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*)();
    auto entry = reinterpret_cast<Entry> (dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
    // ModuleEntry must have succeeded before the factory is asked for. The order of the tests
    // means it is called only once both symbols are found.
    if (entry == nullptr || getFactory == nullptr || ! entry (library))
    {
        problem = "no module entry or factory";
        return;
    }
    factory = getFactory();
    IPluginFactory3* third = nullptr;
    // The third factory interface is optional. The reference gained by the query is released as
    // soon as the host context is handed over.
    if (factory != nullptr && factory->queryInterface (IPluginFactory3_iid, (void**) &third) == kResultTrue && third != nullptr)
    {
        third->setHostContext (&application);
        third->release();
    }
}

Module::~Module()
{
    // The factory's code lives in the library, so it is released before ModuleExit, and unloading
    // comes last.
    if (factory != nullptr)
        factory->release();
    if (library != nullptr)
    {
        if (auto exit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
            exit();
        dlclose (library);
    }
}

// ---------------------------------------------------------------------------------------------

Instance::Instance (Module& module)
{
    auto* factory = module.getFactory();
    if (factory == nullptr)
        return;
    // Stops at the first audio effect class that yields a component; other classes in the factory,
    // such as the controller's, are passed over.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) != kResultTrue || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;
        factory->createInstance (reinterpret_cast<FIDString> (info.cid), reinterpret_cast<FIDString> (Vst::IComponent_iid), (void**) &component);
    }
    if (component == nullptr || component->initialize (&module.host()) != kResultTrue)
        return;
    TUID controllerId {};
    // The controller has to be a class of its own. If the component names none, the instance stays
    // without a controller and isValid returns false.
    if (component->getControllerClassId (controllerId) != kResultTrue)
        return;
    factory->createInstance (reinterpret_cast<FIDString> (controllerId), reinterpret_cast<FIDString> (Vst::IEditController_iid), (void**) &controller);
    if (controller == nullptr)
        return;
    if (controller->initialize (&module.host()) != kResultTrue)
    {
        // Released here and cleared, so that isValid tells of the failure and the destructor does
        // not terminate a controller that was never initialized.
        controller->release();
        controller = nullptr;
        return;
    }
    component->queryInterface (Vst::IConnectionPoint_iid, (void**) &componentPoint);
    controller->queryInterface (Vst::IConnectionPoint_iid, (void**) &controllerPoint);
    // Connected directly and in both directions, with no proxy between them, or not at all when
    // either side lacks the interface.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }
}

Instance::~Instance()
{
    // Takes down in reverse: the link first, while both ends still exist, then the connection
    // points, the controller and finally the component.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }
    if (componentPoint != nullptr)
        componentPoint->release();
    if (controllerPoint != nullptr)
        controllerPoint->release();
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

IPlugView* Instance::createView() { return controller != nullptr ? controller->createView (Vst::ViewType::kEditor) : nullptr; }

// ---------------------------------------------------------------------------------------------

HostWindow::HostWindow (Display& d, int xIn, int yIn, Size size) : display (d), x (xIn), y (yIn), lastSize (size)
{
    auto* xd = xdisplay (display.get());
    const auto screen = DefaultScreen (xd);
    // X refuses a window of zero width or height, so a size of 0 x 0 becomes 1 x 1.
    window = XCreateSimpleWindow (xd, RootWindow (xd, screen), x, y, (unsigned) std::max (1, size.width),
                                  (unsigned) std::max (1, size.height), 0, BlackPixel (xd, screen), BlackPixel (xd, screen));
    // Without this mask the server would send no ConfigureNotify for the window, and onResized
    // would never run.
    XSelectInput (xd, window, StructureNotifyMask);
    XMapWindow (xd, window);
    // The window must exist on the server before its id is given out, since another connection
    // could otherwise use the id too early.
    XSync (xd, False);
    display.windows.push_back (this);
}

HostWindow::~HostWindow()
{
    // Taken off the list first, so handleEvents can no longer reach this object.
    auto& list = display.windows;
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
    XDestroyWindow (xdisplay (display.get()), window);
    XSync (xdisplay (display.get()), False);
}

Size HostWindow::size() const
{
    // Asks the server, because lastSize changes only when handleEvents reads the event.
    XWindowAttributes attributes {};
    XGetWindowAttributes (xdisplay (display.get()), window, &attributes);
    return { attributes.width, attributes.height };
}

void HostWindow::resize (Size newSize)
{
    XResizeWindow (xdisplay (display.get()), window, (unsigned) std::max (1, newSize.width), (unsigned) std::max (1, newSize.height));
    // On return the server has applied the request, but onResized does not run until the next
    // handleEvents.
    XSync (xdisplay (display.get()), False);
}

Size HostWindow::childSize() const
{
    auto* xd = xdisplay (display.get());
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Size result;
    if (XQueryTree (xd, window, &root, &parent, &children, &count) != 0 && count > 0)
    {
        XWindowAttributes attributes {};
        // Measures the first child in the server's list, the lowest in stacking order.
        XGetWindowAttributes (xd, children[0], &attributes);
        result = { attributes.width, attributes.height };
    }
    if (children != nullptr)
        XFree (children);
    return result;
}

// ---------------------------------------------------------------------------------------------

HostView::HostView (Display& d, RunLoop& l, IPlugView* v, int xIn, int yIn, Resizing r)
    : display (d), loop (l), plugView (v), x (xIn), y (yIn), resizing (r)
{
}

HostView::~HostView()
{
    // The view must be out of the window before it is released and the window destroyed.
    if (attached)
        close (false);
    releaseView();
}

bool HostView::open()
{
    if (plugView == nullptr || attached)
        return false;
    if (hostWindow == nullptr)
    {
        // a view taken out of its window reports no size until it is attached again: the new
        // window takes the size of the last one
        ViewRect rect {};
        if (plugView->getSize (&rect) == kResultTrue)
            lastWindowSize = sizeOf (rect);
        hostWindow = std::make_unique<HostWindow> (display, x, y, lastWindowSize);
        // Capturing this is sound because the window belongs to this object and goes with it.
        hostWindow->onResized = [this] (Size size) { windowResized (size); };
    }
    // The frame comes before attached because the view gets the run loop by querying it, and may
    // ask for a resize while attaching. If attaching fails, the window and frame stay and open can
    // be called again.
    plugView->setFrame (this);
    attached = plugView->attached (reinterpret_cast<void*> (hostWindow->id()), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    return attached;
}

void HostView::close (bool clearFrameFirst)
{
    if (plugView == nullptr || ! attached)
        return;
    if (clearFrameFirst)
        plugView->setFrame (nullptr);
    plugView->removed();
    if (! clearFrameFirst)
        plugView->setFrame (nullptr);
    attached = false;
}

// Does not call removed, so an attached view must go through close first.
void HostView::releaseView()
{
    if (plugView != nullptr)
        plugView->release();
    plugView = nullptr;
    hostWindow.reset();
}

void HostView::forgetWindow()
{
    if (attached || hostWindow == nullptr)
        return;
    // Measured on the server, so a size the user gave the window survives into the next one.
    lastWindowSize = hostWindow->size();
    hostWindow.reset();
}

Size HostView::reportedSize() const
{
    ViewRect rect {};
    // Gives 0 x 0 when there is no view or it reports no size.
    if (plugView == nullptr || plugView->getSize (&rect) != kResultTrue)
        return {};
    return sizeOf (rect);
}

Size HostView::checkSize (Size size)
{
    ViewRect rect { 0, 0, size.width, size.height };
    // The view may change the rectangle in place to a size it accepts. If it refuses, its current
    // size is used instead.
    if (plugView->checkSizeConstraint (&rect) != kResultTrue)
        plugView->getSize (&rect);
    return sizeOf (rect);
}

void HostView::userResize (Size size, bool checkFirst)
{
    if (checkFirst)
        size = checkSize (size);
    // The view is told at once, without waiting for the server's event. When that event is handled
    // later, windowResized finds the sizes equal and stays quiet, provided the view took the size.
    hostWindow->resize (size);
    ViewRect rect { 0, 0, size.width, size.height };
    plugView->onSize (&rect);
}

void HostView::clickAt (int windowX, int windowY, unsigned button)
{
    // screenX and screenY are the position the window was created with, not one read back from the
    // server, so the click lands right only while the window stays there.
    display.click (hostWindow->screenX() + windowX, hostWindow->screenY() + windowY, button);
}

void HostView::dragAt (int fromX, int fromY, int toX, int toY)
{
    const auto x0 = hostWindow->screenX(), y0 = hostWindow->screenY();
    display.drag (x0 + fromX, y0 + fromY, x0 + toX, y0 + toY);
}

void HostView::key (unsigned long keysym, bool withControl) { display.key (keysym, withControl); }

// the host's window changed size on the server: the view hears of it when its size differs
void HostView::windowResized (Size size)
{
    if (! attached)
        return;
    if (reportedSize() != size)
    {
        ViewRect rect { 0, 0, size.width, size.height };
        plugView->onSize (&rect);
    }
}

tresult PLUGIN_API HostView::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr || view != plugView)
        return kInvalidArgument;
    if (hostWindow == nullptr)
        return kInternalError;
    if (inResize)
        return kResultFalse;

    const auto asked = sizeOf (*newSize);
    // Recorded before the window is touched, so reportedThen is what the view claimed while
    // asking.
    requests.push_back ({ asked, reportedSize() });

    if (resizing == Resizing::followsAtOnce)
    {
        // Follows without comparing, so onSize comes even for an unchanged size, and its result
        // becomes the answer.
        hostWindow->resize (asked);
        return plugView->onSize (newSize);
    }

    // A view that already reports the size it asks for gets a yes and nothing else: if it grows
    // from 400 x 300 to 500 x 300 and reports 500 x 300 before asking, the window stays at 400 x
    // 300 and no onSize follows.
    if (reportedSize() == asked)
        return kResultTrue;
    inResize = true;
    hostWindow->resize (asked);
    inResize = false;
    // Asked again after the window's resize, so a view that has reached the size meanwhile is not
    // told twice.
    if (reportedSize() != asked)
        plugView->onSize (newSize);
    return kResultTrue;
}

tresult PLUGIN_API HostView::queryInterface (const TUID iid, void** obj)
{
    if (is (iid, FUnknown_iid) || is (iid, IPlugFrame_iid))
    {
        *obj = static_cast<IPlugFrame*> (this);
        return kResultTrue;
    }
    // the run loop, as Ardour hands it out: the same object to every view
    if (is (iid, Linux::IRunLoop_iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (&loop);
        return kResultTrue;
    }
    *obj = nullptr;
    return kNoInterface;
}
} // namespace veskand::test::sdk
