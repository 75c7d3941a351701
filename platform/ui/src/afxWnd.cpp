// Command targets, command-update objects and windows of the application framework: message
// maps, the framework's window procedure and the attachment of objects to windows.
#include "afxwin.h"
#include "kaxUiToolkit.h"

#include <cstdio>
#include <exception>
#include <set>
#include <unordered_map>

namespace {

// The map is a local static, so it exists at first use whatever the order in which the statics of
// other files are built. It holds bare pointers: an entry lasts until Detach or WM_NCDESTROY takes
// it out.
std::unordered_map<HWND, CWnd*>& permanentWindows()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// Wrappers for windows the framework did not make, kept until their window is gone.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& temporaryWindows()
{
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// The object whose window CreateEx is making right now.
CWnd* windowBeingCreated = nullptr;

// A wrapper handed out for a window the framework did not own goes without touching the window.
void dropTemporary(HWND hwnd)
{
    auto& temps = temporaryWindows();
    auto it = temps.find(hwnd);
    if (it == temps.end())
        return;
    // Cleared first so that ~CWnd finds no window. The erase deletes the wrapper, so pointers that
    // FromHandle gave out for this window end here.
    it->second->m_hWnd = nullptr;
    temps.erase(it);
}

void attach(CWnd* wnd, HWND hwnd)
{
    wnd->m_hWnd = hwnd;
    permanentWindows()[hwnd] = wnd;
    dropTemporary(hwnd);
}

void subclass(CWnd* wnd, HWND hwnd)
{
    WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // A window whose class already uses AfxWndProc has nothing to save. Storing it as the previous
    // procedure would make DefWindowProc call back into WindowProc without end.
    if (old != &AfxWndProc) {
        *wnd->GetSuperWndProcAddr() = old;
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
}

void onWindowCreated(HWND hwnd)
{
    CWnd* wnd = windowBeingCreated;
    if (!wnd || wnd->m_hWnd)
        return;
    // Cleared before anything else, so that child windows made while this one is being set up do
    // not claim the same object. CreateEx also reads the change as the sign that the object got
    // its window.
    windowBeingCreated = nullptr;
    attach(wnd, hwnd);
    subclass(wnd, hwnd);
}

const bool hookInstalled = (kaxui::setCreationHook(&onWindowCreated), true);

const AFX_MSGMAP_ENTRY* findInMap(const AFX_MSGMAP* map, UINT message, UINT code, UINT id, bool command)
{
    // Maps are walked from the derived class to its bases, so a derived entry hides a base entry
    // for the same message. The limit of 64 levels ends the walk should a chain loop back on
    // itself.
    for (int depth = 0; map && depth < 64; ++depth) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != message)
                continue;
            // Plain messages match on the number alone; commands and notifications also need the
            // code and an id inside the range, both ends included: 100 to 105 takes 105 but not
            // 106.
            if (!command)
                return e;
            if (e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
        map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
    }
    return nullptr;
}

// Command-update object that only records whether the command is enabled.
class TestCmdUI : public CCmdUI {
public:
    // Starts as TRUE, so a command without an update handler counts as enabled.
    BOOL enabled = TRUE;
    void Enable(BOOL on) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char*) override {}
};

} // namespace

// ---------------------------------------------------------------------------------------------
// CCmdTarget

