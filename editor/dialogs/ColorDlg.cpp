/*
 * Lets the user edit the materials of the focus box or of the selected elements. ShowMaterialOf
 * carries a material into m_values and from there into the controls; the sliders, edits and
 * swatches change m_values, and OnApply writes it back through StoreControlsToMaterial. The
 * kernel, the shown material and the texture ID are static and reset by the constructor, so
 * dialogs can't be used side by side, and the kernel must be set between construction and DoModal.
 * m_bUpdating is raised while code, not the user, changes controls. The shown texture may be held
 * by a lock, which is given back when another is taken or the dialog ends.
 */
#include "ColorDlg.h"

#include <algorithm>
#include <cstdio>

#include "ColorPicker.h"
#include "EditorSettings.h"
#include "MaterialDialogRes.h"
#include "MaterialDialogTemplates.h"
#include "TextureImages.h"
#include "kaxCoreKernel.h"
#include "kaxMaterial.h"
#include "kaxPrivateBitmap.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxTextureData.h"

namespace {

// Turns a level on the 0 to 255 scale into a percentage. A level of 128 gives 50.2, which the edit
// shows as 50 after truncation.
constexpr double kPercentOfByte = 0.3921568627450981; // 100 / 255

// Every edit of the dialog, for its font.
int const kEdits[] = {IDC_EDIT_RED,       IDC_EDIT_GREEN,     IDC_EDIT_BLUE,      IDC_EDIT_EMISSION, IDC_EDIT_SPECULAR,
                      IDC_EDIT_SHININESS, IDC_EDIT_OPACITY,   IDC_MAPPING_POS_X,  IDC_MAPPING_POS_Y, IDC_MAPPING_POS_Z,
                      IDC_MAPPING_SIZE_X, IDC_MAPPING_SIZE_Y, IDC_MAPPING_SIZE_Z, IDC_MAPPING_U1,    IDC_MAPPING_V1,
                      IDC_MAPPING_U2,     IDC_MAPPING_V2,     IDC_MAPPING_START_U};

// OnInitDialog walks this list from front to back to set the tab order, skipping IDs that the
// dialog does not have.
int const kTabOrder[] = {IDC_MATERIAL_LIST,
                         IDC_MATERIAL_ADD,
                         IDC_MATERIAL_DELETE,
                         IDC_EDIT_RED,
                         IDC_EDIT_GREEN,
                         IDC_EDIT_BLUE,
                         IDC_EDIT_EMISSION,
                         IDC_EDIT_SPECULAR,
                         IDC_EDIT_SHININESS,
                         IDC_EDIT_OPACITY,
                         IDC_TEXTURE_LOAD_NORMAL,
                         IDC_TEXTURE_DELETE_NORMAL,
                         IDC_TEXTURE_LOAD_ALPHA,
                         IDC_TEXTURE_DELETE_ALPHA,
                         IDC_MAPPING_TYPE,
                         IDC_MAPPING_FLIP_LR,
                         IDC_MAPPING_FLIP_TB,
                         IDC_MAPPING_ROTATE_MINUS,
                         IDC_MAPPING_ROTATE_PLUS,
                         IDC_MAPPING_FIT,
                         IDC_MAPPING_FULL,
                         IDC_MAPPING_POS_X,
                         IDC_MAPPING_POS_Y,
                         IDC_MAPPING_POS_Z,
                         IDC_MAPPING_SIZE_X,
                         IDC_MAPPING_SIZE_Y,
                         IDC_MAPPING_SIZE_Z,
                         IDC_MAPPING_U1,
                         IDC_MAPPING_V1,
                         IDC_MAPPING_U2,
                         IDC_MAPPING_V2,
                         IDC_MAPPING_START_U,
                         IDC_APPLY_IMMEDIATELY,
                         IDC_MATERIAL_APPLY,
                         IDC_MATERIAL_CLOSE};

// Caption buttons in the order of the dialog's members.
int const kCaptionButtons[] = {IDC_MATERIAL_APPLY,        IDC_MATERIAL_CLOSE,      IDC_TEXTURE_LOAD_NORMAL,
                               IDC_TEXTURE_DELETE_NORMAL, IDC_TEXTURE_LOAD_ALPHA,  IDC_TEXTURE_DELETE_ALPHA,
                               IDC_MAPPING_FIT,           IDC_MAPPING_FULL,        IDC_MATERIAL_ADD,
                               IDC_MATERIAL_DELETE};

// DoDataExchange ties entry i to m_arrows[i], and OnInitDialog gives that arrow row i of its image
// table, so the three must keep one order.
int const kArrows[] = {IDC_MAPPING_FLIP_LR, IDC_MAPPING_FLIP_TB, IDC_MAPPING_ROTATE_MINUS, IDC_MAPPING_ROTATE_PLUS};

// The limits are compared as doubles before the cast, so a huge value ends at `high` instead of
// overflowing an int. Inside the limits the fraction is cut off: 99.9 gives 99.
int Clamp(double v, int low, int high)
{
    return v < low ? low : v > high ? high : static_cast<int>(v);
}

// The first three floats are red, green and blue. The mask wraps instead of limiting, so 300 comes
// out as 44.
COLORREF ColourOf(float const (&c)[6])
{
    return RGB(static_cast<int>(c[0]) & 0xFF, static_cast<int>(c[1]) & 0xFF, static_cast<int>(c[2]) & 0xFF);
}

} // namespace

// Shared by all instances and set to null by each constructor. Every method that needs it has to
// allow for null.
kaxCoreKernel *CColorDlg::s_pKernel = nullptr;
// True makes GetEditedBox use the kernel's focus element, false the first selected element.
bool CColorDlg::s_bFocusBox = false;
// Index of the shown material within its shape; ShowMaterialOf sets it before the mapping controls
// are loaded.
int CColorDlg::s_nCurrent = 0;
// Here -1 stands for no texture. Materials and the texture manager use unsigned IDs, hence the
// casts in both directions.
int CColorDlg::s_nTextureID = -1;

