// The built-in text engine: faces found by fontconfig, drawn by FreeType, sized by GDI's rules.
#include "gdiInternal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Character height used for lfHeight 0, and the largest em height served (larger requests are
// cut down, so a hostile size cannot make glyph images of any size).
constexpr int kDefaultEm = 12;
constexpr int kMaxEm = 2048;
// Glyph images larger than this are made again on every use instead of being kept.
constexpr int kMaxCachedGlyphPixels = 256 * 256;
// Limits the advance, glyph and fallback maps of a face separately. A full map evicts nothing:
// later characters are just worked out again each time.
constexpr size_t kMaxCachedGlyphs = 4096;

// Serialises the use of the shared FT_Library, its faces and fontconfig. It is not recursive, so
// code that holds it must not call Covers, Advance or Glyph, which take it themselves.
std::mutex& ftLock()
{
    static std::mutex m;
    return m;
}

// Faces that stand in for the characters a face lacks: fontconfig's sorted set for the same
// request, each face opened on first need at the primary face's em size.
class Fallbacks {
public:
    // Takes over the caller's reference to request and releases it on destruction. A null request
    // just means there are no fallbacks.
    explicit Fallbacks(FcPattern* request) : request_(request) {}
    // Closes FreeType faces without locking, so the owner must hold ftLock while destroying this
    // object.
    ~Fallbacks()
    {
        for (Entry& e : entries_) {
            if (e.face)
                FT_Done_Face(e.face);
            if (e.charset)
                FcCharSetDestroy(e.charset);
        }
        if (request_)
            FcPatternDestroy(request_);
    }
    // A copy would release the same faces, charsets and request twice.
    Fallbacks(const Fallbacks&) = delete;
    Fallbacks& operator=(const Fallbacks&) = delete;

    // The first face of the sorted set that has the character, sized to em (ftLock held); null
    // when none has it.
    FT_Face For(char32_t ch, FT_Library library, double em)
    {
        sort();
        for (Entry& e : entries_) {
            // The charset is asked before the file is opened, so only fonts that claim the
            // character cost a load. An entry that failed once is not tried again.
            if (e.failed || !e.charset || !FcCharSetHasChar(e.charset, FcChar32(ch)))
                continue;
            if (!e.face) {
                // The chain stops at the first failure: open, scalable, size. Sizes are in 1/64
                // point, and at 72 dpi a point is a pixel, so an em of 12 is passed as 768.
                if (FT_New_Face(library, e.file.c_str(), e.index, &e.face) || !FT_IS_SCALABLE(e.face) ||
                    FT_Set_Char_Size(e.face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72)) {
                    if (e.face)
                        FT_Done_Face(e.face);
                    e.face = nullptr;
                    e.failed = true;
                    continue;
                }
            }
            // The charset can promise a character that the face's active character map lacks; the
            // search then goes on to the next entry.
            if (FT_Get_Char_Index(e.face, FT_ULong(ch)))
                return e.face;
        }
        return nullptr;
    }

private:
    struct Entry {
        std::string file;
        int index = 0;
        FcCharSet* charset = nullptr;
        FT_Face face = nullptr;
        bool failed = false;
    };

    // Runs on the first need of a fallback, since many faces never need one. The flag is set
    // before the work, so a failed sort is not repeated.
    void sort()
    {
        if (sorted_ || !request_)
            return;
        sorted_ = true;
        FcResult result = FcResultNoMatch;
        // The FcTrue asks fontconfig to leave out fonts that add no characters beyond those sorted
        // before them.
        FcFontSet* set = FcFontSort(nullptr, request_, FcTrue, nullptr, &result);
        if (!set)
            return;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* path = nullptr;
            FcCharSet* charset = nullptr;
            FcBool scalable = FcTrue;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path ||
                FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch || !charset)
                continue;
            // A font that does not state whether it is scalable is kept; For checks again once the
            // face is open.
            if (FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
                continue;
            Entry e;
            e.file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &e.index) != FcResultMatch)
                e.index = 0;
            // Takes a reference of its own, because the font set that owns this charset is
            // destroyed after the loop.
            e.charset = FcCharSetCopy(charset);
            entries_.push_back(std::move(e));
        }
        FcFontSetDestroy(set);
    }

    FcPattern* request_;
    bool sorted_ = false;
    std::vector<Entry> entries_;
};

