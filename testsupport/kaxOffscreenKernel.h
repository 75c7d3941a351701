// A Win32 kernel whose windows draw into offscreen OpenGL contexts, for tests of box classes that
// come from an install folder's BoxLib: the registry names the folder, the kernel's first
// initialisation catalogues the plug-ins, and the scene is drawn and read back without a display.
// Include in tests that link Stelcore250 and platform_gl_offscreen.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "OffscreenGL.h"
#include "kaxHostLink.h"
#include "kaxSimpleSceneBox.h"
#include "kaxTestFolder.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWindow.h"
#include "windows.h"

namespace kaxtest {

// A kernel window over an offscreen context. The size it reports may be 0 on a side (a window
// shrunk to nothing); the context itself is at least one pixel each way.
class OffscreenWindow : public kaxWindow {
public:
    OffscreenWindow(int w, int h) : gl(std::max(w, 1), std::max(h, 1)), width(w), height(h) {}

    // The colour (RGB) of the pixel at (x, y), y downwards.
    std::array<int, 3> Pixel(int x, int y)
    {
        gl.makeCurrent();
        std::uint8_t p[4] = {};
        glReadPixels(x, gl.height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    OffscreenGL gl;
    int width;
    int height;

protected:
    bool onSetWindowHandle(void *hwnd) override { return hwnd && gl.ok(); }
    void onGetWindowRect(kaxRect &r) const override { r.Set(0, 0, width, height); }
    bool onAttach(void *, bool) override
    {
        if (attached_ || !gl.makeCurrent())
            return false;
        attached_ = true;
        return true;
    }
    bool onDetach() override
    {
        bool const was = attached_;
        attached_ = false;
        return was;
    }
    bool onSwap() override { return attached_; }
    void *onRefWindowHandle() const override { return handle_; }

private:
    bool attached_ = false;
    void *handle_ = reinterpret_cast<void *>(0x100);
};

class OffscreenKernel : public kaxWin32CoreKernel {
public:
    OffscreenKernel()
    {
        // No real windows: nothing to invalidate, capture or time.
        kaxSetHostLink(kaxHostLink{});
    }

    // A kernel window of the given size showing the scene box.
    OffscreenWindow *Show(kaxSimpleSceneBox *scene, int w, int h)
    {
        next_w_ = w;
        next_h_ = h;
        auto *window = static_cast<OffscreenWindow *>(CreateIBWindow(reinterpret_cast<void *>(++next_handle_)));
        if (window && scene)
            window->SetScene(scene);
        return window;
    }

protected:
    kaxWindow *createWindow() override { return new OffscreenWindow(next_w_, next_h_); }
    void shareDrawResource(kaxWindow *) override {}

private:
    int next_w_ = 64;
    int next_h_ = 64;
    std::uintptr_t next_handle_ = 0x100;
};

// Points this test case's registry at a file of its own and names `folder` as the install folder.
inline void UseInstallFolder(std::string const &folder)
{
    setenv("KAX_REGISTRY", TestPath("registry").c_str(), 1);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<BYTE const *>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
}

// Whether two colours agree within the rounding of an 8-bit framebuffer.
inline bool Near(std::array<int, 3> const &p, int r, int g, int b, int tolerance = 6)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

} // namespace kaxtest
