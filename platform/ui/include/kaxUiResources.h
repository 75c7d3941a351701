// Compiled-in resources that a module hands to the windowing layer, so that LoadCursor,
// LoadString, LoadMenu, LoadAccelerators, LoadBitmap, LoadIcon and dialog creation with the
// module's instance handle and the resource id find them. A module registers its tables once, at
// start (a static object of the module does it before main); what it registers must outlive the
// process's use of it (static arrays and string literals do).
#ifndef KAX_PLATFORM_KAXUIRESOURCES_H
#define KAX_PLATFORM_KAXUIRESOURCES_H

#include "winuser.h"

// A cursor picture: `height` rows of `width` characters, '#' black, '.' white, anything else
// transparent; a short row is transparent to its end.
typedef struct KAX_CURSOR_IMAGE {
    int width;
    int height;
    int hotX;
    int hotY;
    const char* const* rows;
} KAX_CURSOR_IMAGE;

typedef struct KAX_STRING_RESOURCE {
    UINT id;
    const char* text; // UTF-8
} KAX_STRING_RESOURCE;

// A menu, flattened: an item with MF_POPUP opens a submenu made of the items that follow it, up to
// the matching KAX_MENU_END; the list itself ends with KAX_MENU_END. Other flags: MF_SEPARATOR,
// MF_CHECKED, MF_GRAYED. Text after a tab names the accelerator.
#define KAX_MENU_END 0x80000000u
typedef struct KAX_MENU_ITEM {
    UINT flags;
    UINT id;
    const char* text;
} KAX_MENU_ITEM;

// A bitmap: `height` rows of `width` pixels, 0x00RRGGBB, top row first.
typedef struct KAX_BITMAP_IMAGE {
    int width;
    int height;
    const DWORD* pixels;
} KAX_BITMAP_IMAGE;

// A dialog layout, in dialog units (a unit is a quarter of the average character width across
// and an eighth of the character height down). Controls are named by class: "BUTTON", "EDIT",
// "STATIC", "COMBOBOX", "LISTBOX", "SCROLLBAR", "msctls_trackbar32", "SysListView32", or any
// registered window class (drawn by its window procedure).
typedef struct KAX_DIALOG_CONTROL {
    const char* className;
    const char* text;   // an image static's bitmap is "#<id>"
    UINT id;
    DWORD style;        // WS_CHILD and WS_VISIBLE are implied
    int x, y, cx, cy;
    DWORD exStyle;
} KAX_DIALOG_CONTROL;

typedef struct KAX_DIALOG_TEMPLATE {
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
    const char* caption;
    int pointSize;      // font size of the layout; 0 for the default (9)
    const KAX_DIALOG_CONTROL* controls;
    int controlCount;
} KAX_DIALOG_TEMPLATE;

KAX_EXTERN_C_BEGIN
// Registers (or replaces) cursor `id` of `module`. At most 256 by 256 pixels.
KAX_WIN32_API BOOL kaxRegisterCursorResource(HINSTANCE module, WORD id, const KAX_CURSOR_IMAGE* image);
KAX_WIN32_API BOOL kaxRegisterStringResources(HINSTANCE module, const KAX_STRING_RESOURCE* table, int count);
KAX_WIN32_API BOOL kaxRegisterMenuResource(HINSTANCE module, WORD id, const KAX_MENU_ITEM* items);
KAX_WIN32_API BOOL kaxRegisterAcceleratorResource(HINSTANCE module, WORD id, const ACCEL* table, int count);
// Bitmaps serve LoadBitmap; icons serve LoadIcon (and the frame and dialog icons).
KAX_WIN32_API BOOL kaxRegisterBitmapResource(HINSTANCE module, WORD id, const KAX_BITMAP_IMAGE* image);
KAX_WIN32_API BOOL kaxRegisterIconResource(HINSTANCE module, WORD id, const KAX_BITMAP_IMAGE* image);
KAX_WIN32_API BOOL kaxRegisterDialogResource(HINSTANCE module, WORD id, const KAX_DIALOG_TEMPLATE* layout);
// The registered layout of a dialog, null when none.
KAX_WIN32_API const KAX_DIALOG_TEMPLATE* kaxFindDialogResource(HINSTANCE module, LPCSTR name);
// The registered picture of an icon, null when none.
KAX_WIN32_API const KAX_BITMAP_IMAGE* kaxIconImage(HICON icon);
KAX_EXTERN_C_END

#endif
