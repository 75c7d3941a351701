// Window classes and window objects: creation, destruction, window words, properties, geometry.
#include "uiInternal.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/window.h>

#include <algorithm>
#include <cstring>

namespace kaxui {

// Implements window classes and windows of the Win32 interface on top of wxWidgets widgets.
// Classes live in a map and are shared by their windows, while this table owns the window objects,
// which other code reaches by handle. CreateWindowExA builds the widgets, enters the object here
// and then lets the window procedure accept or refuse it. DestroyWindow goes the other way:
// messages to the whole tree first, then the handles, then the outer widget. Sending a message may
// run program code that destroys the window, so creation and showing look the handle up again
// afterwards.
HandleTable<Window, 0x57> windows;

namespace {

// Windows hold a shared reference to their class as well. The count of windows inside the class,
// not the reference count, decides whether UnregisterClassA may remove it.
std::map<std::string, std::shared_ptr<WindowClass>> classes; // by lower-case name

// Folds only the ASCII letters, independent of the locale, so "BUTTON" and "Button" share one key
// and other bytes stay as they are. Null gives an empty string.
std::string lower(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

// A class name given as an atom is not kept: atoms are answered by RegisterClass for its caller's
// use only, and every caller here names classes by text.
bool validName(LPCSTR name)
{
    // The order matters: an atom is a small number in a pointer's place, so it must be ruled out
    // before the first character is read.
    return name && !IS_INTRESOURCE(name) && *name;
}

// Both register calls end here. The result 0 means failure, with the reason in the last error; a
// name that differs only in case from a registered one counts as taken.
ATOM registerClass(const WNDCLASSEXA& wc)
{
    if (!validName(wc.lpszClassName) || !wc.lpfnWndProc || wc.cbWndExtra < 0 || wc.cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = lower(wc.lpszClassName);
    if (classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    // The name keeps the caller's spelling for GetClassNameA and GetClassInfoA, while the map key
    // is folded: "MyView" is found under "myview".
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->wndExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    classes[key] = cls;
    // Atoms of registered classes lie in the range Windows uses for them.
    static ATOM next = 0xC000;
    // The first class gets 0xC000 and the second 0xC001. Stopping at 0xFFFF keeps the 16-bit
    // counter from wrapping to 0, which callers would read as failure.
    return next < 0xFFFF ? next++ : ATOM(0xFFFF);
}

void destroyTree(HWND hwnd, Window* w);

// Converts in place and relative to the client widget, so a frame's title bar and borders are not
// part of the coordinates: client point 0, 0 is the top left corner of the drawing area.
BOOL mapPoint(HWND hwnd, LPPOINT point, bool toScreen)
{
    Window* w = checkWindowWith(hwnd, point);
    if (!w)
        return FALSE;
    wxPoint in(point->x, point->y);
    wxPoint p = toScreen ? w->client->ClientToScreen(in) : w->client->ScreenToClient(in);
    point->x = p.x;
    point->y = p.y;
    return TRUE;
}

} // namespace

// A silent lookup that leaves the last error alone, for places where a vanished window is an
// ordinary case.
Window* findWindow(HWND hwnd)
{
    return windows.find(hwnd);
}

// Like findWindow, but an unknown handle sets the last error. Use it where the handle is a
// caller's argument.
Window* checkWindow(HWND hwnd)
{
    Window* w = windows.find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The handle is judged first, so a bad handle together with a null argument reports the handle.
Window* checkWindowWith(HWND hwnd, const void* argument)
{
    Window* w = checkWindow(hwnd);
    if (w && !argument) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}

HWND windowOfWidget(const wxWindow* widget)
{
    HWND found = nullptr;
    // A null widget must stop here: child windows have no frame, so their null frame pointer would
    // match it.
    if (!widget)
        return nullptr;
    windows.forEach([&](void* h, Window* w) {
        if (w->client == widget || w->frame == widget)
            found = static_cast<HWND>(h);
    });
    return found;
}

wxWindow* clientWidget(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w ? w->client : nullptr;
}

// Needs a window with a frame. The refits are switched off before SetSize, because that call can
// raise the size event whose handler runs keepClientSize and would restore the old size.
// frameSized then records the new size and allows refits again.
void sizeFrame(Window* w, int x, int y, int width, int height)
{
    w->refitsLeft = 0; // the size events of the program's own sizing are not refitted
    w->frame->SetSize(x, y, width, height);
    frameSized(w);
}

// Records the client size that a frame without a sizing border should hold. Frames with
// WS_THICKFRAME are skipped because the user may size them.
void frameSized(Window* w)
{
    if (!w->frame || (w->style & WS_THICKFRAME))
        return;
    wxSize size = w->frame->GetClientSize();
    w->keptWidth = size.x;
    w->keptHeight = size.y;
    w->refitsLeft = 3; // a window manager that refuses the size is not fought
}

namespace {
// Runs on the frame's size events and undoes a size the program did not ask for. With 400 by 300
// kept and 400 by 280 found, it sets 400 by 300 and refitsLeft drops from 3 to 2. SetClientSize
// may raise another size event; the comparison ends that round once the size fits, and the counter
// ends it otherwise.
void keepClientSize(Window* w)
{
    if (!w->frame || w->destroying || w->refitsLeft <= 0 || w->keptWidth < 0)
        return;
    if (w->frame->GetClientSize() == wxSize(w->keptWidth, w->keptHeight))
        return;
    --w->refitsLeft;
    w->frame->SetClientSize(w->keptWidth, w->keptHeight);
}
} // namespace

// Sends WM_SIZE only when the client size differs from the one last reported, so callers may use
// it after anything that could have changed the size.
void reportSize(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (!w || !w->client || w->destroying)
        return;
    wxSize size = w->client->GetClientSize();
    if (size.x == w->reportedWidth && size.y == w->reportedHeight)
        return;
    // Stored before delivery, so a further reportSize during the handling of WM_SIZE finds no
    // change and does not repeat the message.
    w->reportedWidth = size.x;
    w->reportedHeight = size.y;
    WPARAM kind = SIZE_RESTORED;
    if (w->frame && w->frame->IsMaximized())
        kind = SIZE_MAXIMIZED;
    else if (w->frame && w->frame->IsIconized())
        kind = SIZE_MINIMIZED;
    // The width goes into the low word and the height into the high word: 640 by 480 becomes
    // 0x01E00280.
    deliver(stamp(hwnd, WM_SIZE, kind, MAKELPARAM(size.x, size.y)));
}

namespace {

// wxWANTS_CHARS lets keys such as Tab and Enter reach the window instead of the toolkit's own
// navigation. Without a border, the whole widget is client area.
wxWindow* makeClient(wxWindow* parent, const wxPoint& pos, const wxSize& size)
{
    return new wxWindow(parent, wxID_ANY, pos, size, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
}

// Sends the farewell messages and drops what other parts hold for the window, from the given
// window downwards. The objects and handles stay in the table, so window procedures can still use
// them; DestroyWindow removes them afterwards.
void destroyTree(HWND hwnd, Window* w)
{
    // Must be set before the first message. A handler that calls DestroyWindow on the same window
    // then gets TRUE at once instead of starting over, and reportSize and keepClientSize leave the
    // window alone.
    w->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // Children go after their parent has heard of its own end, as Windows does it.
    std::vector<HWND> children = w->children;
    // The loop runs over a copy, since a handler may destroy a sibling and so change the parent's
    // list. For the same reason each child is looked up again and skipped if it is already on its
    // way out.
    for (HWND child : children)
        if (Window* c = findWindow(child); c && !c->destroying)
            destroyTree(child, c);
    // This state lasts through WM_DESTROY, so its handler can still use it, and is gone before
    // WM_NCDESTROY.
    forgetTimers(hwnd);
    forgetCapture(hwnd);
    forgetFocus(hwnd);
    forgetDCs(hwnd);
    forgetMenuBar(hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
}

} // namespace

// Swaps the toolkit widget behind a window while the handle, the object and the children stay the
// same. The maker gets the old widget's parent, position and size; if it returns null, the old
// widget stays in place untouched.
bool replaceClientWidget(HWND hwnd, const WidgetMaker& make)
{
    Window* w = findWindow(hwnd);
    if (!w || !w->client || w->destroying)
        return false;
    wxWindow* old = w->client;
    wxWindow* fresh = make(old->GetParent(), old->GetPosition(), old->GetSize());
    if (!fresh)
        return false;
    // Capture belongs to a widget, not to the handle, so it is released from the old one here and
    // taken up by the new one after the swap.
    bool captured = captureWindow() == hwnd && old->HasCapture();
    if (captured)
        old->ReleaseMouse();
    // The children's widgets must move before the old widget is destroyed, because a wxWidgets
    // parent destroys its child widgets with it.
    for (HWND child : w->children)
        if (Window* c = findWindow(child); c && !c->frame && c->client)
            c->client->Reparent(fresh);
    w->client = fresh;
    w->presentsItself = true;
    bindEvents(hwnd, fresh);
    fresh->Show(old->IsShown());
    old->Destroy();
    if (captured)
        fresh->CaptureMouse();
    // A size event makes the frame lay out its content again, so the new widget fills the client
    // area.
    if (w->frame)
        w->frame->SendSizeEvent();
    // No real size is -1, so the next reportSize sends WM_SIZE even though the measurements may be
    // the same as before.
    w->reportedWidth = w->reportedHeight = -1;
    reportSize(hwnd);
    return true;
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

// Copies the older structure into the extended one. The empty initializer leaves the fields the
// old structure lacks at zero.
ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return registerClass(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    // The size field identifies the structure's layout, so a caller that leaves it unset is
    // refused before other fields are read.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(*wc);
}

// The name is matched without regard to case and the instance is ignored.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE)
{
    if (!validName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto it = classes.find(lower(name));
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // CreateWindowExA raises this count and DestroyWindow lowers it for each handle it removes, so
    // a class can go only after its last window has left the table.
    if (it->second->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    classes.erase(it);
    return TRUE;
}

// The class name handed out points into the class's own string, so it is valid only until the
// class is unregistered. Fields not copied below are zero.
BOOL GetClassInfoA(HINSTANCE, LPCSTR name, LPWNDCLASSA out)
{
    if (!validName(name) || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto it = classes.find(lower(name));
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    const WindowClass& c = *it->second;
    *out = WNDCLASSA{};
    out->style = c.style;
    out->lpfnWndProc = c.proc;
    out->cbWndExtra = c.wndExtra;
    out->hInstance = c.instance;
    out->hCursor = c.cursor;
    out->hbrBackground = c.background;
    out->lpszClassName = c.name.c_str();
    return TRUE;
}

// Checks the arguments first, then builds object and widgets, enters them in the table, and only
// then sends WM_NCCREATE and WM_CREATE. The handle must already work at that point, since window
// procedures use it during those messages. Null is returned on failure.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (!validName(className)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = classes.find(lower(className));
    if (it == classes.end()) {
        // Control classes are registered on the first name that is not found, so a program can
        // create a control without registering it. The lookup then has to be repeated, as the
        // iterator still says not found.
        registerControlClasses();
        it = classes.find(lower(className));
    }
    if (it == classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = nullptr;
    if (parent) {
        // The parent must be a window of this program's table, since its widgets are needed below.
        // An unknown handle ends the call with the error checkWindow has set.
        parentWindow = checkWindow(parent);
        if (!parentWindow)
            return nullptr;
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (!ensureToolkit()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }

    auto owned = std::make_unique<Window>();
    // The raw pointer stays in use after ownership moves into the table below. It is good as long
    // as the handle is found there.
    Window* w = owned.get();
    w->cls = it->second;
    w->proc = w->cls->proc;
    w->style = style;
    w->exStyle = exStyle;
    w->instance = instance;
    w->text = windowName ? windowName : "";
    // Extra bytes start at zero. A class with cbWndExtra of 16 has room for two 8-byte values, at
    // offsets 0 and 8.
    w->extra.assign(size_t(w->cls->wndExtra), 0);
    bool child = (style & WS_CHILD) != 0;
    // For a child, the menu argument carries the control's id; only a top-level window takes it as
    // a menu.
    if (child)
        w->id = reinterpret_cast<LONG_PTR>(menu);
    // Each value is translated on its own, so a caller may fix the width and leave the position to
    // the toolkit.
    wxPoint pos(x == CW_USEDEFAULT ? wxDefaultCoord : x, y == CW_USEDEFAULT ? wxDefaultCoord : y);
    wxSize size(width == CW_USEDEFAULT ? wxDefaultCoord : width, height == CW_USEDEFAULT ? wxDefaultCoord : height);
    if (child) {
        w->parent = parent;
        w->client = makeClient(parentWindow->client, pos, size);
        // A new wxWindow is visible by default, so it is hidden until ShowWindow, after the window
        // procedure has accepted the window.
        w->client->Hide();
    } else {
        // An owned top-level window still gets its own frame; the owner is its parent handle.
        w->parent = parent;
        long frameStyle = (style & WS_POPUP) ? (wxBORDER_NONE | wxFRAME_NO_TASKBAR) : wxDEFAULT_FRAME_STYLE;
        // WS_CAPTION consists of two bits, one of which is WS_BORDER. The comparison with the
        // whole mask keeps a pop-up with a mere border from getting a title bar.
        if ((style & WS_POPUP) && (style & WS_CAPTION) == WS_CAPTION) {
            // A pop-up with a caption (a dialog): a titled frame that stays with its owner.
            frameStyle = wxCAPTION | wxFRAME_NO_TASKBAR | ((style & WS_SYSMENU) ? (wxSYSTEM_MENU | wxCLOSE_BOX) : 0) |
                         ((style & WS_THICKFRAME) ? wxRESIZE_BORDER : 0) | (parentWindow ? wxFRAME_FLOAT_ON_PARENT : 0);
        }
        w->frame = new wxFrame(parentWindow ? parentWindow->frame : nullptr, wxID_ANY,
                               wxString::FromUTF8(w->text.c_str()), pos, size, frameStyle);
        w->client = makeClient(w->frame, wxDefaultPosition, w->frame->GetClientSize());
        frameSized(w);
    }
    // The table owns the object from here on, and the handlers below capture the handle rather
    // than the pointer.
    HWND hwnd = static_cast<HWND>(windows.add(std::move(owned)));
    ++w->cls->windows;
    // Only real children enter the list. An owned top-level window knows its owner, but the
    // owner's list does not contain it.
    if (parentWindow && child)
        parentWindow->children.push_back(hwnd);
    bindEvents(hwnd, w->client);
    if (!child)
        raiseWindow(w);
    if (!child && menu && IsMenu(menu)) {
        // A top-level window's menu is its menu bar from the start.
        w->menu = menu;
        DrawMenuBar(hwnd);
    }
    windowCreated(hwnd);
    if (w->frame) {
        // Closing the frame from the toolkit asks the window procedure (WM_CLOSE) instead.
        w->frame->Bind(wxEVT_CLOSE_WINDOW, [hwnd](wxCloseEvent& e) {
            // If the window has left the table, or the close cannot be refused, the event goes on
            // to the toolkit and the frame closes. Otherwise the frame stays until the program
            // answers WM_CLOSE with DestroyWindow.
            if (!findWindow(hwnd) || !e.CanVeto()) {
                e.Skip();
                return;
            }
            e.Veto();
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        });
        w->frame->Bind(wxEVT_SIZE, [hwnd](wxSizeEvent& e) {
            // Skipping lets the frame do its own layout too. The lookup by handle covers size
            // events that arrive after the object is gone.
            e.Skip();
            if (Window* sized = findWindow(hwnd))
                keepClientSize(sized);
        });
    }

    // The structure passes on the caller's arguments untouched, so a position given as
    // CW_USEDEFAULT appears here as such and not as the place the toolkit chose.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. Its procedure may also
    // destroy it in either message, so the handle is checked after each, and DestroyWindow runs
    // only if it still exists.
    bool made = SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) != 0;
    made = made && findWindow(hwnd) && SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) != -1;
    if (!made || !findWindow(hwnd)) {
        if (findWindow(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    reportSize(hwnd);
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Destroys the window with all its children. A window already being destroyed counts as success,
// which lets a WM_DESTROY handler call this again without harm to the order of messages.
BOOL DestroyWindow(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    if (w->destroying)
        return TRUE;
    destroyTree(hwnd, w);
    // One toolkit widget goes for the whole tree: the children's widgets live inside it.
    wxWindow* widget = w->frame ? static_cast<wxWindow*>(w->frame) : w->client;
    // Collects the tree level by level while the list grows: {A} becomes {A, B, C}, then B's
    // children follow. An index is used because inserting may move the vector's storage. This must
    // happen before any handle is removed, as the children are found through the table.
    std::vector<HWND> doomed{hwnd};
    for (size_t i = 0; i < doomed.size(); ++i)
        if (Window* d = findWindow(doomed[i]))
            doomed.insert(doomed.end(), d->children.begin(), d->children.end());
    // For an owned top-level window the handle is not in the owner's list, and the erase removes
    // nothing.
    if (Window* p = findWindow(w->parent))
        p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
    for (HWND d : doomed)
        if (auto gone = windows.remove(d))
            --gone->cls->windows;
    // The pointer was read before the handles were removed, because the window object no longer
    // exists here.
    if (widget) {
        widget->Hide();
        // The widget may be inside one of its own event handlers right now.
        if (wxTheApp)
            wxTheApp->ScheduleForDestruction(widget);
        else
            widget->Destroy();
    }
    return TRUE;
}

// Handles of other programs' windows count too, as long as the remote side still confirms them.
BOOL IsWindow(HWND hwnd)
{
    if (findWindow(hwnd))
        return TRUE;
    return remote::isProxy(hwnd) && remote::isWindow(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    // A child is visible only if each parent up to its top-level window is: a button with
    // WS_VISIBLE in a hidden dialog gives FALSE. The walk ends there, so a hidden owner does not
    // matter.
    for (Window* v = w; v; v = findWindow(v->parent)) {
        if (!(v->style & WS_VISIBLE))
            return FALSE;
        if (!(v->style & WS_CHILD))
            break;
    }
    return TRUE;
}

// Returns whether the window was visible before, not whether the call succeeded; a bad handle also
// gives FALSE.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    if (remote::isProxy(hwnd))
        return remote::show(hwnd, cmd) ? TRUE : FALSE;
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = cmd != SW_HIDE;
    // Sent only on a real change and before the style bit is switched, so the handler still sees
    // the old state.
    if (show != bool(wasVisible))
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The handler may have destroyed the window, and w must not be touched then.
    if (!findWindow(hwnd))
        return wasVisible;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~DWORD(WS_VISIBLE);
    if (w->frame) {
        w->client->Show(show);
        // A maximized, minimized or restored frame takes the size the window manager gives it.
        if (cmd == SW_SHOWMAXIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE ||
            cmd == SW_RESTORE)
            w->refitsLeft = 0;
        // The state is set before the frame is shown, and SW_RESTORE undoes both maximizing and
        // minimizing.
        if (show && (cmd == SW_SHOWMAXIMIZED))
            w->frame->Maximize(true);
        else if (show && (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE))
            w->frame->Iconize(true);
        else if (cmd == SW_RESTORE)
            w->frame->Restore();
        w->frame->Show(show);
    } else {
        w->client->Show(show);
    }
    reportSize(hwnd);
    return wasVisible;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    if (w->frame)
        sizeFrame(w, x, y, width, height);
    else
        w->client->SetSize(x, y, width, height);
    reportSize(hwnd);
    if (repaint)
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~DWORD(WS_DISABLED);
    else
        w->style |= WS_DISABLED;
    w->client->Enable(enable != FALSE);
    // Equal values mean a change: a disabled window (TRUE) being enabled (TRUE), or an enabled one
    // (FALSE) being disabled (FALSE). A call that changes nothing sends no message.
    if (bool(wasDisabled) == bool(enable))
        SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// For a top-level window this gives the owner, since both relations share one field.
HWND GetParent(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    return w ? w->parent : nullptr;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    Window* w = checkWindowWith(hwnd, rect);
    if (!w)
        return FALSE;
    wxSize size = w->client->GetClientSize();
    *rect = RECT{0, 0, size.x, size.y};
    return TRUE;
}

// Measures the outer widget in screen coordinates, so for a top-level window the title bar and
// borders are included, unlike in GetClientRect.
BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    Window* w = checkWindowWith(hwnd, rect);
    if (!w)
        return FALSE;
    wxWindow* outer = w->frame ? static_cast<wxWindow*>(w->frame) : w->client;
    wxPoint p = outer->GetScreenPosition();
    wxSize s = outer->GetSize();
    *rect = RECT{p.x, p.y, p.x + s.x, p.y + s.y};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    return mapPoint(hwnd, point, true);
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    return mapPoint(hwnd, point, false);
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    w->text = text ? text : "";
    if (w->frame)
        w->frame->SetTitle(wxString::FromUTF8(w->text.c_str()));
    // The hook tells a control that keeps its own display of the text to take over the new one.
    if (w->textChanged)
        w->textChanged(hwnd);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = checkWindow(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Leaves room for the terminator, so a size of 1 yields an empty string. A result of 0 may
    // mean an empty text as well as a failure.
    size_t n = std::min(w->text.size(), size_t(size - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = 0;
    return int(n);
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        // The step through LONG keeps the sign: a style with the top bit set, such as WS_POPUP,
        // comes back negative, as a 32-bit value would.
        return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        // The whole value must fit: with 8 extra bytes and an 8-byte LONG_PTR, index 0 passes and
        // index 1 fails, since 1 + 8 is 9. Testing the sign first keeps unknown negative indexes
        // from turning into huge offsets. The copy by memcpy allows unaligned offsets.
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return 0;
    LONG_PTR before = GetWindowLongPtrA(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_ID:
        w->id = value;
        break;
    case GWL_STYLE:
        w->style = DWORD(value);
        break;
    case GWL_EXSTYLE:
        w->exStyle = DWORD(value);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            break;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // The previous value may itself be 0, so the last error is cleared to let the caller tell that
    // from a failure.
    SetLastError(ERROR_SUCCESS);
    return before;
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return 0;
    // Extra bytes are handled here because a LONG needs less room than a LONG_PTR: with 4 extra
    // bytes, index 0 is valid here but not in GetWindowLongPtrA. Negative indexes name fields and
    // go to the wider call.
    if (index >= 0) {
        if (size_t(index) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return LONG(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        if (size_t(index) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        // The old value is copied out before the new one overwrites the same bytes.
        LONG before;
        std::memcpy(&before, w->extra.data() + index, sizeof before);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return before;
    }
    return LONG(SetWindowLongPtrA(hwnd, index, value));
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data)
{
    // An unusable name is passed on as null, so a single check reports both a bad handle and a bad
    // name.
    Window* w = checkWindowWith(hwnd, validName(name) ? name : nullptr);
    if (!w)
        return FALSE;
    // Names are folded, so "Data" and "DATA" are one property, and setting it again replaces the
    // value.
    w->props[lower(name)] = data;
    // A property on a top-level window is what other programs of the user look for: from now
    // on this program answers them.
    if (!(w->style & WS_CHILD))
        remote::serve();
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name)
{
    // A proxy has no Window object here, so the value is fetched from the program that owns the
    // window. A failed request gives null, the same as a missing property.
    if (remote::isProxy(hwnd)) {
        HANDLE value = nullptr;
        return validName(name) && remote::getProp(hwnd, name, value) ? value : nullptr;
    }
    Window* w = findWindow(hwnd);
    if (!w || !validName(name))
        return nullptr;
    auto it = w->props.find(lower(name));
    return it == w->props.end() ? nullptr : it->second;
}

// Hands the stored value back and forgets it. Whatever the handle refers to is not released here;
// that stays with the caller.
HANDLE RemovePropA(HWND hwnd, LPCSTR name)
{
    Window* w = findWindow(hwnd);
    if (!w || !validName(name))
        return nullptr;
    auto it = w->props.find(lower(name));
    if (it == w->props.end())
        return nullptr;
    HANDLE data = it->second;
    w->props.erase(it);
    return data;
}

} // extern "C"
