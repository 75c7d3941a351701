// The framework's common controls: track bar, list view and image list over the windowing
// layer's controls of commctrl.h.
#ifndef KAX_PLATFORM_AFXCMN_H
#define KAX_PLATFORM_AFXCMN_H

#include "afxwin.h"
#include "commctrl.h"

// Puts typed calls in front of window messages and image list handles. Inline members of the
// slider and the list pack their arguments into WPARAM and LPARAM, send them to the window and
// cast the reply, so positions, rows and columns live in the control and not in the C++ object.
// CImageList is no window: it holds a handle, hands it to the ImageList functions and calls
// DeleteImageList on destruction, which is why it cannot be copied. A list view borrows such an
// image list, so the two lifetimes must be arranged by the caller.
class AFX_API CImageList : public CObject {
public:
    HIMAGELIST m_hImageList = nullptr;
    CImageList() = default;
    ~CImageList() override { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    operator HIMAGELIST() const { return this ? m_hImageList : nullptr; }
    HIMAGELIST GetSafeHandle() const { return this ? m_hImageList : nullptr; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From bitmap resource `bitmapId` of the program, cut `cx` wide; `mask` pixels are transparent.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL DeleteImageList();
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF mask);
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    BOOL Draw(CDC* dc, int image, POINT p, UINT style)
    {
        // The check protects the read of m_hDC; a null dc goes on as a null handle.
        return ImageList_Draw(m_hImageList, image, dc ? dc->m_hDC : nullptr, p.x, p.y, style);
    }
    // From here the destructor's DeleteImageList covers the handle, so no other owner should
    // delete it as well.
    BOOL Attach(HIMAGELIST h);
    // The way out for a handle that must outlive this object.
    HIMAGELIST Detach();
};

class AFX_API CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
    // TRUE asks the control to redraw, so the thumb shows the new position.
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, LPARAM(pos)); }
    int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
    void GetRange(int& min, int& max) const
    {
        min = GetRangeMin();
        max = GetRangeMax();
    }
    // Sends two messages because each then carries a full int, where TBM_SETRANGE packs both ends
    // into 16-bit halves. The first asks for no redraw, so SetRange(0, 100, TRUE) paints once,
    // with both ends in place.
    void SetRange(int min, int max, BOOL redraw = FALSE)
    {
        SendMessage(TBM_SETRANGEMIN, FALSE, LPARAM(min));
        SendMessage(TBM_SETRANGEMAX, redraw, LPARAM(max));
    }
    void SetRangeMin(int min, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, LPARAM(min)); }
    void SetRangeMax(int max, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, LPARAM(max)); }
    // The frequency travels in WPARAM, unlike the page and line sizes, which go in LPARAM.
    void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
    // Passes back the control's reply, by Win32 convention the previous size, so a caller can
    // restore it.
    int SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, LPARAM(size))); }
    int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
    int SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, LPARAM(size))); }
    int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
};

// A row index names a place, not a lasting row: after DeleteItem(2) the former row 3 answers to 2.
// Delete several rows from the highest index down.
class AFX_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    using POSITION = size_t;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int col, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertColumn(int col, const LVCOLUMN* column)
    {
        // SendMessage returns after the control has handled the message, so the structure may be a
        // local of the caller.
        return int(SendMessage(LVM_INSERTCOLUMNA, WPARAM(col), reinterpret_cast<LPARAM>(column)));
    }
    BOOL DeleteColumn(int col) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(col))); }
    BOOL SetColumnWidth(int col, int cx) { return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(col), LPARAM(cx))); }
    int GetColumnWidth(int col) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(col))); }

    // Use the returned index for later calls on the row: a sorted list may place it elsewhere than
    // asked, and -1 means failure.
    int InsertItem(const LVITEM* item) { return int(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    int InsertItem(int item, const char* text);
    int InsertItem(int item, const char* text, int image);
    BOOL SetItem(const LVITEM* item) { return BOOL(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    // Set mask, iItem and iSubItem first; for text, also supply pszText and its size in
    // cchTextMax.
    BOOL GetItem(LVITEM* item) const { return BOOL(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItemText(int item, int subItem, const char* text);
    CString GetItemText(int item, int subItem) const;
    BOOL DeleteItem(int item) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(item))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
    // Bits outside mask keep their value: state 0 with mask LVIS_SELECTED deselects the row and
    // leaves its focus alone.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(item), LPARAM(mask))); }
    // DWORD_PTR is as wide as a pointer, so the value can be an address.
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    // The search begins after start, so -1 includes row 0; the result is -1 when nothing matches.
    int GetNextItem(int start, int flags) const
    {
        return int(SendMessage(LVM_GETNEXTITEM, WPARAM(start), LPARAM(flags)));
    }
    UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // Walks the selected items: 0 ends; the position is one past the item's index.
    POSITION GetFirstSelectedItemPosition() const { return POSITION(GetNextItem(-1, LVNI_SELECTED) + 1); }
    // With rows 2 and 5 selected, pos starts at 3; the calls return 2 and set 6, then return 5 and
    // set 0. Call it while pos is non-zero: with 0 it returns -1 and starts over.
    int GetNextSelectedItem(POSITION& pos) const
    {
        int item = int(pos) - 1;
        // Looked up before the row is returned, so the caller may deselect that row during the
        // walk. Deleting it shifts later rows down and leaves pos one too high.
        pos = POSITION(GetNextItem(item, LVNI_SELECTED) + 1);
        return item;
    }
    BOOL EnsureVisible(int item, BOOL partialOK) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(item), partialOK)); }
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int code, CRect& rect) const;
    int HitTest(CPoint p, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const { return int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int SubItemHitTest(LVHITTESTINFO* info) { return int(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // The zero WPARAM means no mask, so the whole extended style is replaced; to add a bit,
    // combine it with GetExtendedStyle().
    DWORD SetExtendedStyle(DWORD style) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style))); }
    DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // The list does not own the image list; the caller keeps it alive.
    CImageList* SetImageList(CImageList* list, int kind);
    // Gives the bare handle, still owned elsewhere; do not destroy it.
    HIMAGELIST GetImageList(int kind) const
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, WPARAM(kind)));
    }
    // Both ends are included, so one row is RedrawItems(i, i).
    BOOL RedrawItems(int first, int last) { return BOOL(SendMessage(LVM_REDRAWITEMS, WPARAM(first), LPARAM(last))); }
    BOOL Update(int item) { return BOOL(SendMessage(LVM_UPDATE, WPARAM(item))); }
    int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
    // Together with GetTopIndex this bounds the visible rows: top 10 and 20 per page give rows 10
    // to 29, cut off at GetItemCount() - 1.
    int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
};

#endif
