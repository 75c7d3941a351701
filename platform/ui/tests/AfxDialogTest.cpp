// Dialogs from compiled-in layouts, their data exchange and controls, owner-drawn controls
// painting through the GDI, and the file dialog, all driven without a person.
#include "afxdlgs.h"
#include "kaxTestFolder.h"
#include "kaxUiToolkit.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr UINT kLayout = 300;
// The numbers run on from 1001, and the three radio buttons must stay next to each other and in
// this order, because CheckRadioButton works on the range from the first to the last.
enum : UINT { kCount = 1001, kRatio, kName, kFlag, kRadioA, kRadioB, kRadioC, kCombo, kSwatch, kDrawn, kLabel };

// Positions and sizes are in dialog units. WS_GROUP on the first radio button starts their group
// and WS_GROUP on the combo box ends it, so the exchange counts exactly A, B and C. Tests repeat
// some of these rectangles and must follow when they change.
const KAX_DIALOG_CONTROL kControls[] = {
    {"STATIC", "&Count:", kLabel, SS_LEFT, 4, 4, 40, 10, 0},
    {"EDIT", "", kCount, WS_TABSTOP | WS_BORDER, 50, 4, 60, 12, 0},
    {"EDIT", "", kRatio, WS_TABSTOP | WS_BORDER, 50, 20, 60, 12, 0},
    {"EDIT", "", kName, WS_TABSTOP | WS_BORDER, 50, 36, 60, 12, 0},
    {"BUTTON", "Flag", kFlag, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 52, 60, 10, 0},
    {"BUTTON", "A", kRadioA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 66, 30, 10, 0},
    {"BUTTON", "B", kRadioB, BS_AUTORADIOBUTTON, 40, 66, 30, 10, 0},
    {"BUTTON", "C", kRadioC, BS_AUTORADIOBUTTON, 76, 66, 30, 10, 0},
    {"COMBOBOX", "", kCombo, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 4, 80, 80, 60, 0},
    {"STATIC", "", kSwatch, SS_NOTIFY | WS_BORDER, 120, 4, 20, 20, 0},
    {"BUTTON", "Drawn", kDrawn, BS_OWNERDRAW | WS_TABSTOP, 120, 30, 40, 16, 0},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 100, 40, 14, 0},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 110, 100, 40, 14, 0},
};
const KAX_DIALOG_TEMPLATE kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 170, 120,
                                     "Values", 9, kControls, int(sizeof(kControls) / sizeof(kControls[0]))};
// The comma expression exists only to run the registration before main; its value is not used.
const bool registered = (kaxRegisterDialogResource(nullptr, kLayout, &kDialog), true);

class TestApp : public CWinApp {};
TestApp theApp;

// Draws a red face with a black frame; a pressed face is blue.
class DrawnButton : public CButton {
public:
    int draws = 0;
    UINT lastState = 0;
    // The frame is drawn after the face, since the fill covers the whole rectangle. The pixel at
    // 0,0 is therefore black while 5,5 shows the colour of the face.
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        lastState = dis->itemState;
        CDC* dc = CDC::FromHandle(dis->hDC);
        CRect r(dis->rcItem);
        dc->FillSolidRect(&r, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(255, 0, 0));
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&r, &black);
    }
};

