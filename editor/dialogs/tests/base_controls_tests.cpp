// The controls every dialog of the editor is built from: owner-drawn buttons (faces read back
// pixel by pixel, mouse and Enter handling), the numeric edit, the placement store and the rich
// slider, on real windows.
#include "NumericEdit.h"
#include "OwnerDrawButtons.h"
#include "RichSlider.h"

#include "afxcmn.h"
#include "kaxAllocFail.h"
#include "kaxUiToolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Ids count up from kCaption, so kOther is 2406 and kLongString 2451. The tests use 2499 as a
// missing string and 9999 as a missing bitmap, so neither number may be registered here.
constexpr UINT kLayout = 2400;
enum : UINT { kCaption = 2401, kPicture, kEditA, kEditB, kSlider, kOther, kStringFace = 2450, kLongString };
constexpr WORD kStrip = 2460, kStripMask = 2461;

// The ids tie these entries to the members bound in DoDataExchange. Tests take pixel sizes from
// the created windows, not from the numbers in this table.
const KAX_DIALOG_CONTROL kControls[] = {
    {"BUTTON", "Apply", kCaption, BS_OWNERDRAW | WS_TABSTOP, 4, 4, 50, 16, 0},
    {"BUTTON", "", kPicture, BS_OWNERDRAW | WS_TABSTOP, 60, 4, 14, 14, 0},
    {"EDIT", "", kEditA, WS_TABSTOP | WS_BORDER, 4, 26, 60, 12, 0},
    {"EDIT", "", kEditB, WS_TABSTOP | WS_BORDER, 70, 26, 60, 12, 0},
    {"msctls_trackbar32", "", kSlider, WS_TABSTOP, 4, 44, 80, 14, 0},
    {"BUTTON", "Other", kOther, BS_PUSHBUTTON | WS_TABSTOP, 90, 44, 40, 14, 0},
};
const KAX_DIALOG_TEMPLATE kDialog = {WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 160, 70, "Controls", 9, kControls,
                                     int(sizeof(kControls) / sizeof(kControls[0]))};

// A strip of two 4 x 4 pictures: red with a transparent left column, then blue; the mask is white
// where transparent.
constexpr DWORD R = 0xFF0000, B = 0x0000FF, K = 0x000000, W = 0xFFFFFF;
// Pixels are written red first, 0xRRGGBB, while a COLORREF keeps red in its low byte; so R here is
// compared with RGB(255, 0, 0) in the tests. Columns 0 to 3 are the first picture, columns 4 to 7
// the second.
const DWORD kStripPixels[] = {
    K, R, R, R, B, B, B, B, //
    K, R, R, R, B, B, B, B, //
    K, R, R, R, B, B, B, B, //
    K, R, R, R, B, B, B, B,
};
const DWORD kMaskPixels[] = {
    W, K, K, K, K, K, K, K, //
    W, K, K, K, K, K, K, K, //
    W, K, K, K, K, K, K, K, //
    W, K, K, K, K, K, K, K,
};
const KAX_BITMAP_IMAGE kStripImage = {8, 4, kStripPixels};
const KAX_BITMAP_IMAGE kMaskImage = {8, 4, kMaskPixels};

// Has to stand above kStrings: globals of one source file are initialised in order, and kStrings
// takes a pointer into this text.
const std::string kLong(1500, 'x');
const KAX_STRING_RESOURCE kStrings[] = {{kStringFace, "Sans"}, {kLongString, kLong.c_str()}};

// The initialiser does the work: it registers the resources while the globals are set up, after
// the tables above it and before a test creates the dialog. The registered tables are static, so
// the pointers stay good while the tests run.
const bool registered = [] {
    kaxRegisterDialogResource(nullptr, WORD(kLayout), &kDialog);
    kaxRegisterBitmapResource(nullptr, kStrip, &kStripImage);
    kaxRegisterBitmapResource(nullptr, kStripMask, &kMaskImage);
    kaxRegisterStringResources(nullptr, kStrings, 2);
    return true;
}();

// MFC expects one application object to exist before AfxWinInit is called. The placement test also
// goes through it to read, replace and delete the stored entry.
class TestApp : public CWinApp {};
TestApp theApp;

// Parent window and recorder in one: its handlers count or store what the controls report, and the
// tests compare these records with what they sent. It is also its own placement store, so a test
// can save and restore the dialog through the dialog itself.
class ControlsDialog : public CDialog, public CDialogPlaceManager {
public:
    ControlsDialog() : CDialog(kLayout) {}
    // The entry name of the stored placement; the placement test looks for the same text in the
    // "Dialogs" section, so the two must change together.
    const char* GetPlaceKey() override { return "TestDlg"; }

    CaptionButton caption;
    BitmapButton picture;
    CEditVal editA, editB;
    RichSlider slider;