const CRuntimeClass* CCmdTarget::GetThisClass()
{
    static const CRuntimeClass rc{"CCmdTarget", int(sizeof(CCmdTarget)), nullptr, &CObject::GetThisClass};
    return &rc;
}

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const
{
    return GetThisClass();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const
{
    bool command = message == WM_COMMAND || message == WM_NOTIFY;
    return findInMap(GetMessageMap(), message, code, id, command);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (UINT(nCode) == CN_UPDATE_COMMAND_UI) {
        const AFX_MSGMAP_ENTRY* e = FindEntry(WM_COMMAND, AFX_KAX_UPDATE, nID);
        if (!e)
            return FALSE;
        // A caller that passes pHandlerInfo asks who would handle the command; no handler runs.
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        auto* ui = static_cast<CCmdUI*>(pExtra);
        if (!ui)
            return FALSE;
        // Reset before the call: a handler that sets it again wants the search to go on, and the
        // method then answers FALSE although the handler ran.
        ui->m_bContinueRouting = FALSE;
        e->pfn(this, AFX_CALL_KAX{WM_COMMAND, 0, 0, nID, ui});
        return !ui->m_bContinueRouting;
    }
    // Entries of one code are tried in map order; an extended handler that answers false passes
    // the command on.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != WM_COMMAND || e->nCode != UINT(nCode) || nID < e->nID || nID > e->nLastID)
                continue;
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            if (e->pfn(this, AFX_CALL_KAX{WM_COMMAND, 0, 0, nID, pExtra}))
                return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

// ---------------------------------------------------------------------------------------------
// CCmdUI

void CCmdUI::Enable(BOOL on)
{
    // The menu wins over the control when both are set, and its item is addressed by position, not
    // by command id.
    if (m_pMenu && m_pMenu->m_hMenu) {
        ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    } else if (m_pOther) {
        // A control that loses the focus while being disabled hands it back to its dialog first.
        if (!on && ::GetFocus() == m_pOther->m_hWnd)
            ::SetFocus(::GetParent(m_pOther->m_hWnd));
        m_pOther->EnableWindow(on);
    }
    // Set even when there is nothing to change, since DoUpdate reads it as the sign that a handler
    // chose the state itself.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    // A menu item knows just checked and unchecked, while a control gets the number as it is, so 2
    // reaches a three-state button unchanged.
    if (m_pMenu && m_pMenu->m_hMenu)
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        m_pOther->SendMessage(0x00F1 /* BM_SETCHECK */, WPARAM(check));
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(const char* text)
{
    if (m_pMenu && m_pMenu->m_hMenu) {
        // ModifyMenu replaces the flags of the item, so the grayed and checked bits are read first
        // and passed back in.
        UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
        ::ModifyMenuA(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)),
                      m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // Nobody settled the state, so the item follows whether a command handler exists: with
        // info passed, OnCmdMsg looks one up without running it. The method still answers for the
        // update alone, FALSE even if the item ends up enabled.
        AFX_CMDHANDLERINFO info{nullptr};
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

// ---------------------------------------------------------------------------------------------
// The framework's window procedure

LRESULT afxCallWndProcKax(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Rebuilt on the stack so that Default and GetCurrentMessage can reach the message while it is
    // handled.
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = DWORD(::GetMessageTime());
    // Handling one message can send another to the same window; keeping the outer pointer lets
    // Default work again after the inner one returns.
    const MSG* saved = wnd->m_pCurrentMsg;
    wnd->m_pCurrentMsg = &m;
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The object may be gone now (PostNcDestroy); if a handler kept the base handling from
        // running, the framework detaches the window itself.
        auto& map = permanentWindows();
        auto it = map.find(hwnd);
        if (it != map.end() && it->second == wnd) {
            // The object is taken out of the map and its handle cleared before PostNcDestroy,
            // because that call may delete it.
            map.erase(it);
            wnd->m_hWnd = nullptr;
            wnd->m_pCurrentMsg = saved;
            wnd->PostNcDestroy();
        }
        return result;
    }
    // A handler may have deleted the object, so wnd is compared with the map entry before it is
    // touched.
    auto it = permanentWindows().find(hwnd);
    if (it != permanentWindows().end() && it->second == wnd)
        wnd->m_pCurrentMsg = saved;
    return result;
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) {
        // A window of a framework class that no object claimed (made by CreateWindowEx directly).
        if (message == WM_NCDESTROY)
            dropTemporary(hwnd);
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return afxCallWndProcKax(wnd, hwnd, message, wParam, lParam);
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // Strings in a set stay where they are as others are added, so the pointer returned remains
    // valid for later window creation.
    static std::set<std::string> names;
    char name[128];
    // The name is built from the four attributes, so equal requests share one class and different
    // ones get different names.
    std::snprintf(name, sizeof(name), "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    auto it = names.find(name);
    if (it != names.end())
        return it->c_str();
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    if (!::RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return names.insert(name).first->c_str();
}

BOOL AfxRegisterClass(WNDCLASSA* wc)
{
    if (!wc)
        return FALSE;
    WNDCLASSA existing;
    if (::GetClassInfoA(wc->hInstance, wc->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassA(wc) != 0;
}

// ---------------------------------------------------------------------------------------------
// CWnd

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

// These two messages reach their handlers in derived classes without an entry there. The other
// On... message handlers below need an entry in a derived map; without one, the message goes to
// DefWindowProc.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    // An object that owns its window takes it along; it must not call back into the object.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // Detached first: the messages sent by DestroyWindow then find no object in AfxWndProc, so
        // neither OnNcDestroy nor PostNcDestroy runs on a half-destroyed object. Wrappers of
        // foreign windows fail the map test and leave their window alone.
        HWND h = Detach();
        if (::IsWindow(h))
            ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND h)
{
    auto it = permanentWindows().find(h);
    return it == permanentWindows().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND h)
{
    if (!h)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(h))
        return w;
    auto& temps = temporaryWindows();
    auto it = temps.find(h);
    if (it != temps.end())
        return it->second.get();
    // Wrappers of windows that are gone are dropped as new ones are made.
    for (auto i = temps.begin(); i != temps.end();) {
        if (::IsWindow(i->first) || i->first == ::GetDesktopWindow()) {
            ++i;
            continue;
        }
        i->second->m_hWnd = nullptr;
        i = temps.erase(i);
    }
    // The wrapper is a plain CWnd that neither receives the window's messages nor passes an
    // IsKindOf test for a derived class. Do not keep the pointer: the wrapper is deleted when an
    // object attaches to the window, or once the window is gone.
    auto wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = h;
    CWnd* w = wrapper.get();
    temps[h] = std::move(wrapper);
    return w;
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}

CWnd* CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}

CWnd* CWnd::FindWindow(const char* className, const char* windowName)
{
    return FromHandle(::FindWindowA(className, windowName));
}

BOOL CWnd::Attach(HWND h)
{
    // These tests keep object and window one to one. Attach leaves the window procedure as it is;
    // SubclassWindow replaces it.
    if (!h || m_hWnd || FromHandlePermanent(h))
        return FALSE;
    attach(this, h);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        // The entry goes only if it names this object, so detaching a wrapper cannot unhook the
        // window's real owner. The window itself and its procedure are not touched.
        auto it = permanentWindows().find(h);
        if (it != permanentWindows().end() && it->second == this)
            permanentWindows().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND h)
{
    // The object must be in the map before AfxWndProc is installed; until then the procedure would
    // hand messages to the system default.
    if (!Attach(h))
        return FALSE;
    subclass(this, h);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND h = parent ? ::GetDlgItem(parent->m_hWnd, int(id)) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // Done while m_hWnd is still known. With no saved procedure there is nothing to put back.
    if (m_pfnSuper && m_hWnd)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context)
{
    // The rectangle becomes origin and size: (10, 20, 110, 70) gives x 10, y 20, width 100, height
    // 50. For a child window the menu argument carries the control id.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(UINT_PTR(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(UINT_PTR(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = LONG(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    // An override may change cs, so the creation below reads its values from there. A refusal
    // still ends in PostNcDestroy, so an object that deletes itself there must not be used after
    // CreateEx fails.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // A CreateEx can run inside another one; the outer pending object is put back afterwards.
    CWnd* outer = windowBeingCreated;
    windowBeingCreated = this;
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Still set means that the hook did not attach this object. The test compares addresses
    // without reading the object, which may be deleted by now.
    bool neverAttached = windowBeingCreated == this;
    windowBeingCreated = outer;
    if (!h) {
        // A window that was made and failed went through WM_NCDESTROY (and PostNcDestroy) already.
        if (neverAttached)
            PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // The object may have deleted itself in PostNcDestroy by the time this returns, so no member
    // is read afterwards.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// The last call an object gets for its window. An override may delete the object, so the callers
// here touch no member after it.
void CWnd::PostNcDestroy() {}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CWnd::CalcWindowRect(LPRECT, UINT) {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (result)
            *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &r))
            return FALSE;
        if (result)
            *result = r;
        return TRUE;
    }
    // An entry settles the message whatever its handler returns; a handler that wants the default
    // handling as well calls Default.
    const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0, 0);
    if (!e)
        return FALSE;
    r = e->pfn(this, AFX_CALL_KAX{message, wParam, lParam, 0, nullptr});
    if (result)
        *result = r;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A wParam of 0x03000064 splits into code 0x300 and id 0x64, that is 768 and 100.
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control) {
        // The control may handle its own notification (reflected back to it).
        if (CWnd* child = FromHandlePermanent(control)) {
            LRESULT r = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
                return TRUE;
        }
    } else {
        // Menu and accelerator commands: a command whose update says it is disabled is not run.
        TestCmdUI state;
        state.m_nID = id;
        // With no update handler along the route, state keeps its TRUE and the command runs.
        OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.enabled)
            return TRUE;
        // Menus send 0 and accelerators 1 in the high word, so one code is set for both and a
        // single map entry serves them.
        code = CN_COMMAND;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The sender gets the first chance; this window's map is searched when the sender has no
    // attached object or does not take the notification.
    if (CWnd* child = FromHandlePermanent(header->hwndFrom)) {
        if (child->OnChildNotify(WM_NOTIFY, WPARAM(header->idFrom), lParam, result))
            return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(WM_NOTIFY, header->code, UINT(header->idFrom));
    if (!e)
        return FALSE;
    LRESULT r = e->pfn(this, AFX_CALL_KAX{WM_NOTIFY, WPARAM(header->idFrom), lParam, UINT(header->idFrom), nullptr});
    if (result)
        *result = r;
    return TRUE;
}

LRESULT CWnd::Default()
{
    if (!m_pCurrentMsg)
        return 0;
    // Uses the parameters as they arrived, so changes a handler makes to its own arguments have no
    // effect here.
    const MSG& m = *m_pCurrentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() const
{
    // The pointer leads to a local of afxCallWndProcKax; do not keep it beyond the handler.
    return m_pCurrentMsg;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageA(child, message, wParam, lParam);
        // The message just sent may have destroyed the child. FromHandle also wraps windows that
        // have no object, so the walk goes through them as well.
        if (deep && ::IsWindow(child))
            if (CWnd* c = FromHandle(child))
                c->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    CRect mine;
    GetWindowRect(&mine);
    // GetOwner answers null for a child without an explicit owner, so the parent is tried next,
    // and the whole screen last.
    CWnd* around = alternateOwner ? alternateOwner : GetOwner();
    if (!around)
        around = GetParent();
    CRect area;
    if (around && ::IsWindow(around->m_hWnd)) {
        around->GetWindowRect(&area);
    } else {
        area = CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    }
    // With an area from 100 to 900 and a width of 300, x is 100 + (800 - 300) / 2 = 350. A window
    // larger than the area gets a negative offset and sticks out on both sides.
    int x = area.left + (area.Width() - mine.Width()) / 2;
    int y = area.top + (area.Height() - mine.Height()) / 2;
    // SetWindowPos takes child positions relative to the parent's client area, while the sums
    // above are in screen coordinates.
    if (GetStyle() & WS_CHILD) {
        CPoint p(x, y);
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowText(CString& text) const
{
    int n = GetWindowTextLength();
    std::string buffer(size_t(n) + 1, '\0');
    // The length asked for first can be larger than the text copied, so the count actually copied
    // sets the final size.
    int got = ::GetWindowTextA(m_hWnd, buffer.data(), n + 1);
    buffer.resize(size_t(got < 0 ? 0 : got));
    text = CString(buffer);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetStyle();
    // Bits are removed before others are added, so a bit in both masks ends up set. FALSE means
    // that nothing had to change.
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(next));
    // Passing SWP_FRAMECHANGED here makes the window recalculate its frame; with zero flags this
    // call is left out and the style is just stored.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetExStyle();
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, LONG(next));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

void CWnd::GetDlgItem(int id, HWND* out) const
{
    if (out)
        *out = ::GetDlgItem(m_hWnd, id);
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    ::SetDlgItemTextA(m_hWnd, id, text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so a missing item leaves no old text behind.
    text.Empty();
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item)
        return 0;
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPSTR buffer, int size) const
{
    return int(::GetDlgItemTextA(m_hWnd, id, buffer, size));
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}

void CWnd::CheckRadioButton(int first, int last, int check)
{
    ::CheckRadioButton(m_hWnd, first, last, check);
}

int CWnd::GetCheckedRadioButton(int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

CWnd* CWnd::SetParent(CWnd* parent)
{
    HWND before = ::GetParent(m_hWnd);
    ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(parent ? parent->m_hWnd : nullptr));
    return FromHandle(before);
}

CWnd* CWnd::GetOwner() const
{
    // An owner set explicitly comes first. For a window that is not a child, ::GetParent answers
    // its owner.
    if (m_hWndOwner)
        return FromHandle(m_hWndOwner);
    return (GetStyle() & WS_CHILD) ? nullptr : FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    HWND up;
    // Climbs as long as the window is a child, so it ends at the nearest window that is not, which
    // may be this one.
    while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) && (up = ::GetParent(h)) != nullptr)
        h = up;
    return FromHandle(h);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // Starts at the parent, so a frame does not find itself, which the climb in GetTopLevelFrame
    // depends on.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
                                                          : GetParentFrame();
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up)
            break;
        frame = up;
    }
    return frame;
}

