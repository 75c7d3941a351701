/*
 * Runs the main window as a relay between the menu and the active view. Commands arrive through
 * the message map, are recorded where the menu has to show them, and go on to the view by
 * SendToView; messages coming to the frame pass through WindowProc. The recorded mode, speed and
 * turning state are read back in OnInitMenuPopup, which sets the marks just before a popup is
 * shown. The scene itself stays with the view, which is asked for its kernel when one is needed.
 */
#include "MainFrm.h"

#include <algorithm>
#include <cstdlib>

#include <string>

#include "DefaultScene.h"
#include "EditorStrings.h"
#include "Resource.h"
#include "SceneEnvDlg.h"
#include "SceneFileRules.h"
#include "kaxCoreKernel.h"
#include "Splash.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_COMMAND(ID_MODE_EDIT, &CMainFrame::OnModeEdit)
ON_COMMAND(ID_MODE_MOVE, &CMainFrame::OnModeMove)
ON_COMMAND(ID_MODE_ROTATE, &CMainFrame::OnModeRotate)
ON_COMMAND(ID_SCENE_ENV, &CMainFrame::OnSceneEnvironment)
ON_COMMAND(ID_HELP_GUIDE, &CMainFrame::OnHelpGuide)
ON_COMMAND_RANGE(ID_FILE_NEW_SCENE, ID_FILE_OPEN_SCENE, &CMainFrame::OnFileCommand)
ON_COMMAND_RANGE(ID_SPEED_FAST, ID_SPEED_SLOW, &CMainFrame::OnRotationSpeed)
ON_COMMAND_RANGE(ID_ROTATION_START, ID_ROTATION_STOP, &CMainFrame::OnRotation)
END_MESSAGE_MAP()

namespace {
char const kFrameClass[] = "VEGA1st";
char const kEditorKey[] = "Software\\Velmora\\Lulospin1.0";
} // namespace

CMainFrame::CMainFrame() : m_speed(ID_SPEED_NORMAL) {}

CMainFrame::~CMainFrame()
{
    // The dialog was created without a parent, so destroying the frame does not take it along. Its
    // window has to go before the object that handles its messages.
    if (m_sceneEnv) {
        m_sceneEnv->DestroyWindow();
        delete m_sceneEnv;
    }
}

// Registers the window class on the first call and finds it already there on later ones, since
// registering a name twice fails.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Zeroed, so the class has no background brush or cursor beyond what is set below.
    WNDCLASSA wc{};
    if (!::GetClassInfoA(AfxGetInstanceHandle(), kFrameClass, &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
        wc.lpszClassName = kFrameClass;
        if (!AfxRegisterClass(&wc))
            return FALSE;
    }
    cs.lpszClass = kFrameClass;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Comes after the base call, when the frame's window exists and can be passed on.
    CSplashWnd::ShowSplash(this);
    return 0;
}

// Answers 0 when there is no active view, so callers cannot tell that from a view that answered 0.
LRESULT CMainFrame::SendToView(UINT message, WPARAM wParam, LPARAM lParam)
{
    CView *view = GetActiveView();
    return view ? view->SendMessage(message, wParam, lParam) : 0;
}

// Cases that break still go on to the base class, whose result is returned; the view's answers are
// dropped here.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
    case WM_KAX_FIT:
        SendToView(message, wParam, lParam);
        break;
    case WM_KAX_INVALIDATE:
    case WM_KAX_REDRAW:
        SendToView(message, 0, 0);
        break;
    case WM_KAX_BIND_SCENE:
        // A new scene: the scene-environment dialog, once it exists, follows the new root.
        if (auto *dialog = static_cast<CSceneEnvDlg *>(m_sceneEnv))
            dialog->SetScene(reinterpret_cast<kaxSimpleBox *>(wParam));
        break;
    case WM_KAX_SCENE_ENV:
        OnSceneEnvironment();
        break;
    // Only recorded here; the menu items follow when a popup next opens.
    case WM_KAX_ROLL_ENABLE:
        m_turningEnabled = wParam != 0;
        break;
    // The opener's failure can arrive long after OnHelpGuide returned, which is why the document's
    // name is kept in a member.
    case KAX_WM_SHELL_FAILED:
        ShowHelpFailed();
        return 0;
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnFileCommand(UINT id)
{
    UINT message = 0;
    switch (id) {
    case ID_FILE_NEW_SCENE: message = WM_KAX_NEW; break;
    case ID_FILE_SAVE_SCENE: message = WM_KAX_SAVE; break;
    case ID_FILE_SAVE_SCENE_AS: message = WM_KAX_SAVE_AS; break;
    case ID_FILE_OPEN_SCENE: message = WM_KAX_OPEN; break;
    // The message map passes on a whole range of ids, so numbers in between that are not handled
    // here end up in this case.
    default: return;
    }
    SendToView(message);
}

void CMainFrame::OnModeEdit()
{
    // The modes are numbered 0 edit, 1 rotate and 2 move, which differs from the menu's order;
    // OnInitMenuPopup depends on these numbers.
    m_dragMode = 0;
    SendToView(WM_KAX_MODE_EDIT);
}

