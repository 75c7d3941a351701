// The framework's application, frame, view, document and template, message maps, commands,
// menus, accelerators, profile settings and strings, on real windows under the X server.
#include "afxwin.h"
#include "kaxTestFolder.h"
#include "kaxUiToolkit.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/window.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One number keys the string, the menu and the accelerator table registered below, and SetUp hands
// the same number to the document template. Change it in one place only, or the frame comes up
// without its title, menu bar or keys.
constexpr UINT kFrameId = 100;
// The frame maps the whole range kNew to kOpen, 32783 to 32786, to a single handler, so kSaveAs at
// 32785 falls inside it too. Renumbering one of these can move it out of the range.
constexpr UINT kNew = 32783, kOpen = 32786, kSaveAs = 32785, kEditMode = 57612, kMoveMode = 57610;
// kOrphan stands in no message map, so it shows what happens to a command without a handler.
// kViewOnly and kDocOnly have their handler in the view and the document alone, and kBlocked has
// one in the frame that its update handler keeps from running.
constexpr UINT kOrphan = 40001, kViewOnly = 40002, kDocOnly = 40003, kBlocked = 40004;
// This is a message number for ON_MESSAGE, not a command. It lies in the range from WM_APP up,
// which Windows leaves to applications, so it cannot collide with a system message.
constexpr UINT kPrivate = 33976;

// The frame's string is seven fields split at newlines, and the empty ones hold their places. The
// first becomes the window's title; the second, the document's name, is empty, so a new document
// is called Untitled.
const KAX_STRING_RESOURCE kStrings[] = {
    {AFX_IDS_APP_TITLE, "Test Application"},
    {kFrameId, "Frame Title\n\nTstDoc\n\n\nTst.Document\nTst Document"},
};

// The nesting is written flat: MF_POPUP opens a submenu, KAX_MENU_END closes the innermost open
// one, and the last KAX_MENU_END closes the bar itself. Tests address menus and some items by
// position, so a new entry belongs at the end of its menu. The text after a tab only shows a
// shortcut; the accelerator table is what makes the key work.
const KAX_MENU_ITEM kMenu[] = {
    {MF_POPUP, 0, "File(&F)"},
    {0, kNew, "New(&N)...\tCtrl+N"},
    {0, kOpen, "Open(&O)..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, kSaveAs, "Save As...\tCtrl+Shift+S"},
    {0, ID_APP_EXIT, "Exit"},
    {KAX_MENU_END, 0, nullptr},
    {MF_POPUP, 0, "Mode(&M)"},
    {MF_CHECKED, kEditMode, "Edit"},
    {0, kMoveMode, "Move"},
    {KAX_MENU_END, 0, nullptr},
    {MF_POPUP, 0, "Help(&H)"},
    {0, ID_APP_ABOUT, "About"},
    {0, kOrphan, "Nobody"},
    {0, kViewOnly, "View"},
    {0, kDocOnly, "Document"},
    {0, kBlocked, "Blocked\tCtrl+B"},
    {KAX_MENU_END, 0, nullptr},
    {KAX_MENU_END, 0, nullptr},
};

const ACCEL kAccels[] = {
    {FVIRTKEY | FCONTROL, 'N', WORD(kNew)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', WORD(kSaveAs)},
    {FVIRTKEY | FCONTROL, 'B', WORD(kBlocked)},
};

// Dynamic initialisation runs from top to bottom within one source file, so the resources are
// registered before theApp further down is constructed, and before main starts the tests.
const bool registered = [] {
    kaxRegisterStringResources(nullptr, kStrings, int(sizeof(kStrings) / sizeof(kStrings[0])));
    kaxRegisterMenuResource(nullptr, WORD(kFrameId), kMenu);
    // The count is written by hand and must follow the length of kAccels.
    kaxRegisterAcceleratorResource(nullptr, WORD(kFrameId), kAccels, 3);
    return true;
}();

// Handlers append here so that a test can see which of them ran and in what order. SetUp empties
// it, and a test that looks at one step alone clears it again just before that step.
std::vector<std::string> g_log;

// The framework creates the document from its runtime class, as it does the view and the frame,
// which is why the constructors can stay protected.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
protected:
    TestDoc() = default;
    afx_msg void OnDocOnly() { g_log.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND(kDocOnly, &TestDoc::OnDocOnly)
END_MESSAGE_MAP()

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    int initialUpdates = 0;
    std::vector<std::string> dropped;
    std::vector<UINT> keysDown;
    // One plain colour over the whole client area, so that a test can read back a single pixel and
    // know that this method painted it.
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(200, 0, 0));
    }
    void OnInitialUpdate() override
    {
        CView::OnInitialUpdate();
        ++initialUpdates;
    }

protected:
    TestView() = default;
    // Returning -1 makes the creation of the window fail, so a failure of the base class is passed
    // on before anything is logged. Accepting files comes after the base call, when the window
    // exists.
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        if (CView::OnCreate(cs) == -1)
            return -1;
        g_log.push_back("view created");
        DragAcceptFiles(TRUE);
        return 0;
    }
    afx_msg void OnViewOnly() { g_log.push_back("view"); }
    // The close is sent to the frame and not forced, so the frame's OnClose can still refuse it.
    // When it goes through, this view is destroyed along with its frame before the call returns,
    // so nothing that uses the view may follow it.
    afx_msg void OnExit() { GetParentOwner()->SendMessage(WM_CLOSE); }
    afx_msg void OnKeyDown(UINT ch, UINT, UINT) { keysDown.push_back(ch); }
    afx_msg void OnDropFiles(HDROP drop)
    {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT n = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            // There is room for 255 bytes and the terminating zero.
            char name[256];
            ::DragQueryFileA(drop, i, name, sizeof(name));
            dropped.push_back(name);
        }
        ::DragFinish(drop);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_DROPFILES()
    ON_COMMAND(kViewOnly, &TestView::OnViewOnly)
    ON_COMMAND(ID_APP_EXIT, &TestView::OnExit)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    // 0 is the edit mode and 2 the move mode. The update handlers compare against the same two
    // numbers, so exactly one of the two menu items is checked.
    int mode = 0;
    bool controlsEnabled = true;
    std::vector<UINT> fileCommands;
    // A test sets this to false to play a frame that refuses to close.
    bool allowClose = true;

