// Menus, popup menus with message-filter hooks, message boxes.
#include "uiTestSupport.h"

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>

#include <string>

#include "uiBoxAnswer.h"

// GTK's menu-shell calls, as a person's pointer would drive them.
extern "C" {
// Declared by hand with C linkage; the signatures must agree with GTK's own, as the compiler has
// nothing here to check them against.
void gtk_menu_shell_select_item(GtkWidget* shell, GtkWidget* item);
void gtk_menu_shell_activate_item(GtkWidget* shell, GtkWidget* item, int forceDeactivate);
void gtk_menu_shell_deactivate(GtkWidget* shell);
int gtk_widget_get_mapped(GtkWidget* widget);
}

namespace {

// Base fixture that just resets the shared record and reaction. Tests make their own menus and
// windows; UiPopup below adds a shown window, a ready menu and a hook.
class UiMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        g_react = nullptr;
    }
    void TearDown() override { g_react = nullptr; }
};

TEST_F(UiMenus, ItemsChecksAndStates)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 10, "Ten"));
    ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More"));
    ASSERT_TRUE(AppendMenuA(sub, MF_STRING | MF_GRAYED, 20, "Twenty"));
    // Before the item with command 10, and at position 1.
    ASSERT_TRUE(InsertMenuA(menu, 10, MF_BYCOMMAND | MF_STRING, 5, "Five"));
    ASSERT_TRUE(InsertMenuA(menu, 1, MF_BYPOSITION | MF_STRING | MF_CHECKED, 6, "Six"));
    // The inserts leave Five, Six, Ten, the separator and More. Five went in before command 10,
    // then at position 0, and Six took position 1 and pushed Ten to 2. The separator counts as an
    // item.
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 0), 5u);
    EXPECT_EQ(GetMenuItemID(menu, 1), 6u);
    EXPECT_EQ(GetMenuItemID(menu, 2), 10u);
    EXPECT_EQ(GetMenuItemID(menu, 4), UINT(-1)); // opens a submenu
    EXPECT_EQ(GetSubMenu(menu, 4), sub);
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);

    // The return value is the state before the change: Six was inserted checked, Five was not.
    EXPECT_EQ(CheckMenuItem(menu, 6, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 0, MF_BYPOSITION | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 5, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // Commands are found in submenus too.
    EXPECT_EQ(EnableMenuItem(menu, 20, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
    EXPECT_EQ(GetMenuState(sub, 20, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // For an item that opens a submenu, the high byte of the state is the number of items inside,
    // here 1 for Twenty.
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION), UINT(MF_POPUP | (1 << 8)));
    // An unknown command gives -1, which cannot be mistaken for an earlier state.
    EXPECT_EQ(CheckMenuItem(menu, 99, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND), -1);

    // The older, shorter item record.
    MENUITEMINFOA mii{};
    mii.cbSize = 44;
    // The mask names the fields that count. MIIM_SUBMENU is set while hSubMenu is still null from
    // the initializer, so this is an ordinary item.
    mii.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    mii.fType = MFT_STRING;
    mii.fState = MFS_DISABLED | MFS_CHECKED;
    mii.wID = 30;
    char label[] = "Thirty";
    mii.dwTypeData = label;
    mii.cch = 6;
    ASSERT_TRUE(InsertMenuItemA(sub, 0, TRUE, &mii));
    EXPECT_EQ(GetMenuItemID(sub, 0), 30u);
    EXPECT_EQ(GetMenuState(sub, 30, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), UINT(MF_GRAYED | MF_CHECKED));
    // The record is otherwise the one just accepted, so the size alone gets it refused.
    mii.cbSize = 12;
    EXPECT_FALSE(InsertMenuItemA(sub, 0, TRUE, &mii));

    // Destroying a menu destroys its submenus; the handles stay dead.
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(sub));
    // Cleared first, so the error read below must come from DestroyMenu.
    SetLastError(0);
    EXPECT_FALSE(DestroyMenu(sub));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(AppendMenuA(menu, MF_STRING, 1, "x"));
    // A new menu does not take over the dead handle, so an old copy of it cannot reach the wrong
    // menu.
    EXPECT_NE(CreatePopupMenu(), menu);
}

TEST_F(UiMenus, ItemWithDeadSubmenuIsRefused)
{
    HMENU menu = CreatePopupMenu();
    HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), "x"));
    // The refused append leaves the menu as it was, with no half-made item.
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    DestroyMenu(menu);
}

// ---------------------------------------------------------------------------------------------
// Popup menus

