// WGL on real windows under the virtual X server: formats, contexts, drawing, sharing.
#include "kaxUiToolkit.h"
#include "windows.h"

#include <GL/gl.h>
#include <wx/event.h>
#include <wx/window.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Every message glProc receives, in order, including those sent while a window is being created.
// SetUp empties it for each test.
std::vector<UINT> g_seen;
// Paint hook of the running test. While it is empty, WM_PAINT takes the default route.
std::function<void(HWND, UINT)> g_onMessage;

LRESULT CALLBACK glProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(message);
    // The hook replaces DefWindowProcA for painting, so it must call BeginPaint and EndPaint
    // itself, or the window stays invalid and is asked to paint again.
    if (g_onMessage && message == WM_PAINT) {
        g_onMessage(hwnd, message);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The request the kernel window makes for its pixel format.
PIXELFORMATDESCRIPTOR kernelRequest()
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    // More than the 24 bits of the deepest format offered, so choosing has to settle for the
    // nearest and not insist on a full match.
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

std::array<uint8_t, 4> pixelAt(int x, int y)
{
    std::array<uint8_t, 4> p{};
    // Reads the buffer being drawn, so call it before SwapBuffers: after a swap the back buffer's
    // contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Gives each test a registered window class and clean globals, and destroys the windows listed in
// windows. A test that creates a window itself must add it there.
class Wgl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A class name can be registered once per process, so the static keeps the first result
        // for all later tests.
        static bool registered = [] {
            WNDCLASSA wc{};
            wc.style = CS_OWNDC;
            wc.lpfnWndProc = glProc;
            wc.lpszClassName = "KaxGlTest";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_seen.clear();
        g_onMessage = nullptr;
    }
    void TearDown() override
    {
        // Cleared first, because the hook captures locals of a test body that has already ended
        // and destroying windows can still send messages.
        g_onMessage = nullptr;
        // The context lets go of its canvas before the windows are destroyed.
        wglMakeCurrent(nullptr, nullptr);
        for (HWND w : windows)
            DestroyWindow(w);
    }
    // A shown window with the kernel's pixel format; its DC stays taken.
    HWND glWindow(int width, int height, HDC* dcOut)
    {
        HWND w = CreateWindowExA(0, "KaxGlTest", "gl", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(w, nullptr);
        windows.push_back(w);
        HDC dc = GetDC(w);
        PIXELFORMATDESCRIPTOR pfd = kernelRequest();
        int format = ChoosePixelFormat(dc, &pfd);
        EXPECT_GT(format, 0);
        EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));
        ShowWindow(w, SW_SHOW);
        // Fetched after SetPixelFormat, which replaces the client widget; a pointer taken earlier
        // would name the old one.
        wxWindow* canvas = kaxui::clientWidget(w);
        // wglMakeCurrent and SwapBuffers need a canvas that has its X window, so events are pumped
        // until it is on screen.
        EXPECT_TRUE(canvas && kaxui::pumpUntil([&] { return canvas->IsShownOnScreen(); }, 5000));
        // The condition is never true, so this just lets events run a little longer.
        kaxui::pumpUntil([] { return false; }, 50);
        *dcOut = dc;
        return w;
    }
    std::vector<HWND> windows;
};

