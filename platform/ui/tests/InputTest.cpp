// Mouse and key messages with Win32 packing, key state, capture, focus and cursors.
#include "kaxUiResources.h"
#include "uiTestSupport.h"

#include <wx/event.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture that gives each test its own 200 by 150 window. Input mostly goes in as toolkit events
// through sendMouse and sendKey, and what came out is read back from the shared record g_messages
// with lastOf or messagesOf. g_react lets a test look at a message while it is being handled. Both
// are globals, so they are reset here, and a test that counts messages clears the record again
// right before the step it checks.
class UiInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the window is made, so whatever creating the window records is still
        // there when the test body starts.
        g_messages.clear();
        g_react = nullptr;
        window = makeTopLevel(200, 150);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The reaction goes before the window does: tests store lambdas that refer to their own
        // locals, which are gone by now, and DestroyWindow may still send messages.
        g_react = nullptr;
        DestroyWindow(window);
    }
    HWND window = nullptr;
};

// Separate bits, so held buttons combine: kLeft | kRight is 3.
enum Buttons { kNone = 0, kLeft = 1, kRight = 2, kMiddle = 4 };

// The type says which button the event is about; buttons says which ones the toolkit reports as
// held at that moment. ProcessEvent runs the handlers before it returns, so callers read
// g_messages straight afterwards without pumping.
void sendMouse(HWND h, wxEventType type, int x, int y, int buttons, bool shift = false, bool ctrl = false)
{
    wxWindow* w = kaxui::clientWidget(h);
    // A failed ASSERT leaves this helper only, not the test that called it: the test goes on with
    // no event sent.
    ASSERT_NE(w, nullptr);
    wxMouseEvent e(type);
    e.SetEventObject(w);
    e.SetX(x);
    e.SetY(y);
    e.SetLeftDown(buttons & kLeft);
    e.SetRightDown(buttons & kRight);
    e.SetMiddleDown(buttons & kMiddle);
    e.SetShiftDown(shift);
    e.SetControlDown(ctrl);
    w->GetEventHandler()->ProcessEvent(e);
}

// Key presses and releases need just the key code; the character tests pass the character in
// unicode as well. As with sendMouse, the event has been handled on return.
void sendKey(HWND h, wxEventType type, int code, bool alt = false, wxChar unicode = WXK_NONE)
{
    wxWindow* w = kaxui::clientWidget(h);
    ASSERT_NE(w, nullptr);
    wxKeyEvent e(type);
    e.SetEventObject(w);
    e.m_keyCode = code;
    e.m_uniChar = unicode;
    e.SetAltDown(alt);
    w->GetEventHandler()->ProcessEvent(e);
}

// Walks the record from newest to oldest and returns a copy of the first message within the range,
// both ends included. Giving the same value twice looks for a single message.
Recorded lastOf(UINT first, UINT last)
{
    for (auto it = g_messages.rbegin(); it != g_messages.rend(); ++it)
        if (it->message >= first && it->message <= last)
            return *it;
    // Nothing found gives a null window and message 0, so a check of either field fails when the
    // message never came.
    return Recorded{nullptr, 0, 0, 0};
}

