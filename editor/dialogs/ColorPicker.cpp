/*
 * Lets the user pick one colour, with the mouse in a two-dimensional field and a bar or by typing
 * numbers, and keeps the different displays in step. Each picker control holds its own hue,
 * saturation and value as floats; a mouse press or drag changes them and sends the parent a
 * message. The dialog answers by reading the moved control, rewriting the six edits, copying the
 * floats to the other control and recolouring the swatch. Typed numbers travel the other way, from
 * an edit losing focus to both controls and the swatch. The setters never notify the parent, so
 * these updates cannot loop.
 */
#include "ColorPicker.h"

#include <cmath>
#include <cstdint>

#include "ColorSpace.h"
#include "ColorDialogsUtil.h"

namespace {

// A byte becomes a float by this single-precision constant, as everywhere in the dialogs.
constexpr float kByteToUnit = 0.003921569f;
// RGBtoHSV answers in degrees while the control stores a fraction of a turn, so 120 degrees is
// kept as about 0.333.
constexpr float kDegreesToTurn = 0.0027777778f;
constexpr float kPercent = 0.01f;

} // namespace

// ---------------------------------------------------------------------------------------------
// CColorPickerCtrl

BEGIN_MESSAGE_MAP(CColorPickerCtrl, CButton)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CColorPickerCtrl::CColorPickerCtrl(int notifyMessage) : m_notifyMessage(notifyMessage) {}

CColorPickerCtrl::~CColorPickerCtrl() = default;

void CColorPickerCtrl::Changed()
{
    // An empty m_field is the signal for Paint to call Render again. Any change that can alter the
    // picture has to come through here, or the old picture stays on screen.
    m_field.clear();
    // Setters may run before the control has a window; the values are then simply kept for the
    // first paint.
    if (m_hWnd)
        Invalidate(FALSE);
}

void CColorPickerCtrl::SetH(float h)
{
    m_h = h;
    Changed();
}

void CColorPickerCtrl::SetS(float s)
{
    m_s = s;
    Changed();
}

void CColorPickerCtrl::SetV(float v)
{
    m_v = v;
    Changed();
}

void CColorPickerCtrl::SetHSV(float h, float s, float v)
{
    m_h = h;
    m_s = s;
    m_v = v;
    Changed();
}

void CColorPickerCtrl::GetHSV(float &h, float &s, float &v) const
{
    h = m_h;
    s = m_s;
    v = m_v;
}

void CColorPickerCtrl::SetRGB(BYTE r, BYTE g, BYTE b)
{
    // The bytes are scaled to 0..1 first because RGBtoHSV returns the value on the scale of its
    // inputs. A grey has no hue, so it comes back with hue 0 and saturation 0 and the earlier hue
    // is lost.
    float hue = 0, s = 0, v = 0;
    RGBtoHSV(r * kByteToUnit, g * kByteToUnit, b * kByteToUnit, &hue, &s, &v);
    SetHSV(hue * kDegreesToTurn, s, v);
}

void CColorPickerCtrl::GetRGB(BYTE &r, BYTE &g, BYTE &b) const
{
    float fr = 0, fg = 0, fb = 0;
    HSVtoRGB(m_h * 360.0f, m_s, m_v, &fr, &fg, &fb);
    r = LowByteOf(fr * 255.0f);
    g = LowByteOf(fg * 255.0f);
    b = LowByteOf(fb * 255.0f);
}

void CColorPickerCtrl::SetXAxis(int axis)
{
    m_xAxis = axis;
    Changed();
}

void CColorPickerCtrl::SetYAxis(int axis)
{
    m_yAxis = axis;
    Changed();
}

void CColorPickerCtrl::SetAxes(int x, int y)
{
    m_xAxis = x;
    m_yAxis = y;
    Changed();
}

// Maps an axis number to the member it drives, so callers can read or write through the pointer.
// AxisNone and unknown numbers give null, which callers must test for.
float *CColorPickerCtrl::Component(int axis)
{
    switch (axis) {
    case AxisH: return &m_h;
    case AxisS: return &m_s;
    case AxisV: return &m_v;
    default: return nullptr;
    }
}

void CColorPickerCtrl::SetFromPoint(CPoint point, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The pinned range includes width itself, so the right edge can reach exactly 1.0: in a
    // control 200 wide, x = 250 becomes 200 and then 200/200.
    int const x = point.x < 0 ? 0 : point.x > width ? width : point.x;
    int const y = point.y < 0 ? 0 : point.y > height ? height : point.y;
    // The picture depends only on the component on neither axis, so it stays valid.
    if (float *c = Component(m_xAxis))
        *c = float(x) / float(width);
    // Window y grows downwards but the component grows upwards, hence the flip: at height 100, y =
    // 25 gives 0.75. If both axes name the same component, this second write wins, as it does in
    // Render.
    if (float *c = Component(m_yAxis))
        *c = float(height - y) / float(height);
}

