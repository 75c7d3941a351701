// The GDI names the system draws with, provided on Linux by platform_gdi.
//
// Everything draws into memory images with GDI's pixel rules; no display is needed:
// - Rectangles name left, top, right, bottom with right and bottom exclusive. `Rectangle` outlines
//   the pixels left..right-1, top..bottom-1 with the pen and fills inside with the brush (with the
//   null pen the fill covers left..right-2, top..bottom-2); `FillRect` fills the whole rectangle;
//   `FrameRect` paints its one-pixel border inside it.
// - `LineTo` and `Polyline` leave out the last point of each run. `Polygon` fills the pixels whose
//   centres lie inside (ALTERNATE or WINDING) and then outlines the closed run with the pen.
// - Colours map onto a monochrome device bitmap by brightness (nearest of black and white). Blits
//   from colour to a monochrome device bitmap make the source context's background colour white
//   and every other colour black; blits from a monochrome device bitmap make its 0 bits the
//   destination's text colour and its 1 bits the destination's background colour. Bitmaps with a
//   colour table (DIB sections of 1, 4 or 8 bits) use their table instead.
// - `StretchBlt` with a negative extent mirrors: the run starts at the given pixel and goes left (or
//   up) from it, so (x = w - 1, width = -w) covers the same pixels as (x = 0, width = w).
//   Destination pixel i takes source pixel floor(i * source extent / destination extent), in every
//   stretch mode.
// - Raster operations: any ternary ROP code for blits and `PatBlt`; pens draw with R2_COPYPEN.
// - Pens: solid (dash and dot styles draw solid), one pixel wide or wider (square stamp centred on
//   the line, ends included); the null pen draws nothing.
// - Text: `TextOutA` places the top-left corner of the text cell at (x, y); bytes are UTF-8, and a
//   byte that does not start a valid sequence stands for the character of the same number. Opaque
//   background mode (the default) first fills the cell with the background colour. Faces come
//   from fontconfig: a face name that is not installed falls back to an installed face. The font
//   height follows GDI: negative lfHeight is the character (em) height, positive lfHeight the cell
//   height (ascent + descent), 0 a default character height of 12 pixels. Text on one-bit bitmaps is
//   rendered without smoothing; elsewhere with grey smoothing unless lfQuality is
//   NONANTIALIASED_QUALITY.
// - Device bitmaps (`CreateBitmap`, `CreateCompatibleBitmap`) keep rows top-down, each padded to 2
//   bytes, as `GetBitmapBits` hands them out. Colour device bitmaps are 32 bits (B, G, R, 0).
//   `CreateCompatibleBitmap` follows the context: a new memory context holds a 1 x 1 monochrome
//   bitmap, so a bitmap compatible with it is monochrome; one compatible with the screen
//   (GetDC(NULL)) is colour.
// - DIB sections keep rows padded to 4 bytes, bottom-up for a positive biHeight, top-down for a
//   negative one.
// - The screen context (GetDC(NULL)) reports 96 dots per inch and 32 bits; drawing on it has no
//   effect. Window contexts come from the window layer (see kaxGdi.h).
// - Handles are ids in a table: a stale or foreign handle is refused, never dereferenced. Deleting
//   a pen, brush or font that is still selected takes effect when it is deselected; deleting a
//   bitmap that is still selected fails.
// - Calls are serialised inside the layer and may come from any thread.
#ifndef KAX_PLATFORM_WINGDI_H
#define KAX_PLATFORM_WINGDI_H

#include "windows.h"

#define KAX_GDI_API __attribute__((visibility("default")))

// ---------------------------------------------------------------------------------------------
// Constants

// Raster operations (ternary)
#define SRCCOPY ((DWORD)0x00CC0020)
#define SRCPAINT ((DWORD)0x00EE0086)
#define SRCAND ((DWORD)0x008800C6)
#define SRCINVERT ((DWORD)0x00660046)
#define SRCERASE ((DWORD)0x00440328)
#define NOTSRCCOPY ((DWORD)0x00330008)
#define NOTSRCERASE ((DWORD)0x001100A6)
#define MERGECOPY ((DWORD)0x00C000CA)
#define MERGEPAINT ((DWORD)0x00BB0226)
#define PATCOPY ((DWORD)0x00F00021)
#define PATPAINT ((DWORD)0x00FB0A09)
#define PATINVERT ((DWORD)0x005A0049)
#define DSTINVERT ((DWORD)0x00550009)
#define BLACKNESS ((DWORD)0x00000042)
#define WHITENESS ((DWORD)0x00FF0062)

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Object types (GetObjectType, GetCurrentObject)
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Pens and brushes
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Device context modes
#define TRANSPARENT 1
#define OPAQUE 2
#define MM_TEXT 1
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
#define ALTERNATE 1
#define WINDING 2

// GetDeviceCaps
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define DT_RASDISPLAY 1

// Bitmaps
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// Fonts
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// tmPitchAndFamily: TMPF_FIXED_PITCH set means a variable-pitch font (as GDI has it).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

#define CLR_INVALID ((COLORREF)0xFFFFFFFF)
#define GDI_ERROR ((DWORD)0xFFFFFFFF)
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

// ---------------------------------------------------------------------------------------------
// Structures (LP64 sizes: sizeof(BITMAP) 32, sizeof(DIBSECTION) 104, BITMAPINFOHEADER 40)
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;
typedef LPLOGFONTA LPLOGFONT;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;

// ---------------------------------------------------------------------------------------------
// Calls. Errors go through SetLastError as the Win32 layer's do.
KAX_EXTERN_C_BEGIN