// Each row is one event and the message it must become. The expected keys are the state after the
// event: a press adds its own button, a release takes it away, so a right release with left and
// right held leaves MK_LBUTTON.
TEST_F(UiInput, MouseMessagesCarryFlagsAndSignedCoordinates)
{
    struct Case {
        const char* what;
        wxEventType type;
        int x, y, buttons;
        bool shift, ctrl;
        UINT message;
        WPARAM keys;
    };
    // The toolkit reports the button state before a press; the message reports it after.
    const Case cases[] = {
        {"left press with shift", wxEVT_LEFT_DOWN, 10, 20, kNone, true, false, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
        {"drag above and left", wxEVT_MOTION, -5, -7, kLeft, false, false, WM_MOUSEMOVE, MK_LBUTTON},
        {"left release far right", wxEVT_LEFT_UP, 300, 2, kLeft, false, false, WM_LBUTTONUP, 0},
        {"right press with control", wxEVT_RIGHT_DOWN, 1, 1, kNone, false, true, WM_RBUTTONDOWN,
         MK_RBUTTON | MK_CONTROL},
        {"right release, left held", wxEVT_RIGHT_UP, 1, 1, kLeft | kRight, false, false, WM_RBUTTONUP, MK_LBUTTON},
        {"middle press", wxEVT_MIDDLE_DOWN, 0, 0, kNone, false, false, WM_MBUTTONDOWN, MK_MBUTTON},
        {"middle release", wxEVT_MIDDLE_UP, 0, 0, kMiddle, false, false, WM_MBUTTONUP, 0},
        {"double click without CS_DBLCLKS", wxEVT_LEFT_DCLICK, 3, 4, kNone, false, false, WM_LBUTTONDOWN,
         MK_LBUTTON},
        {"extreme coordinates", wxEVT_MOTION, -32768, 32767, kNone, false, false, WM_MOUSEMOVE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case that produced no message would be compared with the one left by the
        // case before.
        g_messages.clear();
        sendMouse(window, c.type, c.x, c.y, c.buttons, c.shift, c.ctrl);
        // The mouse range passes over WM_SETCURSOR, which is recorded along with a move.
        Recorded r = lastOf(WM_MOUSEFIRST, WM_MOUSELAST);
        EXPECT_EQ(r.hwnd, window);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.wParam, c.keys);
        // The macros sign-extend each 16-bit half. Read as a plain word, x = -5 would come out as
        // 65531; -32768 and 32767 are the two ends of what a half can hold.
        EXPECT_EQ(GET_X_LPARAM(r.lParam), c.x);
        EXPECT_EQ(GET_Y_LPARAM(r.lParam), c.y);
    }
}

// A window of this class gets WM_LBUTTONDBLCLK for the same toolkit event that the plain window in
// the table above sees as another WM_LBUTTONDOWN. The double click takes the place of the second
// press and does not come in addition to it.
TEST_F(UiInput, DoubleClicksNeedTheClassStyle)
{
    HWND dbl = makeChild(window, 0, 0, 50, 50, "KaxTestDblClk");
    g_messages.clear();
    sendMouse(dbl, wxEVT_LEFT_DOWN, 5, 5, kNone);
    sendMouse(dbl, wxEVT_LEFT_UP, 5, 5, kLeft);
    sendMouse(dbl, wxEVT_LEFT_DCLICK, 5, 5, kNone);
    sendMouse(dbl, wxEVT_LEFT_UP, 5, 5, kLeft);
    sendMouse(dbl, wxEVT_RIGHT_DCLICK, 5, 5, kNone);
    std::vector<UINT> seen;
    // Compares the whole sequence of mouse messages, so an extra or misplaced one fails the test,
    // while cursor messages are left out.
    for (const Recorded& r : g_messages)
        if (r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST)
            seen.push_back(r.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                       WM_RBUTTONDBLCLK}));
}