// One opened face at one size. The constructor fixes the scale, the metrics and the synthetic
// styles; after that, faceFor chooses between the named face and a fallback, and load leaves the
// outline in the chosen face's glyph slot. That slot is overwritten by the next load, so Advance
// and Glyph read it before they release ftLock.
class FtFace : public KaxFontFace {
public:
    // Takes ownership of face and request. It must be called without ftLock, because it may call
    // Advance to measure a character.
    FtFace(FT_Face face, const LOGFONTA& lf, bool emboldenWanted, FT_Library library, FcPattern* request)
        : face_(face), library_(library), fallbacks_(std::make_unique<Fallbacks>(request))
    {
        // A face that reports no units per em would otherwise cause a division by zero in the
        // scale.
        const int upem = face->units_per_EM ? face->units_per_EM : 2048;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        // FreeType gives the descender as a negative number below the baseline; it is negated so
        // that both parts count as heights.
        double winA = face->ascender, winD = -face->descender;
        // The Windows ascent and descent replace the face's own when present. FreeType marks a
        // missing OS/2 table with version 0xFFFF.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            winA = os2->usWinAscent;
            winD = os2->usWinDescent;
        }
        // With no usable heights, an 80/20 split of the em keeps the cell positive, which the
        // division for positive heights relies on.
        if (winA + winD <= 0) {
            winA = upem * 0.8;
            winD = upem * 0.2;
        }
        long height = lf.lfHeight == 0 ? -kDefaultEm : lf.lfHeight;
        height = std::max(-long(kMaxEm), std::min(long(kMaxEm), height));
        double scale, em;
        // A negative height asks for the em, a positive one for the whole cell. With 1000 units
        // per em, ascent 900 and descent 300, both -20 and 24 give a scale of 0.02, an em of 20,
        // ascent 18 and descent 6.
        if (height < 0) {
            em = double(-height);
            scale = em / upem;
            metrics_.ascent = int(std::lround(winA * scale));
            metrics_.descent = int(std::lround(winD * scale));
        } else {
            scale = double(height) / (winA + winD);
            em = upem * scale;
            metrics_.ascent = int(std::lround(winA * scale));
            // Taken as the remainder, not rounded by itself, so that ascent plus descent is
            // exactly the requested cell height.
            metrics_.descent = int(height) - metrics_.ascent;
        }
        // What the cell has beyond the em: 24 - 20 = 4 in the example above.
        metrics_.internalLeading = std::max(0, metrics_.ascent + metrics_.descent - int(std::lround(em)));
        if (hhea) {
            // Descender is negative here, so subtracting it adds its depth. Only the part of the
            // hhea line height beyond the Windows cell counts as external leading.
            const double gap = double(hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (winA + winD);
            metrics_.externalLeading = gap > 0 ? int(std::lround(gap * scale)) : 0;
        }
        metrics_.maxCharWidth = int(std::lround(face->max_advance_width * scale));
        metrics_.weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : int(lf.lfWeight);
        metrics_.italic = lf.lfItalic != 0;
        metrics_.fixedPitch = FT_IS_FIXED_WIDTH(face);
        const int faceWeight = os2 && os2->version != 0xFFFF ? os2->usWeightClass : FW_NORMAL;
        // Bold is imitated when fontconfig asks for it, or when semibold or more is wanted and the
        // face itself is lighter. A face that is already bold is not thickened again.
        embolden_ = emboldenWanted || (metrics_.weight >= FW_SEMIBOLD && faceWeight < FW_SEMIBOLD);
        oblique_ = metrics_.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
        // Sets the size for all later loads from this face, so it has to come before the Advance
        // call below.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
        em_ = em;
        // Without a usable average in the OS/2 table, the advance of 'x' stands in for it.
        if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            metrics_.aveCharWidth = int(std::lround(os2->xAvgCharWidth * scale));
        else
            metrics_.aveCharWidth = Advance(U'x');
    }

    ~FtFace() override
    {
        std::lock_guard<std::mutex> lock(ftLock());
        FT_Done_Face(face_);
        // Reset by hand while the lock is still held; as an ordinary member it would be destroyed
        // after the lock was released, closing its faces unguarded.
        fallbacks_.reset();
    }

    bool Covers(char32_t ch) override
    {
        std::lock_guard<std::mutex> lock(ftLock());
        // faceFor returns face_ both when it has the character and when no face does, so the
        // second test tells the two cases apart.
        return faceFor(ch) != face_ || FT_Get_Char_Index(face_, FT_ULong(ch)) != 0;
    }

    const KaxFontMetrics& Metrics() const override { return metrics_; }