TEST_F(Wgl, FormatsOfferWindowsAndTheKernelRequestIsMet)
{
    HWND w = CreateWindowExA(0, "KaxGlTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                             nullptr);
    windows.push_back(w);
    HDC dc = GetDC(w);
    // With no output buffer the call returns the number of formats.
    int count = DescribePixelFormat(dc, 1, 0, nullptr);
    ASSERT_GE(count, 1);
    for (int i = 1; i <= count; ++i) {
        PIXELFORMATDESCRIPTOR pfd;
        ASSERT_EQ(DescribePixelFormat(dc, i, sizeof pfd, &pfd), count);
        EXPECT_EQ(pfd.nSize, 40);
        EXPECT_EQ(pfd.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL), DWORD(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL));
        EXPECT_GE(pfd.cRedBits, 8);
    }
    PIXELFORMATDESCRIPTOR out;
    // Valid numbers run from 1 to count, so this is the first one past the end.
    EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof out, &out), 0);

    // 32 depth bits are asked for; the deepest buffer offered is the best answer.
    PIXELFORMATDESCRIPTOR want = kernelRequest();
    int chosen = ChoosePixelFormat(dc, &want);
    ASSERT_GT(chosen, 0);
    PIXELFORMATDESCRIPTOR got;
    DescribePixelFormat(dc, chosen, sizeof got, &got);
    EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_GE(got.cDepthBits, 16);
    // Only double-buffered formats are compared, since the request rules out the others whatever
    // their depth.
    for (int i = 1; i <= count; ++i) {
        PIXELFORMATDESCRIPTOR other;
        DescribePixelFormat(dc, i, sizeof other, &other);
        if (other.dwFlags & PFD_DOUBLEBUFFER) {
            EXPECT_LE(other.cDepthBits, got.cDepthBits);
        }
    }
    // No format offered can draw to a bitmap, so the added flag leaves nothing to choose.
    want.dwFlags |= PFD_DRAW_TO_BITMAP;
    EXPECT_EQ(ChoosePixelFormat(dc, &want), 0);

    // The format is fixed once set.
    EXPECT_EQ(GetPixelFormat(dc), 0);
    ASSERT_TRUE(SetPixelFormat(dc, chosen, &got));
    EXPECT_EQ(GetPixelFormat(dc), chosen);
    // Setting the same number again is accepted; only a different one is refused.
    EXPECT_TRUE(SetPixelFormat(dc, chosen, &got));
    // A display with a single format has no second valid number to try.
    if (count > 1) {
        EXPECT_FALSE(SetPixelFormat(dc, chosen == 1 ? 2 : 1, &got));
    }
    EXPECT_FALSE(SetPixelFormat(dc, count + 1, &got));
    ReleaseDC(w, dc);
    EXPECT_FALSE(SetPixelFormat(dc, chosen, &got)); // a released DC names nothing
}

TEST_F(Wgl, ContextDrawsAndReadsBack)
{
    HDC dc;
    HWND w = glWindow(64, 48, &dc);
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), dc);
    RECT client;
    GetClientRect(w, &client);
    glViewport(0, 0, client.right, client.bottom);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    auto p = pixelAt(client.right / 2, client.bottom / 2);
    // The clear colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, give or take
    // one for rounding.
    EXPECT_NEAR(p[0], 51, 1);
    EXPECT_NEAR(p[1], 102, 1);
    EXPECT_NEAR(p[2], 153, 1);
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    // Made current again so that the delete below meets a context in use.
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_EQ(wglGetCurrentContext(), nullptr); // deleting the current context leaves none current
    EXPECT_FALSE(wglMakeCurrent(dc, rc));
    EXPECT_FALSE(wglDeleteContext(rc));
}

TEST_F(Wgl, PaintingWithTheWindowsOwnDeviceContext)
{
    HDC dc;
    HWND w = glWindow(40, 30, &dc);
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    // The context remembers the window and not this DC, so it can be used later with the DC that
    // BeginPaint hands out.
    ReleaseDC(w, dc);
    // The kernel window's draw: BeginPaint, make current on that DC, draw, swap, release.
    int painted = 0;
    std::array<uint8_t, 4> seen{};
    g_onMessage = [&](HWND h, UINT) {
        PAINTSTRUCT ps;
        HDC pdc = BeginPaint(h, &ps);
        // No assertion in the hook: if this fails, painted stays 0 and the wait below reports it.
        if (wglMakeCurrent(pdc, rc)) {
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            // Read before the swap, while the back buffer still holds the red.
            seen = pixelAt(1, 1);
            if (SwapBuffers(pdc))
                ++painted;
            wglMakeCurrent(nullptr, nullptr);
        }
        EndPaint(h, &ps);
    };
    InvalidateRect(w, nullptr, FALSE);
    ASSERT_TRUE(kaxui::pumpUntil([&] { return painted > 0; }, 5000));
    EXPECT_EQ(seen[0], 255);
    EXPECT_EQ(seen[1], 0);
    wglDeleteContext(rc);

    // The canvas behind the window still delivers its input as messages.
    wxWindow* canvas = kaxui::clientWidget(w);
    // A made-up wx event sent straight to the canvas. It should arrive in glProc as WM_LBUTTONDOWN
    // although SetPixelFormat put this widget in place of the first.
    wxMouseEvent e(wxEVT_LEFT_DOWN);
    e.SetEventObject(canvas);
    e.SetX(3);
    e.SetY(4);
    canvas->GetEventHandler()->ProcessEvent(e);
    EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), UINT(WM_LBUTTONDOWN)), g_seen.end());
}

