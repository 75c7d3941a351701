// GDI painting of windows: what WM_PAINT and GetDC draw is what the screen shows.
#include "uiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

COLORREF g_fill = RGB(255, 0, 0);
bool g_paintFills = true;
int g_paints = 0;

LRESULT CALLBACK paintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (g_paintFills) {
        HBRUSH brush = CreateSolidBrush(g_fill);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
    ++g_paints;
    return 0;
}

class UiPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = paintProc;
            wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
            wc.lpszClassName = "KaxPaintTest";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_fill = RGB(255, 0, 0);
        g_paintFills = true;
        g_paints = 0;
        // Apart from where the other tests' windows appear on the shared screen, each test at a
        // place of its own (CTest runs them side by side).
        static const char* const order[] = {"WhatWmPaintDrawsIsShown", "ErasingUsesTheClassBrush",
                                            "DrawingThroughGetDCIsShownAndKept", "ContextsEndWithTheirWindow"};
        int slot = 0;
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (int i = 0; i < 4; ++i)
            if (std::string(name) == order[i])
                slot = i;
        window = CreateWindowExA(0, "KaxPaintTest", "paint", WS_POPUP, 660 + 150 * slot, 100, 120, 90, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        ASSERT_TRUE(pumpUntil([] { return g_paints > 0; }));
        settle();
    }
    void TearDown() override { DestroyWindow(window); }
    void settle() { pumpFor(50); }
    // The X server shows the colour soon (the toolkit draws on its next frame).
    COLORREF shown(int x, int y, COLORREF expected)
    {
        COLORREF c = screenAt(window, x, y);
        pumpUntil([&] { return (c = screenAt(window, x, y)) == expected; }, 3000);
        return c;
    }
    HWND window = nullptr;
};

TEST_F(UiPaint, WhatWmPaintDrawsIsShown)
{
    EXPECT_EQ(shown(10, 10, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(shown(110, 80, RGB(255, 0, 0)), RGB(255, 0, 0));

    // Only the invalid part is painted again; the rest keeps what was painted before.
    g_fill = RGB(0, 255, 0);
    RECT part{20, 20, 40, 40};
    int before = g_paints;
    InvalidateRect(window, &part, FALSE);
    ASSERT_TRUE(pumpUntil([&] { return g_paints > before; }));
    settle();
    EXPECT_EQ(shown(30, 30, RGB(0, 255, 0)), RGB(0, 255, 0));
    EXPECT_EQ(shown(10, 10, RGB(255, 0, 0)), RGB(255, 0, 0));
}

TEST_F(UiPaint, ErasingUsesTheClassBrush)
{
    g_paintFills = false;
    int before = g_paints;
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    ASSERT_TRUE(pumpUntil([&] { return g_paints > before; }));
    settle();
    EXPECT_EQ(shown(60, 45, RGB(0, 0, 255)), RGB(0, 0, 255));
}

TEST_F(UiPaint, DrawingThroughGetDCIsShownAndKept)
{
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), window);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
    RECT r{0, 0, 50, 90};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_EQ(WindowFromDC(dc), nullptr);
    settle();
    EXPECT_EQ(shown(25, 45, RGB(255, 255, 0)), RGB(255, 255, 0));
    EXPECT_EQ(shown(90, 45, RGB(255, 0, 0)), RGB(255, 0, 0));

    // The next paint context starts from what is on the window.
    COLORREF seen = 0;
    HDC again = GetDC(window);
    seen = GetPixel(again, 25, 45);
    ReleaseDC(window, again);
    EXPECT_EQ(seen, RGB(255, 255, 0));
}

TEST_F(UiPaint, ContextsEndWithTheirWindow)
{
    HDC dc = GetDC(window);
    PAINTSTRUCT ps;
    HDC paint = BeginPaint(window, &ps);
    ASSERT_NE(paint, nullptr);
    EXPECT_FALSE(EndPaint(nullptr, &ps));
    EXPECT_EQ(ReleaseDC(window, paint), 0); // a paint context goes back through EndPaint only
    DestroyWindow(window);
    EXPECT_EQ(WindowFromDC(dc), nullptr);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_FALSE(EndPaint(window, &ps));
    EXPECT_EQ(GetDC(window), nullptr);
}

} // namespace