    int Advance(char32_t ch) override
    {
        auto it = advances_.find(ch);
        if (it != advances_.end())
            return it->second;
        int advance = 0;
        std::lock_guard<std::mutex> lock(ftLock());
        // Advances are in 1/64 pixel and rounded to the nearest: 7.5 pixels is 480, and (480 + 32)
        // >> 6 is 8. A character that fails to load gets 0, which is cached too.
        if (FT_Face face = load(ch))
            advance = int((face->glyph->advance.x + 32) >> 6);
        if (advances_.size() < kMaxCachedGlyphs)
            advances_.emplace(ch, advance);
        return advance;
    }

    bool Glyph(char32_t ch, bool mono, KaxGlyphImage& out) override
    {
        // The low bit separates the two renderings of a character: 'A' (65) is stored under 130
        // for grey and 131 for mono.
        const uint64_t key = uint64_t(ch) << 1 | (mono ? 1 : 0);
        auto it = glyphs_.find(key);
        if (it != glyphs_.end()) {
            out = it->second;
            return true;
        }
        {
            // Held until the pixels are copied, since the bitmap belongs to the face's glyph slot.
            std::lock_guard<std::mutex> lock(ftLock());
            FT_Face face = load(ch, mono);
            if (!face || FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL))
                return false;
            const FT_Bitmap& b = face->glyph->bitmap;
            out.advance = int((face->glyph->advance.x + 32) >> 6);
            out.left = face->glyph->bitmap_left;
            out.top = face->glyph->bitmap_top;
            out.width = int(b.width);
            out.height = int(b.rows);
            out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
            for (int y = 0; y < out.height; ++y) {
                // With a negative pitch the rows are read bottom-up: for 3 rows, row 0 is taken
                // two rows past the start of the buffer and row 2 at the start.
                const unsigned char* row = b.buffer + (b.pitch >= 0 ? y : y - out.height + 1) * b.pitch;
                for (int x = 0; x < out.width; ++x) {
                    uint8_t v;
                    // Mono bitmaps pack eight pixels to a byte, highest bit first, so x = 10 tests
                    // 0x20 in byte 1. They are widened to 0 or 255 so that both modes share the
                    // one-byte coverage layout.
                    if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                        v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    else
                        v = row[x];
                    out.coverage[size_t(y) * size_t(out.width) + size_t(x)] = v;
                }
            }
        }
        if (out.width * out.height <= kMaxCachedGlyphPixels && glyphs_.size() < kMaxCachedGlyphs)
            glyphs_.emplace(key, out);
        return true;
    }

private:
    // The face a character is drawn from (ftLock held): the named face when it has the character,
    // else the first fallback that has it, else the named face (its missing-glyph box).
    FT_Face faceFor(char32_t ch)
    {
        // Control characters stay with the named face and never start a fallback search.
        if (ch < 0x20 || FT_Get_Char_Index(face_, FT_ULong(ch)))
            return face_;
        auto known = fallbackFor_.find(ch);
        // A stored null records that the search found nothing, which saves repeating it.
        if (known != fallbackFor_.end())
            return known->second ? known->second : face_;
        FT_Face found = fallbacks_ && library_ ? fallbacks_->For(ch, library_, em_) : nullptr;
        if (fallbackFor_.size() < kMaxCachedGlyphs)
            fallbackFor_.emplace(ch, found);
        return found ? found : face_;
    }

    // Loads the hinted outline of a character (ftLock held), with synthetic bold and slant, and
    // returns the face it came from. Outlines for one-bit images are hinted for them; advances
    // always come from the normal hinting, so a text measures the same however it is drawn.
    FT_Face load(char32_t ch, bool mono = false)
    {
        const FT_Int32 target = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
        FT_Face face = faceFor(ch);
        // Embedded bitmaps are refused because the synthetic styles below work on outlines.
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | target))
            return nullptr;
        // Both styles are decided from the named face but applied to fallback glyphs as well. They
        // change the slot's outline, so they must come before Glyph renders it.
        if (embolden_)
            FT_GlyphSlot_Embolden(face->glyph);
        if (oblique_)
            FT_GlyphSlot_Oblique(face->glyph);
        return face;
    }

    FT_Face face_;
    // Borrowed from FtEngine, which never closes it; it is needed to open fallback faces later.
    FT_Library library_;
    double em_ = kDefaultEm;
    std::unique_ptr<Fallbacks> fallbacks_;
    // Borrowed pointers: the faces belong to fallbacks_ and stay open as long as it lives.
    std::unordered_map<char32_t, FT_Face> fallbackFor_;
    KaxFontMetrics metrics_;
    bool embolden_ = false;
    bool oblique_ = false;
    std::unordered_map<char32_t, int> advances_;
    std::unordered_map<uint64_t, KaxGlyphImage> glyphs_;
};