    int clicks = 0;
    int pictureClicks = 0;
    std::vector<std::string> committed; // text of edit A each time it was committed
    std::vector<std::pair<WPARAM, LPARAM>> moved;
    int released = 0;

protected:
    // Binds the member objects to the windows the template created, by id. Until Create has run
    // this exchange the members have no window, so a test may touch them only after SetUp.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, kCaption, caption);
        DDX_Control(dx, kPicture, picture);
        DDX_Control(dx, kEditA, editA);
        DDX_Control(dx, kEditB, editB);
        DDX_Control(dx, kSlider, slider);
    }
    afx_msg void OnCaption() { ++clicks; }
    afx_msg void OnPicture() { ++pictureClicks; }
    // Reads the text at the moment the notification arrives, so the recorded string shows whether
    // the number was already normalised by then.
    afx_msg void OnCommitA()
    {
        CString s;
        editA.GetWindowText(s);
        committed.push_back(s.str());
    }
    // The first value is the slider's control id, the second its position as a whole number: a
    // position of 127.5 arrives as 127.
    afx_msg LRESULT OnMoved(WPARAM w, LPARAM l)
    {
        moved.emplace_back(w, l);
        return 0;
    }
    afx_msg LRESULT OnReleased(WPARAM, LPARAM)
    {
        ++released;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ControlsDialog, CDialog)
    ON_BN_CLICKED(kCaption, &ControlsDialog::OnCaption)
    ON_BN_CLICKED(kPicture, &ControlsDialog::OnPicture)
    ON_EN_KILLFOCUS(kEditA, &ControlsDialog::OnCommitA)
    ON_MESSAGE(RICHSLIDER_MOVED, &ControlsDialog::OnMoved)
    ON_MESSAGE(RICHSLIDER_RELEASED, &ControlsDialog::OnReleased)
END_MESSAGE_MAP()

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    return kaxui::pumpUntil(done, timeoutMs);
}

