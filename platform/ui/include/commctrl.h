// Common controls of the windowing layer: the track bar ("msctls_trackbar32"), the list view
// ("SysListView32") and image lists. Both controls are painted through the GDI, so a subclass may
// paint them itself and their pictures can be read back; they tell their parent with WM_HSCROLL
// (track bar) and WM_NOTIFY (list view, including NM_CUSTOMDRAW while it paints).
#ifndef KAX_PLATFORM_COMMCTRL_H
#define KAX_PLATFORM_COMMCTRL_H

#include "windows.h"

// Both class names exist without registration, so they can go straight to CreateWindowEx or into a
// dialog layout's className.
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define WC_LISTVIEWA "SysListView32"

// ---------------------------------------------------------------------------------------------
// Track bar
#define TBS_AUTOTICKS 0x0001
// Orientation is this one bit: TBS_HORZ is zero, so a horizontal bar is recognised by TBS_VERT
// being absent, never by testing TBS_HORZ.
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010

// Numbers from WM_USER up have a meaning only within one window class. TBM_GETPOS is 0x0400, the
// same as DM_GETDEFID, and TBM_GETRANGEMIN equals DM_SETDEFID, so these must be sent to a track
// bar and not to its dialog.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)

// The codes 0 to 8 match the SB_ scroll codes value for value, so a WM_HSCROLL handler must use
// lParam, the control's handle, to tell a track bar from a scroll bar.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---------------------------------------------------------------------------------------------
// Notifications
#define NM_FIRST (0U - 0U)
// Notification codes count down from zero in unsigned arithmetic: 0U - 2 wraps to 0xFFFFFFFE. They
// stay UINT like NMHDR::code, so comparisons need no cast. The LVN_ codes start at 0U - 100U,
// below the last NM_ code here.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// Stages combine bits, so compare the whole value: CDDS_ITEMPREPAINT is 0x00010001 and also
// contains the CDDS_PREPAINT bit. With CDDS_SUBITEM added it becomes 0x00030001.
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000

#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Shares its value with CDRF_NOTIFYITEMDRAW; the stage being answered decides which is meant. In
// the Win32 protocol, item stages follow only when the CDDS_PREPAINT answer asks for them.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020

// These are not the LVIS_ bits: 0x0001 means selected here but focused there, so a state must not
// be copied from one set to the other.
#define CDIS_SELECTED 0x0001
#define CDIS_DISABLED 0x0004
#define CDIS_FOCUS 0x0010

typedef struct tagNMCUSTOMDRAWINFO {
    // Must stay first: WM_NOTIFY passes an NMHDR pointer, which the receiver casts to the full
    // structure once it has checked the code.
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

typedef struct tagNMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    // Both colours travel back to the control: a handler changes them in place before it returns
    // from an item stage.
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

// ---------------------------------------------------------------------------------------------
// Image lists: pictures of one size side by side, each with its transparent pixels.
typedef struct KaxImageList* HIMAGELIST;

#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR24 0x0018
// The depths are values and not separate flags: ILC_COLOR24 (0x18) contains the ILC_COLOR8 bit, so
// compare the whole depth field.
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
// A colour uses only the low three bytes, so a nonzero top byte keeps this and CLR_DEFAULT
// distinct from every real colour, white and black included.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

KAX_EXTERN_C_BEGIN
KAX_WIN32_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
KAX_WIN32_API BOOL ImageList_Destroy(HIMAGELIST list);
KAX_WIN32_API int ImageList_GetImageCount(HIMAGELIST list);
// The width reported here is also the cutting step of ImageList_Add: a 64-pixel-wide bitmap added
// to a list 16 wide gives four pictures.
KAX_WIN32_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Cuts the bitmap into pictures of the list's width; `mask` (a bitmap of the same size, white
// where transparent) may be null. Returns the index of the first picture added, -1 on failure.
KAX_WIN32_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, with the pixels of colour `maskColor` transparent.
KAX_WIN32_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
KAX_WIN32_API BOOL ImageList_Remove(HIMAGELIST list, int index); // -1 removes all
// Draws picture `index` at (x, y), leaving its transparent pixels as they are.
KAX_WIN32_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
// A list made from bitmap resource `name` of the module, cut `cx` wide.
KAX_WIN32_API HIMAGELIST ImageList_LoadBitmapA(HINSTANCE module, LPCSTR name, int cx, int grow, COLORREF maskColor);
KAX_EXTERN_C_END

// ---------------------------------------------------------------------------------------------
// List view (report view: rows of items with their sub-items in columns)
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_NOLABELWRAP 0x0080
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020

#define LVM_FIRST 0x1000
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_STATEIMAGEMASK 0xF000
#define INDEXTOSTATEIMAGEMASK(i) ((UINT)(i) << 12)

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_KEYDOWN (LVN_FIRST - 55)

typedef struct tagLVITEMA {
    // LVIF_ bits saying which fields count; iItem and iSubItem address the cell and need no bit.
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Selects the bits of state that apply. State LVIS_SELECTED with mask LVIS_SELECTED |
    // LVIS_FOCUSED selects the row and clears its focus.
    UINT stateMask;
    LPSTR pszText;
    // Size of the pszText buffer when text is read; setting text uses the zero-terminated string
    // instead.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
} LVITEMA, LVITEM, *LPLVITEMA, *LPLVITEM;

typedef struct tagLVCOLUMNA {
    // Takes LVCF_ bits, which differ from LVIF_: 0x0004 means text here but lParam in an item.
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
} LVCOLUMNA, LVCOLUMN, *LPLVCOLUMNA, *LPLVCOLUMN;

typedef struct tagLVHITTESTINFO {
    // Filled in by the caller, in client coordinates; a point from GetCursorPos needs
    // ScreenToClient first. The other fields are the answer.
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;

typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    // LVIF_ bits of what changed. A row has just been selected when this has LVIF_STATE and
    // LVIS_SELECTED is in uNewState but not in uOldState.
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

// Repeats the fields of NMLISTVIEW in the same order and adds uKeyFlags, a set of LVKF_ bits, at
// the end.
typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

typedef struct tagLVKEYDOWN {
    NMHDR hdr;
    // A VK_ virtual key code, not a character.
    WORD wVKey;
    UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;

#endif
