// Shared state of the windowing layer: the handle tables and the window objects.
#ifndef KAX_PLATFORM_UIINTERNAL_H
#define KAX_PLATFORM_UIINTERNAL_H

#include "kaxHandleTable.h"
#include "kaxUiToolkit.h"
#include "winuser.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxWindow;
class wxFrame;
class wxDC;

namespace kaxui {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;
};

struct Window {
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;
    std::map<std::string, HANDLE> props;
    std::string text;
    wxFrame* frame = nullptr;    // a top-level window's frame
    // A frame the user cannot resize keeps the client size the program last gave it: the window
    // manager tells its decoration only after the frame is shown, and the toolkit then keeps the
    // outer size and takes the decoration out of the client area. Refits left for this sizing.
    int keptWidth = -1;
    int keptHeight = -1;
    int refitsLeft = 0;
    HMENU menu = nullptr;        // a top-level window's menu bar
    bool acceptsFiles = false;
    unsigned long raised = 0;     // top-level order: the higher, the nearer the front
    void (*textChanged)(HWND) = nullptr; // a control's widget follows its window text
    wxWindow* client = nullptr;  // receives input and paints
    bool destroying = false;
    int reportedWidth = -1;
    int reportedHeight = -1;
    // Invalid region, kept as one rectangle.
    bool invalid = false;
    bool erase = false;
    RECT invalidRect{};
    // The client widget shows what OpenGL draws into it; GDI contexts of the window are not shown.
    bool presentsItself = false;
    // What GDI painting left in the client area (B, G, R, 0 per pixel, top-down): handed to each
    // new context of the window and shown on the widget.
    std::vector<uint8_t> store;
    int storeWidth = 0;
    int storeHeight = 0;
    wxDC* paintDC = nullptr;     // the toolkit's paint context while its paint event runs
    bool presentPending = false; // painted outside a paint event: the next one only shows the store
};

extern HandleTable<Window, 0x57> windows;

Window* findWindow(HWND hwnd);
// findWindow, with ERROR_INVALID_WINDOW_HANDLE set for a stale handle.
Window* checkWindow(HWND hwnd);
// checkWindow, and ERROR_INVALID_PARAMETER (null result) when the argument is null.
Window* checkWindowWith(HWND hwnd, const void* argument);
HWND windowOfWidget(const wxWindow* widget);
// Puts a top-level window in front of the others (in the layer's order).
void raiseWindow(Window* w);
// This process's top-level windows, front first.
std::vector<HWND> localTopLevel();

// Calls the window procedure of a message that came from the toolkit or the queue, as the message
// being handled (GetMessageTime/GetMessagePos answer for it). Exceptions stop here.
LRESULT deliver(const MSG& msg);
// The message time and screen point to stamp on a toolkit message now.
MSG stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
DWORD packPoint(int x, int y);

// Binds the toolkit events of a client widget to the window.
void bindEvents(HWND hwnd, wxWindow* widget);
// Sends WM_SIZE when the client size differs from the last one reported.
void reportSize(HWND hwnd);
// The program sizes a top-level frame; a frame the user cannot resize keeps the client size it then has.
void sizeFrame(Window* w, int x, int y, int width, int height);
void frameSized(Window* w);
// Opens the menu of the window's top-level menu bar that the key names (F10: the first; Alt and
// a letter: the title with that mnemonic); false when there is none.
bool openBarMenuForKey(HWND hwnd, UINT vk, bool alt);
// Key and button state kept from the messages handled.
void setKeyDown(int vk, bool down);
// The virtual key of a toolkit key code; 0 for none.
int virtualKeyOf(int wxKey);
void noteMouseWindow(HWND hwnd);
HWND mouseWindow();
void applyCursor(HWND hwnd);

// Per-window clean-up of the other parts when a window goes.
void forgetTimers(HWND hwnd);
void forgetCapture(HWND hwnd);
void forgetFocus(HWND hwnd);
void forgetDCs(HWND hwnd);
void forgetMenuBar(HWND hwnd);
// The accelerator entries of a table; false for a stale handle.
bool findAccelerators(HACCEL h, std::vector<ACCEL>& out);
// Filters a message of the toolkit or the queue before it is dispatched (see kaxUiToolkit.h);
// true when the filter took it.
bool preTranslate(MSG& msg);
// The built-in control classes (uiControls.cpp), registered on first need.
void registerControlClasses();
// The track bar and the list view.
void registerCommonControlClasses();
// Called for a window just made, before WM_NCCREATE (see kaxUiToolkit.h).
void windowCreated(HWND hwnd);
// Adds a rectangle to the window's invalid region (kept as one bounding rectangle).
void addInvalidRect(Window* w, const RECT& r);
// Shows the window's store on the toolkit paint context.
void presentStore(Window* w, wxDC& dc);
HWND captureWindow();

// Posted-message queue delivery when no message loop of ours waits for it.
void schedulePostedDelivery();
// Timer ticks wait in the queue like posted messages (one per timer at most); a stopped timer's
// tick is taken out again.
void postTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc);
void dropTimer(HWND hwnd, UINT_PTR id);

// Depth of window-procedure calls under way (posted messages are delivered by the loop that
// waits at the depth where it started).
extern int procedureDepth;

Toolkit& toolkit();
bool toolkitStarted();

// Top-level windows of this user's other programs (uiRemote.cpp). Their handles are proxies of
// this process; only the calls below reach them.
namespace remote {
void serve(); // answers other programs from now on (once)
bool isProxy(HWND hwnd);
std::vector<HWND> topLevelWindows();
bool isWindow(HWND proxy);
bool getProp(HWND proxy, const char* name, HANDLE& value);
bool isIconic(HWND proxy);
bool show(HWND proxy, int cmd);
bool foreground(HWND proxy);
HWND lastActivePopup(HWND proxy);
bool copyData(HWND proxy, const COPYDATASTRUCT* cds, LRESULT& result);
} // namespace remote

} // namespace kaxui

#endif
