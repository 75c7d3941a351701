// WGL on wxGLCanvas (the window's client widget) and wxGLContext (GLX underneath).
#include "kaxHandleTable.h"
#include "kaxUiToolkit.h"
#include "kaxWgl.h"
#include "winuser.h"

#include <wx/glcanvas.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// One entry of the offered list. Colour has no field because attributesOf requests and describe
// reports the same 8 bits a channel for every entry.
struct Format {
    bool doubleBuffer;
    int depth;
    int stencil;
};

// What we offer, best first; each is kept only when the display supports it.
const Format kCandidates[] = {
    {true, 24, 8},
    {true, 16, 0},
    {false, 24, 8},
    {false, 16, 0},
};

// Serves both the support probe in formats() and the canvas made in SetPixelFormat, so a window
// gets the same attributes that were tested.
wxGLAttributes attributesOf(const Format& f)
{
    wxGLAttributes a;
    a.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 8).Depth(f.depth).Stencil(f.stencil);
    if (f.doubleBuffer)
        a.DoubleBuffer();
    a.EndList();
    return a;
}

PIXELFORMATDESCRIPTOR describe(const Format& f)
{
    PIXELFORMATDESCRIPTOR p{};
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (f.doubleBuffer ? PFD_DOUBLEBUFFER | PFD_SWAP_EXCHANGE : 0);
    p.iPixelType = PFD_TYPE_RGBA;
    // Alpha is counted apart from the 24 colour bits. The shifts put blue in the lowest byte, then
    // green, red and alpha: 0xAARRGGBB.
    p.cColorBits = 24;
    p.cRedBits = 8;
    p.cRedShift = 16;
    p.cGreenBits = 8;
    p.cGreenShift = 8;
    p.cBlueBits = 8;
    p.cBlueShift = 0;
    p.cAlphaBits = 8;
    p.cAlphaShift = 24;
    p.cDepthBits = BYTE(f.depth);
    p.cStencilBits = BYTE(f.stencil);
    p.iLayerType = PFD_MAIN_PLANE;
    return p;
}

const std::vector<Format>& formats()
{
    static std::vector<Format> list;
    static bool built = false;
    // If the toolkit cannot start, built stays false and the next call tries again. Once built,
    // the list never changes, so format numbers keep their meaning and pointers from formatAt stay
    // valid.
    if (!built && kaxui::ensureToolkit()) {
        built = true;
        for (const Format& f : kCandidates)
            if (wxGLCanvas::IsDisplaySupported(attributesOf(f)))
                list.push_back(f);
    }
    return list;
}

// Format numbers count from 1, since 0 means "no format": 1 gives list[0], while 0, negative
// numbers and numbers past the end give null. The sign is tested before the cast to size_t.
const Format* formatAt(int index)
{
    const auto& list = formats();
    return index >= 1 && size_t(index) <= list.size() ? &list[size_t(index) - 1] : nullptr;
}

// Format number by window. SetPixelFormat adds an entry once the GL canvas is in place;
// formatOfWindow drops it when it finds the window gone.
std::map<HWND, int> windowFormats;

int formatOfWindow(HWND hwnd)
{
    auto it = windowFormats.find(hwnd);
    if (it == windowFormats.end())
        return 0;
    if (!IsWindow(hwnd)) {
        windowFormats.erase(it);
        return 0;
    }
    return it->second;
}

// Null when the window is dead, has no format set, or has a client widget that is not a GL canvas.
wxGLCanvas* canvasOf(HWND hwnd)
{
    return formatOfWindow(hwnd) ? dynamic_cast<wxGLCanvas*>(kaxui::clientWidget(hwnd)) : nullptr;
}

// A handle starts as this record alone; gl stays empty until realise fills it. That gap is what
// lets wglShareLists name a partner after wglCreateContext.
struct Context {
    int format = 0;
    HWND window = nullptr;  // where it was made; its canvas serves to make it for real
    // Kept as a handle and looked up again in realise, so a source deleted in the meantime is
    // simply not found and leaves no dangling pointer.
    HGLRC shareWith = nullptr;
    std::unique_ptr<wxGLContext> gl;
};
kaxui::HandleTable<Context, 0x52> contexts;

