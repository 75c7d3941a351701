// What window tests need of the desktop around their windows: a window manager on the test's X
// server while a case lives (none is started when one runs already), and what the server says
// about the windows: which has the keyboard, which stands in front of which.
#ifndef KAX_PLATFORM_UIWINDOWMANAGER_H
#define KAX_PLATFORM_UIWINDOWMANAGER_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kaxtest {

// One colour channel (0-255) of a pixel read from the server, by the image's mask for it.
inline int Channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return int(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
}

// Frames get their decoration, stacking and activation from the manager, as on a desktop.
class WindowManager {
public:
    WindowManager()
    {
        if (Running())
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // The manager goes with the test, also when the test ends abnormally.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) {
            pid_ = 0;
            return;
        }
        for (int i = 0; i < 100 && !Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // A manager announces itself through the root window's _NET_SUPPORTING_WM_CHECK.
    static bool Running()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     count == 1;
        if (data)
            XFree(data);
        XCloseDisplay(display);
        return found;
    }

private:
    pid_t pid_ = 0;
};

// The X server's view of the top-level windows (the clients the manager lists), on a connection
// of its own.
class ServerView {
public:
    ServerView() : display_(XOpenDisplay(nullptr)) {}
    ~ServerView()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;
    Display* display() const { return display_; }

    // The manager's clients, from the bottom of the stack to the top.
    std::vector<Window> Stacking() const
    {
        std::vector<Window> out;
        if (!display_)
            return out;
        Atom list = XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), list, 0, 4096, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            auto* windows = reinterpret_cast<Window*>(data);
            out.assign(windows, windows + count);
        }
        if (data)
            XFree(data);
        return out;
    }
    // The window that the manager marks active (_NET_ACTIVE_WINDOW), or None.
    Window Active() const
    {
        if (!display_)
            return None;
        Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window w = None;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 1)
            w = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return w;
    }
    // Whether the keyboard focus lies in the window or below it.
    bool HasKeys(Window top) const
    {
        if (!display_ || top == None)
            return false;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        for (Window w = focus; w != None && w != PointerRoot;) {
            if (w == top)
                return true;
            Window root = None, parent = None, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(display_, w, &root, &parent, &children, &n))
                return false;
            if (children)
                XFree(children);
            if (parent == root)
                return false;
            w = parent;
        }
        return false;
    }
    // The window's title (_NET_WM_NAME, else WM_NAME).
    std::string Title(Window w) const
    {
        std::string title;
        if (!display_)
            return title;
        Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success &&
            data)
            title.assign(reinterpret_cast<char*>(data), count);
        if (data)
            XFree(data);
        if (title.empty()) {
            char* plain = nullptr;
            if (XFetchName(display_, w, &plain) && plain) {
                title = plain;
                XFree(plain);
            }
        }
        return title;
    }
    // The window a client says it is transient for, or None.
    Window TransientFor(Window w) const
    {
        Window owner = None;
        return display_ && XGetTransientForHint(display_, w, &owner) ? owner : None;
    }
    // How many pixels of the window's picture on the screen pass the test (red, green, blue, 0-255).
    template <class Test>
    int CountPixels(Window w, Test test) const
    {
        XWindowAttributes a{};
        if (!display_ || w == None || !XGetWindowAttributes(display_, w, &a) || a.map_state != IsViewable)
            return 0;
        XImage* image = XGetImage(display_, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                unsigned long const v = XGetPixel(image, x, y);
                n += test(Channel(v, image->red_mask), Channel(v, image->green_mask), Channel(v, image->blue_mask));
            }
        XDestroyImage(image);
        return n;
    }
    // Whether `front` stands above `back` in the manager's stacking.
    bool InFrontOf(Window front, Window back) const
    {
        std::vector<Window> const s = Stacking();
        auto f = std::find(s.begin(), s.end(), front), b = std::find(s.begin(), s.end(), back);
        return f != s.end() && b != s.end() && f > b;
    }

private:
    Display* display_;
};

} // namespace kaxtest

#endif