struct Selection {
    WPARAM wParam;
    HMENU menu;
};
// Globals, because a hook procedure is a plain function and has no way to carry a test's own data.
// UiPopup resets them for each test.
std::vector<Selection> g_selections;
HHOOK g_hook = nullptr;
int g_otherMessages = 0;

// Keeps a copy of each menu selection and returns 1, which means handled: the message goes no
// further and the owner never gets it. Anything else is handed to the next hook.
LRESULT CALLBACK menuFilter(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_MENU && msg->message == WM_MENUSELECT) {
        g_selections.push_back({msg->wParam, reinterpret_cast<HMENU>(msg->lParam)});
        return 1;
    }
    ++g_otherMessages;
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Finds the GTK widget behind the first item with this label, or null. It looks in the given menu
// only, not in submenus, so callers fetch the right menu with wxSubMenu first.
GtkWidget* gtkItem(wxMenu* menu, const char* label)
{
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetItemLabelText() == label)
            return item->GetMenuItem();
    return nullptr;
}

// Null both when no item has the label and when the item found does not open a submenu.
wxMenu* wxSubMenu(wxMenu* menu, const char* label)
{
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetItemLabelText() == label)
            return item->GetSubMenu();
    return nullptr;
}

// What a person does with the open menu, from a timer: highlight items, then choose one (or
// close the menu when choose is null).
struct Script {
    std::vector<std::pair<std::string, std::string>> highlight; // (submenu label or "", item label)
    // Label of the submenu that holds the item to choose; empty when it is in the top menu.
    std::string submenu;
    std::string choose;
};
Script g_script;
// Tells a menu that was really driven from one that closed before the script got to it; track
// repeats on that ground.
bool g_scriptRan = false;

// Timer callback that plays g_script. It has to come from a timer because TrackPopupMenuEx does
// not return to the test until the menu is closed; track starts the timer just before opening.
void CALLBACK runScript(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    wxMenu* top = kaxui::trackedMenu();
    if (!top || !gtk_widget_get_mapped(top->m_menu))
        return; // not on screen yet: try again on the next tick
    // Stopped before anything is done to the menu, so that a later tick cannot play the script a
    // second time.
    KillTimer(hwnd, id);
    g_scriptRan = true;
    for (auto& [sub, label] : g_script.highlight) {
        wxMenu* m = sub.empty() ? top : wxSubMenu(top, sub.c_str());
        // A label that is not there is passed over; the mistake then shows up as a missing
        // selection in the test.
        GtkWidget* item = m ? gtkItem(m, label.c_str()) : nullptr;
        if (item)
            gtk_menu_shell_select_item(m->m_menu, item);
    }
    if (!g_script.choose.empty()) {
        wxMenu* m = g_script.submenu.empty() ? top : wxSubMenu(top, g_script.submenu.c_str());
        if (GtkWidget* item = m ? gtkItem(m, g_script.choose.c_str()) : nullptr) {
            gtk_menu_shell_select_item(m->m_menu, item);
            // TRUE makes GTK close the menu along with activating the item, which lets
            // TrackPopupMenuEx return.
            gtk_menu_shell_activate_item(m->m_menu, item, TRUE);
        }
    }
    // Whatever happened inside, the menu is gone afterwards.
    gtk_menu_shell_deactivate(top->m_menu);
}

// Adds a shown window, the menu One, separator, Three, Sub with its two inner items, and the
// filter hook. By position these are 0 to 3. Id 1 occurs in both menus on purpose: tests tell the
// two apart by the menu handle.
class UiPopup : public UiMenus {
protected:
    void SetUp() override
    {
        UiMenus::SetUp();
        window = makeTopLevel(200, 150);
        ASSERT_NE(window, nullptr);
        MoveWindow(window, 50, 50, 200, 150, FALSE);
        ShowWindow(window, SW_SHOW);
        // The first paint shows that the window is really up before a menu is opened over it.
        ASSERT_TRUE(pumpUntil([&] { return !messagesOf(window, WM_PAINT).empty(); }));
        menu = CreatePopupMenu();
        sub = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 1, "One");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, 3, "Three");
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
        AppendMenuA(sub, MF_STRING, 1, "Inner one"); // the same id as the outer "One"
        AppendMenuA(sub, MF_STRING, 2, "Inner two");
        g_selections.clear();
        g_otherMessages = 0;
        g_scriptRan = false;
        g_hook = SetWindowsHookExA(WH_MSGFILTER, menuFilter, nullptr, GetCurrentThreadId());
        ASSERT_NE(g_hook, nullptr);
        // Last step, so that messages from showing the window are not taken for those of a menu.
        g_messages.clear();
    }
    void TearDown() override
    {
        UnhookWindowsHookEx(g_hook);
        // Takes sub with it, as sub hangs in this menu.
        DestroyMenu(menu);
        DestroyWindow(window);
        UiMenus::TearDown();
    }
    // Opens the menu and lets the script drive it, returning what TrackPopupMenuEx gave on the
    // last try. Good for one call per test: g_scriptRan stays set, so a second call would skip the
    // loop and return FALSE.
    BOOL track(UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON)
    {
        POINT p{20, 20};
        ClientToScreen(window, &p);
        BOOL r = FALSE;
        // Tests in other processes share the X server: when one of them holds the pointer, the
        // menu cannot take it and closes at once. A person would click again; so do we.
        for (int attempt = 0; attempt < 10 && !g_scriptRan; ++attempt) {
            // Each try starts with empty records, so a menu that closed at once leaves nothing
            // behind to be counted.
            g_selections.clear();
            g_messages.clear();
            SetTimer(window, 77, 50, runScript);
            r = TrackPopupMenuEx(menu, flags, p.x, p.y, window, nullptr);
            // The menu may have closed before the script ran, and then the timer is still going.
            KillTimer(window, 77);
            if (!g_scriptRan)
                pumpFor(100);
        }
        return r;
    }
    HWND window = nullptr;
    HMENU menu = nullptr;
    HMENU sub = nullptr;
};

