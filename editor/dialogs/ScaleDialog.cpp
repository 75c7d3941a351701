/*
 * Scales a box and, if asked, its descendants by three typed factors. The edits hand their text to
 * m_x, m_y and m_z when they lose focus; OnOK checks these and passes them to ApplyScale, which
 * can call ScaleChildren, which calls ApplyScale again for each child. OnApplyToShape instead
 * moves the stored scale into the shape and resets it to 1. Both fetch the focus box from the
 * kernel at that moment, so without SetKernel neither does anything.
 */
#include "ScaleDialog.h"
#include "ScaleDialogRes.h"

#include "kaxCoreKernel.h"
#include "kaxSimpleBox.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

void RegisterScaleDialogResources();

BEGIN_MESSAGE_MAP(CScaleDlg, CDialog)
    ON_EN_KILLFOCUS(IDC_SCALE_X, &CScaleDlg::OnKillFocusX)
    ON_EN_KILLFOCUS(IDC_SCALE_Y, &CScaleDlg::OnKillFocusY)
    ON_EN_KILLFOCUS(IDC_SCALE_Z, &CScaleDlg::OnKillFocusZ)
    ON_BN_CLICKED(IDC_SCALE_ABSOLUTE, &CScaleDlg::OnAbsolute)
    ON_BN_CLICKED(IDC_SCALE_RELATIVE, &CScaleDlg::OnRelative)
    ON_BN_CLICKED(IDC_SCALE_TO_SHAPE, &CScaleDlg::OnApplyToShape)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CScaleDlg::CScaleDlg(CWnd* parent) : CDialog(IDD_SCALE, parent)
{
    RegisterScaleDialogResources();
}

CScaleDlg::~CScaleDlg() = default;

void CScaleDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_SCALE_X, m_editX);
    DDX_Control(dx, IDC_SCALE_Y, m_editY);
    DDX_Control(dx, IDC_SCALE_Z, m_editZ);
    DDX_Control(dx, IDOK, m_apply);
    DDX_Control(dx, IDC_SCALE_TO_SHAPE, m_toShape);
    DDX_Control(dx, IDCANCEL, m_close);
}

kaxSimpleBox* CScaleDlg::FocusBox() const
{
    return m_kernel ? m_kernel->RefFocus() : nullptr;
}

bool CScaleDlg::CarryChildren() const
{
    // The check box says the opposite: checked means the children stay as they are.
    return IsDlgButtonChecked(IDC_SCALE_IGNORE_CHILDREN) != BST_CHECKED;
}

void CScaleDlg::ShowFactors()
{
    char text[64];
    CEditVal* edits[] = {&m_editX, &m_editY, &m_editZ};
    float values[] = {m_x, m_y, m_z};
    for (int i = 0; i < 3; ++i) {
        // Six significant digits are shown, so a factor of 0.3333333 appears as 0.333333 and is
        // read back as that once its edit loses focus.
        std::snprintf(text, sizeof(text), "%g", double(values[i]));
        edits[i]->SetWindowText(text);
    }
}

void CScaleDlg::EnableBake(kaxSimpleBox* box)
{
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    kadQuaternion rotation;
    if (box)
        box->GetScale(sx, sy, sz, rotation);
    m_toShape.EnableButton(sx != 1.0f || sy != 1.0f || sz != 1.0f);
}

BOOL CScaleDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the edits and buttons; they cannot be used
    // before it.
    CDialog::OnInitDialog();
    CheckRadioButton(IDC_SCALE_ABSOLUTE, IDC_SCALE_RELATIVE, IDC_SCALE_ABSOLUTE);
    m_absolute = true;
    if (kaxSimpleBox* box = FocusBox()) {
        kadQuaternion rotation;
        box->GetScale(m_x, m_y, m_z, rotation);
    }
    for (CEditVal* edit : {&m_editX, &m_editY, &m_editZ}) {
        edit->SetFont(GetFont());
        edit->SetRealMode(true);
    }
    ShowFactors();
    m_toShape.EnableButton(m_x != 1.0f || m_y != 1.0f || m_z != 1.0f);
    CheckDlgButton(IDC_SCALE_IGNORE_CHILDREN, BST_CHECKED);
    // Each control is put at the bottom in turn, so the list's order becomes the Z order and with
    // it the tab order.
    for (int id : {IDC_SCALE_X, IDC_SCALE_Y, IDC_SCALE_Z, IDC_SCALE_ABSOLUTE, IDC_SCALE_RELATIVE,
                   IDC_SCALE_IGNORE_CHILDREN, IDOK, IDC_SCALE_TO_SHAPE, IDCANCEL})
        if (CWnd* control = GetDlgItem(id))
            control->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

float CScaleDlg::ReadFactor(CEditVal& edit)
{
    CString text;
    edit.GetWindowText(text);
    // atof gives 0 for empty or non-numeric text, which OnOK then refuses.
    return float(std::atof(text));
}

void CScaleDlg::OnKillFocusX()
{
    m_x = ReadFactor(m_editX);
}

void CScaleDlg::OnKillFocusY()
{
    m_y = ReadFactor(m_editY);
}

void CScaleDlg::OnKillFocusZ()
{
    m_z = ReadFactor(m_editZ);
}

void CScaleDlg::OnAbsolute()
{
    // A click on the mode already chosen must not replace typed factors by the box's scale.
    if (m_absolute)
        return;
    m_absolute = true;
    if (kaxSimpleBox* box = FocusBox()) {
        kadQuaternion rotation;
        box->GetScale(m_x, m_y, m_z, rotation);
    }
    ShowFactors();
}

