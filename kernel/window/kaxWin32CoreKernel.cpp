#include "kaxWin32CoreKernel.h"

#include <cstdio>
#include <new>
#include <vector>

#include "kaxHandler.h"
#include "kaxHostLink.h"
#include "kaxShapeWarning.h"
#include "kaxWin32EventGenerator.h"
#include "kaxWin32Window.h"
#ifdef KAX_HAVE_WGL
#include "kaxWgl.h"
#include "kaxWin32Cursors.h"
#endif
#include "kaxWindow.h"
#include "windows.h"

namespace {
char const kInstallKey[] = "SOFTWARE\\Orvel\\Stellarix+2.5";
char const kFontKey[] = "SOFTWARE\\Orvel\\Stellarix+2.5\\Font";

// A value of an open key read as text into a buffer of `size` bytes, whatever its type: its bytes
// take at most size - 1 of them and a terminator follows. False when missing or too long; the
// value's type is left in `type`.
bool read_text(HKEY key, char const *name, char *buffer, DWORD size, DWORD &type)
{
    type = 0;
    DWORD got = size - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &got) != ERROR_SUCCESS)
        return false;
    buffer[got < size ? got : size - 1] = '\0';
    return true;
}

bool read_text(HKEY key, char const *name, char *buffer, DWORD size)
{
    DWORD type = 0;
    return read_text(key, name, buffer, size, type);
}

// A string value of the install key; false when the key does not open or the value is missing
// or not text.
bool ReadInstallRegistry(char const *name, StrPtr &out)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // The query takes MAX_PATH bytes, the terminator of the longest folder included; the byte
    // after them keeps the text ended.
    char text[MAX_PATH + 1] = {};
    DWORD type = 0;
    bool const found = read_text(key, name, text, sizeof text, type) && type == REG_SZ;
    RegCloseKey(key);
    if (found)
        out = text;
    return found;
}

#ifdef KAX_HAVE_WGL
// The kernel's calls of the window system, made for real.
kaxHostLink win32_host_link()
{
    kaxHostLink link;
    link.invalidate = [](void *hwnd) { return InvalidateRect(static_cast<HWND>(hwnd), nullptr, FALSE) != FALSE; };
    link.set_timer = [](void *hwnd, unsigned id, unsigned ms) {
        return SetTimer(static_cast<HWND>(hwnd), id, ms, nullptr) != 0;
    };
    link.kill_timer = [](void *hwnd, unsigned id) { return KillTimer(static_cast<HWND>(hwnd), id) != FALSE; };
    link.set_capture = [](void *hwnd) { SetCapture(static_cast<HWND>(hwnd)); };
    link.release_capture = [] { ReleaseCapture(); };
    link.set_cursor = [](int which) {
        if (HCURSOR cursor = kaxKernelCursor(which))
            SetCursor(cursor);
    };
    link.left_button_down = [] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; };
    link.key_down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
    // A plug-in library's own string table and bitmaps, as the class manager hands them out.
    link.load_bitmap = [](void *module, unsigned id) -> void * {
        return LoadBitmapA(static_cast<HINSTANCE>(module), MAKEINTRESOURCE(id));
    };
    link.load_string = [](void *module, unsigned id, char *buffer, int size) {
        return LoadStringA(static_cast<HINSTANCE>(module), id, buffer, size);
    };
    return link;
}

// The shape reader's warning after it had to repair a shape: a task-modal box without owner.
void show_shape_warning(StrPtr const &text, StrPtr const &caption)
{
    MessageBoxA(nullptr, text.data(), caption.data(), MB_OK | MB_TASKMODAL | MB_ICONWARNING);
}
#endif
} // namespace

kaxWin32CoreKernel::kaxWin32CoreKernel()
{
    SetEventGenerator(createEventGenerator());
#ifdef KAX_HAVE_WGL
    kaxSetHostLink(win32_host_link());
    // A warning function the host installed itself stays.
    if (kaxShapeWarningFunc const before = kaxSetShapeWarning(&show_shape_warning))
        kaxSetShapeWarning(before);
#endif
}

kaxWindow *kaxWin32CoreKernel::createWindow()
{
    return new (std::nothrow) kaxWin32Window();
}

kaxEventGenerator *kaxWin32CoreKernel::createEventGenerator()
{
    return new (std::nothrow) kaxWin32EventGenerator();
}

void kaxWin32CoreKernel::shareDrawResource(kaxWindow *window)
{
    // Every window of the kernel draws with the display lists and textures of the first one.
    WindowRecord const &windows = RefWindowRecord();
    auto *added = dynamic_cast<kaxWin32Window *>(window);
    if (windows.GetLength() == 0 || !added)
        return;
    auto *first = dynamic_cast<kaxWin32Window *>(windows.ValueAt(0));
#ifdef KAX_HAVE_WGL
    if (first && first->RefRenderingContext() && added->RefRenderingContext())
        wglShareLists(static_cast<HGLRC>(first->RefRenderingContext()), static_cast<HGLRC>(added->RefRenderingContext()));
#else
    (void)first;
#endif
}

bool kaxWin32CoreKernel::onInitialize()
{
    if (!RefClassManager().IsInitialized()) {
        StrPtr folder(128u);
        if (!ReadInstallRegistry("INSTALLDIR", folder))
            return false;

        StrPtr value("");
        DWORD const size = GetEnvironmentVariableA("PATH", nullptr, 0);
        if (size > 0) {
            std::vector<char> path(size + 1);
            DWORD const n = GetEnvironmentVariableA("PATH", path.data(), size + 1);
            if (n > 0 && n <= size)
                value.StrNCat(path.data(), n);
        }
        value += ";";
        value += folder;
        value += "/Lib";
        SetEnvironmentVariableA("PATH", value);

        StrPtr boxLib(folder);
        boxLib += "/BoxLib";
        if (!RefClassManager().Initialize(boxLib))
            return false;
    }

    HKEY font = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFontKey, 0, KEY_READ, &font) == ERROR_SUCCESS) {
        char name[34] = {};
        if (read_text(font, "Name", name, sizeof name))
            SetDefaultFontName(StrPtr(name));
        char text[256] = {};
        if (read_text(font, "Property", text, sizeof text)) {
            int size = 0, ignored = 0, bold = 0, italic = 0;
            if (std::sscanf(text, "%i,%i,%i,%i", &size, &ignored, &bold, &italic) == 4) {
                // The size is the setting's unsigned value: "-1" is 4294967295 points, which the
                // font layer serves at its largest height.
                SetDefaultFontSize(static_cast<float>(static_cast<unsigned>(size)));
                SetDefaultBold(bold != 0);
                SetDefaultItalic(italic != 0);
            } else {
                // A font setting that does not read stops the start here: the colour is not
                // read and the kernel's scene is left as it was.
                RegCloseKey(font);
                return false;
            }
        }
        if (read_text(font, "Color", text, sizeof text)) {
            float r = 0, g = 0, b = 0, a = 0;
            if (std::sscanf(text, "%f,%f,%f,%f", &r, &g, &b, &a) == 4)
                SetDefaultFontColor(kadColor(r, g, b, a));
        }
        RegCloseKey(font);
    }
    return kaxCoreKernel::onInitialize();
}
