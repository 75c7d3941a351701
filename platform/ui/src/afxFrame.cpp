// Documents, views, frame windows and document templates of the application framework.
#include "afxwin.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Paths may arrive with backslashes, so "maps\a.kax" becomes "maps/a.kax" before it reaches the
// file system calls. A null path gives an empty string.
std::string posixPath(const char* path)
{
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// Views can outlive the document. Clearing their back pointers keeps ~CView from calling
// RemoveView on a document that is gone, and RemoveDocument makes the template drop its pointer to
// this one.
CDocument::~CDocument()
{
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

// One frame can hold several views of the document, so the frames are gathered without repeats
// first and each is retitled once.
void CDocument::SetTitle(const char* title)
{
    m_strTitle = title;
    std::vector<CFrameWnd*> frames;
    for (CView* v : m_views)
        if (CFrameWnd* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (CFrameWnd* f : frames)
        f->OnUpdateFrameTitle(TRUE);
}

// Sets the title as well, to the part after the last separator: "maps/../a.kax" given while in
// /work is stored as "/work/a.kax" and titled "a.kax". An empty or null path clears both.
void CDocument::SetPathName(const char* path, BOOL addToMRU)
{
    // The path is kept in full, so that it names the same file from any working folder (the
    // recent-file list outlives the process).
    std::string p = path ? path : "";
    if (!p.empty()) {
        // With an error code passed in, a failure to resolve the path gives an empty result
        // instead of an exception, and the path is then kept as it was given.
        std::error_code ignored;
        std::filesystem::path full = std::filesystem::absolute(posixPath(path), ignored);
        if (!full.empty())
            p = full.lexically_normal().string();
    }
    m_strPathName = p.c_str();
    size_t cut = p.find_last_of("\\/");
    SetTitle(cut == std::string::npos ? p.c_str() : p.substr(cut + 1).c_str());
    if (addToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

// A null view or one already listed is ignored, so a view appears at most once in m_views and both
// sides of the link are set together.
void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    // This must stay the last step: when the list has become empty, OnChangedViewList can close
    // and delete this document.
    OnChangedViewList();
}

// A position is an index counted from 1, and 0 means the end. With two views, position 1 gives the
// first view and moves to 2, then position 2 gives the second and moves to 0. A position past the
// list gives null and 0.
CView* CDocument::GetNextView(POSITION& pos) const
{
    if (pos == 0 || pos > m_views.size()) {
        pos = 0;
        return nullptr;
    }
    CView* v = m_views[pos - 1];
    pos = pos < m_views.size() ? pos + 1 : 0;
    return v;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The loop runs over a copy, because an OnUpdate that adds or removes a view would invalidate
    // an iterator into m_views.
    std::vector<CView*> views = m_views;
    for (CView* v : views)
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

// The title is left alone here; CSingleDocTemplate::OpenDocumentFile sets it before this call.
// Emptying the path makes SaveModified treat the document as one that has no file yet.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The file is opened before the old contents are deleted, so a path that cannot be opened leaves
// the present document as it was. A failure while reading comes too late for that and ends with
// the contents deleted.
BOOL CDocument::OnOpenDocument(const char* path)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(path, &error, FALSE, 0);
        return FALSE;
    }
    DeleteContents();
    // The flag stays set for the whole load and is cleared only once Serialize has returned
    // normally.
    SetModifiedFlag(TRUE);
    try {
        // The archive is local to the try block, so it is destroyed before the file it reads from,
        // on success and on an exception alike.
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = this;
        Serialize(ar);
    } catch (CException* e) {
        ReportSaveLoadException(path, e, FALSE, 0);
        e->Delete();
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The document is written to a neighbour of the target and then renamed: "a.kax" is first written
// as "a.kax.saving~". A save that fails halfway therefore leaves the earlier file with its old
// contents.
BOOL CDocument::OnSaveDocument(const char* path)
{
    std::string target = posixPath(path);
    std::string temporary = target + ".saving~";
    CFile file;
    CFileException error;
    if (!file.Open(temporary.c_str(), CFile::modeCreate | CFile::modeWrite, &error)) {
        ReportSaveLoadException(path, &error, TRUE, 0);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        Serialize(ar);
        // Flush and Close come before the rename and inside the try, so an error that shows only
        // when the last data is written still reaches the catch while the target is unchanged.
        ar.Flush();
        file.Close();
        CFile::Rename(temporary.c_str(), target.c_str());
    } catch (CException* e) {
        // The half-written temporary is closed and removed before the message box appears. The
        // modified flag is not touched on this path, so the document still counts as unsaved.
        file.Close();
        ::unlink(temporary.c_str());
        ReportSaveLoadException(path, e, TRUE, 0);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Shows one line about the path and, when the exception has a text, a second line with it. The
// exception is only read here; the callers that caught one delete it themselves.
void CDocument::ReportSaveLoadException(const char* path, CException* e, BOOL saving, UINT)
{
    char detail[512] = "";
    if (e)
        e->GetErrorMessage(detail, sizeof(detail));
    CString text;
    text.Format(saving ? "The document could not be saved to %s." : "The document %s could not be opened.",
                path ? path : "");
    if (*detail) {
        text += "\n";
        text += detail;
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument()
{
    // Destroying the frames below destroys their views, whose RemoveView calls come back through
    // OnChangedViewList. The flag stops that from closing the document a second time.
    if (m_bClosing)
        return;
    m_bClosing = TRUE;
    // The frames of the views go first (their views with them), then the document.
    std::vector<CFrameWnd*> frames;
    // The frames are collected before any is destroyed, since m_views shrinks as the views go.
    for (CView* v : m_views)
        if (CFrameWnd* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (CFrameWnd* f : frames)
        f->DestroyWindow();
    DeleteContents();
    // After the delete no member may be touched, here or in a caller. A document that is not
    // deleted gets its flag reset so that it can be closed again later.
    if (m_bAutoDelete)
        delete this;
    else
        m_bClosing = FALSE;
}

// TRUE means the caller may go on and discard the contents: there was nothing to save, the save
// worked, or the answer was No. FALSE means it must stop, as after Cancel or a failed save.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString text;
    text.Format("Save changes to %s?", name.GetString());
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return m_strPathName.IsEmpty() ? FALSE : OnSaveDocument(m_strPathName);
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

// A document that deletes itself closes when its last view leaves.
// CSingleDocTemplate::OpenDocumentFile turns m_bAutoDelete off for a while to hold this back.
void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // A command neither the document nor its handlers take is offered to the template, which ends
    // this branch of the route that starts at the frame's active view.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------
// CView

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CView::~CView()
{
    // The pointer is null when the document went first. Otherwise this call may delete the
    // document, if this was its last view, so m_pDocument must not be used after it.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // CFrameWnd::CreateView passes no class name, so views made that way get this one, with double
    // clicks and the arrow cursor.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The frame passes its creation context through lpCreateParams. Joining the document here
    // means the view already has it when OnInitialUpdate runs.
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame must forget this view before the object is deleted, or its focus, erase and
    // command handling would use a dead pointer. No notification is sent, as the view is going
    // away.
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnInitialUpdate()
{
    // The first update has no sender and no hint, so an override of OnUpdate must read those
    // values as "everything changed".
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::PostNcDestroy()
{
    // The view deletes itself once its window is gone, so it has to be created with new and no one
    // else may delete it while the window exists.
    delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The view comes first, then its document, which passes the command on to its template.
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------
// CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_WM_DROPFILES()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDResource = id;
    // The title is the first part of the frame's resource string. Without that string, or with an
    // empty first part, the application's name is used.
    CString strings;
    if (strings.LoadString(id))
        AfxExtractSubString(m_strTitle, strings, 0);
    if (m_strTitle.IsEmpty())
        m_strTitle = AfxGetAppName();
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, icon);
    if (!Create(cls, m_strTitle, style, rectDefault, parent, MAKEINTRESOURCE(id), 0, context))
        return FALSE; // the object is gone (PostNcDestroy)
    // A table that was set before this call is kept.
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    if (icon)
        SetIcon(icon, TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       const char* menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    if (menuName) {
        menu = ::LoadMenuA(AfxGetResourceHandle(), menuName);
        // A menu asked for by name must exist, but a numeric id without a menu just gives a frame
        // without one. LoadFrame passes its id this way, so a menu is optional there.
        if (!menu && !IS_INTRESOURCE(menuName)) {
            // No window exists yet to trigger the deletion, so it is called directly. Create thus
            // has one rule for callers: after FALSE the frame object is gone.
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = windowName;
    m_pCreateContext = context;
    int x = rect.left, y = rect.top;
    // Only the left edge is tested for the default: rectDefault gives a 640 by 480 window, while a
    // rectangle from 100 to 500 gives a width of 400.
    int w = rect.left == CW_USEDEFAULT ? 640 : rect.right - rect.left;
    int h = rect.left == CW_USEDEFAULT ? 480 : rect.bottom - rect.top;
    if (!CreateEx(exStyle, className, windowName, style, x, y, w, h, parent ? parent->m_hWnd : nullptr, menu,
                  context)) {
        // The menu never came to belong to a window, so it is freed here. Only the local handle is
        // used, because the frame object may already have been deleted.
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    m_hMenuDefault = menu;
    // The context belongs to the caller, and CreateNewFrame keeps it on its stack, so the pointer
    // must not outlast the creation.
    m_pCreateContext = nullptr;
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    // The title style bits are the framework's, not the window's.
    m_bAddToTitle = (cs.style & FWS_ADDTOTITLE) != 0;
    // The bit must be read before this line clears it; OnUpdateFrameTitle later relies on
    // m_bAddToTitle alone.
    cs.style &= ~LONG(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    // The client view is made before the layout, since RecalcLayout can only size children that
    // exist. Returning -1 makes the window creation fail.
    if (!OnCreateClient(cs, context))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // A frame created without a context, or with one that names no view class, is valid and starts
    // with no view.
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* object = context->m_pNewViewClass->CreateObject();
    // The class comes from the template at run time, so the kind is checked before the cast and an
    // object that is no window is deleted.
    auto* view = object && object->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(object) : nullptr;
    if (!view) {
        delete object;
        return nullptr;
    }
    // A view that fails to be made deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, CRect(0, 0, 0, 0), this, id, context))
        return nullptr;
    // The first view made becomes the active one; later ones do not displace it. Without an active
    // view the frame would find no document.
    if (view->IsKindOf(RUNTIME_CLASS(CView)) && !m_pViewActive)
        SetActiveView(static_cast<CView*>(view), FALSE);
    return view;
}

void CFrameWnd::OnDestroy()
{
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    // The document can refuse, for example when the question about saving is cancelled, and the
    // window then stays open.
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this && doc) {
        // Closing the main window closes its document, and the document its frames: this one is
        // then gone (deleted with its window), so only the handle kept here may be asked after it.
        HWND own = m_hWnd;
        doc->OnCloseDocument();
        // Both tests are needed: the handle must still be a window and must still belong to this
        // object. They hold when closing the document did not take this frame with it.
        if (::IsWindow(own) && CWnd::FromHandlePermanent(own) == this)
            DestroyWindow();
        return;
    }
    // Any other frame is just destroyed. Its views leave the document as they go, and that can
    // close the document in turn.
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized window has no useful client area, so the view keeps its last size.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    // The frame hands the focus on to its view, so that keys typed after the frame is activated
    // arrive there.
    if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(oldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc)
{
    // The view covers the client area.
    if (m_pViewActive)
        return TRUE;
    return CWnd::OnEraseBkgnd(dc);
}

// Each direct child with the first pane's id is stretched over the whole client area, so an 800 by
// 600 client gives an 800 by 600 view. Children with other ids are not moved.
void CFrameWnd::RecalcLayout(BOOL)
{
    CRect client;
    GetClientRect(&client);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgCtrlID(child) == AFX_IDW_PANE_FIRST)
            ::MoveWindow(child, 0, 0, client.Width(), client.Height(), TRUE);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    if (sysMenu || !popup)
        return;
    // Each item asks the command routing for its state; an item no one handles is grayed.
    CCmdUI state;
    state.m_pMenu = popup;
    int count = popup->GetMenuItemCount();
    // The count is negative when the menu cannot be read, and is then taken as 0.
    state.m_nIndexMax = UINT(count < 0 ? 0 : count);
    for (int i = 0; i < count; ++i) {
        UINT id = popup->GetMenuItemID(i);
        if (id == 0 || id == UINT(-1))
            continue; // separators and submenus
        state.m_nIndex = UINT(i);
        state.m_nID = id;
        // Items with ids from 0xF000 up, where the system's own commands lie, are not grayed for
        // lack of a handler. Clearing m_bAutoMenuEnable turns the graying off for the others too.
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

void CFrameWnd::OnDropFiles(HDROP drop)
{
    // A file dropped on the frame opens as the document.
    UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (count > 0) {
        // Only the first file is opened, even when several are dropped. The call without a buffer
        // gives the length without the closing zero: for 5 characters the buffer takes 6, and the
        // resize below cuts it back to 5.
        UINT n = ::DragQueryFileA(drop, 0, nullptr, 0);
        std::string name(size_t(n) + 1, '\0');
        ::DragQueryFileA(drop, 0, name.data(), n + 1);
        name.resize(n);
        ::DragFinish(drop);
        // The name has been copied, so the drop handle is already released. The frame comes
        // forward before opening, which may ask about unsaved changes.
        SetForegroundWindow();
        if (CWinApp* app = AfxGetApp())
            app->OpenDocumentFile(name.c_str());
        return;
    }
    ::DragFinish(drop);
}

CView* CFrameWnd::GetActiveView() const
{
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (old == view)
        return;
    // The member changes before the notifications, so a handler that asks the frame for its active
    // view gets the new one. The old view is told first, then the new one.
    m_pViewActive = view;
    if (notify) {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    // The frame keeps no document pointer of its own: with no active view it has no document, and
    // OnClose then asks nothing.
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // With -1 the state decides: a hidden frame is shown and a minimized one restored. A visible
    // frame leaves the value at -1 and is neither shown again nor raised.
    if (cmdShow == -1) {
        if (!IsWindowVisible())
            cmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            cmdShow = SW_RESTORE;
    }
    if (cmdShow != -1) {
        ShowWindow(cmdShow);
        BringWindowToTop();
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    // CreateView normally has set the active view already; otherwise the first view among the
    // direct children is taken, this time with notification.
    if (!m_pViewActive)
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (CWnd* w = CWnd::FromHandlePermanent(child); w && w->IsKindOf(RUNTIME_CLASS(CView))) {
                SetActiveView(static_cast<CView*>(w), TRUE);
                break;
            }
    // The views are collected first, because an OnInitialUpdate that creates or destroys windows
    // would upset a walk along the sibling chain.
    std::vector<CView*> views;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (CWnd* w = CWnd::FromHandlePermanent(child); w && w->IsKindOf(RUNTIME_CLASS(CView)))
            views.push_back(static_cast<CView*>(w));
    for (CView* v : views)
        if (CWnd::FromHandlePermanent(v->m_hWnd) == v)
            v->OnInitialUpdate();
    if (!::IsWindow(m_hWnd))
        return;
    // The frame is shown only after the initial updates, so the views have had their chance to
    // prepare before they are first painted.
    if (makeVisible) {
        ActivateFrame(-1);
        if (m_pViewActive)
            m_pViewActive->SetFocus();
    }
    (void)doc;
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!m_hWnd)
        return;
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    // A document titled "a.kax" in a frame titled "Editor" gives "a.kax - Editor". Without a
    // document, a document title or the style bit from creation, the frame's own title stands
    // alone.
    if (addToTitle && m_bAddToTitle && doc && !doc->GetTitle().IsEmpty())
        title = doc->GetTitle() + " - " + m_strTitle;
    CString shown;
    GetWindowText(shown);
    // The text is set only when it differs, which spares the title bar needless redrawing.
    if (shown != title)
        SetWindowText(title);
}

void CFrameWnd::SetMessageText(const char* text)
{
    m_strMessage = text;
}

void CFrameWnd::SetMessageText(UINT id)
{
    CString text;
    text.LoadString(id);
    SetMessageText(text);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages are matched against the accelerators. TRUE means the key became a
    // command and must not be dispatched again as a key.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg) ? TRUE : FALSE;
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The order decides who wins when several handle the same id: the active view with its
    // document and template, then the frame, then the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::PostNcDestroy()
{
    // Destroying the window ends in this delete, so a frame must be created with new, and pointers
    // to it are invalid after DestroyWindow.
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Document templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT id, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(id), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

void CDocTemplate::LoadTemplate()
{
    // The string is loaded on first use and kept, which is why the const GetDocString has to cast
    // its const away.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const
{
    const_cast<CDocTemplate*>(this)->LoadTemplate();
    return AfxExtractSubString(out, m_strDocStrings, int(index));
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete object;
        return nullptr;
    }
    auto* doc = static_cast<CDocument*>(object);
    // This call is virtual: a CSingleDocTemplate also records the document as its only one. The
    // document is linked but still has no contents; OpenDocumentFile fills it.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*)
{
    // The context can live on the stack because the frame and its view are created before
    // LoadFrame returns. It carries the document and the view class to OnCreateClient and
    // CView::OnCreate.
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        delete object;
        return nullptr;
    }
    auto* frame = static_cast<CFrameWnd*>(object);
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr; // the frame deleted itself
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    if (doc->m_pDocTemplate == this)
        doc->m_pDocTemplate = nullptr;
}

CSingleDocTemplate::CSingleDocTemplate(UINT id, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                                       const CRuntimeClass* viewClass)
    : CDocTemplate(id, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // A document that outlives its template must not call back into it from its destructor.
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    // ~CDocument arrives here, so m_pOnlyDoc is null once the document is gone. OpenDocumentFile
    // depends on that for its result.
    if (m_pOnlyDoc == doc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* doc)
{
    // The name is looked for in the template's string, then in the application's "untitled"
    // resource, and last taken from the fixed word, so the title is not empty.
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        if (!title.LoadString(AFX_IDS_UNTITLED) || title.IsEmpty())
            title = "Untitled";
    doc->SetTitle(title);
}

// The single document is reused when there is one, and its frame is found through its first view;
// otherwise both are created. A null path asks for a new document. Null is returned when the user
// or a step stops the operation.
CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool createdDoc = false;
    bool createdFrame = false;
    if (doc) {
        // The contents are about to be replaced, so the user is asked first; a refusal leaves
        // everything as it is.
        if (!doc->SaveModified())
            return nullptr;
        CView* view = nullptr;
        CDocument::POSITION pos = doc->GetFirstViewPosition();
        if (pos)
            view = doc->GetNextView(pos);
        frame = view ? view->GetParentFrame() : nullptr;
    } else {
        doc = CreateNewDocument();
        createdDoc = true;
        if (!doc) {
            AfxMessageBox("The document could not be created.", MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
    }
    if (!frame) {
        // The document must outlive a view list that is empty while its frame is made.
        BOOL autoDelete = doc->m_bAutoDelete;
        // If making the frame fails after the view has joined, the view's leaving would empty the
        // list and delete the document. The code below would then use it and delete it again.
        doc->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            // Only a document made by this call is deleted; one that existed before stays with the
            // template.
            if (createdDoc)
                delete doc;
            return nullptr;
        }
        createdFrame = true;
    }
    if (!path) {
        // The title is set before OnNewDocument, so an override of that method can still replace
        // it.
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (createdFrame)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            if (createdFrame) {
                frame->DestroyWindow();
            } else if (!doc->IsModified()) {
                SetDefaultTitle(doc);
                doc->OnNewDocument();
            }
            return nullptr;
        }
        // The path is stored only after a successful load, so a failed one does not give the
        // document the name of a file it does not hold.
        doc->SetPathName(path);
    }
    CWinApp* app = AfxGetApp();
    // The first frame made becomes the main window, and OnClose treats that one specially.
    if (createdFrame && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    // The initial update may have closed the document. Only the pointers are compared, so a
    // deleted document is not touched and null is returned for it.
    return m_pOnlyDoc == doc ? doc : nullptr;
}
