// A kernel window on a real window in a frame, under the X server the suite runs on: the scene it
// shows, mouse messages that pick and turn the camera, the redraw timer, and a popup menu whose
// entry is chosen the way a person would, from a timer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <wx/menu.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCommonSceneBox.h"
#include "kaxDraw.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxPopupMenu.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxStringTable.h"
#include "kaxTextBufferIO.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleView.h"
#include "kaxUiToolkit.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWin32Cursors.h"
#include "kaxWin32Window.h"
#include "windows.h"

extern "C" {
void gtk_menu_shell_select_item(GtkWidget *shell, GtkWidget *item);
void gtk_menu_shell_activate_item(GtkWidget *shell, GtkWidget *item, int forceDeactivate);
void gtk_menu_shell_deactivate(GtkWidget *shell);
int gtk_widget_get_mapped(GtkWidget *widget);
}

namespace {

constexpr int kSize = 200;
kaxWin32CoreKernel *g_kernel = nullptr;
int g_paints = 0;

// A view's window procedure hands every message to its kernel, as a host does.
LRESULT ToKernel(kaxWin32CoreKernel *kernel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    if (kernel && kernel->SendSystemEvent(&msg))
        return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        ++g_paints;
    return ToKernel(g_kernel, hwnd, message, wParam, lParam);
}

// The view of a second kernel of the process.
kaxWin32CoreKernel *g_otherKernel = nullptr;
LRESULT CALLBACK OtherViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToKernel(g_otherKernel, hwnd, message, wParam, lParam);
}

// The popup entry chosen from a timer once the menu is on screen: an entry of the menu itself, or
// of the submenu under g_chooseIn (its entry is highlighted first, which opens the submenu).
std::string g_choose, g_chooseIn;
std::vector<std::string> g_shown; // the labels the menu showed
wxMenuItem *FindItem(wxMenu *menu, std::string const &label)
{
    for (wxMenuItem *item : menu->GetMenuItems())
        if (item->GetItemLabelText() == label.c_str())
            return item;
    return nullptr;
}
void CALLBACK ChooseFromMenu(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    wxMenu *top = kaxui::trackedMenu();
    if (!top || !gtk_widget_get_mapped(top->m_menu))
        return;
    KillTimer(hwnd, id);
    g_shown.clear();
    for (wxMenuItem *item : top->GetMenuItems())
        g_shown.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().ToStdString());
    wxMenu *menu = top;
    if (!g_chooseIn.empty()) {
        wxMenuItem *opener = FindItem(top, g_chooseIn);
        menu = opener ? opener->GetSubMenu() : nullptr;
        if (menu)
            gtk_menu_shell_select_item(top->m_menu, opener->GetMenuItem());
    }
    if (wxMenuItem *item = menu ? FindItem(menu, g_choose) : nullptr) {
        gtk_menu_shell_select_item(menu->m_menu, item->GetMenuItem());
        gtk_menu_shell_activate_item(menu->m_menu, item->GetMenuItem(), TRUE);
    }
    gtk_menu_shell_deactivate(top->m_menu);
}

struct MenuHandler : kaxHandler {
    std::vector<unsigned long> chosen;

protected:
    bool onDispatch(kaxEvent const &e) override
    {
        if (e.GetType() != kaxEvent::POPUP_MENU)
            return false;
        chosen.push_back(static_cast<kaxPopupMenuEvent const &>(e).GetMenuID());
        return true;
    }
};
MenuHandler *g_menuHandler = nullptr;

