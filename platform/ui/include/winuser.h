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

// Modal message box; the result is the IDxxx of the button pressed.
KAX_WIN32_API int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
#define MessageBox MessageBoxA

KAX_EXTERN_C_END

#endif
