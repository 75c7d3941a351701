// Invalidation, painting and the device contexts of windows: GDI contexts drawing into an image of
// the client area that the layer keeps and shows on the window's widget.
#include "uiInternal.h"

#include "kaxGdi.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/window.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace kaxui {

namespace {

// Contexts handed out for windows (GetDC, BeginPaint), by handle.
struct WindowDC {
    HWND hwnd;
    bool paint;
};
std::map<HDC, WindowDC> windowDCs;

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
    addInvalidRect(w, r);
    w->erase = w->erase || erase;
    wxRect wr(r.left, r.top, r.right - r.left, r.bottom - r.top);
    w->client->Refresh(false, &wr);
}

// Keeps the store at the client size; new area is white, the rest keeps its pixels.
void fitStore(Window* w)
{
    RECT c = clientRect(w);
    int width = std::max<int>(c.right, 1), height = std::max<int>(c.bottom, 1);
    if (width == w->storeWidth && height == w->storeHeight)
        return;
    std::vector<uint8_t> fresh(size_t(width) * size_t(height) * 4, 0xFF);
    int keepW = std::min(width, w->storeWidth), keepH = std::min(height, w->storeHeight);
    for (int y = 0; y < keepH; ++y)
        std::memcpy(fresh.data() + size_t(y) * size_t(width) * 4, w->store.data() + size_t(y) * size_t(w->storeWidth) * 4,
                    size_t(keepW) * 4);
    w->store.swap(fresh);
    w->storeWidth = width;
    w->storeHeight = height;
}

// Copies between the store and a context's image (same size, 32 bits).
bool copyStore(Window* w, HDC hdc, bool toContext)
{
    KaxGdiPixels px;
    if (!kaxGdiGetPixels(hdc, &px) || px.bitsPerPixel != 32 || px.width != w->storeWidth ||
        px.height != w->storeHeight)
        return false;
    for (int y = 0; y < px.height; ++y) {
        uint8_t* row = px.bits + size_t(px.topDown ? y : px.height - 1 - y) * size_t(px.stride);
        uint8_t* kept = w->store.data() + size_t(y) * size_t(w->storeWidth) * 4;
        if (toContext)
            std::memcpy(row, kept, size_t(px.width) * 4);
        else
            std::memcpy(kept, row, size_t(px.width) * 4);
    }
    return true;
}

HDC makeWindowDC(HWND hwnd, Window* w, bool paint)
{
    HDC hdc;
    if (w->presentsItself) {
        // OpenGL shows the client area; a token image serves GDI calls on the context.
        hdc = kaxGdiCreateSurfaceDC(hwnd, 1, 1);
    } else {
        fitStore(w);
        hdc = kaxGdiCreateSurfaceDC(hwnd, w->storeWidth, w->storeHeight);
        if (hdc)
            copyStore(w, hdc, true);
    }
    if (hdc)
        windowDCs[hdc] = WindowDC{hwnd, paint};
    return hdc;
}

// Takes back what was painted on a window's context and shows it.
void finishWindowDC(HDC hdc, const RECT* painted)
{
    WindowDC info = windowDCs[hdc];
    windowDCs.erase(hdc);
    Window* w = findWindow(info.hwnd);
    if (w && !w->presentsItself && copyStore(w, hdc, false)) {
        if (!w->paintDC) {
            // Outside a paint event the toolkit shows it on its next one.
            w->presentPending = true;
            if (painted) {
                wxRect r(painted->left, painted->top, painted->right - painted->left, painted->bottom - painted->top);
                w->client->Refresh(false, &r);
            } else {
                w->client->Refresh(false);
            }
        }
    }
    DeleteDC(hdc);
}

class WindowDCs : public KaxWindowDCProvider {
public:
    HDC GetWindowDC(HWND hwnd) override
    {
        Window* w = checkWindow(hwnd);
        return w ? makeWindowDC(hwnd, w, false) : nullptr;
    }
    int ReleaseWindowDC(HWND hwnd, HDC hdc) override
    {
        auto it = windowDCs.find(hdc);
        if (it == windowDCs.end() || it->second.hwnd != hwnd || it->second.paint)
            return 0;
        finishWindowDC(hdc, nullptr);
        return 1;
    }
};

WindowDCs provider;
// The GDI asks this layer for the contexts of windows from the moment the layer is loaded.
const bool installed = (kaxGdiSetWindowDCProvider(&provider), true);

} // namespace

void addInvalidRect(Window* w, const RECT& r)
{
    if (w->invalid) {
        w->invalidRect.left = std::min(w->invalidRect.left, r.left);
        w->invalidRect.top = std::min(w->invalidRect.top, r.top);
        w->invalidRect.right = std::max(w->invalidRect.right, r.right);
        w->invalidRect.bottom = std::max(w->invalidRect.bottom, r.bottom);
    } else {
        w->invalidRect = r;
    }
    w->invalid = true;
}

void forgetDCs(HWND hwnd)
{
    std::vector<HDC> gone;
    for (const auto& [hdc, info] : windowDCs)
        if (info.hwnd == hwnd)
            gone.push_back(hdc);
    for (HDC hdc : gone) {
        windowDCs.erase(hdc);
        DeleteDC(hdc);
    }
}

void presentStore(Window* w, wxDC& dc)
{
    if (w->store.empty())
        return;
    wxImage image(w->storeWidth, w->storeHeight, false);
    unsigned char* rgb = image.GetData();
    const uint8_t* bgrx = w->store.data();
    for (size_t i = 0, n = size_t(w->storeWidth) * size_t(w->storeHeight); i < n; ++i) {
        rgb[i * 3] = bgrx[i * 4 + 2];
        rgb[i * 3 + 1] = bgrx[i * 4 + 1];
        rgb[i * 3 + 2] = bgrx[i * 4];
    }
    dc.DrawBitmap(wxBitmap(image), 0, 0);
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
    HDC hdc = makeWindowDC(hwnd, w, true);
    if (!hdc)
        return nullptr;
    ps->hdc = hdc;
    if (w->erase) {
        w->erase = false;
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    }
    if ((w = findWindow(hwnd)))
        w->invalid = false;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    auto it = windowDCs.find(ps->hdc);
    if (it == windowDCs.end() || it->second.hwnd != hwnd || !it->second.paint)
        return FALSE;
    finishWindowDC(ps->hdc, &ps->rcPaint);
    return TRUE;
}

HWND WindowFromDC(HDC hdc)
{
    auto it = windowDCs.find(hdc);
    return it != windowDCs.end() && findWindow(it->second.hwnd) ? it->second.hwnd : nullptr;
}

} // extern "C"