COLORREF Darker(COLORREF c, int n)
{
    // The cast to BYTE wraps below zero, so each channel of c must be at least n. A channel of 240
    // less 90 gives 150, but 60 less 90 would give 226, a lighter colour.
    return RGB(BYTE(GetRValue(c) - n), BYTE(GetGValue(c) - n), BYTE(GetBValue(c) - n));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own dialog, zero
// counters and empty records.
class BaseControls : public testing::Test {
protected:
    void SetUp() override
    {
        // Both arrays are static, so pointers to them stay valid after SetUp has returned.
        static char prog[] = "BaseControlsTests";
        static char* argv[] = {prog, nullptr};
        // A failed ASSERT leaves SetUp at once and GoogleTest skips the test body, so no test runs
        // without its dialog.
        ASSERT_TRUE(AfxWinInit(1, argv));
        ASSERT_TRUE(dialog.Create(kLayout));
        dialog.ShowWindow(SW_SHOW);
        // Expected colours are worked out from the system's face colour, so the tables hold under
        // another colour scheme as long as its channels are large enough for Darker.
        F = ::GetSysColor(COLOR_BTNFACE);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, and then there may be no window to destroy.
        if (::IsWindow(dialog.m_hWnd))
            dialog.DestroyWindow();
    }
    static COLORREF pixel(CWnd& w, int x, int y)
    {
        // Carries out a paint that is still pending but does not ask for a new one; a test that
        // needs a fresh picture calls repaint first.
        w.UpdateWindow();
        HDC dc = ::GetDC(w.m_hWnd);
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(w.m_hWnd, dc);
        return c;
    }
    static CSize size(CWnd& w)
    {
        CRect r;
        w.GetClientRect(&r);
        return r.Size();
    }
    static void repaint(CWnd& w)
    {
        // Marks the whole client area as out of date without erasing it. UpdateWindow then paints
        // at once, and would do nothing if no area were marked.
        w.Invalidate(FALSE);
        w.UpdateWindow();
    }
    ControlsDialog dialog;
    COLORREF F = 0;
};

// ---------------------------------------------------------------------------------------------
// Owner-drawn buttons

struct FacePixel {
    const char* where;
    int x, y; // negative counts from the right / bottom edge (-1 the last pixel)
    COLORREF expected;
};

// Paints the button once and compares the listed pixels on that one picture. On a face 75 pixels
// wide an x of -2 means column 73, so a table does not depend on the button's size. A mismatch
// does not stop the loop, so one run names all wrong pixels.
void expectFace(BaseControls* , CWnd& button, const std::vector<FacePixel>& table, const char* face)
{
    CRect r;
    button.GetClientRect(&r);
    button.Invalidate(FALSE);
    button.UpdateWindow();
    HDC dc = ::GetDC(button.m_hWnd);
    for (const FacePixel& p : table) {
        int x = p.x < 0 ? r.Width() + p.x : p.x;
        int y = p.y < 0 ? r.Height() + p.y : p.y;
        EXPECT_EQ(::GetPixel(dc, x, y), p.expected) << face << ": " << p.where << " (" << x << ", " << y << ")";
    }
    ::ReleaseDC(button.m_hWnd, dc);
}

// The darkest red channel inside the frame lines of a button's face.
int darkestCaptionChannel(CWnd& button)
{
    button.Invalidate(FALSE);
    button.UpdateWindow();
    CRect r;
    button.GetClientRect(&r);
    HDC dc = ::GetDC(button.m_hWnd);
    // Starts at the lightest value, which is also the result for a face too small to have an
    // inside. Four pixels are left out on each side, because the black frame and focus lines would
    // otherwise decide the result.
    int darkest = 255;
    for (int y = 4; y < r.Height() - 4; ++y)
        for (int x = 4; x < r.Width() - 4; ++x)
            darkest = std::min(darkest, int(GetRValue(::GetPixel(dc, x, y))));
    ::ReleaseDC(button.m_hWnd, dc);
    return darkest;
}

TEST_F(BaseControls, CaptionButtonFacesFollowTheState)
{
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    dialog.editB.SetFocus(); // the button has no focus
    // Normal (also the hover face of a caption button).
    std::vector<FacePixel> normal = {
        {"corner", 0, 0, F},          {"corner", -1, -1, F},          {"outer frame", 5, 0, black},
        {"line A", 5, 1, F},          {"line A down", 1, 5, F},       {"line B", 5, 2, white},
        {"line B down", 2, 5, white}, {"inner frame right", -2, 5, Darker(F, 90)},
        {"inner frame bottom", 5, -2, Darker(F, 90)}, {"outer frame right", -1, 5, black},
        {"fill", 4, -4, F},
    };
    expectFace(this, dialog.caption, normal, "normal");
    // The point (4, 4) lies inside the button. The same table is used again on purpose: hovering
    // must change the state but not one of the listed pixels.
    dialog.caption.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(dialog.caption.IsHover());
    expectFace(this, dialog.caption, normal, "hover");

    // Pressed: darker fill and sunken lines. The press takes the focus, so the focus mark shows
    // over the frame's inner lines.
    dialog.caption.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    // Stops the test here if the press did not register, since the pressed table would then only
    // produce misleading mismatches.
    ASSERT_TRUE(dialog.caption.IsPressed());
    expectFace(this, dialog.caption,
               {{"fill", 4, -4, Darker(F, 26)}, {"outer frame", 5, 0, black}, {"corner", 0, 0, F},
                {"focus mark", 1, 5, black}, {"focus mark", 5, -2, black}, {"focus mark", -2, 5, black},
                {"focus mark light", 3, 5, white}, {"focus mark light", 5, 3, white}, {"line B", 5, 2, Darker(F, 50)},
                {"line B down", 2, 5, Darker(F, 50)}},
               "pressed");
    dialog.caption.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(dialog.clicks, 1);

    // Disabled: grey frames, no focus mark even with the focus.
    dialog.caption.EnableButton(false);
    EXPECT_TRUE(dialog.caption.GetStyle() & WS_DISABLED);
    EXPECT_FALSE(dialog.caption.GetStyle() & WS_TABSTOP);
    expectFace(this, dialog.caption,
               {{"outer frame", 5, 0, Darker(F, 90)}, {"inner frame bottom", 5, -2, Darker(F, 50)},
                {"line A", 5, 1, F}, {"no focus mark", 1, 5, F}, {"line B", 5, 2, white}},
               "disabled");
    // The caption is drawn in the disabled text colour, black when enabled (the thin glyphs are
    // smoothed into the white text cell, so only bounds are sure: never darker than the grey).
    int grey = darkestCaptionChannel(dialog.caption);
    EXPECT_GE(grey, GetRValue(Darker(F, 76)));
    EXPECT_LT(grey, 0xF0) << "a caption is drawn";
    dialog.caption.EnableButton(true);
    EXPECT_FALSE(dialog.caption.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(dialog.caption.GetStyle() & WS_TABSTOP);
    // The limit is the same grey that the disabled caption must not go below, so the two checks
    // together prove that the text colour changes with the state.
    EXPECT_LT(darkestCaptionChannel(dialog.caption), GetRValue(Darker(F, 76)));
}

// The caption pixel by pixel against the text drawn on its own: a font of height 12 and weight 1
// in the platform's default face, its text cell painted white, placed at half the face size less
// half the text size (one pixel down and right when pressed), grey when disabled.
TEST_F(BaseControls, TheCaptionIsDrawnInItsFontAtItsPlace)
{
    // Collects the inside of the face row by row. The other lambda uses the same bounds and order,
    // so the two lists can be compared as a whole.
    auto face = [](CWnd& button) {
        button.Invalidate(FALSE);
        button.UpdateWindow();
        CRect r;
        button.GetClientRect(&r);
        std::vector<COLORREF> px;
        HDC dc = ::GetDC(button.m_hWnd);
        for (int y = 4; y < r.Height() - 4; ++y)
            for (int x = 4; x < r.Width() - 4; ++x)
                px.push_back(::GetPixel(dc, x, y));
        ::ReleaseDC(button.m_hWnd, dc);
        return px;
    };
    auto drawn = [](CSize size, COLORREF fill, COLORREF text, int offset) {
        HDC screen = ::GetDC(nullptr);
        // A new device context has an opaque background mode and a white background colour.
        // TextOutA therefore paints a white cell behind the glyphs without further settings.
        HDC dc = ::CreateCompatibleDC(screen);
        // The bitmap is made to match the screen, not the memory context: that one still holds a
        // single monochrome pixel, and a bitmap made to match it would have no colours.
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
        ::ReleaseDC(nullptr, screen);
        // The first bitmap is kept and put back at the end, because GDI does not properly free an
        // object that is still selected into a context. The font is handled the same way.
        HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
        RECT all{0, 0, size.cx, size.cy};
        HBRUSH brush = ::CreateSolidBrush(fill);
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        // A positive height asks for the height of the whole character cell, not of the letters
        // alone, which is why the measured text must be exactly 12 high.
        HFONT font = ::CreateFontA(12, 0, 0, 0, 1, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "");
        HGDIOBJ oldFont = ::SelectObject(dc, font);
        // Face and text sizes are halved separately, each rounding down: a face 75 wide and a text
        // 28 wide put the text at 37 - 14 = 23. The button must round the same way, or the
        // comparison is off by one pixel.
        SIZE text_size;
        ::GetTextExtentPoint32A(dc, "Apply", 5, &text_size);
        EXPECT_EQ(text_size.cy, 12);
        ::SetTextColor(dc, text);
        ::TextOutA(dc, size.cx / 2 - text_size.cx / 2 + offset, size.cy / 2 - text_size.cy / 2 + offset, "Apply", 5);
        std::vector<COLORREF> px;
        for (int y = 4; y < size.cy - 4; ++y)
            for (int x = 4; x < size.cx - 4; ++x)
                px.push_back(::GetPixel(dc, x, y));
        ::SelectObject(dc, oldFont);
        ::DeleteObject(font);
        ::SelectObject(dc, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        return px;
    };
    CaptionButton& b = dialog.caption;
    dialog.editB.SetFocus();
    // Comparing inside EXPECT_TRUE reports only the state's name on a failure instead of printing
    // both pixel lists.
    EXPECT_TRUE(face(b) == drawn(size(b), F, RGB(0, 0, 0), 0)) << "normal";
    // The press also gives the button the focus. Its mark was seen at pixels 1 to 3 in the test
    // above, outside the compared area that starts at 4.
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    EXPECT_TRUE(face(b) == drawn(size(b), Darker(F, 26), RGB(0, 0, 0), 1)) << "pressed";
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    b.EnableButton(false);
    EXPECT_TRUE(face(b) == drawn(size(b), F, Darker(F, 76), 0)) << "disabled";
}

TEST_F(BaseControls, ADragOutOfTheButtonCancelsTheClick)
{
    CaptionButton& b = dialog.caption;
    // One mouse message, its x position and whether the button must look pressed afterwards. The y
    // position is 4 throughout, so only x decides between inside and outside.
    struct Step {
        UINT message;
        int x;
        bool pressedAfter;
    };
    // Down inside, out, back in, up: the button does not press again and reports nothing.
    for (Step s : {Step{WM_LBUTTONDOWN, 4, true}, Step{WM_MOUSEMOVE, 500, false}, Step{WM_MOUSEMOVE, 4, false},
                   Step{WM_LBUTTONUP, 4, false}}) {
        // The message for letting go carries no button flag, as in real input, where the flags
        // describe the buttons still held down.
        b.SendMessage(s.message, s.message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(s.x, 4));
        EXPECT_EQ(b.IsPressed(), s.pressedAfter) << s.message << " at " << s.x;
    }
    EXPECT_EQ(dialog.clicks, 0);
    // The pointer inside holds the capture (to see it leave); outside releases it.
    EXPECT_EQ(CWnd::GetCapture(), &b);
    EXPECT_TRUE(b.IsHover());
    // At x = 500 with no button held the pointer has simply left, so hover and capture must both
    // end here.
    b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 4));
    EXPECT_NE(CWnd::GetCapture(), &b);
    EXPECT_FALSE(b.IsHover());
    // A plain click reports once.
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(dialog.clicks, 1);
}

TEST_F(BaseControls, ADisabledButtonSwallowsPresses)
{
    // The focus is parked on another control, so a disabled button that took it would be noticed.
    dialog.editB.SetFocus();
    for (bool caption : {true, false}) {
        OwnerDrawButton& b = caption ? static_cast<OwnerDrawButton&>(dialog.caption) : dialog.picture;
        if (caption)
            dialog.caption.EnableButton(false);
        else
            dialog.picture.EnableButton(false);
        // Sent straight to the window. Real mouse input would not reach a window with WS_DISABLED
        // set, so this tests the button's own refusal.
        b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_FALSE(b.IsPressed());
        EXPECT_EQ(CWnd::GetFocus(), &dialog.editB) << "no focus change";
        EXPECT_NE(CWnd::GetCapture(), &b);
        b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    EXPECT_EQ(dialog.clicks + dialog.pictureClicks, 0);
    // A bitmap button keeps its window enabled; only the tab stop goes.
    EXPECT_FALSE(dialog.picture.GetStyle() & WS_DISABLED);
    EXPECT_FALSE(dialog.picture.GetStyle() & WS_TABSTOP);
}

TEST_F(BaseControls, EnterClicksOnKeyDown)
{
    for (bool caption : {true, false}) {
        OwnerDrawButton& b = caption ? static_cast<OwnerDrawButton&>(dialog.caption) : dialog.picture;
        int& clicks = caption ? dialog.clicks : dialog.pictureClicks;
        MSG down{b.m_hWnd, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
        // Called directly, as the message loop would before dispatching. TRUE ends the key's
        // handling there, while FALSE lets the bitmap button's key travel on to its window.
        EXPECT_EQ(b.PreTranslateMessage(&down), caption ? TRUE : FALSE) << "a caption button keeps the key";
        EXPECT_EQ(clicks, 1) << "reported before the key comes up";
        EXPECT_TRUE(b.IsPressed());
        MSG up{b.m_hWnd, WM_KEYUP, VK_RETURN, 1, 0, {0, 0}};
        b.PreTranslateMessage(&up);
        EXPECT_FALSE(b.IsPressed());
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(BaseControls, TheCaptionIsTakenOnceAndTheFaceKeptUntilAChange)
{
    // This first paint has to come before SetWindowText: it is when the button takes its caption
    // from the window text. The later text is never shown, so the last check still finds "Apply".
    repaint(dialog.caption);
    EXPECT_EQ(std::string(dialog.caption.Caption()), "Apply");
    EXPECT_TRUE(dialog.caption.HasFace());
    dialog.caption.SetWindowText("Changed");
    dialog.caption.EnableButton(true); // a state change: the face is rendered again
    // The button was enabled already, so even a call that repeats the current state throws the
    // rendered face away.
    EXPECT_FALSE(dialog.caption.HasFace());
    repaint(dialog.caption);
    EXPECT_EQ(std::string(dialog.caption.Caption()), "Apply");
}

TEST_F(BaseControls, BitmapButtonShowsThePictureOfItsState)
{
    BitmapButton& b = dialog.picture;
    ASSERT_TRUE(b.LoadImages(kStrip, kStripMask, 2));
    b.AddCells(4, 4, 2);
    EXPECT_EQ(b.Images().Count(), 2);
    // The last number is the picture for the disabled state, so that state shows cell 1, the blue
    // one, and the other three share the red cell 0.
    b.SetStateImages(0, 0, 0, 1);
    dialog.editB.SetFocus();
    // Normal at (1, 1): the masked column shows the face beneath (line A there), the rest is red.
    expectFace(this, b, {{"picture", 2, 2, RGB(255, 0, 0)}, {"masked column", 1, 2, F}}, "normal");
    b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    expectFace(this, b, {{"picture", 2, 2, RGB(255, 0, 0)}}, "hover");
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // Pressed, the picture starts at (2, 2). Its masked column now covers column 2, where the
    // sunken frame line shows through, and the first red column is 3.
    expectFace(this, b, {{"picture one pixel down", 3, 3, RGB(255, 0, 0)}, {"masked column", 2, 3, Darker(F, 50)}},
               "pressed");
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(dialog.pictureClicks, 1);
    b.EnableButton(false);
    expectFace(this, b, {{"disabled picture", 2, 2, RGB(0, 0, 255)}}, "disabled");
    // An index outside the list draws no picture.
    b.SetStateImages(0, 0, 0, 7);
    b.EnableButton(false);
    // A 4 x 4 picture drawn from (1, 1) ends at (4, 4), so face colour at this point proves that
    // nothing was drawn.
    expectFace(this, b, {{"no picture", 4, 4, F}}, "disabled, no picture");
}

TEST(MaskedImageList, LoadsBothBitmapsOrNone)
{
    MaskedImageList list;
    EXPECT_FALSE(list.LoadBitmaps(kStrip, 0, 2));
    EXPECT_FALSE(list.LoadBitmaps(kStrip, 9999, 2)) << "a missing mask";
    // The picture strip itself exists, so null here shows that a load with a bad mask does not
    // leave the picture behind on its own.
    EXPECT_EQ(list.image, nullptr);
    EXPECT_EQ(list.mask, nullptr);
    EXPECT_TRUE(list.LoadBitmaps(kStrip, kStripMask, 2));
    // Cells outside the list draw nothing and say so.
    EXPECT_TRUE(list.AddCell(4, 4, 4, 0));
    HDC screen = ::GetDC(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(CDC::FromHandle(screen));
    CBitmap target;
    target.CreateCompatibleBitmap(CDC::FromHandle(screen), 8, 8);
    ::ReleaseDC(nullptr, screen);
    CBitmap* old = dc.SelectObject(&target);
    // Green occurs in neither picture, so a pixel that is still green was not drawn on.
    dc.FillSolidRect(0, 0, 8, 8, RGB(0, 255, 0));
    EXPECT_FALSE(list.DrawCell(&dc, 0, 0, 1));
    EXPECT_FALSE(list.DrawCell(&dc, 0, 0, -1));
    EXPECT_TRUE(list.DrawCell(&dc, 2, 2, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 255, 0));
    // Locals are destroyed in reverse order, target before dc, so the bitmap must be out of the
    // context before the function ends.
    dc.SelectObject(old);
}

TEST(MaskedImageList, ACellWithoutMemoryIsRefused)
{
    MaskedImageList list;
    ASSERT_TRUE(list.AddCell(4, 4, 0, 0));
    // Starts as true, so the check below fails unless the call really returned false.
    bool added = true;
    {
        // The inner block ends the forced failure before the checks and before the second AddCell,
        // which has to succeed.
        KaxFailNth fail(KaxAlloc::Heap, 1);  // the list's growth
        added = list.AddCell(4, 4, 4, 0);
    }
    EXPECT_FALSE(added);
    // The refused cell leaves the list as it was: the count stays 1, and trying again brings it to
    // 2.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.AddCell(4, 4, 4, 0));
    EXPECT_EQ(list.Count(), 2);
}

TEST(LoadAppString, TextsOfTheStringTable)
{
    // An unknown id gives an empty text that can still be read as a string. A text of 1500
    // characters is cut to 1023.
    EXPECT_STREQ(LoadAppString(kStringFace).data(), "Sans");
    EXPECT_STREQ(LoadAppString(2499).data(), "");
    EXPECT_EQ(std::strlen(LoadAppString(kLongString).data()), 1023u);
}

// ---------------------------------------------------------------------------------------------
// Numeric edit

TEST_F(BaseControls, KeystrokesThatLeaveNoNumberAreRefused)
{
    struct Case {
        const char* start;
        // Equal values place the caret; different ones select the text from the first up to, but
        // not including, the second.
        int selFrom, selTo;
        const char* typed;
        const char* expected;
    };
    // Each key is judged by the text it would leave. Typing 1e5 gives "1", then "1e" is refused,
    // then "15"; putting e between 1 and 5 gives the complete "1e5" and is taken. A lone "-" or
    // "." may stay as a beginning, but "-." may not, so Backspace cannot take the 5 out of "-.5".
    const Case cases[] = {
        {"", 0, 0, "-", "-"},      {"", 0, 0, ".", "."},        {"-", 1, 1, ".", "-"},
        {"", 0, 0, "+", ""},       {"", 0, 0, "1e5", "15"},     {"15", 1, 1, "e", "1e5"},
        {"-5", 1, 1, ".", "-.5"},  {"12", 2, 2, ".7", "12.7"},  {"123", 0, 3, "x", "123"},
        {"123", 0, 3, "9", "9"},   {"", 0, 0, "abc", ""},
        // Backspace: the edit takes out the selection or the character before the caret.
        {"-5", 2, 2, "\b", "-"},  {"15", 0, 2, "\b", ""},     {"5", 0, 0, "\b", "5"},
        {"-.5", 3, 3, "\b", "-.5"}, {"1e5", 1, 1, "\b", "1e5"}, {"1e5", 2, 3, "\b", "1e5"},
    };
    // The same results are expected in both modes: the keystroke filter takes "12.7" in
    // whole-number mode too, and only Normalize cuts it to 12.
    for (bool real : {false, true}) {
        dialog.editA.SetRealMode(real);
        for (const Case& c : cases) {
            dialog.editA.SetWindowText(c.start);
            dialog.editA.SetSel(c.selFrom, c.selTo);
            // Sent one by one, so each character meets the text and caret that the one before it
            // left, whether that was taken or refused.
            for (const char* p = c.typed; *p; ++p)
                dialog.editA.SendMessage(WM_CHAR, WPARAM(*p), 1);
            CString s;
            dialog.editA.GetWindowText(s);
            EXPECT_EQ(s.str(), c.expected) << "start \"" << c.start << "\" typed \"" << c.typed << "\"";
        }
    }
}

TEST_F(BaseControls, NormalizeBringsTheTextIntoItsModeAndRange)
{
    struct Case {
        bool real;
        // Doubles serve both modes: a double holds each int exactly, so INT_MIN and INT_MAX
        // survive the conversion back.
        double min, max;
        const char* text;
        const char* expected;
    };
    const double big = 1.7976931348623157e308;
    // Text without a number becomes 0, fractions are cut in whole-number mode, and values beyond
    // the range end at its nearer bound. Numbers too large for the type do the same: 99999999999
    // stops at the largest int, and 1e999 at the largest double, shown with 16 digits.
    const Case cases[] = {
        {false, INT_MIN, INT_MAX, "", "0"},
        {true, -big, big, "", "0"},
        {false, INT_MIN, INT_MAX, "12.7", "12"},
        {false, 0, 255, "300", "255"},
        {false, 0, 255, "-5", "0"},
        {false, INT_MIN, INT_MAX, "99999999999", "2147483647"},
        {true, -big, big, "1e999", "1.797693134862316e+308"},
        {true, 0, 1, "2.5", "1"},
        {true, 0, 1, "-.", "0"},
        {true, -big, big, "0.1", "0.1"},
        {true, 0, 100, "nan", "0"},
    };
    for (const Case& c : cases) {
        dialog.editA.SetRealMode(c.real);
        if (c.real)
            dialog.editA.SetRealRange(c.min, c.max);
        else
            dialog.editA.SetIntRange(int(c.min), int(c.max));
        // Setting the text directly passes by the keystroke filter. That is how "nan" and "-." get
        // into the edit at all.
        dialog.editA.SetWindowText(c.text);
        dialog.editA.Normalize();
        CString s;
        dialog.editA.GetWindowText(s);
        EXPECT_EQ(s.str(), c.expected) << (c.real ? "real " : "int ") << '"' << c.text << '"';
    }
}

TEST_F(BaseControls, EnterAndFocusLossCommitTheNormalisedNumber)
{
    dialog.editA.SetIntRange(0, 255);
    // Edit A must hold the focus first, or moving it to edit B later would not be a loss for A.
    dialog.editA.SetFocus();
    dialog.editA.SetWindowText("777");
    MSG enter{dialog.editA.m_hWnd, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    dialog.editA.PreTranslateMessage(&enter);
    // back() on an empty vector is undefined, so the test stops here if Enter committed nothing.
    ASSERT_FALSE(dialog.committed.empty());
    EXPECT_EQ(dialog.committed.back(), "255");

    // Text put in without keystrokes (as pasted) is normalised when the focus leaves.
    dialog.committed.clear();
    dialog.editA.SetWindowText("");
    dialog.editB.SetFocus();
    CString s;
    dialog.editA.GetWindowText(s);
    // The text is checked before messages are pumped: it must be normalised by the time SetFocus
    // returns, while the parent's notification may still be on its way.
    EXPECT_EQ(s.str(), "0");
    EXPECT_TRUE(pumpUntil([&] { return !dialog.committed.empty(); }));
    if (!dialog.committed.empty())
        EXPECT_EQ(dialog.committed.back(), "0");
}

// ---------------------------------------------------------------------------------------------
// Placement store

TEST_F(BaseControls, APlacementIsStoredAndRestoredAtTheCurrentSize)
{
    // Writing a null value deletes the entry, so a placement left by an earlier run cannot satisfy
    // the first check. The same call at the end leaves nothing behind.
    theApp.WriteProfileString("Dialogs", "TestDlg", nullptr);
    EXPECT_FALSE(dialog.RestorePlacement(&dialog)) << "nothing stored";
    dialog.SetWindowPos(nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.SavePlacement(&dialog);
    CString stored = theApp.GetProfileString("Dialogs", "TestDlg");
    // Counts separators, so it starts at 1: nine colons stand for ten fields.
    int fields = 1;
    for (char c : stored.str())
        fields += c == ':';
    EXPECT_EQ(fields, 10) << stored.str();

    CRect before;
    dialog.GetWindowRect(&before);
    // Changes position and size together after saving. The restore must then bring back 123, 77
    // but keep the size that is 30 wider and 20 higher.
    dialog.SetWindowPos(nullptr, 10, 10, before.Width() + 30, before.Height() + 20, SWP_NOZORDER);
    EXPECT_TRUE(dialog.RestorePlacement(&dialog));
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement requires the length to be filled in before the call.
    wp.length = sizeof(wp);
    dialog.GetWindowPlacement(&wp);
    EXPECT_EQ(wp.rcNormalPosition.left, 123);
    EXPECT_EQ(wp.rcNormalPosition.top, 77);
    EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, before.Width() + 30) << "the size stays";
    EXPECT_EQ(wp.rcNormalPosition.bottom - wp.rcNormalPosition.top, before.Height() + 20);

    // Fewer than ten fields are ignored; the window stays where it is.
    theApp.WriteProfileString("Dialogs", "TestDlg", "1:1:0:0:0:0:5:5:9");
    EXPECT_FALSE(dialog.RestorePlacement(&dialog));
    dialog.GetWindowPlacement(&wp);
    EXPECT_EQ(wp.rcNormalPosition.left, 123);
    // Without a window there is nothing to do.
    EXPECT_TRUE(dialog.RestorePlacement(nullptr));
    theApp.WriteProfileString("Dialogs", "TestDlg", nullptr);
}

// ---------------------------------------------------------------------------------------------
// Rich slider

class RichSliders : public BaseControls {
protected:
    void SetUp() override
    {
        BaseControls::SetUp();
        // 100 x 20 pixels, range 0..255.
        dialog.slider.SetWindowPos(nullptr, 0, 0, 100, 20, SWP_NOMOVE | SWP_NOZORDER);
        dialog.slider.SetRange(0, 255);
    }
    // A short name for the dialog's slider. The base part of the fixture is built first, so the
    // reference is bound to an existing object.
    RichSlider& s = dialog.slider;
};

TEST_F(RichSliders, PositionsAndPixelsMapWithTheirTwoFormulas)
{
    ASSERT_EQ(size(s).cx, 100);
    s.SetPos(255, false);
    // The thumb travels from 5 to 94, which is 89 pixels, while the way back from pixel to
    // position divides by 90. The two formulas are therefore not exact inverses.
    EXPECT_EQ(s.ThumbX(), 94);
    s.SetPos(0, false);
    EXPECT_EQ(s.ThumbX(), 5);
    // A click beside the thumb jumps there and reports the truncated position.
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    // (50 - 5) / 90 * 255 = 127.5. The slider keeps the fraction, and only the reported number is
    // cut to 127.
    EXPECT_FLOAT_EQ(s.GetPos(), 127.5f);
    ASSERT_EQ(dialog.moved.size(), 1u);
    EXPECT_EQ(dialog.moved[0].first, WPARAM(kSlider));
    EXPECT_EQ(dialog.moved[0].second, LPARAM(127));
    EXPECT_EQ(CWnd::GetFocus(), &s);
    // Released outside the control: still reported (the mouse is captured).
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 10));
    EXPECT_EQ(dialog.released, 1);
    EXPECT_FALSE(s.IsDragging());
}

TEST_F(RichSliders, GrabbingTheThumbKeepsItsOffset)
{
    s.SetPos(100, false);
    int x = s.ThumbX();
    dialog.moved.clear();
    // Two pixels beside the thumb's middle still hit the thumb, so this starts a drag with an
    // offset of 2 instead of a jump.
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 2, 10));
    EXPECT_FLOAT_EQ(s.GetPos(), 100.0f) << "a click on the thumb does not move it";
    EXPECT_TRUE(dialog.moved.empty());
    // The first move applies the grab offset through the other formula: the position shifts a
    // little without the pointer moving.
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 2, 10));
    // The offset of 2 is taken off the pointer, which leaves x. If x were 40, the result would be
    // 35 / 90 * 255 = 99.2, a little less than the 100 set before.
    EXPECT_FLOAT_EQ(s.GetPos(), float(x - 5) / 90.0f * 255.0f);
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1000, 10));
    EXPECT_FLOAT_EQ(s.GetPos(), 255.0f) << "dragging past the end pins the maximum";
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1000, 10));
    EXPECT_EQ(dialog.released, 1);
}

