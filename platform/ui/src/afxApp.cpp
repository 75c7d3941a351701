// The application object of the framework: start-up, the message loop with message
// pre-translation, the command line, profile settings and the recent-file list.
#include "afxwin.h"
#include "kaxUiToolkit.h"

#include <wx/utils.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keeps one current application object and runs its life from start-up to exit. AfxWinMain calls
// AfxWinInit, which fills in the arguments and names, then InitInstance, then Run, whose loop
// offers a message to PreTranslateMessage before dispatching it; both ways out of AfxWinMain after
// a successful AfxWinInit go through ExitInstance, which saves the recent files. The command line
// is split into m_args at start-up and read later by ParseCommandLine and ProcessShellCommand.
// Profile values live in the registry under a path built by profileKey, so the registry key and
// profile name must be set before settings are read.
CWinApp* theApp = nullptr;
HINSTANCE resourceHandle = nullptr;

// Every input, paint and timer message goes through the application's pre-translation first
// (accelerators, the splash window's filter), wherever it is dispatched.
bool filterMessage(MSG* msg)
{
    // Without an application object, before its construction or after its destruction, messages
    // pass unfiltered.
    CWinApp* app = AfxGetApp();
    return app && app->PreTranslateMessage(msg);
}

// Folds ASCII letters only, which is enough for the fixed flag names it is compared with.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Decides whether an argument starting with a slash is a flag. Absolute paths start with a slash
// too, so only these names count: "/Register" is a flag, while "/home/a.txt" is a file name.
bool knownSlashFlag(const char* arg)
{
    static const char* const flags[] = {"embedding", "automation", "dde", "p", "pt", "nosplash", "unregister",
                                        "unregserver", "register", "regserver"};
    std::string a = lower(arg);
    for (const char* f : flags)
        if (a == f)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Globals

CWinApp* AfxGetApp()
{
    return theApp;
}

CWnd* AfxGetMainWnd()
{
    return theApp ? theApp->m_pMainWnd : nullptr;
}

// Falls back to the running module as long as AfxWinInit has not yet set m_hInstance.
HINSTANCE AfxGetInstanceHandle()
{
    return theApp && theApp->m_hInstance ? theApp->m_hInstance : ::GetModuleHandleA(nullptr);
}

// Source of strings, cursors, icons and bitmaps for the framework. A handle set through
// AfxSetResourceHandle wins; setting it back to null returns to the program's own module.
HINSTANCE AfxGetResourceHandle()
{
    return resourceHandle ? resourceHandle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE h)
{
    resourceHandle = h;
}

// Gives an empty text rather than null, so callers may use the result directly as a string.
const char* AfxGetAppName()
{
    return theApp && theApp->m_pszAppName ? theApp->m_pszAppName : "";
}

void AfxEnableControlContainer() {}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    CWnd* main = AfxGetMainWnd();
    // A main window object can outlive its window. The handle is checked so that the box then
    // opens without an owner instead of with a dead one.
    HWND owner = main && ::IsWindow(main->m_hWnd) ? main->m_hWnd : nullptr;
    return ::MessageBoxA(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT id, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(id);
    return AfxMessageBox(text, type, helpId);
}

void AfxFormatString1(CString& out, UINT id, const char* s1)
{
    AfxFormatString2(out, id, s1, nullptr);
}

// Fills "%1" and "%2" in a string resource. A null argument removes its placeholder, and repeated
// placeholders are all filled, since Replace changes each occurrence.
void AfxFormatString2(CString& out, UINT id, const char* s1, const char* s2)
{
    CString format;
    format.LoadString(id);
    out = format;
    out.Replace("%1", s1 ? s1 : "");
    out.Replace("%2", s2 ? s2 : "");
}

// Fetches the field at a zero-based index. With "a;b;;d" and ';', index 2 gives an empty text and
// TRUE, index 3 gives "d", and index 4 gives FALSE. An empty field and a missing one therefore
// differ only in the return value.
BOOL AfxExtractSubString(CString& out, const char* full, int index, char sep)
{
    out.Empty();
    if (!full || index < 0)
        return FALSE;
    const char* p = full;
    for (int i = 0; i < index; ++i) {
        p = std::strchr(p, sep);
        if (!p)
            return FALSE;
        // Steps over the separator, so that the next search starts inside the following field.
        ++p;
    }
    const char* end = std::strchr(p, sep);
    out = end ? CString(p, int(end - p)) : CString(p);
    return TRUE;
}

// Prepares the application object that the CWinApp constructor registered, and fails if there is
// none. It must run before ParseCommandLine, which reads the m_args filled here.
BOOL AfxWinInit(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    kaxui::setMessageFilter(&filterMessage);
    app->m_hInstance = ::GetModuleHandleA(nullptr);
    app->m_args.clear();
    // Reduces the program path to its bare name: "/opt/app/tool.bin" becomes "tool". A name whose
    // only dot comes first, such as ".tool", is kept whole because of the dot > 0 test.
    std::string exe = argc > 0 && argv && argv[0] ? argv[0] : "";
    size_t slash = exe.find_last_of("/\\");
    if (slash != std::string::npos)
        exe = exe.substr(slash + 1);
    size_t dot = exe.rfind('.');
    if (dot != std::string::npos && dot > 0)
        exe = exe.substr(0, dot);
    app->m_exeName = exe;
    // Points into m_exeName, so that string must not change while the pointer is in use. The same
    // holds for m_lpCmdLine with m_commandLine and m_pszAppName with m_appName.
    app->m_pszExeName = app->m_exeName.c_str();
    // The raw command line as the system would hand it over: the arguments after the program's
    // name, one blank apart, an argument with blanks in double quotes.
    app->m_commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        app->m_args.push_back(a);
        if (i > 1)
            app->m_commandLine += ' ';
        // The arguments a and b c give the line a "b c". Only this joined text gets quotes; m_args
        // keeps the plain arguments.
        if (a.find_first_of(" \t") != std::string::npos)
            app->m_commandLine += "\"" + a + "\"";
        else
            app->m_commandLine += a;
    }
    app->m_lpCmdLine = app->m_commandLine.data();
    // A name given to the constructor has priority, then the title resource, then the executable's
    // name.
    if (!app->m_pszAppName) {
        CString title;
        if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty())
            app->m_appName = title.str();
        else
            app->m_appName = exe;
        app->m_pszAppName = app->m_appName.c_str();
    }
    // Must follow the choice of the application name, because the profile name defaults to it and
    // becomes part of the registry path.
    if (!app->m_pszProfileName)
        app->m_pszProfileName = app->m_pszAppName;
    return TRUE;
}