protected:
    TestFrame() = default;
    // The range entry in the message map passes the command's number, which tells apart the
    // commands that share this handler.
    afx_msg void OnFileCommand(UINT id) { fileCommands.push_back(id); }
    afx_msg void OnEditMode() { mode = 0; }
    afx_msg void OnMoveMode() { mode = 2; }
    // The framework calls this before the menu opens, so the check mark is worked out from the
    // mode each time and nobody has to move it when the mode changes.
    afx_msg void OnUpdateEditMode(CCmdUI* ui) { ui->SetCheck(mode == 0); }
    afx_msg void OnUpdateMoveMode(CCmdUI* ui) { ui->SetCheck(mode == 2); }
    // This stays silent as long as the framework asks the update handler first; an entry in the
    // log means that a disabled command was run.
    afx_msg void OnBlocked() { g_log.push_back("blocked ran"); }
    afx_msg void OnUpdateBlocked(CCmdUI* ui) { ui->Enable(FALSE); }
    // The result is an arbitrary number that differs from 0 and 1, so a test can tell that it is
    // this return value which travels back through SendMessage.
    afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM)
    {
        controlsEnabled = wParam != 0;
        return 77;
    }
    // Leaving out the base call swallows WM_CLOSE, and the window stays. The base class is what
    // takes the frame down.
    afx_msg void OnClose()
    {
        if (allowClose)
            CFrameWnd::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_WM_CLOSE()
    ON_COMMAND_RANGE(kNew, kOpen, &TestFrame::OnFileCommand)
    ON_COMMAND(kEditMode, &TestFrame::OnEditMode)
    ON_COMMAND(kMoveMode, &TestFrame::OnMoveMode)
    ON_UPDATE_COMMAND_UI(kEditMode, &TestFrame::OnUpdateEditMode)
    ON_UPDATE_COMMAND_UI(kMoveMode, &TestFrame::OnUpdateMoveMode)
    ON_COMMAND(kBlocked, &TestFrame::OnBlocked)
    ON_UPDATE_COMMAND_UI(kBlocked, &TestFrame::OnUpdateBlocked)
    ON_MESSAGE(kPrivate, &TestFrame::OnPrivate)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    // theApp outlives the single test, so this count carries over from one to the next. Compare it
    // with a value read beforehand, not with zero.
    int abouts = 0;

protected:
    afx_msg void OnAbout() { ++abouts; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &TestApp::OnAbout)
END_MESSAGE_MAP()

TestApp theApp;

// Answers message boxes without a person and counts them.
class AnsweringToolkit : public kaxui::Toolkit {
public:
    int boxes = 0;
    std::string lastText;
    // Returning at once keeps a failure message from waiting for a click that would not come. The
    // caption, flags and button labels are ignored; only the text is kept for the checks.
    int messageBox(wxWindow*, const std::string& text, const std::string&, long, const char* const*) override
    {
        ++boxes;
        lastText = text;
        return wxID_OK;
    }
};

class AfxApp : public testing::Test {
protected:
    void SetUp() override
    {
        // The last argument replaces a value inherited from the shell. This comes before
        // AfxWinInit, so that start-up already sees the test's own store.
        setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
        // Static and writable, because argv takes non-const text and the framework may go on
        // pointing at it after SetUp returns.
        static char prog[] = "/opt/kax/bin/TestProg";
        static char* argv[] = {prog, nullptr};
        ASSERT_TRUE(AfxWinInit(1, argv));
        // The fixture is made anew for each test but theApp is not, so the template is added only
        // the first time. Otherwise every test would add one more template.
        if (!theApp.GetFirstDocTemplate())
            theApp.AddDocTemplate(new CSingleDocTemplate(kFrameId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                                         RUNTIME_CLASS(TestView)));
        // The answering toolkit is a member of the fixture and dies with it. The previous one is
        // remembered here so that TearDown can put it back before that happens.
        before = kaxui::setToolkit(&answers);
        g_log.clear();
    }
    void TearDown() override { kaxui::setToolkit(before); }

    // The one document with its frame and view; fails the test when they cannot be made.
    // A new document's frame on the screen, and the toolkit's menu bar it shows.
    void openOnScreen(wxMenuBar*& shown)
    {
        // A failed ASSERT in a helper returns from that helper only. The wrapper passes the stop
        // on, so that the frame is not used when open could not make it.
        ASSERT_NO_FATAL_FAILURE(open());
        auto* wxframe = dynamic_cast<wxFrame*>(kaxui::clientWidget(frame->m_hWnd)->GetParent());
        ASSERT_NE(wxframe, nullptr);
        shown = wxframe->GetMenuBar();
        ASSERT_NE(shown, nullptr);
        frame->ShowWindow(SW_SHOW);
        // The condition stays false, so this simply runs the event loop for the full 200 ms, which
        // gives the X server time to bring the window up before keys are sent to it.
        kaxui::pumpUntil([] { return false; }, 200);
    }
    // Without a path this makes a new document, otherwise it opens the file. The frame is found as
    // the application's main window and the view as that frame's active one. The results go into
    // members because ASSERT needs a function that returns void.
    void open(const char* path = nullptr)
    {
        doc = theApp.OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        frame = dynamic_cast<TestFrame*>(theApp.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<TestView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
    }

    std::string title() const
    {
        CString t;
        frame->GetWindowText(t);
        return t.str();
    }

    AnsweringToolkit answers;
    kaxui::Toolkit* before = nullptr;
    // Borrowed pointers, null until open fills them. The framework owns these objects, and the
    // tests do not delete them.
    CDocument* doc = nullptr;
    TestFrame* frame = nullptr;
    TestView* view = nullptr;
};

// No fixture is needed, as nothing here touches a window and the string resources are registered
// before main.
TEST(AfxString, Operations)
{
    // After Trim the text is Scene.KaC, nine characters with the dot at index 5, and the cases
    // count from there. Left(99) gives the whole text, and Mid(-3, 2) starts at 0 and gives Sc. A
    // failed LoadString leaves the old text alone, and the 3000 characters check that Format grows
    // its buffer.
    CString s("  Scene.KaC  ");
    s.Trim();
    struct Case {
        std::string got;
        std::string want;
    } cases[] = {
        {s.str(), "Scene.KaC"},
        {s.Left(5).str(), "Scene"},
        {s.Right(3).str(), "KaC"},
        {s.Mid(6).str(), "KaC"},
        {s.Mid(2, 2).str(), "en"},
        {s.Left(99).str(), "Scene.KaC"},
        {s.Mid(-3, 2).str(), "Sc"},
        {std::to_string(s.Find('.')), "5"},
        {std::to_string(s.Find("Ka")), "6"},
        {std::to_string(s.Find('z')), "-1"},
        {std::to_string(s.ReverseFind('e')), "4"},
        {std::to_string(s.Right(3).CompareNoCase("kac")), "0"},
        {CString(s).MakeUpper().str(), "SCENE.KAC"},
        {CString(s).MakeLower().str(), "scene.kac"},
        {[] { CString t("a-b-c"); t.Replace("-", "--"); return t.str(); }(), "a--b--c"},
        {[] { CString t("abc"); t.Insert(1, "XY"); t.Delete(0); return t.str(); }(), "XYbc"},
        {[] { CString t; t.Format("%d|%.2f|%s", 7, 0.5, "x"); return t.str(); }(), "7|0.50|x"},
        {[] { CString t; t.Format("%s", std::string(3000, 'q').c_str()); return std::to_string(t.GetLength()); }(),
         "3000"},
        {[] { CString t; char* b = t.GetBuffer(10); std::strcpy(b, "hi"); t.ReleaseBuffer(); return t.str(); }(), "hi"},
        {[] { CString t; t.LoadString(AFX_IDS_APP_TITLE); return t.str(); }(), "Test Application"},
        {[] { CString t("keep"); return std::string(t.LoadString(4242) ? "loaded" : "") + t.str(); }(), "keep"},
        {(CString("ab") + 'c' + "d" + CString("e")).str(), "abcde"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    // The empty field between the two newlines counts, so index 2 is c. Index 3 lies past the last
    // field and is reported as false.
    CString parts;
    EXPECT_TRUE(AfxExtractSubString(parts, "a\n\nc", 2));
    EXPECT_EQ(parts.str(), "c");
    EXPECT_FALSE(AfxExtractSubString(parts, "a\n\nc", 3));
}

TEST_F(AfxApp, CommandLineKeepsPosixPathsAndQuotesBlanks)
{
    char prog[] = "/usr/bin/Lulospin.exe";
    char flag[] = "-nosplash";
    char path[] = "/home/u/my scenes/a.kac";
    char* argv[] = {prog, flag, path, nullptr};
    // This repeats the start-up of SetUp with other arguments. The program's name loses its folder
    // and its .exe, and the path with a blank is quoted so that it stays one argument.
    ASSERT_TRUE(AfxWinInit(3, argv));
    EXPECT_STREQ(theApp.m_pszExeName, "Lulospin");
    EXPECT_STREQ(theApp.m_lpCmdLine, "-nosplash \"/home/u/my scenes/a.kac\"");
    CCommandLineInfo info;
    // Windows programs take a leading slash for an option as well as a dash. Here it begins a
    // path, so the argument must come out as the file to open.
    theApp.ParseCommandLine(info);
    EXPECT_FALSE(info.m_bShowSplash);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName.str(), "/home/u/my scenes/a.kac");
}

TEST_F(AfxApp, NewDocumentMakesFrameViewAndTitle)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_STREQ(theApp.m_pszAppName, "Test Application");
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    EXPECT_FALSE(view->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(view->GetParentOwner(), frame);
    // The framework finds the pane that fills the frame by this number, so the view must carry it
    // to be resized with the frame.
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"view created"});
    EXPECT_EQ(title(), "Untitled - Frame Title");
    EXPECT_TRUE(frame->IsWindowVisible());
    // The view fills the frame's client area, also after a resize.
    frame->MoveWindow(10, 10, 400, 300);
    CRect fc, vc;
    frame->GetClientRect(&fc);
    view->GetClientRect(&vc);
    EXPECT_EQ(vc.Size(), fc.Size());
    // A second New keeps the one document, frame and view.
    EXPECT_EQ(theApp.OpenDocumentFile(nullptr), doc);
    EXPECT_EQ(theApp.m_pMainWnd, frame);
    // The view is the same object, but it is told about the new document by a second initial
    // update.
    EXPECT_EQ(view->initialUpdates, 2);
    doc->SetTitle("scene.kac");
    EXPECT_EQ(title(), "scene.kac - Frame Title");
}

TEST_F(AfxApp, ViewPaintsThroughMemoryContext)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Invalidate only marks the area as stale; UpdateWindow paints it right away, so the pixel can
    // be read without running a message loop.
    view->Invalidate(FALSE);
    view->UpdateWindow();
    HDC dc = ::GetDC(view->m_hWnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(::GetPixel(dc, 3, 3), RGB(200, 0, 0));
    ::ReleaseDC(view->m_hWnd, dc);
}

TEST_F(AfxApp, CommandsRouteViewDocumentFrameApplication)
{
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        UINT id;
        std::string logged;
    } cases[] = {{kViewOnly, "view"}, {kDocOnly, "doc"}};
    for (const Case& c : cases) {
        g_log.clear();
        // The result of WM_COMMAND is nonzero when some handler took the command. The log then
        // shows that it was the right one, since both ids have a handler in one class only.
        EXPECT_NE(frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0)), 0) << c.id;
        EXPECT_EQ(g_log, std::vector<std::string>{c.logged});
    }
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kOpen, 0));
    // The high word 1 marks a command that comes from an accelerator rather than a menu. It must
    // reach the same handler.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kNew, 1));
    EXPECT_EQ(frame->fileCommands, (std::vector<UINT>{kOpen, kNew}));
    int abouts = theApp.abouts;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APP_ABOUT, 0));
    EXPECT_EQ(theApp.abouts, abouts + 1);
    // Nobody handles it: not handled, nothing breaks.
    EXPECT_EQ(frame->SendMessage(WM_COMMAND, MAKEWPARAM(kOrphan, 0)), 0);
    // A command whose update disables it does not run.
    g_log.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kBlocked, 0));
    EXPECT_TRUE(g_log.empty());
    // A private message through ON_MESSAGE, with its result.
    EXPECT_EQ(frame->SendMessage(kPrivate, 0, 0), 77);
    EXPECT_FALSE(frame->controlsEnabled);
}

