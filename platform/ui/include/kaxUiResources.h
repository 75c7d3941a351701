// Compiled-in resources that a module hands to the windowing layer, so that LoadCursor with the
// module's instance handle and the resource id finds them.
#ifndef KAX_PLATFORM_KAXUIRESOURCES_H
#define KAX_PLATFORM_KAXUIRESOURCES_H

#include "winuser.h"

// A cursor picture: `height` rows of `width` characters, '#' black, '.' white, anything else
// transparent; a short row is transparent to its end. The rows must outlive the process's use of
// the cursor (string literals do).
typedef struct KAX_CURSOR_IMAGE {
    int width;
    int height;
    int hotX;
    int hotY;
    const char* const* rows;
} KAX_CURSOR_IMAGE;

KAX_EXTERN_C_BEGIN
// Registers (or replaces) cursor `id` of `module`. At most 256 by 256 pixels.
KAX_WIN32_API BOOL kaxRegisterCursorResource(HINSTANCE module, WORD id, const KAX_CURSOR_IMAGE* image);
KAX_EXTERN_C_END

#endif