TEST_F(UiPopup, ChoiceIsReportedToTheHookAndReturned)
{
    g_script = {{{"", "One"}, {"", "Three"}}, "", "Three"};
    EXPECT_EQ(track(), 3);
    EXPECT_TRUE(g_scriptRan);
    ASSERT_GE(g_selections.size(), 2u);
    // The last highlighted item names its id and its menu, then the close is reported.
    bool sawOne = false, sawThree = false;
    // Searches the whole list, since highlighting and choosing may report the same item more than
    // once.
    for (const Selection& s : g_selections) {
        if (LOWORD(s.wParam) == 1 && s.menu == menu)
            sawOne = true;
        if (LOWORD(s.wParam) == 3 && s.menu == menu && (HIWORD(s.wParam) & MF_HILITE))
            sawThree = true;
    }
    EXPECT_TRUE(sawOne);
    EXPECT_TRUE(sawThree);
    // Flags 0xFFFF with a null menu are how Windows reports that the menu has closed.
    EXPECT_EQ(HIWORD(g_selections.back().wParam), 0xFFFF);
    EXPECT_EQ(g_selections.back().menu, nullptr);
    // The hook took every WM_MENUSELECT: none reached the window.
    EXPECT_TRUE(messagesOf(window, WM_MENUSELECT).empty());
    EXPECT_FALSE(messagesOf(window, WM_INITMENUPOPUP).empty());
}

TEST_F(UiPopup, SubmenuItemIsReportedWithItsOwnMenu)
{
    g_script = {{{"", "Sub"}, {"Sub", "Inner one"}}, "Sub", "Inner one"};
    // The outer One has id 1 as well, so the result alone does not show which item was chosen;
    // sawInner below does.
    EXPECT_EQ(track(), 1);
    bool sawSubItem = false, sawInner = false;
    // The 3 expected for Sub is its position, yet it is also the id of Three. MF_POPUP tells which
    // of the two is meant.
    for (const Selection& s : g_selections) {
        // The item that opens the submenu: its position, with MF_POPUP.
        if (s.menu == menu && LOWORD(s.wParam) == 3 && (HIWORD(s.wParam) & MF_POPUP))
            sawSubItem = true;
        if (s.menu == sub && LOWORD(s.wParam) == 1)
            sawInner = true;
    }
    EXPECT_TRUE(sawSubItem);
    EXPECT_TRUE(sawInner);
}

TEST_F(UiPopup, ClosedWithoutChoiceReturnsZero)
{
    // An empty choose makes runScript highlight One and then just shut the menu.
    g_script = {{{"", "One"}}, "", ""};
    EXPECT_EQ(track(), 0);
    EXPECT_TRUE(g_scriptRan);
    ASSERT_FALSE(g_selections.empty());
    EXPECT_EQ(HIWORD(g_selections.back().wParam), 0xFFFF);
}

TEST_F(UiPopup, WithoutReturnCommandTheOwnerGetsWmCommand)
{
    g_script = {{}, "", "One"};
    // Without TPM_RETURNCMD the result only says that it worked. The chosen id comes separately as
    // WM_COMMAND, which is waited for as it need not have arrived yet.
    EXPECT_EQ(track(TPM_RIGHTBUTTON), TRUE);
    ASSERT_TRUE(pumpUntil([&] { return !messagesOf(window, WM_COMMAND).empty(); }));
    EXPECT_EQ(LOWORD(messagesOf(window, WM_COMMAND)[0].wParam), 1);
}

