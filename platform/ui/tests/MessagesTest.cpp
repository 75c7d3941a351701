// Sending and posting, the message loop, timers.
#include "uiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture with one window and an emptied record. Tests send, post or set timers, then either let
// pumpUntil and pumpFor run the loop or take messages out by hand, and compare what the window
// recorded.
class UiMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        g_react = nullptr;
        window = makeTopLevel();
        ASSERT_NE(window, nullptr);
        // Cleared again, so messages from making the window do not count.
        g_messages.clear();
    }
    void TearDown() override
    {
        g_react = nullptr;
        DestroyWindow(window);
    }
    // Keeps just WM_USER to WM_USER + 99, in order of arrival, so paint and other system messages
    // cannot upset the comparisons.
    std::vector<UINT> userMessages() const
    {
        std::vector<UINT> out;
        for (const Recorded& r : g_messages)
            if (r.message >= WM_USER && r.message < WM_USER + 100)
                out.push_back(r.message);
        return out;
    }
    HWND window = nullptr;
};

TEST_F(UiMessages, SendRunsAtOncePostWaitsForTheLoop)
{
    g_react = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_USER)
            return false;
        // Posted before the send below, yet it arrives last: the sent message runs inside this
        // handler, while the posted one waits for the loop. Hence WM_USER, + 2, + 1.
        PostMessageA(h, WM_USER + 1, 0, 0);
        SendMessageA(h, WM_USER + 2, 0, 0);
        *r = 42;
        return true;
    };
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 42);
    EXPECT_EQ(userMessages(), (std::vector<UINT>{WM_USER, WM_USER + 2}));
    ASSERT_TRUE(pumpUntil([&] { return userMessages().size() == 3; }));
    EXPECT_EQ(userMessages(), (std::vector<UINT>{WM_USER, WM_USER + 2, WM_USER + 1}));
}

TEST_F(UiMessages, PostedMessagesKeepTheirOrder)
{
    for (UINT i = 0; i < 5; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_USER + i, i, 0));
    ASSERT_TRUE(pumpUntil([&] { return userMessages().size() == 5; }));
    EXPECT_EQ(userMessages(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
}

TEST_F(UiMessages, GetMessageReturnsPostedMessagesAndQuit)
{
    PostMessageA(window, WM_USER + 3, 7, 8);
    PostMessageA(nullptr, WM_USER + 4, 0, 0); // a thread message
    MSG peeked;
    // The filter skips WM_USER + 3, which is first in the queue, and PM_NOREMOVE leaves the
    // message there for the second GetMessageA below.
    ASSERT_TRUE(PeekMessageA(&peeked, nullptr, WM_USER + 4, WM_USER + 4, PM_NOREMOVE));
    EXPECT_EQ(peeked.hwnd, nullptr);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.hwnd, window);
    EXPECT_EQ(m.message, UINT(WM_USER + 3));
    EXPECT_EQ(m.wParam, WPARAM(7));
    EXPECT_EQ(m.lParam, LPARAM(8));
    EXPECT_EQ(GetMessageTime(), LONG(m.time));
    EXPECT_TRUE(userMessages().empty()); // taken, not yet dispatched
    DispatchMessageA(&m);
    EXPECT_EQ(userMessages(), (std::vector<UINT>{WM_USER + 3}));
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_USER + 4));
    PostQuitMessage(3);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, WPARAM(3));
    // WM_QUIT is handed out once; after that the queue is empty again.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // An invalid window gives -1, neither TRUE nor the FALSE of WM_QUIT, so a loop that only tests
    // for nonzero would not stop on it.
    EXPECT_EQ(GetMessageA(&m, reinterpret_cast<HWND>(0x999), 0, 0), -1);
}

TEST_F(UiMessages, GetMessageWaitsForTimerMessages)
{
    ASSERT_EQ(SetTimer(window, 4, 20, nullptr), UINT_PTR(4));
    MSG m;
    // Other messages may come first, so the loop dispatches whatever it gets until the window has
    // recorded a tick.
    do {
        ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
        TranslateMessage(&m);
        DispatchMessageA(&m);
    } while (messagesOf(window, WM_TIMER).empty());
    KillTimer(window, 4);
}

