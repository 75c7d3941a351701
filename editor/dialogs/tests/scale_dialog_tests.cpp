// The scale dialog run modally on a headless kernel's focus box: factors typed into its edits,
// its buttons clicked, the boxes' scales, positions and shapes read back.
#include "ScaleDialog.h"
#include "ScaleDialogRes.h"

#include "kaxCoreKernel.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleBox.h"
#include "kaxUiResources.h"
#include "kaxUiToolkit.h"
#include "kaxWin32CoreKernel.h"

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

// X11 names last: its macros must not meet the headers above.
#include "uiWindowManager.h"

namespace {

using kaxtest::WindowManager;

// Runs the scale dialog inside its own modal loop, against a kernel that holds three nested boxes:
// root, box and child, with box as the focus. Each test hands its steps to Run, which installs
// them as a dialog hook so that they execute while DoModal is active, then clicks the close button
// to end the loop. Control texts and states are checked within the steps. Box scales, positions
// and shapes, the owner's recorded messages and the message-box texts are mostly checked after Run
// returns. SetUp must have replaced the toolkit, set the focus and created the owner window before
// Run is called.
class TestApp : public CWinApp {};
// MFC expects an application object. At namespace scope it is constructed before the first SetUp
// calls AfxWinInit.
TestApp theApp;

// Records the messages the dialog sends its owner.
class Owner : public CWnd {
public:
    // Message and LPARAM in order of arrival. The list grows over all the runs of one test, so a
    // test that runs the dialog again has to clear it or look only at the end.
    std::vector<std::pair<UINT, LPARAM>> got;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the two scale messages are kept, so an empty list means that the dialog announced
        // nothing, whatever other window traffic there was.
        if (message == WM_SCALE_FIT || message == WM_SCALE_REPAINT)
            got.emplace_back(message, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Stands in for the toolkit's message box, which would otherwise wait for a user in the middle of
// a test. The text is kept and the call returns at once.
class Boxes : public kaxui::Toolkit {
public:
    std::vector<std::string> shown;
    int messageBox(wxWindow*, const std::string& text, const std::string&, long, const char* const*) override
    {
        shown.push_back(text);
        return 5100; // wxID_OK
    }
};

struct Scale {
    float x, y, z;
};

Scale ScaleOf(kaxSimpleBox* box)
{
    Scale s{};
    // GetScale also hands back the scale's rotation, which is dropped here; the test about
    // rotation calls GetScale itself.
    kadQuaternion r;
    box->GetScale(s.x, s.y, s.z, r);
    return s;
}

class ScaleDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // Static, so the pointers given to AfxWinInit stay valid after SetUp returns. The array
        // ends in a null pointer, as main's argv does.
        static char prog[] = "ScaleDialogTests";
        static char* argv[] = {prog, nullptr};
        ASSERT_TRUE(AfxWinInit(1, argv));
        // The previous toolkit is remembered because boxes dies with the fixture; TearDown has to
        // put the old one back.
        before = kaxui::setToolkit(&boxes);
        kernel = std::make_unique<kaxWin32CoreKernel>();
        root = NewBox();
        box = NewBox();
        ASSERT_TRUE(box->Compose(root));
        child = NewBox();
        ASSERT_TRUE(child->Compose(box));
        // The offset makes carrying visible: when box is scaled by 2 in x, a carried child ends at
        // 4 and one left alone stays at 2.
        child->GlobalMove(kadVector3(2.0f, 0.0f, 0.0f));
        kernel->SetRoot(root);
        kernel->SetFocus(box);
        ASSERT_EQ(kernel->RefFocus(), box);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        AfxSetDialogHook(nullptr);
        kaxui::setToolkit(before);
        // The kernel lets go of its focus and root before the boxes are destroyed, so it keeps no
        // pointer to a dead box. The kernel itself goes after that, because the boxes were
        // constructed with a pointer to it.
        kernel->SetFocus(nullptr);
        kernel->SetRoot(nullptr);
        root->Destroy();
        kernel.reset();
        // TearDown also runs when an assertion stopped SetUp early, and then the owner may have no
        // window yet.
        if (::IsWindow(owner.m_hWnd))
            owner.DestroyWindow();
    }
    kaxSimpleBox* NewBox()
    {
        auto* b = new kaxSimpleBox(kernel.get());
        b->Initialize();
        return b;
    }
    // Runs the dialog on the focus box; `steps` works it, then it is closed with its button.
    void Run(const std::function<void(CScaleDlg&)>& steps)
    {
        // Proves that the hook was called. Without this check, a dialog that never reached the
        // steps would skip their expectations unnoticed.
        bool ran = false;
        AfxSetDialogHook([&](CDialog& d) {
            ran = true;
            steps(static_cast<CScaleDlg&>(d));
            Click(d, IDCANCEL);
        });
        CScaleDlg dialog(&owner);
        dialog.SetKernel(kernel.get());
        // IDCANCEL also shows that no step ended the dialog another way, for instance an IDOK
        // click that closes instead of applying.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(ran);
    }
    // Presses and releases the left button at client point 3, 3 of the control. If the control is
    // missing, the assertion leaves only this helper and the calling test goes on.
    static void Click(CDialog& d, int id)
    {
        CWnd* b = d.GetDlgItem(id);
        ASSERT_NE(b, nullptr);
        b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        // The press may already have destroyed the button's window, so the release is sent only
        // while the handle is still valid.
        if (::IsWindow(b->m_hWnd))
            b->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    // Types the factors and commits them as leaving the edits does.
    static void Type(CDialog& d, const char* x, const char* y, const char* z)
    {
        int ids[] = {IDC_SCALE_X, IDC_SCALE_Y, IDC_SCALE_Z};
        const char* texts[] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            // Focus moves before the text is set, so each edit loses it when the next one takes
            // it: x is committed on entering y, and y on entering z.
            d.GetDlgItem(ids[i])->SetFocus();
            d.GetDlgItem(ids[i])->SetWindowText(texts[i]);
        }
        // Takes the focus from the z edit, which commits the last factor. It does not select
        // absolute mode: factors typed after Relative still multiply.
        d.GetDlgItem(IDC_SCALE_ABSOLUTE)->SetFocus();
    }
    static std::string Text(CDialog& d, int id)
    {
        CString s;
        d.GetDlgItemText(id, s);
        return s.str();
    }
    static void Relative(CDialog& d)
    {
        // CheckRadioButton only changes the check marks and notifies nobody, so the click
        // notification is sent by hand for the dialog to switch its mode.
        d.CheckRadioButton(IDC_SCALE_ABSOLUTE, IDC_SCALE_RELATIVE, IDC_SCALE_RELATIVE);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCALE_RELATIVE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_SCALE_RELATIVE)->m_hWnd));
    }
    static bool Enabled(CDialog& d, int id) { return !(d.GetDlgItem(id)->GetStyle() & WS_DISABLED); }

    Boxes boxes;
    kaxui::Toolkit* before = nullptr;
    std::unique_ptr<kaxWin32CoreKernel> kernel;
    kaxSimpleBox* root = nullptr;
    kaxSimpleBox* box = nullptr;
    kaxSimpleBox* child = nullptr;
    Owner owner;
};

