// Timers, mouse capture, focus, key state, cursors and message boxes.
#include "uiInternal.h"
#include "kaxUiResources.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstring>

namespace kaxui {

namespace {

// ---------------------------------------------------------------------------------------------
// Timers

class WindowTimer : public wxTimer {
public:
    WindowTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) : hwnd_(hwnd), id_(id), proc_(proc) {}
    void setProc(TIMERPROC proc) { proc_ = proc; }
    void Notify() override
    {
        if (hwnd_ && !findWindow(hwnd_))
            return;
        postTimer(hwnd_, id_, proc_);
    }

private:
    HWND hwnd_;
    UINT_PTR id_;
    TIMERPROC proc_;
};

std::map<std::pair<HWND, UINT_PTR>, std::unique_ptr<WindowTimer>> timers;
UINT_PTR nextThreadTimer = 1;

// A timer stopped from inside its own tick is deleted once the tick is over.
void retire(HWND hwnd, UINT_PTR id, std::unique_ptr<WindowTimer> timer)
{
    dropTimer(hwnd, id);
    timer->Stop();
    WindowTimer* t = timer.release();
    if (wxTheApp)
        wxTheApp->CallAfter([t] { delete t; });
    else
        delete t;
}

// ---------------------------------------------------------------------------------------------
// Capture, focus, key state

HWND capture = nullptr;
HWND focus = nullptr;
HWND lastMouseWindow = nullptr;
unsigned char keyState[256];

// ---------------------------------------------------------------------------------------------
// Cursors

struct Cursor {
    wxCursor cursor;
};
HandleTable<Cursor, 0x43> cursors;
std::map<std::pair<HINSTANCE, WORD>, HCURSOR> loadedCursors;
std::map<std::pair<HINSTANCE, WORD>, KAX_CURSOR_IMAGE> cursorResources;
HCURSOR currentCursor = nullptr;

wxStockCursor stockCursor(WORD id)
{
    switch (id) {
    case 32512: return wxCURSOR_ARROW;
    case 32513: return wxCURSOR_IBEAM;
    case 32514: return wxCURSOR_WAIT;
    case 32515: return wxCURSOR_CROSS;
    case 32516: return wxCURSOR_POINT_RIGHT;
    case 32642: return wxCURSOR_SIZENWSE;
    case 32643: return wxCURSOR_SIZENESW;
    case 32644: return wxCURSOR_SIZEWE;
    case 32645: return wxCURSOR_SIZENS;
    case 32646: return wxCURSOR_SIZING;
    case 32648: return wxCURSOR_NO_ENTRY;
    case 32649: return wxCURSOR_HAND;
    case 32650: return wxCURSOR_ARROWWAIT;
    case 32651: return wxCURSOR_QUESTION_ARROW;
    default: return wxCURSOR_NONE;
    }
}

wxCursor cursorFromImage(const KAX_CURSOR_IMAGE& c)
{
    wxImage image(c.width, c.height);
    image.SetMaskColour(1, 2, 3);
    for (int y = 0; y < c.height; ++y) {
        const char* row = c.rows[y];
        size_t n = row ? std::strlen(row) : 0;
        for (int x = 0; x < c.width; ++x) {
            char ch = size_t(x) < n ? row[x] : ' ';
            if (ch == '#')
                image.SetRGB(x, y, 0, 0, 0);
            else if (ch == '.')
                image.SetRGB(x, y, 255, 255, 255);
            else
                image.SetRGB(x, y, 1, 2, 3);
        }
    }
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, c.hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, c.hotY);
    return wxCursor(image);
}

// ---------------------------------------------------------------------------------------------
// Message boxes

struct BoxButtons {
    long style;
    const char* labels[3];
    int answers[3]; // for wxID_YES/OK, wxID_NO, wxID_CANCEL
};

