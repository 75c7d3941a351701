// Pixel rules of lines, rectangles, polygons, pixels and blits, and the object table.
#include "gdiTestSupport.h"

#include <climits>
#include <cstring>

namespace {

// Selects a fresh pen and brush for the length of a scope and puts the old ones back at its end.
// Declare it after the Canvas whose context it uses, so that it is destroyed while that context
// still exists.
struct Tools {
    HPEN pen;
    HBRUSH brush;
    Tools(HDC dc, COLORREF penColor, COLORREF brushColor)
    {
        pen = CreatePen(PS_SOLID, 1, penColor);
        brush = CreateSolidBrush(brushColor);
        oldPen_ = SelectObject(dc, pen);
        oldBrush_ = SelectObject(dc, brush);
        dc_ = dc;
    }
    ~Tools()
    {
        // The old tools go back before the new ones are deleted. This also works when a test has
        // selected another pen in the meantime, because the old handles were saved at
        // construction.
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    HDC dc_;
    HGDIOBJ oldPen_, oldBrush_;
};

TEST(GdiDraw, RectangleOutlinesInsideAndLeavesRightAndBottomOut)
{
    Canvas c(10, 8);
    Tools t(c.dc(), kBlack, kRed);
    ASSERT_TRUE(Rectangle(c.dc(), 2, 2, 8, 6));
    c.expect({{"top-left corner", 2, 2, kBlack},
              {"last column of the outline", 7, 2, kBlack},
              {"right edge itself", 8, 2, kWhite},
              {"last row of the outline", 2, 5, kBlack},
              {"bottom edge itself", 2, 6, kWhite},
              {"bottom-right corner", 7, 5, kBlack},
              {"first inside pixel", 3, 3, kRed},
              {"last inside pixel", 6, 4, kRed},
              {"left of the rectangle", 1, 3, kWhite}});
    // The rectangle covers columns 2 to 7 and rows 2 to 5. Two full rows of 6 plus the two side
    // columns over the 2 rows between make 16 black pixels, leaving a 4 x 2 inside.
    EXPECT_EQ(c.count(kBlack), 2 * 6 + 2 * 2);
    EXPECT_EQ(c.count(kRed), 4 * 2);
}

TEST(GdiDraw, RectangleWithNullPenIsOnePixelSmaller)
{
    Canvas c(10, 8);
    Tools t(c.dc(), kBlack, kRed);
    // Takes the place of the black pen, so only the brush can leave pixels.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 2, 2, 8, 6);
    c.expect({{"top-left", 2, 2, kRed},
              {"last filled column", 6, 4, kRed},
              {"column right-1", 7, 3, kWhite},
              {"row bottom-1", 3, 5, kWhite}});
    // The fill covers columns 2 to 6 and rows 2 to 4, one column and one row less than the same
    // rectangle with a visible pen.
    EXPECT_EQ(c.count(kRed), 5 * 3);
    SelectObject(c.dc(), t.pen);
}

TEST(GdiDraw, FillRectAndFrameRect)
{
    Canvas c(10, 8);
    HBRUSH red = CreateSolidBrush(kRed);
    // Right and bottom are exclusive: columns 1 to 3 and rows 1 to 2, hence 3 * 2 pixels.
    const RECT fill{1, 1, 4, 3};
    ASSERT_TRUE(FillRect(c.dc(), &fill, red));
    c.expect({{"fill top-left", 1, 1, kRed}, {"fill bottom-right", 3, 2, kRed},
              {"fill right edge", 4, 1, kWhite}, {"fill bottom edge", 1, 3, kWhite}});
    EXPECT_EQ(c.count(kRed), 3 * 2);

    Canvas f(10, 8);
    const RECT frame{1, 1, 6, 5};
    ASSERT_TRUE(FrameRect(f.dc(), &frame, red));
    f.expect({{"frame top-left", 1, 1, kRed},
              {"frame top-right", 5, 1, kRed},
              {"frame bottom-left", 1, 4, kRed},
              {"frame bottom-right", 5, 4, kRed},
              {"inside", 2, 2, kWhite},
              {"right edge itself", 6, 2, kWhite},
              {"bottom edge itself", 2, 5, kWhite}});
    // The frame is 5 wide and 4 high: two full rows of 5, plus two side pixels in each of the 2
    // rows between.
    EXPECT_EQ(f.count(kRed), 2 * 5 + 2 * 2);
    // An empty rectangle frames nothing.
    const RECT empty{3, 3, 3, 6};
    // Black is used because no black pixel exists on this canvas yet, so even one stray pixel
    // would be counted.
    FrameRect(f.dc(), &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(f.count(kBlack), 0);
    DeleteObject(red);
}

TEST(GdiDraw, LineToLeavesOutTheLastPoint)
{
    Canvas c(8, 8);
    MoveToEx(c.dc(), 1, 1, nullptr);
    LineTo(c.dc(), 5, 1);
    // The current position moves to the end point even though that pixel is not drawn, which is
    // what lets the next LineTo fill it.
    POINT pos{};
    GetCurrentPositionEx(c.dc(), &pos);
    EXPECT_EQ(pos.x, 5);
    EXPECT_EQ(pos.y, 1);
    LineTo(c.dc(), 5, 4);   // starts on the point the first line left out
    MoveToEx(c.dc(), 0, 7, nullptr);
    LineTo(c.dc(), 3, 4);   // diagonal up and right
    c.expect({{"horizontal start", 1, 1, kBlack},
              {"horizontal before end", 4, 1, kBlack},
              {"corner", 5, 1, kBlack},
              {"vertical before end", 5, 3, kBlack},
              {"vertical end", 5, 4, kWhite},
              {"diagonal start", 0, 7, kBlack},
              {"diagonal middle", 2, 5, kBlack},
              {"diagonal end", 3, 4, kWhite}});
    // The horizontal run paints x 1 to 4, the vertical one y 1 to 3, and the diagonal (0,7), (1,6)
    // and (2,5).
    EXPECT_EQ(c.count(kBlack), 4 + 3 + 3);
}

TEST(GdiDraw, PolylineJoinsRunsAndLeavesOutOnlyTheLastPoint)
{
    Canvas c(8, 8);
    const POINT run[] = {{1, 6}, {1, 1}, {6, 1}};
    ASSERT_TRUE(Polyline(c.dc(), run, 3));
    c.expect({{"first point", 1, 6, kBlack}, {"joint", 1, 1, kBlack}, {"before last", 5, 1, kBlack},
              {"last point", 6, 1, kWhite}});
    // The first run paints y 6 to 2 and the second x 1 to 5, so the joint at (1,1) is painted
    // once, as the start of the second run.
    EXPECT_EQ(c.count(kBlack), 5 + 5);
    // One point makes no line, so the call fails.
    EXPECT_FALSE(Polyline(c.dc(), run, 1));
}

TEST(GdiDraw, WidePenCoversTheLineWidth)
{
    Canvas c(10, 10);
    HPEN wide = CreatePen(PS_SOLID, 2, kRed);
    HGDIOBJ old = SelectObject(c.dc(), wide);
    MoveToEx(c.dc(), 2, 5, nullptr);
    LineTo(c.dc(), 7, 5);
    SelectObject(c.dc(), old);
    DeleteObject(wide);
    // A pen 2 wide on y = 5 covers rows 4 and 5, so the extra row lies above the line.
    c.expect({{"upper half", 3, 4, kRed}, {"on the line", 3, 5, kRed}, {"below", 3, 6, kWhite}});
    // Both rows must be equally long; the check leaves open how far the ends of a wide line reach.
    EXPECT_EQ(c.count(kRed) % 2, 0);
}

TEST(GdiDraw, PolygonFillsPixelCentresInsideThenOutlines)
{
    Canvas c(10, 10);
    Tools t(c.dc(), kBlack, kRed);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    const POINT square[] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
    ASSERT_TRUE(Polygon(c.dc(), square, 4));
    // Centres from 1.5 to 5.5 across and 1.5 to 4.5 down lie inside the square, which gives 5 * 4
    // pixels.
    EXPECT_EQ(c.count(kRed), 5 * 4) << c.dump();
    c.expect({{"first", 1, 1, kRed}, {"last", 5, 4, kRed}, {"right edge", 6, 2, kWhite}, {"bottom edge", 2, 5, kWhite}});

    // With a pen the outline runs through the corner points themselves, so column 6 and row 5,
    // empty after the fill alone, become black.
    SelectObject(c.dc(), t.pen);
    Polygon(c.dc(), square, 4);
    c.expect({{"outlined right edge", 6, 2, kBlack}, {"outlined bottom edge", 2, 5, kBlack}, {"inside", 3, 3, kRed}});
}

TEST(GdiDraw, PolygonFillModes)
{
    // The same square walked round twice: inside twice, so WINDING fills it and ALTERNATE does not.
    const POINT twice[] = {{1, 1}, {7, 1}, {7, 7}, {1, 7}, {1, 1}, {7, 1}, {7, 7}, {1, 7}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(10, 10);
        Tools t(c.dc(), kBlack, kRed);
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        // The call answers the previous mode, which is ALTERNATE in a new context, whichever mode
        // is being set.
        EXPECT_EQ(SetPolyFillMode(c.dc(), mode), ALTERNATE);
        Polygon(c.dc(), twice, 8);
        // The point is enclosed twice: an even number of crossings counts as outside for
        // ALTERNATE, while a winding number of 2 is not zero and counts as inside.
        EXPECT_EQ(GetPixel(c.dc(), 4, 4), mode == WINDING ? kRed : kWhite) << c.dump();
        SelectObject(c.dc(), t.pen);
    }
}

TEST(GdiDraw, SetPixelAnswersTheColourSet)
{
    Canvas colour(4, 4);
    EXPECT_EQ(SetPixel(colour.dc(), 1, 1, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(colour.dc(), 1, 1), RGB(10, 20, 30));
    // Column 4 is the first one outside a canvas 4 wide; setting it is reported with CLR_INVALID,
    // just as reading outside is.
    EXPECT_EQ(SetPixel(colour.dc(), 4, 0, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(colour.dc(), -1, 0), CLR_INVALID);

    Canvas mono(4, 4, true);
    // A monochrome surface can hold only black or white, so the answer is whichever the grey was
    // turned into: 200 becomes white and 100 black.
    EXPECT_EQ(SetPixel(mono.dc(), 0, 0, RGB(200, 200, 200)), kWhite);
    EXPECT_EQ(SetPixel(mono.dc(), 1, 0, RGB(100, 100, 100)), kBlack);
    EXPECT_EQ(GetPixel(mono.dc(), 1, 0), kBlack);
}

TEST(GdiDraw, StretchBltMirrorsWithNegativeExtents)
{
    Canvas src(4, 1);
    const COLORREF a = RGB(1, 0, 0), b = RGB(2, 0, 0), cc = RGB(3, 0, 0), d = RGB(4, 0, 0);
    SetPixel(src.dc(), 0, 0, a);
    SetPixel(src.dc(), 1, 0, b);
    SetPixel(src.dc(), 2, 0, cc);
    SetPixel(src.dc(), 3, 0, d);
    // A negative width counts leftwards from its start, which is itself included: x 4 with width
    // -4 covers columns 4 down to 1. Each case therefore paints inside columns 1 to 4, and the
    // outer white pixels show that nothing spills over.
    struct Case {
        const char* name;
        int x, w;      // destination
        int sx, sw;    // source
        COLORREF expected[6];
    } cases[] = {
        {"plain copy", 1, 4, 0, 4, {kWhite, a, b, cc, d, kWhite}},
        {"negative destination width mirrors", 4, -4, 0, 4, {kWhite, d, cc, b, a, kWhite}},
        {"negative source width mirrors", 1, 4, 3, -4, {kWhite, d, cc, b, a, kWhite}},
        {"both negative do not mirror", 4, -4, 3, -4, {kWhite, a, b, cc, d, kWhite}},
        {"doubling repeats pixels", 1, 4, 0, 2, {kWhite, a, a, b, b, kWhite}},
        {"halving samples", 1, 2, 0, 4, {kWhite, a, cc, kWhite, kWhite, kWhite}},
    };
    for (const Case& k : cases) {
        Canvas dst(6, 1);
        ASSERT_TRUE(StretchBlt(dst.dc(), k.x, 0, k.w, 1, src.dc(), k.sx, 0, k.sw, 1, SRCCOPY));
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(dst.dc(), x, 0), k.expected[x]) << k.name << ", pixel " << x;
    }
}

TEST(GdiDraw, StretchBltFlipsInPlaceOnOneContext)
{
    Canvas c(2, 3);
    SetPixel(c.dc(), 0, 0, kRed);
    SetPixel(c.dc(), 1, 2, kBlack);
    // The source starts at row 2 and runs upwards, turning the picture upside down. Source and
    // destination are the same pixels, so the result is right only if source rows are read before
    // they are overwritten: row 2 needs the old row 0.
    ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 2, 3, c.dc(), 0, 2, 2, -3, SRCCOPY));
    c.expect({{"top row moved down", 0, 2, kRed}, {"old top now white", 0, 0, kWhite},
              {"bottom row moved up", 1, 0, kBlack}, {"old bottom now white", 1, 2, kWhite}});
}

TEST(GdiDraw, MaskedPictureThroughAndThenOr)
{
    // The mask is black where the picture shows; the picture is black where it is transparent.
    Canvas dst(4, 1);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT all{0, 0, 4, 1};
    FillRect(dst.dc(), &all, blue);
    Canvas mask(4, 1, true);
    SetPixel(mask.dc(), 1, 0, kBlack);
    SetPixel(mask.dc(), 2, 0, kBlack);
    Canvas picture(4, 1);
    FillRect(picture.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(picture.dc(), 1, 0, kRed);
    SetPixel(picture.dc(), 2, 0, RGB(0, 255, 0));
    // White mask pixels keep the destination and black ones clear it, making a hole for the
    // picture. Pixel 1 goes from blue to black here and becomes red in the next step.
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, SRCAND));
    // OR with black changes nothing, so the blue outside the hole survives. The order matters:
    // with OR first, the AND would wipe out the picture's own pixels.
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, picture.dc(), 0, 0, SRCPAINT));
    dst.expect({{"transparent left", 0, 0, RGB(0, 0, 255)},
                {"picture red", 1, 0, kRed},
                {"picture green", 2, 0, RGB(0, 255, 0)},
                {"transparent right", 3, 0, RGB(0, 0, 255)}});
    DeleteObject(blue);
}