void AddEntries(kaxPopupMenu &menu, int, int, bool &proceed)
{
    menu.Append(StrPtr("Front"), 11, g_menuHandler);
    menu.Append(StrPtr("Back"), 12, g_menuHandler);
    proceed = false;
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kaxui::ensureToolkit())
            GTEST_SKIP() << "no display";
        WNDCLASSA cls{};
        cls.lpfnWndProc = &ViewProc;
        cls.lpszClassName = "KaxKernelView";
        RegisterClassA(&cls);
        frame = CreateWindowExA(0, "KaxKernelView", "frame", WS_OVERLAPPEDWINDOW, 40, 40, kSize + 40, kSize + 60,
                                nullptr, nullptr, nullptr, nullptr);
        view = CreateWindowExA(0, "KaxKernelView", "view", WS_CHILD | WS_VISIBLE, 0, 0, kSize, kSize, frame,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        kernel = std::make_unique<kaxWin32CoreKernel>();
        g_kernel = kernel.get();
        window = kernel->CreateIBWindow(view);
        ASSERT_NE(window, nullptr);
        scene = new kaxCommonSceneBox(kernel.get());
        scene->Initialize();
        kernel->SetRoot(scene);
        window->SetScene(scene);
        kaxBoolean off(false);
        for (StrPtr const *name : {&kaxSceneSlot::DisplayGrid, &kaxSceneSlot::DisplayGlobalAxis,
                                   &kaxSceneSlot::DisplayEyeCenter, &kaxSceneSlot::DisplayLocalAxis})
            scene->Set(*name, &off);
        kaxColor red(1, 0, 0, 1), blue(0, 0, 1, 1);
        scene->Set(kaxSceneSlot::UpperBackgroundColor, &red);
        scene->Set(kaxSceneSlot::LowerBackgroundColor, &blue);
        kadMatrix44 camera(1.0f);
        camera.LocalTranslate(kadVector3(0, 0, -8));
        scene->SetLookatMatrix(camera);
        cube = Add(CreateCube(), kadVector3(0, 0, 0));
        Add(CreateOrb(16), kadVector3(2.5f, 0, 0));
        ShowWindow(frame, SW_SHOW);
        ASSERT_TRUE(kaxui::pumpUntil([] { return g_paints > 0; }, 10000));
    }
    void TearDown() override
    {
        kernel.reset();
        g_kernel = nullptr;
        if (frame)
            DestroyWindow(frame);
        if (otherFrame)
            DestroyWindow(otherFrame);
    }
    kaxSimpleBox *Add(kaxShape *shape, kadVector3 const &at)
    {
        kaxSimpleBox *box = kernel->CreateBoxInstance(StrPtr("SimpleBox"));
        box->SetShape(shape);
        box->RefView()->SetColor(1, 1, 1, 1);
        box->Compose(scene);
        box->GlobalMove(at);
        return box;
    }
    LRESULT Send(UINT message, WPARAM keys, int x, int y)
    {
        return SendMessageA(view, message, keys, MAKELPARAM(x, y));
    }

    std::unique_ptr<kaxWin32CoreKernel> kernel;
    HWND frame = nullptr;
    HWND view = nullptr;
    HWND otherFrame = nullptr;
    kaxWindow *window = nullptr;
    kaxCommonSceneBox *scene = nullptr;
    kaxSimpleBox *cube = nullptr;
};

} // namespace

TEST_F(RealWindow, TheSceneShowsWhatCameraAndLightsSay)
{
    // Draw a frame into the window's own context and read it back before any swap.
    ASSERT_TRUE(window->Attach(nullptr, false));
    {
        kaxDraw draw(window);
        draw.SetKernel(kernel.get());
        draw.Draw();
    }
    glFinish();
    std::uint8_t top[4] = {}, bottom[4] = {}, middle[4] = {};
    glReadPixels(2, kSize - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
    window->Detach();
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 50);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 50);
    EXPECT_EQ(middle[0], middle[1]); // the white cube lit in grey
    EXPECT_GT(middle[0], 100);
}