TEST_F(AfxApp, MenuBarUpdatesBeforeOpeningAndSendsCommands)
{
    ASSERT_NO_FATAL_FAILURE(open());
    CMenu* bar = frame->GetMenu();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuItemCount(), 3);
    CMenu* mode = bar->GetSubMenu(1);
    CMenu* help = bar->GetSubMenu(2);
    ASSERT_NE(help, nullptr);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kMoveMode, 0));
    // The resource starts with Edit checked, and the command before this line switched to the move
    // mode. The marks swap only if this message makes the frame run its update handlers.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(mode->m_hMenu), MAKELPARAM(1, 0));
    EXPECT_EQ(mode->GetMenuState(kEditMode, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(mode->GetMenuState(kMoveMode, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // No update handler exists for the first four commands, so their state follows from whether a
    // command handler is found along the route: kOrphan has none and is greyed. kBlocked has a
    // handler but is greyed by its update handler.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(help->m_hMenu), MAKELPARAM(2, 0));
    struct Case {
        UINT id;
        bool enabled;
    } cases[] = {{ID_APP_ABOUT, true}, {kOrphan, false}, {kViewOnly, true}, {kDocOnly, true}, {kBlocked, false}};
    for (const Case& c : cases)
        EXPECT_EQ((help->GetMenuState(c.id, MF_BYCOMMAND) & MF_GRAYED) == 0, c.enabled) << c.id;

    // The toolkit's menu bar: opening a menu shows the states the frame set, choosing an item
    // sends its command.
    auto* wxframe = dynamic_cast<wxFrame*>(kaxui::clientWidget(frame->m_hWnd)->GetParent());
    ASSERT_NE(wxframe, nullptr);
    wxMenuBar* shown = wxframe->GetMenuBar();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetMenuCount(), 3u);
    // The title File(&F) loses its whole bracketed mnemonic here, not just the ampersand.
    EXPECT_EQ(shown->GetMenuLabelText(0), "File");
    // Going back to the edit mode makes the expected marks the opposite of those checked above, so
    // stale ones would show.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kEditMode, 0));
    wxMenu* shownMode = shown->GetMenu(1);
    wxMenuEvent opened(wxEVT_MENU_OPEN, 0, shownMode);
    wxframe->GetEventHandler()->ProcessEvent(opened);
    ASSERT_EQ(shownMode->GetMenuItemCount(), 2u);
    EXPECT_TRUE(shownMode->FindItemByPosition(0)->IsChecked());
    EXPECT_FALSE(shownMode->FindItemByPosition(1)->IsChecked());
    wxMenu* shownHelp = shown->GetMenu(2);
    wxMenuEvent helpOpened(wxEVT_MENU_OPEN, 0, shownHelp);
    wxframe->GetEventHandler()->ProcessEvent(helpOpened);
    EXPECT_FALSE(shownHelp->FindItemByPosition(1)->IsEnabled());
    EXPECT_TRUE(shownHelp->FindItemByPosition(0)->IsEnabled());
    // Only the commands the frame checks are drawn with a check box.
    EXPECT_TRUE(shownMode->FindItemByPosition(0)->IsCheckable());
    EXPECT_TRUE(shownMode->FindItemByPosition(1)->IsCheckable());
    for (size_t i = 0; i < shownHelp->GetMenuItemCount(); ++i)
        EXPECT_FALSE(shownHelp->FindItemByPosition(i)->IsCheckable()) << i;
    for (size_t i = 0; i < shown->GetMenu(0)->GetMenuItemCount(); ++i)
        EXPECT_FALSE(shown->GetMenu(0)->FindItemByPosition(i)->IsCheckable()) << i;
    // The item's own toolkit id is used, which need not equal the command's number.
    wxCommandEvent chosen(wxEVT_MENU, shownMode->FindItemByPosition(1)->GetId());
    chosen.SetEventObject(wxframe);
    wxframe->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(frame->mode, 2);
    EXPECT_NE(shown->GetMenu(0)->FindItemByPosition(0)->GetItemLabel().Find("Ctrl+N"), wxNOT_FOUND);
}

extern "C" {
// Functions with C linkage are the same function in whatever namespace they are declared, so these
// two link to GTK without its headers. The int stands for GTK's own boolean type.
void gtk_menu_shell_deactivate(GtkWidget* shell);
int gtk_widget_get_mapped(GtkWidget* widget);
}

void sendKey(HWND h, wxEventType type, int code, bool ctrl, bool shift = false)
{
    wxWindow* w = kaxui::clientWidget(h);
    ASSERT_NE(w, nullptr);
    wxKeyEvent e(type);
    e.SetEventObject(w);
    e.m_keyCode = code;
    e.SetControlDown(ctrl);
    // wxWidgets keeps the raw control key apart from the command modifier on some platforms, so
    // both are set to the same value.
    e.SetRawControlDown(ctrl);
    e.SetShiftDown(shift);
    w->GetEventHandler()->ProcessEvent(e);
}

// F10 opens the first menu of the bar, Alt with a title's mnemonic that title's menu, whichever
// window of the frame has the keys.
TEST_F(AfxApp, F10AndAltWithAMnemonicOpenTheMenuBar)
{
    wxMenuBar* shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(openOnScreen(shown));
    struct Case {
        UINT key;
        bool alt;
        int menu; // -1: none opens
    } const cases[] = {{VK_F10, false, 0}, {'M', true, 1}, {'H', true, 2}, {'Q', true, -1}, {'M', false, -1}};
    // This asks GTK whether the popup is on the screen, which the framework's own menu state would
    // not tell.
    auto mapped = [&](int i) { return gtk_widget_get_mapped(shown->GetMenu(size_t(i))->m_menu) != 0; };
    auto noneMapped = [&] { return !mapped(0) && !mapped(1) && !mapped(2); };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.key);
        // Windows delivers F10 and keys pressed with Alt as system keys, and bit 29 of lParam says
        // that Alt is down. The last case sends M as a plain key, which must open nothing.
        view->SendMessage(c.alt || c.key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN, c.key, c.alt ? (1L << 29) : 0);
        // A menu that opens does so after a few round trips to the X server, which a busy machine
        // may delay; one that must stay closed is given the time a menu would take.
        if (c.menu >= 0)
            kaxui::pumpUntil([&] { return mapped(c.menu); }, 5000);
        else
            kaxui::pumpUntil([] { return false; }, 200);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mapped(i), i == c.menu) << i;
        // Closing the bar's menus and waiting until none is mapped gives the next case a clean
        // start; a menu left open would spoil its result.
        gtk_menu_shell_deactivate(shown->m_widget);
        EXPECT_TRUE(kaxui::pumpUntil(noneMapped, 5000));
    }
}

