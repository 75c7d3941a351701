// Windows, window procedures, messages, timers, capture, cursors, key state, menus, hooks and
// message boxes, provided by platform_ui on wxWidgets. Included through windows.h.
//
// An HWND names one of the layer's window objects; a destroyed window's handle stays invalid
// (IsWindow is false, calls fail with ERROR_INVALID_WINDOW_HANDLE) and is never handed out again.
// The same holds for HMENU, HHOOK and HCURSOR. Everything runs on the thread that made the first
// window; the toolkit starts on the first call that needs it and leaves LC_NUMERIC as it was.
//
// Messages that come from the toolkit (paint, size, mouse, keys, focus, timers) call the window
// procedure directly, as DispatchMessage would; PostMessage queues a message that the next
// GetMessage/PeekMessage returns, or that the toolkit's loop delivers when no message loop of
// ours is waiting for it.
#ifndef KAX_PLATFORM_WINUSER_H
#define KAX_PLATFORM_WINUSER_H

#include "windows.h"
#include "wingdi.h"

// ---------------------------------------------------------------------------------------------
// Errors of this part
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_HOOK_FILTER 1426L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#define ERROR_DC_NOT_FOUND 1425L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L


// Messages not in windows.h
#ifndef WM_NCLBUTTONUP
#define WM_NCLBUTTONUP 0x00A2
#endif
#ifndef WM_NCLBUTTONDBLCLK
#define WM_NCLBUTTONDBLCLK 0x00A3
#endif
#ifndef WM_NCRBUTTONDOWN
#define WM_NCRBUTTONDOWN 0x00A4
#endif
#ifndef WM_NCMBUTTONDOWN
#define WM_NCMBUTTONDOWN 0x00A7
#endif
#ifndef WM_QUERYDRAGICON
#define WM_QUERYDRAGICON 0x0037
#endif
#ifndef WM_USER
#define WM_USER 0x0400
#endif
#ifndef WM_APP
#define WM_APP 0x8000
#endif

// ---------------------------------------------------------------------------------------------
// Window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800

#define CW_USEDEFAULT ((int)0x80000000)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// WM_SIZE kinds
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Get/SetWindowLongPtr indices
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Hooks
#define WH_MSGFILTER (-1)
#define HC_ACTION 0
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2

// WM_SETCURSOR hit code
#define HTCLIENT 1

#define WHEEL_DELTA 120
#define MK_XBUTTON1 0x0020
#define MK_XBUTTON2 0x0040

// Virtual keys not in windows.h
#define VK_XBUTTON1 0x05
#define VK_XBUTTON2 0x06
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Menus
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// Message boxes
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Standard cursors (LoadCursor with a null instance)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)


// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// SetWindowPos
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// Accelerators
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// Window placement
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

// System colours and metrics
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENU 4
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37

// Standard icons (LoadIcon with a null instance)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)


// DrawText
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// Owner drawing
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020


// Buttons
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_BITMAP 0x00000080L
#define BS_PUSHLIKE 0x00001000L
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define WM_GETICON 0x007F


// Static controls
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDFRAME 0x00000012L
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1

// Edit controls
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

// Combo boxes
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETDROPPEDSTATE 0x0157

// List boxes
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_HASSTRINGS 0x0040L
#define LBS_EXTENDEDSEL 0x0800L
#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_FINDSTRINGEXACT 0x01A2

// Scroll bars
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// Dialogs
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
#define IDCLOSE 8
#define IDHELP 9

// ---------------------------------------------------------------------------------------------
// Structures
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// cbSize may also be 44, the older size without hbmpItem.
typedef struct tagMENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOA, *LPMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;
typedef MENUITEMINFOA MENUITEMINFO;
typedef LPMENUITEMINFOA LPMENUITEMINFO;
typedef LPCMENUITEMINFOA LPCMENUITEMINFO;

typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;


typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;


typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;


typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// ---------------------------------------------------------------------------------------------
// Calls
KAX_EXTERN_C_BEGIN

// Classes. Names compare without regard to case.
KAX_WIN32_API ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
KAX_WIN32_API ATOM RegisterClassExA(const WNDCLASSEXA* lpWndClass);
KAX_WIN32_API BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
KAX_WIN32_API BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);

// Windows. A window without WS_CHILD is a frame of its own; a child lives in its parent's client
// area. WM_NCCREATE and WM_CREATE are sent while it is made (WM_CREATE returning -1 fails the
// call), then WM_SIZE with the client size. DestroyWindow sends WM_DESTROY to the window, then to
// its children, then WM_NCDESTROY, and stops its timers.
KAX_WIN32_API HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                                   int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                   HINSTANCE hInstance, LPVOID lpParam);
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param) \
    CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