TEST_F(UiMessages, TimersTickUntilKilled)
{
    ASSERT_EQ(SetTimer(window, 7, 15, nullptr), UINT_PTR(7));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf(window, WM_TIMER).size() >= 3; }));
    for (const Recorded& r : messagesOf(window, WM_TIMER)) {
        EXPECT_EQ(r.wParam, WPARAM(7));
        EXPECT_EQ(r.lParam, 0);
    }
    ASSERT_TRUE(KillTimer(window, 7));
    // Lets a tick that was already on its way arrive before the count is taken.
    pumpFor(30);
    size_t after = messagesOf(window, WM_TIMER).size();
    pumpFor(120);
    EXPECT_EQ(messagesOf(window, WM_TIMER).size(), after);
    EXPECT_FALSE(KillTimer(window, 7));
}

TEST_F(UiMessages, TimerKilledFromItsOwnTick)
{
    g_react = [](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_TIMER)
            KillTimer(h, wp);
        return false;
    };
    SetTimer(window, 1, 10, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !messagesOf(window, WM_TIMER).empty(); }));
    // Long enough for several more ticks at an interval of 10, had the timer gone on.
    pumpFor(100);
    EXPECT_EQ(messagesOf(window, WM_TIMER).size(), 1u);
}

TEST_F(UiMessages, TimerStaysWithItsWindow)
{
    HWND other = makeChild(window, 0, 0, 10, 10);
    SetTimer(window, 9, 10, nullptr);
    SetLastError(0);
    // A timer is known by window and id together, so the same id on another window does not match.
    EXPECT_FALSE(KillTimer(other, 9)); // started on another window
    ASSERT_TRUE(pumpUntil([&] { return !messagesOf(window, WM_TIMER).empty(); }));
    EXPECT_TRUE(messagesOf(other, WM_TIMER).empty());
    // Setting the same id again restarts it rather than adding a second one.
    SetTimer(window, 9, 1000, nullptr);
    // The new interval of 1000 is far longer than the wait below, so any tick seen there would
    // come from the old 10.
    g_messages.clear();
    pumpFor(100);
    EXPECT_TRUE(messagesOf(window, WM_TIMER).empty());
    // A destroyed window's timers end with it.
    SetTimer(other, 2, 10, nullptr);
    DestroyWindow(other);
    pumpFor(60);
    EXPECT_TRUE(messagesOf(other, WM_TIMER).empty());
    EXPECT_FALSE(KillTimer(other, 2));
    EXPECT_EQ(SetTimer(other, 2, 10, nullptr), UINT_PTR(0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

int g_callbackTicks = 0;
HWND g_callbackWindow = nullptr;
// Counts ticks of timer 5 alone, and notes the window it was called with for any timer.
void CALLBACK timerCallback(HWND hwnd, UINT message, UINT_PTR id, DWORD)
{
    if (message == WM_TIMER && id == 5)
        ++g_callbackTicks;
    g_callbackWindow = hwnd;
}

TEST_F(UiMessages, TimerCallbackTakesThePlaceOfTheProcedure)
{
    g_callbackTicks = 0;
    SetTimer(window, 5, 10, timerCallback);
    ASSERT_TRUE(pumpUntil([] { return g_callbackTicks >= 2; }));
    EXPECT_EQ(g_callbackWindow, window);
    // With a callback given, the tick goes there and the window procedure does not see WM_TIMER.
    EXPECT_TRUE(messagesOf(window, WM_TIMER).empty());
    KillTimer(window, 5);

    // A timer without a window gets an id of its own.
    g_callbackTicks = 0;
    // The id passed in is 0, so the returned one is the only handle for stopping this timer.
    UINT_PTR id = SetTimer(nullptr, 0, 10, timerCallback);
    ASSERT_NE(id, UINT_PTR(0));
    EXPECT_TRUE(KillTimer(nullptr, id));
}

} // namespace
