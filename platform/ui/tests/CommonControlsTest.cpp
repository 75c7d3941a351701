// The track bar, the list view and image lists: their messages, what the mouse does to them and
// their pictures, read back from the windows.
#include "afxcmn.h"
#include "afxdlgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both the resource id the dialog is registered under and the id passed to CDialog, so the two
// uses have to stay in step.
constexpr UINT kLayout = 310;
enum : UINT { kTrack = 1101, kList };
const KAX_DIALOG_CONTROL kControls[] = {
    {"msctls_trackbar32", "", kTrack, TBS_AUTOTICKS | WS_TABSTOP, 4, 4, 100, 16, 0},
    {"SysListView32", "", kList, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_TABSTOP, 4, 24, 120, 80, 0},
};
// The closing 2 matches the number of entries in kControls; a control added there needs it raised.
const KAX_DIALOG_TEMPLATE kDialog = {WS_POPUP | WS_CAPTION, 0, 0, 0, 140, 110, "Common", 9, kControls, 2};

// Two 16 x 16 check pictures side by side: red is transparent, the rest green (unchecked) and
// blue (checked).
constexpr WORD kChecks = 311;
std::vector<DWORD> checkPixels()
{
    // These words hold red in the high byte (0xRRGGBB), the reverse of a COLORREF, where RGB(255,
    // 0, 0) is 0x0000FF. The paint test compares with RGB() values and so also checks the
    // conversion.
    std::vector<DWORD> p(32 * 16, 0xFF0000);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            // A row is 32 pixels wide and the second picture starts 16 further on: x = 2, y = 2
            // gives index 66 for the green square and 82 for the blue one. The two-pixel border
            // stays red.
            p[size_t(y * 32 + x)] = 0x00FF00;
            p[size_t(y * 32 + 16 + x)] = 0x0000FF;
        }
    return p;
}
// Has to be defined before kCheckImage, which takes the address of its pixels during
// initialisation. Changing the vector's size later could leave that pointer dangling.
const std::vector<DWORD> kCheckPixels = checkPixels();
const KAX_BITMAP_IMAGE kCheckImage = {32, 16, kCheckPixels.data()};

// Initialising this constant does the registering, so the resources are there when a test creates
// the dialog. The registered objects have static storage and outlive the tests.
const bool registered = [] {
    kaxRegisterDialogResource(nullptr, WORD(kLayout), &kDialog);
    kaxRegisterBitmapResource(nullptr, kChecks, &kCheckImage);
    return true;
}();

// A list that paints a swatch into the label of column 0 while column 1 is painted, as the
// editor's colour list does, and records the stages it was asked about.
class SwatchList : public CListCtrl {
public:
    // Grows with each paint and is not cleared by the class, so a reader should look at its
    // beginning or clear it first.
    std::vector<DWORD> stages;
    COLORREF swatch = RGB(128, 64, 255);

protected:
    afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result)
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        stages.push_back(cd->nmcd.dwDrawStage);
        switch (cd->nmcd.dwDrawStage) {
        // The answers form a chain: this one asks for the item stage, and the item stage's answer
        // asks for the sub-item stage. Without either of them the swatch branch would not be
        // reached.
        case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
        case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // Column 0 has been painted by now, so the swatch lands on top of its label instead of
            // being painted over.
            if (cd->iSubItem == 1) {
                CRect r;
                GetItemRect(int(cd->nmcd.dwItemSpec), &r, LVIR_LABEL);
                // With a label starting at x = 18 the black frame lies at x = 20 and the fill
                // starts at 21, after the second deflating. The paint test samples 20 and 22.
                r.DeflateRect(2, 2);
                CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
                CBrush black(RGB(0, 0, 0));
                dc->FrameRect(&r, &black);
                r.DeflateRect(1, 1);
                dc->FillSolidRect(&r, swatch);
            }
            *result = CDRF_NEWFONT;
            return;
        default: *result = CDRF_DODEFAULT;
        }
    }
    DECLARE_MESSAGE_MAP()
};
// Reflection hands the notification, which the control sends to its parent, back to the list's own
// class, so CommonDialog needs no entry for it.
BEGIN_MESSAGE_MAP(SwatchList, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &SwatchList::OnCustomDraw)
END_MESSAGE_MAP()