// Double clicks on the list go to the same handlers as single ones, since the second of two quick
// clicks arrives as a double click and would otherwise be lost.
BEGIN_MESSAGE_MAP(CColorDlg, CDialog)
    ON_STN_CLICKED(IDC_SWATCH_COLOR, &CColorDlg::OnColorSwatch)
    ON_STN_CLICKED(IDC_SWATCH_EMISSION, &CColorDlg::OnEmissionSwatch)
    ON_STN_CLICKED(IDC_SWATCH_SPECULAR, &CColorDlg::OnSpecularSwatch)
    ON_EN_KILLFOCUS(IDC_EDIT_RED, &CColorDlg::OnKillFocusRed)
    ON_EN_KILLFOCUS(IDC_EDIT_GREEN, &CColorDlg::OnKillFocusGreen)
    ON_EN_KILLFOCUS(IDC_EDIT_BLUE, &CColorDlg::OnKillFocusBlue)
    ON_EN_KILLFOCUS(IDC_EDIT_EMISSION, &CColorDlg::OnKillFocusEmission)
    ON_EN_KILLFOCUS(IDC_EDIT_SPECULAR, &CColorDlg::OnKillFocusSpecular)
    ON_EN_KILLFOCUS(IDC_EDIT_SHININESS, &CColorDlg::OnKillFocusShininess)
    ON_EN_KILLFOCUS(IDC_EDIT_OPACITY, &CColorDlg::OnKillFocusOpacity)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_MATERIAL_APPLY, &CColorDlg::OnApplyButton)
    ON_BN_CLICKED(IDC_MATERIAL_ADD, &CColorDlg::OnAddMaterial)
    ON_BN_CLICKED(IDC_MATERIAL_DELETE, &CColorDlg::OnDeleteMaterial)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_NOTIFY(NM_CLICK, IDC_MATERIAL_LIST, &CColorDlg::OnListClick)
    ON_NOTIFY(NM_DBLCLK, IDC_MATERIAL_LIST, &CColorDlg::OnListClick)
    ON_NOTIFY(NM_RCLICK, IDC_MATERIAL_LIST, &CColorDlg::OnListRightClick)
    ON_NOTIFY(NM_RDBLCLK, IDC_MATERIAL_LIST, &CColorDlg::OnListRightClick)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MATERIAL_LIST, &CColorDlg::OnListItemChanged)
    ON_BN_CLICKED(IDC_APPLY_IMMEDIATELY, &CColorDlg::OnApplyImmediately)
    ON_BN_CLICKED(IDC_TEXTURE_LOAD_NORMAL, &CColorDlg::OnLoadTexture1)
    ON_BN_CLICKED(IDC_TEXTURE_DELETE_NORMAL, &CColorDlg::OnDeleteTexture1)
    ON_BN_CLICKED(IDC_TEXTURE_LOAD_ALPHA, &CColorDlg::OnLoadTexture2)
    ON_BN_CLICKED(IDC_TEXTURE_DELETE_ALPHA, &CColorDlg::OnDeleteTexture2)
    ON_BN_CLICKED(1113, &CColorDlg::OnNothing)
    ON_BN_CLICKED(1111, &CColorDlg::OnNothing)
END_MESSAGE_MAP()

CColorDlg::CColorDlg(CWnd *parent, bool focusBox) : CDialog(IDD_MATERIAL, parent), m_pParent(parent)
{
    // The base class was given just the template's ID, so the template itself has to be registered
    // before DoModal looks it up.
    RegisterMaterialDialogResources();
    s_bFocusBox = focusBox;
    s_pKernel = nullptr;
    s_nCurrent = 0;
    s_nTextureID = -1;
}

CColorDlg::~CColorDlg() = default;

// ---------------------------------------------------------------------------------------------
// Edited elements

kaxPickElement const *CColorDlg::FirstSelected() const
{
    if (!s_pKernel)
        return nullptr;
    // The result points into the kernel's own selection list, so it must not be kept across a
    // change of the selection.
    auto &list = s_pKernel->RefSelectManager().RefSelectElement();
    return list.GetLength() ? &*list.GetHead() : nullptr;
}

// Chooses by s_bFocusBox, which is known from construction on. ModeBox chooses by m_nEditMode,
// which OnInitDialog works out later.
kaxSimpleBox *CColorDlg::GetEditedBox() const
{
    if (!s_pKernel)
        return nullptr;
    if (s_bFocusBox)
        return s_pKernel->RefFocusElement().RefBox();
    kaxPickElement const *first = FirstSelected();
    return first ? first->RefBox() : nullptr;
}

kaxShape *CColorDlg::GetEditedShape() const
{
    kaxSimpleBox *box = GetEditedBox();
    return box ? box->RefShape() : nullptr;
}

// Edit mode 0 is the focus box, 1 a selection within a single box, and 2 a selection across
// several boxes. Mode 2 has no single box to give, so the result is null.
kaxSimpleBox *CColorDlg::ModeBox() const
{
    if (!s_pKernel)
        return nullptr;
    if (m_nEditMode == 0)
        return s_pKernel->RefFocusElement().RefBox();
    if (m_nEditMode == 1) {
        kaxPickElement const *first = FirstSelected();
        return first ? first->RefBox() : nullptr;
    }
    return nullptr;
}

// The focus element comes first if it has a box. Otherwise the last selected element is used, the
// one whose material OnInitDialog leaves on show.
kaxPickElement const *CColorDlg::ShowElement() const
{
    if (!s_pKernel)
        return nullptr;
    if (s_pKernel->RefFocusElement().RefBox())
        return &s_pKernel->RefFocusElement();
    auto &list = s_pKernel->RefSelectManager().RefSelectElement();
    return list.GetLength() ? &*list.GetTail() : nullptr;
}

bool CColorDlg::SeveralBoxesOrRows() const
{
    return m_nEditMode == 2 || SelectedRowCount() > 1;
}

