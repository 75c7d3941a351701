#include "kaxWin32Window.h"

#ifdef KAX_HAVE_WGL
#include "kaxWgl.h"
#endif

kaxWin32Window::~kaxWin32Window()
{
    delete_context();
}

#ifdef KAX_HAVE_WGL

void kaxWin32Window::delete_context()
{
    if (!m_context)
        return;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(m_context));
    m_context = nullptr;
}

bool kaxWin32Window::onSetWindowHandle(void *hwnd)
{
    delete_context();
    if (!hwnd)
        return false;
    m_hwnd = static_cast<HWND>(hwnd);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    HDC dc = GetDC(m_hwnd);
    if (dc) {
        int const format = ChoosePixelFormat(dc, &pfd);
        if (format && SetPixelFormat(dc, format, &pfd))
            m_context = wglCreateContext(dc);
        ReleaseDC(m_hwnd, dc);
    }
    wglMakeCurrent(nullptr, nullptr);
    return m_context != nullptr;
}

void kaxWin32Window::onGetWindowRect(kaxRect &rect) const
{
    RECT r{};
    if (!m_hwnd || !GetClientRect(m_hwnd, &r)) {
        rect = kaxRect();
        return;
    }
    rect.Set(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool kaxWin32Window::onAttach(void *dc, bool painting)
{
    if (m_dc)
        return false;
    if (dc) {
        m_dc = static_cast<HDC>(dc);
        m_ownDC = false;
    } else {
        m_dc = painting ? BeginPaint(m_hwnd, &m_paint) : GetDC(m_hwnd);
        m_ownDC = m_dc != nullptr;
    }
    if (!m_dc)
        return false;
    // A window the toolkit has not put on the screen yet has nothing to draw into: what would be
    // drawn now (textures handed to OpenGL included) would be lost, so nothing is, and the paint
    // that comes when the window appears draws it all.
    if (!m_context || !wglMakeCurrent(m_dc, static_cast<HGLRC>(m_context))) {
        give_back_dc(painting);
        return false;
    }
    return true;
}

bool kaxWin32Window::onDetach()
{
    if (!m_dc)
        return false;
    wglMakeCurrent(nullptr, nullptr);
    give_back_dc(IsPainting());
    return true;
}

// Ends the paint, or releases the device context, that onAttach took; one the caller lent stays.
void kaxWin32Window::give_back_dc(bool painting)
{
    if (m_ownDC) {
        if (painting)
            EndPaint(m_hwnd, &m_paint);
        else
            ReleaseDC(m_hwnd, m_dc);
    }
    m_dc = nullptr;
    m_ownDC = false;
}

bool kaxWin32Window::onSwap()
{
    return m_dc && SwapBuffers(m_dc);
}

#else

// Without the windowing layer the window keeps its handle only and draws nothing.
void kaxWin32Window::delete_context() {}

bool kaxWin32Window::onSetWindowHandle(void *hwnd)
{
    m_hwnd = static_cast<HWND>(hwnd);
    return hwnd != nullptr;
}

void kaxWin32Window::onGetWindowRect(kaxRect &rect) const
{
    rect = kaxRect();
}

bool kaxWin32Window::onAttach(void *, bool)
{
    return false;
}

bool kaxWin32Window::onDetach()
{
    return false;
}

bool kaxWin32Window::onSwap()
{
    return false;
}

#endif
