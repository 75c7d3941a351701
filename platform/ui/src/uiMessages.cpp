// Sending, posting and the message loop over the toolkit's event loop; message-filter hooks.
#include "uiInternal.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <cstdio>
#include <algorithm>
#include <deque>
#include <exception>

namespace kaxui {

// Counts the procedures, filters, timer callbacks and hooks now running inside one another.
// deliverPosted compares it with the depth at which a message call waits, to tell whether that
// call or itself should take the queue.
int procedureDepth = 0;

namespace {

// Time and packed cursor position behind GetMessageTime and GetMessagePos. GetMessageA and a
// removing PeekMessageA overwrite them; deliver restores them afterwards.
struct Current {
    DWORD time = 0;
    DWORD pos = 0;
};
Current current;

std::deque<MSG> posted;
// Set from scheduling until deliverPosted starts, so a burst of posts shares one callback.
bool deliveryScheduled = false;
// Procedure depths at which GetMessage/PeekMessage calls of ours are waiting, innermost last.
std::vector<int> waitingLoops;

struct Hook {
    HOOKPROC proc;
};
// Owns the hooks, while hookChain holds just their handles in calling order; adding or removing a
// hook must change both.
HandleTable<Hook, 0x4B> hooks;
std::vector<HHOOK> hookChain; // newest first

// A guard object, so the count also drops when a procedure throws. Copying is barred because a
// copy would lower the count without having raised it.
struct DepthGuard {
    DepthGuard() { ++procedureDepth; }
    ~DepthGuard() { --procedureDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

LRESULT callProcedure(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DepthGuard depth;
    return proc(hwnd, message, wParam, lParam);
}

// A null hwnd accepts messages for any window, -1 those without a window, and any other handle
// exactly that window, not its children.
bool matches(const MSG& m, HWND hwnd, UINT low, UINT high)
{
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd)
            return false;
    } else if (hwnd && m.hwnd != hwnd) {
        return false;
    }
    if (m.message == WM_QUIT || (low == 0 && high == 0))
        return true;
    return m.message >= low && m.message <= high;
}

// Takes the oldest match; skipped messages keep their places. A null out with remove false merely
// tests, as PeekMessageA does first.
bool takePosted(MSG* out, HWND hwnd, UINT low, UINT high, bool remove)
{
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!matches(*it, hwnd, low, high))
            continue;
        if (out)
            *out = *it;
        if (remove)
            posted.erase(it);
        return true;
    }
    return false;
}

wxEventLoopBase* activeLoop()
{
    if (!toolkitStarted())
        return nullptr;
    if (!wxEventLoopBase::GetActive()) {
        // Nobody runs the toolkit's main loop: ours serves the message calls.
        static wxEventLoopBase* ours = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(ours);
    }
    return wxEventLoopBase::GetActive();
}

// Runs what the toolkit has ready without waiting; with wait, waits up to a short while first.
void runToolkit(bool wait)
{
    wxEventLoopBase* loop = activeLoop();
    if (!loop)
        return;
    // Marks the caller as about to read the queue at this depth. If it waits at depth 1 and a
    // procedure dispatched below runs a toolkit loop at depth 2, the depths differ and
    // deliverPosted dispatches the messages itself.
    waitingLoops.push_back(procedureDepth);
    // The cap lets the call return even if events keep arriving as fast as they are dispatched.
    for (int i = 0; i < 1000 && loop->Pending(); ++i)
        loop->Dispatch();
    // Skips the wait when the dispatching above has already posted something for the caller.
    if (wait && posted.empty())
        loop->DispatchTimeout(20);
    // Must come before the pop: a deliverPosted queued with CallAfter can run here, and without
    // the entry it would dispatch messages the caller is about to take.
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
    waitingLoops.pop_back();
}

void deliverPosted()
{
    // Cleared first, so that messages posted by the procedures below can schedule a new delivery.
    deliveryScheduled = false;
    // A message loop of ours at this depth takes them itself.
    if (!waitingLoops.empty() && waitingLoops.back() == procedureDepth)
        return;
    // Thread messages (no window) and WM_QUIT wait for a message loop.
    std::deque<MSG> keep;
    while (!posted.empty()) {
        // Copied and popped before dispatch, because the procedure may itself post, drop or read
        // messages and so change the queue.
        MSG m = posted.front();
        posted.pop_front();
        // A timer with a callback in lParam needs no window, so it is dispatched rather than kept.
        bool threadMessage = !m.hwnd && !(m.message == WM_TIMER && m.lParam);
        if (threadMessage || m.message == WM_QUIT)
            keep.push_back(m);
        else if (!preTranslate(m))
            DispatchMessageA(&m);
    }
    // Pushing to the front in reverse restores the order: kept A, B goes back as B, then A,
    // leaving A first.
    for (auto it = keep.rbegin(); it != keep.rend(); ++it)
        posted.push_front(*it);
}