// Returns a copy that the caller owns, or null when there is no kernel, no texture or no copy
// could be made.
std::unique_ptr<kaxPrivateBitmap> CColorDlg::MappingTextureImage() const
{
    if (!s_pKernel || s_nTextureID == -1)
        return nullptr;
    std::unique_ptr<kaxPrivateBitmap> swapped(
        CopyBitmapSwapped(s_pKernel->RefTextureManager().TexDataAt(static_cast<unsigned>(s_nTextureID))));
    // A null copy and a 32-bit one are passed on as they are; any other depth is converted to 32
    // bits, and the first copy is freed on return.
    if (!swapped || swapped->Depth() == 32)
        return swapped;
    return std::unique_ptr<kaxPrivateBitmap>(Opaque32(swapped.get()));
}

// The list has no window until the first data exchange attaches it, and counts as having no
// selected rows until then.
int CColorDlg::SelectedRowCount() const
{
    return m_listMaterials.m_hWnd ? static_cast<int>(m_listMaterials.GetSelectedCount()) : 0;
}

// Each search starts after the row found last, beginning at -1, so the rows come out in ascending
// order. A negative result ends the loop.
std::vector<int> CColorDlg::SelectedRows() const
{
    std::vector<int> rows;
    if (!m_listMaterials.m_hWnd)
        return rows;
    for (int row = m_listMaterials.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_listMaterials.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Showing a material

int CColorDlg::ShowMaterialOf(kaxPickElement const &element, int index)
{
    kaxSimpleBox *box = element.RefBox();
    kaxShape *shape = box ? box->RefShape() : nullptr;
    if (!shape)
        return -1;
    // OnInitDialog passes -1 and leaves the choice to MaterialIndexFor. A negative result ends the
    // method before any value or control is touched.
    index = MaterialIndexFor(*shape, element, index);
    if (index < 0)
        return -1;
    kaxMaterial &material = shape->Materials()[static_cast<unsigned>(index)];
    // The mapping controls fit to the polygons of the material shown.
    s_nCurrent = index;
    LoadMaterialValues(material, m_values);
    LoadControls();
    if (m_mapping.LoadMappingFromMaterial(material)) {
        TakeTexture(material.GetTextureID());
        // TakeTexture has given back the earlier lock and cleared the flag. The flag now records
        // whether this Lock succeeded, so that a lock not obtained is not released later.
        if (s_nTextureID != -1 && s_pKernel)
            m_bHoldsTexture = s_pKernel->RefTextureManager().Lock(static_cast<unsigned>(s_nTextureID));
        m_mapping.ShowTextureState();
    }
    return index;
}

// Switches to another texture ID and gives up the lock on the earlier one. The old ID and flag are
// copied first because both members are overwritten before Unlock is called. The new texture is
// not locked here; that is left to the caller.
void CColorDlg::TakeTexture(unsigned id)
{
    int const before = s_nTextureID;
    bool const held = m_bHoldsTexture;
    s_nTextureID = static_cast<int>(id);
    m_bHoldsTexture = false;
    if (held && before != -1 && s_pKernel)
        s_pKernel->RefTextureManager().Unlock(static_cast<unsigned>(before));
}

// Clearing the flag makes a second call harmless. That is needed because OnCancel releases the
// texture and OnDestroy does so again when the window goes.
void CColorDlg::ReleaseTexture()
{
    if (m_bHoldsTexture && s_nTextureID != -1 && s_pKernel)
        s_pKernel->RefTextureManager().Unlock(static_cast<unsigned>(s_nTextureID));
    m_bHoldsTexture = false;
}

// The number passes through UINT, and the flag tells the control how to read it: -5 shows as -5
// when signed, but as 4294967291 when not.
void CColorDlg::SetEditNumber(int id, int value, bool isSigned)
{
    SetDlgItemInt(id, static_cast<UINT>(value), isSigned ? TRUE : FALSE);
}

void CColorDlg::LoadControls()
{
    // The earlier value is put back at the end instead of false, because OnInitDialog calls this
    // while it has the flag raised itself.
    bool const updating = m_bUpdating;
    m_bUpdating = true;
    SetEditNumber(IDC_EDIT_RED, m_values.red, false);
    SetEditNumber(IDC_EDIT_GREEN, m_values.green, false);
    SetEditNumber(IDC_EDIT_BLUE, m_values.blue, false);
    m_sliderRed.SetPos(static_cast<float>(m_values.red), false);
    m_sliderGreen.SetPos(static_cast<float>(m_values.green), false);
    m_sliderBlue.SetPos(static_cast<float>(m_values.blue), false);
    UpdateSliderGradients();
    RedrawSwatch(IDC_SWATCH_COLOR);
    RedrawSwatch(IDC_SWATCH_EMISSION);
    RedrawSwatch(IDC_SWATCH_SPECULAR);
    m_sliderOpacity.SetPos(static_cast<float>(m_values.opacity), false);
    m_sliderShininess.SetPos(static_cast<float>(m_values.shininess), false);
    // The percentages may go above 100. The sliders then stop at their end while the edits show
    // the true number, so 200 percent gives a slider at 100 and an edit reading 200.
    double const emission = ValuePercent(m_values.emission), specular = ValuePercent(m_values.specular);
    m_sliderEmission.SetPos(static_cast<float>(std::min(emission, 100.0)), false);
    m_sliderSpecular.SetPos(static_cast<float>(std::min(specular, 100.0)), false);
    SetEditNumber(IDC_EDIT_EMISSION, static_cast<int>(emission));
    SetEditNumber(IDC_EDIT_SPECULAR, static_cast<int>(specular));
    SetEditNumber(IDC_EDIT_SHININESS, m_values.shininess);
    SetEditNumber(IDC_EDIT_OPACITY, m_values.opacity);
    m_bUpdating = updating;
}

// Each colour slider shows what moving it would do with the other two channels kept. For 10, 20,
// 30 the red slider runs from (0, 20, 30) to (255, 20, 30). A change to one channel therefore
// alters the other two gradients, and all three are set together.
void CColorDlg::UpdateSliderGradients()
{
    int const r = m_values.red & 0xFF, g = m_values.green & 0xFF, b = m_values.blue & 0xFF;
    m_sliderRed.SetColors(RGB(0, g, b), RGB(255, g, b));
    m_sliderGreen.SetColors(RGB(r, 0, b), RGB(r, 255, b));
    m_sliderBlue.SetColors(RGB(r, g, 0), RGB(r, g, 255));
}

// Invalidating is enough, because the repaint asks OnCtlColor for the brush and that reads
// m_values afresh.
void CColorDlg::RedrawSwatch(int id)
{
    if (CWnd *swatch = GetDlgItem(id))
        swatch->Invalidate();
}

void CColorDlg::RedrawParent()
{
    // The owner repaints without erasing, and learns that the scene changed.
    if (m_pParent && ::IsWindow(m_pParent->m_hWnd))
        m_pParent->SendMessage(WM_MATERIAL_REPAINT, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Window set-up

void CColorDlg::DoDataExchange(CDataExchange *dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EDIT_SHININESS, m_editShininess);
    DDX_Control(dx, IDC_EDIT_OPACITY, m_editOpacity);
    DDX_Control(dx, IDC_EDIT_SPECULAR, m_editSpecular);
    DDX_Control(dx, IDC_EDIT_EMISSION, m_editEmission);
    DDX_Control(dx, IDC_MAPPING_START_U, m_editStartU);
    DDX_Control(dx, IDC_EDIT_RED, m_editRed);
    DDX_Control(dx, IDC_EDIT_GREEN, m_editGreen);
    DDX_Control(dx, IDC_EDIT_BLUE, m_editBlue);
    DDX_Control(dx, IDC_APPLY_IMMEDIATELY, m_checkApplyImmediately);
    DDX_Control(dx, IDC_MAPPING_V2, m_editV2);
    DDX_Control(dx, IDC_MAPPING_V1, m_editV1);
    DDX_Control(dx, IDC_MAPPING_U2, m_editU2);
    DDX_Control(dx, IDC_MAPPING_U1, m_editU1);
    DDX_Control(dx, IDC_MAPPING_SIZE_Z, m_editSizeZ);
    DDX_Control(dx, IDC_MAPPING_SIZE_Y, m_editSizeY);
    DDX_Control(dx, IDC_MAPPING_SIZE_X, m_editSizeX);
    DDX_Control(dx, IDC_MAPPING_POS_Z, m_editPosZ);
    DDX_Control(dx, IDC_MAPPING_POS_Y, m_editPosY);
    DDX_Control(dx, IDC_MAPPING_POS_X, m_editPosX);
    for (int i = 0; i < 4; ++i)
        DDX_Control(dx, kArrows[i], m_arrows[i]);
    DDX_Control(dx, IDC_MAPPING_TYPE, m_comboMapping);
    DDX_Control(dx, IDC_MATERIAL_LIST, m_listMaterials);
    DDX_Control(dx, IDC_SWATCH_COLOR, m_swatchColor);
    DDX_Control(dx, IDC_SWATCH_EMISSION, m_swatchEmission);
    DDX_Control(dx, IDC_SWATCH_SPECULAR, m_swatchSpecular);
    // OnApply and OnApplyImmediately call UpdateData(TRUE), and this line is where the tick then
    // reaches the member.
    DDX_Check(dx, IDC_APPLY_IMMEDIATELY, m_bApplyImmediately);
    DDX_Control(dx, IDC_SLIDER_RED, m_sliderRed);
    DDX_Control(dx, IDC_SLIDER_GREEN, m_sliderGreen);
    DDX_Control(dx, IDC_SLIDER_BLUE, m_sliderBlue);
    DDX_Control(dx, IDC_SLIDER_EMISSION, m_sliderEmission);
    DDX_Control(dx, IDC_SLIDER_SPECULAR, m_sliderSpecular);
    DDX_Control(dx, IDC_SLIDER_SHININESS, m_sliderShininess);
    DDX_Control(dx, IDC_SLIDER_OPACITY, m_sliderOpacity);
    // kApply, kAdd and the other button indexes count in the order of kCaptionButtons, so that
    // table can't be reordered by itself.
    for (int i = 0; i < 10; ++i)
        DDX_Control(dx, kCaptionButtons[i], m_buttons[i]);
    m_mapping.DoDataExchange(dx);
}

int CColorDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    RestorePlacement(this);
    return 0;
}

void CColorDlg::OnDestroy()
{
    m_mapping.OnDestroy();
    // A dialog ended other than by Close still gives back its lock on the texture.
    ReleaseTexture();
    CDialog::OnDestroy();
    // The window handle is still valid while WM_DESTROY is handled, so the placement can be read
    // even at this late point.
    SavePlacement(this);
}

void CColorDlg::EnableTextureButtons(bool enable)
{
    for (int i : {kLoad1, kDelete1, kLoad2, kDelete2})
        m_buttons[i].EnableButton(enable);
}

void CColorDlg::EnableRowControls(bool enable)
{
    m_mapping.EnablePreviews(enable);
    EnableTextureButtons(enable);
}

// Fills the dialog and works out the edit mode. The base call comes first because its data
// exchange attaches the control members used below. Without a kernel the dialog stays unfilled.
BOOL CColorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!s_pKernel)
        return TRUE;
    // Raised until the whole dialog is set up, so that filling the controls is not taken for input
    // by the user.
    m_bUpdating = true;
    for (int id : kEdits)
        if (CWnd *edit = GetDlgItem(id))
            edit->SetFont(GetFont(), FALSE);
    for (int id : {IDC_EDIT_RED, IDC_EDIT_GREEN, IDC_EDIT_BLUE, IDC_EDIT_EMISSION, IDC_EDIT_SPECULAR, IDC_EDIT_SHININESS})
        SetDlgItemText(id, "0");
    SetDlgItemText(IDC_EDIT_OPACITY, "100");

    m_mapping.OnInitDialog(*this);

    for (RichSlider *s : {&m_sliderRed, &m_sliderGreen, &m_sliderBlue}) {
        s->SetRange(0, 255);
        s->SetStyle(1);
    }
    UpdateSliderGradients();
    for (RichSlider *s : {&m_sliderOpacity, &m_sliderSpecular, &m_sliderEmission, &m_sliderShininess})
        s->SetRange(0, 100);
    m_sliderOpacity.SetPos(static_cast<float>(m_values.opacity), false);
    m_comboMapping.SetCurSel(0);

    int const pickMode = s_pKernel->RefPickManager().GetPickMode();
    // Elements picked as lines or points get the short dialog without the texture section.
    ShowTextureSection(pickMode != KAX_PICK_LINE && pickMode != KAX_PICK_POINT);

    auto &selection = s_pKernel->RefSelectManager().RefSelectElement();
    if (s_bFocusBox) {
        kaxPickElement const &focus = s_pKernel->RefFocusElement();
        if (kaxSimpleBox *box = focus.RefBox()) {
            m_nEditMode = 0;
            FillMaterialList(box);
            int row = box->RefShape() ? ShowMaterialOf(focus, -1) : 0;
            // ShowMaterialOf gives -1 when it finds no material to show; the first row is then
            // marked, provided the list has one.
            if (row < 0 && m_listMaterials.GetItemCount() > 0)
                row = 0;
            if (row >= 0 && row < m_listMaterials.GetItemCount())
                m_listMaterials.SelectItem(row, false);
        }
    } else if (selection.GetLength() > 0) {
        kaxSimpleBox *first = selection.GetHead()->RefBox();
        m_nEditMode = 1;
        // A single element in another box is enough for mode 2; if all elements share the first
        // one's box, the mode stays 1.
        for (auto it = selection.GetHead(); it != selection.GetEnd(); ++it)
            if (it->RefBox() != first)
                m_nEditMode = 2;
        kaxPickElement const &last = *selection.GetTail();
        if (m_nEditMode == 1) {
            FillMaterialList(last.RefBox());
            // Each element adds its material's row to the selection. The controls are reloaded
            // every time round, so they end up showing the last element that has a material.
            for (auto it = selection.GetHead(); it != selection.GetEnd(); ++it) {
                int const row = ShowMaterialOf(*it, -1);
                if (row >= 0 && row < m_listMaterials.GetItemCount())
                    m_listMaterials.SelectItem(row, true);
            }
        } else {
            // Several boxes have no common material list, so adding, deleting and the list are
            // switched off and just the last element's values are shown.
            m_buttons[kAdd].EnableButton(false);
            m_buttons[kDelete].EnableButton(false);
            m_listMaterials.EnableWindow(FALSE);
            ShowMaterialOf(last, -1);
        }
    }

    m_brushSwatch.DeleteObject();
    m_colorSwatch = RGB(m_values.red & 0xFF, m_values.green & 0xFF, m_values.blue & 0xFF);
    m_brushSwatch.CreateSolidBrush(m_colorSwatch);

    // Ticked from the last dialog: Apply is disabled, but opening the dialog writes nothing (with
    // several boxes an apply would give each box a new material or overwrite its main one).
    if (GetEditorSettings().applyImmediately) {
        m_checkApplyImmediately.SetCheck(BST_CHECKED);
        m_bApplyImmediately = 1;
        m_buttons[kApply].EnableButton(false);
    }
    CheckRadioButton(IDC_PREVIEW_NORMAL, IDC_PREVIEW_ALPHA, IDC_PREVIEW_NORMAL);

    for (CEditVal *e : {&m_editPosX, &m_editPosY, &m_editPosZ, &m_editSizeX, &m_editSizeY, &m_editSizeZ})
        e->SetRealMode(true);
    // Sizes can't be negative. The upper limit is the largest float, so an accepted number still
    // fits when it is stored as one.
    for (CEditVal *e : {&m_editSizeX, &m_editSizeY, &m_editSizeZ})
        e->SetRealRange(0, 3.4028234663852886e38);
    for (CEditVal *e : {&m_editRed, &m_editGreen, &m_editBlue})
        e->SetIntRange(0, 255);
    for (CEditVal *e : {&m_editEmission, &m_editSpecular, &m_editShininess, &m_editOpacity, &m_editU1, &m_editU2,
                        &m_editV1, &m_editV2, &m_editStartU})
        e->SetIntRange(0, 100);
    // Each row belongs to one arrow: its first three states share cell i and the fourth takes cell
    // i + 4. Arrow 2 thus uses 2, 2, 2 and 6, and the four arrows together use the 8 cells added
    // below.
    int const states[4][4] = {{0, 0, 0, 4}, {1, 1, 1, 5}, {2, 2, 2, 6}, {3, 3, 3, 7}};
    for (int i = 0; i < 4; ++i) {
        m_arrows[i].LoadImages(259, 258, 8);
        m_arrows[i].AddCells(18, 18, 8);
        m_arrows[i].SetStateImages(states[i][0], states[i][1], states[i][2], states[i][3]);
        m_arrows[i].ShowWindow(SW_SHOW);
    }

    // Previews, texture buttons and Delete work on one material, so they need a single box and no
    // more than one selected row. Add needs just the single box.
    bool const rowControls = m_nEditMode != 2 && SelectedRowCount() <= 1;
    EnableRowControls(rowControls);
    m_buttons[kDelete].EnableButton(rowControls);
    m_buttons[kAdd].EnableButton(m_nEditMode != 2);

    m_listMaterials.Record(0);
    m_nAnchor = 0;
    UpdateDeleteButton();

    // Every control is sent to the end of its siblings in turn, so after the loop they stand in
    // the order of the list, which is the order Tab follows.
    for (int id : kTabOrder)
        if (CWnd *control = GetDlgItem(id))
            control->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_bUpdating = false;
    UpdateData(TRUE);
    return TRUE;
}

