#pragma once

// A small VST3 host written against the SDK's interfaces alone, as hosts that are not built on JUCE
// are: it loads the built plug-in through its factory, shows the plug-in's view in X windows of its
// own and serves the plug-in from a run loop of its own. Each part can play one host's way of
// doing things (how a run loop takes registrations back, whether the frame goes before the view,
// whether the host compares sizes before it follows a resize), so the tests can try the plug-in
// against each of them.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace veskand::test::sdk
{
struct Size
{
    int width = 0, height = 0;
    bool operator== (const Size& other) const { return width == other.width && height == other.height; }
    bool operator!= (const Size& other) const { return ! operator== (other); }
};

inline std::ostream& operator<< (std::ostream& out, const Size& size) { return out << size.width << " x " << size.height; }

inline Size sizeOf (const Steinberg::ViewRect& r) { return { r.right - r.left, r.bottom - r.top }; }

// The host's own connection to the X server: its windows, and the user's pointer and keys through
// the server's test extension.
class Display
{
public:
    Display();
    ~Display();
    Display (const Display&) = delete;
    Display& operator= (const Display&) = delete;

    bool isOpen() const { return display != nullptr; }
    void* get() const { return display; }
    int fd() const;

    // events of the host's own windows: a window the host resized tells its view its new size
    void handleEvents();

    // a press and release of a pointer button (1 the left, 3 the right) at a place of the screen
    void click (int screenX, int screenY, unsigned button = 1);
    // the left button pressed at one place, moved in steps to another and let go there
    void drag (int fromX, int fromY, int toX, int toY);
    // a key pressed and let go, with Control held or not, by its X key symbol
    void key (unsigned long keysym, bool withControl = false);
    void sync();

private:
    void* display = nullptr;
    friend class HostWindow;
    std::vector<class HostWindow*> windows;
};

// A host's run loop. It serves whatever is registered with it (the plug-in's descriptors and
// timers) and the host's own connection, and keeps the list of registrations for the tests to read.
class RunLoop : public Steinberg::Linux::IRunLoop
{
public:
    // How the loop answers unregisterEventHandler: by removing every registration of the handler
    // (as JUCE's and Ardour's loops do), or only the first, one per call (as the SDK's example does).
    enum class Unregistering { everyRegistration, onePerCall };

    explicit RunLoop (Display& display, Unregistering way = Unregistering::everyRegistration);

    // runs the loop for a while: the plug-in's descriptors as they become readable, its timers as
    // they fall due, the host's own windows' events
    void serve (int milliseconds);

    struct Registration
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    const std::vector<Registration>& registrations() const { return handlers; }
    int timerCount() const { return (int) timers.size(); }
    // every call of the plug-in's that registered or unregistered an event handler
    int registrationCalls() const { return calls; }
    int registrationsOf (Steinberg::Linux::IEventHandler* handler) const;
    // every handler registered with the loop, each once
    std::vector<Steinberg::Linux::IEventHandler*> registeredHandlers() const;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        int intervalMs;
        long long dueAtMs;
    };
    Display& display;
    Unregistering way;
    // Registrations hold a reference to their handler, as the SDK's loop does; one left behind by a
    // plug-in is never released, since its handler may be freed already.
    std::vector<Registration> handlers;
    std::vector<Timer> timers;
    int calls = 0;
};

class HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }
};

// The plug-in's shared object, loaded once for the process as a host loads it.
class Module
{
public:
    explicit Module (const std::string& bundlePath);
    ~Module();
    bool isLoaded() const { return factory != nullptr; }
    const std::string& error() const { return problem; }
    Steinberg::IPluginFactory* getFactory() const { return factory; }
    HostApplication& host() { return application; }

private:
    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    HostApplication application;
    std::string problem;
};

// One instance of the plug-in: its component and controller, connected to each other.
class Instance
{
public:
    explicit Instance (Module& module);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool isValid() const { return controller != nullptr; }
    // a new editor view, owned by the caller
    Steinberg::IPlugView* createView();

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};

// A top-level window of the host's, sized as the host sizes it.
class HostWindow
{
public:
    HostWindow (Display& display, int x, int y, Size size);
    ~HostWindow();
    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    unsigned long id() const { return window; }
    Size size() const;
    void resize (Size newSize);
    // the plug-in's window inside this one and its size (0 x 0 when there is none)
    Size childSize() const;
    int screenX() const { return x; }
    int screenY() const { return y; }

    // the window's size changed on the server
    std::function<void (Size)> onResized;

private:
    friend class Display;
    Display& display;
    unsigned long window = 0;
    int x, y;
    Size lastSize;
};

// The plug-in's view in a window of the host's, with the frame the host gives it.
class HostView : public Steinberg::IPlugFrame
{
public:
    // How the host answers the view's resizeView: it sizes its window and tells the view at once
    // (Ardour), or first asks the view for its size and does nothing when that already matches the
    // request, then tells the view only when its size still differs (the SDK's example host).
    enum class Resizing { followsAtOnce, comparesFirst };

    HostView (Display& display, RunLoop& loop, Steinberg::IPlugView* view, int x, int y, Resizing resizing = Resizing::followsAtOnce);
    ~HostView();

    // the window made at the size the view asks for, the frame set and the view attached to it
    bool open();
    // The view taken out of its window: with the frame cleared first (the SDK's order) or after.
    void close (bool clearFrameFirst);
    // the view let go of (the plug-in destroys it)
    void releaseView();
    // the host's window destroyed while the view is out of it: the next open makes a new one
    void forgetWindow();

    Steinberg::IPlugView* view() const { return plugView; }
    HostWindow* window() const { return hostWindow.get(); }
    Size reportedSize() const;

    // the musician sizes the host's window: the host asks the view first when checkFirst
    void userResize (Size size, bool checkFirst);
    Size checkSize (Size size);

    // a click or a drag at points of the host's window, and a key
    void clickAt (int windowX, int windowY, unsigned button = 1);
    void dragAt (int fromX, int fromY, int toX, int toY);
    void key (unsigned long keysym, bool withControl = false);

    // every resizeView the view made, and the size it reported when the host asked at that moment
    struct Request
    {
        Size asked, reportedThen;
    };
    std::vector<Request> requests;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    void windowResized (Size size);

    Display& display;
    RunLoop& loop;
    Steinberg::IPlugView* plugView;
    int x, y;
    Resizing resizing;
    std::unique_ptr<HostWindow> hostWindow;
    Size lastWindowSize;
    bool attached = false, inResize = false;
};
} // namespace veskand::test::sdk