TEST_F(RichSliders, SetPosReportsOnlyChanges)
{
    s.SetPos(40, true);
    s.SetPos(40, true);
    // The second call sets the same value and must stay silent even though it asks for a report.
    ASSERT_EQ(dialog.moved.size(), 1u);
    s.SetPos(1000, true);
    // The value is limited to the range before it is stored and reported, so the message says 255,
    // not 1000.
    EXPECT_FLOAT_EQ(s.GetPos(), 255.0f);
    ASSERT_EQ(dialog.moved.size(), 2u);
    EXPECT_EQ(dialog.moved[1].second, LPARAM(255));
    // A disabled slider ignores the mouse but takes positions.
    s.Enable(false);
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_FALSE(s.IsDragging());
    EXPECT_FLOAT_EQ(s.GetPos(), 255.0f);
    s.SetPos(3, false);
    EXPECT_FLOAT_EQ(s.GetPos(), 3.0f);
    // An empty range divides by nothing: the thumb stays at the start.
    s.SetRange(0, 0);
    s.SetPos(0, false);
    EXPECT_EQ(s.ThumbX(), 5);
}

TEST_F(RichSliders, PlainAndGradientTracksPaintAsDrawn)
{
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    const COLORREF S = Darker(F, 80);
    const int w = 100, h = 20;
    s.SetPos(100, false);
    const int x = s.ThumbX();
    struct Pixel {
        const char* where;
        int x, y;
        COLORREF expected;
    };
    // With w = 100 and h = 20 the middle tick is at column 49 and the black frame runs from column
    // 5 to 94. The thumb has its tip at row 14 and its base at row 19, from x - 5 to x + 4, one
    // pixel shorter on the right. Its inside keeps the face colour.
    const Pixel plain[] = {
        {"tick at 5", 5, 0, black},          {"tick end left out", 5, 2, F},
        {"middle tick", (w - 1) / 2, 1, black}, {"right tick", w - 6, 1, black},
        {"white frame right", w - 5, 10, white}, {"white frame bottom", 10, h - 7, white},
        {"shadow left", 4, 10, S},           {"shadow top", 10, 3, S},
        {"black frame left", 5, 10, black},  {"black frame top", 10, 4, black},
        {"black frame right", w - 6, 10, black}, {"black frame bottom", 10, h - 8, black},
        {"thumb tip", x, h - 6, black},      {"thumb base", x - 5, h - 1, black},
        {"thumb base right", x + 4, h - 1, black}, {"inside the thumb", x, h - 3, F},
        {"background", 1, 10, F},
    };
    repaint(s);
    for (const Pixel& p : plain)
        EXPECT_EQ(pixel(s, p.x, p.y), p.expected) << "plain: " << p.where;

    // The style comes before the colours, because the plain style ignores SetColors.
    s.SetStyle(1);
    s.SetColors(RGB(200, 0, 0), RGB(0, 0, 200));
    repaint(s);
    // The gradient has 88 one-pixel columns, 6 to 93, and column i mixes i / 88 of the second
    // colour. Column 44 gives 100, 0, 100; the last, 87, gives red 2 and blue 197, so the pure
    // second colour is not reached.
    const int n = w - 12;
    const Pixel gradient[] = {
        {"first line", 6, 5, RGB(200, 0, 0)},
        {"middle line", 6 + n / 2, 5, RGB(100, 0, 100)},
        {"last line", 6 + n - 1, h - 9, RGB(int(200 - (n - 1.0) / n * 200), 0, int((n - 1.0) / n * 200))},
        {"black frame top", 10, 1, black},
        {"shadow top", 10, 0, S},
        {"thumb tip", x, h - 6, black},
    };
    for (const Pixel& p : gradient)
        EXPECT_EQ(pixel(s, p.x, p.y), p.expected) << "gradient: " << p.where;
    // Colours are ignored in the plain style.
    s.SetStyle(0);
    s.SetColors(RGB(1, 2, 3), RGB(4, 5, 6));
    s.SetStyle(1);
    s.Enable(true);
    repaint(s);
    // The colours set in between, while the style was plain, must be gone; the first column still
    // shows those set earlier in the gradient style.
    EXPECT_EQ(pixel(s, 6, 5), RGB(200, 0, 0));
}

} // namespace
