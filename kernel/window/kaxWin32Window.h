#pragma once
// The kernel window on a Win32 window: a pixel format and an OpenGL rendering context made for the
// host window, made current on the window's device context for a draw or a pick.
#include "kaxWindow.h"
#include "windows.h"

class kaxWin32Window : public kaxWindow {
public:
    kaxWin32Window() = default;
    kaxWin32Window(kaxWin32Window const &) = delete;
    kaxWin32Window &operator=(kaxWin32Window const &) = delete;
    ~kaxWin32Window() override;

    void *RefRenderingContext() const { return m_context; }

protected:
    bool onSetWindowHandle(void *hwnd) override;
    void onGetWindowRect(kaxRect &rect) const override;
    bool onAttach(void *dc, bool painting) override;
    bool onDetach() override;
    bool onSwap() override;
    void *onRefWindowHandle() const override { return m_hwnd; }

private:
    void delete_context();
    void give_back_dc(bool painting);

    HWND m_hwnd = nullptr;
    void *m_context = nullptr;
    HDC m_dc = nullptr;
    bool m_ownDC = false;
#ifdef KAX_HAVE_WGL
    PAINTSTRUCT m_paint{};
#endif
};
