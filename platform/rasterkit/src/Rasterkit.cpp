// Rasterkit's entry points: image files and image bytes to 32-bit DIB sections.
#include "Rasterkit.h"

#include "rkReaders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Larger files are not read at all: no image within the side limit needs them.
constexpr long kMaxFileBytes = 1L << 30;

// The buffer is zeroed and at most size - 1 characters are copied, so the text ends in NUL
// whatever the length of name.
void setName(RasterkitFormatName* out, const char* name)
{
    if (!out)
        return;
    std::memset(out->text, 0, sizeof out->text);
    std::strncpy(out->text, name, sizeof out->text - 1);
}

const char* nameOf(rasterkit::Format f)
{
    switch (f) {
    case rasterkit::Format::Png: return "PNG";
    case rasterkit::Format::Jpeg: return "JPG";
    case rasterkit::Format::Bmp: return "BMP";
    default: return "";
    }
}

// The decoder asks for its output memory through allocate, which creates the DIB section, so
// pixels are written straight into the bitmap that is returned.
HBITMAP convert(const uint8_t* data, size_t size, RasterkitFormatName* format)
{
    HBITMAP bitmap = nullptr;
    bool outOfMemory = false;
    auto allocate = [&](int width, int height) -> uint8_t* {
        // A second request is refused: it would overwrite the handle of the first bitmap, which
        // could then not be deleted.
        if (bitmap)
            return nullptr;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Remembered so that a failed allocation can be told from damaged image data when decode
        // returns false.
        if (!bitmap)
            outOfMemory = true;
        return static_cast<uint8_t*>(bits);
    };
    rasterkit::Format f = rasterkit::Format::Unknown;
    const bool ok = rasterkit::decode(data, size, rasterkit::Limits{}, allocate, &f);
    if (!ok) {
        // Decoding can fail after the bitmap was made, for instance on damaged pixel data, and the
        // caller gets no handle to delete.
        if (bitmap)
            DeleteObject(bitmap);
        SetLastError(outOfMemory ? ERROR_NOT_ENOUGH_MEMORY : ERROR_BAD_FORMAT);
        return nullptr;
    }
    setName(format, nameOf(f));
    return bitmap;
}

bool codeAllowed(int code)
{
    // Both entry points that take a code accept the whole range; it is checked but not passed on
    // to the decoder.
    return code >= 0 && code <= 7;
}

} // namespace

HBITMAP GetHBitmapWithType(const char* path, int code, RasterkitFormatName* format)
{
    // Cleared before any check, so every early return leaves an empty name.
    setName(format, "");
    if (!path || !*path || !codeAllowed(code)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Windows separators are turned round for fopen: "Lib\a.png" becomes "Lib/a.png".
    std::string posix(path);
    for (char& c : posix)
        if (c == '\\')
            c = '/';
    FILE* file = std::fopen(posix.c_str(), "rb");
    if (!file) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // size is still -1 if the first seek failed, and ftell gives -1 on failure, so one test covers
    // both. Seeking back to the start is needed before reading.
    if (size < 0 || size > kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    // Caught here so that the file is closed and no exception leaves through the C entry point.
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A short read, from an error or a file that shrank, is refused and not decoded in part.
    if (got != bytes.size()) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    return convert(bytes.data(), bytes.size(), format);
}

HBITMAP GetHBitmap(const char* path, RasterkitFormatName* format)
{
    return GetHBitmapWithType(path, 0, format);
}

HBITMAP GetHBitmapFromStreamWithType(const void* bytes, size_t count, int code, RasterkitFormatName* format)
{
    setName(format, "");
    if (!bytes || count == 0 || !codeAllowed(code)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return convert(static_cast<const uint8_t*>(bytes), count, format);
}