class CommonDialog : public CDialog {
public:
    CommonDialog() : CDialog(kLayout) {}
    CSliderCtrl track;
    SwatchList list;
    std::vector<std::pair<int, int>> scrolls; // code, position
    std::vector<NMLISTVIEW> changes;
    std::vector<NMITEMACTIVATE> clicks;
    // Filled together with clicks, but the tests clear the two separately, so equal indices need
    // not mean the same click.
    std::vector<UINT> clickCodes;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        // Ties the members to the windows made from the template while the dialog initialises.
        // Until then the members have no window, and the list's reflected notifications would not
        // reach SwatchList.
        DDX_Control(dx, kTrack, track);
        DDX_Control(dx, kList, list);
    }
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar*) { scrolls.emplace_back(int(code), int(pos)); }
    // Stores a copy, since the structure behind the header belongs to the sender and is good only
    // while the notification is being handled.
    afx_msg void OnChanged(NMHDR* h, LRESULT*) { changes.push_back(*reinterpret_cast<NMLISTVIEW*>(h)); }
    afx_msg void OnClick(NMHDR* h, LRESULT*)
    {
        clicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(h));
        clickCodes.push_back(h->code);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommonDialog, CDialog)
    ON_WM_HSCROLL()
    ON_NOTIFY(LVN_ITEMCHANGED, kList, &CommonDialog::OnChanged)
    ON_NOTIFY(NM_CLICK, kList, &CommonDialog::OnClick)
    ON_NOTIFY(NM_RCLICK, kList, &CommonDialog::OnClick)
END_MESSAGE_MAP()

