// What the rest of the platform layer (windows, OpenGL, tests) needs of the GDI beyond the Win32
// calls: contexts that draw into a window's own image, access to a context's pixels, and the text
// engine underneath, which a test may replace.
#ifndef KAX_PLATFORM_KAXGDI_H
#define KAX_PLATFORM_KAXGDI_H

#include "wingdi.h"

#include <cstdint>
#include <memory>
#include <vector>

// Window contexts. The window layer installs a provider; GetDC and ReleaseDC of a window go to
// it. Without one, GetDC of a window fails with ERROR_INVALID_WINDOW_HANDLE.
class KaxWindowDCProvider {
public:
    virtual ~KaxWindowDCProvider() = default;
    virtual HDC GetWindowDC(HWND hwnd) = 0;
    virtual int ReleaseWindowDC(HWND hwnd, HDC hdc) = 0;
};
// Returns the provider installed before; null removes it. The provider must outlive its use.
KAX_GDI_API KaxWindowDCProvider* kaxGdiSetWindowDCProvider(KaxWindowDCProvider* provider);

// A context that draws into an image of its own, 32 bits (B, G, R, 0), top-down, of the given
// size: what BeginPaint hands out for a window. Its image cannot be selected away (SelectObject of
// a bitmap is refused); DeleteDC frees it. hwnd is only recorded (kaxGdiWindowOfDC).
KAX_GDI_API HDC kaxGdiCreateSurfaceDC(HWND hwnd, int width, int height);
KAX_GDI_API HWND kaxGdiWindowOfDC(HDC hdc);

// The pixels a context draws into (its selected bitmap or its own image), for presenting them.
struct KaxGdiPixels {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;        // bytes from one row to the next in memory
    bool topDown = true;   // first row in memory is the top row
    uint8_t* bits = nullptr;
};
KAX_GDI_API bool kaxGdiGetPixels(HDC hdc, KaxGdiPixels* out);

// ---------------------------------------------------------------------------------------------
// Text engine. Sizes in pixels; y grows downward.
struct KaxFontMetrics {
    int ascent = 0;            // baseline to the top of the cell
    int descent = 0;           // baseline to the bottom of the cell
    int internalLeading = 0;   // cell height minus the em height
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool fixedPitch = false;
};

struct KaxGlyphImage {
    int advance = 0;   // pen movement after the glyph
    int left = 0;      // image's left edge relative to the pen position
    int top = 0;       // image's top edge above the baseline
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;   // width x height, 0 (none) to 255 (full), rows top-down
};

class KaxFontFace {
public:
    virtual ~KaxFontFace() = default;
    virtual const KaxFontMetrics& Metrics() const = 0;
    // The pen advance of one character; the same whether or not the glyph is smoothed.
    virtual int Advance(char32_t ch) = 0;
    // The glyph image; mono renders without smoothing (coverage 0 or 255). False when the glyph
    // cannot be made (the character then only advances the pen).
    virtual bool Glyph(char32_t ch, bool mono, KaxGlyphImage& out) = 0;
    // Whether the character is drawn from a face that has it (not as the missing-glyph box).
    virtual bool Covers(char32_t) { return true; }
};

class KaxFontEngine {
public:
    virtual ~KaxFontEngine() = default;
    // The face for a logical font; null when no face can be had at all.
    virtual std::shared_ptr<KaxFontFace> Open(const LOGFONTA& lf) = 0;
};

// Replaces the text engine for fonts realised from now on and returns the one before; null puts
// back the built-in engine (FreeType over fontconfig).
KAX_GDI_API KaxFontEngine* kaxGdiSetFontEngine(KaxFontEngine* engine);
// The built-in engine, for use on its own (tests compare against it).
KAX_GDI_API KaxFontEngine* kaxGdiDefaultFontEngine();

// The face the text engine draws a font with (realised now if it was not yet); null for a handle
// that is not a font or when no face can be had.
KAX_GDI_API std::shared_ptr<KaxFontFace> kaxGdiFontFace(HFONT font);

// Decodes the text bytes the way TextOutA does (UTF-8; a stray byte stands for itself).
KAX_GDI_API std::vector<char32_t> kaxGdiDecodeText(const char* text, int bytes);

#endif
