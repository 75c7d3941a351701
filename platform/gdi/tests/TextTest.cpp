// Fonts, text placement, text measures, and a text bitmap made the way the kernel makes them.
#include "gdiTestSupport.h"

#include <cstring>
#include <vector>

namespace {

// A face whose glyphs are solid boxes: every character but the space advances 4 pixels and covers
// the 3 x 5 pixels just above the baseline. Ascent 6, descent 2.
class BoxFace : public KaxFontFace {
public:
    // The line cell is 8 pixels high, ascent 6 plus descent 2, which is the height the tests
    // expect.
    BoxFace()
    {
        m_.ascent = 6;
        m_.descent = 2;
        m_.internalLeading = 1;
        m_.aveCharWidth = 4;
        m_.maxCharWidth = 4;
    }
    const KaxFontMetrics& Metrics() const override { return m_; }
    // The space is narrower than the other characters, so "a b" is 4 + 2 + 4 = 10 pixels wide and
    // a wrongly measured space shows up.
    int Advance(char32_t ch) override { return ch == U' ' ? 2 : 4; }
    // The mode is recorded before the space check, so a space updates lastMono too. False means
    // there is nothing to draw, and `out` is then left untouched.
    bool Glyph(char32_t ch, bool mono, KaxGlyphImage& out) override
    {
        lastMono = mono;
        if (ch == U' ')
            return false;
        out.advance = 4;
        out.left = 0;
        // Top counts upwards from the baseline: with the baseline at y = 7 the five rows are 7 - 5
        // = 2 to 6.
        out.top = 5;
        out.width = 3;
        out.height = 5;
        // One byte a pixel, 3 x 5 = 15 of them, all fully covered.
        out.coverage.assign(15, 255);
        return true;
    }
    bool lastMono = false;

private:
    KaxFontMetrics m_;
};

// Open keeps the request and a shared reference to the newest face, so a test can check after
// drawing what was asked for and how the glyphs were fetched.
class BoxEngine : public KaxFontEngine {
public:
    std::shared_ptr<KaxFontFace> Open(const LOGFONTA& lf) override
    {
        lastFont = lf;
        face = std::make_shared<BoxFace>();
        return face;
    }
    LOGFONTA lastFont{};
    std::shared_ptr<BoxFace> face;
};

// The engine lives in the fixture, so TearDown must put the previous one back before the fixture
// is destroyed, or the GDI would keep a dangling pointer.
class BoxText : public ::testing::Test {
protected:
    void SetUp() override { before_ = kaxGdiSetFontEngine(&engine_); }
    void TearDown() override { kaxGdiSetFontEngine(before_); }
    // The caller owns the returned font and deletes it. MeasuresComeFromTheFace reads the
    // character set and family given here back from the text metrics.
    HFONT font()
    {
        return CreateFontA(-8, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_ROMAN, "MS PGothic");
    }
    BoxEngine engine_;
    KaxFontEngine* before_ = nullptr;
};

TEST_F(BoxText, TextOutPlacesTheCellTopLeftAtThePoint)
{
    Canvas c(16, 12);
    HFONT f = font();
    HGDIOBJ old = SelectObject(c.dc(), f);
    SetTextColor(c.dc(), kRed);
    SetBkMode(c.dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutA(c.dc(), 2, 1, "a b", 3));
    EXPECT_STREQ(engine_.lastFont.lfFaceName, "MS PGothic");
    // Baseline at y = 1 + 6; glyph rows 2..6; glyphs at x 2..4 and, after 4 + 2, at 8..10.
    c.expect({{"first glyph top-left", 2, 2, kRed},
              {"first glyph bottom-right", 4, 6, kRed},
              {"above the glyph", 2, 1, kWhite},
              {"on and below the baseline", 2, 7, kWhite},
              {"gap of the advance", 5, 5, kWhite},
              {"space advances only", 7, 5, kWhite},
              {"second glyph", 8, 5, kRed},
              {"second glyph end", 10, 6, kRed},
              {"after the text", 11, 5, kWhite}});
    // Two boxes of 15 pixels and no more: this catches red pixels at places the list above doesn't
    // name.
    EXPECT_EQ(c.count(kRed), 2 * 15);
    SelectObject(c.dc(), old);
    DeleteObject(f);
}

TEST_F(BoxText, OpaqueTextPaintsItsCell)
{
    Canvas c(16, 12);
    HFONT f = font();
    SelectObject(c.dc(), f);
    EXPECT_EQ(GetBkMode(c.dc()), OPAQUE) << "opaque is the default";
    SetBkColor(c.dc(), RGB(0, 0, 255));
    // No text colour is set here, so the black glyph also checks the default. The pixel (1, 5)
    // lies in glyph rows 2 to 6, so the glyph must be painted over the blue cell.
    TextOutA(c.dc(), 1, 1, "ab", 2);
    // The cell: x 1 .. 1 + 8, y 1 .. 1 + 8 (ascent + descent).
    c.expect({{"cell top-left", 1, 1, RGB(0, 0, 255)},
              {"cell bottom-right", 8, 8, RGB(0, 0, 255)},
              {"glyph", 1, 5, kBlack},
              {"right of the cell", 9, 4, kWhite},
              {"below the cell", 1, 9, kWhite}});
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(BoxText, MeasuresComeFromTheFace)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = font();
    SelectObject(dc, f);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "ab c", 4, &size));
    EXPECT_EQ(size.cx, 4 + 4 + 2 + 4);
    EXPECT_EQ(size.cy, 8);
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    // Bytes are UTF-8: "é" is one character.
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "\xC3\xA9", 2, &size));
    EXPECT_EQ(size.cx, 4);
    // A negative length must be refused, unlike the zero length above, which succeeds with width
    // 0.
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "a", -1, &size));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 8);
    EXPECT_EQ(tm.tmAscent, 6);
    EXPECT_EQ(tm.tmDescent, 2);
    EXPECT_EQ(tm.tmInternalLeading, 1);
    EXPECT_EQ(tm.tmAveCharWidth, 4);
    // BoxFace sets neither a character set nor a family, so these two must come from the
    // CreateFontA request.
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    // The family is in the high four bits; the mask drops the pitch bits below it.
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_ROMAN);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteDC(dc);
}

