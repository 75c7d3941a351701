// The material list of the material dialog: adding and deleting materials with the refusals,
// the Delete button's state, the main material's check box, and plain, Ctrl and Shift clicks.
#include <vector>

#include "ColorDlg.h"
#include "MaterialDialogRes.h"
#include "kaxCoreKernel.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"

namespace {

// The check box is the item's state image, whose index sits in bits 12 to 15 of the state: 1 is
// empty, 2 is ticked. A ticked row has 0x2000 there, and the shift turns that into 2.
bool Checked(CListCtrl const &list, int row)
{
    return (list.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool Selected(CListCtrl const &list, int row)
{
    return (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

} // namespace

void CColorDlg::OnAddMaterial()
{
    // Rows and the shape's materials share one numbering: the index of the appended material is
    // used for the row's image, s_nCurrent and the anchor alike.
    if (!s_pKernel || m_nEditMode == 2)
        return;
    kaxSimpleBox *box = ModeBox();
    kaxShape *shape = box ? box->RefShape() : nullptr;
    // Without a shape there is nothing a new row could stand for.
    if (!shape)
        return;
    // While m_bUpdating is set, OnListItemChanged ignores the notifications raised by inserting
    // and selecting the row. Otherwise it would switch the shown material and the anchor halfway
    // through. The flag has to be cleared on each way out after this point.
    m_bUpdating = true;
    int const index = static_cast<int>(AppendNewMaterial(*shape));
    LVITEM item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.iItem = m_listMaterials.GetItemCount();
    item.pszText = const_cast<char *>("    ");
    item.iImage = index;
    item.state = INDEXTOSTATEIMAGEMASK(1);
    item.stateMask = LVIS_STATEIMAGEMASK;
    int const row = m_listMaterials.InsertItem(&item);
    for (int c = 1; c <= 3; ++c)
        m_listMaterials.SetItemText(row, c, "  0");
    m_listMaterials.AddColor(RGB(0, 0, 0));
    m_listMaterials.Invalidate();
    s_nCurrent = index;
    ShowMaterialOf(kaxPickElement(box), index);
    RefreshRow(row);
    m_listMaterials.SelectItem(row, false);
    m_listMaterials.ClearRecord();
    m_listMaterials.Record(row);
    // The new row is the only one selected now: as after any change of the selection to one row,
    // its texture and previews can be edited again (two rows selected before had turned them off).
    EnableRowControls(SelectedRowCount() < 2);
    m_buttons[kDelete].EnableButton(true);
    m_nAnchor = index;
    if (CWnd *owner = GetOwner())
        owner->SendMessage(WM_MATERIAL_CHANGED, 1, reinterpret_cast<LPARAM>(GetEditedBox()));
    RedrawParent();
    m_bUpdating = false;
}

// Returns 0 when the material is gone, otherwise the refusal flags that OnDeleteMaterial collects.
// Row and colour are removed only after the shape has given up the material, and with the same
// index, so that all three stay aligned.
int CColorDlg::DeleteMaterial(int row)
{
    if (row < 0)
        return kDeleteUnexpected;
    kaxSimpleBox *box = ModeBox();
    int const flags = DeleteShapeMaterial(box ? box->RefShape() : nullptr, row, Checked(m_listMaterials, row));
    if (flags == 0) {
        m_listMaterials.DeleteItem(row);
        m_listMaterials.RemoveColor(row);
    }
    return flags;
}

void CColorDlg::OnDeleteMaterial()
{
    if (!s_pKernel || m_listMaterials.GetSelectedCount() == 0)
        return;
    int const first = m_listMaterials.FirstSelected();
    m_bUpdating = true;
    int flags = 0;
    // Going from the last row up keeps the numbers of the rows still to be visited valid. With
    // rows 1 and 3 selected, deleting 3 leaves 1 in place; the other way round, old row 3 would
    // have become row 2.
    for (int row = m_listMaterials.GetItemCount() - 1; row >= 0; --row) {
        if (!Selected(m_listMaterials, row))
            continue;
        int const refused = DeleteMaterial(row);
        flags |= refused;
        m_listMaterials.Unrecord(row);
        if (refused == 0) {
            // Recorded rows behind a removed one move up with it.
            std::vector<int> kept;
            for (int i = 0; i < m_listMaterials.RecordCount(); ++i)
                kept.push_back(m_listMaterials.RecordedAt(i));
            m_listMaterials.ClearRecord();
            // The order is kept, and with it the latest entry: with 4 and 0 recorded, removing row
            // 2 leaves 3 and 0.
            for (int r : kept)
                m_listMaterials.Record(r > row ? r - 1 : r);
        }
    }
    int sel = 0;
    // The flags of all rows were combined, so each message appears at most once however many rows
    // caused it. Refused rows are still selected, and the first of them becomes the current one.
    if (flags) {
        for (auto [flag, text] : {std::pair{kDeleteMain, IDS_CANNOT_DELETE_DEFAULT},
                                  std::pair{kDeleteInUse, IDS_CANNOT_DELETE_IN_USE},
                                  std::pair{kDeleteUnexpected, IDS_UNEXPECTED_ERROR}})
            if (flags & flag)
                AfxMessageBox(LoadAppString(text).data(), MB_OK);
        sel = m_listMaterials.FirstSelected();
        if (sel < 0)
            sel = 0;
        if (sel < m_listMaterials.GetItemCount())
            m_listMaterials.SelectItem(sel, true);
    } else {
        // No row above the first selected one was deleted, so first - 1 is still valid. After
        // deleting 3 and 5, row 2 is selected; if row 0 was among them, the new row 0 is.
        sel = first > 0 ? first - 1 : 0;
        if (sel < m_listMaterials.GetItemCount())
            m_listMaterials.SelectItem(sel, false);
        if (CWnd *owner = GetOwner())
            owner->SendMessage(WM_MATERIAL_CHANGED, 1,
                               reinterpret_cast<LPARAM>(s_pKernel->RefFocusElement().RefBox()));
    }
    if (kaxPickElement const *element = ShowElement())
        ShowMaterialOf(*element, sel);
    EnableRowControls(m_listMaterials.GetSelectedCount() <= 1);
    UpdateDeleteButton();
    RedrawSwatch(IDC_SWATCH_COLOR);
    s_nCurrent = sel;
    // A later Shift-click extends from the row now selected, as after every other operation.
    m_nAnchor = sel;
    RedrawParent();
    m_bUpdating = false;
}

// One deletable row is enough, so the button can be on for a mixed selection; OnDeleteMaterial
// then removes what it can and reports the rest. Without a shape the button keeps its state.
void CColorDlg::UpdateDeleteButton()
{
    kaxSimpleBox *box = ModeBox();
    kaxShape *shape = box ? box->RefShape() : nullptr;
    if (!shape)
        return;
    bool deletable = false;
    for (int row = m_listMaterials.GetItemCount() - 1; row >= 0 && !deletable; --row)
        deletable = Selected(m_listMaterials, row) && !Checked(m_listMaterials, row) &&
                    !MaterialInUse(*shape, static_cast<unsigned>(row));
    m_buttons[kDelete].EnableButton(deletable);
}

// Serves left and right clicks. A right click passes withKeys as false and so takes the plain path
// even with Ctrl or Shift down. Unless Ctrl takes away the last recorded row, each path settles on
// one row, which is shown and becomes both s_nCurrent and the anchor.
void CColorDlg::ClickListRow(NMHDR *header, bool withKeys)
{
    auto *click = reinterpret_cast<NMITEMACTIVATE *>(header);
    if (!s_pKernel || !click || m_listMaterials.GetItemCount() == 0)
        return;
    m_bUpdating = true;
    bool const ctrl = withKeys && ((click->uKeyFlags & LVKF_CONTROL) || ::GetKeyState(VK_CONTROL) < 0);
    bool const shift = withKeys && ((click->uKeyFlags & LVKF_SHIFT) || ::GetKeyState(VK_SHIFT) < 0);
    LVHITTESTINFO hit = {};
    hit.pt = click->ptAction;
    int row = m_listMaterials.HitTest(&hit);
    if (row < 0) {
        // Beside the rows: the recorded rows are selected again and the latest of them is taken,
        // with or without Ctrl.
        m_listMaterials.ReselectRecorded();
        row = m_listMaterials.RecordedAt(m_listMaterials.RecordCount() - 1);
        if (row < 0) {
            row = 0;
            m_listMaterials.SelectItem(0, true);
        }
    }
    if (ctrl) {
        // The selection state is read as the outcome of the click: a selected row was just added,
        // an unselected one taken away. In the second case the display falls back to the row
        // recorded latest before it.
        if (Selected(m_listMaterials, row)) {
            m_listMaterials.Record(row);
        } else {
            m_listMaterials.Unrecord(row);
            int const latest = m_listMaterials.RecordedAt(m_listMaterials.RecordCount() - 1);
            if (latest < 0) {
                // The last selected row was taken away: nothing is selected and nothing shown.
                m_nAnchor = row;
                EnableRowControls(true);
                UpdateDeleteButton();
                m_bUpdating = false;
                return;
            }
            row = latest;
        }
        m_listMaterials.SelectItem(row, true);
    } else if (shift) {
        if (m_nAnchor >= 0) {
            // Recording runs from the anchor towards the clicked row, so that the clicked row ends
            // up as the latest: anchor 5 and row 2 record 5, 4, 3, 2.
            int const step = row >= m_nAnchor ? 1 : -1;
            for (int i = m_nAnchor;; i += step) {
                m_listMaterials.Record(i);
                if (i == row)
                    break;
            }
        }
    } else {
        m_listMaterials.ClearRecord();
        m_listMaterials.Record(row);
        if (m_listMaterials.GetSelectedCount() == 0) {
            m_listMaterials.SelectItem(row, false);
        } else {
            int const count = m_listMaterials.GetItemCount();
            // The record is rebuilt from the whole selection. Clicking the topmost of rows 2, 4
            // and 6 records 6, 4, 2, which makes the clicked row the latest; otherwise they are
            // recorded as 2, 4, 6.
            if (row == m_listMaterials.FirstSelected()) {
                for (int i = count - 1; i >= 0; --i)
                    if (Selected(m_listMaterials, i))
                        m_listMaterials.Record(i);
            } else {
                for (int i = 0; i < count; ++i)
                    if (Selected(m_listMaterials, i))
                        m_listMaterials.Record(i);
            }
        }
    }

    // hit.iItem is the row under the pointer, while row may have been replaced by a recorded one.
    // Requiring the two to agree keeps such a click from changing the main material. LVHT_ONITEM
    // joins the icon, label and state-icon bits, hence the comparisons of the masked value.
    CRect icon;
    m_listMaterials.GetItemRect(row, &icon, LVIR_ICON);
    // The check box: the state-icon part, or a whole-item hit left of the row's icon.
    bool const onCheck = hit.iItem == row && ((hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON ||
                                              ((hit.flags & LVHT_ONITEM) == LVHT_ONITEM && hit.pt.x < icon.left));
    kaxPickElement const *element = ShowElement();
    if (onCheck && m_nEditMode != 2) {
        // The boxes act like radio buttons: ticking one clears the others, and the same index
        // becomes the shape's default material.
        for (int i = 0; i < m_listMaterials.GetItemCount(); ++i)
            m_listMaterials.SetItemState(i, INDEXTOSTATEIMAGEMASK(i == row ? 2 : 1), LVIS_STATEIMAGEMASK);
        if (kaxSimpleBox *box = ModeBox(); box && box->RefShape())
            box->RefShape()->SetDefaultMaterial(static_cast<unsigned>(row));
        if (row != s_nCurrent) {
            if (element)
                ShowMaterialOf(*element, row);
            m_listMaterials.SelectItem(row, false);
        }
    } else if (row != s_nCurrent && element) {
        ShowMaterialOf(*element, row);
    }
    if (withKeys)
        EnableRowControls(m_listMaterials.GetSelectedCount() < 2);
    UpdateDeleteButton();
    RedrawSwatch(IDC_SWATCH_COLOR);
    s_nCurrent = row;
    m_nAnchor = row;
    m_bUpdating = false;
}

void CColorDlg::OnListClick(NMHDR *header, LRESULT *result)
{
    ClickListRow(header, true);
    if (result)
        *result = 0;
}

void CColorDlg::OnListRightClick(NMHDR *header, LRESULT *result)
{
    ClickListRow(header, false);
    if (result)
        *result = 0;
}

void CColorDlg::OnListItemChanged(NMHDR *header, LRESULT *result)
{
    if (result)
        *result = 0;
    auto *change = reinterpret_cast<NMLISTVIEW *>(header);
    if (m_bUpdating || !s_pKernel || !change || change->iItem < 0)
        return;
    int const row = change->iItem;
    if (!Selected(m_listMaterials, row)) {
        // Storing the row that lost the selection makes the next one compare as different: on a
        // move from 2 to 3, 2 is stored first and 3 is then shown.
        s_nCurrent = row;
        return;
    }
    if (row == s_nCurrent)
        return;
    s_nCurrent = row;
    if (kaxPickElement const *element = ShowElement())
        ShowMaterialOf(*element, row);
    if (m_nEditMode != 2)
        m_buttons[kDelete].EnableButton(true);
    m_nAnchor = row;
    EnableRowControls(m_listMaterials.GetSelectedCount() < 2);
    UpdateDeleteButton();
}
