#pragma once
// The calls the kernel makes of the host's window system (invalidation, window timers, mouse
// capture, cursors, key state, COM start-up, library resources). The Win32 kernel installs the
// real calls; without them nothing is invalidated, window timers do not start and capture and
// cursor changes are ignored. Tests install recording stand-ins.
struct kaxHostLink {
    // InvalidateRect (whole client area, background not erased).
    bool (*invalidate)(void *hwnd) = nullptr;
    // SetTimer / KillTimer with the timer id on the window.
    bool (*set_timer)(void *hwnd, unsigned int id, unsigned int ms) = nullptr;
    bool (*kill_timer)(void *hwnd, unsigned int id) = nullptr;
    // SetCapture / ReleaseCapture.
    void (*set_capture)(void *hwnd) = nullptr;
    void (*release_capture)() = nullptr;
    // The kernel's cursors: 0 arrow, 1 pointing hand (resource 105), 2 grabbing hand (resource 101).
    void (*set_cursor)(int which) = nullptr;
    // Whether the left mouse button is physically down (GetAsyncKeyState).
    bool (*left_button_down)() = nullptr;
    // Whether a key is held (GetKeyState of a virtual key).
    bool (*key_down)(int vk) = nullptr;
    // CoInitialize / CoUninitialize for the calling thread.
    void (*co_initialize)() = nullptr;
    void (*co_uninitialize)() = nullptr;
    // LoadBitmapA / LoadStringA on a loaded library (module handle); null or 0 when missing.
    void *(*load_bitmap)(void *module, unsigned int id) = nullptr;
    int (*load_string)(void *module, unsigned int id, char *buffer, int size) = nullptr;
};

// Replaces the installed link (an empty link removes it).
void kaxSetHostLink(kaxHostLink const &link);
kaxHostLink const &kaxRefHostLink();

// The calls the kernel makes through the link; each does nothing (or answers false) without it.
inline void kaxHostSetCapture(void *hwnd)
{
    if (kaxRefHostLink().set_capture)
        kaxRefHostLink().set_capture(hwnd);
}
inline void kaxHostReleaseCapture()
{
    if (kaxRefHostLink().release_capture)
        kaxRefHostLink().release_capture();
}
inline bool kaxHostKeyDown(int vk)
{
    return kaxRefHostLink().key_down && kaxRefHostLink().key_down(vk);
}
