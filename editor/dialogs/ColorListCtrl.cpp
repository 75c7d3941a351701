/*
 * Keeps two things beside the list itself: a colour per row and a record of chosen rows in order.
 * Colours are found by row number, so whoever inserts or deletes a row must add or remove the
 * colour at the same place. Painting reads them: the control receives its own NM_CUSTOMDRAW
 * notifications, and OnCustomDraw hands them to CustomDraw, which draws the swatches. The record
 * does not follow the actual selection; ReselectRecorded applies it through SelectItem.
 */
#include "ColorListCtrl.h"

BEGIN_MESSAGE_MAP(CColorListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CColorListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

CColorListCtrl::CColorListCtrl() = default;

CColorListCtrl::~CColorListCtrl() = default;

void CColorListCtrl::SetColors(std::vector<COLORREF> const &colors)
{
    m_colors = colors;
}

void CColorListCtrl::SetColor(int row, COLORREF color)
{
    if (row >= 0 && row < GetColorCount())
        m_colors[size_t(row)] = color;
}

void CColorListCtrl::AddColor(COLORREF color)
{
    m_colors.push_back(color);
}

void CColorListCtrl::RemoveColor(int row)
{
    if (row >= 0 && row < GetColorCount())
        m_colors.erase(m_colors.begin() + row);
}

COLORREF CColorListCtrl::GetColor(int row) const
{
    return row >= 0 && row < GetColorCount() ? m_colors[size_t(row)] : 0;
}

void CColorListCtrl::SelectItem(int row, bool keepOthers)
{
    int const count = GetItemCount();
    if (row < 0 || row >= count)
        return;
    if (!keepOthers)
        for (int i = 0; i < count; ++i)
            if (i != row)
                SetItemState(i, 0, LVIS_SELECTED);
    EnsureVisible(row, FALSE);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Posted rather than sent, so the control handles it only after the calling handler has
    // returned to the message loop.
    PostMessage(WM_SETFOCUS);
}

int CColorListCtrl::FirstSelected() const
{
    return m_hWnd ? GetNextItem(-1, LVNI_SELECTED) : -1;
}

int CColorListCtrl::RowAt(CPoint point) const
{
    if (!m_hWnd)
        return -1;
    int const row = HitTest(point);
    return row >= 0 && row < GetItemCount() ? row : -1;
}

void CColorListCtrl::Record(int row)
{
    if (row < 0)
        return;
    // Removing an earlier entry first keeps a row in the record once and moves it to the end: 2,
    // 5, 7 becomes 5, 7, 2 after Record(2).
    Unrecord(row);
    m_record.Append(row);
}

int CColorListCtrl::Unrecord(int row)
{
    for (unsigned i = 0; i < m_record.GetLength(); ++i)
        if (m_record[i] == row) {
            m_record.RemoveAt(i);
            return int(i);
        }
    return -1;
}

void CColorListCtrl::ClearRecord()
{
    m_record.RemoveAll();
}

int CColorListCtrl::RecordedAt(int i) const
{
    return i >= 0 && unsigned(i) < m_record.GetLength() ? m_record[unsigned(i)] : -1;
}

int CColorListCtrl::RecordCount() const
{
    return int(m_record.GetLength());
}

void CColorListCtrl::ReselectRecorded()
{
    for (unsigned i = 0; i < m_record.GetLength(); ++i)
        SelectItem(m_record[i], true);
}

LRESULT CColorListCtrl::CustomDraw(NMLVCUSTOMDRAW const &draw)
{
    // The finer stages arrive only on request, so the first two answers are what leads to the
    // subitem stage, where the drawing happens.
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
    default: return CDRF_DODEFAULT;
    }
    if (draw.iSubItem != m_nSwatchColumn)
        return CDRF_NEWFONT;
    if (m_colors.empty())
        return CDRF_DODEFAULT;
    // The swatch of the row being painted goes into column 0's label area, already painted.
    int const row = int(draw.nmcd.dwItemSpec);
    CRect r;
    if (row < GetColorCount() && GetItemRect(row, &r, LVIR_LABEL)) {
        CDC *dc = CDC::FromHandle(draw.nmcd.hdc);
        // A label of 40 by 16 pixels gets a black frame of 36 by 12 with 34 by 10 of colour
        // inside.
        r.DeflateRect(2, 2);
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&r, &black);
        r.DeflateRect(1, 1);
        CBrush fill(m_colors[size_t(row)]);
        dc->FillRect(&r, &fill);
    }
    return CDRF_NEWFONT;
}

void CColorListCtrl::OnCustomDraw(NMHDR *header, LRESULT *result)
{
    *result = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW const *>(header));
}
