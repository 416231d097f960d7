/* Waits for a top-level window whose name contains a text and for its close button to be drawn,
   prints its size, then closes it the way a user does: a click on its close button (drawn by the window itself when no window manager
   runs, as in the smoke test) and, for a window manager's frame, WM_DELETE_WINDOW. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static Window findWindow (Display* display, Window root, const char* text)
{
    Window parent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    XTextProperty name;
    XWindowAttributes attributes;

    /* JUCE stores the title as UTF-8, which XFetchName refuses; compare the raw bytes instead */
    if (XGetWMName (display, root, &name) && name.value != NULL)
    {
        int matches = strstr ((const char*) name.value, text) != NULL;
        XFree (name.value);
        if (matches && XGetWindowAttributes (display, root, &attributes) && attributes.map_state == IsViewable)
            return root;
    }
    if (! XQueryTree (display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findWindow (display, children[i], text);
    if (children != NULL)
        XFree (children);
    return found;
}

/* Whether the area around a point of the window shows more than one colour. Nothing but the
   application paints its window here (no window manager, black root), so this tells that the
   application has drawn what lies there. */
static int isDrawnAround (Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage (display, window, x - 8, y - 8, 16, 16, AllPlanes, ZPixmap);
    if (image == NULL)
        return 0;
    unsigned long first = XGetPixel (image, 0, 0);
    int varied = 0;
    for (int j = 0; j < 16 && ! varied; ++j)
        for (int i = 0; i < 16 && ! varied; ++i)
            varied = XGetPixel (image, i, j) != first;
    XDestroyImage (image);
    return varied;
}

/* the window may already be gone when the close request follows the click */
static int ignoreErrors (Display* display, XErrorEvent* error)
{
    (void) display;
    (void) error;
    return 0;
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf (stderr, "usage: %s <window name text> <timeout seconds>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fprintf (stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler (ignoreErrors);
    const int timeoutTenths = atoi (argv[2]) * 10;
    Window window = 0;
    for (int i = 0; i < timeoutTenths && window == 0; ++i)
    {
        window = findWindow (display, DefaultRootWindow (display), argv[1]);
        if (window == 0)
            usleep (100000);
    }
    if (window == 0)
    {
        fprintf (stderr, "no window named '%s' appeared\n", argv[1]);
        return 1;
    }
    /* The close button sits at the right end of the title bar. A user clicks it once it is on the
       screen: a click that arrives while the application is still starting is lost, and a loaded
       machine may take seconds to get there. */
    XWindowAttributes attributes;
    int drawn = 0;
    for (int i = 0; i < timeoutTenths && ! drawn; ++i)
    {
        XGetWindowAttributes (display, window, &attributes);
        drawn = isDrawnAround (display, window, attributes.width - 18, 13);
        if (! drawn)
            usleep (100000);
    }
    if (! drawn)
    {
        fprintf (stderr, "the window '%s' never drew its close button\n", argv[1]);
        return 1;
    }
    printf ("window %dx%d\n", attributes.width, attributes.height);
    fflush (stdout);

    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), attributes.width - 18, 13, &x, &y, &child);
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, 50);
    XFlush (display);
    usleep (500000);

    XEvent event;
    memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    XCloseDisplay (display);
    return 0;
}