// A menu opened from the keyboard takes the keys that follow: a letter typed on the X server
// chooses the item that has it after its '&', and the menu closes.
TEST_F(AfxApp, ALetterChoosesTheItemOfAMenuOpenedFromTheKeys)
{
    wxMenuBar* shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(openOnScreen(shown));
    auto fileMapped = [&] { return gtk_widget_get_mapped(shown->GetMenu(0)->m_menu) != 0; };
    struct Case {
        UINT opener;
        bool alt;
        char letter;
        UINT command;
    } const cases[] = {{'F', true, 'o', kOpen}, {VK_F10, false, 'n', kNew}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.letter);
        frame->fileCommands.clear();
        view->SendMessage(WM_SYSKEYDOWN, c.opener, c.alt ? (1L << 29) : 0);
        // This must stop the test on failure, because without an open menu the letter would go to
        // whatever has the focus.
        ASSERT_TRUE(kaxui::pumpUntil(fileMapped, 5000));
        // This types through the X server, so the key takes the path of a real one and reaches the
        // open menu. A message sent to the view would go past the menu.
        wxUIActionSimulator().Char(c.letter);
        EXPECT_TRUE(kaxui::pumpUntil([&] { return !frame->fileCommands.empty(); }, 5000));
        EXPECT_EQ(frame->fileCommands, std::vector<UINT>{c.command});
        // Choosing an item normally closes the menu already; this only cleans up when the letter
        // chose nothing, so that the next case can start.
        if (fileMapped())
            gtk_menu_shell_deactivate(shown->m_widget);
        EXPECT_TRUE(kaxui::pumpUntil([&] { return !fileMapped(); }, 5000));
    }
}

