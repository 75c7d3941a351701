// The colour picker: its field and bar (colour conversion, the mark following the mouse, the
// picture painted through the GDI) and the dialog linking field, bar, swatch and the six numbers,
// opened modally and answered by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ColorPicker.h"
#include "colour_dialog_test_support.h"

namespace {

struct Case {
    BYTE r, g, b;
    float h, s, v;
    BYTE backR, backG, backB;
};

TEST(ColorPickerCtrl, RgbGoesThroughHsvAndBack)
{
    // Hue as a fraction of a turn; the byte-to-unit constant makes 255 exactly 1.
    Case const cases[] = {
        {255, 0, 0, 0.0f, 1.0f, 1.0f, 255, 0, 0},
        {0, 255, 0, 1.0f / 3.0f, 1.0f, 1.0f, 0, 255, 0},
        {0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0},
        {128, 128, 128, 0.0f, 0.0f, 128.0f / 255.0f, 128, 128, 128},
        {255, 0, 128, 329.88235f / 360.0f, 1.0f, 1.0f, 255, 0, 127}, // 128 comes back truncated
    };
    for (Case const &c : cases) {
        CColorPickerCtrl control(0);
        control.SetRGB(c.r, c.g, c.b);
        float h = -1, s = -1, v = -1;
        control.GetHSV(h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5) << int(c.r) << " " << int(c.g) << " " << int(c.b);
        EXPECT_NEAR(s, c.s, 1e-6) << int(c.r) << " " << int(c.g) << " " << int(c.b);
        EXPECT_NEAR(v, c.v, 1e-6) << int(c.r) << " " << int(c.g) << " " << int(c.b);
        BYTE r = 1, g = 1, b = 1;
        control.GetRGB(r, g, b);
        EXPECT_EQ(int(r), int(c.backR));
        EXPECT_EQ(int(g), int(c.backG));
        EXPECT_EQ(int(b), int(c.backB));
    }
    // A full turn is the same colour as no turn.
    CColorPickerCtrl control(0);
    control.SetHSV(1.0f, 1.0f, 1.0f);
    BYTE r = 0, g = 0, b = 0;
    control.GetRGB(r, g, b);
    EXPECT_EQ(RGB(r, g, b), RGB(255, 0, 0));
}

TEST(ColorPickerCtrl, PointsSetTheAxesComponentsPinnedToTheEdges)
{
    struct Point {
        int x, y;
        float h, s; // expected, with axes (hue, saturation) on a 100 x 50 control
    } const points[] = {
        {50, 0, 0.5f, 1.0f}, {0, 50, 0.0f, 0.0f}, {25, 25, 0.25f, 0.5f},
        {-30, 80, 0.0f, 0.0f}, {300, -7, 1.0f, 1.0f}, // outside: pinned
    };
    for (Point const &p : points) {
        CColorPickerCtrl field(0);
        field.SetHSV(0.9f, 0.9f, 0.4f);
        field.SetFromPoint(CPoint(p.x, p.y), 100, 50);
        float h, s, v;
        field.GetHSV(h, s, v);
        EXPECT_FLOAT_EQ(h, p.h) << p.x << "," << p.y;
        EXPECT_FLOAT_EQ(s, p.s) << p.x << "," << p.y;
        EXPECT_FLOAT_EQ(v, 0.4f);
    }
    // The bar moves only along its length.
    CColorPickerCtrl bar(0);
    bar.SetAxes(CColorPickerCtrl::AxisV, CColorPickerCtrl::AxisNone);
    bar.SetHSV(0.2f, 0.3f, 0.4f);
    bar.SetFromPoint(CPoint(73, 500), 146, 20);
    float h, s, v;
    bar.GetHSV(h, s, v);
    EXPECT_FLOAT_EQ(h, 0.2f);
    EXPECT_FLOAT_EQ(s, 0.3f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // A control without size takes nothing.
    bar.SetFromPoint(CPoint(1, 1), 0, 0);
    bar.GetHSV(h, s, v);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST(ColorPickerCtrl, PaintsThePictureAndTheMark)
{
    // Hue 0 with saturation across and value up: red is v * 255, green and blue (1 - s) * v * 255.
    colourtest::MemoryImage image(60, 40);
    CColorPickerCtrl field(0);
    field.SetAxes(CColorPickerCtrl::AxisS, CColorPickerCtrl::AxisV);
    field.SetHSV(0.0f, 0.5f, 0.5f);
    field.Paint(image.dc, 60, 40);
    // The mark of (0.5, 0.5) sits at (29, 19): black ticks three to five pixels off its centre,
    // white shadows one pixel below and right of them, the centre itself left to the picture.
    struct Pixel {
        int x, y;
        COLORREF color;
    } const pixels[] = {
        {0, 0, RGB(255, 255, 255)}, {30, 0, RGB(255, 127, 127)}, {0, 39, RGB(6, 6, 6)},
        {32, 19, RGB(0, 0, 0)},     {34, 19, RGB(0, 0, 0)},      {26, 19, RGB(0, 0, 0)},
        {24, 19, RGB(0, 0, 0)},     {29, 22, RGB(0, 0, 0)},      {29, 16, RGB(0, 0, 0)},
        {33, 20, RGB(255, 255, 255)}, {30, 23, RGB(255, 255, 255)},
        {29, 19, RGB(133, 69, 69)}, // the empty centre
    };
    for (Pixel const &p : pixels)
        EXPECT_EQ(image.At(p.x, p.y), p.color) << p.x << "," << p.y;

    // The bar shows the value along its length, with hue and saturation its own.
    colourtest::MemoryImage barImage(20, 4);
    CColorPickerCtrl bar(0);
    bar.SetAxes(CColorPickerCtrl::AxisV, CColorPickerCtrl::AxisNone);
    bar.SetHSV(0.0f, 1.0f, 0.0f);
    bar.Paint(barImage.dc, 20, 4);
    EXPECT_EQ(barImage.At(10, 3), RGB(127, 0, 0));
    EXPECT_EQ(barImage.At(15, 0), RGB(191, 0, 0));
}

class ColorPickerDialog : public colourtest::DialogTest {};

std::string Text(CWnd &dialog, int id)
{
    CString s;
    dialog.GetDlgItemText(id, s);
    return s.str();
}

// The six numbers as the edits show them: R, G, B, H, S, V.
std::string Numbers(CWnd &d)
{
    return Text(d, IDC_PICKER_RED_EDIT) + " " + Text(d, IDC_PICKER_GREEN_EDIT) + " " + Text(d, IDC_PICKER_BLUE_EDIT) +
           " / " + Text(d, IDC_PICKER_HUE_EDIT) + " " + Text(d, IDC_PICKER_SAT_EDIT) + " " +
           Text(d, IDC_PICKER_VAL_EDIT);
}

void Commit(CWnd &dialog, int id, char const *text)
{
    dialog.SetDlgItemText(id, text);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->m_hWnd));
}

TEST_F(ColorPickerDialog, PureRedOpensAtFullSaturationAndComesBackUnchanged)
{
    CColorPickerDlg picker(255, 0, 0);
    bool shown = false;
    AfxSetDialogHook([&](CDialog &d) {
        shown = true;
        auto &p = static_cast<CColorPickerDlg &>(d);
        EXPECT_EQ(Numbers(d), "255 0 0 / 0 100 100");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PICKER_VAL_RADIO), 1u);
        EXPECT_EQ(p.Bar().GetXAxis(), CColorPickerCtrl::AxisV);
        EXPECT_EQ(p.Bar().GetYAxis(), CColorPickerCtrl::AxisNone);
        EXPECT_EQ(p.Field().GetXAxis(), CColorPickerCtrl::AxisH);
        EXPECT_EQ(p.Field().GetYAxis(), CColorPickerCtrl::AxisS);
        // The field shows full red at its top left; the swatch shows the colour.
        EXPECT_EQ(colourtest::WindowPixel(p.Field(), 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(colourtest::WindowPixel(p.Swatch(), 2, 2), RGB(255, 0, 0));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_TRUE(shown);
    int r = -1, g = -1, b = -1;
    picker.GetRGB(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(ColorPickerDialog, TypedNumbersUpdateTheOtherSide)
{
    struct Step {
        int id;
        char const *text;
        char const *numbers; // R G B / H S V after the commit
    };
    // From black: hue and saturation start at 0, whatever the caller had in mind.
    Step const steps[] = {
        {IDC_PICKER_RED_EDIT, "255", "255 0 0 / 0 100 100"},
        // H is a percentage of a turn: 180 degrees, a sector boundary, which lands a hair above it.
        {IDC_PICKER_HUE_EDIT, "50", "0 254 255 / 50 100 100"},
        {IDC_PICKER_HUE_EDIT, "100", "255 0 0 / 100 100 100"},  // a full turn is red again
        {IDC_PICKER_SAT_EDIT, "0", "255 255 255 / 100 0 100"},
        {IDC_PICKER_VAL_EDIT, "50", "127 127 127 / 100 0 50"}, // 127.5 truncated
        {IDC_PICKER_GREEN_EDIT, "0", "127 0 127 / 83 100 49"},
    };
    CColorPickerDlg picker(0, 0, 0);
    AfxSetDialogHook([&](CDialog &d) {
        EXPECT_EQ(Numbers(d), "0 0 0 / 0 0 0");
        for (Step const &s : steps) {
            Commit(d, s.id, s.text);
            EXPECT_EQ(Numbers(d), s.numbers) << s.id << " " << s.text;
        }
        auto &p = static_cast<CColorPickerDlg &>(d);
        EXPECT_EQ(colourtest::WindowPixel(p.Swatch(), 1, 1), RGB(127, 0, 127));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    int r, g, b;
    picker.GetRGB(r, g, b);
    EXPECT_EQ(RGB(r, g, b), RGB(127, 0, 127));
}

TEST_F(ColorPickerDialog, DraggingInTheFieldMovesTheBarAndTheNumbers)
{
    CColorPickerDlg picker(255, 0, 0);
    AfxSetDialogHook([&](CDialog &d) {
        auto &p = static_cast<CColorPickerDlg &>(d);
        // A field of 100 x 100 pixels, so that points are whole percentages.
        CRect placed;
        p.Field().GetWindowRect(&placed);
        d.ScreenToClient(&placed);
        p.Field().MoveWindow(placed.left, placed.top, 100, 100);
        CRect client;
        p.Field().GetClientRect(&client);
        ASSERT_EQ(client.Width(), 100);
        // Half a turn along the top edge: cyan.
        p.Field().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 0));
        EXPECT_EQ(Numbers(d), "0 254 255 / 50 100 100");
        float h, s, v;
        p.Bar().GetHSV(h, s, v);
        EXPECT_FLOAT_EQ(h, 0.5f);
        EXPECT_FLOAT_EQ(s, 1.0f);
        // Dragged far beyond the bottom left corner: pinned to no hue and no saturation.
        p.Field().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, client.Height() + 90));
        EXPECT_EQ(Numbers(d), "255 255 255 / 0 0 100");
        p.Field().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, client.Height()));
        EXPECT_NE(::GetCapture(), p.Field().m_hWnd);
        // Without the button the mark stays.
        p.Field().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.Width() / 2, 0));
        EXPECT_EQ(Numbers(d), "255 255 255 / 0 0 100");
        // The bar sets the value; the field takes it over.
        p.Bar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 1));
        p.Bar().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, 1));
        EXPECT_EQ(Numbers(d), "0 0 0 / 0 0 0");
        p.Field().GetHSV(h, s, v);
        EXPECT_FLOAT_EQ(v, 0.0f);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
}