// Fills m_field by converting one HSV triple per pixel. Width and height must be positive, which
// Paint checks before it calls.
void CColorPickerCtrl::Render(int width, int height)
{
    m_field.assign(size_t(width) * size_t(height), 0);
    m_fieldWidth = width;
    m_fieldHeight = height;
    for (int row = 0; row < height; ++row) {
        // Row 0 is the maximum, 1.0, and the last row is 1/height, so the bottom stops one step
        // short of 0. Columns run from 0 to one step short of 1.
        float const y = float(height - row) / float(height);
        for (int col = 0; col < width; ++col) {
            // Slot 0 is a filler so that AxisH, AxisS and AxisV (1..3) index the array directly.
            // The control's own values are the defaults, and the axes overwrite theirs for each
            // pixel.
            float hsv[4] = {0, m_h, m_s, m_v};
            float const x = float(col) / float(width);
            if (m_xAxis >= AxisH && m_xAxis <= AxisV)
                hsv[m_xAxis] = x;
            if (m_yAxis >= AxisH && m_yAxis <= AxisV)
                hsv[m_yAxis] = y;
            // HSVtoRGB may return without writing its results when the hue is not a finite number;
            // the zeros then give a black pixel.
            float r = 0, g = 0, b = 0;
            HSVtoRGB(hsv[AxisH] * 360.0f, hsv[AxisS], hsv[AxisV], &r, &g, &b);
            // Packs red into bits 16..23, green into 8..15 and blue into 0..7, so red 255, green
            // 128, blue 0 becomes 0xFF8000.
            m_field[size_t(row) * size_t(width) + size_t(col)] = std::uint32_t(LowByteOf(r * 255.0f)) << 16 |
                                                                  std::uint32_t(LowByteOf(g * 255.0f)) << 8 |
                                                                  std::uint32_t(LowByteOf(b * 255.0f));
        }
    }
}

void CColorPickerCtrl::Paint(CDC &dc, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Rendering costs a conversion per pixel, so the picture is kept and rebuilt only after
    // Changed() emptied it or when the size differs. Moving the mark alone reuses it.
    if (m_field.empty() || m_fieldWidth != width || m_fieldHeight != height)
        Render(width, height);
    BITMAPINFO const info = TopDown32(width, height);
    dc.SetDIBitsToDevice(0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), m_field.data(), &info,
                         DIB_RGB_COLORS);

    float *xc = Component(m_xAxis);
    float *yc = Component(m_yAxis);
    // An axis without a component puts the mark in the middle. The bar has no vertical component,
    // so its mark sits at half height.
    float const xv = xc ? *xc : 0.5f;
    float const yv = yc ? *yc : 0.5f;
    // The mark's centre is one pixel before the scaled position: at width 200 a value of 0.5 gives
    // 99, and 0 gives -1, where part of the mark is clipped away.
    int const px = int(float(width) * xv - 1.0f);
    int const py = int(float(height) - yv * float(height) - 1.0f);
    // Four short ticks around an empty centre, with a white shadow one pixel off.
    auto segment = [&dc](int x0, int y0, int x1, int y1) {
        // LineTo leaves out the end point, so a black tick from px + 3 to px + 6 covers three
        // pixels.
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
    };
    // White is drawn first so that the black ticks lie on top of it. The pen selected before is
    // remembered here, since the later selection of black would return the white one.
    CPen white(PS_SOLID, 2, RGB(255, 255, 255));
    CPen *old = dc.SelectObject(&white);
    segment(px + 3, py + 1, px + 6, py + 1);
    segment(px - 2, py + 1, px - 5, py + 1);
    segment(px + 1, py + 3, px + 1, py + 6);
    segment(px + 1, py - 2, px + 1, py - 5);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&black);
    segment(px + 3, py, px + 6, py);
    segment(px - 3, py, px - 6, py);
    segment(px, py + 3, px, py + 6);
    segment(px, py - 3, px, py - 6);
    // Puts the original pen back before the two local pens are destroyed, because GDI does not
    // delete an object that is still selected into a context.
    dc.SelectObject(old);
}

void CColorPickerCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Paint(dc, client.Width(), client.Height());
}

BOOL CColorPickerCtrl::OnEraseBkgnd(CDC *)
{
    // Reports the background as done. The picture covers the whole client area, so erasing first
    // would only cause flicker.
    return TRUE;
}

