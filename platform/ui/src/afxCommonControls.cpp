// The framework's track bar, list view and image list.
#include "afxcmn.h"

#include <string>

// Wraps native image lists, track bars and list views. CImageList owns its native handle and frees
// it before making or attaching another, until Detach gives it away. The two controls are created
// as windows of their native class, and the list view methods turn their arguments into structures
// and messages for that window. Results thus come from the control itself, and no copy of items or
// texts is kept here.
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // An object may be created again: the earlier list is freed first, so its handle is not lost.
    // If the new creation fails, the object is left empty.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    DeleteImageList();
    // The strip is looked up through AfxGetResourceHandle, so it follows a handle set with
    // AfxSetResourceHandle.
    m_hImageList = ImageList_LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId), cx, grow, mask);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    ImageList_Destroy(m_hImageList);
    // Cleared after the destroy, so a second call returns FALSE instead of freeing the handle
    // twice.
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr,
                         mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF mask)
{
    return ImageList_AddMasked(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr, mask);
}

// Takes over ownership of the handle. Null is refused and leaves the present list in place.
BOOL CImageList::Attach(HIMAGELIST h)
{
    if (!h)
        return FALSE;
    DeleteImageList();
    m_hImageList = h;
    return TRUE;
}

// Hands ownership to the caller, who must now destroy the list.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(TRACKBAR_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTVIEWA, nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int col, const char* heading, int format, int width, int subItem)
{
    LVCOLUMN c{};
    // A negative width or sub-item means not given, and its mask bit stays off. With width -1 and
    // sub-item 2, the control ignores cx but uses iSubItem.
    c.mask = LVCF_FMT | LVCF_TEXT | (width >= 0 ? LVCF_WIDTH : 0) | (subItem >= 0 ? LVCF_SUBITEM : 0);
    c.fmt = format;
    c.cx = width;
    // The cast only satisfies the structure's type; the control reads the text during an insertion
    // and does not write to it.
    c.pszText = const_cast<LPSTR>(heading);
    c.iSubItem = subItem;
    return InsertColumn(col, &c);
}

int CListCtrl::InsertItem(int item, const char* text)
{
    LVITEM it{};
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.pszText = const_cast<LPSTR>(text);
    return InsertItem(&it);
}

int CListCtrl::InsertItem(int item, const char* text, int image)
{
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = item;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    return InsertItem(&it);
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text)
{
    // This message takes the item number in its wParam, so neither iItem nor a mask is set.
    LVITEM it{};
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    return BOOL(SendMessage(LVM_SETITEMTEXTA, WPARAM(item), reinterpret_cast<LPARAM>(&it)));
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // Grows the buffer until the text fits.
    for (int size = 256; size <= (1 << 24); size *= 4) {
        std::string s(size_t(size), '\0');
        LVITEM it{};
        it.iSubItem = subItem;
        it.pszText = s.data();
        it.cchTextMax = size;
        int n = int(SendMessage(LVM_GETITEMTEXTA, WPARAM(item), reinterpret_cast<LPARAM>(&it)));
        // A text that fills the buffer may have been cut, so it is tried again at four times the
        // size. With 256 bytes, 254 characters are accepted while 255 lead to a retry with 1024.
        if (n < size - 1) {
            s.resize(size_t(n));
            return CString(s);
        }
    }
    // Reached only when even the largest buffer, 16 MiB, was filled; the text is then reported as
    // empty.
    return CString();
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEM it{};
    it.state = state;
    // Only the bits in the mask change. State 0 with the selection bit in the mask deselects the
    // item and keeps its focus.
    it.stateMask = mask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&it)));
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = LPARAM(data);
    return SetItem(&it);
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    // Returns 0 when the item cannot be read, which looks the same as a stored 0.
    return GetItem(&it) ? DWORD_PTR(it.lParam) : 0;
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The rectangle is input as well as output: the message reads from left which part of the item
    // is wanted, then overwrites it with the result.
    rect->left = LONG(code);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int code, CRect& rect) const
{
    // Here left carries the wanted part and top the sub-item, both replaced by the answer.
    rect.left = code;
    rect.top = subItem;
    return BOOL(SendMessage(LVM_GETSUBITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect))));
}

int CListCtrl::HitTest(CPoint p, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = p;
    int item = HitTest(&info);
    // The flags are filled in by the call above, so they are copied only after it; a caller that
    // needs just the item may pass null.
    if (flags)
        *flags = info.flags;
    return item;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind)
{
    // A null list takes away the one the control uses for this kind.
    SendMessage(LVM_SETIMAGELIST, WPARAM(kind), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
    return nullptr;
}