TEST_F(UiInput, CursorMessageComesBeforeMove)
{
    sendMouse(window, wxEVT_MOTION, 4, 4, kNone);
    // Has to stop the test here: with fewer than two entries the unsigned size() - 2 below would
    // wrap round.
    ASSERT_GE(g_messages.size(), 2u);
    // A reference into g_messages, so nothing may be recorded until the checks below are done.
    const Recorded& set = g_messages[g_messages.size() - 2];
    EXPECT_EQ(set.message, UINT(WM_SETCURSOR));
    EXPECT_EQ(reinterpret_cast<HWND>(set.wParam), window);
    // The low word is the hit-test result, the high word the mouse message that caused the cursor
    // query.
    EXPECT_EQ(LOWORD(set.lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(set.lParam), WM_MOUSEMOVE);
    EXPECT_EQ(g_messages.back().message, UINT(WM_MOUSEMOVE));
}

// The event is built by hand because sendMouse has no wheel parameters. Unlike the other mouse
// messages, this one carries a screen point.
TEST_F(UiInput, WheelCarriesDeltaAndScreenPoint)
{
    wxWindow* w = kaxui::clientWidget(window);
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.SetEventObject(w);
    e.SetX(12);
    e.SetY(13);
    // Two notches of 120 towards the user, expected in one message. The high word of wParam holds
    // it as 0xFF10, which reads as -240 when taken as signed; the low word holds the key flags.
    e.m_wheelRotation = -240;
    e.m_wheelDelta = 120;
    e.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    e.SetShiftDown(true);
    w->GetEventHandler()->ProcessEvent(e);
    Recorded r = lastOf(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    ASSERT_EQ(r.message, UINT(WM_MOUSEWHEEL));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(r.wParam), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(r.wParam), MK_SHIFT);
    // The expected point is worked out from the window's present place, so the test does not
    // depend on where the window was put.
    POINT p{12, 13};
    ClientToScreen(window, &p);
    EXPECT_EQ(GET_X_LPARAM(r.lParam), p.x);
    EXPECT_EQ(GET_Y_LPARAM(r.lParam), p.y);
}

// Letters and digits have the same value on both sides, but the rest need translating: a comma is
// 0x2C as a character, and 0x2C as a virtual key would be VK_SNAPSHOT.
TEST_F(UiInput, KeysArriveAsVirtualKeys)
{
    struct Case {
        int code;
        int vk;
    };
    const Case cases[] = {{'A', 'A'}, {'7', '7'}, {WXK_LEFT, VK_LEFT}, {WXK_F5, VK_F5}, {WXK_NUMPAD3, VK_NUMPAD3},
                          {WXK_RETURN, VK_RETURN}, {WXK_ESCAPE, VK_ESCAPE}, {WXK_SHIFT, VK_SHIFT},
                          {WXK_PAGEDOWN, VK_NEXT}, {',', VK_OEM_COMMA}, {WXK_DELETE, VK_DELETE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        g_messages.clear();
        sendKey(window, wxEVT_KEY_DOWN, c.code);
        Recorded down = lastOf(WM_KEYDOWN, WM_KEYDOWN);
        EXPECT_EQ(down.wParam, WPARAM(c.vk));
        EXPECT_EQ(down.lParam & 0xFFFF, 1);          // repeat count
        EXPECT_EQ((down.lParam >> 31) & 1, 0);       // pressed
        // The top bit of the SHORT means down, so a held key reads as negative.
        EXPECT_LT(GetKeyState(c.vk), 0);
        // Letting the key go also leaves it up for whatever is tested next.
        sendKey(window, wxEVT_KEY_UP, c.code);
        Recorded up = lastOf(WM_KEYUP, WM_KEYUP);
        EXPECT_EQ(up.wParam, WPARAM(c.vk));
        EXPECT_EQ((DWORD(up.lParam) >> 30) & 3, 3u); // was down, released
        EXPECT_GE(GetKeyState(c.vk), 0);
    }
}

TEST_F(UiInput, KeyStateIsThatOfTheMessageBeingHandled)
{
    // Starts at 0, so the check for a negative value also fails when no WM_KEYDOWN arrives at all.
    SHORT during = 0;
    g_react = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_KEYDOWN && wp == 'X')
            during = GetKeyState('X');
        // Only looks: false leaves the message unanswered by the reaction.
        return false;
    };
    sendKey(window, wxEVT_KEY_DOWN, 'X');
    EXPECT_LT(during, 0);
    // Held down: the next press is a repeat (bit 30).
    sendKey(window, wxEVT_KEY_DOWN, 'X');
    EXPECT_EQ((lastOf(WM_KEYDOWN, WM_KEYDOWN).lParam >> 30) & 1, 1);
    sendKey(window, wxEVT_KEY_UP, 'X');
    EXPECT_GE(GetKeyState('X'), 0);
    // The toggle bit flips on every new press.
    SHORT t1 = GetKeyState('Y') & 1;
    sendKey(window, wxEVT_KEY_DOWN, 'Y');
    sendKey(window, wxEVT_KEY_UP, 'Y');
    // One press and one release flip the bit once. It is compared with its earlier value, so it
    // does not matter which way it stood at the start.
    EXPECT_NE(GetKeyState('Y') & 1, t1);

    // Mouse buttons are kept in the same key state, under their own virtual keys.
    sendMouse(window, wxEVT_LEFT_DOWN, 1, 1, kNone);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    sendMouse(window, wxEVT_LEFT_UP, 1, 1, kLeft);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(UiInput, AltKeysAreSystemKeys)
{
    sendKey(window, wxEVT_KEY_DOWN, 'F', true);
    // The range from WM_KEYDOWN to WM_SYSKEYDOWN takes in both kinds, so a plain key message would
    // be found here and named in the failure.
    Recorded r = lastOf(WM_KEYDOWN, WM_SYSKEYDOWN);
    EXPECT_EQ(r.message, UINT(WM_SYSKEYDOWN));
    // Bit 29 is the context code, set while Alt is down.
    EXPECT_EQ((r.lParam >> 29) & 1, 1);
    sendKey(window, wxEVT_KEY_UP, 'F', true);
}

TEST_F(UiInput, CharactersArriveAsBytes)
{
    sendKey(window, wxEVT_CHAR, 'a', false, wxChar('a'));
    sendKey(window, wxEVT_CHAR, 1, false, wxChar(1)); // Ctrl+A
    // One event, two messages: the upper bits of 0xE9 give 0xC0 | 3 = 0xC3, the lower six give
    // 0x80 | 0x29 = 0xA9. Three events therefore make four WM_CHAR.
    sendKey(window, wxEVT_CHAR, 0xE9, false, wxChar(0xE9));
    std::vector<WPARAM> chars;
    for (const Recorded& r : messagesOf(window, WM_CHAR))
        chars.push_back(r.wParam);
    // A character beyond ASCII comes as its UTF-8 bytes.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 1, 0xC3, 0xA9}));
}

TEST_F(UiInput, MessageTimeAndPointAreThoseOfTheMessage)
{
    DWORD before = GetTickCount();
    LONG time = 0;
    DWORD pos = 0;
    g_react = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_LBUTTONDOWN) {
            // Time and position are asked for inside the handler, where they belong to the message
            // being handled.
            time = GetMessageTime();
            pos = GetMessagePos();
        }
        return false;
    };
    sendMouse(window, wxEVT_LEFT_DOWN, 1, 1, kNone);
    // Compared as DWORD, since a LONG turns negative once the tick count passes 2^31.
    EXPECT_GE(DWORD(time), before);
    EXPECT_LE(DWORD(time), GetTickCount());
    POINT p;
    GetCursorPos(&p);
    // The made-up press claims client point 1, 1 but does not move the pointer. The message
    // position is that of the pointer, so it is compared with GetCursorPos.
    EXPECT_EQ(GET_X_LPARAM(pos), p.x);
    EXPECT_EQ(GET_Y_LPARAM(pos), p.y);
}