void CColorPickerCtrl::SetFromClientPoint(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    SetFromPoint(point, client.Width(), client.Height());
}

// SendMessage returns after the parent has handled the message, so the other control and the edits
// are already updated when this returns. The message carries no values; the parent reads them from
// the control.
void CColorPickerCtrl::NotifyParent()
{
    if (CWnd *parent = GetParent())
        parent->SendMessage(UINT(m_notifyMessage), 0, 0);
}

void CColorPickerCtrl::OnLButtonDown(UINT, CPoint point)
{
    // The new components must be stored before the parent is notified, since it reads them back
    // during the call.
    SetFromClientPoint(point);
    NotifyParent();
    // With the capture held, moves and the release reach this control even outside its window, and
    // SetFromPoint pins such points to the edge.
    SetCapture();
    m_dragging = true;
    Invalidate(FALSE);
}

void CColorPickerCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Windows delivers the second press of a quick pair as a double click, so without this a fast
    // second press would not start a drag.
    OnLButtonDown(flags, point);
}

void CColorPickerCtrl::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    SetFromClientPoint(point);
    NotifyParent();
    Invalidate(FALSE);
    // Paint messages wait until the queue has nothing else, so during a fast drag the mark would
    // lag behind the mouse without this immediate repaint.
    UpdateWindow();
}

void CColorPickerCtrl::OnLButtonUp(UINT, CPoint point)
{
    // A release without the capture does not belong to a drag started here, so it leaves the
    // colour alone.
    if (::GetCapture() != m_hWnd)
        return;
    SetFromClientPoint(point);
    NotifyParent();
    Invalidate(FALSE);
    ::ReleaseCapture();
    m_dragging = false;
}

// ---------------------------------------------------------------------------------------------
// CColorView

BEGIN_MESSAGE_MAP(CColorView, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CColorView::SetColor(BYTE r, BYTE g, BYTE b)
{
    m_red = r;
    m_green = g;
    m_blue = b;
    if (m_hWnd) {
        Invalidate(FALSE);
        // Repaints now, so the swatch keeps pace while the mouse is dragged in the field or bar.
        UpdateWindow();
    }
}

void CColorView::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetColor());
}

BOOL CColorView::OnEraseBkgnd(CDC *)
{
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CColorPickerDlg

BEGIN_MESSAGE_MAP(CColorPickerDlg, CDialog)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PICKER_HUE_RADIO, IDC_PICKER_VAL_RADIO, &CColorPickerDlg::OnAxisChosen)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PICKER_RED_EDIT, IDC_PICKER_BLUE_EDIT, &CColorPickerDlg::OnRgbCommitted)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PICKER_HUE_EDIT, IDC_PICKER_VAL_EDIT, &CColorPickerDlg::OnHsvCommitted)
END_MESSAGE_MAP()

namespace {
// The order hue, saturation, value must match the values array that OnRgbCommitted passes along
// with it.
int const kHsvEdits[3] = {IDC_PICKER_HUE_EDIT, IDC_PICKER_SAT_EDIT, IDC_PICKER_VAL_EDIT};
int const kRgbEdits[3] = {IDC_PICKER_RED_EDIT, IDC_PICKER_GREEN_EDIT, IDC_PICKER_BLUE_EDIT};
} // namespace

CColorPickerDlg::CColorPickerDlg(int red, int green, int blue, CWnd *parent)
    : CDialog(IDD, parent), m_R(red), m_G(green), m_B(blue)
{
    RegisterColorDialogTemplates();
}

CColorPickerDlg::~CColorPickerDlg() = default;

void CColorPickerDlg::GetRGB(int &r, int &g, int &b) const
{
    // Keeps the low byte of each number, so 300 (0x12C) would come back as 44 (0x2C).
    r = m_R & 0xFF;
    g = m_G & 0xFF;
    b = m_B & 0xFF;
}

