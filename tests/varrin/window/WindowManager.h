#pragma once

// A real window manager on the test's private X server, as on a musician's desktop. It decides the
// focus there: a mouse pick from a pop-up menu takes the window's focus away and gives it back,
// and a window it manages gets the focus when it maps. Focus and key tests run both on the bare
// server and under this one (openbox, from the Debian archive).

#include "WindowDriver.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <dlfcn.h>
#include <memory>
#include <ostream>

namespace varrin::test
{
enum class Desktop
{
    bare,   // no window manager: nobody gives a window the focus back
    openbox
};

inline std::ostream& operator<< (std::ostream& out, Desktop d) { return out << (d == Desktop::bare ? "bare" : "openbox"); }

// For INSTANTIATE_TEST_SUITE_P: the cases are named after their desktop.
inline std::string desktopName (const ::testing::TestParamInfo<Desktop>& info) { return info.param == Desktop::bare ? "bare" : "openbox"; }

class WindowManager
{
public:
    // Starts openbox on $DISPLAY and waits until it manages the screen (it owns the WM_S0
    // selection then) and takes in the windows mapped from then on; isRunning() says whether it
    // got there.
    WindowManager()
    {
        tolerateXErrors();
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr)
            return;
        const auto open = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (dlsym (x11, "XInternAtom"));
        const auto owner = reinterpret_cast<unsigned long (*) (void*, unsigned long)> (dlsym (x11, "XGetSelectionOwner"));
        const auto close = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay"));
        if (open == nullptr || internAtom == nullptr || owner == nullptr || close == nullptr)
            return;
        auto* display = open (nullptr);
        if (display == nullptr)
            return;

        // its own settings only: none of the user's, and no menus or dock of its own
        process = std::make_unique<juce::ChildProcess>();
        if (process->start (juce::StringArray { "openbox", "--sm-disable", "--config-file", configFile().getFullPathName() }, 0))
        {
            const auto selection = internAtom (display, "WM_S0", 0);
            running = waitUntil ([&] { return owner (display, selection) != 0 || ! process->isRunning(); }) && process->isRunning()
                      && waitUntilWindowsAreTakenIn ([this] { return process->isRunning(); });
        }
        close (display);
    }

    ~WindowManager()
    {
        if (process != nullptr)
            process->kill();
    }

    bool isRunning() const { return running; }

private:
    // Click to focus, a new window focused when it maps, and no desktop menus.
    static juce::File configFile()
    {
        static const juce::TemporaryFile file (".xml");
        static const bool written = file.getFile().replaceWithText (
            "<?xml version=\"1.0\"?>\n"
            "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
            "  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>\n"
            "  <placement><policy>Smart</policy></placement>\n"
            "  <desktops><number>1</number></desktops>\n"
            "</openbox_config>\n");
        juce::ignoreUnused (written);
        return file.getFile();
    }

    std::unique_ptr<juce::ChildProcess> process;
    bool running = false;
};
} // namespace varrin::test