CDC* CWnd::GetDC()
{
    // Each call needs a ReleaseDC on the same window; the wrapper does not give the context back
    // itself.
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* dc)
{
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // The window gets the handle, not the CFont, so the font must outlive its use there.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(SendMessage(0x007F /* WM_GETICON */, big));
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return ::MessageBoxA(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

int CWnd::GetScrollPos(int) const
{
    return 0;
}

// Default handlers: the window's default handling of the message being handled.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return int(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    // Default needs the handle and the saved procedure, so it runs before Detach.
    Default();
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main window's end ends the message loop.
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // Taking the object out of the map also keeps afxCallWndProcKax from calling PostNcDestroy a
    // second time.
    HWND h = Detach();
    (void)h;
    PostNcDestroy();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return BOOL(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return BOOL(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return BOOL(Default());
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnDropFiles(HDROP)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*)
{
    return BOOL(Default());
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // Owner-drawn controls of the framework draw themselves (DrawItem, reflected to them).
    if (dis && dis->CtlType != ODT_MENU)
        if (CWnd* control = FromHandlePermanent(dis->hwndItem)) {
            LRESULT r = 0;
            if (control->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis), &r))
                return;
        }
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return UINT(Default());
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Entries of the control's own map for notifications reflected to it.
    UINT code;
    // Messages other than these two, WM_DRAWITEM among them, answer FALSE here, so a control that
    // draws itself needs an override.
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message == WM_NOTIFY && lParam)
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    else
        return FALSE;
    // The offset keeps reflected entries apart from the ordinary ones for the same message, so one
    // map can hold both. The search uses id 0, so a reflected entry must have 0 in its id range.
    const AFX_MSGMAP_ENTRY* e = findInMap(GetMessageMap(), message + AFX_KAX_REFLECT, code, 0, true);
    if (!e)
        return FALSE;
    LRESULT r = e->pfn(this, AFX_CALL_KAX{message, wParam, lParam, UINT(GetDlgCtrlID()), nullptr});
    // For WM_NOTIFY the handler's value becomes the result and the parent is not asked; for
    // WM_COMMAND the value itself decides whether the parent is.
    if (message == WM_NOTIFY && result)
        *result = r;
    // An extended handler that answers false lets the parent have the notification too.
    return message == WM_NOTIFY ? TRUE : (r != 0);
}

void CWnd::DoDataExchange(CDataExchange*) {}