// A second window of the kernel shares the first one's display lists: both draw the scene alike
// from the shapes' kept drawings, and a shape's change shows in both, whichever draws first.
TEST_F(RealWindow, WindowsOfOneKernelDrawTheSameFromSharedLists)
{
    otherFrame = CreateWindowExA(0, "KaxKernelView", "other", WS_OVERLAPPEDWINDOW, 320, 40, kSize + 40, kSize + 60,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND otherView = CreateWindowExA(0, "KaxKernelView", "other view", WS_CHILD | WS_VISIBLE, 0, 0, kSize, kSize,
                                     otherFrame, nullptr, nullptr, nullptr);
    ASSERT_NE(otherView, nullptr);
    kaxWindow *other = kernel->CreateIBWindow(otherView);
    ASSERT_NE(other, nullptr);
    other->SetScene(scene);
    int const painted = g_paints;
    ShowWindow(otherFrame, SW_SHOW);
    ASSERT_TRUE(kaxui::pumpUntil([painted] { return g_paints > painted; }, 10000));

    auto middle = [&](kaxWindow *w) {
        std::array<std::uint8_t, 4> p{};
        EXPECT_TRUE(w->Attach(nullptr, false));
        {
            kaxDraw draw(w);
            draw.SetKernel(kernel.get());
            draw.Draw();
        }
        glFinish();
        glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        w->Detach();
        return p;
    };
    auto const first = middle(window);
    EXPECT_GT(first[0], 100);
    EXPECT_EQ(middle(other), first);
    EXPECT_EQ(middle(window), first);

    cube->RefView()->SetColor(0, 1, 0, 1);
    auto const changed = middle(other);
    EXPECT_GT(changed[1], 100);
    EXPECT_LT(changed[0], 50);
    EXPECT_EQ(middle(window), changed);
}

TEST_F(RealWindow, MouseMessagesPickAndTurnTheCamera)
{
    // A plain move over the cube gives it the focus through a pick in the real window.
    // Over a box the kernel shows its own pointing hand, elsewhere the arrow.
    Send(WM_MOUSEMOVE, 0, kSize / 2, kSize / 2);
    EXPECT_EQ(kernel->RefFocus(), cube);
    HCURSOR const hand = LoadCursorA(kaxKernelInstance(), MAKEINTRESOURCE(105));
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand, LoadCursorA(nullptr, IDC_HAND));
    EXPECT_EQ(GetCursor(), hand);
    kaxPickElement const face = kernel->RefPickManager().Pickup(kSize / 2, kSize / 2, KAX_PICK_FACE);
    EXPECT_EQ(face.GetPickMode(), KAX_PICK_FACE);
    // Dragging the box shows the grabbing hand.
    bool const boxEvents = kernel->GetValidBoxEvent();
    kernel->SetValidBoxEvent(true);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, kSize / 2, kSize / 2);
    HCURSOR const grab = LoadCursorA(kaxKernelInstance(), MAKEINTRESOURCE(101));
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(GetCursor(), grab);
    Send(WM_LBUTTONUP, 0, kSize / 2, kSize / 2);
    kernel->SetValidBoxEvent(boxEvents);
    Send(WM_MOUSEMOVE, 0, 10, 10);
    EXPECT_EQ(kernel->RefFocus(), nullptr);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));

    // A left drag over the background turns the camera without roll: 50 of 100 pixels, 90 degrees.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 10, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 60, 100);
    Send(WM_LBUTTONUP, 0, 60, 100);
    kadVector3 ahead(0, 0, -1);
    scene->GetLookatMatrix().GetInvert().Rotate(ahead);
    EXPECT_NEAR(ahead.X(), 1.0f, 1e-3f);
    EXPECT_NEAR(ahead.Z(), 0.0f, 1e-3f);

    // Control with the left button zooms: 10 pixels down, 10 x 0.005 of the 8 units further away.
    scene->InitializeLookat();
    kadMatrix44 camera(1.0f);
    camera.LocalTranslate(kadVector3(0, 0, -8));
    scene->SetLookatMatrix(camera);
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 10, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 10, 110);
    Send(WM_LBUTTONUP, MK_CONTROL, 10, 110);
    EXPECT_NEAR(scene->GetLookatMatrix().GetVector().Z(), -8.4f, 1e-4f);
}

TEST_F(RealWindow, TheRedrawTimerRedraws)
{
    kernel->SetSmoothAnimeMode(true);
    int const before = g_paints;
    kernel->Redraw();
    EXPECT_TRUE(kernel->IsRedrawPending());
    EXPECT_TRUE(kaxui::pumpUntil([&] { return !kernel->IsRedrawPending() && g_paints > before; }, 5000));
    kernel->SetSmoothAnimeMode(false);
}

TEST_F(RealWindow, ARightReleaseShowsThePopupAndTheChoiceReachesItsHandler)
{
    MenuHandler handler;
    g_menuHandler = &handler;
    kernel->SetAppPopupFunc(&AddEntries);
    g_choose = "Back";
    SetTimer(view, 901, 50, &ChooseFromMenu);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 10, 10);
    Send(WM_RBUTTONUP, 0, 10, 10);
    ASSERT_EQ(handler.chosen.size(), 1u);
    EXPECT_EQ(handler.chosen[0], 12u);
    g_menuHandler = nullptr;
}