TEST_F(AfxApp, AcceleratorsTurnKeysIntoCommands)
{
    ASSERT_NO_FATAL_FAILURE(open());
    sendKey(view->m_hWnd, wxEVT_KEY_DOWN, 'N', true);
    // Key down and key up are sent as a pair, and exactly one command is expected from the two, so
    // the release must not fire it again.
    sendKey(view->m_hWnd, wxEVT_KEY_UP, 'N', true);
    EXPECT_EQ(frame->fileCommands, std::vector<UINT>{kNew});
    // Modifiers must match exactly; a plain key goes on to the view.
    sendKey(view->m_hWnd, wxEVT_KEY_DOWN, 'N', false);
    sendKey(view->m_hWnd, wxEVT_KEY_UP, 'N', false);
    EXPECT_EQ(frame->fileCommands.size(), 1u);
    EXPECT_EQ(view->keysDown, std::vector<UINT>{'N'});
    // A disabled command's accelerator is swallowed without running it.
    g_log.clear();
    sendKey(view->m_hWnd, wxEVT_KEY_DOWN, 'B', true);
    sendKey(view->m_hWnd, wxEVT_KEY_UP, 'B', true);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(AfxApp, DroppedFilesReachTheView)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(kaxui::dropFiles(view->m_hWnd, {"/tmp/a.kac", "/tmp/b c.kax"}, 5, 5));
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"/tmp/a.kac", "/tmp/b c.kax"}));
    // Only the view called DragAcceptFiles, so the same drop on the frame is refused.
    EXPECT_FALSE(kaxui::dropFiles(frame->m_hWnd, {"/tmp/x"}, 0, 0)); // the frame does not accept them
}