CreationHook creationHook = nullptr;
MessageFilter messageFilter = nullptr;

// Messages that a message loop would take from the queue: the ones an application pre-translates.
bool queuedKind(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= 0x00A9) || message == WM_TIMER || message == WM_PAINT;
}

} // namespace

CreationHook setCreationHook(CreationHook hook)
{
    CreationHook before = creationHook;
    creationHook = hook;
    return before;
}

// Null turns filtering off; the previous filter is returned so the caller can put it back.
MessageFilter setMessageFilter(MessageFilter filter)
{
    MessageFilter before = messageFilter;
    messageFilter = filter;
    return before;
}

void windowCreated(HWND hwnd)
{
    if (creationHook)
        creationHook(hwnd);
}

// True means the filter consumed the message and the caller must not dispatch it. The filter gets
// a pointer to the caller's message, so any change it makes reaches the dispatch.
bool preTranslate(MSG& msg)
{
    if (!messageFilter || !queuedKind(msg.message))
        return false;
    DepthGuard depth;
    return messageFilter(&msg);
}

DWORD packPoint(int x, int y)
{
    // The casts cut each coordinate to 16 bits so a negative x cannot spill into y: x -5, y 10
    // gives 0x000AFFFB.
    return DWORD(WORD(SHORT(x))) | (DWORD(WORD(SHORT(y))) << 16);
}

// Time and cursor are taken when the message is made, so a posted one still reports that moment
// when it is read later.
MSG stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    POINT p{};
    GetCursorPos(&p);
    m.pt = p;
    return m;
}

LRESULT deliver(const MSG& msg)
{
    // Deliveries can nest, so the outer message's time and position must return once the inner one
    // ends, including after an exception.
    Current saved = current;
    current.time = msg.time;
    current.pos = packPoint(msg.pt.x, msg.pt.y);
    LRESULT result = 0;
    try {
        MSG m = msg;
        if (!preTranslate(m))
            result = DispatchMessageA(&m);
    } catch (const std::exception& e) {
        // An exception must not unwind through the toolkit's C frames.
        std::fprintf(stderr, "window procedure threw for message 0x%04x: %s\n", msg.message, e.what());
    } catch (...) {
        std::fprintf(stderr, "window procedure threw for message 0x%04x\n", msg.message);
    }
    current = saved;
    return result;
}

// The callback is not compared: a second tick with the same window and id is dropped even if its
// proc differs.
void postTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc)
{
    // Like Windows, at most one tick of a timer waits in the queue.
    for (const MSG& m : posted)
        if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id)
            return;
    posted.push_back(stamp(hwnd, WM_TIMER, id, reinterpret_cast<LPARAM>(proc)));
    schedulePostedDelivery();
}

// Without this, a tick already in the queue would still be dispatched.
void dropTimer(HWND hwnd, UINT_PTR id)
{
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
                 posted.end());
}

void schedulePostedDelivery()
{
    if (deliveryScheduled || !toolkitStarted() || !wxTheApp)
        return;
    deliveryScheduled = true;
    // CallAfter runs the delivery later from the toolkit's event handling, so no procedure runs
    // inside the posting call.
    wxTheApp->CallAfter([] { deliverPosted(); });
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return callProcedure(proc, hwnd, message, wParam, lParam);
}

// Bypasses the queue and the message filter: the procedure runs before this returns. For a proxy
// the caller blocks until the other program answers or the wait in remote::copyData runs out.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (remote::isProxy(hwnd)) {
        // Another program's window takes WM_COPYDATA only: other messages' parameters mean
        // nothing across programs.
        LRESULT result = 0;
        if (message != WM_COPYDATA ||
            !remote::copyData(hwnd, reinterpret_cast<const COPYDATASTRUCT*>(lParam), result)) {
            SetLastError(message == WM_COPYDATA ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
            return 0;
        }
        return result;
    }
    Window* w = checkWindow(hwnd);
    if (!w)
        return 0;
    return callProcedure(w->proc, hwnd, message, wParam, lParam);
}

// A null hwnd posts a thread message, which deliverPosted leaves for GetMessageA or PeekMessageA.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !checkWindow(hwnd))
        return FALSE;
    MSG m = stamp(hwnd, message, wParam, lParam);
    posted.push_back(m);
    schedulePostedDelivery();
    if (toolkitStarted())
        wxWakeUpIdle();
    return TRUE;
}

