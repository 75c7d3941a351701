// Fonts, text output and text measures over the replaceable text engine.
#include "gdiInternal.h"

#include <algorithm>
#include <cstring>

using namespace kaxgdi;

namespace {

// Null stands for the default engine, and only kaxGdiSetFontEngine changes this pointer, under the
// GDI lock. Nothing here deletes the engine it points to.
KaxFontEngine* g_engine = nullptr;

KaxFontEngine& engine()
{
    return g_engine ? *g_engine : *kaxGdiDefaultFontEngine();
}

// Opens the face at first use and caches it in the font object, so a font once measured or drawn
// keeps its face even after another engine is installed. If Open gives null, the next call tries
// again. The caller must hold the GDI lock.
std::shared_ptr<KaxFontFace> faceOf(Font& font)
{
    if (!font.face)
        font.face = engine().Open(font.lf);
    return font.face;
}

struct TextContext {
    Target t;
    std::shared_ptr<KaxFontFace> face;
};

// Turns a context into its drawing target plus the face of its selected font, the common first
// step of the measuring and drawing calls. On success the face is set, but the target's surface
// may still be null, so code that draws has to test it.
bool textContext(HDC hdc, TextContext& c)
{
    c.t = target(hdc);
    if (!c.t.dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto font = selectedFont(*c.t.dc);
    if (font)
        c.face = faceOf(*font);
    if (!c.face) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// Adds up the advances in 64 bits and clamps at the end, so a very long text saturates instead of
// wrapping. Three characters of advance 7 give 21; an empty text gives 0.
int extentOf(KaxFontFace& face, const std::vector<char32_t>& text)
{
    long long width = 0;
    for (char32_t ch : text)
        width += face.Advance(ch);
    return static_cast<int>(std::clamp<long long>(width, INT32_MIN, INT32_MAX));
}

// Weighted mean of two channel values, where adding 127 rounds to the nearest value. With fg 0, bg
// 255 and a 128 it gives (32385 + 127) / 255 = 127; a = 0 returns bg and a = 255 returns fg
// exactly.
uint8_t blendChannel(int fg, int bg, int a)
{
    return static_cast<uint8_t>((fg * a + bg * (255 - a) + 127) / 255);
}

} // namespace

// Decodes UTF-8 without ever failing: a byte that starts no valid sequence becomes one character
// of the same number. So C3 A9 and a lone E9 both give U+00E9. Zero bytes inside the count are
// kept as characters.
std::vector<char32_t> kaxGdiDecodeText(const char* text, int bytes)
{
    std::vector<char32_t> out;
    if (!text || bytes <= 0)
        return out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    int i = 0;
    while (i < bytes) {
        const unsigned char b = s[i];
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // Tested before the loop reads any continuation byte, so a sequence cut off by the end of
        // the text is never read past it.
        bool valid = len > 0 && i + len <= bytes;
        for (int k = 1; valid && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Smallest code point that needs each length, used to refuse overlong forms. C0 80 decodes
        // to 0, which is below 0x80, so it comes out as the two characters C0 and 80.
        static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && len > 1 && (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.push_back(b);   // a stray byte stands for the character of its number
            // Steps over one byte only, so the bytes after a broken lead are decoded afresh: E3 41
            // gives U+00E3 and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::shared_ptr<KaxFontFace> kaxGdiFontFace(HFONT font)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto f = getObject<Font>(font, Kind::Font);
    return f ? faceOf(*f) : nullptr;
}

// Returns the engine that was in force, naming the default one instead of null, so the result can
// be passed back later to restore it. Null selects the default.
KaxFontEngine* kaxGdiSetFontEngine(KaxFontEngine* e)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    KaxFontEngine* old = g_engine ? g_engine : kaxGdiDefaultFontEngine();
    g_engine = e;
    return old;
}

HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->lf = *lplf;
    // The caller's name may fill the whole array, so the stored copy is always terminated here.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(addObject(f));
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    TextContext c;
    if (!lptm || !textContext(hdc, c))
        return FALSE;
    const KaxFontMetrics& m = c.face->Metrics();
    // Not null here, because textContext succeeds only with a selected font and the lock is still
    // held.
    auto font = selectedFont(*c.t.dc);
    TEXTMETRICA tm{};
    tm.tmHeight = m.ascent + m.descent;
    tm.tmAscent = m.ascent;
    tm.tmDescent = m.descent;
    tm.tmInternalLeading = m.internalLeading;
    tm.tmExternalLeading = m.externalLeading;
    tm.tmAveCharWidth = m.aveCharWidth;
    tm.tmMaxCharWidth = m.maxCharWidth;
    tm.tmWeight = m.weight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = m.italic ? 1 : 0;
    tm.tmUnderlined = font->lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = font->lf.lfStrikeOut ? 1 : 0;
    const BYTE family = font->lf.lfPitchAndFamily & 0xF0;
    // Despite its name, TMPF_FIXED_PITCH marks a variable-pitch font, so it is set when the face
    // is not fixed. A proportional face with no family given yields 0x20 | 0x02 | 0x04 | 0x01 =
    // 0x27.
    tm.tmPitchAndFamily =
        static_cast<BYTE>((family ? family : FF_SWISS) | TMPF_VECTOR | TMPF_TRUETYPE | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = font->lf.lfCharSet;
    *lptm = tm;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    TextContext t;
    // A null string is accepted when the count is 0; the answer is then zero width with the full
    // line height.
    if (!psizl || c < 0 || (c > 0 && !lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!textContext(hdc, t))
        return FALSE;
    const KaxFontMetrics& m = t.face->Metrics();
    psizl->cx = extentOf(*t.face, kaxGdiDecodeText(lpString, c));
    psizl->cy = m.ascent + m.descent;
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    TextContext t;
    if (c < 0 || (c > 0 && !lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!textContext(hdc, t))
        return FALSE;
    // A context without a surface has nowhere to draw, which counts as success.
    Surface* s = t.t.surface;
    if (!s)
        return TRUE;
    const DC& dc = *t.t.dc;
    const std::vector<char32_t> text = kaxGdiDecodeText(lpString, c);
    const KaxFontMetrics& m = t.face->Metrics();
    const long long width = extentOf(*t.face, text);
    // The whole text cell is filled before any glyph, since glyph edges are blended with the
    // pixels already on the surface.
    if (dc.bkMode == OPAQUE)
        fillSolid(*s, x, y, int(std::min<long long>(x + width, INT32_MAX)), y + m.ascent + m.descent,
                  s->rawOf(dc.bkColor));
    auto font = selectedFont(dc);
    const bool mono = s->bpp <= 8 || font->lf.lfQuality == NONANTIALIASED_QUALITY;
    const uint32_t textRaw = s->rawOf(dc.textColor);
    const int fr = GetRValue(dc.textColor), fg = GetGValue(dc.textColor), fb = GetBValue(dc.textColor);
    long long pen = x;
    const long long baseline = (long long)y + m.ascent;
    KaxGlyphImage g;
    for (char32_t ch : text) {
        // Nothing past the right edge needs drawing, so a long string stops here.
        if (pen > s->width)
            break;
        if (t.face->Glyph(ch, mono, g)) {
            for (int gy = 0; gy < g.height; ++gy) {
                // A glyph's top counts upwards from the baseline: with baseline 20 and top 9, its
                // first row lands on 11.
                const long long py = baseline - g.top + gy;
                if (py < 0 || py >= s->height)
                    continue;
                for (int gx = 0; gx < g.width; ++gx) {
                    const long long px = pen + g.left + gx;
                    const int a = g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)];
                    if (px < 0 || px >= s->width || a == 0)
                        continue;
                    if (mono || a == 255) {
                        // Without smoothing a pixel is either text colour or untouched, split at
                        // half coverage.
                        if (!mono || a >= 128)
                            s->put(int(px), int(py), textRaw);
                        continue;
                    }
                    const COLORREF bg = s->colorOf(s->get(int(px), int(py)));
                    s->put(int(px), int(py),
                           s->rawOf(RGB(blendChannel(fr, GetRValue(bg), a), blendChannel(fg, GetGValue(bg), a),
                                        blendChannel(fb, GetBValue(bg), a))));
                }
            }
        }
        // The pen moves even when no glyph image is available, which keeps drawn text in step with
        // the extent that extentOf measures.
        pen += t.face->Advance(ch);
    }
    return TRUE;
}