int AfxWinMain(int argc, char** argv)
{
    if (!AfxWinInit(argc, argv))
        return -1;
    CWinApp* app = AfxGetApp();
    // A failed InitInstance skips the message loop, but a window it already made is destroyed and
    // ExitInstance still runs, so its result becomes the program's exit code.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

// ---------------------------------------------------------------------------------------------
// CCommandLineInfo

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL)
{
    // Flags arrive without their leading dash or slash. Unrecognised ones are dropped here and
    // never taken for a file name.
    if (flag) {
        std::string p = lower(param ? param : "");
        if (p == "nosplash") {
            m_bShowSplash = FALSE;
        } else if (p == "embedding") {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (p == "automation") {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (p == "register" || p == "regserver") {
            m_nShellCommand = AppRegister;
        } else if (p == "unregister" || p == "unregserver") {
            m_nShellCommand = AppUnregister;
        }
        return;
    }
    // The first plain argument becomes the file name and later ones are ignored. The command turns
    // into FileOpen only from FileNew, so an earlier register or unregister flag keeps its effect.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}

// ---------------------------------------------------------------------------------------------
// CRecentFileList

CRecentFileList::CRecentFileList(UINT, const char* section, const char* entryFormat, int size)
    : m_section(section), m_format(entryFormat), m_nSize(size < 0 ? 0 : size)
{
}

// Puts the path at the front, newest first. With room for four, adding C to A, B, C, D gives C, A,
// B, D; adding E to A, B, C, D gives E, A, B, C and drops D.
void CRecentFileList::Add(const char* path)
{
    if (!path || !*path || m_nSize == 0)
        return;
    // Names here are POSIX paths: two that differ only in case are two files, each with its entry.
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i].Compare(path) == 0) {
            // The old entry goes before the new one is inserted, so a path stays in the list once.
            // The loop must end here, as the erase shifts the remaining indexes.
            m_names.erase(m_names.begin() + long(i));
            break;
        }
    m_names.insert(m_names.begin(), CString(path));
    if (int(m_names.size()) > m_nSize)
        m_names.resize(size_t(m_nSize));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetCount())
        m_names.erase(m_names.begin() + index);
}

// Entries are numbered from 1. Missing or empty ones are skipped, so stored File1 and File3 become
// the first two names without a gap.
void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    m_names.clear();
    for (int i = 1; i <= m_nSize; ++i) {
        CString entry;
        entry.Format(m_format, i);
        CString name = app->GetProfileString(m_section, entry, "");
        if (!name.IsEmpty())
            m_names.push_back(name);
    }
}