TEST(GdiDraw, MonochromeBlitsFollowTextAndBackgroundColours)
{
    Canvas mono(2, 1, true);
    SetPixel(mono.dc(), 0, 0, kBlack);   // pixel 0 black (0), pixel 1 white (1)
    Canvas colour(2, 1);
    // Set on the destination, because a monochrome source has no colours of its own and takes them
    // from the context it is drawn to.
    SetTextColor(colour.dc(), kRed);
    SetBkColor(colour.dc(), RGB(0, 0, 255));
    BitBlt(colour.dc(), 0, 0, 2, 1, mono.dc(), 0, 0, SRCCOPY);
    colour.expect({{"0 bit takes the text colour", 0, 0, kRed}, {"1 bit takes the background colour", 1, 0, RGB(0, 0, 255)}});

    // Colour to monochrome: the source's background colour becomes white, all else black.
    SetBkColor(colour.dc(), kRed);
    Canvas back(2, 1, true);
    // The first blit left red and blue here, and the source's background is now red, so only pixel
    // 0 counts as background.
    BitBlt(back.dc(), 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY);
    back.expect({{"background colour", 0, 0, kWhite}, {"other colour", 1, 0, kBlack}});
}

TEST(GdiDraw, PatBltAndRopsWithoutSource)
{
    Canvas c(4, 1);
    Tools t(c.dc(), kBlack, kRed);
    ASSERT_TRUE(PatBlt(c.dc(), 0, 0, 2, 1, PATCOPY));
    ASSERT_TRUE(PatBlt(c.dc(), 2, 0, 1, 1, BLACKNESS));
    // The operation uses the destination alone, so a null source context is accepted.
    ASSERT_TRUE(BitBlt(c.dc(), 3, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
    c.expect({{"pattern", 1, 0, kRed}, {"blackness", 2, 0, kBlack}, {"inverted white", 3, 0, kBlack}});
    // SRCCOPY needs a source: PatBlt has none to offer and the BitBlt below is given none, so both
    // must fail.
    EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 1, 1, SRCCOPY));
    EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(GdiDraw, HugeCoordinatesAreClippedNotWalked)
{
    Canvas c(8, 8);
    // The line spans 4294967294 columns, more than an int can hold, yet only the 8 visible pixels
    // of row 3 may be painted.
    MoveToEx(c.dc(), INT_MIN + 1, 3, nullptr);
    ASSERT_TRUE(LineTo(c.dc(), INT_MAX, 3));
    EXPECT_EQ(c.count(kBlack), 8);
    // For the polygon and the stretch below, the test asks only that they succeed; their pixels
    // are not checked.
    const POINT huge[] = {{INT_MIN / 2, INT_MIN / 2}, {INT_MAX / 2, INT_MIN / 2}, {INT_MAX / 2, INT_MAX / 2}};
    ASSERT_TRUE(Polygon(c.dc(), huge, 3));
    Canvas d(8, 8);
    ASSERT_TRUE(StretchBlt(d.dc(), INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX, c.dc(), 0, 0, 8, 8, SRCCOPY));
}

TEST(GdiObjects, SelectionAndDeletionRules)
{
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(4, 4, 1, 1, nullptr);
    // A new memory context already holds a bitmap, so the first selection returns a real handle,
    // needed later to free bm.
    HGDIOBJ old = SelectObject(a, bm);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(GetObjectType(old), DWORD(OBJ_BITMAP));
    EXPECT_EQ(SelectObject(b, bm), nullptr) << "a bitmap lives in one context at a time";
    EXPECT_FALSE(DeleteObject(bm)) << "a selected bitmap cannot be deleted";
    // Putting the old bitmap back releases bm, after which deleting it succeeds.
    SelectObject(a, old);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(GetObjectType(bm), 0u) << "a deleted handle is unknown";
    EXPECT_EQ(SelectObject(a, bm), nullptr);

    // A selected pen is deleted once it is deselected; it still draws until then.
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(a, pen);
    EXPECT_TRUE(DeleteObject(pen));
    // The deleted pen is still the context's current one; its handle becomes unknown only after
    // the next selection replaces it.
    EXPECT_EQ(GetCurrentObject(a, OBJ_PEN), pen);
    SelectObject(a, oldPen);
    EXPECT_EQ(GetObjectType(pen), 0u);

    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN)) << "stock objects stay";
    EXPECT_EQ(GetObjectType(a), DWORD(OBJ_MEMDC));
    EXPECT_FALSE(DeleteObject(a)) << "a context is not an object to delete";
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x1234), GetStockObject(BLACK_PEN)), nullptr);
}

