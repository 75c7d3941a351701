// WGL: pixel formats, rendering contexts and buffer swaps for windows, provided by platform_wgl on
// wxGLCanvas and wxGLContext. Included through windows.h.
//
// A window's device context (GetDC, BeginPaint) names the window here. SetPixelFormat fixes the
// window's format once, as Windows does; the window's client widget becomes an OpenGL canvas of
// that format. A context is made for real when it is first made current, so wglShareLists may name
// it as the second context until then (sharing is settled when a context is made, never after).
// A context can be made current only on a window that is shown on screen.
#ifndef KAX_PLATFORM_KAXWGL_H
#define KAX_PLATFORM_KAXWGL_H

#include "windows.h"

#define ERROR_INVALID_PIXEL_FORMAT 2000L

typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_OVERLAY_PLANE 1
#define PFD_UNDERLAY_PLANE (-1)
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_NEED_PALETTE 0x00000080
#define PFD_NEED_SYSTEM_PALETTE 0x00000100
#define PFD_SWAP_EXCHANGE 0x00000200
#define PFD_SWAP_COPY 0x00000400
#define PFD_SWAP_LAYER_BUFFERS 0x00000800
#define PFD_GENERIC_ACCELERATED 0x00001000
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000
#define PFD_STEREO_DONTCARE 0x80000000

KAX_EXTERN_C_BEGIN

// The format (1-based) closest to the request: the window, OpenGL, double-buffer and stereo
// flags must match (unless "don't care"); then fewer depth, alpha or stencil bits than asked
// count against a format far more than extra bits do. 0 when none fits.
KAX_WIN32_API int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
KAX_WIN32_API BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
KAX_WIN32_API int GetPixelFormat(HDC hdc);
// Returns the number of formats; fills *ppfd (nBytes of it at most) when it is given.
KAX_WIN32_API int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
KAX_WIN32_API BOOL SwapBuffers(HDC hdc);

KAX_WIN32_API HGLRC wglCreateContext(HDC hdc);
KAX_WIN32_API BOOL wglDeleteContext(HGLRC hglrc);
// A null context makes none current. On failure no context of ours stays current.
KAX_WIN32_API BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
KAX_WIN32_API HGLRC wglGetCurrentContext(void);
KAX_WIN32_API HDC wglGetCurrentDC(void);
// The second context takes the display lists and textures of the first; it must not have been
// made current yet.
KAX_WIN32_API BOOL wglShareLists(HGLRC hglrc1, HGLRC hglrc2);

KAX_EXTERN_C_END

#endif