// Rewrites all m_nSize slots. Those beyond the current count are deleted by passing null;
// otherwise a removed name would come back at the next ReadList.
void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 1; i <= m_nSize; ++i) {
        CString entry;
        entry.Format(m_format, i);
        if (i <= GetCount())
            app->WriteProfileString(m_section, entry, m_names[size_t(i - 1)]);
        else
            app->WriteProfileString(m_section, entry, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName)
{
    // Without a name, m_pszAppName is left for AfxWinInit to fill. The name is copied, so the
    // caller's text need not outlive the constructor.
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName.c_str();
    }
    // The most recently constructed object becomes the one that AfxGetApp returns.
    theApp = this;
}

CWinApp::~CWinApp()
{
    // The application owns the templates handed to AddDocTemplate, so callers must not delete
    // them.
    for (CDocTemplate* t : m_templates)
        delete t;
    delete m_pRecentFileList;
    // Clears the global only if it still refers to this object, so destroying one application
    // leaves a later one registered.
    if (theApp == this)
        theApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

// An override should call this version, or the recent-file list is not written.
int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return m_nExitCode;
}

int CWinApp::Run()
{
    MSG msg{};
    for (;;) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // Zero means WM_QUIT, whose wParam carries the exit code. An error, -1, must be tested
        // separately, because it would otherwise count as a message to dispatch.
        if (got == 0) {
            m_nExitCode = int(msg.wParam);
            break;
        }
        if (got == -1) {
            m_nExitCode = -1;
            break;
        }
        // A message taken by pre-translation is neither translated nor dispatched, so an
        // accelerator key produces no character as well.
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return ExitInstance();
}

// Offers the message from the innermost window outwards; the first to return TRUE consumes it. A
// message without a window goes straight to the main window.
BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    // The window of the message and the windows above it, then the main window.
    CWnd* main = AfxGetMainWnd();
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(msg))
            return TRUE;
        // The main window has just been asked in this pass, so ending here keeps it from being
        // asked a second time below.
        if (main && h == main->m_hWnd)
            return FALSE;
        // Stops at a top-level window, since GetParent of a popup may return its owner rather than
        // a parent. The main window then still gets its turn in the final return.
        if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return main && ::IsWindow(main->m_hWnd) && main->PreTranslateMessage(msg);
}

BOOL CWinApp::OnIdle(LONG)
{
    return FALSE;
}

