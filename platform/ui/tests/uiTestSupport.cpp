/*
 * Gives the windowing tests two window classes with one recording procedure. A message is first
 * appended to g_messages, then offered to g_react, and goes to DefWindowProcA if no reaction
 * answers it. The window makers register the classes on first use, and the pump helpers run the
 * toolkit's loop.
 */
#include "uiTestSupport.h"

#include <chrono>

bool g_toolkitTouched = false;
std::vector<Recorded> g_messages;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_react;

namespace {

LRESULT testProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the reaction runs, so messages that a reaction causes come after their
    // cause.
    g_messages.push_back({hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (g_react && g_react(hwnd, message, wParam, lParam, &result))
        return result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

void registerTestClasses()
{
    static bool done = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = testProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = "KaxTestWindow";
        RegisterClassA(&wc);
        // The rest of wc carries over, so both classes share testProc and the 16 extra bytes.
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "KaxTestDblClk";
        RegisterClassA(&wc);
        return true;
    }();
    (void)done;
}

HWND makeTopLevel(int width, int height, const char* cls)
{
    registerTestClasses();
    g_toolkitTouched = true;
    return CreateWindowExA(0, cls, "test", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

HWND makeChild(HWND parent, int x, int y, int width, int height, const char* cls)
{
    registerTestClasses();
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr, nullptr,
                           nullptr);
}

std::vector<Recorded> messagesOf(HWND hwnd, UINT message)
{
    std::vector<Recorded> out;
    for (const Recorded& r : g_messages)
        if (r.hwnd == hwnd && r.message == message)
            out.push_back(r);
    return out;
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    return kaxui::pumpUntil(done, timeoutMs);
}

void pumpFor(int ms)
{
    // The condition never holds, so the pump runs until the time is up.
    kaxui::pumpUntil([] { return false; }, ms);
}
