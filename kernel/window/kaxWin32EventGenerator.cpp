/*
 * Turns one host MSG into a newly allocated kernel event for the caller to own. The message id
 * picks the event class; button and move messages go on to ConvertToInternalMouseEvent, which
 * builds the status bits and the pick ray, and what has no case becomes a system event with its
 * raw parameters. The click kind of a press is kept between calls, so press, moves and release
 * must arrive in order. Allocation is nothrow, so running out of memory gives null, as a message
 * without an event does.
 */
#include "kaxWin32EventGenerator.h"

#include <algorithm>
#include <new>

#include "kadGeometry.h"
#include "kaxSimpleSceneBox.h"
#include "kaxWindow.h"

// wParam is cast to LPARAM so that both parameters fit one array. The point is the message's
// cursor position in screen coordinates, not a client position from lParam.
kaxWin32SystemEvent::kaxWin32SystemEvent(MSG const &message, kaxWindow *window, void *to, void *from)
    : kaxSystemEvent(&message, window, to, from), m_params{static_cast<LPARAM>(message.wParam), message.lParam},
      m_x(message.pt.x), m_y(message.pt.y)
{
    m_time = static_cast<int>(message.time);
}

kaxEvent *kaxWin32EventGenerator::onConvertToInternalEvent(void *message, kaxWindow *window)
{
    if (!message)
        return nullptr;
    MSG const &m = *static_cast<MSG const *>(message);
    int const time = static_cast<int>(m.time);
    switch (m.message) {
    case WM_PAINT:
        return new (std::nothrow) kaxRedrawEvent(window, reinterpret_cast<void *>(m.wParam), time, nullptr, nullptr);
    case WM_KEYDOWN:
        return new (std::nothrow) kaxKeyEvent(1, static_cast<int>(m.wParam), 0, window, time, nullptr, nullptr);
    case WM_KEYUP:
        return new (std::nothrow) kaxKeyEvent(2, static_cast<int>(m.wParam), 0, window, time, nullptr, nullptr);
    case WM_CHAR:
        // Only the low byte survives: 0x20AC would arrive as 0xAC. The code stays 0, because
        // WM_CHAR carries a character, not a virtual key.
        return new (std::nothrow)
            kaxKeyEvent(3, 0, static_cast<char>(m.wParam & 0xFF), window, time, nullptr, nullptr);
    case WM_TIMER:
        return new (std::nothrow) kaxTimerEvent(static_cast<unsigned>(m.wParam), window, time, nullptr, nullptr);
    case WM_APP:
        return new (std::nothrow) kaxBoxMSGEvent(reinterpret_cast<kaxSimpleBox *>(m.wParam),
                                                 reinterpret_cast<kaxBoxMessageInfo *>(m.lParam), window, time,
                                                 nullptr, nullptr);
    case WM_MOUSELEAVE:
        return nullptr;
    default:
        // The range ends at 0x206, so the middle button (0x207) and the wheel (0x20A) become
        // system events.
        if (m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONDBLCLK)
            return ConvertToInternalMouseEvent(m, window);
        return new (std::nothrow) kaxWin32SystemEvent(m, window, nullptr, nullptr);
    }
}

kaxEvent *kaxWin32EventGenerator::ConvertToInternalMouseEvent(MSG const &m, kaxWindow *window)
{
    unsigned const keys = static_cast<unsigned>(m.wParam);
    unsigned status = 0;
    switch (m.message) {
    case WM_MOUSEMOVE:
        // A drag keeps the click kind of its press: 0x40 | 8 | 0x02, with 0x800 added below, gives
        // 0x84A.
        status = 0x40 | _cur_mouse_clk | _cur_mouse_btn | (keys & MK_RBUTTON ? 0x01 : 0) | (keys & MK_LBUTTON ? 0x02 : 0);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        if (_cur_mouse_btn != 0)
            return nullptr;
        bool const dbl = m.message == WM_LBUTTONDBLCLK || m.message == WM_RBUTTONDBLCLK;
        bool const left = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK;
        _cur_mouse_clk = dbl ? 16 : 8;
        status = 0x20 | _cur_mouse_clk | (left ? 0x02 : 0x01);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The button comes from the message, since wParam no longer holds the released one. The
        // click kind must be read before it is cleared.
        status = 0x80 | _cur_mouse_clk | (m.message == WM_LBUTTONUP ? 0x02 : 0x01);
        _cur_mouse_clk = 0;
        _cur_mouse_btn = 0;
        break;
    default: return nullptr;
    }
    if (keys & MK_RBUTTON)
        status |= 0x400;
    if (keys & MK_LBUTTON)
        status |= 0x800;
    if (keys & MK_MBUTTON)
        status |= 0x1000;
    if (keys & MK_SHIFT)
        status |= 0x200;
    if (keys & MK_CONTROL)
        status |= 0x100;
    int const x = GET_X_LPARAM(m.lParam), y = GET_Y_LPARAM(m.lParam);

    kaxSimpleSceneBox *scene = window ? window->RefScene() : nullptr;
    if (!scene)
        return nullptr;
    // The points under the cursor at the camera's depth and 40 units further in, in the world.
    kadMatrix44 const lookAt = scene->GetLookatMatrix(), projection = scene->GetProjectionMatrix();
    kaxRect rect;
    window->GetWindowRect(rect);
    int const w = std::max(rect.Width(), 1), h = std::max(rect.Height(), 1);
    // With the camera at -40 the points lie at view depths -40 and -80; the inverse takes the
    // centre ones to world z 0 and -40.
    float const d = lookAt.GetVector().Z();
    kadVector3 a = WindowToWorld(projection, x, y, w, h, d), b = WindowToWorld(projection, x, y, w, h, d - 40.0f);
    kadMatrix44 const inverse = lookAt.GetInvert();
    inverse.Transform(a);
    inverse.Transform(b);
    return new (std::nothrow) kaxMouseEvent(status, x, y, kadPosition(a.X(), a.Y(), a.Z()), b - a, window,
                                            static_cast<int>(m.time), nullptr, nullptr);
}
