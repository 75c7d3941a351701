// A recording window class and toolkit-event injection for the windowing tests.
#ifndef KAX_PLATFORM_UITESTSUPPORT_H
#define KAX_PLATFORM_UITESTSUPPORT_H

#include "kaxUiToolkit.h"
#include "windows.h"

#include <functional>
#include <vector>

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// True once a test window was made in this process (the toolkit is then running).
extern bool g_toolkitTouched;
// Every message a window of the test classes receives, in order.
extern std::vector<Recorded> g_messages;
// Optional reaction of the test windows; returns true when it answered with *result.
extern std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)> g_react;

// "KaxTestWindow" (no double clicks) and "KaxTestDblClk" (CS_DBLCLKS); both record and then
// answer through g_react or DefWindowProc.
void registerTestClasses();
HWND makeTopLevel(int width = 200, int height = 150, const char* cls = "KaxTestWindow");
HWND makeChild(HWND parent, int x, int y, int width, int height, const char* cls = "KaxTestWindow");

std::vector<Recorded> messagesOf(HWND hwnd, UINT message);
// The colour the X server shows at a client point of the window.
COLORREF screenAt(HWND hwnd, int x, int y);
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
void pumpFor(int ms);

#endif