namespace {

// While one menu is tracked, a second one asked to pop is refused; its own items are made first,
// as for any popup, so the refusal comes from the tracked menu alone.
struct NestedPopup {
    kaxWindow *window = nullptr;
    int result = -1;
    int items = -1;
} g_nested;

void CALLBACK PopAnotherWhileTracked(HWND hwnd, UINT msg, UINT_PTR id, DWORD time)
{
    wxMenu *top = kaxui::trackedMenu();
    if (!top || !gtk_widget_get_mapped(top->m_menu))
        return;
    kaxPopupMenu other(g_nested.window);
    other.Append(StrPtr("A"), 41, g_menuHandler);
    other.Append(StrPtr("B"), 42, g_menuHandler, nullptr, true, false, false);
    other.Append(StrPtr("C"), 43, g_menuHandler);
    g_nested.result = other.Popup(5, 5);
    g_nested.items = GetMenuItemCount(static_cast<HMENU>(other.RefPopupMenu()));
    ChooseFromMenu(hwnd, msg, id, time);
}

} // namespace

TEST_F(RealWindow, APopupWhileAnotherIsTrackedIsRefusedAfterItsItemsAreMade)
{
    MenuHandler handler;
    g_menuHandler = &handler;
    g_nested = NestedPopup{window};
    kernel->SetAppPopupFunc(&AddEntries);
    g_choose = "Front";
    SetTimer(view, 901, 50, &PopAnotherWhileTracked);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 10, 10);
    Send(WM_RBUTTONUP, 0, 10, 10);
    EXPECT_EQ(g_nested.result, 0);
    EXPECT_EQ(g_nested.items, 2); // A and C; B is left out
    ASSERT_EQ(handler.chosen.size(), 1u);
    EXPECT_EQ(handler.chosen[0], 11u);
    g_menuHandler = nullptr;
}

namespace {

// Entries that are left out leave gaps in the item ids, and an entry of a submenu is found in its
// own menu although the outer menu has an entry at the same place.
void AddNestedEntries(kaxPopupMenu &menu, int, int, bool &proceed)
{
    kaxPopupMenu more(menu.RefWindow());
    more.Append(StrPtr("X"), 31, g_menuHandler);
    more.Append(StrPtr("Y"), 32, g_menuHandler);
    menu.Append(StrPtr("A"), 21, g_menuHandler);
    menu.Append(StrPtr("B"), 22, g_menuHandler, nullptr, true, false, false);
    menu.Append(StrPtr("C"), 23, g_menuHandler);
    menu.Append(StrPtr("More"), 24, nullptr, &more);
    proceed = false;
}

} // namespace

TEST_F(RealWindow, PopupChoicesReachTheirOwnEntriesAcrossGapsAndSubmenus)
{
    struct Row {
        char const *in, *choose;
        unsigned long id;
    } const rows[] = {{"", "A", 21}, {"", "C", 23}, {"More", "X", 31}, {"More", "Y", 32}};
    MenuHandler handler;
    g_menuHandler = &handler;
    kernel->SetAppPopupFunc(&AddNestedEntries);
    for (Row const &row : rows) {
        SCOPED_TRACE(row.choose);
        handler.chosen.clear();
        g_chooseIn = row.in;
        g_choose = row.choose;
        SetTimer(view, 901, 50, &ChooseFromMenu);
        Send(WM_RBUTTONDOWN, MK_RBUTTON, 10, 10);
        Send(WM_RBUTTONUP, 0, 10, 10);
        EXPECT_EQ(g_shown, (std::vector<std::string>{"A", "C", "More"}));
        ASSERT_EQ(handler.chosen.size(), 1u);
        EXPECT_EQ(handler.chosen[0], row.id);
    }
    g_chooseIn.clear();
    g_menuHandler = nullptr;
}

namespace {

// The click kind of a press is one for the whole process: a kernel that did not see the press
// still reports a drag with it, and a release in either ends it for both.
struct MouseLog : kaxHandler {
    std::vector<unsigned> statuses;

protected:
    bool onDispatch(kaxEvent const &e) override
    {
        if (e.GetType() != kaxEvent::MOUSE)
            return false;
        statuses.push_back(static_cast<unsigned>(e.GetStatus()));
        return true;
    }
};

} // namespace