// Uses the first registered template only; without a template the result is null. A null path, as
// OnFileNew passes to the template, asks for a new document.
CDocument* CWinApp::OpenDocumentFile(const char* path)
{
    CDocTemplate* t = GetFirstDocTemplate();
    return t ? t->OpenDocumentFile(path) : nullptr;
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Takes ownership of the template; its resources are loaded before it is added to the list.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate) {
        docTemplate->LoadTemplate();
        m_templates.push_back(docTemplate);
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (size_t i = 0; i < m_args.size(); ++i) {
        const std::string& a = m_args[i];
        bool last = i + 1 == m_args.size();
        // A dash makes a flag of anything longer than the dash itself, so a lone "-" stays a plain
        // argument. A slash does so only for the names in knownSlashFlag.
        bool flag = (a.size() > 1 && a[0] == '-') || (a.size() > 1 && a[0] == '/' && knownSlashFlag(a.c_str() + 1));
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, last);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command goes through the message maps first, so that an application's own handler
        // for it replaces the default OnFileNew.
        if (!OnCmdMsg(0xE100 /* new file */, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        // Success is judged by whether a main window now exists, not by what the handler reported.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    // Register and unregister requests end here with FALSE.
    default:
        return FALSE;
    }
}

void CWinApp::OnFileNew()
{
    if (CDocTemplate* t = GetFirstDocTemplate())
        t->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {}

void CWinApp::OnAppExit()
{
    // Sends the close message instead of ending the loop, so the main window can run its usual
    // closing steps first.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::SetRegistryKey(const char* key)
{
    // The text is copied into the object, and m_pszRegistryKey points at that copy.
    m_registryKey = key ? key : "";
    m_pszRegistryKey = m_registryKey.c_str();
    if (!m_pszProfileName)
        m_pszProfileName = m_pszAppName;
}

void CWinApp::SetRegistryKey(UINT id)
{
    CString key;
    key.LoadString(id);
    SetRegistryKey(key);
}

// Replaces an existing list with one read from the profile. Call it after SetRegistryKey, because
// ReadList looks under the path in force at that moment. A maximum of 0 leaves no list, and adding
// or saving then does nothing.
void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (maxMRU > 0) {
        m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", int(maxMRU));
        m_pRecentFileList->ReadList();
    }
}

void CWinApp::AddToRecentFileList(const char* path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

namespace {

// Builds the path below HKEY_CURRENT_USER. Registry key "Vendor", profile "Tool" and section
// "View" give Software\Vendor\Tool\View. Empty parts for the registry key or section are left out
// together with their backslash.
std::string profileKey(const CWinApp& app, const char* section)
{
    std::string key = "Software\\";
    if (app.m_pszRegistryKey && *app.m_pszRegistryKey)
        key += std::string(app.m_pszRegistryKey) + "\\";
    key += app.m_pszProfileName ? app.m_pszProfileName : (app.m_pszAppName ? app.m_pszAppName : "");
    if (section && *section)
        key += std::string("\\") + section;
    return key;
}

} // namespace

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, profileKey(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return UINT(defaultValue);
    DWORD type = 0, value = 0, size = sizeof(value);
    LONG r = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    // A value of another type or size counts as absent and gives the default. A negative number
    // written by WriteProfileInt returns as its unsigned form; converting it to int restores it.
    if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
        return UINT(defaultValue);
    return UINT(value);
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, profileKey(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString(defaultValue);
    DWORD type = 0, size = 0;
    // The first query fetches only type and size; the second reads into a buffer of that size.
    LONG r = ::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
    std::string value;
    if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One byte more than the stored size guarantees a terminator even if the value was saved
        // without one. "abc" stored in 4 bytes gets a 5-byte buffer, and strlen then trims it to
        // 3.
        value.assign(size_t(size) + 1, '\0');
        r = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
        value.resize(std::strlen(value.c_str()));
    }
    ::RegCloseKey(key);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString(defaultValue);
    return CString(value);
}

// On success the caller owns the array and must free it with delete[]. On failure, once both
// pointers are known to be valid, the outputs are null and 0. An empty value counts as a failure.
BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes)
{
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, profileKey(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, size = 0;
    LONG r = ::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && type == REG_BINARY && size > 0) {
        *data = new BYTE[size];
        r = ::RegQueryValueExA(key, entry, nullptr, &type, *data, &size);
        if (r != ERROR_SUCCESS) {
            delete[] *data;
            *data = nullptr;
        } else {
            *bytes = size;
        }
    }
    ::RegCloseKey(key);
    return *data != nullptr;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    HKEY key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, profileKey(*this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    DWORD v = DWORD(value);
    LONG r = ::RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

// Has three modes: a null entry deletes the whole section, a null value deletes one entry, and
// otherwise the text is stored, with its section created if needed.
BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (!entry) {
        return ::RegDeleteKeyA(HKEY_CURRENT_USER, profileKey(*this, section).c_str()) == ERROR_SUCCESS;
    }
    HKEY key;
    if (!value) {
        // Opens rather than creates, so deleting an entry never leaves a new empty section behind.
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, profileKey(*this, section).c_str(), 0, KEY_WRITE, &key) !=
            ERROR_SUCCESS)
            return TRUE; // nothing to remove
        LONG r = ::RegDeleteValueA(key, entry);
        ::RegCloseKey(key);
        // An entry that is already gone counts as deleted, which lets WriteList clear unused slots
        // without a check.
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, profileKey(*this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The stored size includes the terminating zero.
    LONG r = ::RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              DWORD(std::strlen(value) + 1));
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes)
{
    HKEY key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, profileKey(*this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG r = ::RegSetValueExA(key, entry, 0, REG_BINARY, data, bytes);
    ::RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

// A positive code begins a wait, a negative one ends it and 0 shows the cursor again. Two nested
// CWaitCursor objects take the count 0, 1, 2, 1, 0, and the pointer changes only at the first and
// last step.
void CWinApp::DoWaitCursor(int code)
{
    // The busy cursor goes on every window of the program and reaches the screen at once: the
    // work it stands for runs without the message loop. The windows' own cursors stay as they
    // are (a cursor set meanwhile is theirs afterwards), so none keeps the busy one when the
    // pointer has moved on during the work.
    if (code > 0) {
        if (m_nWaitCursorCount++ == 0)
            kaxui::beginBusyPointer();
        return;
    }
    // The count is tested before it is lowered, so a surplus end call cannot make it negative.
    if (code < 0 && m_nWaitCursorCount > 0 && --m_nWaitCursorCount == 0) {
        kaxui::endBusyPointer();
        return;
    }
    if (code == 0 && m_nWaitCursorCount > 0) {
        // Shown again after a window that took it away (a message box).
        kaxui::endBusyPointer();
        // Ending and beginning again leaves the count alone, so the waits in progress still end in
        // step.
        kaxui::beginBusyPointer();
    }
}

// Ties a wait to a scope: the destructor ends what the constructor began, also when an exception
// leaves the scope.
CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}
