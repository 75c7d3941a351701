// Window classes, window objects and their handles, window words, properties, size and paint.
#include "uiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// Clears the shared recording and reaction around each case. The reactions are lambdas that mostly
// capture a case's locals by reference, so TearDown drops them before a later message could reach
// a dead local.
class UiWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        g_react = nullptr;
    }
    void TearDown() override { g_react = nullptr; }
};

// Finds the first recording of the message for that window. A missing message gives size_t(-1),
// which is larger than every real index, so an order check with EXPECT_LT only says something
// about the right-hand message once that value is ruled out.
size_t indexOf(HWND hwnd, UINT message)
{
    for (size_t i = 0; i < g_messages.size(); ++i)
        if (g_messages[i].hwnd == hwnd && g_messages[i].message == message)
            return i;
    return size_t(-1);
}

TEST(UiToolkit, StartingKeepsNumericLocale)
{
    if (g_toolkitTouched)
        GTEST_SKIP() << "the toolkit started earlier in this process";
    // The start-up of the toolkit takes the locale from the environment; numbers must not.
    setenv("LC_ALL", "C.utf8", 1);
    // Gives the numeric category a known start, so that a change made by the toolkit's start-up
    // shows in the query below.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    HWND w = makeTopLevel();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[32];
    // printf takes its decimal sign from LC_NUMERIC; under a locale with a decimal comma this
    // would give "1,25".
    std::snprintf(text, sizeof text, "%.2f", 1.25);
    EXPECT_STREQ(text, "1.25");
    DestroyWindow(w);
}

TEST(UiToolkit, NoToolkitMeansNoWindow)
{
    if (g_toolkitTouched)
        GTEST_SKIP() << "the toolkit started earlier in this process";
    // A toolkit that refuses to start. It lives on this stack frame, so the earlier one has to be
    // put back before the case returns.
    struct Failing : kaxui::Toolkit {
        bool start() override { return false; }
    } failing;
    kaxui::Toolkit* before = kaxui::setToolkit(&failing);
    registerTestClasses();
    SetLastError(0);
    // Called directly because makeTopLevel would set g_toolkitTouched, although no toolkit starts
    // here.
    HWND w = CreateWindowExA(0, "KaxTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                             nullptr);
    kaxui::setToolkit(before);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), UINT_PTR(0));
}

TEST_F(UiWindows, CreationSendsCreateThenSize)
{
    HWND w = makeTopLevel(220, 160);
    ASSERT_NE(w, nullptr);
    // These are first occurrences, so later WM_SIZE messages don't disturb the order check.
    size_t nc = indexOf(w, WM_NCCREATE), create = indexOf(w, WM_CREATE), size = indexOf(w, WM_SIZE);
    ASSERT_NE(nc, size_t(-1));
    ASSERT_NE(create, size_t(-1));
    ASSERT_NE(size, size_t(-1));
    EXPECT_LT(nc, create);
    EXPECT_LT(create, size);
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(g_messages[create].lParam);
    (void)cs; // only valid during the call
    RECT rc;
    ASSERT_TRUE(GetClientRect(w, &rc));
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_GT(rc.right, 0);
    EXPECT_GT(rc.bottom, 0);
    // The last WM_SIZE must agree with GetClientRect: width in the low word of lParam, height in
    // the high word. The frame may take its share of the 220 x 160 asked for, so the client size
    // itself is only checked to be positive.
    auto sizes = messagesOf(w, WM_SIZE);
    EXPECT_EQ(LOWORD(sizes.back().lParam), rc.right);
    EXPECT_EQ(HIWORD(sizes.back().lParam), rc.bottom);
    DestroyWindow(w);
}

TEST_F(UiWindows, CreateParamsReachTheProcedure)
{
    int marker = 0;
    LPVOID seen = nullptr;
    // Reads lpCreateParams while WM_CREATE is being handled, since the CREATESTRUCTA is gone
    // afterwards. Returning false leaves the message to DefWindowProcA, so creation goes on.
    g_react = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        if (m == WM_CREATE)
            seen = reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams;
        return false;
    };
    registerTestClasses();
    HWND w = CreateWindowExA(0, "kaxtestwindow", "t", WS_OVERLAPPEDWINDOW, 0, 0, 60, 60, nullptr, nullptr, nullptr,
                             &marker);
    ASSERT_NE(w, nullptr); // class names compare without case
    EXPECT_EQ(seen, &marker);
    DestroyWindow(w);
}

TEST_F(UiWindows, RefusedCreationLeavesNoWindow)
{
    HWND refused = nullptr;
    // Answering WM_CREATE with -1 makes CreateWindowExA destroy the window and return null. The
    // handle is caught here because the caller never gets it.
    g_react = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CREATE)
            return false;
        refused = h;
        *r = -1;
        return true;
    };
    EXPECT_EQ(makeTopLevel(), nullptr);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(IsWindow(refused));
    EXPECT_NE(indexOf(refused, WM_DESTROY), size_t(-1));
}