// Contexts. GetDC(NULL) is a screen context of its own, given back with ReleaseDC(NULL, dc);
// GetDC of a window asks the window layer.
KAX_GDI_API HDC GetDC(HWND hWnd);
KAX_GDI_API int ReleaseDC(HWND hWnd, HDC hDC);
KAX_GDI_API HDC CreateCompatibleDC(HDC hdc);
KAX_GDI_API BOOL DeleteDC(HDC hdc);
KAX_GDI_API int GetDeviceCaps(HDC hdc, int index);
// Only MM_TEXT exists; other modes are refused (0).
KAX_GDI_API int SetMapMode(HDC hdc, int iMode);
KAX_GDI_API int GetMapMode(HDC hdc);
KAX_GDI_API BOOL GdiFlush(void);

// Objects
KAX_GDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
KAX_GDI_API BOOL DeleteObject(HGDIOBJ ho);
KAX_GDI_API HGDIOBJ GetStockObject(int i);
KAX_GDI_API DWORD GetObjectType(HGDIOBJ h);
KAX_GDI_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Bitmap: BITMAP, or for a DIB section with c above sizeof(BITMAP) as much of DIBSECTION as c holds
// (84 bytes, the size on 32-bit Windows, reach past dsBmih). Pen:
// LOGPEN. Brush: LOGBRUSH. Font: LOGFONTA. With pv null: the size that would be written.
KAX_GDI_API int GetObjectA(HANDLE h, int c, LPVOID pv);

// Bitmaps. Sizes are bounded (16384 a side for DIB sections, 2^31 bytes for any bitmap).
KAX_GDI_API HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
KAX_GDI_API HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Bit counts 1, 4, 8, 16, 24, 32; BI_RGB, or BI_BITFIELDS for 16 and 32; no file section.
KAX_GDI_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                     DWORD offset);
// A device bitmap compatible with hdc, of the header's size, filled from the DIB bits with CBM_INIT.
KAX_GDI_API HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                   const BITMAPINFO* pbmi, UINT iUsage);
// Rows top-down, each padded to 2 bytes. With lpvBits null: the byte count of the whole bitmap.
KAX_GDI_API LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
KAX_GDI_API LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);
// With lpvBits null and biBitCount 0: fills the header with the bitmap's own format. Otherwise
// converts scan lines (counted from the bottom for a positive biHeight) to 1, 24 or 32 bits.
KAX_GDI_API int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                          UINT usage);
// Copies DIB pixels onto the context. The source origin counts from the DIB's lower-left corner
// for a bottom-up DIB, as in GDI. Returns the number of scan lines set.
KAX_GDI_API int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                  UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                  UINT ColorUse);
KAX_GDI_API BOOL SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz);
KAX_GDI_API BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize);

// Pens, brushes, modes
KAX_GDI_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
KAX_GDI_API HBRUSH CreateSolidBrush(COLORREF color);
KAX_GDI_API COLORREF SetTextColor(HDC hdc, COLORREF color);
KAX_GDI_API COLORREF GetTextColor(HDC hdc);
KAX_GDI_API COLORREF SetBkColor(HDC hdc, COLORREF color);
KAX_GDI_API COLORREF GetBkColor(HDC hdc);
KAX_GDI_API int SetBkMode(HDC hdc, int mode);
KAX_GDI_API int GetBkMode(HDC hdc);
KAX_GDI_API int SetStretchBltMode(HDC hdc, int mode);
KAX_GDI_API int GetStretchBltMode(HDC hdc);
KAX_GDI_API int SetPolyFillMode(HDC hdc, int mode);
KAX_GDI_API int GetPolyFillMode(HDC hdc);

// Drawing
KAX_GDI_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
KAX_GDI_API BOOL LineTo(HDC hdc, int x, int y);
KAX_GDI_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
KAX_GDI_API BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
KAX_GDI_API BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
KAX_GDI_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
KAX_GDI_API int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
KAX_GDI_API int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
KAX_GDI_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
KAX_GDI_API COLORREF GetPixel(HDC hdc, int x, int y);
KAX_GDI_API BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
KAX_GDI_API BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
KAX_GDI_API BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                            int wSrc, int hSrc, DWORD rop);

// Text. c is a byte count.
KAX_GDI_API HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                              DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                              DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                              LPCSTR pszFaceName);
KAX_GDI_API HFONT CreateFontIndirectA(const LOGFONTA* lplf);
KAX_GDI_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
KAX_GDI_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
KAX_GDI_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);

KAX_EXTERN_C_END

// The names without the A suffix. Functions rather than macros, so that members of the same name
// elsewhere keep their names.
#ifdef __cplusplus
inline int GetObject(HANDLE h, int c, LPVOID pv) { return GetObjectA(h, c, pv); }
inline HFONT CreateFont(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
                        DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCSTR face)
{
    return CreateFontA(h, w, esc, orient, weight, italic, underline, strikeOut, charSet, outPrecision,
                       clipPrecision, quality, pitchAndFamily, face);
}
inline HFONT CreateFontIndirect(const LOGFONTA* lf) { return CreateFontIndirectA(lf); }
inline BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int c) { return TextOutA(hdc, x, y, s, c); }
inline BOOL GetTextExtentPoint32(HDC hdc, LPCSTR s, int c, LPSIZE sz) { return GetTextExtentPoint32A(hdc, s, c, sz); }
inline BOOL GetTextMetrics(HDC hdc, LPTEXTMETRICA tm) { return GetTextMetricsA(hdc, tm); }
#endif

#endif