void PostQuitMessage(int code)
{
    // Not scheduled for delivery, since deliverPosted would only put WM_QUIT back; waking the
    // toolkit lets a waiting GetMessageA look again.
    MSG m = stamp(nullptr, WM_QUIT, WPARAM(code), 0);
    posted.push_back(m);
    if (toolkitStarted())
        wxWakeUpIdle();
}

// Returns -1 on failure, which also counts as true, so loops should test for a result above 0.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !checkWindow(hwnd))
        return -1;
    for (;;) {
        if (takePosted(msg, hwnd, low, high, true)) {
            current.time = msg->time;
            current.pos = packPoint(msg->pt.x, msg->pt.y);
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (!toolkitStarted()) {
            // Nothing can ever arrive: fail rather than wait for ever.
            SetLastError(ERROR_NOT_SUPPORTED);
            return -1;
        }
        runToolkit(true);
    }
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT remove)
{
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !findWindow(hwnd))
        return FALSE;
    // The toolkit runs only when nothing suitable is queued yet; its events may then post a match.
    if (!takePosted(nullptr, hwnd, low, high, false))
        runToolkit(false);
    MSG m;
    if (!takePosted(&m, hwnd, low, high, (remove & PM_REMOVE) != 0))
        return FALSE;
    if (msg)
        *msg = m;
    // A message merely looked at leaves the reported time and position alone.
    if (remove & PM_REMOVE) {
        current.time = m.time;
        current.pos = packPoint(m.pt.x, m.pt.y);
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    // Only reports whether this is a key press; no character message is posted here.
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // Handled before the window lookup, so a timer without a window works. The callback gets the
    // present tick count, not the time the message was stamped.
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        DepthGuard depth;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    // Looked up at dispatch, since the window may have been destroyed while the message was
    // queued.
    Window* w = checkWindow(msg->hwnd);
    if (!w)
        return 0;
    return callProcedure(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime(void)
{
    return LONG(current.time);
}

DWORD GetMessagePos(void)
{
    return current.pos;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // F10 and Alt with a title's mnemonic open the menu bar, as the system's keys do.
        openBarMenuForKey(hwnd, UINT(wParam), (lParam & (1L << 29)) != 0);
        return 0;
    case WM_PAINT: {
        // BeginPaint marks the window valid even though nothing is drawn; otherwise it would stay
        // invalid and UpdateWindow would send WM_PAINT again.
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Class brushes named by a system colour index are not kept: only real brushes paint.
        HBRUSH brush = w->cls->background;
        RECT rc;
        // Returning 0 makes BeginPaint set fErase, telling the painter that the background is
        // still to be drawn.
        if (!brush || reinterpret_cast<ULONG_PTR>(brush) <= 0xFFFF || !GetClientRect(hwnd, &rc))
            return 0;
        return FillRect(reinterpret_cast<HDC>(wParam), &rc, brush) ? 1 : 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    case WM_SETTEXT:
        return SetWindowTextA(hwnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextA(hwnd, reinterpret_cast<LPSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    default:
        return 0;
    }
}

HHOOK SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE, DWORD)
{
    if (id != WH_MSGFILTER) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HHOOK h = static_cast<HHOOK>(hooks.add(std::make_unique<Hook>(Hook{proc})));
    hookChain.insert(hookChain.begin(), h);
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK h)
{
    // Removed from the table first, so an unknown or already removed handle fails without touching
    // the chain.
    if (!hooks.remove(h)) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hookChain.erase(std::remove(hookChain.begin(), hookChain.end(), h), hookChain.end());
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK h, int code, WPARAM wParam, LPARAM lParam)
{
    // The next live hook after h in the chain; a removed h leaves nothing to follow.
    for (size_t i = 0; i < hookChain.size(); ++i) {
        if (hookChain[i] != h)
            continue;
        // With chain C, B, A, a call from B runs A, and a call from A finds nothing further and
        // returns 0.
        if (i + 1 < hookChain.size())
            if (Hook* next = hooks.find(hookChain[i + 1]); next) {
                DepthGuard depth;
                return next->proc(code, wParam, lParam);
            }
        break;
    }
    return 0;
}

BOOL CallMsgFilterA(LPMSG msg, int code)
{
    if (hookChain.empty() || !msg)
        return FALSE;
    // Only the newest hook is called here; older ones run if it passes the message on through
    // CallNextHookEx.
    Hook* first = hooks.find(hookChain.front());
    if (!first)
        return FALSE;
    DepthGuard depth;
    return first->proc(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}

} // extern "C"
