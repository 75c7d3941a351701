// Toolkit events on a window's client widget become Win32 messages with Win32 packing.
#include "uiInternal.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/window.h>

namespace kaxui {

namespace {

// Binds handlers to a window's client widget that turn toolkit mouse, key, paint, size and focus
// events into Win32 messages or calls. The handlers keep the window's handle, not a pointer, and
// look the window up when an event comes, since a procedure may destroy it during any message.
// Mouse and key handlers bring the shared key state up to date before they deliver, so GetKeyState
// inside the procedure agrees with the message. Painting adds the toolkit's update area to the
// window's invalid area, sends WM_PAINT and then shows the stored picture where the window does
// not present itself.
struct KeyPair {
    int wx;
    int vk;
};

// Toolkit key codes that are not plain ASCII letters or digits.
const KeyPair kKeys[] = {
    {WXK_BACK, VK_BACK},         {WXK_TAB, VK_TAB},           {WXK_RETURN, VK_RETURN},
    {WXK_ESCAPE, VK_ESCAPE},     {WXK_SPACE, VK_SPACE},       {WXK_DELETE, VK_DELETE},
    {WXK_SHIFT, VK_SHIFT},       {WXK_ALT, VK_MENU},          {WXK_CONTROL, VK_CONTROL},
    {WXK_RAW_CONTROL, VK_CONTROL}, {WXK_PAUSE, VK_PAUSE},     {WXK_CAPITAL, VK_CAPITAL},
    {WXK_END, VK_END},           {WXK_HOME, VK_HOME},         {WXK_LEFT, VK_LEFT},
    {WXK_UP, VK_UP},             {WXK_RIGHT, VK_RIGHT},       {WXK_DOWN, VK_DOWN},
    {WXK_SELECT, VK_SELECT},     {WXK_PRINT, VK_PRINT},       {WXK_EXECUTE, VK_EXECUTE},
    {WXK_SNAPSHOT, VK_SNAPSHOT}, {WXK_INSERT, VK_INSERT},     {WXK_HELP, VK_HELP},
    {WXK_PAGEUP, VK_PRIOR},      {WXK_PAGEDOWN, VK_NEXT},     {WXK_CANCEL, VK_CANCEL},
    {WXK_CLEAR, VK_CLEAR},       {WXK_MULTIPLY, VK_MULTIPLY}, {WXK_ADD, VK_ADD},
    {WXK_SEPARATOR, VK_SEPARATOR}, {WXK_SUBTRACT, VK_SUBTRACT}, {WXK_DECIMAL, VK_DECIMAL},
    {WXK_DIVIDE, VK_DIVIDE},     {WXK_NUMLOCK, VK_NUMLOCK},   {WXK_SCROLL, VK_SCROLL},
    {WXK_WINDOWS_LEFT, VK_LWIN}, {WXK_WINDOWS_RIGHT, VK_RWIN}, {WXK_WINDOWS_MENU, VK_APPS},
    {WXK_NUMPAD_SPACE, VK_SPACE}, {WXK_NUMPAD_TAB, VK_TAB},   {WXK_NUMPAD_ENTER, VK_RETURN},
    {WXK_NUMPAD_HOME, VK_HOME},  {WXK_NUMPAD_LEFT, VK_LEFT},  {WXK_NUMPAD_UP, VK_UP},
    {WXK_NUMPAD_RIGHT, VK_RIGHT}, {WXK_NUMPAD_DOWN, VK_DOWN}, {WXK_NUMPAD_PAGEUP, VK_PRIOR},
    {WXK_NUMPAD_PAGEDOWN, VK_NEXT}, {WXK_NUMPAD_END, VK_END}, {WXK_NUMPAD_BEGIN, VK_CLEAR},
    {WXK_NUMPAD_INSERT, VK_INSERT}, {WXK_NUMPAD_DELETE, VK_DELETE}, {WXK_NUMPAD_MULTIPLY, VK_MULTIPLY},
    {WXK_NUMPAD_ADD, VK_ADD},    {WXK_NUMPAD_SEPARATOR, VK_SEPARATOR}, {WXK_NUMPAD_SUBTRACT, VK_SUBTRACT},
    {WXK_NUMPAD_DECIMAL, VK_DECIMAL}, {WXK_NUMPAD_DIVIDE, VK_DIVIDE}, {WXK_NUMPAD_EQUAL, VK_OEM_PLUS},
    {',', VK_OEM_COMMA},         {'-', VK_OEM_MINUS},         {'.', VK_OEM_PERIOD},
    {'=', VK_OEM_PLUS},          {';', VK_OEM_1},             {'/', VK_OEM_2},
    {'`', VK_OEM_3},             {'[', VK_OEM_4},             {'\\', VK_OEM_5},
    {']', VK_OEM_6},             {'\'', VK_OEM_7},
};

} // namespace

// Ranges are computed first and the table is searched only for the rest. A result of 0 means no
// matching key, and the key handlers then send nothing.
int virtualKeyOf(int wxKey)
{
    if ((wxKey >= 'A' && wxKey <= 'Z') || (wxKey >= '0' && wxKey <= '9'))
        return wxKey;
    if (wxKey >= 'a' && wxKey <= 'z')
        return wxKey - 'a' + 'A';
    // Both ranges run in step, so WXK_F3 gives VK_F1 + 2, which is VK_F3.
    if (wxKey >= WXK_F1 && wxKey <= WXK_F24)
        return VK_F1 + (wxKey - WXK_F1);
    if (wxKey >= WXK_NUMPAD0 && wxKey <= WXK_NUMPAD9)
        return VK_NUMPAD0 + (wxKey - WXK_NUMPAD0);
    for (const KeyPair& k : kKeys)
        if (k.wx == wxKey)
            return k.vk;
    return 0;
}

namespace {

WPARAM mouseKeys(const wxMouseState& m)
{
    WPARAM keys = 0;
    if (m.LeftIsDown())
        keys |= MK_LBUTTON;
    if (m.RightIsDown())
        keys |= MK_RBUTTON;
    if (m.MiddleIsDown())
        keys |= MK_MBUTTON;
    if (m.Aux1IsDown())
        keys |= MK_XBUTTON1;
    if (m.Aux2IsDown())
        keys |= MK_XBUTTON2;
    if (m.ShiftDown())
        keys |= MK_SHIFT;
    // RawControlDown is the physical Ctrl key on every platform, while ControlDown means Command
    // on macOS.
    if (m.RawControlDown())
        keys |= MK_CONTROL;
    return keys;
}

// Takes the modifiers from the event itself, which corrects a press or release that no handler
// here saw. Repeating an unchanged state does no harm, because setKeyDown flips the toggle bit
// only when a key goes from up to down.
void noteModifiers(const wxKeyboardState& k)
{
    setKeyDown(VK_SHIFT, k.ShiftDown());
    setKeyDown(VK_CONTROL, k.RawControlDown());
    setKeyDown(VK_MENU, k.AltDown());
}

// The window the event was meant for, when the widget is still the window's client.
HWND target(HWND hwnd, const wxEvent& e)
{
    // Gives null once destruction has begun or when the event comes from a widget other than the
    // current client, so late events are dropped.
    Window* w = findWindow(hwnd);
    if (!w || w->destroying || e.GetEventObject() != w->client)
        return nullptr;
    return hwnd;
}

struct ButtonEvent {
    wxEventType type;
    UINT message;
    // Used only if the window class has CS_DBLCLKS; otherwise message is sent, and the double
    // click arrives as a plain press. Zero in rows that are not double clicks.
    UINT doubleMessage;
    WPARAM set;   // the button's own MK_ flag: on after a press, off after a release
    bool press;
};

const ButtonEvent kButtons[] = {
    {wxEVT_LEFT_DOWN, WM_LBUTTONDOWN, 0, MK_LBUTTON, true},
    {wxEVT_LEFT_UP, WM_LBUTTONUP, 0, MK_LBUTTON, false},
    {wxEVT_LEFT_DCLICK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, MK_LBUTTON, true},
    {wxEVT_RIGHT_DOWN, WM_RBUTTONDOWN, 0, MK_RBUTTON, true},
    {wxEVT_RIGHT_UP, WM_RBUTTONUP, 0, MK_RBUTTON, false},
    {wxEVT_RIGHT_DCLICK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, MK_RBUTTON, true},
    {wxEVT_MIDDLE_DOWN, WM_MBUTTONDOWN, 0, MK_MBUTTON, true},
    {wxEVT_MIDDLE_UP, WM_MBUTTONUP, 0, MK_MBUTTON, false},
    {wxEVT_MIDDLE_DCLICK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, MK_MBUTTON, true},
};

// Expects one of the three flags used in kButtons; anything other than left or right counts as the
// middle button.
int buttonKey(WPARAM mk)
{
    return mk == MK_LBUTTON ? VK_LBUTTON : mk == MK_RBUTTON ? VK_RBUTTON : VK_MBUTTON;
}

void onMouse(HWND hwnd, wxMouseEvent& e, UINT message, WPARAM keys)
{
    Window* w = findWindow(hwnd);
    noteModifiers(e);
    noteMouseWindow(hwnd);
    // Client coordinates are signed 16-bit halves: a captured drag left of or above the window
    // gives negative values.
    MSG msg = stamp(hwnd, message, keys, MAKELPARAM(SHORT(e.GetX()), SHORT(e.GetY())));
    // The cursor question goes out before the move itself. Its handler may destroy the window, so
    // the handle is looked up again and w must not be used after the call.
    if (message == WM_MOUSEMOVE && w) {
        SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (!findWindow(hwnd))
            return;
    }
    deliver(msg);
}

} // namespace

void bindEvents(HWND hwnd, wxWindow* widget)
{
    widget->Bind(wxEVT_MOTION, [hwnd](wxMouseEvent& e) {
        if (target(hwnd, e))
            onMouse(hwnd, e, WM_MOUSEMOVE, mouseKeys(e));
    });
    for (const ButtonEvent& b : kButtons) {
        widget->Bind(wxEventTypeTag<wxMouseEvent>(b.type), [hwnd, b](wxMouseEvent& e) {
            e.Skip(); // focus handling of the toolkit still runs
            Window* w = findWindow(target(hwnd, e));
            if (!w)
                return;
            UINT message = b.message;
            if (b.doubleMessage && (w->cls->style & CS_DBLCLKS))
                message = b.doubleMessage;
            WPARAM keys = mouseKeys(e);
            // The flag is forced rather than taken from the event's button state: a press carries
            // its own button and a release does not. Releasing the left button with Shift held
            // gives MK_SHIFT alone.
            keys = b.press ? (keys | b.set) : (keys & ~b.set);
            setKeyDown(buttonKey(b.set), b.press);
            onMouse(hwnd, e, message, keys);
        });
    }
    widget->Bind(wxEVT_MOUSEWHEEL, [hwnd](wxMouseEvent& e) {
        Window* w = findWindow(target(hwnd, e));
        if (!w || e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
            return;
        // Scales the rotation to Win32 units: a rotation of -10 with a toolkit delta of 10 gives
        // -120. A toolkit delta of zero gives 0 instead of a division by zero.
        int delta = e.GetWheelDelta() > 0 ? e.GetWheelRotation() * WHEEL_DELTA / e.GetWheelDelta() : 0;
        wxPoint screen = w->client->ClientToScreen(e.GetPosition());
        noteModifiers(e);
        // The wheel message carries screen coordinates.
        deliver(stamp(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(mouseKeys(e), SHORT(delta)),
                      MAKELPARAM(SHORT(screen.x), SHORT(screen.y))));
    });
    // The toolkit requires a window that captures the mouse to handle this event. forgetCapture
    // does nothing unless this window still holds the capture.
    widget->Bind(wxEVT_MOUSE_CAPTURE_LOST, [hwnd](wxMouseCaptureLostEvent&) { forgetCapture(hwnd); });
    widget->Bind(wxEVT_KEY_DOWN, [hwnd](wxKeyEvent& e) {
        e.Skip(); // lets the toolkit make the character event
        if (!target(hwnd, e))
            return;
        int vk = virtualKeyOf(e.GetKeyCode());
        if (!vk)
            return;
        // Must be read before the two state updates below. For Shift itself, noteModifiers would
        // already mark the key as down, and its first press would look like a repeat.
        bool repeat = GetKeyState(vk) < 0;
        noteModifiers(e);
        setKeyDown(vk, true);
        // Alt without Ctrl makes a system key, and so does F10 by itself; Ctrl and Alt together
        // stay an ordinary key.
        UINT message = (e.AltDown() && !e.RawControlDown()) || vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
        // The repeat count of 1 is in the low word, the low byte of the raw flags in bits 16 to
        // 23, Alt in bit 29 and the earlier state in bit 30. Raw flags 0x1E give 0x001E0001 on a
        // first press and 0x401E0001 on a repeat.
        LPARAM lp = 1 | (LPARAM(e.GetRawKeyFlags() & 0xFF) << 16) | (e.AltDown() ? (1L << 29) : 0) |
                    (repeat ? (1L << 30) : 0);
        deliver(stamp(hwnd, message, WPARAM(vk), lp));
    });
    widget->Bind(wxEVT_KEY_UP, [hwnd](wxKeyEvent& e) {
        e.Skip();
        if (!target(hwnd, e))
            return;
        int vk = virtualKeyOf(e.GetKeyCode());
        if (!vk)
            return;
        // A key pressed while a menu had the keyboard chose the menu's item; its release is the
        // menu's too, not a key of the window under it.
        bool const modifier = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
        // Must come before the state is cleared below. Modifiers are exempt because noteModifiers
        // may already have recorded them as up during another event.
        if (!modifier && GetKeyState(vk) >= 0)
            return;
        noteModifiers(e);
        // Comes after noteModifiers, so a released modifier ends as up even if the event still
        // reports it as held.
        setKeyDown(vk, false);
        UINT message = (e.AltDown() && !e.RawControlDown()) || vk == VK_F10 ? WM_SYSKEYUP : WM_KEYUP;
        // A release always sets bits 30 and 31, so raw flags 0x1E without Alt give 0xC01E0001.
        LPARAM lp = 1 | (LPARAM(e.GetRawKeyFlags() & 0xFF) << 16) | (e.AltDown() ? (1L << 29) : 0) | (1L << 30) |
                    (LPARAM(1) << 31);
        deliver(stamp(hwnd, message, WPARAM(vk), LPARAM(DWORD(lp))));
    });
    widget->Bind(wxEVT_CHAR, [hwnd](wxKeyEvent& e) {
        if (!target(hwnd, e))
            return;
        wxChar c = e.GetUnicodeKey();
        if (c == WXK_NONE) {
            // Without a Unicode character only codes 1 to 127 are taken; the larger toolkit codes
            // name keys, not characters.
            int code = e.GetKeyCode();
            if (code <= 0 || code > 0x7F)
                return;
            c = wxChar(code);
        }
        // An ANSI window with a UTF-8 code page: one WM_CHAR per byte of the character.
        wxCharBuffer bytes = wxString(c).utf8_str();
        // U+00E9 arrives as two messages, 0xC3 and 0xA9. The window is checked before each byte,
        // as handling the first may destroy it, and the unsigned cast keeps high bytes from being
        // sign-extended.
        for (const char* p = bytes.data(); p && *p; ++p)
            if (findWindow(hwnd))
                deliver(stamp(hwnd, e.AltDown() ? WM_SYSCHAR : WM_CHAR, WPARAM(static_cast<unsigned char>(*p)), 1));
    });
    widget->Bind(wxEVT_PAINT, [hwnd](wxPaintEvent& e) {
        // The toolkit needs a paint DC created in every paint handler, so this comes before the
        // early returns.
        wxPaintDC dc(static_cast<wxWindow*>(e.GetEventObject()));
        Window* w = findWindow(target(hwnd, e));
        if (!w)
            return;
        if (w->presentPending && !w->invalid) {
            // Painted already (UpdateWindow, GetDC): only show it.
            w->presentPending = false;
            presentStore(w, dc);
            return;
        }
        wxRect box = w->client->GetUpdateRegion().GetBox();
        // Turns position and size into exclusive edges: a 30 by 40 box at (10, 20) becomes 10, 20,
        // 40, 60.
        RECT update{box.x, box.y, box.x + box.width, box.y + box.height};
        if (box.IsEmpty()) {
            wxSize size = w->client->GetClientSize();
            update = RECT{0, 0, size.x, size.y};
        }
        addInvalidRect(w, update);
        // Points at a local object, so it must be cleared before this handler returns.
        w->paintDC = &dc;
        deliver(stamp(hwnd, WM_PAINT, 0, 0));
        // The procedure may have destroyed the window, hence the new lookup. Comparing with this
        // handler's own dc leaves a pointer set by another paint alone.
        if ((w = findWindow(hwnd)) && w->paintDC == &dc) {
            w->paintDC = nullptr;
            w->presentPending = false;
            if (!w->presentsItself)
                presentStore(w, dc);
        }
    });
    widget->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {
        // The window procedure paints all of its client area.
    });
    widget->Bind(wxEVT_SIZE, [hwnd](wxSizeEvent& e) {
        e.Skip();
        if (target(hwnd, e))
            reportSize(hwnd);
    });
    widget->Bind(wxEVT_SET_FOCUS, [hwnd](wxFocusEvent& e) {
        e.Skip();
        // When the change began in SetFocus, this window is already recorded as the focus and
        // nothing more is sent.
        if (target(hwnd, e) && GetFocus() != hwnd)
            SetFocus(hwnd);
    });
    widget->Bind(wxEVT_KILL_FOCUS, [hwnd](wxFocusEvent& e) {
        e.Skip();
        // SetFocus records the new window before it moves the toolkit's focus, so the old window's
        // loss event stops here instead of clearing the new focus.
        if (!target(hwnd, e) || GetFocus() != hwnd)
            return;
        // Focus moving to another window of ours arrives as that window's focus event.
        if (!windowOfWidget(e.GetWindow()))
            SetFocus(nullptr);
    });
}

} // namespace kaxui
