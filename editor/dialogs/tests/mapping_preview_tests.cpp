// The image preview, the mapping preview and its range bars: pictures painted into memory images
// (pixels named in tables), and the bars driven by the mouse in windows.
#include "DrawImageCtrl.h"
#include "MappingPreview.h"
#include "kaxPrivateBitmap.h"
#include "kaxUiToolkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Tests the image preview, the mapping preview and the range bars on two levels. The picture tests
// create no control window: they call Paint with the device context of a Canvas, then compare
// chosen pixels with a table of expected colours. The mouse tests put real child windows into a
// shown host, send them button and move messages, and read back the values, the mouse capture and
// the host's counts of notices. Both levels rest on the same geometry, in which a value from 0 to
// 1 covers 71 pixels, so the expected positions and values are worked out from that number.
class TestApp : public CWinApp {};
TestApp theApp;

// A colour memory image to paint into, white to start with.
class Canvas {
public:
    // The bitmap is made compatible with the screen, not with the new memory context: a fresh
    // memory context holds a monochrome bitmap, and a bitmap made to match it would have no
    // colours to compare.
    Canvas(int width, int height)
    {
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        bitmap = ::CreateCompatibleBitmap(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        // The context's first bitmap is kept because the destructor must select it back: a bitmap
        // still selected into a context cannot be deleted.
        old = ::SelectObject(dc, bitmap);
        ::PatBlt(dc, 0, 0, width, height, WHITENESS);
    }
    ~Canvas()
    {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    // A point outside the bitmap reads as CLR_INVALID, which equals no RGB value, so a wrong
    // coordinate in a table shows up as a failed comparison.
    COLORREF at(int x, int y) const { return ::GetPixel(dc, x, y); }
    HDC dc;

private:
    HBITMAP bitmap;
    HGDIOBJ old;
};

struct Pixel {
    const char *what;
    int x, y;
    COLORREF colour;
};

// Uses EXPECT, so one run reports each wrong pixel of the table with its name and position instead
// of stopping at the first.
void expectPixels(Canvas const &c, std::vector<Pixel> const &table)
{
    for (Pixel const &p : table)
        EXPECT_EQ(c.at(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
}

// Asked from the system at run time because the face colour depends on the colour scheme; a fixed
// grey would tie the tests to one scheme.
COLORREF face()
{
    return ::GetSysColor(COLOR_BTNFACE);
}

// The crossed-out grey: 76 below the face in each byte.
COLORREF dim()
{
    COLORREF f = face();
    // The BYTE casts make a channel below 76 wrap round instead of going negative: 192 gives 116,
    // while 50 gives 230.
    return RGB(BYTE(GetRValue(f) - 76), BYTE(GetGValue(f) - 76), BYTE(GetBValue(f) - 76));
}

// An image of 3 x 2 pixels, bottom row first, blue first; at 24 bits its rows of 9 bytes are padded
// to the image's alignment of 2, which a device bitmap's reading at 4 bytes would get wrong.
constexpr COLORREF kTopLeft = RGB(250, 10, 10), kTopRight = RGB(10, 250, 10), kBottomLeft = RGB(10, 10, 250),
                   kBottomRight = RGB(200, 200, 20), kMiddle = RGB(90, 40, 160);
// The caller owns the image. With the default alignment a 24-bit row takes 10 bytes, with
// alignment 1 it takes 9, and 32-bit rows take 12; rows are therefore stepped by DataX, not by
// width times pixel size.
std::unique_ptr<kaxPrivateBitmap> sample(int depth, int alignment = 2)
{
    auto image = std::make_unique<kaxPrivateBitmap>(alignment);
    image->Allocate(3, 2, depth);
    // The first row here is the bottom one, as in memory. Both rows have kMiddle in the centre
    // column, so that column looks the same under either flip.
    COLORREF const rows[2][3] = {{kBottomLeft, kMiddle, kBottomRight}, {kTopLeft, kMiddle, kTopRight}};
    int const step = depth / 8;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            unsigned char *p = image->Data() + y * image->DataX() + x * step;
            p[0] = GetBValue(rows[y][x]);
            p[1] = GetGValue(rows[y][x]);
            p[2] = GetRValue(rows[y][x]);
            // The fourth byte runs 0, 40, 80 up to 200 over the six pixels. The tests expect the
            // same colours at 32 bits as at 24, so a painter that used this byte for blending
            // would fail.
            if (step == 4)
                p[3] = BYTE(40 * (y * 3 + x));
        }
    return image;
}

} // namespace

TEST(ImagePreview, EmptyBoxEnabledAndDisabled)
{
    // Nothing is set before the first Paint, so this also pins the defaults: enabled and without
    // an image.
    DrawImageCtrl control;
    Canvas c(20, 20);
    control.Paint(c.dc, 20, 20);
    expectPixels(c, {{"frame top-left", 0, 0, RGB(0, 0, 0)},
                     {"frame bottom-right", 19, 19, RGB(0, 0, 0)},
                     {"inside", 1, 1, face()},
                     {"centre", 10, 10, face()},
                     {"inside bottom-right", 18, 18, face()}});

    control.SetEnabled(false);
    Canvas d(20, 20);
    control.Paint(d.dc, 20, 20);
    // The cross appears only when disabled. Its rising diagonal is sampled at x + y = 20, and (10,
    // 3) lies on neither diagonal.
    expectPixels(d, {{"frame", 0, 19, dim()},
                     {"frame", 19, 0, dim()},
                     {"falling diagonal", 7, 7, dim()},
                     {"rising diagonal", 15, 5, dim()},
                     {"off the cross", 10, 3, face()}});
    // The other checks take dim() as given; with the classic face grey the result can also be held
    // against a fixed colour.
    if (face() == RGB(192, 192, 192)) {
        EXPECT_EQ(dim(), RGB(116, 116, 116));
    }
}

TEST(ImagePreview, ImageStretchedAndMirrored)
{
    // Each case: depth, flips, and the image pixel seen at the inside corners of a 5 x 4 control
    // (one image pixel a control pixel).
    struct Case {
        int depth;
        bool flipLR, flipTB;
        COLORREF topLeft, bottomRight;
    } const cases[] = {
        {24, false, false, kTopLeft, kBottomRight},
        {32, false, false, kTopLeft, kBottomRight},
        {24, true, false, kTopRight, kBottomLeft},
        {24, false, true, kBottomLeft, kTopRight},
        {32, true, true, kBottomRight, kTopLeft},
    };
    for (Case const &k : cases) {
        // A new control for each case, so flips set by one case do not carry over to the next.
        DrawImageCtrl control;
        auto image = sample(k.depth);
        control.SetBitmap(image.get());
        image.reset(); // the control keeps its own copy
        ASSERT_TRUE(control.HasBitmap());
        control.SetFlipLR(k.flipLR);
        control.SetFlipTB(k.flipTB);
        // The frame takes one pixel on each side, so 5 x 4 leaves 3 x 2 inside, the image's own
        // size. No pixel is blended by stretching and the colours can be compared exactly.
        Canvas c(5, 4);
        control.Paint(c.dc, 5, 4);
        SCOPED_TRACE(testing::Message() << k.depth << " bits, flips " << k.flipLR << k.flipTB);
        expectPixels(c, {{"top-left", 1, 1, k.topLeft},
                         {"bottom-right", 3, 2, k.bottomRight},
                         {"middle", 2, 1, kMiddle},
                         {"frame", 0, 0, RGB(0, 0, 0)},
                         {"frame", 4, 3, RGB(0, 0, 0)}});
    }
}

TEST(ImagePreview, DisabledImageLiesOverTheCrossInsideTheGreyFrame)
{
    DrawImageCtrl control;
    // Alignment 1 gives rows of 9 bytes with no padding, the odd counterpart of the 10-byte rows
    // used above.
    auto image = sample(24, 1);
    control.SetBitmap(image.get());
    control.SetEnabled(false);
    Canvas c(5, 4);
    control.Paint(c.dc, 5, 4);
    expectPixels(c, {{"image over the cross", 1, 1, kTopLeft}, {"frame", 0, 0, dim()}, {"frame", 4, 3, dim()}});
}

TEST(ImagePreview, ImagesThatCannotBeShownLeaveTheBoxEmpty)
{
    auto grey = std::make_unique<kaxPrivateBitmap>(4);
    grey->Allocate(4, 4, 8);
    auto empty = std::make_unique<kaxPrivateBitmap>();
    auto zero = std::make_unique<kaxPrivateBitmap>();
    zero->Allocate(0, 5, 32);
    // Four kinds of refusal: 8 bits a pixel, never allocated, a width of zero, and a null pointer.
    kaxPrivateBitmap const *const bad[] = {grey.get(), empty.get(), zero.get(), nullptr};
    for (kaxPrivateBitmap const *image : bad) {
        DrawImageCtrl control;
        auto good = sample(32);
        // A good image goes in first, so the test also shows that a refused image removes the
        // earlier one instead of leaving it on view.
        control.SetBitmap(good.get());
        control.SetBitmap(image);
        EXPECT_FALSE(control.HasBitmap());
        Canvas c(6, 6);
        control.Paint(c.dc, 6, 6);
        EXPECT_EQ(c.at(2, 2), face());
    }
}

// ---------------------------------------------------------------------------------------------
TEST(MappingPreviewPicture, FrameAndFullRange)
{
    // Horizontal positions are written as distances from w because the square keeps to the right
    // edge. The full range puts its lines at w - 77 and w - 77 + 71 = w - 6, and at y = 5 and 5 +
    // 71 = 76.
    int const w = 90, h = 90;
    MappingUI preview;
    preview.SetEnabled(true);
    Canvas c(w, h);
    preview.Paint(c.dc, w, h);
    COLORREF const fill = RGB(221, 162, 156), red = RGB(255, 0, 0), grey = RGB(128, 128, 128);
    expectPixels(c, {{"outer frame", w - 79, 3, grey},
                     {"outer frame, right end", w - 4, 3, grey},
                     {"white lower edge", w - 79, 78, RGB(255, 255, 255)},
                     {"white right edge", w - 4, 78, RGB(255, 255, 255)},
                     {"white right edge", w - 4, 4, RGB(255, 255, 255)},
                     {"inner frame", w - 78, 4, RGB(0, 0, 0)},
                     {"inner frame", w - 5, 77, RGB(0, 0, 0)},
                     {"left range line", w - 77, 40, red},
                     {"right range line", w - 6, 40, red},
                     {"top range line", 40 + w - 90, 5, red},
                     {"bottom range line", w - 30, 76, red},
                     {"fill first pixel", w - 76, 6, fill},
                     {"fill last pixel", w - 7, 75, fill},
                     {"outside", 5, 40, face()}});
}

TEST(MappingPreviewPicture, PartRangeAndDisabledColours)
{
    // Ten pixels wider than in the previous test, so that positions counted from the left edge
    // would no longer fit.
    int const w = 100, h = 90;
    MappingUI preview;
    preview.SetUStart(0.25f); // 71 * 0.25 = 17.75 -> 17
    preview.SetUEnd(0.5f);    // 35
    preview.SetVStart(0.1f);  // 7
    preview.SetVEnd(0.9f);    // 63
    // The getter returns the value as set; the cut to whole pixels (35.5 to 35) happens only in
    // the picture.
    EXPECT_FLOAT_EQ(preview.GetUEnd(), 0.5f);
    for (bool enabled : {true, false}) {
        preview.SetEnabled(enabled);
        Canvas c(w, h);
        preview.Paint(c.dc, w, h);
        // With w = 100 the lines stand at x = 40 and 58 and at y = 12 and 68. They cross the whole
        // square: the start line is still there at y = 76, below the bottom line, and the
        // horizontal lines at x = 60, right of the end line.
        int const x0 = w - 77 + 17, x1 = w - 77 + 35, y0 = 5 + 7, y1 = 5 + 63;
        COLORREF const line = enabled ? RGB(255, 0, 0) : RGB(170, 164, 156);
        COLORREF const fill = enabled ? RGB(221, 162, 156) : face();
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        expectPixels(c, {{"start line", x0, 30, line},
                         {"end line", x1, 30, line},
                         {"lines run the square's height", x0, 76, line},
                         {"top line", w - 40, y0, line},
                         {"bottom line", w - 40, y1, line},
                         {"fill", x0 + 1, y0 + 1, fill},
                         {"fill", x1 - 1, y1 - 1, fill},
                         {"right of the range", x1 + 2, y0 + 2, face()},
                         {"above the range", x0 + 2, y0 - 2, face()}});
    }
}

TEST(RangeBarPicture, ThumbsEnabledAndDisabled)
{
    // A horizontal bar of 82 x 6 with the thumbs at 0 and 1: the end thumb spans x = 71..81.
    ScrollRange bar;
    // A thumb is 11 pixels wide with its tip in the middle, so value 0 has its tip at x = 5 and
    // value 1 at 5 + 71 = 76, which makes up the bar's 82 pixels.
    for (bool enabled : {true, false}) {
        bar.SetEnabled(enabled);
        Canvas c(82, 6);
        bar.Paint(c.dc, 82, 6);
        COLORREF const outline = enabled ? RGB(0, 0, 0) : RGB(128, 128, 128);
        COLORREF const inside = enabled ? RGB(235, 235, 235) : face();
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        expectPixels(c, {{"start tip", 5, 0, outline},
                         {"start base", 2, 5, outline},
                         {"start inside", 5, 3, inside},
                         {"end tip", 76, 0, outline},
                         {"end inside", 76, 3, inside},
                         {"between", 40, 3, face()}});
    }
}

// ---------------------------------------------------------------------------------------------
namespace {

// A top-level window that counts the notifications of the bars and previews inside it.
class Host : public CWnd {
public:
    int changed = 0;
    int released = 0;
    int painted = 0;
    // Counts first and then hands each message to the base class, so the window still gets its
    // normal handling, painting included.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
            ++painted;
        if (message == WM_MAPPING_RANGE_CHANGED)
            ++changed;
        if (message == WM_MAPPING_RANGE_RELEASED)
            ++released;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class RangeBars : public testing::Test {
protected:
    void SetUp() override
    {
        static char prog[] = "MappingTests";
        static char *argv[] = {prog, nullptr};
        ASSERT_TRUE(AfxWinInit(1, argv));
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 200, 120, nullptr, nullptr));
        // Only a window on the screen can take the mouse.
        host.ShowWindow(SW_SHOW);
        // Showing the window does not mean it has been painted yet, so messages are pumped until
        // the first paint arrives; without it the capture checks would be unreliable.
        ASSERT_TRUE(kaxui::pumpUntil([&] { return host.painted > 0; }, 20000));
    }
    void TearDown() override
    {
        // A test that stops in the middle of a drag would otherwise leave the mouse captured for
        // the next one.
        if (::GetCapture())
            ::ReleaseCapture();
        host.DestroyWindow();
    }
    // SendMessage returns after the handler has run, so a test can check the result on the next
    // line. Coordinates are relative to the window that receives the message.
    void press(CWnd &w, int x, int y) { w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void move(CWnd &w, int x, int y) { w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void release(CWnd &w, int x, int y) { w.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    Host host;
};

} // namespace

TEST_F(RangeBars, SettersClampAndPushTheOtherThumb)
{
    ScrollRange bar;
    ASSERT_TRUE(bar.Create(ScrollRange::Horizontal, WS_CHILD | WS_VISIBLE, CRect(0, 0, 82, 6), &host, 107));
    bar.SetEnd(0.5f);
    EXPECT_EQ(host.changed, 1);
    bar.SetQuiet(true);
    // 1.5 is clamped to 1, which lies beyond the end thumb at 0.5, so the end moves to 1 as well.
    bar.SetStart(1.5f);
    // Quiet, yet pushing the end thumb along tells the parent.
    EXPECT_FLOAT_EQ(bar.GetStart(), 1.0f);
    EXPECT_FLOAT_EQ(bar.GetEnd(), 1.0f);
    EXPECT_EQ(host.changed, 2);
    bar.SetEnd(-3.0f);
    EXPECT_FLOAT_EQ(bar.GetStart(), 0.0f);
    EXPECT_FLOAT_EQ(bar.GetEnd(), 0.0f);
    EXPECT_EQ(host.changed, 3);
    bar.SetEnd(0.25f); // quiet and nothing pushed
    EXPECT_EQ(host.changed, 3);
    bar.SetQuiet(false);
    // 0.1 stays below the end at 0.25 and pushes nothing; the notice comes simply because the bar
    // is no longer quiet.
    bar.SetStart(0.1f);
    EXPECT_EQ(host.changed, 4);
}

TEST_F(RangeBars, DraggingMovesAThumbThatNeverPassesTheOther)
{
    ScrollRange bar;
    ASSERT_TRUE(bar.Create(ScrollRange::Horizontal, WS_CHILD | WS_VISIBLE, CRect(0, 0, 82, 6), &host, 107));
    bar.SetEnabled(true);
    bar.SetQuiet(true);
    bar.SetEnd(0.5f); // end thumb at 35.5 .. 45.5
    bar.SetQuiet(false);
    host.changed = 0;
    press(bar, 3, 3);
    // Dragging() gives 0 for no drag, 1 for the start thumb and 2 for the end thumb.
    EXPECT_EQ(bar.Dragging(), 1);
    EXPECT_EQ(::GetCapture(), bar.m_hWnd);
    // 71 / 4 is an integer division, so the pointer goes to x = 5 + 17 = 22 and the value is 17 /
    // 71, about 0.239. It follows from the pointer's place less the thumb's half width of 5; where
    // in the thumb the press fell (x = 3) does not count.
    move(bar, 5 + 71 / 4, 3); // f = 17.75 / 71 -> 0.25
    EXPECT_NEAR(bar.GetStart(), 17.0f / 71.0f, 1e-6);
    move(bar, 80, 3); // past the end thumb: stops there
    EXPECT_FLOAT_EQ(bar.GetStart(), 0.5f);
    EXPECT_FLOAT_EQ(bar.GetEnd(), 0.5f);
    // One notice for each of the two moves, the one stopped by the end thumb included.
    EXPECT_EQ(host.changed, 2);
    release(bar, 80, 3);
    EXPECT_EQ(host.released, 1);
    EXPECT_EQ(bar.Dragging(), 0);
    EXPECT_EQ(::GetCapture(), nullptr);

    // Both thumbs at 0.5: the start thumb was grabbed last, so it is caught again and the end
    // thumb cannot be reached until the start thumb moves away.
    press(bar, 40, 3);
    EXPECT_EQ(bar.Dragging(), 1);
    move(bar, 10, 3);
    release(bar, 10, 3);
    EXPECT_NEAR(bar.GetStart(), 5.0f / 71.0f, 1e-6);
    // The start thumb now stands around x = 10, so a press at 40 meets only the end thumb.
    press(bar, 40, 3);
    EXPECT_EQ(bar.Dragging(), 2);
    move(bar, 76, 3);
    release(bar, 76, 3);
    EXPECT_FLOAT_EQ(bar.GetEnd(), 1.0f);
    // Now the end thumb was grabbed last and is tried first.
    bar.SetStart(1.0f);
    press(bar, 76, 3);
    EXPECT_EQ(bar.Dragging(), 2);
    release(bar, 76, 3);
    // A press beside both thumbs drags nothing and a release then sends no release notice.
    int released = host.released;
    press(bar, 20, 3);
    EXPECT_EQ(bar.Dragging(), 0);
    release(bar, 20, 3);
    EXPECT_EQ(host.released, released);
}

TEST_F(RangeBars, VerticalBarHitsAlongItsRightEdge)
{
    ScrollRange bar;
    ASSERT_TRUE(bar.Create(ScrollRange::Vertical, WS_CHILD | WS_VISIBLE, CRect(0, 0, 6, 82), &host, 107));
    bar.SetEnabled(true);
    press(bar, 2, 73); // end thumb at y 71..81, x 0..4
    EXPECT_EQ(bar.Dragging(), 2);
    // The same rule along y: 40 - 5 = 35, giving 35 / 71.
    move(bar, 2, 5 + 35);
    release(bar, 2, 40);
    EXPECT_NEAR(bar.GetEnd(), 35.0f / 71.0f, 1e-6);
    EXPECT_FLOAT_EQ(bar.GetStart(), 0.0f);
}

TEST_F(RangeBars, DisabledBarIgnoresTheMouse)
{
    ScrollRange bar;
    ASSERT_TRUE(bar.Create(ScrollRange::Horizontal, WS_CHILD | WS_VISIBLE, CRect(0, 0, 82, 6), &host, 107));
    // SetEnabled has not been called: a new bar starts out disabled.
    press(bar, 3, 3);
    EXPECT_EQ(bar.Dragging(), 0);
    EXPECT_EQ(::GetCapture(), nullptr);
    move(bar, 40, 3);
    release(bar, 40, 3);
    EXPECT_FLOAT_EQ(bar.GetStart(), 0.0f);
    // Both counters only go up, so a sum of zero means neither notice was sent.
    EXPECT_EQ(host.changed + host.released, 0);
}

TEST_F(RangeBars, PreviewPassesTheBarsNoticesOnAndItsSettersStayQuiet)
{
    MappingUI preview;
    ASSERT_TRUE(preview.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 100), &host, 108));
    ASSERT_TRUE(preview.UBar().m_hWnd);
    ASSERT_TRUE(preview.VBar().m_hWnd);
    CRect r;
    preview.UBar().GetWindowRect(&r);
    preview.ScreenToClient(&r);
    // The preview's client area is 100 x 90. The bar starts at x = 18, so its thumb at value 0
    // points at 18 + 5 = 23, which is where the picture draws the range line for 0 (w - 77).
    EXPECT_EQ(r, CRect(100 - 82, 79, 100, 85));
    preview.VBar().GetWindowRect(&r);
    preview.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(100 - 85, 0, 100 - 79, 82));

    // Neither value reaches the other thumb (0.3 is below 1, 0.6 above 0), so nothing is pushed
    // and the host hears nothing.
    preview.SetUStart(0.3f);
    preview.SetVEnd(0.6f);
    EXPECT_EQ(host.changed, 0);
    preview.SetUEnd(0.2f); // pushes the start back: that is told
    EXPECT_EQ(host.changed, 1);
    EXPECT_FLOAT_EQ(preview.GetUStart(), 0.2f);

    preview.SetEnabled(true);
    EXPECT_TRUE(preview.UBar().GetEnabled());
    EXPECT_TRUE(preview.VBar().GetEnabled());
    press(preview.VBar(), 2, 3);
    // 71 / 2 is 35 in integers, so the pointer stands at y = 40 and the value is 35 / 71, about
    // 0.49. That is below the end set to 0.6, so the drag is not cut short.
    move(preview.VBar(), 2, 5 + 71 / 2);
    release(preview.VBar(), 2, 40);
    // The quiet of the preview's setters does not extend to the mouse: one move and one release on
    // a bar reach the host as one notice each.
    EXPECT_EQ(host.changed, 2);
    EXPECT_EQ(host.released, 1);
    EXPECT_NEAR(preview.GetVStart(), 35.0f / 71.0f, 1e-6);
}