KAX_WIN32_API BOOL DestroyWindow(HWND hWnd);
KAX_WIN32_API BOOL IsWindow(HWND hWnd);
KAX_WIN32_API BOOL IsWindowVisible(HWND hWnd);
KAX_WIN32_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
KAX_WIN32_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
KAX_WIN32_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
KAX_WIN32_API BOOL IsWindowEnabled(HWND hWnd);
KAX_WIN32_API HWND GetParent(HWND hWnd);
KAX_WIN32_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
KAX_WIN32_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
KAX_WIN32_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
KAX_WIN32_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
KAX_WIN32_API BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
KAX_WIN32_API int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
KAX_WIN32_API LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
KAX_WIN32_API LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
KAX_WIN32_API LONG GetWindowLongA(HWND hWnd, int nIndex);
KAX_WIN32_API LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
KAX_WIN32_API HWND SetFocus(HWND hWnd);
KAX_WIN32_API HWND GetFocus(void);
// Properties: named pointer-sized values on a window, removed when it is destroyed.
KAX_WIN32_API BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
KAX_WIN32_API HANDLE GetPropA(HWND hWnd, LPCSTR lpString);
KAX_WIN32_API HANDLE RemovePropA(HWND hWnd, LPCSTR lpString);

// Window procedures and messages
KAX_WIN32_API LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KAX_WIN32_API LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KAX_WIN32_API LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KAX_WIN32_API BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KAX_WIN32_API void PostQuitMessage(int nExitCode);
KAX_WIN32_API BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
KAX_WIN32_API BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Characters arrive as WM_CHAR from the toolkit already; this only reports key messages.
KAX_WIN32_API BOOL TranslateMessage(const MSG* lpMsg);
KAX_WIN32_API LRESULT DispatchMessageA(const MSG* lpMsg);
// Time (GetTickCount scale) and cursor position (screen, signed 16-bit halves) of the message
// being handled.
KAX_WIN32_API LONG GetMessageTime(void);
KAX_WIN32_API DWORD GetMessagePos(void);
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA

// Painting. InvalidateRect with a null window invalidates every window.
KAX_WIN32_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
KAX_WIN32_API BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
KAX_WIN32_API BOOL UpdateWindow(HWND hWnd);
// The contexts of a window (BeginPaint here, GetDC and ReleaseDC of the GDI) draw into an image of
// the client area that the layer keeps: each new context starts with what was painted before,
// and what is painted is shown when the context is given back. The first WM_PAINT of a window
// thus starts on white. For a window that OpenGL draws (see kaxUiToolkit.h) they serve only to
// name the window.
KAX_WIN32_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
KAX_WIN32_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
KAX_WIN32_API HWND WindowFromDC(HDC hDC);

// Timers: WM_TIMER with wParam = the id and lParam = the callback (null when none); with a
// callback, DispatchMessage calls it instead of the window procedure.
KAX_WIN32_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
KAX_WIN32_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Mouse capture, cursors, key state
KAX_WIN32_API HWND SetCapture(HWND hWnd);
KAX_WIN32_API BOOL ReleaseCapture(void);
KAX_WIN32_API HWND GetCapture(void);
KAX_WIN32_API HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
#define LoadCursor LoadCursorA
KAX_WIN32_API HCURSOR SetCursor(HCURSOR hCursor);
KAX_WIN32_API HCURSOR GetCursor(void);
KAX_WIN32_API BOOL GetCursorPos(LPPOINT lpPoint);
// High bit: down as of the message being handled; low bit: toggled.
KAX_WIN32_API SHORT GetKeyState(int nVirtKey);
// High bit: down now.
KAX_WIN32_API SHORT GetAsyncKeyState(int vKey);
KAX_WIN32_API UINT GetDoubleClickTime(void);