TEST_F(ColorPickerDialog, TheRadioButtonsChooseTheAxes)
{
    struct Choice {
        int radio;
        int bar, fieldX, fieldY;
    } const choices[] = {
        {IDC_PICKER_HUE_RADIO, CColorPickerCtrl::AxisH, CColorPickerCtrl::AxisV, CColorPickerCtrl::AxisS},
        {IDC_PICKER_SAT_RADIO, CColorPickerCtrl::AxisS, CColorPickerCtrl::AxisH, CColorPickerCtrl::AxisV},
        {IDC_PICKER_VAL_RADIO, CColorPickerCtrl::AxisV, CColorPickerCtrl::AxisH, CColorPickerCtrl::AxisS},
    };
    CColorPickerDlg picker(10, 20, 30);
    AfxSetDialogHook([&](CDialog &d) {
        auto &p = static_cast<CColorPickerDlg &>(d);
        for (Choice const &c : choices) {
            d.SendDlgItemMessage(c.radio, BM_CLICK);
            EXPECT_EQ(p.Bar().GetXAxis(), c.bar) << c.radio;
            EXPECT_EQ(p.Bar().GetYAxis(), CColorPickerCtrl::AxisNone) << c.radio;
            EXPECT_EQ(p.Field().GetXAxis(), c.fieldX) << c.radio;
            EXPECT_EQ(p.Field().GetYAxis(), c.fieldY) << c.radio;
        }
        // Choosing an axis changes no colour.
        EXPECT_EQ(Text(d, IDC_PICKER_RED_EDIT), "10");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    int r, g, b;
    picker.GetRGB(r, g, b);
    EXPECT_EQ(RGB(r, g, b), RGB(10, 20, 30));
}

TEST_F(ColorPickerDialog, EnterInAnEditCommitsItBeforeTheDialogEnds)
{
    CColorPickerDlg picker(0, 0, 0);
    AfxSetDialogHook([&](CDialog &d) {
        CWnd *blue = d.GetDlgItem(IDC_PICKER_BLUE_EDIT);
        blue->SetWindowText("300"); // beyond the range: brought to 255
        MSG enter{blue->m_hWnd, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
        EXPECT_TRUE(AfxGetApp()->PreTranslateMessage(&enter));
        EXPECT_EQ(Numbers(d), "0 0 255 / 66 100 100");
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    int r, g, b;
    picker.GetRGB(r, g, b);
    EXPECT_EQ(RGB(r, g, b), RGB(0, 0, 255));
}

TEST_F(ColorPickerDialog, ItOpensWhereItWasLastClosed)
{
    CPoint placed;
    {
        CColorPickerDlg first(1, 2, 3);
        AfxSetDialogHook([&](CDialog &d) {
            d.SetWindowPos(nullptr, 137, 91, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            CRect r;
            d.GetWindowRect(&r);
            placed = r.TopLeft();
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        });
        first.DoModal();
    }
    std::string const stored = AfxGetApp()->GetProfileString("Dialogs", "ColorPickerDlg").str();
    int fields[10];
    ASSERT_EQ(std::sscanf(stored.c_str(), "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i", &fields[0], &fields[1], &fields[2],
                          &fields[3], &fields[4], &fields[5], &fields[6], &fields[7], &fields[8], &fields[9]),
              10)
        << stored;
    CColorPickerDlg second(1, 2, 3);
    CPoint reopened;
    AfxSetDialogHook([&](CDialog &d) {
        CRect r;
        d.GetWindowRect(&r);
        reopened = r.TopLeft();
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    second.DoModal();
    EXPECT_EQ(reopened, placed);
}

} // namespace