class CommonControls : public testing::Test {
protected:
    void SetUp() override
    {
        static char prog[] = "CommonControlsTests";
        // Static, so the pointers handed to AfxWinInit stay valid after SetUp has returned.
        static char* argv[] = {prog, nullptr};
        ASSERT_TRUE(AfxWinInit(1, argv));
        ASSERT_TRUE(dialog.Create(kLayout));
        dialog.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp has failed, in which case there may be no
        // window to destroy.
        if (::IsWindow(dialog.m_hWnd))
            dialog.DestroyWindow();
    }
    static COLORREF pixel(CWnd& w, int x, int y)
    {
        // Marks the whole client area for painting, and UpdateWindow then paints it at once, so
        // the pixel read shows the current state. For the list, each call therefore adds to the
        // recorded stages.
        w.Invalidate(FALSE);
        w.UpdateWindow();
        HDC dc = ::GetDC(w.m_hWnd);
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(w.m_hWnd, dc);
        return c;
    }
    void fill(int rows)
    {
        CListCtrl& l = dialog.list;
        // Two columns of 32 pixels make a row 64 wide, the right edge the paint test expects. Row
        // i gets i * 10 in column 1, so row 2 reads "20".
        l.InsertColumn(0, "", LVCFMT_LEFT, 32);
        l.InsertColumn(1, "R", LVCFMT_RIGHT, 32);
        for (int i = 0; i < rows; ++i) {
            l.InsertItem(i, "    ");
            l.SetItemText(i, 1, std::to_string(i * 10).c_str());
        }
    }
    void click(int row, WPARAM keys, UINT message = WM_LBUTTONDOWN)
    {
        CRect r;
        // Used for row -1 or a row that does not exist: a point below the rows of a short list.
        // The x of 10 in the message lies within column 0.
        int y = 200;
        if (row >= 0 && dialog.list.GetItemRect(row, &r, LVIR_BOUNDS))
            y = r.CenterPoint().y;
        dialog.list.SendMessage(message, keys, MAKELPARAM(10, y));
    }
    std::vector<int> selected()
    {
        std::vector<int> rows;
        // The search starts after the given index, so -1 includes row 0, and the rows come out in
        // ascending order.
        for (int i = dialog.list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = dialog.list.GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }
    CommonDialog dialog;
};

TEST_F(CommonControls, TrackBarKeepsItsPositionInItsRangeAndReportsMoves)
{
    CSliderCtrl& t = dialog.track;
    // Dialog units depend on the font, so the size is set in pixels. With a channel of 100 pixels
    // and a range of 10, one position is 10 pixels.
    t.SetWindowPos(nullptr, 0, 0, 116, 24, SWP_NOMOVE | SWP_NOZORDER);
    t.SetRange(0, 10);
    t.SetPageSize(3);
    t.SetPos(20);
    EXPECT_EQ(t.GetPos(), 10);
    t.SetPos(-4);
    EXPECT_EQ(t.GetPos(), 0);
    t.SetRangeMin(2);
    EXPECT_EQ(t.GetPos(), 2) << "a new range takes the position in";
    t.SetRange(0, 10);
    // Channel from 8 to 108: position 5 sits at x = 58.
    t.SetPos(5);
    // A click beside the thumb pages towards the click.
    t.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 12));
    t.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 12));
    // 5 plus the page size of 3. The click at x = 100 corresponds to (100 - 8) / 10 = 9.2, so a
    // thumb that jumped to the mouse would not give 8.
    EXPECT_EQ(t.GetPos(), 8);
    ASSERT_EQ(dialog.scrolls.size(), 2u);
    EXPECT_EQ(dialog.scrolls[0], std::make_pair(int(TB_PAGEDOWN), 8));
    EXPECT_EQ(dialog.scrolls[1].first, int(TB_ENDTRACK));
    // Dragging the thumb tracks and ends with its final position.
    dialog.scrolls.clear();
    // Position 8 puts the thumb at x = 88. The press there reports nothing by itself: the three
    // records expected below belong to the move, the release and the end.
    int thumb = 8 + 8 * 100 / 10;
    t.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumb, 12));
    // x = 18 is (18 - 8) / 10 = position 1. The release at -50 lies left of the channel and is
    // held at the minimum, 0.
    t.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(18, 12));
    t.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-50, 12));
    EXPECT_EQ(t.GetPos(), 0);
    ASSERT_EQ(dialog.scrolls.size(), 3u);
    EXPECT_EQ(dialog.scrolls[0], std::make_pair(int(TB_THUMBTRACK), 1));
    EXPECT_EQ(dialog.scrolls[1], std::make_pair(int(TB_THUMBPOSITION), 0));
    EXPECT_EQ(dialog.scrolls[2].first, int(TB_ENDTRACK));
    // Keys move by a line.
    t.SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(t.GetPos(), 1);
    // The data exchange reads and writes the position.
    int value = 7;
    // FALSE copies from the variable to the control, so the 7 replaces the position 1 left by the
    // key.
    CDataExchange out(&dialog, FALSE);
    DDX_Slider(&out, kTrack, value);
    EXPECT_EQ(t.GetPos(), 7);
}