// Row i shows material i. OnInitDialog relies on this when it uses the index from ShowMaterialOf
// as a row number, so the rows must not be sorted.
void CColorDlg::FillMaterialList(kaxSimpleBox *box)
{
    m_listMaterials.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // Created once and kept, so filling the list again reuses the same images.
    if (!m_stateImages.m_hImageList)
        m_stateImages.Create(IDB_MATERIAL_CHECKS, 16, 1, RGB(255, 0, 0));
    m_listMaterials.SetImageList(&m_stateImages, LVSIL_STATE);
    kaxShape *shape = box ? box->RefShape() : nullptr;
    if (!shape)
        return;
    for (int column = 0; column < 4; ++column)
        m_listMaterials.InsertColumn(column, "    ", LVCFMT_LEFT, 32);
    std::vector<COLORREF> colours;
    unsigned const main = shape->GetDefaultMaterial();
    for (unsigned i = 0; i < shape->Materials().GetLength(); ++i) {
        LVITEM item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char *>("    ");
        item.iImage = static_cast<int>(i);
        // State images count from 1, where 0 would mean none. The shape's default material gets
        // image 2 and the others image 1.
        item.state = INDEXTOSTATEIMAGEMASK(i == main ? 2 : 1);
        item.stateMask = LVIS_STATEIMAGEMASK;
        int const row = m_listMaterials.InsertItem(&item);
        MaterialValues v;
        LoadMaterialValues(shape->Materials()[i], v);
        char text[16];
        int const rgb[3] = {v.red, v.green, v.blue};
        for (int c = 0; c < 3; ++c) {
            std::snprintf(text, sizeof text, "%3d", rgb[c]);
            // Column 0 is left for the state image, so red, green and blue go to columns 1 to 3.
            m_listMaterials.SetItemText(row, c + 1, text);
        }
        // One colour per row in row order, since the list looks the colours up by row. The mask
        // keeps each channel within a byte.
        colours.push_back(RGB(v.red & 0xFF, v.green & 0xFF, v.blue & 0xFF));
    }
    m_listMaterials.SetColumnWidth(0, LVSCW_AUTOSIZE);
    m_listMaterials.SetColors(colours);
    m_listMaterials.m_nSwatchColumn = 1;
    m_listMaterials.Invalidate();
}