// The same font draws the same letter in both contexts, so only the depth of the target bitmap can
// change the mode that the face is asked for.
TEST_F(BoxText, MonochromeBitmapsGetUnsmoothedGlyphs)
{
    Canvas mono(8, 8, true);
    HFONT f = font();
    SelectObject(mono.dc(), f);
    TextOutA(mono.dc(), 0, 0, "a", 1);
    EXPECT_TRUE(engine_.face->lastMono);
    Canvas colour(8, 8);
    SelectObject(colour.dc(), f);
    TextOutA(colour.dc(), 0, 0, "a", 1);
    EXPECT_FALSE(engine_.face->lastMono);
    // The font is selected in two contexts and must leave both before it is deleted.
    SelectObject(mono.dc(), GetStockObject(SYSTEM_FONT));
    SelectObject(colour.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, DecodingTakesUtf8AndStrayBytes)
{
    // A valid sequence gives one character: C3 A9 is (3 << 6) + 0x29 = 0xE9. When a sequence is
    // not valid, each of its bytes stands for itself. C0 AF would otherwise yield a slash (0x2F)
    // and ED A0 80 the surrogate 0xD800, while E9 followed by "t" lacks its continuation bytes.
    struct Case {
        const char* name;
        const char* bytes;
        std::vector<char32_t> chars;
    } cases[] = {
        {"ascii", "Ab", {U'A', U'b'}},
        {"two-byte", "\xC3\xA9", {0xE9}},
        {"three-byte", "\xE3\x81\x82", {0x3042}},
        {"stray latin-1 byte", "\xE9t\xE9", {0xE9, U't', 0xE9}},
        {"overlong slash", "\xC0\xAF", {0xC0, 0xAF}},
        {"cut-off sequence", "\xE3\x81", {0xE3, 0x81}},
        {"surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(kaxGdiDecodeText(k.bytes, int(std::strlen(k.bytes))), k.chars) << k.name;
}

// The installed engine: fontconfig and FreeType with whatever faces the machine has.
class InstalledText : public ::testing::Test {
protected:
    // The context is made before the skip, and TearDown runs after a skip as well, so it is
    // released either way.
    void SetUp() override
    {
        dc_ = CreateCompatibleDC(nullptr);
        LOGFONTA lf{};
        lf.lfHeight = -13;
        if (!kaxGdiDefaultFontEngine()->Open(lf))
            GTEST_SKIP() << "no scalable font installed";
    }
    void TearDown() override { DeleteDC(dc_); }
    // The metrics are returned by value, so they outlive the font, which is deselected and deleted
    // here on each call.
    TEXTMETRICA metrics(LONG height, const char* face, LONG weight = FW_NORMAL)
    {
        HFONT f = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_ROMAN, face);
        HGDIOBJ old = SelectObject(dc_, f);
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(dc_, &tm));
        SelectObject(dc_, old);
        DeleteObject(f);
        return tm;
    }
    HDC dc_ = nullptr;
};

TEST_F(InstalledText, HeightRules)
{
    for (LONG h : {13, 16, 24, 40}) {
        const TEXTMETRICA cell = metrics(h, "MS PGothic");
        EXPECT_EQ(cell.tmHeight, h) << "a positive height is the cell height";
        EXPECT_EQ(cell.tmAscent + cell.tmDescent, cell.tmHeight);
        const TEXTMETRICA em = metrics(-h, "MS PGothic");
        EXPECT_EQ(em.tmHeight - em.tmInternalLeading, h) << "a negative height is the character height";
        // For the same number, the negative height yields the taller cell, because internal
        // leading is added on top of the characters instead of being taken out of them.
        EXPECT_GT(em.tmHeight, cell.tmHeight);
        EXPECT_GT(em.tmAveCharWidth, 0);
        EXPECT_GE(em.tmMaxCharWidth, em.tmAveCharWidth);
    }
    EXPECT_EQ(metrics(-13, "MS PGothic", 800).tmWeight, 800);
    // Height 0 asks for the default size, a character height of 12, and the empty name leaves the
    // face open.
    const TEXTMETRICA byDefault = metrics(0, "");
    EXPECT_EQ(byDefault.tmHeight - byDefault.tmInternalLeading, 12);
}

TEST_F(InstalledText, ExtentsAddUpAndFollowTheText)
{
    HFONT f = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "No Such Face At All");
    SelectObject(dc_, f);
    SIZE i{}, w{}, both{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, "iiii", 4, &i));
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, "WWWW", 4, &w));
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, "iiiiWWWW", 8, &both));
    EXPECT_LT(i.cx, w.cx) << "a proportional face falls back for an unknown name";
    // Widths must add up exactly, so neither kerning nor rounding may change the total where "i"
    // meets "W".
    EXPECT_EQ(both.cx, i.cx + w.cx);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    EXPECT_EQ(w.cy, tm.tmHeight);
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