TEST_F(CommonControls, ListViewKeepsItemsTextsAndData)
{
    CListCtrl& l = dialog.list;
    fill(3);
    EXPECT_EQ(l.GetItemCount(), 3);
    EXPECT_EQ(std::string(l.GetItemText(2, 1)), "20");
    EXPECT_EQ(std::string(l.GetItemText(2, 3)), "") << "a sub-item without a column";
    EXPECT_EQ(std::string(l.GetItemText(7, 0)), "") << "no such item";
    l.SetItemData(1, 42);
    EXPECT_EQ(l.GetItemData(1), DWORD_PTR(42));
    // Inserting before moves the rest down; deleting moves them up.
    EXPECT_EQ(l.InsertItem(0, "first"), 0);
    // The data travels with its item: 42 moves from row 1 to row 2 on the insertion and returns to
    // row 1 once row 0 is deleted.
    EXPECT_EQ(l.GetItemData(2), DWORD_PTR(42));
    EXPECT_TRUE(l.DeleteItem(0));
    EXPECT_FALSE(l.DeleteItem(9));
    EXPECT_EQ(l.GetItemData(1), DWORD_PTR(42));
    // The mask limits the change to the state image bits, so selection and focus are left alone.
    l.SetItemState(2, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    EXPECT_EQ(l.GetItemState(2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    // Index -1 addresses all items, here the three that remain.
    l.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(l.GetSelectedCount(), 3u);
    // GetNextSelectedItem returns the current row and moves pos on; pos becomes null after the
    // last selected row, which ends the loop.
    std::vector<int> walked;
    for (auto pos = l.GetFirstSelectedItemPosition(); pos;)
        walked.push_back(l.GetNextSelectedItem(pos));
    EXPECT_EQ(walked, (std::vector<int>{0, 1, 2}));
    l.SetColumnWidth(1, LVSCW_AUTOSIZE);
    EXPECT_GT(l.GetColumnWidth(1), 0);
    EXPECT_TRUE(l.DeleteAllItems());
    EXPECT_EQ(l.GetItemCount(), 0);
}

TEST_F(CommonControls, ClicksSelectAsInAListOfFiles)
{
    fill(6);
    struct Step {
        int row;
        WPARAM keys;
        std::vector<int> expected;
    };
    // The steps build on each other, so their order matters. The Ctrl-click on row 1 deselects it
    // but still makes it the starting row, which is why the Shift-click on 5 takes in 1 to 5.
    const Step steps[] = {
        {1, 0, {1}},
        {3, MK_CONTROL, {1, 3}},
        {1, MK_CONTROL, {3}},        // Ctrl toggles
        {5, MK_SHIFT, {1, 2, 3, 4, 5}},    // Shift: from the row clicked last without it
        {-1, MK_CONTROL, {1, 2, 3, 4, 5}}, // Ctrl-click outside any row keeps the selection
        {-1, 0, {}},                 // a plain click outside clears it
        {2, 0, {2}},
    };
    for (const Step& s : steps) {
        // Cleared for each step, so a size of 1 below means that one press gives exactly one
        // notification, also outside the rows, where iItem is -1.
        dialog.clicks.clear();
        click(s.row, s.keys | MK_LBUTTON);
        EXPECT_EQ(selected(), s.expected) << "row " << s.row << " keys " << s.keys;
        ASSERT_EQ(dialog.clicks.size(), 1u);
        EXPECT_EQ(dialog.clicks[0].iItem, s.row);
    }
    EXPECT_EQ(dialog.list.GetNextItem(-1, LVNI_FOCUSED), 2);
    // Each change of a state is told with the old and the new state.
    dialog.changes.clear();
    click(4, MK_LBUTTON);
    ASSERT_EQ(dialog.changes.size(), 3u); // 2 loses the selection, 4 gains it and the focus
    EXPECT_EQ(dialog.changes[0].iItem, 2);
    EXPECT_EQ(dialog.changes[0].uOldState & LVIS_SELECTED, UINT(LVIS_SELECTED));
    EXPECT_EQ(dialog.changes[0].uNewState & LVIS_SELECTED, 0u);
    EXPECT_EQ(dialog.changes[1].iItem, 4);
    // A right click on an unselected row selects it alone.
    dialog.clickCodes.clear();
    // Row 4 is still selected from the click before, so the result {0} shows that the old
    // selection is dropped.
    click(0, MK_RBUTTON, WM_RBUTTONDOWN);
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(dialog.clickCodes, std::vector<UINT>{NM_RCLICK});
}

TEST_F(CommonControls, ListViewPaintsStateImagesAndLetsItsOwnerDrawIn)
{
    CListCtrl& l = dialog.list;
    CImageList checks;
    // Cuts the 32 pixel wide bitmap into pictures 16 wide, which gives the two, and takes red as
    // the transparent colour.
    ASSERT_TRUE(checks.Create(kChecks, 16, 1, RGB(255, 0, 0)));
    EXPECT_EQ(checks.GetImageCount(), 2);
    // Needed for the highlight check at the end, which samples column 1; without this style the
    // highlight covers just the label.
    l.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    l.SetImageList(&checks, LVSIL_STATE);
    fill(3);
    // State images count from 1, as 0 means none: 1 shows the green picture and 2 the blue one.
    l.SetItemState(0, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    l.SetItemState(1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    CRect label0, label1, bounds1;
    ASSERT_TRUE(l.GetItemRect(0, &label0, LVIR_LABEL));
    ASSERT_TRUE(l.GetItemRect(1, &label1, LVIR_LABEL));
    ASSERT_TRUE(l.GetItemRect(1, &bounds1, LVIR_BOUNDS));
    EXPECT_EQ(label0.left, 2 + 16) << "the label starts right of the check picture";
    EXPECT_EQ(bounds1.right, 64);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    struct Pixel {
        const char* where;
        int x, y;
        COLORREF expected;
    };
    const Pixel pixels[] = {
        {"unchecked picture", 2 + 8, label0.top + label0.Height() / 2, RGB(0, 255, 0)},
        {"checked picture", 2 + 8, label1.top + label1.Height() / 2, RGB(0, 0, 255)},
        {"transparent corner", 2, label1.top + (label1.Height() - 16) / 2, window},
        {"swatch frame", label1.left + 2, label1.top + label1.Height() / 2, RGB(0, 0, 0)},
        {"swatch", label1.left + 4, label1.top + label1.Height() / 2, RGB(128, 64, 255)},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(pixel(l, p.x, p.y), p.expected) << p.where;
    // The owner was asked: the whole list, each item, each sub-item in column order.
    auto& st = dialog.list.stages;
    // Just the first four entries are compared, the list, row 0 and its two columns, because the
    // repaints in pixel() add many more.
    ASSERT_GE(st.size(), 4u);
    EXPECT_EQ(st[0], DWORD(CDDS_PREPAINT));
    EXPECT_EQ(st[1], DWORD(CDDS_ITEMPREPAINT));
    EXPECT_EQ(st[2], DWORD(CDDS_ITEMPREPAINT | CDDS_SUBITEM));
    EXPECT_EQ(st[3], DWORD(CDDS_ITEMPREPAINT | CDDS_SUBITEM));
    // A selected row is highlighted across its width (the list shows it without the focus).
    l.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    CRect bounds2;
    l.GetItemRect(2, &bounds2, LVIR_BOUNDS);
    // LVS_SHOWSELALWAYS keeps the selection visible without the focus, but in the button face
    // colour, so the expected colour depends on who has the focus.
    COLORREF highlight = l.GetSafeHwnd() == ::GetFocus() ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(pixel(l, bounds2.right - 2, bounds2.top + 1), highlight);
    // The image list is a local object and goes away before TearDown destroys the dialog, so the
    // control has to let go of it first.
    l.SetImageList(nullptr, LVSIL_STATE);
}

TEST_F(CommonControls, EnsureVisibleScrollsTheRowIn)
{
    fill(40);
    CListCtrl& l = dialog.list;
    int page = l.GetCountPerPage();
    // The page must be smaller than the 40 rows, or there would be nothing to scroll.
    ASSERT_GT(page, 0);
    ASSERT_LT(page, 40);
    l.EnsureVisible(30, FALSE);
    // The list scrolls no further than needed, so row 30 becomes the last full row: with a page of
    // 5 the top would be 26. Going back up, row 2 becomes the top row.
    EXPECT_EQ(l.GetTopIndex(), 30 - page + 1);
    l.EnsureVisible(2, FALSE);
    EXPECT_EQ(l.GetTopIndex(), 2);
    LVHITTESTINFO hit{};
    CRect r;
    // Taken after the scrolling, since the rectangle is in client coordinates and moves with the
    // top row. The label's centre lies in column 0, hence sub-item 0.
    l.GetItemRect(5, &r, LVIR_LABEL);
    hit.pt = r.CenterPoint();
    EXPECT_EQ(l.SubItemHitTest(&hit), 5);
    EXPECT_EQ(hit.iSubItem, 0);
}

} // namespace