// The first exchange, run by CDialog::OnInitDialog, attaches the member controls to their windows
// and writes the numbers out. On OK the default handling runs it the other way, so the resulting
// colour is what the red, green and blue edits show.
void CColorPickerDlg::DoDataExchange(CDataExchange *dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PICKER_FIELD, m_field);
    DDX_Control(dx, IDC_PICKER_BAR, m_bar);
    DDX_Control(dx, IDC_PICKER_SWATCH, m_swatch);
    DDX_Control(dx, IDC_PICKER_HUE_EDIT, m_hEdit);
    DDX_Control(dx, IDC_PICKER_SAT_EDIT, m_sEdit);
    DDX_Control(dx, IDC_PICKER_VAL_EDIT, m_vEdit);
    DDX_Control(dx, IDC_PICKER_RED_EDIT, m_rEdit);
    DDX_Control(dx, IDC_PICKER_GREEN_EDIT, m_gEdit);
    DDX_Control(dx, IDC_PICKER_BLUE_EDIT, m_bEdit);
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
    DDX_Text(dx, IDC_PICKER_HUE_EDIT, m_H);
    DDX_Text(dx, IDC_PICKER_SAT_EDIT, m_S);
    DDX_Text(dx, IDC_PICKER_VAL_EDIT, m_V);
    DDX_Text(dx, IDC_PICKER_RED_EDIT, m_R);
    DDX_Text(dx, IDC_PICKER_GREEN_EDIT, m_G);
    DDX_Text(dx, IDC_PICKER_BLUE_EDIT, m_B);
}

void CColorPickerDlg::WriteNumbers(int const *ids, int const *values, int count)
{
    // The edits' focus handlers return at once while this is set, so numbers written by the dialog
    // are not taken for typed ones. The two arrays are parallel and must hold at least count
    // entries.
    m_updating = true;
    for (int i = 0; i < count; ++i)
        SetDlgItemInt(ids[i], UINT(values[i]), FALSE);
    m_updating = false;
}

// Only stores the percentages in m_H, m_S and m_V, for example 50 for 0.5; the caller still has to
// write them into the edits.
void CColorPickerDlg::ShowComponentsOf(CColorPickerCtrl const &control)
{
    float h = 0, s = 0, v = 0;
    control.GetHSV(h, s, v);
    m_H = TruncatedInt(h * 100.0f);
    m_S = TruncatedInt(s * 100.0f);
    m_V = TruncatedInt(v * 100.0f);
}

BOOL CColorPickerDlg::OnInitDialog()
{
    // Must come first: it attaches the member controls, and the font and range calls below need
    // their windows.
    CDialog::OnInitDialog();
    CEditVal *edits[6] = {&m_hEdit, &m_sEdit, &m_vEdit, &m_rEdit, &m_gEdit, &m_bEdit};
    for (int i = 0; i < 6; ++i) {
        edits[i]->SetFont(GetFont());
        // The first three edits are percentages (0..100) and the last three are colour bytes
        // (0..255), so the order of the array above matters.
        edits[i]->SetIntRange(0, i < 3 ? 100 : 255);
    }
    m_bar.SetRGB(BYTE(m_R), BYTE(m_G), BYTE(m_B));
    m_field.SetRGB(BYTE(m_R), BYTE(m_G), BYTE(m_B));
    m_swatch.SetColor(BYTE(m_R), BYTE(m_G), BYTE(m_B));
    // These axes belong to the Value radio button checked below. They are set by hand because
    // CheckRadioButton sends no click, so OnAxisChosen does not run here.
    m_bar.SetAxes(CColorPickerCtrl::AxisV, CColorPickerCtrl::AxisNone);
    m_field.SetAxes(CColorPickerCtrl::AxisH, CColorPickerCtrl::AxisS);
    ShowComponentsOf(m_bar);
    CheckRadioButton(IDC_PICKER_HUE_RADIO, IDC_PICKER_VAL_RADIO, IDC_PICKER_VAL_RADIO);
    int const ids[6] = {IDC_PICKER_RED_EDIT, IDC_PICKER_GREEN_EDIT, IDC_PICKER_BLUE_EDIT,
                        IDC_PICKER_HUE_EDIT, IDC_PICKER_SAT_EDIT,   IDC_PICKER_VAL_EDIT};
    int const values[6] = {m_R, m_G, m_B, m_H, m_S, m_V};
    // The base class has already written the edits while m_H, m_S and m_V were still 0, so they
    // are written again with the real percentages.
    WriteNumbers(ids, values, 6);
    SetTabOrder(*this, {IDC_PICKER_FIELD, IDC_PICKER_BAR, IDC_PICKER_SWATCH, IDC_PICKER_HUE_RADIO,
                        IDC_PICKER_SAT_RADIO, IDC_PICKER_VAL_RADIO, IDC_PICKER_HUE_EDIT, IDC_PICKER_SAT_EDIT,
                        IDC_PICKER_VAL_EDIT, IDC_PICKER_RED_EDIT, IDC_PICKER_GREEN_EDIT, IDC_PICKER_BLUE_EDIT, IDOK,
                        IDCANCEL});
    return TRUE;
}

int CColorPickerDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    RestorePlacement(this);
    return 0;
}

void CColorPickerDlg::OnDestroy()
{
    // The window handle remains valid throughout WM_DESTROY, even after the base handler, so the
    // placement is saved while the window still exists.
    CDialog::OnDestroy();
    SavePlacement(this);
}