TEST_F(UiInput, CaptureMovesAndIsReleased)
{
    HWND a = makeChild(window, 0, 0, 50, 50);
    HWND b = makeChild(window, 60, 0, 50, 50);
    ShowWindow(window, SW_SHOW);
    pumpUntil([&] { return kaxui::clientWidget(a)->IsShownOnScreen(); });
    g_messages.clear();
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    EXPECT_EQ(SetCapture(b), a);
    // The window that loses the capture is told once, with the new holder in lParam.
    auto changed = messagesOf(a, WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), b);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Giving the capture up tells the loser too, just as handing it to another window does.
    EXPECT_EQ(messagesOf(b, WM_CAPTURECHANGED).size(), 1u);
    EXPECT_TRUE(ReleaseCapture()); // nothing captured: still fine

    SetCapture(a);
    // Destroying the holder must end the capture, or GetCapture would go on naming a dead window.
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(a), nullptr); // a dead window cannot capture
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UiInput, FocusMessagesNameTheOtherWindow)
{
    HWND a = makeChild(window, 0, 0, 50, 50);
    HWND b = makeChild(window, 60, 0, 50, 50);
    // Starts with no focus, and the record is emptied after that, so the counts below belong to
    // the two SetFocus calls.
    SetFocus(nullptr);
    g_messages.clear();
    SetFocus(a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(SetFocus(b), a);
    auto kill = messagesOf(a, WM_KILLFOCUS);
    auto set = messagesOf(b, WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), b);
    EXPECT_EQ(reinterpret_cast<HWND>(set[0].wParam), a);
    // The focus is dropped with its window and does not fall back to a.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UiInput, CursorsLoadOnceAndSetReturnsThePrevious)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCE(4242)), nullptr);

    static const char* const rows[] = {"##..", "#..#", ".##.", "  # "};
    KAX_CURSOR_IMAGE image{4, 4, 1, 2, rows};
    // The number is never a real module; it only tells one module's resources from another's. The
    // same id 105 is not found under 0x6000.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(0x5000);
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCE(105)), nullptr);
    ASSERT_TRUE(kaxRegisterCursorResource(module, 105, &image));
    HCURSOR own = LoadCursorA(module, MAKEINTRESOURCE(105));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x6000), MAKEINTRESOURCE(105)), nullptr);
    // An image without width is refused at registration.
    image.width = 0;
    EXPECT_FALSE(kaxRegisterCursorResource(module, 106, &image));

    sendMouse(window, wxEVT_MOTION, 2, 2, kNone);
    // Keeps whatever cursor was set before, to put it back at the end.
    HCURSOR start = SetCursor(arrow);
    EXPECT_EQ(SetCursor(own), arrow);
    EXPECT_EQ(GetCursor(), own);
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(0x77)), own); // not a cursor: kept
    EXPECT_EQ(GetCursor(), own);
    SetCursor(start);
}