void CMainFrame::OnModeMove()
{
    m_dragMode = 2;
    SendToView(WM_KAX_MODE_MOVE);
}

void CMainFrame::OnModeRotate()
{
    m_dragMode = 1;
    SendToView(WM_KAX_MODE_ROTATE);
}

void CMainFrame::OnRotationSpeed(UINT id)
{
    m_speed = id;
    SendToView(WM_KAX_SPEED, id);
}

void CMainFrame::OnRotation(UINT id)
{
    m_turning = id == ID_ROTATION_START;
    SendToView(WM_KAX_TURN, m_turning ? 1 : 0);
}

void CMainFrame::OnSceneEnvironment()
{
    // The view passes the pointer back as the message result; null, which also covers a missing
    // view, ends the command.
    auto *kernel = reinterpret_cast<kaxCoreKernel *>(SendToView(WM_KAX_GET_KERNEL));
    if (!kernel)
        return;
    // Made on first use, without a parent (the main window owns it), and kept until the frame goes.
    if (!m_sceneEnv) {
        auto *dialog = new CSceneEnvDlg();
        if (!dialog->Create()) {
            // The member stays null after a failed creation, so the next command tries again.
            delete dialog;
            return;
        }
        m_sceneEnv = dialog;
    }
    auto *dialog = static_cast<CSceneEnvDlg *>(m_sceneEnv);
    // Set at every opening, so a reused dialog shows the kernel's current root.
    dialog->SetScene(kernel->RefRoot());
    dialog->ShowWindow(SW_SHOW);
    // It opens active with the keys: on the control that had them in it, else on its first one.
    dialog->SetForegroundWindow();
    HWND const keys = ::GetFocus();
    if (!keys || !::IsChild(dialog->m_hWnd, keys))
        dialog->NextDlgCtrl();
}

void CMainFrame::OnHelpGuide()
{
    std::string document;
    ReadInstallFolder(kEditorKey, document);
    document += "\\Help\\vistadoc.pdf";
    // The box names the document where it was looked for, as the file system names it.
    m_helpDocument = document;
    std::replace(m_helpDocument.begin(), m_helpDocument.end(), '\\', '/');
    // An opener that fails after the shell answered tells this window then (see WindowProc).
    HINSTANCE const result = ::ShellExecuteA(m_hWnd, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) < 32)
        ShowHelpFailed();
}

void CMainFrame::ShowHelpFailed()
{
    std::string const text = PathForMessage(m_helpDocument) + EditorString(IDS_HELP_FAILED);
    MessageBox(text.c_str(), EditorString(IDS_ERROR), MB_ICONINFORMATION);
}

void CMainFrame::OnClose()
{
    // The view decides about closing. A 0 answer, which is also what a missing view gives, leaves
    // the window open.
    if (SendToView(ID_APP_EXIT) != 0)
        CFrameWnd::OnClose();
}

// Windows expects a property to be removed before its window is gone, so this is done while the
// handle is still valid.
void CMainFrame::OnDestroy()
{
    ::RemovePropA(m_hWnd, InstanceName(AfxGetApp()->m_pszExeName, std::getenv("DISPLAY")).c_str());
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnInitMenuPopup(CMenu *popup, UINT index, BOOL sysMenu)
{
    // The base class goes first, because its own update of the items could otherwise undo the
    // states set below.
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    if (!popup || !SendToView(WM_KAX_GET_KERNEL))
        return;
    // The position in this array is the drag mode's number. Items that are not in the opening
    // popup are left alone by the calls.
    UINT const modeItems[3] = {ID_MODE_EDIT, ID_MODE_ROTATE, ID_MODE_MOVE};
    for (int mode = 0; mode < 3; ++mode)
        popup->CheckMenuItem(modeItems[mode], MF_BYCOMMAND | (mode == m_dragMode ? MF_CHECKED : MF_UNCHECKED));
    UINT const turning[5] = {ID_SPEED_FAST, ID_SPEED_NORMAL, ID_SPEED_SLOW, ID_ROTATION_START, ID_ROTATION_STOP};
    for (UINT id : turning)
        popup->EnableMenuItem(id, MF_BYCOMMAND | (m_turningEnabled ? MF_ENABLED : MF_GRAYED));
    if (!m_turningEnabled)
        return;
    // Relies on the three speed ids being consecutive numbers, as does the range in the message
    // map.
    for (UINT id = ID_SPEED_FAST; id <= ID_SPEED_SLOW; ++id)
        popup->CheckMenuItem(id, MF_BYCOMMAND | (id == m_speed ? MF_CHECKED : MF_UNCHECKED));
    // Grays the one command that would change nothing: Start while turning, Stop while at rest. It
    // has to follow the loop above, which enabled both.
    popup->EnableMenuItem(m_turning ? ID_ROTATION_START : ID_ROTATION_STOP, MF_BYCOMMAND | MF_GRAYED);
}