BoxButtons boxButtons(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return {wxOK | wxCANCEL, {nullptr, nullptr, nullptr}, {IDOK, IDCANCEL, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {wxYES_NO | wxCANCEL, {"Abort", "Retry", "Ignore"}, {IDABORT, IDRETRY, IDIGNORE}};
    case MB_YESNOCANCEL: return {wxYES_NO | wxCANCEL, {nullptr, nullptr, nullptr}, {IDYES, IDNO, IDCANCEL}};
    case MB_YESNO: return {wxYES_NO, {nullptr, nullptr, nullptr}, {IDYES, IDNO, IDNO}};
    case MB_RETRYCANCEL: return {wxOK | wxCANCEL, {"Retry", "Cancel", nullptr}, {IDRETRY, IDCANCEL, IDCANCEL}};
    default: return {wxOK, {nullptr, nullptr, nullptr}, {IDOK, IDOK, IDOK}};
    }
}

long boxIcon(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONHAND: return wxICON_ERROR;
    case MB_ICONQUESTION: return wxICON_QUESTION;
    case MB_ICONEXCLAMATION: return wxICON_WARNING;
    case MB_ICONASTERISK: return wxICON_INFORMATION;
    default: return 0;
    }
}

} // namespace

void forgetTimers(HWND hwnd)
{
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.first == hwnd) {
            retire(hwnd, it->first.second, std::move(it->second));
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

HWND captureWindow()
{
    if (capture && !findWindow(capture))
        capture = nullptr;
    return capture;
}

void forgetCapture(HWND hwnd)
{
    if (capture != hwnd)
        return;
    capture = nullptr;
    if (Window* w = findWindow(hwnd); w && w->client && w->client->HasCapture())
        w->client->ReleaseMouse();
    if (findWindow(hwnd))
        SendMessageA(hwnd, WM_CAPTURECHANGED, 0, 0);
}

void forgetFocus(HWND hwnd)
{
    if (focus == hwnd)
        focus = nullptr;
    if (lastMouseWindow == hwnd)
        lastMouseWindow = nullptr;
}

void setKeyDown(int vk, bool down)
{
    unsigned char& s = keyState[vk & 0xFF];
    if (down && !(s & 0x80))
        s ^= 0x01;
    s = down ? (s | 0x80) : (s & 0x7F);
}

void noteMouseWindow(HWND hwnd)
{
    if (lastMouseWindow != hwnd) {
        lastMouseWindow = hwnd;
        applyCursor(hwnd);
    }
}

HWND mouseWindow()
{
    return lastMouseWindow;
}

void applyCursor(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (!w || !w->client)
        return;
    Cursor* c = cursors.find(currentCursor);
    w->client->SetCursor(c ? c->cursor : wxCursor(wxCURSOR_BLANK));
}

} // namespace kaxui

// GDK's and Xlib's calls for the busy pointer (the X headers stay out of this file: their names
// meet the Win32 ones).
extern "C" {
void* gtk_widget_get_window(void* widget);
void* gdk_window_get_display(void* window);
void* gdk_x11_display_get_xdisplay(void* display);
unsigned long gdk_x11_window_get_xid(void* window);
unsigned long gdk_x11_cursor_get_xcursor(void* cursor);
void* gdk_display_get_default_seat(void* display);
void* gdk_seat_get_pointer(void* seat);
int gdk_x11_device_get_id(void* device);
int XDefineCursor(void* display, unsigned long window, unsigned long cursor);
int XIDefineCursor(void* display, int device, unsigned long window, unsigned long cursor);
int XFlush(void* display);
}