// The kernel's text bitmap: a monochrome bitmap as wide as the text rounded up to 16, black
// background drawn with Rectangle, white transparent text centred, flipped upside down in place,
// bits read with GetBitmapBits.
TEST_F(InstalledText, TextBitmapTheKernelWay)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    SetMapMode(dc, MM_TEXT);
    LOGFONTA lf{};
    // At 96 dots an inch this is 960 / 72 = 13 after truncation. Being positive, it is a cell
    // height, so the extent's cy must be 13 as well.
    lf.lfHeight = 10 * GetDeviceCaps(dc, LOGPIXELSY) / 72;
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    std::strcpy(lf.lfFaceName, "MS PGothic");
    ASSERT_EQ(lf.lfHeight, 13);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const char* text = "Axis X";
    SIZE size{};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    ASSERT_GT(size.cx, 0);
    ASSERT_EQ(size.cy, 13);
    // A width of 33 becomes 48 / 16 * 16 = 48, and 32 stays 32. Monochrome rows are padded to 16
    // bits, so with this width a row is exactly W / 8 bytes.
    const int W = (size.cx + 15) / 16 * 16, H = size.cy;

    // Each call draws into a new bitmap and returns a copy of its bits, so the two renderings
    // share no pixels.
    auto render = [&](bool flip) {
        HBITMAP bm = CreateBitmap(W, H, 1, 1, nullptr);
        HGDIOBJ oldBm = SelectObject(dc, bm);
        // Rectangle draws its border with the pen and its inside with the brush, so both must be
        // black to clear the whole bitmap.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, W, H);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, (W - size.cx) / 2, 0, text, int(std::strlen(text)));
        // The negative source height starting at H - 1 makes row y take old row H - 1 - y: with H
        // = 13, row 0 gets row 12. Source and target are the same bitmap, so rows must not be read
        // after they are overwritten.
        if (flip)
            StretchBlt(dc, 0, 0, W, H, dc, 0, H - 1, W, -H, SRCCOPY);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        // The bitmap leaves the context before its bits are read and before it is deleted.
        SelectObject(dc, oldBm);
        std::vector<uint8_t> bits(size_t(W / 8 * H));
        EXPECT_EQ(GetBitmapBits(bm, LONG(bits.size()), bits.data()), LONG(bits.size()));
        DeleteObject(bm);
        return bits;
    };
    const std::vector<uint8_t> upright = render(false), flipped = render(true);
    const size_t row = size_t(W / 8);
    int set = 0;
    for (int y = 0; y < H; ++y) {
        // Row y of one must equal row H - 1 - y of the other; for H = 13 the middle row 6 maps to
        // itself.
        EXPECT_EQ(std::memcmp(&upright[size_t(y) * row], &flipped[size_t(H - 1 - y) * row], row), 0) << "row " << y;
        for (size_t b = 0; b < row; ++b)
            set += __builtin_popcount(upright[size_t(y) * row + b]);
    }
    EXPECT_GT(set, 20) << "the glyphs set bits";
    // The upper bound shows that the background stayed black, with its bits 0, and was not
    // inverted.
    EXPECT_LT(set, W * H / 2);
    // Glyph pixels stay within the text's columns.
    if ((W - size.cx) / 2 > 0) {
        // The high bit of a row's first byte is its leftmost pixel, which is background only when
        // centring leaves a margin, hence the check above.
        for (int y = 0; y < H; ++y)
            EXPECT_EQ(upright[size_t(y) * row] & 0x80, 0) << "column 0 is background at row " << y;
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
}

} // namespace