// The members start with the values the controls should show. The exchange copies them into the
// controls when the dialog opens and back again on OK. Radio and combo hold zero-based positions,
// so 2 is button C and 1 is the entry X.
class ValuesDialog : public CDialog {
public:
    ValuesDialog() : CDialog(kLayout) {}
    int count = 7;
    double ratio = 0.25;
    CString name = "cube";
    int flag = 1;
    int radio = 2;
    int combo = 1;
    int clicks = 0;
    int swatchClicks = 0;
    int initCalls = 0;
    DrawnButton drawn;
    CComboBox comboBox;
    COLORREF swatchColor = RGB(10, 200, 30);

protected:
    // The same code runs in both directions, and dx says which. The range check must directly
    // follow the exchange of its own field. A failure leaves the function by an exception, so
    // fields further down keep their old values.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, kDrawn, drawn);
        DDX_Control(dx, kCombo, comboBox);
        DDX_Text(dx, kCount, count);
        DDV_MinMaxInt(dx, count, 0, 100);
        DDX_Text(dx, kRatio, ratio);
        DDX_Text(dx, kName, name);
        DDX_Check(dx, kFlag, flag);
        DDX_Radio(dx, kRadioA, radio);
        DDX_CBIndex(dx, kCombo, combo);
    }
    BOOL OnInitDialog() override
    {
        ++initCalls;
        // The list is filled before the base initialisation selects from it.
        for (const char* s : {"none", "X", "Y", "Z"})
            SendDlgItemMessage(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // The base class runs the exchange that selects entry 1. With the list still empty there
        // would be nothing to select.
        return CDialog::OnInitDialog();
    }
    afx_msg void OnDrawnClicked() { ++clicks; }
    afx_msg void OnSwatchClicked() { ++swatchClicks; }
    // The returned brush is used for painting after this method has returned, so it has to be a
    // member and not a local. The old one is deleted first, because a brush object holds one
    // handle at a time, and making it anew lets a changed swatchColor show at the next paint.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
    {
        if (kind == CTLCOLOR_STATIC && wnd->GetDlgCtrlID() == int(kSwatch)) {
            brush.DeleteObject();
            brush.CreateSolidBrush(swatchColor);
            return brush;
        }
        return CDialog::OnCtlColor(dc, wnd, kind);
    }
    CBrush brush;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ValuesDialog, CDialog)
    ON_BN_CLICKED(kDrawn, &ValuesDialog::OnDrawnClicked)
    ON_STN_CLICKED(kSwatch, &ValuesDialog::OnSwatchClicked)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class AnsweringToolkit : public kaxui::Toolkit {
public:
    int boxes = 0;
    int messageBox(wxWindow*, const std::string&, const std::string&, long, const char* const*) override
    {
        // Validation failures end up here, so the count tells how often the user would have been
        // told.
        ++boxes;
        return wxID_OK;
    }
};

class AfxDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        static char prog[] = "DialogTests";
        static char* argv[] = {prog, nullptr};
        ASSERT_TRUE(AfxWinInit(1, argv));
        before = kaxui::setToolkit(&answers);
    }
    void TearDown() override
    {
        kaxui::setToolkit(before);
        // The hooks are global and refer to locals of the test that set them, so they are removed
        // before another test opens a dialog.
        AfxSetDialogHook(nullptr);
        AfxSetFileDialogAnswer(nullptr);
    }
    static std::string text(CWnd& dialog, int id)
    {
        CString s;
        dialog.GetDlgItemText(id, s);
        return s.str();
    }
    static COLORREF pixel(CWnd* w, int x, int y)
    {
        // Paints what is still marked stale, so that the pixel read below shows the current state.
        w->UpdateWindow();
        HDC dc = ::GetDC(w->m_hWnd);
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(w->m_hWnd, dc);
        return c;
    }
    AnsweringToolkit answers;
    kaxui::Toolkit* before = nullptr;
};