namespace kaxui {

int busyPointers = 0;

void beginBusyPointer()
{
    if (!ensureToolkit() || busyPointers++ > 0)
        return;
    wxBeginBusyCursor();
    // The toolkit shows a cursor through the window that it last saw the pointer enter. Just
    // after a window of its own (a file chooser, a message box) closed over one of ours, it has
    // not yet read that the pointer is now over ours, and the busy cursor would not show there
    // before the work ends: the X server gets it for every top-level window at once.
    static wxCursor const busy(wxCURSOR_WAIT);
    void* const shape = busy.GetCursor();
    if (!shape)
        return;
    // The toolkit gives the pointer device of the input extension its cursor on each top-level
    // window (that one stands before the window's own, which the toolkit then leaves alone), or
    // without the extension the window its own.
    void* xdisplay = nullptr;
    for (wxWindow* top : wxTopLevelWindows) {
        void* const window = top->m_widget ? gtk_widget_get_window(top->m_widget) : nullptr;
        if (!window || !top->IsShown())
            continue;
        void* const display = gdk_window_get_display(window);
        xdisplay = gdk_x11_display_get_xdisplay(display);
        unsigned long const xid = gdk_x11_window_get_xid(window);
        unsigned long const xcursor = gdk_x11_cursor_get_xcursor(shape);
        void* const seat = gdk_display_get_default_seat(display);
        void* const device = seat ? gdk_seat_get_pointer(seat) : nullptr;
        // Ids 0 and 1 name all devices; a pointer of the extension has its own (2 and up).
        int const id = device ? gdk_x11_device_get_id(device) : 0;
        if (id > 1)
            XIDefineCursor(xdisplay, id, xid, xcursor);
        else
            XDefineCursor(xdisplay, xid, xcursor);
    }
    if (xdisplay)
        XFlush(xdisplay);
}

void endBusyPointer()
{
    if (busyPointers == 0 || --busyPointers > 0)
        return;
    // The toolkit gives each window its own cursor back; where it has not yet read the pointer's
    // arrival, it does so once it reads it.
    if (wxIsBusy())
        wxEndBusyCursor();
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (hwnd && !checkWindow(hwnd))
        return 0;
    if (!ensureToolkit()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (!hwnd) {
        // Thread timers get a fresh id unless an existing one is named.
        if (!timers.count({nullptr, id}))
            id = nextThreadTimer++;
    }
    // Windows clamps the period to at least 10 ms.
    int period = int(elapse < 10 ? 10 : elapse > 0x7FFFFFFF ? 0x7FFFFFFF : elapse);
    auto& slot = timers[{hwnd, id}];
    if (!slot)
        slot = std::make_unique<WindowTimer>(hwnd, id, proc);
    slot->setProc(proc);
    if (!slot->Start(period, wxTIMER_CONTINUOUS)) {
        retire(hwnd, id, std::move(slot));
        timers.erase({hwnd, id});
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto it = timers.find({hwnd, id});
    if (it == timers.end()) {
        SetLastError(hwnd && !findWindow(hwnd) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    retire(hwnd, id, std::move(it->second));
    timers.erase(it);
    return TRUE;
}

HWND SetCapture(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    HWND before = captureWindow();
    if (!w || before == hwnd)
        return before;
    if (before) {
        capture = nullptr;
        if (Window* b = findWindow(before); b && b->client->HasCapture())
            b->client->ReleaseMouse();
        SendMessageA(before, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
        w = findWindow(hwnd);
        if (!w)
            return before;
    }
    capture = hwnd;
    if (!w->client->HasCapture())
        w->client->CaptureMouse();
    return before;
}

BOOL ReleaseCapture(void)
{
    if (HWND c = captureWindow())
        forgetCapture(c);
    return TRUE;
}

HWND GetCapture(void)
{
    return captureWindow();
}

namespace {
// Set while the toolkit moves its own focus for us: the focus events that this raises on the
// widgets involved are echoes of our change, not new ones (answering them would make two windows
// hand the focus back and forth for ever).
bool g_grabbing = false;
}

HWND SetFocus(HWND hwnd)
{
    HWND before = focus && findWindow(focus) ? focus : nullptr;
    if (g_grabbing)
        return before;
    if (hwnd && !checkWindow(hwnd))
        return nullptr;
    if (hwnd == before)
        return before;
    focus = hwnd;
    if (before)
        SendMessageA(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && focus == hwnd && findWindow(hwnd)) {
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
        // The toolkit's focus goes to the window, unless its procedure put it on a widget inside
        // it (a native edit's field, which then gets the keys it handles itself).
        if (Window* w = findWindow(hwnd); w && w->client && !w->client->HasFocus()) {
            wxWindow* inside = wxWindow::FindFocus();
            if (!inside || !w->client->IsDescendant(inside)) {
                g_grabbing = true;
                w->client->SetFocus();
                g_grabbing = false;
            }
        }
    }
    return before;
}

HWND GetFocus(void)
{
    return focus && findWindow(focus) ? focus : nullptr;
}

SHORT GetKeyState(int vk)
{
    unsigned char s = keyState[vk & 0xFF];
    return SHORT(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk)
{
    bool down = (keyState[vk & 0xFF] & 0x80) != 0;
    if (toolkitStarted()) {
        wxMouseState m = wxGetMouseState();
        switch (vk) {
        case VK_LBUTTON: down = m.LeftIsDown(); break;
        case VK_RBUTTON: down = m.RightIsDown(); break;
        case VK_MBUTTON: down = m.MiddleIsDown(); break;
        case VK_SHIFT: down = down || m.ShiftDown(); break;
        case VK_CONTROL: down = down || m.RawControlDown(); break;
        case VK_MENU: down = down || m.AltDown(); break;
        default:
            if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
                down = down || wxGetKeyState(static_cast<wxKeyCode>(vk));
            break;
        }
    }
    return SHORT(down ? 0x8000 : 0);
}

UINT GetDoubleClickTime(void)
{
    return 500;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    if (!toolkitStarted()) {
        *point = POINT{0, 0};
        return TRUE;
    }
    wxPoint p = wxGetMousePosition();
    *point = POINT{p.x, p.y};
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (!name || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    auto key = std::make_pair(instance, id);
    if (auto it = loadedCursors.find(key); it != loadedCursors.end())
        return it->second;
    if (!ensureToolkit()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    wxCursor cursor;
    if (!instance) {
        wxStockCursor stock = stockCursor(id);
        if (stock == wxCURSOR_NONE) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        cursor = wxCursor(stock);
    } else {
        auto res = cursorResources.find(key);
        if (res == cursorResources.end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        cursor = cursorFromImage(res->second);
    }
    // Loaded cursors are shared and live as long as the process, as Windows' shared cursors do.
    HCURSOR h = static_cast<HCURSOR>(cursors.add(std::make_unique<Cursor>(Cursor{cursor})));
    loadedCursors[key] = h;
    return h;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR before = currentCursor;
    if (cursor && !cursors.find(cursor)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return before;
    }
    currentCursor = cursor;
    if (cursor != before) {
        HWND under = captureWindow() ? captureWindow() : mouseWindow();
        // After a window of the toolkit's own (a file chooser, a message box) the pointer may
        // stand over one of ours without having moved there since: the cursor goes where it is.
        if (!captureWindow() && toolkitStarted()) {
            wxPoint at;
            if (HWND pointed = windowOfWidget(wxFindWindowAtPointer(at)))
                under = pointed;
        }
        if (under)
            applyCursor(under);
    }
    return before;
}

HCURSOR GetCursor(void)
{
    return currentCursor;
}

BOOL kaxRegisterCursorResource(HINSTANCE module, WORD id, const KAX_CURSOR_IMAGE* image)
{
    if (!module || !image || image->width <= 0 || image->height <= 0 || image->width > 256 ||
        image->height > 256 || !image->rows) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cursorResources[{module, id}] = *image;
    return TRUE;
}

int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type)
{
    Window* owner = hwnd ? checkWindow(hwnd) : nullptr;
    if (hwnd && !owner)
        return 0;
    if (!ensureToolkit()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    BoxButtons b = boxButtons(type);
    wxWindow* parent = owner ? (owner->frame ? static_cast<wxWindow*>(owner->frame) : owner->client) : nullptr;
    int answer = toolkit().messageBox(parent, text ? text : "", caption ? caption : "Error", b.style | boxIcon(type),
                                      b.labels);
    switch (answer) {
    case wxID_OK:
    case wxID_YES: return b.answers[0];
    case wxID_NO: return b.answers[1];
    case wxID_CANCEL: return b.answers[2];
    default: return 0;
    }
}

} // extern "C"
