// LulopaneHost: a window holding one viewer control. It loads the control module by path, makes
// the control through the module's class factory, sets PrpDefScene from its command line, switches
// between design and user mode, and saves and reloads the control's persisted stream.
//
//   LulopaneHost [--module PATH] [--state FILE] [--design] [--size WxH] [SCENE]
//
// SCENE: the PrpDefScene value (a "kac" scene file or a file: URL of one). --state FILE: the
// control's persisted stream, loaded at start when the file exists and written by "Save state".
#include "LulopaneContainer.h"
#include "LulopaneIds.h"
#include "kaxUiToolkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum : UINT {
    ID_DESIGN_MODE = 101,
    ID_USER_MODE = 102,
    ID_SAVE_STATE = 103,
    ID_RELOAD_STATE = 104,
    ID_EXIT = 105,
};

// A persisted stream larger than this is not taken (the scene text's bound and room for the block).
constexpr size_t kMaxStateBytes = (size_t(256) << 20) + (size_t(2) << 20);

struct Options {
    std::string module;
    std::string state;
    std::string scene;
    bool design = false;
    int width = 640;
    int height = 480;
};

struct Host {
    Options options;
    LulopaneContainer container;
    HostedControl* control = nullptr;
    HWND frame = nullptr;
    HMENU modeMenu = nullptr;
} g_host;

void usage()
{
    std::fprintf(stderr, "usage: LulopaneHost [--module PATH] [--state FILE] [--design] [--size WxH] [SCENE]\n");
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--module" || a == "--state" || a == "--size") && i + 1 >= argc)
            return false;
        if (a == "--module")
            o.module = argv[++i];
        else if (a == "--state")
            o.state = argv[++i];
        else if (a == "--design")
            o.design = true;
        else if (a == "--size") {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                return false;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-')
            return false;
        else if (o.scene.empty())
            o.scene = a;
        else
            return false;
    }
    if (o.module.empty()) {
        // Beside the program.
        char self[4096];
        DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
        std::string dir = n > 0 && n < sizeof self ? std::string(self, n) : std::string();
        size_t cut = dir.find_last_of("\\/");
        o.module = (cut == std::string::npos ? std::string(".") : dir.substr(0, cut)) + "/Lulopane.so";
    }
    return true;
}

RECT clientOf(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

void showMode()
{
    bool user = g_host.container.UserMode();
    CheckMenuItem(g_host.modeMenu, ID_DESIGN_MODE, user ? MF_UNCHECKED : MF_CHECKED);
    CheckMenuItem(g_host.modeMenu, ID_USER_MODE, user ? MF_CHECKED : MF_UNCHECKED);
}

// A new control in the frame, from the state bytes when given, else with PrpDefScene set from the
// command line.
bool makeControl(const std::string* state)
{
    HRESULT hr = S_OK;
    g_host.control = g_host.container.CreateControl(CLSID_Lulopane, g_host.frame, clientOf(g_host.frame), state, &hr);
    if (!g_host.control) {
        std::fprintf(stderr, "LulopaneHost: the control cannot be made (0x%08X)\n", static_cast<unsigned>(hr));
        return false;
    }
    if (!state && !g_host.options.scene.empty()) {
        // A scene that is not there is told; the control starts without it.
        std::string const missing = MissingSceneMessage(g_host.options.scene);
        if (!missing.empty())
            MessageBoxA(g_host.frame, missing.c_str(), "LulopaneHost", MB_OK | MB_ICONWARNING);
        hr = g_host.control->SetProperty("PrpDefScene", g_host.options.scene);
        if (FAILED(hr))
            std::fprintf(stderr, "LulopaneHost: PrpDefScene not set (0x%08X)\n", static_cast<unsigned>(hr));
        // The scene read from the file is shown at the next switch to user mode.
        g_host.container.SetUserMode(g_host.container.UserMode());
    }
    return true;
}

void saveState()
{
    if (g_host.options.state.empty()) {
        MessageBoxA(g_host.frame, "No state file was named (--state FILE).", "LulopaneHost", MB_OK);
        return;
    }
    std::string bytes;
    HRESULT hr = g_host.control ? g_host.control->Save(bytes) : E_UNEXPECTED;
    if (FAILED(hr) || !WriteFileReplacing(g_host.options.state, bytes))
        MessageBoxA(g_host.frame, "The control's state could not be saved.", "LulopaneHost", MB_OK);
}

void reloadState()
{
    std::string bytes;
    if (g_host.options.state.empty() || !ReadFileBytes(g_host.options.state, kMaxStateBytes, bytes)) {
        MessageBoxA(g_host.frame, "The control's state could not be read.", "LulopaneHost", MB_OK);
        return;
    }
    if (g_host.control)
        g_host.container.DestroyControl(g_host.control);
    g_host.control = nullptr;
    makeControl(&bytes);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        if (g_host.control)
            g_host.control->Move(clientOf(hwnd));
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_DESIGN_MODE: g_host.container.SetUserMode(false); showMode(); return 0;
        case ID_USER_MODE: g_host.container.SetUserMode(true); showMode(); return 0;
        case ID_SAVE_STATE: saveState(); return 0;
        case ID_RELOAD_STATE: reloadState(); return 0;
        case ID_EXIT: DestroyWindow(hwnd); return 0;
        default: break;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (!parse(argc, argv, g_host.options)) {
        usage();
        return 2;
    }
    if (!kaxui::ensureToolkit()) {
        std::fprintf(stderr, "LulopaneHost: no display\n");
        return 1;
    }
    HRESULT hr = g_host.container.LoadModule(g_host.options.module);
    if (FAILED(hr)) {
        std::fprintf(stderr, "LulopaneHost: %s cannot be loaded (0x%08X)\n", g_host.options.module.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    g_host.container.SetUserMode(!g_host.options.design);

    WNDCLASSA cls{};
    cls.lpfnWndProc = &FrameProc;
    cls.lpszClassName = "LulopaneHostFrame";
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&cls);
    HMENU bar = CreateMenu();
    g_host.modeMenu = CreatePopupMenu();
    AppendMenuA(g_host.modeMenu, MF_STRING, ID_DESIGN_MODE, "&Design mode");
    AppendMenuA(g_host.modeMenu, MF_STRING, ID_USER_MODE, "&User mode");
    AppendMenuA(g_host.modeMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(g_host.modeMenu, MF_STRING, ID_SAVE_STATE, "&Save state");
    AppendMenuA(g_host.modeMenu, MF_STRING, ID_RELOAD_STATE, "&Reload state");
    AppendMenuA(g_host.modeMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(g_host.modeMenu, MF_STRING, ID_EXIT, "E&xit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(g_host.modeMenu), "&Control");
    g_host.frame = CreateWindowExA(0, "LulopaneHostFrame", "LulopaneHost", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   CW_USEDEFAULT, CW_USEDEFAULT, g_host.options.width, g_host.options.height,
                                   nullptr, bar, nullptr, nullptr);
    if (!g_host.frame) {
        std::fprintf(stderr, "LulopaneHost: no window\n");
        return 1;
    }
    ShowWindow(g_host.frame, SW_SHOW);

    std::string state;
    bool fromState = !g_host.options.state.empty() && ReadFileBytes(g_host.options.state, kMaxStateBytes, state);
    if (!makeControl(fromState ? &state : nullptr))
        return 1;
    showMode();

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    g_host.control = nullptr;
    return 0;
}