TEST_F(ScaleDialog, OpensOnTheFocusBoxScaleAndAppliesAbsoluteFactors)
{
    // The 1.5 in y gives the edits something other than 1 to show, and gives the absolute factor 1
    // something to replace.
    box->SingleLocalScale(1.0f, 1.5f, 1.0f, kadQuaternion());
    Run([&](CScaleDlg& d) {
        EXPECT_EQ(Text(d, IDC_SCALE_X), "1");
        EXPECT_EQ(Text(d, IDC_SCALE_Y), "1.5");
        EXPECT_TRUE(d.IsAbsolute());
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_SCALE_IGNORE_CHILDREN), UINT(BST_CHECKED));
        EXPECT_TRUE(Enabled(d, IDC_SCALE_TO_SHAPE)) << "the scale is not 1, 1, 1";
        // The children are carried along once the check box is cleared.
        d.CheckDlgButton(IDC_SCALE_IGNORE_CHILDREN, BST_UNCHECKED);
        Type(d, "2", "1", "1");
        EXPECT_FLOAT_EQ(d.FactorX(), 2.0f);
        Click(d, IDOK);
        EXPECT_TRUE(::IsWindow(d.m_hWnd)) << "applying leaves the dialog open";
    });
    // Absolute factors replace the old scale: y goes from 1.5 to 1, where multiplying would have
    // left 1.5.
    Scale s = ScaleOf(box);
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(s.y, 1.0f);
    EXPECT_FLOAT_EQ(child->GetPosition().X(), 4.0f) << "a child at offset 2 keeps its place relative to the box";
    EXPECT_FLOAT_EQ(ScaleOf(child).x, 2.0f);
    // One apply sends exactly two messages, the fit request carrying the box first and the repaint
    // second.
    ASSERT_EQ(owner.got.size(), 2u);
    EXPECT_EQ(owner.got[0], std::make_pair(UINT(WM_SCALE_FIT), reinterpret_cast<LPARAM>(box)));
    EXPECT_EQ(owner.got[1].first, UINT(WM_SCALE_REPAINT));
}

