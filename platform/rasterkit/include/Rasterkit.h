// Rasterkit: turns image files and image bytes into DIB sections.
//
// Installed as "<install folder>/Lib/Rasterkit.so" and loaded by path (LoadLibraryA of
// "...\Lib\Rasterkit.dll" finds it); the entry points are looked up by name, so callers use the
// pointer types below.
//
// What every entry point gives back, on success: a DIB section (platform_gdi HBITMAP; the caller
// deletes it with DeleteObject) of 32 bits a pixel, BI_RGB, bottom-up (positive biHeight: the
// image's bottom row comes first in memory), each pixel B, G, R, A. Images without alpha get
// A = 255 everywhere. Rows of 32 bits need no padding. On failure: null, with SetLastError
// ERROR_FILE_NOT_FOUND (no such file), ERROR_BAD_FORMAT (not an image read here, or damaged),
// ERROR_INVALID_PARAMETER (bad arguments) or ERROR_NOT_ENOUGH_MEMORY.
//
// Formats: PNG, JPEG and BMP (1, 4, 8, 16, 24 and 32 bits, uncompressed, RLE4, RLE8 or bit
// fields; top-down or bottom-up). The format is recognised from the bytes; the format code is a
// hint of where the image came from (0 to 3 for files, 4 to 7 for bytes) and any other code is
// refused. Images wider or higher than 16384 pixels, or whose header promises more pixels than
// the bytes can hold, are refused.
//
// The out-string ABI: the format name goes into a caller-owned RasterkitFormatName, always
// NUL-terminated: "PNG", "JPG" or "BMP" on success, "" on failure. The pointer may be null.
#ifndef KAX_PLATFORM_RASTERKIT_H
#define KAX_PLATFORM_RASTERKIT_H

#include "wingdi.h"

#define RASTERKIT_MAX_SIDE 16384
#define RASTERKIT_FORMAT_NAME_SIZE 16

typedef struct RasterkitFormatName {
    char text[RASTERKIT_FORMAT_NAME_SIZE];
} RasterkitFormatName;

#define RASTERKIT_API __attribute__((visibility("default")))

KAX_EXTERN_C_BEGIN
RASTERKIT_API HBITMAP GetHBitmap(const char* path, RasterkitFormatName* format);
RASTERKIT_API HBITMAP GetHBitmapWithType(const char* path, int code, RasterkitFormatName* format);
RASTERKIT_API HBITMAP GetHBitmapFromStreamWithType(const void* bytes, size_t count, int code,
                                                   RasterkitFormatName* format);
KAX_EXTERN_C_END

// The entry points as GetProcAddress finds them.
typedef HBITMAP (*RasterkitGetHBitmapProc)(const char* path, RasterkitFormatName* format);
typedef HBITMAP (*RasterkitGetHBitmapWithTypeProc)(const char* path, int code, RasterkitFormatName* format);
typedef HBITMAP (*RasterkitGetHBitmapFromStreamWithTypeProc)(const void* bytes, size_t count, int code,
                                                             RasterkitFormatName* format);

#endif
