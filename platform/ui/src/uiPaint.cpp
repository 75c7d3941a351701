// Invalidation, painting and the device contexts of windows.
#include "uiInternal.h"

#include <wx/window.h>

#include <algorithm>

namespace kaxui {

namespace {

struct WindowDC {
    HWND hwnd;
    bool paint;
};
HandleTable<WindowDC, 0x44> dcs;

RECT clientRect(Window* w)
{
    wxSize size = w->client->GetClientSize();
    return RECT{0, 0, size.x, size.y};
}

void addInvalid(Window* w, const RECT* rect, bool erase)
{
    RECT all = clientRect(w);
    RECT r = rect ? *rect : all;
    r.left = std::max(r.left, all.left);
    r.top = std::max(r.top, all.top);
    r.right = std::min(r.right, all.right);
    r.bottom = std::min(r.bottom, all.bottom);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (w->invalid) {
        w->invalidRect.left = std::min(w->invalidRect.left, r.left);
        w->invalidRect.top = std::min(w->invalidRect.top, r.top);
        w->invalidRect.right = std::max(w->invalidRect.right, r.right);
        w->invalidRect.bottom = std::max(w->invalidRect.bottom, r.bottom);
    } else {
        w->invalidRect = r;
    }
    w->invalid = true;
    w->erase = w->erase || erase;
    wxRect wr(r.left, r.top, r.right - r.left, r.bottom - r.top);
    w->client->Refresh(false, &wr);
}

} // namespace

void forgetDCs(HWND hwnd)
{
    std::vector<void*> gone;
    dcs.forEach([&](void* h, WindowDC* dc) {
        if (dc->hwnd == hwnd)
            gone.push_back(h);
    });
    for (void* h : gone)
        dcs.remove(h);
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        windows.forEach([&](void*, Window* w) {
            if (!w->destroying)
                addInvalid(w, nullptr, erase != FALSE);
        });
        return TRUE;
    }
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    addInvalid(w, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    w->invalid = false;
    w->erase = false;
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    if (!w->invalid)
        return TRUE;
    if (w->client->IsShownOnScreen())
        w->client->Update();
    // The toolkit may not paint at once (hidden, or not yet mapped): the procedure paints now.
    if ((w = findWindow(hwnd)) && w->invalid)
        deliver(stamp(hwnd, WM_PAINT, 0, 0));
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    Window* w = checkWindowWith(hwnd, ps);
    if (!w)
        return nullptr;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
    ps->fErase = w->erase ? TRUE : FALSE;
    if (w->erase)
        SendMessageA(hwnd, WM_ERASEBKGND, 0, 0);
    if (!(w = findWindow(hwnd)))
        return nullptr;
    w->invalid = false;
    w->erase = false;
    ps->hdc = static_cast<HDC>(dcs.add(std::make_unique<WindowDC>(WindowDC{hwnd, true})));
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    WindowDC* dc = dcs.find(ps->hdc);
    if (!dc || dc->hwnd != hwnd || !dc->paint)
        return FALSE;
    dcs.remove(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (hwnd && !checkWindow(hwnd))
        return nullptr;
    return static_cast<HDC>(dcs.add(std::make_unique<WindowDC>(WindowDC{hwnd, false})));
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    WindowDC* dc = dcs.find(hdc);
    if (!dc || dc->hwnd != hwnd || dc->paint)
        return 0;
    dcs.remove(hdc);
    return 1;
}

HWND WindowFromDC(HDC hdc)
{
    WindowDC* dc = dcs.find(hdc);
    return dc && findWindow(dc->hwnd) ? dc->hwnd : nullptr;
}

} // extern "C"