TEST(GdiObjects, CompatibleBitmapsFollowTheContext)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    HDC mem = CreateCompatibleDC(screen);
    BITMAP info{};
    // The depth follows the bitmap selected in mem, not the screen that mem was created from, so
    // this one is monochrome while the one made from the screen has 32 bits.
    HBITMAP fromMem = CreateCompatibleBitmap(mem, 5, 5);
    HBITMAP fromScreen = CreateCompatibleBitmap(screen, 5, 5);
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 5);
    ASSERT_EQ(GetObjectA(fromMem, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1) << "a new memory context holds a monochrome bitmap";
    GetObjectA(fromScreen, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // Five pixels of 4 bytes each make 20, with no padding needed.
    EXPECT_EQ(info.bmWidthBytes, 20);
    EXPECT_EQ(info.bmBits, nullptr);
    GetObjectA(empty, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // SetMapMode answers the previous mode, MM_TEXT for a new context, and 0 for a mode it
    // refuses.
    EXPECT_EQ(SetMapMode(mem, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(mem, 8), 0);
    for (HBITMAP h : {fromMem, fromScreen, empty})
        DeleteObject(h);
    DeleteDC(mem);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x10)), nullptr) << "no window layer installed";
}

TEST(GdiObjects, GetObjectDescribesPensBrushesAndFonts)
{
    HPEN pen = CreatePen(PS_DOT, 3, kRed);
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, kRed);
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(GetStockObject(NULL_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
    // A null buffer asks for the size needed, as it does for bitmap bits.
    EXPECT_EQ(GetObjectA(pen, 0, nullptr), int(sizeof(LOGPEN)));
    LOGFONTA lf{};
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "MS PGothic");
    HFONT font = CreateFontIndirectA(&lf);
    LOGFONTA back{};
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_STREQ(back.lfFaceName, "MS PGothic");
    DeleteObject(pen);
    DeleteObject(font);
    // Once deleted, the pen's handle describes nothing and the answer is 0 bytes.
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), 0);
}