TEST_F(UiPopup, WithoutHookTheOwnerHearsTheSelection)
{
    UnhookWindowsHookEx(g_hook);
    // Left null so that TearDown does not hand in a hook that is already gone.
    g_hook = nullptr;
    g_script = {{{"", "Three"}}, "", "Three"};
    EXPECT_EQ(track(), 3);
    auto selects = messagesOf(window, WM_MENUSELECT);
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(HIWORD(selects.back().wParam), 0xFFFF);
    // Shows that the filter was really out of the way and did not see the selections as well.
    EXPECT_TRUE(g_selections.empty());
}

// Puts a function in place of the on-screen popup. It runs where the menu would be open, so a test
// can act from inside TrackPopupMenuEx with no pointer or timer.
struct ScriptedToolkit : kaxui::Toolkit {
    std::function<int(wxMenu&)> run;
    int popupMenu(wxWindow*, wxMenu& menu, int, int) override { return run(menu); }
};

TEST_F(UiPopup, OnlyOneMenuAtATimeAndBadArguments)
{
    ScriptedToolkit scripted;
    // Starts TRUE, so the check below also fails if the inner call is never made.
    BOOL nested = TRUE;
    scripted.run = [&](wxMenu&) {
        POINT p{0, 0};
        nested = TrackPopupMenuEx(menu, TPM_RETURNCMD, p.x, p.y, window, nullptr);
        // Reported to the caller as no choice: the outer call returns 0.
        return -1;
    };
    kaxui::Toolkit* before = kaxui::setToolkit(&scripted);
    POINT p{5, 5};
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, p.x, p.y, window, nullptr), 0);
    EXPECT_FALSE(nested);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_POPUP_ALREADY_ACTIVE));
    // scripted lives on this stack, so the earlier toolkit must be back before the test ends.
    kaxui::setToolkit(before);

    // Three more refusals, now with the real toolkit in place: no owner window, a menu without
    // items, and a destroyed menu.
    EXPECT_FALSE(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr, nullptr));
    HMENU empty = CreatePopupMenu();
    EXPECT_FALSE(TrackPopupMenuEx(empty, TPM_RETURNCMD, 0, 0, window, nullptr));
    DestroyMenu(empty);
    EXPECT_FALSE(TrackPopupMenuEx(empty, TPM_RETURNCMD, 0, 0, window, nullptr));
}

TEST_F(UiMenus, HookChainOrderAndUnhook)
{
    // Static, because a lambda can serve as a hook procedure only if it captures nothing.
    static std::vector<int> order;
    static HHOOK first = nullptr, second = nullptr;
    order.clear();
    first = SetWindowsHookExA(
        WH_MSGFILTER,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            order.push_back(1);
            return CallNextHookEx(first, code, wp, lp);
        },
        nullptr, 0);
    second = SetWindowsHookExA(
        WH_MSGFILTER,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            order.push_back(2);
            return CallNextHookEx(second, code, wp, lp);
        },
        nullptr, 0);
    MSG m{};
    // Both hooks pass the call on, so it runs off the end of the chain and comes back as not
    // handled.
    EXPECT_FALSE(CallMsgFilterA(&m, MSGF_MENU));
    EXPECT_EQ(order, (std::vector<int>{2, 1})); // newest first
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    EXPECT_FALSE(UnhookWindowsHookEx(second));
    order.clear();
    CallMsgFilterA(&m, MSGF_MENU);
    EXPECT_EQ(order, (std::vector<int>{1}));
    UnhookWindowsHookEx(first);
    // 99 is not a hook type, so no hook is made.
    EXPECT_EQ(SetWindowsHookExA(99, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HOOK_FILTER));
}

// ---------------------------------------------------------------------------------------------
// Message boxes

int g_dialogAnswer = wxID_OK;
// Ends the first modal dialog it finds with g_dialogAnswer. When none is open yet it leaves the
// timer running and looks again on the next tick. The timer is stopped before EndModal, so one
// SetTimer closes one box.
void CALLBACK closeDialog(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal()) {
            KillTimer(hwnd, id);
            dialog->EndModal(g_dialogAnswer);
            return;
        }
    }
}

