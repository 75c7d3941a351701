#include "VEGA1st.h"

#include <cstdlib>
#include <string>

#include "MainFrm.h"
#include "Resource.h"
#include "SceneFileRules.h"
#include "Splash.h"
#include "VEGA1stDoc.h"
#include "VEGA1stView.h"

BEGIN_MESSAGE_MAP(CVEGA1stApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CVEGA1stApp::OnAppAbout)
END_MESSAGE_MAP()

// The one application object; the framework takes the title from string 57344 and the program
// name from the running file.
CVEGA1stApp theApp;

CVEGA1stApp::CVEGA1stApp() = default;

void CVEGA1stApp::HandOverToRunningInstance(CString const &path)
{
    std::string const mark = InstanceName(m_pszExeName, std::getenv("DISPLAY"));
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (!::GetPropA(w, mark.c_str()))
            continue;
        if (::IsIconic(w))
            ::ShowWindow(w, SW_RESTORE);
        ::SetForegroundWindow(::GetLastActivePopup(w));
        if (!path.IsEmpty()) {
            std::string const text(path.GetString());
            COPYDATASTRUCT record = MakeHandOver(text);
            HWND const target = static_cast<HWND>(::GetPropA(w, mark.c_str()));
            ::SendMessageA(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
        }
        break;
    }
}

bool CVEGA1stApp::FrameworkOpensStartFile(CString const &path) const
{
    std::string line = m_lpCmdLine ? m_lpCmdLine : "";
    if (CheckCommandLine(line) != CommandLineKind::Scene)
        return false;
    CFile file;
    return file.Open(path, CFile::modeRead | CFile::shareDenyWrite) != FALSE;
}

BOOL CVEGA1stApp::InitInstance()
{
    CCommandLineInfo first;
    ParseCommandLine(first);

    // The mutex marks the first instance on this display for as long as it runs; it is never
    // released. An instance on another display is a first instance of its own.
    ::CreateMutexA(nullptr, TRUE, InstanceName(m_pszExeName, std::getenv("DISPLAY")).c_str());
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        HandOverToRunningInstance(first.m_strFileName);
        return FALSE;
    }

    CSplashWnd::SetSplashEnabled(first.m_bShowSplash);
    AfxEnableControlContainer();
    Enable3dControls();
    SetRegistryKey("Orvel");
    LoadStdProfileSettings(4);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVEGA1stDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CVEGA1stView)));

    CCommandLineInfo info;
    ParseCommandLine(info);
    // The view loads the scene named on the command line while it is made; the framework's own
    // opening of the file reads nothing and records it as the document's path (and in the
    // recent-file list). A name that is no scene, or a file the framework cannot read, would end
    // the program after the view has told the user why; the editor stays on its default scene
    // instead and records nothing.
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen && !FrameworkOpensStartFile(info.m_strFileName))
        info.m_nShellCommand = CCommandLineInfo::FileNew;
    if (!ProcessShellCommand(info))
        return FALSE;

    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // A frame not shown yet reports itself hidden; that is no show command to take over.
    if (m_pMainWnd->GetWindowPlacement(&placement) && placement.showCmd != SW_HIDE)
        m_nCmdShow = static_cast<int>(placement.showCmd);
    m_pMainWnd->ShowWindow(m_nCmdShow);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->SetProp(InstanceName(m_pszExeName, std::getenv("DISPLAY")).c_str(),
                        reinterpret_cast<HANDLE>(m_pMainWnd->GetSafeHwnd()));
    return TRUE;
}

BOOL CVEGA1stApp::PreTranslateMessage(MSG *msg)
{
    if (CSplashWnd::FilterAppMessage(msg))
        return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange *dx)
{
    DDX_Control(dx, IDOK, m_ok);
}

void CVEGA1stApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