// Backspace, Delete and Ctrl+A typed on the X server reach the number field the pointer is over.
TEST_F(ScaleDialog, EditingKeysWorkInTheNumberFields)
{
    Run([&](CScaleDlg& d) {
        auto* edit = static_cast<CEdit*>(d.GetDlgItem(IDC_SCALE_X));
        wxWindow* widget = kaxui::clientWidget(edit->m_hWnd);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(kaxui::pumpUntil([&] { return widget->IsShownOnScreen(); }, 5000));
        // The condition is never true, so this pumps events for the full 200 ms and lets the
        // window settle.
        kaxui::pumpUntil([] { return false; }, 200);
        // The dialog takes the X server's keyboard focus (no window manager gives it).
        CRect r;
        edit->GetWindowRect(&r);
        wxUIActionSimulator sim;
        sim.MouseMove(r.CenterPoint().x, r.CenterPoint().y);
        wxGetTopLevelParent(widget)->Raise();
        kaxui::pumpUntil([] { return false; }, 200);
        edit->SetFocus();
        edit->SetWindowText("125");
        edit->SetSel(3, 3);
        // Sends the keys, then pumps until the field reads as wanted or 3 seconds pass. It returns
        // the text actually there, so a timeout shows up as a failed comparison. Each call
        // continues from the text the previous one left.
        auto typed = [&](std::function<void()> const& keys, const char* want) {
            keys();
            kaxui::pumpUntil([&] { return Text(d, IDC_SCALE_X) == want; }, 3000);
            return Text(d, IDC_SCALE_X);
        };
        EXPECT_EQ(typed([&] { sim.Char('4'); }, "1254"), "1254");
        EXPECT_EQ(typed([&] { sim.Char(WXK_BACK); }, "125"), "125");
        EXPECT_EQ(typed([&] {
                      // Home puts the caret before the 1 of "125", so Delete removes that digit
                      // and leaves "25".
                      sim.Char(WXK_HOME);
                      sim.Char(WXK_DELETE);
                  },
                        "25"),
                  "25");
        EXPECT_EQ(typed([&] {
                      // Ctrl+A selects the whole "25", so the 7 replaces it; without the selection
                      // a digit would only be added.
                      sim.Char('a', wxMOD_CONTROL);
                      sim.Char('7');
                  },
                        "7"),
                  "7");
        // Letters are still refused.
        EXPECT_EQ(typed([&] { sim.Char('x'); }, "7"), "7");
        // So is a Backspace that would leave no number ("1e").
        edit->SetWindowText("1e5");
        edit->SetSel(3, 3);
        // The 0 typed afterwards reveals what the Backspace did: refused, the field reads "1e50";
        // accepted, it would read "1e0".
        EXPECT_EQ(typed([&] {
                      sim.Char(WXK_BACK);
                      sim.Char('0');
                  },
                        "1e50"),
                  "1e50");
    });
}

// Under a window manager the frame's decoration is known only once the frame is shown; the dialog
// still shows its whole layout, at its first opening and again after its place was stored.
TEST_F(ScaleDialog, ADialogOpenedTwiceKeepsItsWholeSize)
{
    WindowManager manager;
    ASSERT_TRUE(WindowManager::Running()) << "openbox (installed by tools/setup.sh) did not start";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Run([&](CScaleDlg& d) {
            KAX_DIALOG_TEMPLATE const* layout = kaxFindDialogResource(nullptr, MAKEINTRESOURCE(IDD_SCALE));
            ASSERT_NE(layout, nullptr);
            // The template's size is in dialog units; MapDialogRect turns it into pixels, so it
            // can be compared with the client area.
            CRect whole(0, 0, layout->cx, layout->cy);
            d.MapDialogRect(&whole);
            CRect client, outer;
            // Besides testing the condition, each call refreshes client and outer, which the
            // expectations below read.
            auto settled = [&] {
                d.GetClientRect(&client);
                d.GetWindowRect(&outer);
                return outer.Height() > client.Height() && client.Width() >= whole.Width() &&
                       client.Height() >= whole.Height();
            };
            kaxui::pumpUntil(settled, 3000);
            // The window manager may still resize the frame after the first good reading. The
            // extra wait lets that happen, and the last call to settled takes the final sizes; its
            // result is ignored because the expectations report each condition separately.
            kaxui::pumpUntil([] { return false; }, 200);
            settled();
            EXPECT_GT(outer.Height(), client.Height()) << "the title bar is outside the client area";
            EXPECT_GE(client.Width(), whole.Width());
            EXPECT_GE(client.Height(), whole.Height());
            // Every control lies inside the client area.
            for (CWnd* child = d.GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
                CRect r;
                child->GetWindowRect(&r);
                d.ScreenToClient(&r);
                EXPECT_LE(r.bottom, client.bottom) << "control " << child->GetDlgCtrlID();
            }
        });
    }
}