TEST_F(UiWindows, ShownWindowIsPainted)
{
    HWND w = makeTopLevel();
    HWND c = makeChild(w, 10, 10, 80, 60);
    ASSERT_NE(c, nullptr);
    ShowWindow(w, SW_SHOW);
    // The child has WS_VISIBLE from the start but can only be painted once its parent is shown,
    // and the paint arrives through the message loop.
    ASSERT_TRUE(pumpUntil([&] { return !messagesOf(c, WM_PAINT).empty(); }));
    RECT rc;
    GetClientRect(c, &rc);
    // A child made without a border has a client area as large as the window, so the 80 x 60 asked
    // for comes back unchanged.
    EXPECT_EQ(rc.right, 80);
    EXPECT_EQ(rc.bottom, 60);

    // Invalidating asks for one more paint; UpdateWindow delivers it before returning.
    size_t before = messagesOf(c, WM_PAINT).size();
    ASSERT_TRUE(InvalidateRect(c, nullptr, FALSE));
    ASSERT_TRUE(UpdateWindow(c));
    EXPECT_GT(messagesOf(c, WM_PAINT).size(), before);

    // Moving the child reports the new client size.
    ASSERT_TRUE(MoveWindow(c, 5, 5, 120, 30, TRUE));
    auto sizes = messagesOf(c, WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 120);
    EXPECT_EQ(HIWORD(sizes.back().lParam), 30);
    DestroyWindow(w);
}

TEST_F(UiWindows, PaintStructCoversTheInvalidRectangle)
{
    HWND w = makeTopLevel(200, 150);
    ShowWindow(w, SW_SHOW);
    // Lets the first paint go by before the reaction is set. Otherwise the invalid area of the
    // newly shown window would join the two rectangles below and rcPaint would be larger.
    pumpUntil([&] { return !messagesOf(w, WM_PAINT).empty(); });
    RECT seen{};
    g_react = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT || h != w)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        EXPECT_NE(dc, nullptr);
        EXPECT_EQ(WindowFromDC(dc), h);
        seen = ps.rcPaint;
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
    // Both rectangles wait for one paint, and rcPaint is the box around them: left min(10, 50) =
    // 10, top min(20, 5) = 5, right max(30, 60) = 60, bottom max(40, 25) = 40.
    RECT part{10, 20, 30, 40};
    InvalidateRect(w, &part, FALSE);
    RECT more{50, 5, 60, 25};
    InvalidateRect(w, &more, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(seen.left, 10);
    EXPECT_EQ(seen.top, 5);
    EXPECT_EQ(seen.right, 60);
    EXPECT_EQ(seen.bottom, 40);
    DestroyWindow(w);
}

TEST_F(UiWindows, DestroyGoesParentFirstAndKillsTheHandles)
{
    HWND w = makeTopLevel();
    HWND c = makeChild(w, 0, 0, 20, 20);
    HWND g = makeChild(c, 0, 0, 10, 10);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GetParent(g), c);
    EXPECT_EQ(GetParent(c), w);
    ASSERT_TRUE(DestroyWindow(w));
    // With w the parent of c and c the parent of g, WM_DESTROY runs w, c, g on the way down and
    // WM_NCDESTROY runs g, c, w on the way back up.
    size_t dw = indexOf(w, WM_DESTROY), dc = indexOf(c, WM_DESTROY), dg = indexOf(g, WM_DESTROY);
    size_t nw = indexOf(w, WM_NCDESTROY), nc = indexOf(c, WM_NCDESTROY), ng = indexOf(g, WM_NCDESTROY);
    EXPECT_LT(dw, dc);
    EXPECT_LT(dc, dg);
    // Children's last message comes before their parent's.
    EXPECT_LT(ng, nc);
    EXPECT_LT(nc, nw);
    for (HWND h : {w, c, g}) {
        EXPECT_FALSE(IsWindow(h));
        // Cleared on each round, so the error read below comes from this handle's SendMessageA and
        // not from the one before.
        SetLastError(0);
        EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
        RECT rc;
        EXPECT_FALSE(GetClientRect(h, &rc));
        EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
        EXPECT_FALSE(DestroyWindow(h));
    }
    // A new window never gets a dead window's handle.
    HWND again = makeTopLevel();
    EXPECT_NE(again, w);
    EXPECT_NE(again, c);
    EXPECT_NE(again, g);
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x1234)));
    DestroyWindow(again);
}