struct Current {
    HDC dc = nullptr;
    HGLRC rc = nullptr;
};
// GL binds a context per thread, so the record of what is bound is per thread too.
thread_local Current current;

void releaseCurrent()
{
    // GLX is touched only if this layer recorded a context on this thread and GLX still has one
    // bound. The record is cleared in either case.
    if (current.rc && glXGetCurrentContext()) {
        Display* display = glXGetCurrentDisplay();
        if (display)
            glXMakeCurrent(display, None, nullptr);
    }
    current = Current{};
}

// Makes the toolkit context behind a handle, after the one it shares with.
wxGLContext* realise(Context& c, wxGLCanvas* canvas, int depth = 0)
{
    // A context whose creation failed is kept, so later calls return null at once and do not try
    // again.
    if (c.gl)
        return c.gl->IsOK() ? c.gl.get() : nullptr;
    // gl is filled only after the recursion below, so handles that share in a circle would recurse
    // without end if depth were not limited.
    if (!canvas || depth > 16)
        return nullptr;
    wxGLContext* share = nullptr;
    // The source is made first, on its own window's canvas, because wxGLContext takes its sharing
    // partner only at construction.
    if (Context* source = contexts.find(c.shareWith))
        share = realise(*source, canvasOf(source->window), depth + 1);
    c.gl = std::make_unique<wxGLContext>(canvas, share);
    return c.gl->IsOK() ? c.gl.get() : nullptr;
}

} // namespace