TEST_F(UiMenus, MessageBoxIsClosedFromATimer)
{
    HWND w = makeTopLevel();
    g_dialogAnswer = wxID_NO;
    // Started before the box, since MessageBoxA does not return until the box has been answered.
    SetTimer(w, 3, 50, closeDialog);
    EXPECT_EQ(MessageBoxA(w, "Save the scene?", "Lulospin", MB_YESNO | MB_ICONQUESTION), IDNO);
    g_dialogAnswer = wxID_OK;
    SetTimer(w, 3, 50, closeDialog);
    EXPECT_EQ(MessageBoxA(nullptr, "Done", nullptr, MB_OK), IDOK);
    DestroyWindow(w);
    // No timer is set this time: a dead owner must give 0 straight away, without a box that nobody
    // would close.
    EXPECT_EQ(MessageBoxA(w, "dead owner", "x", MB_OK), 0);
}

TEST_F(UiMenus, MessageBoxAnswersFollowTheButtons)
{
    // Shows no box: it hands back a preset answer and keeps the style it was given, so the
    // translation in both directions can be checked.
    struct Answering : kaxui::Toolkit {
        int answer = 0;
        long style = 0;
        int messageBox(wxWindow*, const std::string&, const std::string&, long s, const char* const*) override
        {
            style = s;
            return answer;
        }
    } answering;
    kaxui::Toolkit* before = kaxui::setToolkit(&answering);
    makeTopLevel(10, 10); // starts the toolkit
    struct Case {
        UINT type;
        int answer;
        int expected;
    };
    // The toolkit answers in terms of yes, no, ok and cancel, so other buttons borrow these: Abort
    // is yes, Retry is no and Ignore is cancel. With Retry and Cancel, however, Retry is ok. A
    // plain OK box gives IDOK even when cancelled.
    const Case cases[] = {
        {MB_OK, wxID_OK, IDOK},           {MB_OK, wxID_CANCEL, IDOK},          {MB_OKCANCEL, wxID_CANCEL, IDCANCEL},
        {MB_YESNO, wxID_YES, IDYES},      {MB_YESNOCANCEL, wxID_CANCEL, IDCANCEL},
        {MB_RETRYCANCEL, wxID_OK, IDRETRY}, {MB_ABORTRETRYIGNORE, wxID_YES, IDABORT},
        {MB_ABORTRETRYIGNORE, wxID_NO, IDRETRY}, {MB_ABORTRETRYIGNORE, wxID_CANCEL, IDIGNORE},
    };
    for (const Case& c : cases) {
        answering.answer = c.answer;
        EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.expected) << c.type;
    }
    MessageBoxA(nullptr, "t", "c", MB_OK | MB_ICONERROR);
    EXPECT_TRUE(answering.style & wxICON_ERROR);
    // answering is a local, so it must be taken out before it goes.
    kaxui::setToolkit(before);
}

// The toolkit's own box under a window manager, answered as a person does: a box put away with
// Escape or its close button answers Cancel where it has one and No where it asks Yes or No
// (the toolkit alone would take Yes for it), never Yes or OK to a question.
TEST_F(UiMenus, AMessageBoxPutAwayAnswersNoOrCancel)
{
    kaxtest::WindowManager manager;
    ASSERT_TRUE(kaxtest::WindowManager::Running()) << "openbox did not start";
    HWND w = makeTopLevel(300, 200);
    ShowWindow(w, SW_SHOW);
    using kaxtest::BoxAnswer;
    struct Case {
        UINT type;
        BoxAnswer::Action action;
        int expected;
    };
    // An OK box has neither Cancel nor No, so closing it still gives IDOK.
    const Case cases[] = {
        {MB_YESNO, BoxAnswer::Escape, IDNO},          {MB_YESNO, BoxAnswer::Close, IDNO},
        {MB_YESNO, BoxAnswer::No, IDNO},              {MB_YESNO, BoxAnswer::Yes, IDYES},
        {MB_YESNOCANCEL, BoxAnswer::Escape, IDCANCEL}, {MB_YESNOCANCEL, BoxAnswer::Close, IDCANCEL},
        {MB_OKCANCEL, BoxAnswer::Escape, IDCANCEL},   {MB_OKCANCEL, BoxAnswer::Close, IDCANCEL},
        {MB_RETRYCANCEL, BoxAnswer::Escape, IDCANCEL}, {MB_OK, BoxAnswer::Close, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + BoxAnswer::Name(c.action));
        // Has to exist before the box opens, because MessageBoxA holds this thread until there is
        // an answer. Each case gets a new one.
        BoxAnswer answer(c.action);
        EXPECT_EQ(MessageBoxA(w, "Replace the file?", "Lulospin", c.type | MB_ICONWARNING), c.expected);
        // Makes sure the result came from the scripted action and not from a box that ended by
        // itself.
        EXPECT_TRUE(answer.Answered());
    }
    DestroyWindow(w);
}

} // namespace