// Open lets match pick a font file through fontconfig, opens it with FreeType and wraps it in an
// FtFace. The prepared request travels along, so that the face can later look for fallbacks with
// the same wishes.
class FtEngine : public KaxFontEngine {
public:
    std::shared_ptr<KaxFontFace> Open(const LOGFONTA& lf) override
    {
        std::string file;
        int index = 0;
        bool embolden = false;
        FcPattern* request = nullptr;
        // On success Open owns request and must release it on each failure path until FtFace takes
        // it over. On failure there is nothing to release.
        if (!match(lf, file, index, embolden, request))
            return nullptr;
        FT_Face face = nullptr;
        {
            // The block ends the lock before the FtFace is built, because its constructor may take
            // the same mutex.
            std::lock_guard<std::mutex> lock(ftLock());
            if (!library() || FT_New_Face(library(), file.c_str(), index, &face)) {
                FcPatternDestroy(request);
                return nullptr;
            }
            // Sizing and synthetic styles need outlines, so a bitmap-only face is refused.
            if (!FT_IS_SCALABLE(face)) {
                FT_Done_Face(face);
                FcPatternDestroy(request);
                return nullptr;
            }
        }
        return std::make_shared<FtFace>(face, lf, embolden, library(), request);
    }

private:
    static FT_Library library()
    {
        // Initialised once, on first use. A failure is remembered as null, and Open then returns
        // null each time.
        static FT_Library lib = [] {
            FT_Library l = nullptr;
            return FT_Init_FreeType(&l) ? nullptr : l;
        }();
        return lib;
    }

    static const char* genericFamily(BYTE pitchAndFamily)
    {
        // The pitch bits are tested first, so a fixed-pitch request gets monospace even if its
        // family bits say FF_ROMAN.
        if ((pitchAndFamily & 0x03) == FIXED_PITCH)
            return "monospace";
        switch (pitchAndFamily & 0xF0) {
        case FF_ROMAN: return "serif";
        case FF_MODERN: return "monospace";
        default: return "sans-serif";
        }
    }

    // The installed face closest to the logical font. A face name that is not installed falls back
    // through fontconfig's own substitutes (its aliases, else its default face); without a name the
    // pitch and family bits choose a generic family. The prepared request is handed out too: the
    // characters the face lacks are looked for in the faces fontconfig sorts after it.
    static bool match(const LOGFONTA& lf, std::string& file, int& index, bool& embolden, FcPattern*& request)
    {
        std::lock_guard<std::mutex> lock(ftLock());
        static const bool ready = FcInit();
        if (!ready)
            return false;
        FcPattern* pat = FcPatternCreate();
        if (!pat)
            return false;
        // A face name may fill the whole array without a terminator, so its length is bounded by
        // LF_FACESIZE.
        const std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        const char* family = name.empty() ? genericFamily(lf.lfPitchAndFamily) : name.c_str();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        // Zero or negative weights count as normal and larger ones are capped at 1000, before the
        // value is converted to fontconfig's own scale.
        const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(lf.lfWeight, 1000);
        FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // Both substitutions must precede the match, as fontconfig expects a completed pattern.
        // The later sort in Fallbacks reuses the pattern in this state.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pat, &result);
        if (!found) {
            FcPatternDestroy(pat);
            return false;
        }
        FcChar8* path = nullptr;
        bool ok = FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path;
        if (ok) {
            // Copied, because path points into found, which is destroyed below.
            file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;
            FcBool bold = FcFalse;
            embolden = FcPatternGetBool(found, FC_EMBOLDEN, 0, &bold) == FcResultMatch && bold;
        }
        FcPatternDestroy(found);
        // On success the pattern passes to the caller; otherwise it is released here.
        if (ok)
            request = pat;
        else
            FcPatternDestroy(pat);
        return ok;
    }
};

} // namespace

// Created on the first call and never destroyed, so it stays usable while other static objects are
// torn down. Callers share this one engine and must not delete it.
KaxFontEngine* kaxGdiDefaultFontEngine()
{
    static FtEngine* e = new FtEngine;
    return e;
}
