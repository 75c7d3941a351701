// Reading the screen back from the X server, kept apart from the test sources: the X headers'
// macros clash with the test framework's names.
#include "uiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "uiWindowManager.h"

// The colour the screen shows at a client point of the window.
COLORREF screenAt(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    // Straight from the X server, as another program would see it.
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return COLORREF(-1);
    XImage* image = XGetImage(display, DefaultRootWindow(display), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return COLORREF(-1);
    unsigned long v = XGetPixel(image, 0, 0);
    COLORREF c = RGB(kaxtest::Channel(v, image->red_mask), kaxtest::Channel(v, image->green_mask),
                     kaxtest::Channel(v, image->blue_mask));
    XDestroyImage(image);
    return c;
}
