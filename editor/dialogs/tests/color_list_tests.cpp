// The colour list: the record of selected rows, the colours kept in step with the rows, selecting
// rows, and the swatches it paints into the list view's picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ColorListCtrl.h"
#include "colour_dialog_test_support.h"

namespace {

constexpr UINT kHost = 9190;
constexpr UINT kList = 1090;

KAX_DIALOG_CONTROL const kHostControls[] = {
    {"SysListView32", "", kList, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 4,
     150, 90, 0},
};
KAX_DIALOG_TEMPLATE const kHostLayout = {WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 100, "list", 9, kHostControls, 1};

// A dialog holding the list as the material dialog does: four columns, a row per colour with its
// numbers, the swatches drawn while column 1 is painted.
class ListHost : public CDialog {
public:
    ListHost() : CDialog(kHost) { kaxRegisterDialogResource(nullptr, kHost, &kHostLayout); }
    CColorListCtrl list;
    void Fill(std::vector<COLORREF> const &colors)
    {
        list.DeleteAllItems();
        for (int c = 0; c < 4; ++c)
            list.InsertColumn(c, "    ", LVCFMT_LEFT, 32);
        for (size_t i = 0; i < colors.size(); ++i) {
            int const row = list.InsertItem(int(i), "    ");
            char text[8];
            BYTE const parts[3] = {GetRValue(colors[i]), GetGValue(colors[i]), GetBValue(colors[i])};
            for (int c = 0; c < 3; ++c) {
                std::snprintf(text, sizeof text, "%3d", parts[c]);
                list.SetItemText(row, c + 1, text);
            }
        }
        list.SetColors(colors);
        list.m_nSwatchColumn = 1;
        list.Invalidate();
    }

protected:
    void DoDataExchange(CDataExchange *dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kList, list);
    }
};

TEST(ColorList, TheRecordKeepsTheOrderOfSelection)
{
    CColorListCtrl list;
    list.Record(2);
    list.Record(5);
    list.Record(2);
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.RecordedAt(0), 5);
    EXPECT_EQ(list.RecordedAt(1), 2); // the latest
    EXPECT_EQ(list.Unrecord(5), 0);
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.RecordedAt(0), 2);
    // Out of the record: -1 for entries and rows alike.
    EXPECT_EQ(list.RecordedAt(3), -1);
    EXPECT_EQ(list.RecordedAt(-1), -1);
    EXPECT_EQ(list.Unrecord(7), -1);
    // A click outside every row gives row -1: it is never recorded.
    list.Record(-1);
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.Unrecord(-1), -1);
    list.ClearRecord();
    EXPECT_EQ(list.RecordCount(), 0);
    EXPECT_EQ(list.RecordedAt(0), -1);
}

TEST(ColorList, ColoursFollowTheRows)
{
    CColorListCtrl list;
    list.SetColors({RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)});
    list.AddColor(RGB(4, 0, 0));
    list.RemoveColor(1); // the colours behind move up
    list.SetColor(0, RGB(9, 9, 9));
    // Rows without a colour are ignored.
    list.SetColor(3, RGB(7, 7, 7));
    list.SetColor(-1, RGB(7, 7, 7));
    list.RemoveColor(3);
    list.RemoveColor(-2);
    ASSERT_EQ(list.GetColorCount(), 3);
    EXPECT_EQ(list.GetColor(0), RGB(9, 9, 9));
    EXPECT_EQ(list.GetColor(1), RGB(3, 0, 0));
    EXPECT_EQ(list.GetColor(2), RGB(4, 0, 0));
    EXPECT_EQ(list.GetColor(3), COLORREF(0));
    // Only the stages the list asks about get an answer of their own.
    NMLVCUSTOMDRAW draw{};
    struct Stage {
        DWORD stage;
        int sub;
        LRESULT result;
    } const stages[] = {
        {CDDS_PREPAINT, 0, CDRF_NOTIFYITEMDRAW},
        {CDDS_ITEMPREPAINT, 0, CDRF_NOTIFYSUBITEMDRAW},
        {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2, CDRF_NEWFONT},
        {CDDS_POSTPAINT, 0, CDRF_DODEFAULT},
    };
    for (Stage const &s : stages) {
        draw.nmcd.dwDrawStage = s.stage;
        draw.iSubItem = s.sub;
        EXPECT_EQ(list.CustomDraw(draw), s.result) << s.stage;
    }
    // The swatch column paints by default while there are no colours.
    list.SetColors({});
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    draw.iSubItem = list.m_nSwatchColumn;
    EXPECT_EQ(list.CustomDraw(draw), CDRF_DODEFAULT);
}