void CScaleDlg::OnRelative()
{
    if (!m_absolute)
        return;
    m_absolute = false;
    m_x = m_y = m_z = 1.0f;
    ShowFactors();
}

void CScaleDlg::OnOK()
{
    if (!m_kernel)
        return;
    UpdateData(TRUE);
    // A zero scale could not be undone by a multiplier, as 0 * 2 stays 0.
    if (m_x == 0.0f || m_y == 0.0f || m_z == 0.0f) {
        MessageBox(LoadAppString(IDS_SCALE_ZERO).data(), nullptr, MB_OK);
        return;
    }
    kaxSimpleBox* box = FocusBox();
    if (!box)
        return;
    ApplyScale(box, m_x, m_y, m_z);
    CWnd* parent = m_pParentWnd ? m_pParentWnd : GetParent();
    if (CWnd* top = parent ? parent->GetTopLevelParent() : nullptr)
        top->SendMessage(WM_SCALE_FIT, 0, reinterpret_cast<LPARAM>(box));
    EnableBake(FocusBox());
    if (parent)
        parent->SendMessage(WM_SCALE_REPAINT, 0, 0);
}

void CScaleDlg::ApplyScale(kaxSimpleBox* box, float x, float y, float z)
{
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    kadQuaternion rotation;
    box->GetScale(sx, sy, sz, rotation);
    // Relative mode multiplies the stored scale, 2 * 1.5 = 3, and keeps its rotation; absolute
    // mode replaces both.
    float tx = m_absolute ? x : sx * x;
    float ty = m_absolute ? y : sy * y;
    float tz = m_absolute ? z : sz * z;
    // Children go first: ScaleChildren reads the box's old scale, which SingleLocalScale below
    // overwrites.
    if (CarryChildren()) {
        kadPosition origin = box->GetPosition();
        ScaleChildren(box, origin.X(), origin.Y(), origin.Z(), x, y, z);
    }
    box->SingleLocalScale(tx, ty, tz, m_absolute ? kadQuaternion(0.0f, 0.0f, 0.0f, 1.0f) : rotation);
}

void CScaleDlg::ScaleChildren(kaxSimpleBox* box, float ox, float oy, float oz, float x, float y, float z)
{
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    kadQuaternion rotation;
    box->GetScale(sx, sy, sz, rotation);
    // A parent scale of zero along an axis leaves the children where they are along it.
    auto absoluteMove = [](float offset, float from, float to) { return from == 0.0f ? 0.0f : offset / from * (to - from); };
    std::vector<kaxSimpleBox*> children;
    for (unsigned i = 0; i < box->RefChildren().GetLength(); ++i)
        children.push_back(box->RefChildren()[i]);
    for (kaxSimpleBox* child : children) {
        if (!child)
            continue;
        kadPosition p = child->GetPosition();
        float dx = p.X() - ox, dy = p.Y() - oy, dz = p.Z() - oz;
        // Both modes spread the child's offset from the parent. Offset 10 with a scale going from
        // 2 to 3 moves by 10 / 2 * 1 = 5; a relative factor of 1.5 moves by 0.5 * 10 = 5 as well.
        kadVector3 move = m_absolute ? kadVector3(absoluteMove(dx, sx, x), absoluteMove(dy, sy, y), absoluteMove(dz, sz, z))
                                     : kadVector3((x - 1.0f) * dx, (y - 1.0f) * dy, (z - 1.0f) * dz);
        child->GlobalMove(move);
        // The move comes first, since ApplyScale takes the child's new position as the origin for
        // its own children.
        ApplyScale(child, m_x, m_y, m_z);
    }
}

void CScaleDlg::BakeScale(kaxSimpleBox* box, float sx, float sy, float sz)
{
    if (!box || (sx == 1.0f && sy == 1.0f && sz == 1.0f))
        return;
    kadQuaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    // Both calls belong together: with only the first, a scale of 2 would act twice, once in the
    // shape and once in the box.
    box->SingleLocalScaleShape(sx, sy, sz, identity);
    box->SingleLocalScale(1.0f, 1.0f, 1.0f, identity);
}

void CScaleDlg::BakeChildrenScale(kaxSimpleBox* box)
{
    std::vector<kaxSimpleBox*> children;
    for (unsigned i = 0; i < box->RefChildren().GetLength(); ++i)
        children.push_back(box->RefChildren()[i]);
    for (kaxSimpleBox* child : children) {
        if (!child)
            continue;
        float sx = 1.0f, sy = 1.0f, sz = 1.0f;
        kadQuaternion rotation;
        child->GetScale(sx, sy, sz, rotation);
        BakeScale(child, sx, sy, sz);
    }
}

void CScaleDlg::OnApplyToShape()
{
    if (!m_kernel)
        return;
    if (kaxSimpleBox* box = FocusBox()) {
        float sx = 1.0f, sy = 1.0f, sz = 1.0f;
        kadQuaternion rotation;
        box->GetScale(sx, sy, sz, rotation);
        BakeScale(box, sx, sy, sz);
        if (CarryChildren())
            BakeChildrenScale(box);
    }
    // A baked box has scale 1, so the absolute factors follow it; a relative multiplier stays as
    // typed.
    if (m_absolute)
        m_x = m_y = m_z = 1.0f;
    ShowFactors();
    m_toShape.EnableButton(false);
    CWnd* parent = m_pParentWnd ? m_pParentWnd : GetParent();
    if (parent)
        parent->SendMessage(WM_SCALE_REPAINT, 0, 0);
}

int CScaleDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    RestorePlacement(this);
    return 0;
}

void CScaleDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // The window handle stays valid while WM_DESTROY is handled, so the placement can still be
    // read here.
    SavePlacement(this);
}