// A window layer that hands out surface contexts.
class FakeWindows : public KaxWindowDCProvider {
public:
    // Each call creates a new 6 x 4 surface context bound to the window, which the release below
    // deletes again.
    HDC GetWindowDC(HWND hwnd) override { return kaxGdiCreateSurfaceDC(hwnd, 6, 4); }
    int ReleaseWindowDC(HWND, HDC hdc) override { return DeleteDC(hdc); }
};

TEST(GdiObjects, WindowContextsComeFromTheWindowLayer)
{
    FakeWindows windows;
    // The provider lives on this test's stack, so the previous one is kept here and put back at
    // the end, before it goes out of scope.
    KaxWindowDCProvider* before = kaxGdiSetWindowDCProvider(&windows);
    HWND hwnd = reinterpret_cast<HWND>(0x42);
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(kaxGdiWindowOfDC(dc), hwnd);
    SetPixel(dc, 2, 1, kRed);
    KaxGdiPixels px;
    ASSERT_TRUE(kaxGdiGetPixels(dc, &px));
    EXPECT_EQ(px.width, 6);
    EXPECT_EQ(px.bitsPerPixel, 32);
    ASSERT_TRUE(px.topDown);
    // Row 1, pixel 2, at 4 bytes a pixel. Counting rows from the start of the bits holds only
    // because topDown was checked first.
    const uint8_t* p = px.bits + px.stride * 1 + 2 * 4;
    EXPECT_EQ(p[2], 255);   // B, G, R order
    EXPECT_EQ(p[0], 0);
    HBITMAP bm = CreateBitmap(2, 2, 1, 1, nullptr);
    EXPECT_EQ(SelectObject(dc, bm), nullptr) << "a window context keeps its own image";
    DeleteObject(bm);
    // The 1 is the provider's own answer, here the result of DeleteDC.
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    kaxGdiSetWindowDCProvider(before);
}

} // namespace