// Menus. DestroyMenu destroys the submenus of its items too.
KAX_WIN32_API HMENU CreateMenu(void);
KAX_WIN32_API HMENU CreatePopupMenu(void);
KAX_WIN32_API BOOL DestroyMenu(HMENU hMenu);
KAX_WIN32_API BOOL IsMenu(HMENU hMenu);
KAX_WIN32_API BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
KAX_WIN32_API BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
KAX_WIN32_API BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi);
KAX_WIN32_API HMENU GetSubMenu(HMENU hMenu, int nPos);
KAX_WIN32_API int GetMenuItemCount(HMENU hMenu);
KAX_WIN32_API UINT GetMenuItemID(HMENU hMenu, int nPos);
KAX_WIN32_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
KAX_WIN32_API DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
KAX_WIN32_API BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Runs the menu modally. Highlighted items are reported as WM_MENUSELECT (item id, or position
// with MF_POPUP for an item that opens a submenu; lParam the menu that holds the item) to the
// WH_MSGFILTER hooks with code MSGF_MENU and, when no hook takes it, to the owner window; closing
// reports (0xFFFF in the high word, null menu). With TPM_RETURNCMD the chosen id is returned (0
// for none), else WM_COMMAND goes to the owner.
KAX_WIN32_API BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
KAX_WIN32_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                  const RECT* prcRect);
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define InsertMenuItem InsertMenuItemA

// Hooks: only WH_MSGFILTER, for the calling thread. The newest hook is called first.
KAX_WIN32_API HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
KAX_WIN32_API BOOL UnhookWindowsHookEx(HHOOK hhk);
KAX_WIN32_API LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
// Runs the message-filter hooks for a message of a modal loop; TRUE when one of them took it.
KAX_WIN32_API BOOL CallMsgFilterA(LPMSG lpMsg, int nCode);
#define SetWindowsHookEx SetWindowsHookExA


// Window order and look-up. Top-level windows are the desktop window's children, newest first;
// the windows of this user's other programs that have a window property set follow this
// process's own (see kaxUiToolkit.h, single-instance hand-over).
KAX_WIN32_API HWND GetDesktopWindow(void);
KAX_WIN32_API HWND GetWindow(HWND hWnd, UINT uCmd);
KAX_WIN32_API HWND GetTopWindow(HWND hWnd);
// Class and title compare exactly; a null argument matches any. Only this process's windows.
KAX_WIN32_API HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
KAX_WIN32_API BOOL IsIconic(HWND hWnd);
KAX_WIN32_API BOOL IsZoomed(HWND hWnd);
KAX_WIN32_API BOOL IsChild(HWND hWndParent, HWND hWnd);
KAX_WIN32_API BOOL SetForegroundWindow(HWND hWnd);
KAX_WIN32_API HWND GetForegroundWindow(void);
KAX_WIN32_API HWND GetActiveWindow(void);
KAX_WIN32_API HWND SetActiveWindow(HWND hWnd);
KAX_WIN32_API BOOL BringWindowToTop(HWND hWnd);
// The newest enabled, visible top-level window that the window owns; else the window itself.
KAX_WIN32_API HWND GetLastActivePopup(HWND hWnd);
KAX_WIN32_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
KAX_WIN32_API BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
KAX_WIN32_API BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
KAX_WIN32_API int GetWindowTextLengthA(HWND hWnd);
KAX_WIN32_API int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
#define GetWindowTextLength GetWindowTextLengthA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define SetProp SetPropA
#define GetProp GetPropA
#define RemoveProp RemovePropA
#define CreateWindowEx CreateWindowExA
#define CreateWindow CreateWindowA
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA

// Menu bars of top-level windows. Opening one of the bar's menus sends WM_INITMENUPOPUP first and
// shows the items as the window procedure left them; choosing an item sends WM_COMMAND (high word
// 0). The item text after a tab (the accelerator's name) is shown but not bound: accelerators
// are TranslateAccelerator's.
KAX_WIN32_API BOOL SetMenu(HWND hWnd, HMENU hMenu);
KAX_WIN32_API HMENU GetMenu(HWND hWnd);
KAX_WIN32_API BOOL DrawMenuBar(HWND hWnd);
KAX_WIN32_API int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
KAX_WIN32_API BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
KAX_WIN32_API BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
KAX_WIN32_API BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
#define GetMenuString GetMenuStringA
#define ModifyMenu ModifyMenuA

// Accelerators: a key-down message (WM_KEYDOWN, WM_SYSKEYDOWN) whose key and Ctrl/Shift/Alt state
// match an entry exactly sends WM_COMMAND with the entry's command (high word 1) to the window.
KAX_WIN32_API HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
KAX_WIN32_API BOOL DestroyAcceleratorTable(HACCEL hAccel);
KAX_WIN32_API int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
KAX_WIN32_API int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
#define CreateAcceleratorTable CreateAcceleratorTableA
#define TranslateAccelerator TranslateAcceleratorA