TEST_F(AfxDialogs, ModalDialogExchangesValuesBothWays)
{
    ValuesDialog dialog;
    bool seen = false;
    // The hook runs while DoModal is active and the controls are already filled. It plays the
    // user, and has to end the dialog itself or the loop would go on waiting.
    AfxSetDialogHook([&](CDialog& d) {
        seen = true;
        EXPECT_EQ(text(d, kCount), "7");
        EXPECT_EQ(text(d, kRatio), "0.25");
        EXPECT_EQ(text(d, kName), "cube");
        EXPECT_EQ(d.IsDlgButtonChecked(kFlag), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(kRadioC), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(kRadioA), 0u);
        EXPECT_EQ(static_cast<ValuesDialog&>(d).comboBox.GetCurSel(), 1);
        // Controls sit where the layout puts them, in dialog units.
        CRect r(50, 4, 110, 16);
        // The rectangle repeats the layout of kCount: left 50, top 4, width 60 and height 12 give
        // 110 and 16. Mapping it to pixels gives what the control must measure in client
        // coordinates.
        d.MapDialogRect(&r);
        CRect placed;
        d.GetDlgItem(kCount)->GetWindowRect(&placed);
        d.ScreenToClient(&placed);
        EXPECT_EQ(placed.left, r.left);
        EXPECT_EQ(placed.top, r.top);
        EXPECT_EQ(placed.Width(), r.Width());
        EXPECT_EQ(placed.Height(), r.Height());
        // The blanks around the number must not count as bad input.
        d.SetDlgItemText(kCount, " 42 ");
        d.SetDlgItemText(kRatio, "1.5e-3");
        d.SetDlgItemText(kName, "\xEA\xB5\xAC");
        d.CheckDlgButton(kFlag, 0);
        // Clicking A has to clear C, which held the check, so radio comes back as 0.
        d.SendDlgItemMessage(kRadioA, BM_CLICK);
        static_cast<ValuesDialog&>(d).comboBox.SetCurSel(3);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialog.initCalls, 1);
    EXPECT_EQ(dialog.count, 42);
    EXPECT_DOUBLE_EQ(dialog.ratio, 1.5e-3);
    EXPECT_EQ(dialog.name.str(), "\xEA\xB5\xAC");
    EXPECT_EQ(dialog.flag, 0);
    EXPECT_EQ(dialog.radio, 0);
    EXPECT_EQ(dialog.combo, 3);
    // The window is gone once DoModal returns, and only the members still hold the values.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(answers.boxes, 0);
}

TEST_F(AfxDialogs, BadInputKeepsTheDialogOpen)
{
    ValuesDialog dialog;
    struct Case {
        const char* count;
        const char* ratio;
    } bad[] = {{"abc", "1"}, {"12x", "1"}, {"101", "1"}, {"5", "1.5.2"}, {"99999999999", "1"}};
    AfxSetDialogHook([&](CDialog& d) {
        for (const Case& c : bad) {
            int boxes = answers.boxes;
            d.SetDlgItemText(kCount, c.count);
            d.SetDlgItemText(kRatio, c.ratio);
            // OK runs the exchange, which must fail with exactly one message and leave the window
            // open for the next case.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
            EXPECT_TRUE(::IsWindow(d.m_hWnd)) << c.count << " " << c.ratio;
            EXPECT_EQ(answers.boxes, boxes + 1) << c.count << " " << c.ratio;
        }
        d.SendMessage(WM_CLOSE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The exchange takes the values before the control that fails; the failing one keeps its value.
    EXPECT_EQ(dialog.count, 5);
    EXPECT_DOUBLE_EQ(dialog.ratio, 0.25);
}

TEST_F(AfxDialogs, KeysPressTheDefaultButtonOrCancel)
{
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
        ValuesDialog dialog;
        AfxSetDialogHook([&](CDialog& d) {
            // The message is built by hand for the name field, so the test does not depend on
            // which window has the focus. A true result means that the dialog consumed the key.
            MSG msg{d.GetDlgItem(kName)->m_hWnd, WM_KEYDOWN, key, 1, 0, {0, 0}};
            EXPECT_TRUE(d.PreTranslateMessage(&msg));
        });
        EXPECT_EQ(dialog.DoModal(), key == VK_RETURN ? IDOK : IDCANCEL);
    }
}

TEST_F(AfxDialogs, OwnerDrawnAndStaticControlsPaintThroughTheGdi)
{
    ValuesDialog dialog;
    AfxSetDialogHook([&](CDialog& d) {
        auto& v = static_cast<ValuesDialog&>(d);
        CWnd* button = d.GetDlgItem(kDrawn);
        button->Invalidate();
        EXPECT_EQ(pixel(button, 5, 5), RGB(255, 0, 0));
        EXPECT_EQ(pixel(button, 0, 0), RGB(0, 0, 0));
        EXPECT_GE(v.drawn.draws, 1);
        // Pressing shows the pressed face; releasing inside clicks.
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_EQ(pixel(button, 5, 5), RGB(0, 0, 255));
        EXPECT_TRUE(v.drawn.lastState & ODS_SELECTED);
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(v.clicks, 1);
        // Released outside: no click.
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        // At 500 the pointer is far outside the button, which still follows the mouse because the
        // press began on it. The count stays at 1.
        button->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 3));
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 3));
        EXPECT_EQ(v.clicks, 1);
        // The swatch takes its parent's brush and its border; a click notifies.
        CWnd* swatch = d.GetDlgItem(kSwatch);
        swatch->Invalidate();
        EXPECT_EQ(pixel(swatch, 8, 8), RGB(10, 200, 30));
        EXPECT_EQ(pixel(swatch, 0, 0), ::GetSysColor(COLOR_WINDOWFRAME));
        // Only the member changes here; the new colour appears because the control asks its parent
        // for the brush again when it paints.
        v.swatchColor = RGB(1, 2, 3);
        swatch->Invalidate();
        EXPECT_EQ(pixel(swatch, 8, 8), RGB(1, 2, 3));
        swatch->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        // The swatch notifies on the press already, without waiting for a release as the button
        // does.
        EXPECT_EQ(v.swatchClicks, 1);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// A radio button shows the check state it holds: a dot in the ring of the checked one only, after
// the check moved by a click, by a message and by the mouse.
TEST_F(AfxDialogs, RadioButtonsShowTheirOwnCheckState)
{
    ValuesDialog dialog;
    AfxSetDialogHook([&](CDialog& d) {
        // The sample lies 6 pixels from the left at half the height, in the middle of the ring,
        // where the dot is drawn if there is one.
        auto dotShown = [&](UINT id) {
            CWnd* radio = d.GetDlgItem(id);
            radio->Invalidate();
            CRect r;
            radio->GetClientRect(&r);
            return pixel(radio, 6, r.Height() / 2) == ::GetSysColor(COLOR_WINDOWTEXT);
        };
        // Four pixels above the centre lies inside the ring but outside the dot, so this reads the
        // colour of the face.
        auto ringFace = [&](UINT id) {
            CWnd* radio = d.GetDlgItem(id);
            CRect r;
            radio->GetClientRect(&r);
            return pixel(radio, 6, r.Height() / 2 - 4);
        };
        EXPECT_EQ(d.IsDlgButtonChecked(kRadioC), 1u);
        EXPECT_TRUE(dotShown(kRadioC));
        EXPECT_FALSE(dotShown(kRadioA));
        EXPECT_FALSE(dotShown(kRadioB));
        EXPECT_EQ(ringFace(kRadioA), ::GetSysColor(COLOR_WINDOW));
        d.SendDlgItemMessage(kRadioA, BM_CLICK);
        EXPECT_TRUE(dotShown(kRadioA));
        EXPECT_FALSE(dotShown(kRadioC));
        d.CheckRadioButton(kRadioA, kRadioC, kRadioB);
        EXPECT_TRUE(dotShown(kRadioB));
        EXPECT_FALSE(dotShown(kRadioA));
        CWnd* c = d.GetDlgItem(kRadioC);
        c->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        c->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(d.IsDlgButtonChecked(kRadioC), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(kRadioB), 0u);
        EXPECT_TRUE(dotShown(kRadioC));
        EXPECT_FALSE(dotShown(kRadioB));
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(AfxDialogs, ComboBoxKeepsItemsAndData)
{
    ValuesDialog dialog;
    AfxSetDialogHook([&](CDialog& d) {
        CComboBox& box = static_cast<ValuesDialog&>(d).comboBox;
        EXPECT_EQ(box.GetCount(), 4);
        // The list is now none, W, X, Y, Z. That puts Y at 3, where the search finds it despite
        // the lower case, and Z at 4.
        EXPECT_EQ(box.InsertString(1, "W"), 1);
        EXPECT_EQ(box.SetItemData(1, 77), 0);
        EXPECT_EQ(box.GetItemData(1), DWORD_PTR(77));
        EXPECT_EQ(box.GetItemData(2), DWORD_PTR(0));
        EXPECT_EQ(box.FindStringExact(-1, "y"), 3);
        EXPECT_EQ(box.FindStringExact(-1, "Q"), CB_ERR);
        // An index past the end is refused and also clears the selection.
        EXPECT_EQ(box.SetCurSel(9), CB_ERR);
        EXPECT_EQ(box.GetCurSel(), CB_ERR);
        box.SetCurSel(4);
        CString s;
        box.GetLBText(4, s);
        EXPECT_EQ(s.str(), "Z");
        // The result is the number of entries left, four of five. W moves to position 0 and takes
        // its data, 77, along.
        EXPECT_EQ(box.DeleteString(0), 4);
        EXPECT_EQ(box.GetItemData(0), DWORD_PTR(77));
        d.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
}

// The layout's height of a drop-down list includes the dropped list; closed, the box is as tall
// as its field, so it shows its current item and covers nothing below it (here the OK button).
TEST_F(AfxDialogs, AClosedComboBoxIsAsTallAsItsField)
{
    ValuesDialog dialog;
    AfxSetDialogHook([&](CDialog& d) {
        // The layout gives the box a top of 80 and a height of 60, which would reach to 140 and
        // over the OK button at 100. Only the height of this rectangle is used.
        CRect layout(0, 80, 80, 80 + 60);
        d.MapDialogRect(&layout);
        CRect combo, ok;
        d.GetDlgItem(kCombo)->GetWindowRect(&combo);
        d.GetDlgItem(IDOK)->GetWindowRect(&ok);
        EXPECT_LT(combo.Height(), layout.Height());
        EXPECT_GE(combo.Height(), 12) << "room for a line of text";
        EXPECT_LE(combo.bottom, ok.top);
        d.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
}

TEST_F(AfxDialogs, ModelessDialogStaysUntilDestroyed)
{
    auto* dialog = new ValuesDialog;
    ASSERT_TRUE(dialog->Create(kLayout));
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ(text(*dialog, kName), "cube");
    dialog->ShowWindow(SW_SHOW);
    // Without a modal loop to end, EndDialog only hides the window. DestroyWindow has to take it
    // down, and the object made with new is deleted after that.
    dialog->EndDialog(IDOK);
    EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
    EXPECT_FALSE(dialog->IsWindowVisible());
    dialog->DestroyWindow();
    delete dialog;
}

// A file dialog that refuses read-only files when saving and names its OK button.
class SaveDialog : public CFileDialog {
public:
    SaveDialog() : CFileDialog(FALSE, "kac", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                               "KA SceneFiles (*.kac)|*.kac|KA Scene Files (*.kax)|*.kax|")
    {
    }
    int changes = 0;
    int refusals = 0;
    CString okText;

protected:
    BOOL OnInitDialog() override
    {
        CFileDialog::OnInitDialog();
        // The buttons belong to the file dialog's outer window, which is the parent of this one,
        // so the message goes there.
        GetParent()->SendMessage(CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>("Save it"));
        return TRUE;
    }
    void OnFileNameChange() override
    {
        ++changes;
        okText = GetControlText(IDOK);
    }
    // TRUE refuses the name and keeps the dialog open, FALSE accepts it. A file that does not
    // exist yet has no status, so a new name passes.
    BOOL OnFileNameOK() override
    {
        CFileStatus status;
        if (CFile::GetStatus(GetPathName(), status) && (status.m_attribute & CFile::readOnly)) {
            ++refusals;
            return TRUE;
        }
        return FALSE;
    }
};

TEST_F(AfxDialogs, FileDialogIsAnsweredAndChecksTheName)
{
    std::string locked = kaxtest::TestPath("locked.kac");
    std::ofstream(locked) << "x";
    ::chmod(locked.c_str(), 0444);
    std::string fresh = kaxtest::TestPath("fresh");
    std::vector<std::pair<std::string, int>> answersGiven{{locked, 1}, {fresh, 2}};
    size_t round = 0;
    // Asked once for each attempt: the locked file is refused in the first round and the fresh
    // name with filter 2 is accepted in the second. False stands for Cancel and keeps the test
    // from looping when the answers run out.
    AfxSetFileDialogAnswer([&](CFileDialog& d, std::string& path, int& index) {
        EXPECT_FALSE(d.IsOpenDialog());
        if (round >= answersGiven.size())
            return false;
        path = answersGiven[round].first;
        index = answersGiven[round].second;
        ++round;
        return true;
    });
    SaveDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.refusals, 1);
    EXPECT_EQ(dialog.changes, 2);
    EXPECT_EQ(dialog.okText.str(), "Save it");
    // The chosen filter's extension is added (the default one only where the filter names none).
    EXPECT_EQ(dialog.GetPathName().str(), fresh + ".kax");
    EXPECT_EQ(dialog.GetFileName().str(), "fresh.kax");
    EXPECT_EQ(dialog.GetFileExt().str(), "kax");
    EXPECT_EQ(dialog.GetFileTitle().str(), "fresh");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
    EXPECT_EQ(std::string(dialog.m_ofn.lpstrFile), fresh + ".kax");
    // The bars of the filter text have become zero bytes, so reading it as a plain string stops
    // after the first description.
    EXPECT_EQ(std::string(dialog.m_ofn.lpstrFilter), "KA SceneFiles (*.kac)");

    // Cancel, and a refusal the answer keeps repeating, both end as IDCANCEL.
    AfxSetFileDialogAnswer([](CFileDialog&, std::string&, int&) { return false; });
    SaveDialog cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    AfxSetFileDialogAnswer([&](CFileDialog&, std::string& path, int&) {
        path = locked;
        return true;
    });
    SaveDialog stubborn;
    EXPECT_EQ(stubborn.DoModal(), IDCANCEL);
    // The same refused name is offered several times before the dialog gives up, so a stubborn
    // answer cannot hang it.
    EXPECT_GT(stubborn.refusals, 1);
    ::chmod(locked.c_str(), 0644);
}

// Renames the chosen file the way a filter change does, sending only the name.
class RenamingDialog : public CFileDialog {
public:
    RenamingDialog() : CFileDialog(FALSE, nullptr, nullptr, 0, "Any (*.*)|*.*|") {}

protected:
    void OnFileNameChange() override
    {
        // Setting the name may report a change again, so the flag lets this happen only once.
        if (!renamed) {
            renamed = true;
            GetParent()->SendMessage(CDM_SETCONTROLTEXT, 1152, reinterpret_cast<LPARAM>("renamed.kax"));
        }
    }
    bool renamed = false;
};

TEST_F(AfxDialogs, ABareFileNameKeepsTheFolder)
{
    std::string chosen = kaxtest::TestPath("chosen.kac");
    AfxSetFileDialogAnswer([&](CFileDialog&, std::string& path, int&) {
        path = chosen;
        return true;
    });
    RenamingDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The expected path keeps everything up to and including the last slash and replaces the name
    // behind it.
    EXPECT_EQ(dialog.GetPathName().str(), chosen.substr(0, chosen.rfind('/') + 1) + "renamed.kax");
}

} // namespace