// Writes the dialog's current values into the row, not those of the row's material. It is
// therefore right only for rows that have just been given these values, as in OnApply. A row
// outside the list is ignored.
void CColorDlg::RefreshRow(int row)
{
    if (row < 0 || row >= m_listMaterials.GetItemCount())
        return;
    char text[16];
    int const rgb[3] = {m_values.red, m_values.green, m_values.blue};
    for (int c = 0; c < 3; ++c) {
        std::snprintf(text, sizeof text, "%3d", rgb[c]);
        m_listMaterials.SetItemText(row, c + 1, text);
    }
    m_listMaterials.SetColor(row, RGB(m_values.red & 0xFF, m_values.green & 0xFF, m_values.blue & 0xFF));
    m_listMaterials.RedrawItems(row, row);
}

void CColorDlg::ShowTextureSection(bool show)
{
    CWnd *group = GetDlgItem(IDC_TEXTURE_GROUP);
    if (!group)
        return;
    if (show) {
        // With several boxes or several recorded rows the texture buttons stay as they are,
        // because a texture belongs to a single material here.
        if (m_nEditMode != 2 && m_listMaterials.RecordCount() <= 1)
            EnableTextureButtons(true);
        return;
    }
    // The layout is the full dialog: hiding the texture section hides everything from its group
    // down and brings the check box and the buttons up under the colour section.
    CRect top;
    group->GetWindowRect(&top);
    ScreenToClient(&top);
    CRect check;
    GetDlgItem(IDC_APPLY_IMMEDIATELY)->GetWindowRect(&check);
    ScreenToClient(&check);
    // The height taken out of the dialog. With the group's top at 200 and the check box at 420 it
    // is 220: the check box moves up to 200 and the window becomes 220 shorter.
    int const shift = check.top - top.top;
    for (CWnd *child = GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
        int const id = child->GetDlgCtrlID();
        // These three lie below the group's top, so they must be dealt with before the position
        // test that follows, or they would be hidden with the rest.
        if (id == IDC_APPLY_IMMEDIATELY || id == IDC_MATERIAL_APPLY || id == IDC_MATERIAL_CLOSE) {
            CRect r;
            child->GetWindowRect(&r);
            ScreenToClient(&r);
            child->MoveWindow(r.left, r.top - shift, r.Width(), r.Height());
            continue;
        }
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        // Chosen by position instead of by ID, so a control added to the lower part of the layout
        // is hidden without being listed here.
        if (r.top >= top.top)
            child->ShowWindow(SW_HIDE);
    }
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - shift, SWP_NOMOVE | SWP_NOZORDER);
    EnableTextureButtons(false);
}