TEST_F(Wgl, SharedListsShareTextures)
{
    HDC dcA, dcB, dcC;
    glWindow(32, 32, &dcA);
    glWindow(32, 32, &dcB);
    glWindow(32, 32, &dcC);
    HGLRC a = wglCreateContext(dcA);
    HGLRC b = wglCreateContext(dcB);
    HGLRC c = wglCreateContext(dcC);
    ASSERT_TRUE(a && b && c);
    // Must come before b is first made current, because sharing is fixed when the real context is
    // built.
    ASSERT_TRUE(wglShareLists(a, b));

    ASSERT_TRUE(wglMakeCurrent(dcA, a));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Four texels of four bytes each, all opaque green, so the result does not depend on which
    // texel is sampled.
    const uint8_t green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    // The default minifying filter expects mipmaps. With level 0 alone the texture would be
    // incomplete and the quad would not be textured.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFinish();

    // The real context for b is built here, with a as its partner, so the texture name from a is
    // known in it.
    ASSERT_TRUE(wglMakeCurrent(dcB, b));
    EXPECT_TRUE(glIsTexture(texture));
    // Draw with it in the other context and read the colour back.
    glViewport(0, 0, 32, 32);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The matrices are still the identity in this fresh context, so corners at -1 and 1 fill the
    // viewport. The clear to black makes any green come from the texture.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glFinish();
    auto p = pixelAt(16, 16);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);

    // A context that shares nothing does not see it, and one already made cannot start sharing.
    ASSERT_TRUE(wglMakeCurrent(dcC, c));
    EXPECT_FALSE(glIsTexture(texture));
    // c was made current just above, so its real context exists and can no longer take a partner.
    EXPECT_FALSE(wglShareLists(a, c));
    EXPECT_FALSE(wglShareLists(a, reinterpret_cast<HGLRC>(0x42)));
    wglMakeCurrent(nullptr, nullptr);
    for (HGLRC rc : {a, b, c})
        EXPECT_TRUE(wglDeleteContext(rc));
}

TEST_F(Wgl, MisuseIsRefused)
{
    HWND plain = CreateWindowExA(0, "KaxGlTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                                 nullptr);
    windows.push_back(plain);
    HDC plainDC = GetDC(plain);
    // Clears the error so that the code checked below must come from this call.
    SetLastError(0);
    EXPECT_EQ(wglCreateContext(plainDC), nullptr); // no pixel format yet
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PIXEL_FORMAT));
    EXPECT_EQ(wglCreateContext(nullptr), nullptr);
    EXPECT_FALSE(SwapBuffers(plainDC));

    HDC dc;
    HWND w = glWindow(16, 16, &dc);
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    // A window without the context's format; a dead window's DC.
    EXPECT_FALSE(wglMakeCurrent(plainDC, rc));
    // The refused call had already released whatever was current.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    int count = DescribePixelFormat(dc, 1, 0, nullptr);
    if (count > 1) {
        PIXELFORMATDESCRIPTOR pfd{};
        int other = GetPixelFormat(dc) == 1 ? 2 : 1;
        // The plain window now has a GL canvas too, so the difference in format is the only reason
        // left to refuse.
        ASSERT_TRUE(SetPixelFormat(plainDC, other, &pfd));
        SetLastError(0);
        EXPECT_FALSE(wglMakeCurrent(plainDC, rc));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PIXEL_FORMAT));
    }
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    // Destroyed while the context is bound to it. The next wglMakeCurrent must fail and leave
    // nothing current, yet the context handle stays valid until it is deleted.
    DestroyWindow(w);
    EXPECT_FALSE(wglMakeCurrent(dc, rc));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(rc));
}

} // namespace