TEST_F(UiInput, RealPointerClickArrives)
{
    // Away from where the other tests' windows appear on the shared screen.
    MoveWindow(window, 400, 300, 200, 150, FALSE);
    ShowWindow(window, SW_SHOW);
    wxWindow* w = kaxui::clientWidget(window);
    ASSERT_TRUE(pumpUntil([&] { return w->IsShownOnScreen() && !messagesOf(window, WM_PAINT).empty(); }));
    pumpFor(100);
    // Tests in other processes share the X server and may hold the pointer for a moment (menus,
    // captures): each step is tried again until it arrives.
    auto until = [](const std::function<void()>& act, const std::function<bool()>& arrived) {
        // Up to 20 tries, each pumping for a while before the next. The action therefore has to
        // bear being repeated from wherever the last try left the pointer and the button.
        for (int attempt = 0; attempt < 20; ++attempt) {
            act();
            if (pumpUntil(arrived, 300))
                return true;
        }
        return false;
    };
    // Looks at the newest move only, so a point merely passed on the way does not count as
    // arrival.
    auto lastMove = [&](int x, int y) {
        auto moves = messagesOf(window, WM_MOUSEMOVE);
        return !moves.empty() && GET_X_LPARAM(moves.back().lParam) == x && GET_Y_LPARAM(moves.back().lParam) == y;
    };
    POINT p{30, 40};
    ClientToScreen(window, &p);
    wxUIActionSimulator sim;
    // The detour by one pixel makes sure there is motion even when a retry starts with the pointer
    // already on the target.
    ASSERT_TRUE(until([&] { sim.MouseMove(p.x, p.y + 1), sim.MouseMove(p.x, p.y); }, [&] { return lastMove(30, 40); }));
    g_messages.clear();
    ASSERT_TRUE(until(
        [&] {
            // A retry may find the button still down from the try before; releasing it first makes
            // the next MouseDown a new press.
            sim.MouseUp();
            sim.MouseDown();
        },
        [&] { return !messagesOf(window, WM_LBUTTONDOWN).empty(); }));
    auto down = messagesOf(window, WM_LBUTTONDOWN).back();
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 40);
    EXPECT_EQ(down.wParam, WPARAM(MK_LBUTTON));

    // Dragged out above and left of the captured window: negative client coordinates.
    POINT outside{-20, -10};
    ClientToScreen(window, &outside);
    EXPECT_TRUE(until(
        [&] {
            // The capture is taken anew on each try, and the move starts inside at p, so that
            // there is a path out of the window. Without the capture, moves outside would not come
            // to this window.
            ReleaseCapture();
            SetCapture(window);
            sim.MouseMove(p.x, p.y);
            sim.MouseMove(outside.x, outside.y);
        },
        [&] { return lastMove(-20, -10); }));
    // The button has been down since the press above, so the moves of the drag must say so.
    EXPECT_EQ(messagesOf(window, WM_MOUSEMOVE).back().wParam & MK_LBUTTON, WPARAM(MK_LBUTTON));
    ASSERT_TRUE(until([&] { sim.MouseUp(); }, [&] { return !messagesOf(window, WM_LBUTTONUP).empty(); }));
    ReleaseCapture();
}

} // namespace