// ---------------------------------------------------------------------------------------------
// Colour editing

HBRUSH CColorDlg::OnCtlColor(CDC *dc, CWnd *wnd, UINT ctlColor)
{
    int const id = wnd ? wnd->GetDlgCtrlID() : 0;
    if (ctlColor == CTLCOLOR_STATIC &&
        (id == IDC_SWATCH_COLOR || id == IDC_SWATCH_EMISSION || id == IDC_SWATCH_SPECULAR)) {
        // The colour is taken from m_values at each repaint, which is why changing a value and
        // invalidating its swatch is all the other methods have to do.
        m_colorSwatch = id == IDC_SWATCH_COLOR ? RGB(m_values.red & 0xFF, m_values.green & 0xFF, m_values.blue & 0xFF)
                        : id == IDC_SWATCH_EMISSION ? ColourOf(m_values.emission)
                                                    : ColourOf(m_values.specular);
        // The brush is a member because the system goes on using it after this method returns. The
        // old one is deleted first, as the object holds one brush at a time.
        m_brushSwatch.DeleteObject();
        m_brushSwatch.CreateSolidBrush(m_colorSwatch);
        dc->SetBkColor(m_colorSwatch);
        return m_brushSwatch;
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

// Follows a slider while it is dragged: the value, its edit and its swatch change, but nothing is
// applied. WindowProc applies when the slider is released, so a drag does not write to the
// materials at every step.
void CColorDlg::SliderMoved(int id, int position)
{
    m_bUpdating = true;
    switch (id) {
    case IDC_SLIDER_RED:
    case IDC_SLIDER_GREEN:
    case IDC_SLIDER_BLUE: {
        // A reference to the chosen channel, so one assignment serves all three sliders.
        int &member = id == IDC_SLIDER_RED ? m_values.red : id == IDC_SLIDER_GREEN ? m_values.green : m_values.blue;
        member = position;
        SetEditNumber(id == IDC_SLIDER_RED ? IDC_EDIT_RED : id == IDC_SLIDER_GREEN ? IDC_EDIT_GREEN : IDC_EDIT_BLUE,
                      position);
        RedrawSwatch(IDC_SWATCH_COLOR);
        UpdateSliderGradients();
        break;
    }
    case IDC_SLIDER_EMISSION:
        SetValueFromSlider(m_values.emission, position);
        SetEditNumber(IDC_EDIT_EMISSION, position);
        RedrawSwatch(IDC_SWATCH_EMISSION);
        break;
    case IDC_SLIDER_SPECULAR:
        SetValueFromSlider(m_values.specular, position);
        SetEditNumber(IDC_EDIT_SPECULAR, position);
        RedrawSwatch(IDC_SWATCH_SPECULAR);
        break;
    case IDC_SLIDER_SHININESS:
        m_values.shininess = position;
        SetEditNumber(IDC_EDIT_SHININESS, position);
        break;
    case IDC_SLIDER_OPACITY:
        m_values.opacity = position;
        SetEditNumber(IDC_EDIT_OPACITY, position);
        break;
    default: break;
    }
    m_bUpdating = false;
}

// Takes one typed channel over: 0 is red, 1 green and 2 blue, the shared index of the three
// tables. An empty edit reads as 0. The slider follows, and the value is applied at once if that
// option is on.
void CColorDlg::CommitColourEdit(int component)
{
    int const edits[3] = {IDC_EDIT_RED, IDC_EDIT_GREEN, IDC_EDIT_BLUE};
    RichSlider *sliders[3] = {&m_sliderRed, &m_sliderGreen, &m_sliderBlue};
    int *members[3] = {&m_values.red, &m_values.green, &m_values.blue};
    m_bUpdating = true;
    *members[component] = static_cast<int>(GetDlgItemInt(edits[component], nullptr, TRUE));
    sliders[component]->SetPos(static_cast<float>(*members[component]), false);
    UpdateSliderGradients();
    RedrawSwatch(IDC_SWATCH_COLOR);
    m_bUpdating = false;
    ApplyIfImmediate();
}

// Takes over the typed percentage of the emission or specular colour. The slider is set from
// colour[5], the level that SetValueFromEdit leaves behind, and stops at 100 when that level is
// higher.
void CColorDlg::CommitValueEdit(float (&colour)[6], int which)
{
    bool const emission = which == IDC_EMISSION_PAIR;
    m_bUpdating = true;
    SetValueFromEdit(colour, GetDlgItemInt(emission ? IDC_EDIT_EMISSION : IDC_EDIT_SPECULAR, nullptr, FALSE));
    (emission ? m_sliderEmission : m_sliderSpecular)
        .SetPos(static_cast<float>(std::min(colour[5] * kPercentOfByte, 100.0)), false);
    RedrawSwatch(emission ? IDC_SWATCH_EMISSION : IDC_SWATCH_SPECULAR);
    m_bUpdating = false;
    ApplyIfImmediate();
}

// Serves shininess and opacity, which are plain percentages; `opacity` picks the edit and slider
// that go with `member`, so the two arguments must match.
void CColorDlg::CommitPercentEdit(int &member, bool opacity)
{
    m_bUpdating = true;
    member = static_cast<int>(GetDlgItemInt(opacity ? IDC_EDIT_OPACITY : IDC_EDIT_SHININESS, nullptr, TRUE));
    (opacity ? m_sliderOpacity : m_sliderShininess).SetPos(static_cast<float>(member), false);
    m_bUpdating = false;
    ApplyIfImmediate();
}

// The arguments give the starting colour and receive the result. On Cancel they are left untouched
// and false is returned, so callers can stop without undoing anything.
bool CColorDlg::PickColour(int &red, int &green, int &blue)
{
    CColorPickerDlg picker(red, green, blue, nullptr);
    if (picker.DoModal() != IDOK)
        return false;
    picker.GetRGB(red, green, blue);
    red &= 0xFF;
    green &= 0xFF;
    blue &= 0xFF;
    return true;
}

void CColorDlg::OnColorSwatch()
{
    // Clicking a static swatch does not take the focus from an edit, so a number just typed may
    // not have been taken over yet. Committing the three channels first makes the picker start
    // from what the edits show.
    CommitColourEdit(0);
    CommitColourEdit(1);
    CommitColourEdit(2);
    int r = m_values.red, g = m_values.green, b = m_values.blue;
    if (!PickColour(r, g, b))
        return;
    m_bUpdating = true;
    m_values.red = r;
    m_values.green = g;
    m_values.blue = b;
    m_sliderRed.SetPos(static_cast<float>(r), false);
    m_sliderGreen.SetPos(static_cast<float>(g), false);
    m_sliderBlue.SetPos(static_cast<float>(b), false);
    SetEditNumber(IDC_EDIT_RED, r, false);
    SetEditNumber(IDC_EDIT_GREEN, g, false);
    SetEditNumber(IDC_EDIT_BLUE, b, false);
    UpdateSliderGradients();
    RedrawSwatch(IDC_SWATCH_COLOR);
    m_bUpdating = false;
    ApplyIfImmediate();
}

void CColorDlg::OnEmissionSwatch()
{
    // Takes over a percentage still being typed, for the same reason as in OnColorSwatch.
    OnKillFocusEmission();
    PickValueColour(m_values.emission, IDC_EMISSION_PAIR);
}

void CColorDlg::OnSpecularSwatch()
{
    OnKillFocusSpecular();
    PickValueColour(m_values.specular, IDC_SPECULAR_PAIR);
}

// Works on copies of the three channels, so cancelling the picker leaves `colour` as it was. After
// an OK the percentage is worked out anew from the chosen colour.
void CColorDlg::PickValueColour(float (&colour)[6], int which)
{
    bool const emission = which == IDC_EMISSION_PAIR;
    int r = static_cast<int>(colour[0]), g = static_cast<int>(colour[1]), b = static_cast<int>(colour[2]);
    if (!PickColour(r, g, b))
        return;
    m_bUpdating = true;
    SetColourBytes(colour, r, g, b);
    // Read after SetColourBytes, so it belongs to the new colour. A level of 200 gives 78.4, and
    // the edit shows 78.
    double const percent = colour[5] * kPercentOfByte;
    (emission ? m_sliderEmission : m_sliderSpecular).SetPos(static_cast<float>(std::min(percent, 100.0)), false);
    SetEditNumber(emission ? IDC_EDIT_EMISSION : IDC_EDIT_SPECULAR, static_cast<int>(percent));
    RedrawSwatch(emission ? IDC_SWATCH_EMISSION : IDC_SWATCH_SPECULAR);
    m_bUpdating = false;
    ApplyIfImmediate();
}

// ---------------------------------------------------------------------------------------------
// Apply, keys and close

void CColorDlg::StoreControlsToMaterial(kaxMaterial &material)
{
    StoreMaterialValues(m_values, material);
    // Colours go to every material being edited, but texture and mapping only when one box and at
    // most one row are involved; otherwise each material would lose its own texture to the one
    // shown.
    if (m_nEditMode == 2 || m_listMaterials.RecordCount() > 1)
        return;
    // With no texture the -1 is stored as well, which takes the texture off the material. The
    // mapping is skipped then, as there is nothing to map.
    material.SetTextureID(static_cast<unsigned>(s_nTextureID));
    if (s_nTextureID == -1)
        return;
    m_mapping.StoreMappingInMaterial(material);
}

// Writes the controls into the materials. UpdateData brings the edits and the tick up to date
// first, and a failure there stops the method before any material is changed.
void CColorDlg::OnApply()
{
    if (!s_pKernel || !UpdateData(TRUE))
        return;
    MaterialApply apply;
    apply.editMode = m_nEditMode;
    apply.pickMode = s_pKernel->RefPickManager().GetPickMode();
    if (m_nEditMode == 0) {
        // Mode 0 hands over the focus element alone, the other modes the whole selection. The
        // elements are copied into the request.
        apply.elements.push_back(s_pKernel->RefFocusElement());
    } else {
        auto &selection = s_pKernel->RefSelectManager().RefSelectElement();
        for (auto it = selection.GetHead(); it != selection.GetEnd(); ++it)
            apply.elements.push_back(*it);
    }
    apply.rows = SelectedRows();
    // ApplyMaterialEdit decides which materials are affected and calls back for each one to be
    // filled. It returns the rows whose text and colour have to follow.
    for (int row : ApplyMaterialEdit(apply, [this](kaxMaterial &m) { StoreControlsToMaterial(m); }))
        RefreshRow(row);
    // A file waiting to be deleted goes only now, after the change has been applied. The temporary
    // copy is in use from here on, so its name is forgotten without deleting the file; otherwise
    // OnCancel would remove it.
    DeleteOwnFile(m_strPendingDelete);
    m_strPendingDelete = "";
    m_strTempCopy = "";
    UpdateDeleteButton();
    RedrawParent();
}

void CColorDlg::ApplyIfImmediate()
{
    if (m_bApplyImmediately)
        OnApply();
}

// UpdateData loads the new state of the check box before it is tested. Ticking it applies what is
// pending straight away, because the Apply button is disabled from then on.
void CColorDlg::OnApplyImmediately()
{
    UpdateData(TRUE);
    if (m_bApplyImmediately) {
        m_buttons[kApply].EnableButton(false);
        OnApply();
    } else {
        m_buttons[kApply].EnableButton(true);
    }
}

void CColorDlg::OnOK()
{
    // Enter applies; only Close ends the dialog.
    OnApply();
}

// Closes without applying. A temporary copy that was not applied is deleted, while a file merely
// marked for deletion is kept, since its removal was never applied. The state of the check box is
// remembered for the next dialog.
void CColorDlg::OnCancel()
{
    ReleaseTexture();
    DeleteOwnFile(m_strTempCopy);
    m_strTempCopy = "";
    m_strPendingDelete = "";
    GetEditorSettings().applyImmediately = m_checkApplyImmediately.GetCheck() == BST_CHECKED;
    EndDialog(IDCANCEL);
}

// Catches keys and clicks before the controls see them. Over the list, right clicks are dropped
// while Ctrl or Space is down, and every message is dropped while both are.
BOOL CColorDlg::PreTranslateMessage(MSG *msg)
{
    bool const ctrl = ::GetKeyState(VK_CONTROL) < 0, space = ::GetKeyState(VK_SPACE) < 0;
    if (msg->hwnd == m_listMaterials.m_hWnd && m_listMaterials.IsWindowEnabled()) {
        if (ctrl && space)
            return TRUE;
        bool const right =
            msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONUP || msg->message == WM_RBUTTONDBLCLK;
        if (right && (ctrl || space))
            return TRUE;
    }
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        // Handled here so that Enter applies from any control in the dialog, whichever button has
        // the focus.
        if (msg->wParam == VK_RETURN) {
            OnApply();
            return TRUE;
        }
        // Swallowed, so that Space neither presses the focused button nor gets into a number edit.
        if (msg->wParam == VK_SPACE)
            return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Slider messages are handled first, so the values are already up to date when the mapping part
// sees the same message. The default processing follows for every message, handled or not.
LRESULT CColorDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case RICHSLIDER_MOVED: SliderMoved(static_cast<int>(wParam), static_cast<int>(lParam)); break;
    // A drag ends here, and this is where its result is applied if immediate applying is on.
    case RICHSLIDER_RELEASED:
    case WM_MAPPING_RANGE_RELEASED: ApplyIfImmediate(); break;
    default: break;
    }
    m_mapping.OnMessage(message, wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// The mapping part sees each command first; if it returns true, the dialog's message map is
// skipped. Before the window exists or without a kernel it is not asked.
BOOL CColorDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd && s_pKernel && m_mapping.OnCommand(wParam, lParam))
        return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}
