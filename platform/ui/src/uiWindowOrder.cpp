// The order of windows and the calls that walk it, find windows and place top-level windows.
#include "uiInternal.h"

#include <wx/frame.h>
#include <wx/window.h>

#include <algorithm>
#include <cstring>

namespace kaxui {

namespace {

// The desktop is no window of the table; its handle only names the root of the walk.
HWND const kDesktop = reinterpret_cast<HWND>(uintptr_t(0x0100) | 0x44);
// This is the last top-level window that SetForegroundWindow accepted. It is not cleared when that
// window is destroyed, so GetForegroundWindow looks it up again before answering.
HWND foreground = nullptr;

// Top-level windows, front first.
std::vector<HWND> topLevel()
{
    // The raise stamp is paired with the handle so the sort needs no second lookup. Windows being
    // destroyed are left out, but hidden ones stay in, so callers that care about visibility must
    // test WS_VISIBLE themselves.
    std::vector<std::pair<unsigned long, HWND>> all;
    windows.forEach([&](void* h, Window* w) {
        if (!(w->style & WS_CHILD) && !w->destroying)
            all.push_back({w->raised, static_cast<HWND>(h)});
    });
    // A higher stamp means raised later: stamps 3, 7 and 5 come out as 7, 5, 3, with the front
    // window first.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HWND> out;
    for (auto& p : all)
        out.push_back(p.second);
    return out;
}

// Returns a copy, so reordering needs the parent's own list instead. A child whose parent cannot
// be found is its own only sibling, which gives null for next and previous and the window itself
// for first and last.
std::vector<HWND> siblingsOf(HWND hwnd, Window* w)
{
    if (!(w->style & WS_CHILD))
        return topLevel();
    Window* p = findWindow(w->parent);
    return p ? p->children : std::vector<HWND>{hwnd};
}

// Takes hwnd out of the list and puts it back directly behind `after`. With {A, B, C}, moving A
// behind B leaves others as {B, C}, finds B at 0, inserts at 1 and gives {B, A, C}. Passing hwnd
// as its own `after` changes nothing, because it is no longer in others.
void placeAmongSiblings(std::vector<HWND>& siblings, HWND hwnd, HWND after)
{
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    if (at == siblings.end() || after == HWND_NOTOPMOST)
        return;
    std::vector<HWND> others(siblings.begin(), at);
    others.insert(others.end(), at + 1, siblings.end());
    size_t place;
    if (after == HWND_TOP || after == HWND_TOPMOST)
        place = 0;
    else if (after == HWND_BOTTOM)
        place = others.size();
    else {
        auto before = std::find(others.begin(), others.end(), after);
        if (before == others.end())
            return; // not a sibling: the order stays
        place = size_t(before - others.begin()) + 1;
    }
    others.insert(others.begin() + long(place), hwnd);
    siblings = std::move(others);
}

// A step past either end gives null rather than wrapping: in {A, B}, the step +1 from B reaches
// index 2, which is out of range. The index is signed so that -1 from the first entry can be
// tested.
HWND neighbour(const std::vector<HWND>& list, HWND hwnd, int step)
{
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return nullptr;
    long at = long(it - list.begin()) + step;
    return at >= 0 && at < long(list.size()) ? list[size_t(at)] : nullptr;
}

} // namespace

std::vector<HWND> localTopLevel()
{
    return topLevel();
}

// One counter serves the whole program, so stamps are unique and the order of top-level windows
// follows from them alone, with no list to maintain. CreateWindowExA also calls this, which puts a
// new top-level window in front.
void raiseWindow(Window* w)
{
    static unsigned long counter = 0;
    w->raised = ++counter;
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

HWND GetDesktopWindow(void)
{
    return kDesktop;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    // The desktop has no Window object, so it must be answered before checkWindow, which would
    // reject it. Its first child is the front local window, or the first remote one if this
    // program has no top-level window.
    if (hwnd == kDesktop) {
        if (cmd != GW_CHILD)
            return nullptr;
        std::vector<HWND> top = topLevel();
        if (top.empty())
            top = remote::topLevelWindows();
        return top.empty() ? nullptr : top.front();
    }
    // A local top-level window needs the joined list only for next and last. First and previous
    // can be answered from the local windows, because those come before all remote ones.
    if (remote::isProxy(hwnd) || ((cmd == GW_HWNDNEXT || cmd == GW_HWNDLAST) && findWindow(hwnd) &&
                                  !(findWindow(hwnd)->style & WS_CHILD))) {
        // The walk over top-level windows goes on into the other programs' windows.
        if (cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV && cmd != GW_HWNDFIRST && cmd != GW_HWNDLAST)
            return nullptr;
        // Local windows come first, remote ones after. With local {A, B} and remote {P}, the
        // window after B is P and the one before P is B.
        std::vector<HWND> all = topLevel();
        std::vector<HWND> others = remote::topLevelWindows();
        all.insert(all.end(), others.begin(), others.end());
        if (cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST)
            return all.empty() ? nullptr : (cmd == GW_HWNDFIRST ? all.front() : all.back());
        return neighbour(all, hwnd, cmd == GW_HWNDNEXT ? 1 : -1);
    }
    Window* w = checkWindow(hwnd);
    if (!w)
        return nullptr;
    switch (cmd) {
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER:
        // The parent field holds the parent of a child and the owner of a top-level window;
        // WS_CHILD tells which of the two it is.
        return (w->style & WS_CHILD) ? nullptr : w->parent;
    case GW_HWNDFIRST:
    case GW_HWNDLAST: {
        std::vector<HWND> list = siblingsOf(hwnd, w);
        if (list.empty())
            return nullptr;
        return cmd == GW_HWNDFIRST ? list.front() : list.back();
    }
    case GW_HWNDNEXT:
        return neighbour(siblingsOf(hwnd, w), hwnd, 1);
    case GW_HWNDPREV:
        return neighbour(siblingsOf(hwnd, w), hwnd, -1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : kDesktop, GW_CHILD);
}

// Searches this program's top-level windows from front to back and returns the first match. A null
// class name or title matches anything. The class is compared without regard to case, the title
// exactly, and a class given as an atom matches no window.
HWND FindWindowA(LPCSTR className, LPCSTR title)
{
    for (HWND h : topLevel()) {
        Window* w = findWindow(h);
        if (className && (IS_INTRESOURCE(className) || _stricmp(w->cls->name.c_str(), className) != 0))
            continue;
        if (title && w->text != title)
            continue;
        return h;
    }
    return nullptr;
}

BOOL IsIconic(HWND hwnd)
{
    if (remote::isProxy(hwnd))
        return remote::isIconic(hwnd) ? TRUE : FALSE;
    Window* w = findWindow(hwnd);
    return w && w->frame && w->frame->IsIconized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w && w->frame && w->frame->IsMaximized() ? TRUE : FALSE;
}

// Climbs parent by parent and stops at the first window without WS_CHILD. Ownership therefore does
// not count: a dialog owned by a window is not its child.
BOOL IsChild(HWND parent, HWND hwnd)
{
    for (Window* w = findWindow(hwnd); w && (w->style & WS_CHILD); w = findWindow(w->parent))
        if (w->parent == parent)
            return TRUE;
    return FALSE;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (remote::isProxy(hwnd))
        return remote::foreground(hwnd) ? TRUE : FALSE;
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    // A child cannot be in the foreground itself, so the request climbs to its top-level window.
    // hwnd moves along with w, since it is the handle remembered below.
    while (w && (w->style & WS_CHILD)) {
        hwnd = w->parent;
        w = findWindow(hwnd);
    }
    if (!w)
        return FALSE;
    raiseWindow(w);
    foreground = hwnd;
    if (w->frame) {
        w->frame->Raise();
        w->frame->SetFocus();
    }
    return TRUE;
}

HWND GetForegroundWindow(void)
{
    return findWindow(foreground) ? foreground : nullptr;
}

HWND GetActiveWindow(void)
{
    return GetForegroundWindow();
}

// The previous window is read before the change. Null can mean failure, but also that no window
// was in the foreground before.
HWND SetActiveWindow(HWND hwnd)
{
    HWND before = GetForegroundWindow();
    return SetForegroundWindow(hwnd) ? before : nullptr;
}

BOOL BringWindowToTop(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    // A child only has its widget raised, as raise stamps order top-level windows alone.
    if (w->style & WS_CHILD) {
        if (w->client)
            w->client->Raise();
        return TRUE;
    }
    raiseWindow(w);
    if (w->frame)
        w->frame->Raise();
    return TRUE;
}

// The list is front first, so the first visible and enabled window owned by hwnd is the one raised
// last. Without such a window, the answer is hwnd itself.
HWND GetLastActivePopup(HWND hwnd)
{
    if (remote::isProxy(hwnd))
        return remote::lastActivePopup(hwnd);
    if (!checkWindow(hwnd))
        return nullptr;
    for (HWND h : topLevel()) {
        Window* w = findWindow(h);
        if (h != hwnd && w->parent == hwnd && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
            return h;
    }
    return hwnd;
}

// Works in three steps, each governed by flags: the order, then position and size, then
// visibility. The last two steps can reach the window procedure, so ShowWindow is given the handle
// and looks the window up anew.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    wxWindow* widget = w->frame ? static_cast<wxWindow*>(w->frame) : w->client;
    if (!(flags & SWP_NOZORDER)) {
        if (w->frame && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
            long style = w->frame->GetWindowStyleFlag();
            style = after == HWND_TOPMOST ? (style | wxSTAY_ON_TOP) : (style & ~long(wxSTAY_ON_TOP));
            w->frame->SetWindowStyleFlag(style);
            if (after == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            else
                w->exStyle &= ~DWORD(WS_EX_TOPMOST);
        }
        if (after == HWND_TOP || after == HWND_TOPMOST) {
            if (!(w->style & WS_CHILD))
                raiseWindow(w);
            widget->Raise();
        } else if (after == HWND_BOTTOM) {
            widget->Lower();
        }
        // A child's place among its siblings is the order GetWindow walks and the dialog's Tab
        // follows: the top is the first child, the bottom the last.
        if (w->style & WS_CHILD)
            if (Window* parent = findWindow(w->parent))
                placeAmongSiblings(parent->children, hwnd, after);
    }
    // The part the flags exclude is filled with the current value, so one SetSize call serves
    // both. With SWP_NOMOVE and a size of 200 by 100, the old position is passed along with the
    // new size.
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        wxPoint pos = widget->GetPosition();
        wxSize size = widget->GetSize();
        if (!(flags & SWP_NOMOVE))
            pos = wxPoint(x, y);
        if (!(flags & SWP_NOSIZE))
            size = wxSize(cx, cy);
        // Only a real size change goes through sizeFrame, which records a new client size to keep.
        // A mere move leaves the recorded size alone.
        if (w->frame && !(flags & SWP_NOSIZE))
            sizeFrame(w, pos.x, pos.y, size.x, size.y);
        else
            widget->SetSize(pos.x, pos.y, size.x, size.y);
        reportSize(hwnd);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOWNA);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The tests run in order of precedence, so a hidden window reports SW_HIDE even if its frame is
// minimized. The rectangle holds edges, not sizes: a widget at 10, 20 of 300 by 200 gives {10, 20,
// 310, 220}.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp)
{
    Window* w = checkWindowWith(hwnd, wp);
    if (!w)
        return FALSE;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    if (!(w->style & WS_VISIBLE))
        wp->showCmd = SW_HIDE;
    else if (IsIconic(hwnd))
        wp->showCmd = SW_SHOWMINIMIZED;
    else if (IsZoomed(hwnd))
        wp->showCmd = SW_SHOWMAXIMIZED;
    else
        wp->showCmd = SW_SHOWNORMAL;
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
    wxWindow* widget = w->frame ? static_cast<wxWindow*>(w->frame) : w->client;
    wxRect r = widget->GetRect();
    wp->rcNormalPosition = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp)
{
    Window* w = checkWindowWith(hwnd, wp);
    if (!w)
        return FALSE;
    const RECT& r = wp->rcNormalPosition;
    // An empty rectangle, as in a zeroed structure, skips the move instead of shrinking the window
    // to nothing.
    if (r.right > r.left && r.bottom > r.top)
        MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // MoveWindow may report a new size to the window, so the handle is checked again before
    // showing.
    if (findWindow(hwnd) && wp->showCmd != SW_HIDE)
        ShowWindow(hwnd, int(wp->showCmd));
    return TRUE;
}

int GetWindowTextLengthA(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    // The length is asked for by message, which lets the window procedure answer for text it keeps
    // itself.
    return w ? int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = checkWindowWith(hwnd, buffer);
    if (!w || size <= 0)
        return 0;
    // One byte is reserved for the terminator: "Button" with a size of 4 gives "But" and returns
    // 3.
    size_t n = std::min(w->cls->name.size(), size_t(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return int(n);
}

} // extern "C"