TEST_F(AfxApp, OpeningAFileRecordsItsPathOrReportsTheFailure)
{
    // This sets up the recent-file list with room for four names. It has to exist before a file is
    // opened, or there is nothing to record the path in.
    theApp.LoadStdProfileSettings(4);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(theApp.OpenDocumentFile(kaxtest::TestPath("missing.kac").c_str()), nullptr);
    EXPECT_EQ(answers.boxes, 1);
    EXPECT_NE(answers.lastText.find("missing.kac"), std::string::npos);
    EXPECT_EQ(theApp.m_pMainWnd, frame); // the frame stays
    std::string path = kaxtest::TestPath("scene.kac");
    // The temporary stream closes the file at the end of this statement, so its content is written
    // out before the document opens it.
    std::ofstream(path) << "scene";
    EXPECT_EQ(theApp.OpenDocumentFile(path.c_str()), doc);
    EXPECT_EQ(doc->GetPathName().str(), path);
    EXPECT_EQ(title(), "scene.kac - Frame Title");
    ASSERT_NE(theApp.m_pRecentFileList, nullptr);
    EXPECT_EQ((*theApp.m_pRecentFileList)[0].str(), path);
    // A name given from the working folder is recorded in full, so that the list still names the
    // file when the program next starts elsewhere.
    std::string const home = std::filesystem::current_path().string();
    std::filesystem::current_path(kaxtest::TestFolder());
    std::ofstream("other.kac") << "scene";
    CDocument* opened = theApp.OpenDocumentFile("./other.kac");
    // The working folder belongs to the whole process, so it is put back at once, before the
    // checks.
    std::filesystem::current_path(home);
    EXPECT_EQ(opened, doc);
    std::string const full = kaxtest::TestPath("other.kac");
    EXPECT_EQ(doc->GetPathName().str(), full);
    EXPECT_EQ(title(), "other.kac - Frame Title");
    // Two entries are the two files that opened. The missing one from above left no trace in the
    // list.
    ASSERT_EQ(theApp.m_pRecentFileList->GetCount(), 2);
    EXPECT_EQ((*theApp.m_pRecentFileList)[0].str(), full);
    // A folder that bears a scene's name is no document: refused and told, nothing recorded.
    std::string const folder = kaxtest::TestPath("folder.kac");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(theApp.OpenDocumentFile(folder.c_str()), nullptr);
    EXPECT_EQ(answers.boxes, 2);
    EXPECT_NE(answers.lastText.find("folder.kac"), std::string::npos);
    ASSERT_EQ(theApp.m_pRecentFileList->GetCount(), 2);
    EXPECT_EQ((*theApp.m_pRecentFileList)[0].str(), full);
}