TEST_F(ScaleDialog, AZeroFactorIsRefusedAndChangesNothing)
{
    Run([&](CScaleDlg& d) {
        // Only y is zero, so an apply that took over the valid factors one by one would show as a
        // changed x.
        Type(d, "2", "0", "2");
        Click(d, IDOK);
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "스케일 요소에 0을 설정할 수 없습니다.");
    EXPECT_FLOAT_EQ(ScaleOf(box).x, 1.0f);
    EXPECT_TRUE(owner.got.empty());
}

TEST_F(ScaleDialog, RelativeFactorsMultiplyAtEachApply)
{
    Run([&](CScaleDlg& d) {
        Relative(d);
        EXPECT_FALSE(d.IsAbsolute());
        EXPECT_EQ(Text(d, IDC_SCALE_X), "1") << "relative mode starts from 1";
        Type(d, "2", "2", "-2");
        // Both clicks use the same typed factors: x goes 1, 2, 4 and z goes 1, -2, 4.
        Click(d, IDOK);
        Click(d, IDOK);
    });
    Scale s = ScaleOf(box);
    EXPECT_FLOAT_EQ(s.x, 4.0f);
    EXPECT_FLOAT_EQ(s.y, 4.0f);
    EXPECT_FLOAT_EQ(s.z, 4.0f) << "a negative factor mirrors, twice over";
    EXPECT_FLOAT_EQ(child->GetPosition().X(), 2.0f) << "the children stay by default";
}

TEST_F(ScaleDialog, AbsoluteModeResetsTheScaleRotationRelativeKeepsIt)
{
    kadQuaternion turned(kadVector3(0.0f, 0.0f, 1.0f), 0.5f);
    for (bool absolute : {true, false}) {
        // Set again for each mode, because the previous round's apply changed the scale and
        // perhaps its rotation.
        box->SingleLocalScale(1.0f, 2.0f, 1.0f, turned);
        Run([&](CScaleDlg& d) {
            if (!absolute)
                Relative(d);
            Type(d, "3", "3", "3");
            Click(d, IDOK);
        });
        float x, y, z;
        kadQuaternion r;
        box->GetScale(x, y, z, r);
        kadQuaternion expected = absolute ? kadQuaternion() : turned;
        // Compared component by component, so a quaternion of opposite sign would fail although it
        // stands for the same rotation.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r[i], expected[i], 1e-5f) << (absolute ? "absolute" : "relative") << " component " << i;
    }
}

TEST_F(ScaleDialog, ApplyingToTheShapeBakesTheBoxAndItsDirectChildren)
{
    box->SetShape(CreateCube());
    child->SetShape(CreateCube());
    kaxSimpleBox* grandchild = NewBox();
    ASSERT_TRUE(grandchild->Compose(child));
    grandchild->SetShape(CreateCube());
    // Measured before anything is baked, as the unit for the widths below. The factors 2, 3 and 5
    // differ so that each width tells whose scale went into which shape.
    float const size = box->RefShape()->GetMaxPos().X() - box->RefShape()->GetMinPos().X();
    box->SingleLocalScale(2.0f, 1.0f, 1.0f, kadQuaternion());
    child->SingleLocalScale(3.0f, 1.0f, 1.0f, kadQuaternion());
    grandchild->SingleLocalScale(5.0f, 1.0f, 1.0f, kadQuaternion());
    Run([&](CScaleDlg& d) {
        d.CheckDlgButton(IDC_SCALE_IGNORE_CHILDREN, BST_UNCHECKED);
        Click(d, IDC_SCALE_TO_SHAPE);
        EXPECT_EQ(Text(d, IDC_SCALE_X), "1") << "absolute factors return to 1";
        EXPECT_FALSE(Enabled(d, IDC_SCALE_TO_SHAPE));
    });
    // Extent of the shape's own geometry, without the box's scale, so it grows only when the scale
    // is written into the shape.
    auto width = [](kaxSimpleBox* b) { return b->RefShape()->GetMaxPos().X() - b->RefShape()->GetMinPos().X(); };
    EXPECT_FLOAT_EQ(width(box), 2 * size);
    EXPECT_FLOAT_EQ(ScaleOf(box).x, 1.0f);
    EXPECT_FLOAT_EQ(width(child), 3 * size);
    EXPECT_FLOAT_EQ(ScaleOf(child).x, 1.0f);
    EXPECT_FLOAT_EQ(width(grandchild), size) << "grandchildren are not baked";
    EXPECT_FLOAT_EQ(ScaleOf(grandchild).x, 5.0f);
    ASSERT_FALSE(owner.got.empty());
    EXPECT_EQ(owner.got.back().first, UINT(WM_SCALE_REPAINT));

    // A box of scale 1, 1, 1 keeps its shape.
    Run([&](CScaleDlg& d) {
        EXPECT_FALSE(Enabled(d, IDC_SCALE_TO_SHAPE));
        // The button is disabled, so the command goes straight to the dialog to exercise its
        // handler.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCALE_TO_SHAPE, BN_CLICKED), 0);
    });
    EXPECT_FLOAT_EQ(width(box), 2 * size);
}

TEST_F(ScaleDialog, CloseChangesNothing)
{
    // Type commits the factors in the dialog, but with no apply click they never reach the box.
    Run([&](CScaleDlg& d) { Type(d, "7", "7", "7"); });
    EXPECT_FLOAT_EQ(ScaleOf(box).x, 1.0f);
    EXPECT_TRUE(owner.got.empty());
}

TEST_F(ScaleDialog, AZeroParentScaleOrNoFocusBoxIsNoFault)
{
    // Carrying children along an axis whose scale is zero leaves them there.
    box->SingleLocalScale(0.0f, 1.0f, 1.0f, kadQuaternion());
    child->GlobalMove(kadVector3(0.0f, 3.0f, 0.0f));
    Run([&](CScaleDlg& d) {
        d.CheckDlgButton(IDC_SCALE_IGNORE_CHILDREN, BST_UNCHECKED);
        Type(d, "2", "2", "1");
        Click(d, IDOK);
    });
    // Going from 0 to 2 in x has no finite ratio, so the child's x stays 2. In y the ratio is 2 /
    // 1 and 3 becomes 6.
    EXPECT_FLOAT_EQ(child->GetPosition().X(), 2.0f);
    EXPECT_FLOAT_EQ(child->GetPosition().Y(), 6.0f);
    EXPECT_TRUE(std::isfinite(child->GetPosition().X()));
    EXPECT_FLOAT_EQ(ScaleOf(box).x, 2.0f);

    // Without a focus box every action does nothing.
    kernel->SetFocus(nullptr);
    owner.got.clear();
    Run([&](CScaleDlg& d) {
        Type(d, "2", "2", "2");
        Click(d, IDOK);
        Click(d, IDC_SCALE_TO_SHAPE);
        Relative(d);
        d.CheckRadioButton(IDC_SCALE_ABSOLUTE, IDC_SCALE_RELATIVE, IDC_SCALE_ABSOLUTE);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCALE_ABSOLUTE, BN_CLICKED), 0);
    });
    EXPECT_FLOAT_EQ(ScaleOf(box).x, 2.0f);
}

} // namespace
// The three number fields take the dialog's font: the 9-point font of its layout, which the
// dialog answers for as a dialog does.
TEST_F(ScaleDialog, TheNumberFieldsTakeTheDialogsFont)
{
    Run([&](CScaleDlg& d) {
        CFont* font = d.GetFont();
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->m_hObject, nullptr);
        LOGFONTA lf{};
        ASSERT_EQ(::GetObjectA(font->m_hObject, sizeof lf, &lf), int(sizeof lf));
        // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels; the negative sign asks for
        // character height rather than cell height.
        EXPECT_EQ(lf.lfHeight, -12);
        for (int id : {IDC_SCALE_X, IDC_SCALE_Y, IDC_SCALE_Z})
            EXPECT_EQ(reinterpret_cast<HFONT>(d.GetDlgItem(id)->SendMessage(WM_GETFONT)), font->m_hObject) << id;
        Click(d, IDCANCEL);
    });
}