TEST_F(UiWindows, DestroyFromInsideItsOwnProcedure)
{
    HWND w = makeTopLevel();
    // The window dies while its own procedure is still on the call stack. The 5 must still travel
    // back through testProc to the sender.
    g_react = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_USER)
            return false;
        DestroyWindow(h);
        *r = 5;
        return true;
    };
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 5);
    EXPECT_FALSE(IsWindow(w));
    // Gives events still queued for the dead window a chance to arrive while the case is running.
    pumpFor(50);
}

TEST_F(UiWindows, CloseAsksTheProcedure)
{
    HWND w = makeTopLevel();
    g_react = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CLOSE)
            return false;
        *r = 0; // refuses to close
        return true;
    };
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(w));
    // Without a reaction testProc passes WM_CLOSE on to DefWindowProcA.
    g_react = nullptr;
    SendMessageA(w, WM_CLOSE, 0, 0); // the default destroys it
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(UiWindows, ClassesRegisterOnceAndStayWhileUsed)
{
    registerTestClasses();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // Differs from the registered "KaxTestWindow" only in case, so it counts as the same class.
    wc.lpszClassName = "KAXTESTWINDOW";
    SetLastError(0);
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    wc.lpszClassName = "";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    // A child without a parent is refused.
    EXPECT_EQ(CreateWindowExA(0, "KaxTestWindow", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);

    wc.lpszClassName = "KaxShortLived";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "KaxShortLived", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    // A class can't be unregistered while a window of it exists; once w is destroyed the same
    // request succeeds, here with the name in lower case.
    EXPECT_FALSE(UnregisterClassA("KaxShortLived", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("kaxshortlived", nullptr));
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(nullptr, "KaxShortLived", &info));
}

// Answers WM_USER + 7 itself and hands the rest to the procedure kept in the window's "old proc"
// property. That property must be set before any other message arrives.
LRESULT subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7)
        return 77;
    WNDPROC old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, "old proc"));
    return CallWindowProcA(old, hwnd, message, wParam, lParam);
}

TEST_F(UiWindows, WindowWordsAndProperties)
{
    HWND w = makeTopLevel();
    // The setter returns the previous value, which is 0 for a word not yet written.
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 1234);
    // Extra bytes of the class (16): pointer-sized words at 0 and 8, nothing beyond.
    EXPECT_EQ(SetWindowLongPtrA(w, 8, LONG_PTR(-5)), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, 8), LONG_PTR(-5));
    // The -5 stored at 8 fills bytes 8 to 15; its upper half, bytes 12 to 15, is all ones, so the
    // 32-bit word there was -1.
    EXPECT_EQ(SetWindowLongA(w, 12, 9), LONG(-1));
    EXPECT_EQ(GetWindowLongA(w, 12), 9);
    SetLastError(0);
    // A pointer-sized word at 9 would need bytes 9 to 16, one past the 16 extra bytes. As 0 is
    // also a valid value, the last error tells the failure apart.
    EXPECT_EQ(GetWindowLongPtrA(w, 9), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_CAPTION);

    // Sub-classing through the window procedure word.
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
    ASSERT_NE(old, nullptr);
    // Follows the swap at once, with no message sent in between, because subclassProc looks up its
    // predecessor here.
    SetPropA(w, "old proc", reinterpret_cast<HANDLE>(old));
    EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 77);
    g_messages.clear();
    SendMessageA(w, WM_USER + 8, 1, 2);
    // Only testProc records messages, so one entry shows that subclassProc forwarded the message
    // exactly once.
    ASSERT_EQ(messagesOf(w, WM_USER + 8).size(), 1u);

    // Property names compare without case and go with the window.
    int value = 0;
    EXPECT_TRUE(SetPropA(w, "Owner", &value));
    EXPECT_EQ(GetPropA(w, "OWNER"), &value);
    EXPECT_EQ(RemovePropA(w, "owner"), &value);
    EXPECT_EQ(GetPropA(w, "Owner"), nullptr);
    SetPropA(w, "Owner", &value);
    DestroyWindow(w);
    EXPECT_EQ(GetPropA(w, "Owner"), nullptr);
}

TEST_F(UiWindows, TextAndVisibility)
{
    HWND w = makeTopLevel();
    HWND c = makeChild(w, 0, 0, 10, 10);
    char text[8];
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 4);
    EXPECT_STREQ(text, "test");
    SetWindowTextA(w, "a longer title");
    // The buffer of 8 holds 7 characters and the terminator; the count returned leaves the
    // terminator out.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 7);
    EXPECT_STREQ(text, "a longe");
    EXPECT_FALSE(IsWindowVisible(c)); // its frame is hidden
    // ShowWindow returns whether the window was visible before, not whether the call worked: false
    // on this first show, true on the hide below.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    // One message for the show and one for the hide; the window was created without WS_VISIBLE, so
    // creation adds none.
    EXPECT_EQ(messagesOf(w, WM_SHOWWINDOW).size(), 2u);
    DestroyWindow(w);
}

} // namespace