TEST_F(AfxApp, ClosingTheMainFrameEndsTheMessageLoop)
{
    ASSERT_NO_FATAL_FAILURE(open());
    frame->allowClose = false;
    frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(theApp.m_pMainWnd, frame); // vetoed
    frame->allowClose = true;
    // The frame object goes away together with its window, so the handle is saved for the check
    // after the loop.
    HWND hwnd = frame->m_hWnd;
    // The exit command reaches the view, which closes its frame; the loop then ends.
    frame->PostMessage(WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 0));
    EXPECT_EQ(theApp.Run(), 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(AfxApp, ProfileSettingsRoundTripUnderTheRegistryKey)
{
    theApp.SetRegistryKey("Orvel");
    // The default comes back through an unsigned result, so -5 has to be compared as UINT(-5).
    EXPECT_EQ(theApp.GetProfileInt("Dialogs", "Width", -5), UINT(-5));
    EXPECT_EQ(theApp.GetProfileString("Dialogs", "Name", "none").str(), "none");
    EXPECT_TRUE(theApp.WriteProfileInt("Dialogs", "Width", 640));
    EXPECT_TRUE(theApp.WriteProfileString("Dialogs", "Name", "색상"));
    EXPECT_EQ(theApp.GetProfileInt("Dialogs", "Width", 0), 640u);
    EXPECT_EQ(theApp.GetProfileString("Dialogs", "Name").str(), "색상");
    // A value of another type reads as missing.
    EXPECT_EQ(theApp.GetProfileInt("Dialogs", "Name", 3), 3u);
    HKEY key;
    // The full key is built from the registry key, the application's name and the section, which
    // is checked here past the profile functions.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvel\\Test Application\\Dialogs", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    // A null value deletes the entry, so the next read falls back to its default.
    EXPECT_TRUE(theApp.WriteProfileString("Dialogs", "Name", nullptr));
    EXPECT_EQ(theApp.GetProfileString("Dialogs", "Name", "gone").str(), "gone");
    // The recent-file list keeps the newest four, without repeats, across a save and a load.
    theApp.LoadStdProfileSettings(4);
    // After /e the list holds /e, /d, /c, /b, and /a has dropped out. Adding /c again moves it to
    // the front, which gives /c, /e, /d, /b.
    for (const char* p : {"/a", "/b", "/c", "/d", "/e", "/c"})
        theApp.m_pRecentFileList->Add(p);
    theApp.SaveStdProfileSettings();
    theApp.LoadStdProfileSettings(4);
    ASSERT_EQ(theApp.m_pRecentFileList->GetCount(), 4);
    EXPECT_EQ((*theApp.m_pRecentFileList)[0].str(), "/c");
    EXPECT_EQ((*theApp.m_pRecentFileList)[3].str(), "/b");
    // Paths that differ only in case name two files and keep two entries.
    theApp.m_pRecentFileList->Add("/s/Scene.kac");
    theApp.m_pRecentFileList->Add("/s/scene.kac");
    EXPECT_EQ((*theApp.m_pRecentFileList)[0].str(), "/s/scene.kac");
    EXPECT_EQ((*theApp.m_pRecentFileList)[1].str(), "/s/Scene.kac");
    EXPECT_EQ((*theApp.m_pRecentFileList)[2].str(), "/c");
    // theApp is shared with tests that may run later, so the key is taken off again.
    theApp.m_pszRegistryKey = nullptr;
}

} // namespace
