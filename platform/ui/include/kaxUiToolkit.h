// What the windowing layer offers the other windowed platform parts (WGL) and tests, beside the
// Win32 calls of winuser.h: the toolkit widget behind a window, and the seam through which the
// layer starts the toolkit, pops menus, shows message boxes and opens documents (a test replaces
// it to reach a failure path, and to open nothing).
#ifndef KAX_PLATFORM_KAXUITOOLKIT_H
#define KAX_PLATFORM_KAXUITOOLKIT_H

#include "windows.h"

#include <functional>
#include <string>
#include <vector>

class wxWindow;
class wxMenu;
class wxPoint;
class wxSize;

namespace kaxui {

class Toolkit {
public:
    virtual ~Toolkit() = default;
    // Starts the toolkit for the process; false when there is no display. Called once.
    virtual bool start();
    // Pops the menu at a client point of the window and runs it modally; the chosen toolkit id, or
    // a negative value for none.
    virtual int popupMenu(wxWindow* owner, wxMenu& menu, int x, int y);
    // Shows a modal message box; returns the toolkit id of the button pressed. A box put away
    // without a button (Escape, the window's close button) answers Cancel where it has one, No
    // where it has Yes and No only, and OK where OK is all it has.
    virtual int messageBox(wxWindow* parent, const std::string& text, const std::string& caption, long style,
                           const char* const* labels);
    // Hands an existing document to the desktop's opener (xdg-open); false when the opener cannot
    // be started or fails within a short wait. An opener still running then is watched to its end
    // (while the toolkit's loop runs): `failedLater`, when given, is called if it fails.
    virtual bool openDocument(const std::string& path, std::function<void()> failedLater = {});
};

// Replaces the toolkit seam; returns the one in use before. The layer does not own it.
Toolkit* setToolkit(Toolkit* toolkit);

// Starts the toolkit once per process (later calls answer the first result). LC_NUMERIC is left
// as it was before.
bool ensureToolkit();

// The widget that receives a window's input and paints its client area; null for a stale handle.
wxWindow* clientWidget(HWND hwnd);

// Puts a new client widget behind a window, made by `make` with the old one's parent, position and
// size (an OpenGL window needs a widget made for its pixel format). Children, visibility and
// mouse capture move over; the old widget is destroyed. The new widget shows what is drawn into
// it by other means (OpenGL): GDI painting of the window is no longer shown. False when the handle
// is stale or make gives null.
using WidgetMaker = std::function<wxWindow*(wxWindow* parent, const wxPoint& pos, const wxSize& size)>;
bool replaceClientWidget(HWND hwnd, const WidgetMaker& make);

// The toolkit menu that TrackPopupMenuEx is running, null when none.
wxMenu* trackedMenu();

// Runs the toolkit's pending events until `done` holds or the time runs out; true when done held.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);


// Called for every window just made, before WM_NCCREATE reaches its procedure: an application
// framework attaches its window objects here (it may replace the window procedure). Returns the
// hook installed before.
using CreationHook = void (*)(HWND hwnd);
CreationHook setCreationHook(CreationHook hook);

// Sees every input, paint and timer message of the toolkit or the queue before the window
// procedure does (an application's accelerators and message pre-translation); a true result
// means the filter handled it and the procedure does not get it. Returns the filter installed
// before.
using MessageFilter = bool (*)(MSG* msg);
MessageFilter setMessageFilter(MessageFilter filter);

// The busy cursor on every top-level window of the program, as the X server shows it, from now
// until the matching endBusyPointer (the calls nest); the work it stands for may run without the
// message loop.
void beginBusyPointer();
void endBusyPointer();

// Drops files on a window as the toolkit would (the window must accept dropped files); false
// when it does not.
bool dropFiles(HWND hwnd, const std::vector<std::string>& paths, int x, int y);

} // namespace kaxui

#endif