class ColorListWindow : public colourtest::DialogTest {
protected:
    void SetUp() override
    {
        colourtest::DialogTest::SetUp();
        ASSERT_TRUE(host.Create(kHost));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        host.DestroyWindow();
        colourtest::DialogTest::TearDown();
    }
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        for (int i = 0; i < host.list.GetItemCount(); ++i)
            if (host.list.GetItemState(i, LVIS_SELECTED))
                rows.push_back(i);
        return rows;
    }
    ListHost host;
};

TEST_F(ColorListWindow, SwatchesShowTheRowColours)
{
    host.Fill({RGB(128, 64, 255), RGB(0, 200, 0), RGB(10, 20, 30)});
    EXPECT_EQ(host.list.GetItemText(0, 1).str(), "128");
    EXPECT_EQ(host.list.GetItemText(0, 2).str(), " 64");
    CRect label;
    ASSERT_TRUE(host.list.GetItemRect(1, &label, LVIR_LABEL));
    ASSERT_GT(label.Width(), 8);
    ASSERT_GT(label.Height(), 8);
    // A black frame two pixels inside the label area, the colour inside it, the edge untouched.
    struct Pixel {
        int x, y;
        COLORREF color;
    } const pixels[] = {
        {label.left + 2, label.top + 2, RGB(0, 0, 0)},
        {label.right - 3, label.bottom - 3, RGB(0, 0, 0)},
        {label.left + 3, label.top + 3, RGB(0, 200, 0)},
        {label.CenterPoint().x, label.CenterPoint().y, RGB(0, 200, 0)},
        {label.right - 4, label.bottom - 4, RGB(0, 200, 0)},
        {label.left + 1, label.top + 1, ::GetSysColor(COLOR_WINDOW)},
    };
    host.list.Invalidate();
    for (Pixel const &p : pixels)
        EXPECT_EQ(colourtest::WindowPixel(host.list, p.x, p.y), p.color) << p.x << "," << p.y;
    // Without colours no swatch is drawn.
    host.list.SetColors({});
    host.list.Invalidate();
    EXPECT_EQ(colourtest::WindowPixel(host.list, label.CenterPoint().x, label.CenterPoint().y),
              ::GetSysColor(COLOR_WINDOW));
}

TEST_F(ColorListWindow, SelectingRowsAndFindingThem)
{
    host.Fill(std::vector<COLORREF>(6, RGB(1, 2, 3)));
    host.list.SelectItem(1, false);
    host.list.SelectItem(2, true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(host.list.FirstSelected(), 1);
    host.list.SelectItem(4, false);
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
    EXPECT_EQ(host.list.GetItemState(4, LVIS_FOCUSED), UINT(LVIS_FOCUSED));
    // A row outside the list changes nothing.
    host.list.SelectItem(-1, true);
    host.list.SelectItem(6, false);
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
    // The recorded rows come back selected, the others kept.
    host.list.Record(0);
    host.list.Record(5);
    host.list.ReselectRecorded();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(host.list.FirstSelected(), 0);
    for (int i = 0; i < 6; ++i)
        host.list.SetItemState(i, 0, LVIS_SELECTED);
    EXPECT_EQ(host.list.FirstSelected(), -1);
    // Rows by point; below the last row there is none.
    CRect row;
    ASSERT_TRUE(host.list.GetItemRect(3, &row, LVIR_LABEL));
    EXPECT_EQ(host.list.RowAt(row.CenterPoint()), 3);
    CRect last;
    host.list.GetItemRect(5, &last, LVIR_BOUNDS);
    CRect client;
    host.list.GetClientRect(&client);
    ASSERT_LT(last.bottom + 2, client.bottom);
    EXPECT_EQ(host.list.RowAt(CPoint(row.CenterPoint().x, last.bottom + 1)), -1);
    EXPECT_EQ(host.list.RowAt(CPoint(-5, -5)), -1);
}

} // namespace