TEST_F(RealWindow, TheClickKindIsSharedByEveryKernelOfTheProcess)
{
    otherFrame = CreateWindowExA(0, "KaxKernelView", "other", WS_OVERLAPPEDWINDOW, 320, 40, kSize + 40, kSize + 60,
                                 nullptr, nullptr, nullptr, nullptr);
    WNDCLASSA cls{};
    cls.lpfnWndProc = &OtherViewProc;
    cls.lpszClassName = "KaxOtherView";
    RegisterClassA(&cls);
    HWND otherView = CreateWindowExA(0, "KaxOtherView", "other view", WS_CHILD | WS_VISIBLE, 0, 0, kSize, kSize,
                                otherFrame, nullptr, nullptr, nullptr);
    ASSERT_NE(otherView, nullptr);
    auto other = std::make_unique<kaxWin32CoreKernel>();
    g_otherKernel = other.get();
    kaxWindow *otherWindow = other->CreateIBWindow(otherView);
    ASSERT_NE(otherWindow, nullptr);
    auto *otherScene = new kaxCommonSceneBox(other.get());
    otherScene->Initialize();
    other->SetRoot(otherScene);
    otherWindow->SetScene(otherScene);

    MouseLog mine, theirs;
    kernel->SetMouseCapture(&mine);
    other->SetMouseCapture(&theirs);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    SendMessageA(otherView, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 10));
    SendMessageA(otherView, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
    Send(WM_MOUSEMOVE, 0, 30, 10);
    EXPECT_EQ(mine.statuses, (std::vector<unsigned>{0x2A | 0x800, 0x40}));
    EXPECT_EQ(theirs.statuses, (std::vector<unsigned>{0x4A | 0x800, 0x8A}));
    kernel->ResetMouseCapture();
    other->ResetMouseCapture();
    other.reset();
    g_otherKernel = nullptr;
}

// A window attached without painting refuses a second attach for painting; the attached device
// context is then still given back as it was taken.
TEST_F(RealWindow, ARefusedAttachKeepsThePaintingStateOfTheAttachedContext)
{
    ASSERT_TRUE(window->Attach(nullptr, false));
    HGLRC const current = wglGetCurrentContext();
    EXPECT_FALSE(window->Attach(nullptr, true));
    EXPECT_FALSE(window->IsPainting());
    EXPECT_EQ(wglGetCurrentContext(), current);
    EXPECT_TRUE(window->Detach());
    EXPECT_FALSE(window->IsPainting());
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

namespace {
// Records the message boxes instead of showing them.
struct BoxRecorder : kaxui::Toolkit {
    struct Box {
        wxWindow *parent;
        std::string text, caption;
        long style;
    };
    std::vector<Box> boxes;
    int messageBox(wxWindow *parent, std::string const &text, std::string const &caption, long style,
                   char const *const *) override
    {
        boxes.push_back({parent, text, caption, style});
        return wxID_OK;
    }
};
} // namespace

// Under the window kernel a shape that had to be repaired on reading is told in a warning box
// without owner, with the kernel's texts; a sound shape shows none.
TEST(WindowKernel, ARepairedShapeIsToldInAWarningBox)
{
    kaxWin32CoreKernel kernel;
    BoxRecorder recorder;
    kaxui::Toolkit *before = kaxui::setToolkit(&recorder);
    auto read = [&](char const *shapeText) {
        std::string const text = std::string("<SHAPE><DATA>") + shapeText + "\n</DATA></SHAPE>";
        auto *io = new kaxTextBufferIO(StrPtr(text.c_str()));
        io->Open();
        kaxSerializer s(&kernel);
        s.SetIO(io);   // given back (and deleted) by SetIO(nullptr) below
        s.ReadTag();
        std::unique_ptr<kaxObject> shape(s.CreateObject());
        s.SetIO(nullptr);
        return dynamic_cast<kaxShape *>(shape.get()) != nullptr;
    };
    EXPECT_TRUE(read("<KAS> Position { [0 0 0] [1 0 0] [0 1 0] } Material [1 1 1] Vertex { [0] [1] [2] } Object { [0 1 2] } </KAS>"));
    EXPECT_TRUE(recorder.boxes.empty());
    // Vertex 1 names a missing position.
    EXPECT_TRUE(read("<KAS> Position { [0 0 0] [1 0 0] [0 1 0] } Material [1 1 1] Vertex { [0] [9] [2] } Object { [0 1 2] } </KAS>"));
    kaxui::setToolkit(before);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].parent, nullptr);
    EXPECT_EQ(recorder.boxes[0].text, LoadResString(46).data());
    EXPECT_EQ(recorder.boxes[0].caption, LoadResString(47).data());
    EXPECT_NE(recorder.boxes[0].style & wxICON_WARNING, 0);
}