// The bar takes the chosen component and the field the other two, so together they cover all
// three. The bar's vertical axis stays at none.
void CColorPickerDlg::OnAxisChosen(UINT id)
{
    switch (id) {
    case IDC_PICKER_HUE_RADIO:
        m_bar.SetXAxis(CColorPickerCtrl::AxisH);
        m_field.SetAxes(CColorPickerCtrl::AxisV, CColorPickerCtrl::AxisS);
        break;
    case IDC_PICKER_SAT_RADIO:
        m_bar.SetXAxis(CColorPickerCtrl::AxisS);
        m_field.SetAxes(CColorPickerCtrl::AxisH, CColorPickerCtrl::AxisV);
        break;
    case IDC_PICKER_VAL_RADIO:
        m_bar.SetXAxis(CColorPickerCtrl::AxisV);
        m_field.SetAxes(CColorPickerCtrl::AxisH, CColorPickerCtrl::AxisS);
        break;
    default: break;
    }
}

// The controls' notify messages have no message map entry, so they end up here; everything else
// goes on to the base class.
LRESULT CColorPickerDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PICKER_BAR_MOVED && message != WM_PICKER_FIELD_MOVED)
        return CDialog::DefWindowProc(message, wParam, lParam);
    CColorPickerCtrl &moved = message == WM_PICKER_BAR_MOVED ? m_bar : m_field;
    CColorPickerCtrl &other = message == WM_PICKER_BAR_MOVED ? m_field : m_bar;
    BYTE r = 0, g = 0, b = 0;
    moved.GetRGB(r, g, b);
    m_R = r;
    m_G = g;
    m_B = b;
    ShowComponentsOf(moved);
    int const ids[6] = {IDC_PICKER_RED_EDIT, IDC_PICKER_GREEN_EDIT, IDC_PICKER_BLUE_EDIT,
                        IDC_PICKER_HUE_EDIT, IDC_PICKER_SAT_EDIT,   IDC_PICKER_VAL_EDIT};
    int const values[6] = {m_R, m_G, m_B, m_H, m_S, m_V};
    WriteNumbers(ids, values, 6);
    float h = 0, s = 0, v = 0;
    moved.GetHSV(h, s, v);
    // Copies the floats instead of going through RGB, which would reset the hue to 0 whenever the
    // colour is a grey, and instead of the whole percentages, which would lose the fraction.
    other.SetHSV(h, s, v);
    m_swatch.SetColor(r, g, b);
    return 1;
}

void CColorPickerDlg::OnRgbCommitted(UINT id)
{
    if (m_updating)
        return;
    // Text that cannot be read as a number counts as 0.
    int const value = int(GetDlgItemInt(int(id), nullptr, FALSE));
    (id == IDC_PICKER_RED_EDIT ? m_R : id == IDC_PICKER_GREEN_EDIT ? m_G : m_B) = value;
    m_bar.SetRGB(BYTE(m_R), BYTE(m_G), BYTE(m_B));
    m_field.SetRGB(BYTE(m_R), BYTE(m_G), BYTE(m_B));
    m_swatch.SetColor(BYTE(m_R), BYTE(m_G), BYTE(m_B));
    ShowComponentsOf(m_bar);
    int const values[3] = {m_H, m_S, m_V};
    // Only the hue, saturation and value edits are rewritten; the three typed ones keep their
    // text.
    WriteNumbers(kHsvEdits, values, 3);
}

void CColorPickerDlg::OnHsvCommitted(UINT id)
{
    if (m_updating)
        return;
    int const value = int(GetDlgItemInt(int(id), nullptr, FALSE));
    (id == IDC_PICKER_HUE_EDIT ? m_H : id == IDC_PICKER_SAT_EDIT ? m_S : m_V) = value;
    // All three components are taken from whole percentages, not just the edited one. A hue of 50
    // becomes 0.5, which is 180 degrees.
    float const h = float(unsigned(m_H)) * kPercent;
    float const s = float(unsigned(m_S)) * kPercent;
    float const v = float(unsigned(m_V)) * kPercent;
    m_bar.SetHSV(h, s, v);
    m_field.SetHSV(h, s, v);
    BYTE r = 0, g = 0, b = 0;
    // Both controls were just given the same components, so either one could supply the colour.
    m_bar.GetRGB(r, g, b);
    m_R = r;
    m_G = g;
    m_B = b;
    int const values[3] = {m_R, m_G, m_B};
    WriteNumbers(kRgbEdits, values, 3);
    m_swatch.SetColor(r, g, b);
}
