// Dropped files, system colours and metrics.
#include "uiInternal.h"

#include <wx/dnd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <cstring>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kaxui {

namespace {

// An opener still running after the short wait, watched to its end from the toolkit's loop.
class OpenerWatch : public wxTimer {
public:
    OpenerWatch(pid_t child, std::function<void()> failed) : child_(child), failed_(std::move(failed))
    {
        Start(100);
    }
    void Notify() override
    {
        int status = 0;
        pid_t const ended = ::waitpid(child_, &status, WNOHANG);
        if (ended == 0)
            return;
        Stop();
        if (ended == child_ && !(WIFEXITED(status) && WEXITSTATUS(status) == 0) && failed_)
            failed_();
        // Not from inside its own notification.
        if (wxTheApp)
            wxTheApp->CallAfter([this] { delete this; });
    }

private:
    pid_t child_;
    std::function<void()> failed_;
};

} // namespace

bool Toolkit::openDocument(const std::string& path, std::function<void()> failedLater)
{
    // The name goes to the opener as one argument: no shell sees it.
    char opener[] = "xdg-open";
    std::string argument = path;
    std::vector<char*> argv{opener, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The opener ends at once when no program takes the document (xdg-open then reports it on
    // its error output only): a failure within the first seconds is this call's failure.
    // Meanwhile the windows keep painting and their timers run (input waits), under the busy
    // cursor. An opener still running by then may be the document's program itself, or one that
    // fails later on a loaded machine: it is watched to its end, and a failure then is reported
    // through `failedLater`.
    wxEventLoopBase* loop = toolkitStarted() ? wxEventLoopBase::GetActive() : nullptr;
    {
        std::unique_ptr<wxBusyCursor> busy(loop ? new wxBusyCursor : nullptr);
        // Three seconds by the clock: on a loaded machine each turn of the loop takes longer than
        // its sleep, and a count of turns would stretch the wait past a later failure.
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            pid_t const ended = ::waitpid(child, &status, WNOHANG);
            if (ended == child)
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (ended < 0)
                return true;
            if (loop)
                loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER);
            ::usleep(20000);
        }
    }
    if (loop && wxTheApp)
        new OpenerWatch(child, std::move(failedLater));
    else
        std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return true;
}

namespace {

struct Drop {
    std::vector<std::string> files;
    POINT point{};
};
HandleTable<Drop, 0x44> drops;

void deliverDrop(HWND hwnd, std::vector<std::string> files, int x, int y)
{
    auto d = std::make_unique<Drop>();
    d->files = std::move(files);
    d->point = POINT{x, y};
    HDROP h = static_cast<HDROP>(drops.add(std::move(d)));
    deliver(stamp(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0));
    // A receiver that forgot DragFinish does not keep the names alive for ever.
    drops.remove(h);
}

} // namespace

bool dropFiles(HWND hwnd, const std::vector<std::string>& paths, int x, int y)
{
    Window* w = findWindow(hwnd);
    if (!w || !w->acceptsFiles)
        return false;
    deliverDrop(hwnd, paths, x, y);
    return true;
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    Window* w = checkWindow(hwnd);
    if (!w || !w->client)
        return;
    bool first = !w->acceptsFiles && accept;
    w->acceptsFiles = accept != FALSE;
    w->client->DragAcceptFiles(w->acceptsFiles);
    if (!first)
        return;
    static std::vector<wxWindow*> bound;
    if (std::find(bound.begin(), bound.end(), w->client) != bound.end())
        return;
    bound.push_back(w->client);
    wxWindow* widget = w->client;
    widget->Bind(wxEVT_DESTROY, [widget](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == widget)
            bound.erase(std::remove(bound.begin(), bound.end(), widget), bound.end());
        e.Skip();
    });
    widget->Bind(wxEVT_DROP_FILES, [hwnd](wxDropFilesEvent& e) {
        Window* win = findWindow(hwnd);
        if (!win || !win->acceptsFiles)
            return;
        std::vector<std::string> files;
        for (int i = 0; i < e.GetNumberOfFiles(); ++i)
            files.push_back(std::string(e.GetFiles()[i].utf8_str()));
        deliverDrop(hwnd, std::move(files), e.GetPosition().x, e.GetPosition().y);
    });
}

UINT DragQueryFileA(HDROP h, UINT index, LPSTR buffer, UINT size)
{
    Drop* d = drops.find(h);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (index == 0xFFFFFFFF)
        return UINT(d->files.size());
    if (index >= d->files.size())
        return 0;
    const std::string& name = d->files[index];
    if (!buffer)
        return UINT(name.size());
    if (size == 0)
        return 0;
    size_t n = std::min(name.size(), size_t(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return UINT(n);
}

BOOL DragQueryPoint(HDROP h, LPPOINT point)
{
    Drop* d = drops.find(h);
    if (!d || !point)
        return FALSE;
    *point = d->point;
    return TRUE;
}

void DragFinish(HDROP h)
{
    drops.remove(h);
}

DWORD GetSysColor(int index)
{
    // Fixed light colours: painting that depends on them stays the same on every machine.
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_WINDOWFRAME:
    case COLOR_3DDKSHADOW:
        return index == COLOR_3DDKSHADOW ? RGB(64, 64, 64) : RGB(0, 0, 0);
    case COLOR_BTNFACE:
    case COLOR_MENU:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
        return RGB(160, 160, 160);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    default:
        return RGB(255, 255, 255);
    }
}

HBRUSH GetSysColorBrush(int index)
{
    static std::map<int, HBRUSH> brushes;
    auto it = brushes.find(index);
    if (it != brushes.end())
        return it->second;
    HBRUSH b = CreateSolidBrush(GetSysColor(index));
    brushes[index] = b;
    return b;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        if (!ensureToolkit())
            return index == SM_CXSCREEN ? 1024 : 768;
        return wxSystemSettings::GetMetric(index == SM_CXSCREEN ? wxSYS_SCREEN_X : wxSYS_SCREEN_Y);
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    auto code = [](uintptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
    if (verb && *verb && _stricmp(verb, "open") != 0)
        return code(SE_ERR_ACCESSDENIED);
    std::string path = file ? file : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return code(SE_ERR_FNF);
    // An opener that fails after this call answered is reported to the window that asked.
    std::function<void()> failedLater;
    if (hwnd)
        failedLater = [hwnd] {
            if (IsWindow(hwnd))
                PostMessageA(hwnd, KAX_WM_SHELL_FAILED, SE_ERR_NOASSOC, 0);
        };
    return code(kaxui::toolkit().openDocument(path, std::move(failedLater)) ? 42 : SE_ERR_NOASSOC);
}

} // extern "C"
