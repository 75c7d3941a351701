// Another program of the same user for the hand-over tests: makes a top-level window with a
// property naming the window itself, tells the test it is ready, and writes down what
// WM_COPYDATA brings it (dwData, then the bytes) before it ends. "iconic" starts it minimised;
// "quick" ends it the moment its loop does, as a program with nothing to clean up would.
#include "windows.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string g_out;

LRESULT peerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::ofstream out(g_out + ".part", std::ios::binary);
        out << cds->dwData << ' ' << wParam << ' ' << cds->cbData << '\n';
        out.write(static_cast<const char*>(cds->lpData), cds->cbData);
        out.close();
        std::rename((g_out + ".part").c_str(), g_out.c_str());
        PostQuitMessage(0);
        return 42;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

// peer <property name> <ready file> <output file> [iconic | quick]
int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    g_out = argv[3];
    WNDCLASSA wc{};
    wc.lpfnWndProc = peerProc;
    wc.lpszClassName = "KaxPeer";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "KaxPeer", "peer", WS_OVERLAPPEDWINDOW, 0, 0, 120, 90, nullptr, nullptr,
                                nullptr, nullptr);
    if (!hwnd)
        return 3;
    std::string mode = argc > 4 ? argv[4] : "";
    ShowWindow(hwnd, mode == "iconic" ? SW_SHOWMINIMIZED : SW_SHOW);
    SetPropA(hwnd, argv[1], hwnd);
    std::ofstream(argv[2]) << "ready\n";
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    if (mode == "quick")
        _exit(0);
    return 0;
}