// Compiled-in resources (registered through kaxUiResources.h). A module's own resources are
// looked for first, then those registered without a module (a program registers its own tables
// without a module).
KAX_WIN32_API int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
KAX_WIN32_API HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
KAX_WIN32_API HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
// A new device bitmap (32 bits) the caller deletes.
KAX_WIN32_API HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
// Icons are kept by the layer and never need destroying; an unknown icon is null.
KAX_WIN32_API HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
KAX_WIN32_API BOOL DestroyIcon(HICON hIcon);
#define LoadString LoadStringA
#define LoadMenu LoadMenuA
#define LoadAccelerators LoadAcceleratorsA
#define LoadBitmap LoadBitmapA
#define LoadIcon LoadIconA

// Dropped files: a window that accepts them gets WM_DROPFILES with an HDROP, which its receiver
// gives back with DragFinish.
KAX_WIN32_API void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// With iFile 0xFFFFFFFF: the number of files. Else the length of the name (without the zero),
// copied when lpszFile is given (cut to cch - 1 characters).
KAX_WIN32_API UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
KAX_WIN32_API BOOL DragQueryPoint(HDROP hDrop, LPPOINT ppt);
KAX_WIN32_API void DragFinish(HDROP hDrop);
#define DragQueryFile DragQueryFileA

// System colours (GetSysColorBrush's brushes are the layer's and are never deleted) and metrics.
KAX_WIN32_API DWORD GetSysColor(int nIndex);
KAX_WIN32_API HBRUSH GetSysColorBrush(int nIndex);
KAX_WIN32_API int GetSystemMetrics(int nIndex);
KAX_WIN32_API BOOL MessageBeep(UINT uType);


// Text in a rectangle with the current font and colours: one line (DT_SINGLELINE) or lines broken
// at '\n' (and at spaces with DT_WORDBREAK); '&' marks the next character unless DT_NOPREFIX.
// The result is the height of the text.
KAX_WIN32_API int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
// Inverts the rectangle's outline with a dotted pattern (drawn twice it is gone).
KAX_WIN32_API BOOL DrawFocusRect(HDC hDC, const RECT* lprc);


// Dialog items: the child windows of a window, named by their control ids.
KAX_WIN32_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
KAX_WIN32_API int GetDlgCtrlID(HWND hWnd);
KAX_WIN32_API BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
KAX_WIN32_API UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
KAX_WIN32_API BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// The number in the item's text (leading and trailing blanks allowed); *lpTranslated false and 0
// when it is not one or does not fit.
KAX_WIN32_API UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
KAX_WIN32_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
KAX_WIN32_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
KAX_WIN32_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
KAX_WIN32_API LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA


// Controls. The classes "BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX", "SCROLLBAR",
// "msctls_trackbar32" and "SysListView32" exist without registration. Push, check and radio
// buttons, edits, combo boxes, list boxes, scroll bars, track bars and list views are the
// toolkit's own controls; statics and owner-drawn buttons (BS_OWNERDRAW, which ask their parent
// with WM_DRAWITEM) are painted through the GDI, so their pictures can be read back. Controls tell
// their parent with WM_COMMAND (notification in the high word, the control in lParam),
// WM_HSCROLL/WM_VSCROLL and WM_NOTIFY; a static asks its parent for its brush with
// WM_CTLCOLORSTATIC.
KAX_WIN32_API int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
KAX_WIN32_API BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi);
KAX_WIN32_API int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
KAX_WIN32_API int GetScrollPos(HWND hWnd, int nBar);
KAX_WIN32_API BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
KAX_WIN32_API BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
// The pixels of a rectangle in dialog units of a dialog made from a layout.
KAX_WIN32_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
KAX_WIN32_API LONG GetDialogBaseUnits(void);


// Shell: "open" (or no verb) hands a file or folder to the desktop's opener (xdg-open, started
// without a shell; its first seconds are waited for). More than 32 on success; SE_ERR_FNF (2) for a file that is
// not there, SE_ERR_NOASSOC (31) when nothing can open it, SE_ERR_ACCESSDENIED (5) for other verbs.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31
// An opener that is still running when ShellExecuteA answers success and fails later: the window
// given to ShellExecuteA is posted this message then (wParam SE_ERR_NOASSOC).
#define KAX_WM_SHELL_FAILED 0x7F00
KAX_WIN32_API HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                      LPCSTR lpDirectory, INT nShowCmd);
#define ShellExecute ShellExecuteA

// Modal message box; the result is the IDxxx of the button pressed.
KAX_WIN32_API int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
#define MessageBox MessageBoxA

KAX_EXTERN_C_END

#endif