extern "C" {

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* want)
{
    if (!hdc || !want) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto& list = formats();
    const DWORD exact = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    int best = 0;
    long bestScore = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        PIXELFORMATDESCRIPTOR have = describe(list[i]);
        // Every capability asked for must be present. describe never sets PFD_DRAW_TO_BITMAP or
        // PFD_SUPPORT_GDI, so a request for either matches nothing.
        if ((want->dwFlags & exact) & ~have.dwFlags)
            continue;
        if (!(want->dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
            ((want->dwFlags ^ have.dwFlags) & PFD_DOUBLEBUFFER))
            continue;
        // No offered format is stereo, so a firm request for it rules out every candidate.
        if (!(want->dwFlags & PFD_STEREO_DONTCARE) && (want->dwFlags & PFD_STEREO))
            continue;
        if (want->iPixelType != have.iPixelType)
            continue;
        // A missing bit costs 100, a surplus bit 1. Asking for 24 colour, 32 depth, no alpha and
        // no stencil, the 24/8 format scores 8 + 8 + 800 = 816 and the 16/0 format 8 + 1600 =
        // 1608, so the first wins.
        auto cost = [](int asked, int got) { return got < asked ? long(asked - got) * 100 : long(got - asked); };
        long score = cost(want->cColorBits, have.cColorBits) + cost(want->cAlphaBits, have.cAlphaBits) +
                     cost(want->cStencilBits, have.cStencilBits) +
                     ((want->dwFlags & PFD_DEPTH_DONTCARE) ? 0 : cost(want->cDepthBits, have.cDepthBits));
        // Strictly less, so a tie goes to the earlier entry in the list. best holds a number
        // counted from 1, which leaves 0 for "none yet".
        if (!best || score < bestScore) {
            best = int(i) + 1;
            bestScore = score;
        }
    }
    if (!best)
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return best;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*)
{
    HWND hwnd = WindowFromDC(hdc);
    if (!hwnd) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Format* f = formatAt(format);
    if (!f) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    if (int set = formatOfWindow(hwnd)) {
        // A window's format is fixed once it is set.
        if (set == format)
            return TRUE;
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    wxGLAttributes attributes = attributesOf(*f);
    // An X window's visual is fixed when it is created, so the format is applied by putting a new
    // canvas in place of the client widget.
    bool made = kaxui::replaceClientWidget(hwnd, [&](wxWindow* parent, const wxPoint& pos, const wxSize& size) {
        auto* canvas = new wxGLCanvas(parent, attributes, wxID_ANY, pos, size,
                                      wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
        // Without a visual the canvas cannot carry a GL context, so it is destroyed and null is
        // handed back in its place.
        if (!canvas->GetXVisualInfo()) {
            canvas->Destroy();
            return static_cast<wxWindow*>(nullptr);
        }
        return static_cast<wxWindow*>(canvas);
    });
    if (!made) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // Recorded only after the swap succeeded: a failed attempt leaves the window without a format,
    // free to try another.
    windowFormats[hwnd] = format;
    return TRUE;
}

int GetPixelFormat(HDC hdc)
{
    HWND hwnd = WindowFromDC(hdc);
    int format = hwnd ? formatOfWindow(hwnd) : 0;
    if (!format)
        SetLastError(hwnd ? ERROR_INVALID_PIXEL_FORMAT : ERROR_INVALID_HANDLE);
    return format;
}

int DescribePixelFormat(HDC hdc, int index, UINT bytes, LPPIXELFORMATDESCRIPTOR out)
{
    if (!hdc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int count = int(formats().size());
    // A null out asks just for the number of formats; index is not checked then.
    if (!out)
        return count;
    const Format* f = formatAt(index);
    if (!f) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    PIXELFORMATDESCRIPTOR p = describe(*f);
    // Copies no more than the caller's size, so a shorter buffer receives the leading fields only.
    std::memcpy(out, &p, std::min<size_t>(bytes, sizeof p));
    return count;
}

BOOL SwapBuffers(HDC hdc)
{
    HWND hwnd = WindowFromDC(hdc);
    wxGLCanvas* canvas = hwnd ? canvasOf(hwnd) : nullptr;
    if (!canvas) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Not null here: canvasOf succeeded, so the window has a recorded number, and that number was
    // valid when it was set.
    const Format* f = formatAt(formatOfWindow(hwnd));
    if (!f->doubleBuffer) {
        glFlush();
        return TRUE;
    }
    // The canvas must be on screen: a swap on an unmapped window would be an X error.
    if (!canvas->GetXWindow())
        return FALSE;
    return canvas->SwapBuffers() ? TRUE : FALSE;
}

HGLRC wglCreateContext(HDC hdc)
{
    HWND hwnd = WindowFromDC(hdc);
    if (!hwnd) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    int format = formatOfWindow(hwnd);
    if (!format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // No GL work happens here. A context the display cannot provide shows up as a failure of
    // wglMakeCurrent.
    auto c = std::make_unique<Context>();
    c->format = format;
    c->window = hwnd;
    return static_cast<HGLRC>(contexts.add(std::move(c)));
}

BOOL wglDeleteContext(HGLRC hglrc)
{
    if (!contexts.find(hglrc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Unbound before the record goes, because remove ends the life of the wxGLContext it owns.
    if (current.rc == hglrc)
        releaseCurrent();
    contexts.remove(hglrc);
    return TRUE;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc)
{
    if (!hglrc) {
        releaseCurrent();
        return TRUE;
    }
    Context* c = contexts.find(hglrc);
    HWND hwnd = WindowFromDC(hdc);
    wxGLCanvas* canvas = hwnd ? canvasOf(hwnd) : nullptr;
    // Comes before the checks, so a refused call also leaves the thread with no current context.
    releaseCurrent();
    if (!c || !canvas) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (formatOfWindow(hwnd) != c->format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    wxGLContext* gl = realise(*c, canvas);
    // Binding to a window that has no X window yet would be an X error, not a failure result.
    if (!gl || !canvas->GetXWindow() || !gl->SetCurrent(*canvas)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    current = Current{hdc, hglrc};
    return TRUE;
}

HGLRC wglGetCurrentContext(void)
{
    // The handle may have been deleted on another thread, whose wglDeleteContext clears only its
    // own record.
    if (current.rc && !contexts.find(current.rc))
        current = Current{};
    return current.rc;
}

HDC wglGetCurrentDC(void)
{
    return wglGetCurrentContext() ? current.dc : nullptr;
}

BOOL wglShareLists(HGLRC source, HGLRC target)
{
    Context* s = contexts.find(source);
    Context* t = contexts.find(target);
    if (!s || !t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Storing a context as its own source would make realise call itself on it.
    if (source == target)
        return TRUE;
    if (t->gl) {
        // Already made: its sharing was settled then.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only noted here; realise acts on it when the target is first made current.
    t->shareWith = source;
    return TRUE;
}

} // extern "C"
