// The mapping group in a dialog under the virtual X server: the handlers of its controls, Fit,
// the range edits and bars, the turned texture previews, and the record moving between a material
// and the dialog.
#include "MappingControls.h"
#include "MappingRes.h"
#include "kaxCoreKernel.h"
#include "kaxMaterial.h"
#include "kaxNumber.h"
#include "kaxPolygon.h"
#include "kaxPrivateBitmap.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxUiToolkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

// MFC expects one application object that exists before AfxWinInit runs. This one is built during
// static initialisation, ahead of the fixture's SetUp.
class TestApp : public CWinApp {};
TestApp theApp;

// The number ties the registered template to the constructor of MappingDialog, so both have to use
// this constant.
constexpr UINT kLayout = 2146;

const KAX_DIALOG_CONTROL kControls[] = {
    {"COMBOBOX", "", IDC_MAPPING_TYPE, CBS_DROPDOWNLIST | WS_TABSTOP, 4, 4, 70, 80, 0},
    {"EDIT", "", IDC_MAP_POS_X, WS_TABSTOP | WS_BORDER, 4, 20, 30, 12, 0},
    {"EDIT", "", IDC_MAP_POS_Y, WS_TABSTOP | WS_BORDER, 38, 20, 30, 12, 0},
    {"EDIT", "", IDC_MAP_POS_Z, WS_TABSTOP | WS_BORDER, 72, 20, 30, 12, 0},
    {"EDIT", "", IDC_MAP_SIZE_X, WS_TABSTOP | WS_BORDER, 4, 36, 30, 12, 0},
    {"EDIT", "", IDC_MAP_SIZE_Y, WS_TABSTOP | WS_BORDER, 38, 36, 30, 12, 0},
    {"EDIT", "", IDC_MAP_SIZE_Z, WS_TABSTOP | WS_BORDER, 72, 36, 30, 12, 0},
    {"EDIT", "", IDC_MAP_U1, WS_TABSTOP | WS_BORDER, 4, 52, 20, 12, 0},
    {"EDIT", "", IDC_MAP_V1, WS_TABSTOP | WS_BORDER, 28, 52, 20, 12, 0},
    {"EDIT", "", IDC_MAP_U2, WS_TABSTOP | WS_BORDER, 52, 52, 20, 12, 0},
    {"EDIT", "", IDC_MAP_V2, WS_TABSTOP | WS_BORDER, 76, 52, 20, 12, 0},
    {"EDIT", "", IDC_MAP_START_U, WS_TABSTOP | WS_BORDER, 100, 52, 20, 12, 0},
    {"BUTTON", "Fit", IDC_MAP_FIT, BS_PUSHBUTTON | WS_TABSTOP, 4, 68, 30, 12, 0},
    {"BUTTON", "Full", IDC_MAP_FULL, BS_PUSHBUTTON | WS_TABSTOP, 38, 68, 30, 12, 0},
    {"BUTTON", "<>", IDC_MAP_FLIP_LR, BS_PUSHBUTTON, 72, 68, 24, 14, 0},
    {"BUTTON", "^v", IDC_MAP_FLIP_TB, BS_PUSHBUTTON, 98, 68, 24, 14, 0},
    {"BUTTON", "-", IDC_MAP_ROTATE_MINUS, BS_PUSHBUTTON, 124, 68, 24, 14, 0},
    {"BUTTON", "+", IDC_MAP_ROTATE_PLUS, BS_PUSHBUTTON, 150, 68, 24, 14, 0},
    {"BUTTON", "", IDC_MAPPING_PREVIEW, BS_OWNERDRAW, 130, 4, 70, 60, 0},
    {"BUTTON", "", IDC_TEXTURE_PREVIEW, BS_OWNERDRAW, 4, 84, 40, 40, 0},
    {"BUTTON", "", IDC_ALPHA_PREVIEW, BS_OWNERDRAW, 50, 84, 40, 40, 0},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 110, 40, 14, 0},
};
// The control count comes from the array's size, so rows can be added to or taken from kControls
// without a second edit here.
const KAX_DIALOG_TEMPLATE kDialog = {WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 210, 130, "Mapping", 9,
                                     kControls, int(sizeof(kControls) / sizeof(kControls[0]))};
// The comma expression gives the registration a place to run during static initialisation, before
// a test opens a dialog. It has to stay below kControls and kDialog, whose data it hands over by
// address.
const bool registered = (kaxRegisterDialogResource(nullptr, kLayout, &kDialog), true);

// A kernel without windows: enough for boxes and for asking it to redraw.
class Kernel : public kaxCoreKernel {
protected:
    // The factories return null, so this kernel can serve as owner of a box and record a redraw
    // request, but has no window to draw in.
    kaxWindow *createWindow() override { return nullptr; }
    kaxEventGenerator *createEventGenerator() override { return nullptr; }
    void shareDrawResource(kaxWindow *) override {}
};

// A square of side 2 in the plane z = 1 around (1, 0, 1) with material 0, and a triangle of
// material 1 far away that Fit must leave out.
kaxShape *makeShape()
{
    // The caller owns the shape; the tests hold it in a unique_ptr declared before the dialog, so
    // it outlives the dialog's bare pointer to it.
    auto *s = new kaxShape;
    // The corners span x 0..2 and y -1..1 with z fixed at 1. The numbers expected from Fit follow
    // from this: the largest x is 2, the middle is (1, 0, 1), and the extent in z is 0.
    float const c[4][2] = {{0, -1}, {2, -1}, {2, 1}, {0, 1}};
    for (auto const &q : c)
        s->Positions().Append(kadPosition(q[0], q[1], 1.0f));
    // Position 4 serves the outlying triangle alone. If Fit took it in, the largest x would be 50
    // instead of 2.
    s->Positions().Append(kadPosition(50, 50, 50));
    s->Materials().Append(kaxMaterial());
    s->Materials().Append(kaxMaterial());
    // Vertex i refers to position i, so the polygon indices below can be read as position numbers
    // too.
    for (unsigned i = 0; i < 5; ++i)
        s->Vertices().Append(kaxVertex(i));
    auto *quad = new kaxQuad(0, 1, 2, 3);
    quad->SetMaterialID(0);
    s->DrawObjects().Append(quad);
    // All three corners are the same vertex: the triangle needs no area, just a position far off
    // and another material ID.
    auto *far = new kaxTriangle(4, 4, 4);
    far->SetMaterialID(1);
    s->DrawObjects().Append(far);
    return s;
}

// A 32-bit image 4 x 2 whose pixels carry their own column and row in red and green.
std::unique_ptr<kaxPrivateBitmap> texture(int width = 4, int height = 2)
{
    auto image = std::make_unique<kaxPrivateBitmap>(2);
    image->Allocate(width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are DataX() bytes apart, which may be more than width * 4, so the address is
            // built from the stride. Column and row are cut to a byte and stay distinct for
            // pictures up to 256 pixels a side.
            unsigned char *p = image->Data() + y * image->DataX() + x * 4;
            p[0] = 0, p[1] = BYTE(y), p[2] = BYTE(x), p[3] = 200;
        }
    return image;
}

// Host and dialog in one: the group asks through the MappingHost overrides what is being edited,
// and they answer from the public fields. A test can therefore change the situation before opening
// the dialog or in the middle of its steps.
class MappingDialog : public CDialog, public MappingHost {
public:
    MappingDialog() : CDialog(kLayout) {}
    // The group receives *this while the fields declared below are still uninitialised, so its
    // constructor must not ask the host for their values.
    MappingControls mapping{*this};

    // Kernel, box and shape belong to the test, not the dialog. Null stands for a dialog opened
    // without that object.
    kaxCoreKernel *kernel = nullptr;
    kaxSimpleBox *box = nullptr;
    kaxShape *shape = nullptr;
    unsigned materialIndex = 0;
    bool several = false;
    // -1 means no texture, and MappingTextureImage then returns null; other values yield the small
    // test picture.
    int textureId = -1;
    // Counts the calls of ApplyIfImmediate, so a test can check how many times an action would
    // have been applied to the scene.
    int applies = 0;
    std::function<void(MappingDialog &)> onInit;

    kaxCoreKernel *MappingKernel() const override { return kernel; }
    kaxSimpleBox *MappingEditedBox() const override { return box; }
    kaxShape *MappingEditedShape() const override { return shape; }
    unsigned MappingMaterialIndex() const override { return materialIndex; }
    bool MappingSeveralTargets() const override { return several; }
    bool MappingOnFocusBox() const override { return true; }
    int MappingTextureId() const override { return textureId; }
    std::unique_ptr<kaxPrivateBitmap> MappingTextureImage() const override
    {
        // A fresh picture is made at each call and the caller owns it, so the group can turn or
        // drop it without affecting a later request.
        return textureId == -1 ? nullptr : texture();
    }
    void ApplyIfImmediate() override { ++applies; }

protected:
    void DoDataExchange(CDataExchange *dx) override { mapping.DoDataExchange(dx); }
    BOOL OnInitDialog() override
    {
        // The base class goes first because it runs the data exchange, which passes through
        // mapping.DoDataExchange. The group's own initialisation then finds the controls
        // connected.
        CDialog::OnInitDialog();
        mapping.OnInitDialog(*this);
        if (onInit)
            onInit(*this);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The group gets the first look at a command. What it does not claim, such as OK, goes on
        // to CDialog.
        return mapping.OnCommand(wParam, lParam) ? TRUE : CDialog::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The group sees each message before the dialog's own handling, and the message goes on to
        // CDialog whatever the group did with it.
        mapping.OnMessage(message, wParam, lParam);
        // Letting go of a range thumb arrives as this message and adds one to applies here; the
        // moves during the drag do not come through this branch.
        if (message == WM_MAPPING_RANGE_RELEASED)
            ApplyIfImmediate();
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

class MappingGroup : public testing::Test {
protected:
    void SetUp() override
    {
        // Static storage keeps the argument strings valid after SetUp returns, in case the
        // framework holds on to the pointers. The list ends in null as main's does.
        static char prog[] = "MappingControlsTests";
        static char *argv[] = {prog, nullptr};
        // A fatal failure in SetUp makes gtest skip the test body, so no dialog is opened on a
        // framework that did not start.
        ASSERT_TRUE(AfxWinInit(1, argv));
    }
    // The hook set by run captures that function's locals by reference. It has to be cleared, or a
    // later dialog would call it with references to variables that are gone.
    void TearDown() override { AfxSetDialogHook(nullptr); }

    // Opens the dialog, runs the steps in it and closes it with OK.
    void run(MappingDialog &dialog, std::function<void(MappingDialog &)> const &steps)
    {
        bool ran = false;
        // The hook is called from within DoModal and ends the dialog itself. A failed ASSERT in
        // the steps returns just from the steps function, so EndDialog still runs and the test
        // does not hang in the modal loop.
        AfxSetDialogHook([&](CDialog &d) {
            steps(static_cast<MappingDialog &>(d));
            ran = true;
            d.EndDialog(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Without this check a hook that was not called could pass unnoticed, as none of the
        // expectations in the steps would have run.
        EXPECT_TRUE(ran);
    }
    static std::string text(CWnd &d, int id)
    {
        CString s;
        d.GetDlgItemText(id, s);
        return s.str();
    }
    static void type(CWnd &d, int id, char const *value)
    {
        // Setting the text does not move the focus, so the notice that the user has left the field
        // is sent by hand. The group takes the value over on that notice.
        d.SetDlgItemText(id, value);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(::GetDlgItem(d.m_hWnd, id)));
    }
    static void click(CWnd &d, int id)
    {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(d.m_hWnd, id)));
    }
    static void choose(CWnd &d, int item)
    {
        // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification a user's
        // choice would cause follows separately.
        d.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_SETCURSEL, WPARAM(item));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAPPING_TYPE, CBN_SELCHANGE),
                      LPARAM(::GetDlgItem(d.m_hWnd, IDC_MAPPING_TYPE)));
    }
    static bool enabled(CWnd &d, int id) { return ::IsWindowEnabled(::GetDlgItem(d.m_hWnd, id)) != FALSE; }
    static void drag(ScrollRange &bar, int x0, int y0, int x1, int y1)
    {
        // SendMessage returns after the message is handled, so the range has its final value when
        // drag returns. Coordinates are client pixels of the bar, and the press has to land on the
        // thumb that is to move.
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
    }
};

} // namespace

TEST_F(MappingGroup, ChoosingATypeFitsItAndEnablesItsControls)
{
    std::unique_ptr<kaxShape> shape(makeShape());
    MappingDialog dialog;
    dialog.shape = shape.get();
    run(dialog, [&](MappingDialog &d) {
        // Seven entries are None followed by types 1 to 6, so the list index is the mapping type
        // itself; choose relies on that.
        EXPECT_EQ(d.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_GETCOUNT), 7);
        EXPECT_EQ(d.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_GETCURSEL), 0);
        // X direction: the plane at the largest x of material 0, no extent across it.
        choose(d, 1);
        // Params() is static and gives a reference to shared parameters, so m shows the result of
        // each later choice without being fetched again.
        MappingParameters const &m = MappingControls::Params();
        EXPECT_EQ(m.mappingType, 1);
        EXPECT_FLOAT_EQ(m.position[0], 2.0f);
        EXPECT_FLOAT_EQ(m.position[1], 0.0f);
        EXPECT_FLOAT_EQ(m.position[2], 1.0f);
        EXPECT_FLOAT_EQ(m.size[0], 0.0f);
        EXPECT_FLOAT_EQ(m.size[1], 2.0f);
        EXPECT_FLOAT_EQ(m.size[2], 0.0f);
        EXPECT_EQ(text(d, IDC_MAP_POS_X), "2");
        EXPECT_EQ(text(d, IDC_MAP_SIZE_Y), "2");
        // Choosing a type fits, fills the edits and enables controls, yet counts as one apply.
        EXPECT_EQ(d.applies, 1);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(d.m_hWnd, IDC_MAPPING_TYPE));

        // Which edits each type enables: position and size X, Y, Z, then start U.
        struct Case {
            // Type 1 projects along x, so its X edits are disabled; types 2 and 3 do the same for
            // Y and Z. Start U belongs to types 5 and 6, the two that go round an axis.
            int type;
            bool x, y, z, startU;
        } const cases[] = {{1, false, true, true, false}, {2, true, false, true, false}, {3, true, true, false, false},
                           {4, true, true, true, false},  {5, true, true, true, true},   {6, true, true, true, true}};
        for (Case const &c : cases) {
            choose(d, c.type);
            SCOPED_TRACE(c.type);
            EXPECT_EQ(enabled(d, IDC_MAP_POS_X), c.x);
            EXPECT_EQ(enabled(d, IDC_MAP_SIZE_X), c.x);
            EXPECT_EQ(enabled(d, IDC_MAP_POS_Y), c.y);
            EXPECT_EQ(enabled(d, IDC_MAP_POS_Z), c.z);
            EXPECT_EQ(enabled(d, IDC_MAP_SIZE_Z), c.z);
            EXPECT_EQ(enabled(d, IDC_MAP_START_U), c.startU);
            EXPECT_TRUE(enabled(d, IDC_MAP_FIT));
            EXPECT_TRUE(enabled(d, IDC_MAP_U2));
            EXPECT_TRUE(d.mapping.Preview().GetEnabled());
        }
        // Sphere fit: centred on the square, diameter twice the farthest corner (sqrt 2).
        choose(d, 5);
        EXPECT_FLOAT_EQ(m.position[0], 1.0f);
        EXPECT_FLOAT_EQ(m.size[0], 2.0f * std::sqrt(2.0f));
        // Cylinder: radius about the vertical axis, height the extent in y.
        choose(d, 6);
        // The axis runs through x = 1, z = 1. The corners lie at x 0 or 2 with z = 1, so the
        // radius is 1 and the diameter 2 in both X and Z; y from -1 to 1 gives the height 2.
        EXPECT_FLOAT_EQ(m.size[0], 2.0f);
        EXPECT_FLOAT_EQ(m.size[1], 2.0f);
        EXPECT_FLOAT_EQ(m.size[2], 2.0f);

        // None: only the list stays usable.
        choose(d, 0);
        EXPECT_TRUE(enabled(d, IDC_MAPPING_TYPE));
        EXPECT_FALSE(enabled(d, IDC_MAP_FIT));
        EXPECT_FALSE(enabled(d, IDC_MAP_U1));
        EXPECT_FALSE(enabled(d, IDC_MAP_FLIP_LR));
        EXPECT_FALSE(d.mapping.Preview().GetEnabled());
    });
}

TEST_F(MappingGroup, FitWithoutShapeOrPolygonsChangesNothing)
{
    std::unique_ptr<kaxShape> shape(makeShape());
    MappingDialog dialog;
    run(dialog, [&](MappingDialog &d) {
        // The reference is not const here: the type is set directly, without the list's
        // notification, so that no fit has happened before the call under test.
        MappingParameters &m = MappingControls::Params();
        m.mappingType = 4;
        d.mapping.FitMapping(4); // no shape
        EXPECT_FLOAT_EQ(m.size[0], 2.0f);
        d.shape = shape.get();
        d.materialIndex = 7; // no polygon has it
        click(d, IDC_MAP_FIT);
        EXPECT_FLOAT_EQ(m.size[0], 2.0f);
        // The direct call of FitMapping adds no apply. The button adds one even though no polygon
        // matched.
        EXPECT_EQ(d.applies, 1);
    });
}

TEST_F(MappingGroup, RangeEditsMoveTheBarsAndTheBarsWriteTheEditsBack)
{
    MappingDialog dialog;
    run(dialog, [&](MappingDialog &d) {
        // No type has been chosen, and type None leaves the preview disabled, so it is switched on
        // by hand for the drag to work.
        d.mapping.Preview().SetEnabled(true);
        MappingParameters const &m = MappingControls::Params();
        type(d, IDC_MAP_U1, "33");
        EXPECT_EQ(m.U1, 33u);
        EXPECT_FLOAT_EQ(d.mapping.Preview().GetUStart(), 33 * 0.01f);
        EXPECT_EQ(text(d, IDC_MAP_U1), "33");
        // Any drag reads all four back: 0.33 as a single-precision fraction truncates to 32.
        ScrollRange &v = d.mapping.Preview().VBar();
        // The end thumb dragged from the bottom to y = 40: (40 - 5) / 71 of the way.
        drag(v, 3, 78, 3, 40);
        EXPECT_EQ(m.U1, 32u);
        EXPECT_EQ(text(d, IDC_MAP_U1), "32");
        // 35 / 71 is 0.4929..., which is 49 as a truncated percentage.
        EXPECT_EQ(m.V2, 49u);
        EXPECT_EQ(text(d, IDC_MAP_V2), "49");
        EXPECT_EQ(d.applies, 2); // the U1 edit, then the thumb's release
        // Later counts are taken relative to this one, so steps added above do not upset them.
        int const applies = d.applies;

        // An end below the start pushes the start along, and a start above the end the end; the
        // other edit follows, read back through the bars (20 and 70 as fractions truncate to
        // 19 and 69).
        type(d, IDC_MAP_U2, "20");
        EXPECT_EQ(m.U1, 19u);
        EXPECT_EQ(text(d, IDC_MAP_U1), "19");
        type(d, IDC_MAP_U1, "70");
        EXPECT_EQ(m.U2, 69u);
        EXPECT_EQ(text(d, IDC_MAP_U2), "69");
        // The typed 70 comes back as 69 too, because pushing the other thumb reads the bars back.
        // The 33 typed earlier stayed 33 since no other thumb had to move.
        EXPECT_EQ(m.U1, 69u);
        // Each edit counts once, although it changed both the start and the end.
        EXPECT_EQ(d.applies, applies + 2);

        // Values outside the percent range are held to it.
        type(d, IDC_MAP_V1, "-5");
        // The range values are unsigned, so a negative entry has to be held to 0 before it is
        // converted; -5 would otherwise wrap to a huge number.
        EXPECT_EQ(m.V1, 0u);
        type(d, IDC_MAP_START_U, "250");
        EXPECT_EQ(m.startU, 100u);

        // Full puts the range back.
        click(d, IDC_MAP_FULL);
        EXPECT_EQ(m.U1, 0u);
        EXPECT_EQ(m.U2, 100u);
        // Start U stood at 100 after the previous step, so Full resets it along with the range.
        EXPECT_EQ(m.startU, 0u);
        EXPECT_EQ(text(d, IDC_MAP_U2), "100");
        EXPECT_FLOAT_EQ(d.mapping.Preview().GetUEnd(), 1.0f);
    });
}

TEST_F(MappingGroup, PositionEditsRedrawAtOnceRangeEditsDoNot)
{
    // The kernel is declared before the dialog that points to it, so it is destroyed after it.
    Kernel kernel;
    MappingDialog dialog;
    dialog.kernel = &kernel;
    run(dialog, [&](MappingDialog &d) {
        ASSERT_FALSE(kernel.IsRedrawPending());
        // The range edit has to come first: nothing in this test clears a pending redraw, so after
        // the position edit the check for none would fail.
        type(d, IDC_MAP_U2, "60");
        EXPECT_FALSE(kernel.IsRedrawPending());
        type(d, IDC_MAP_POS_Y, "  -2.5e1xyz");
        // Leading blanks are skipped and reading stops at the first character that cannot belong
        // to the number: -2.5e1 gives -25 and xyz is ignored.
        EXPECT_FLOAT_EQ(MappingControls::Params().position[1], -25.0f);
        EXPECT_TRUE(kernel.IsRedrawPending());
        type(d, IDC_MAP_SIZE_Z, "abc");
        // Text without a number at its start counts as 0 and is not refused.
        EXPECT_FLOAT_EQ(MappingControls::Params().size[2], 0.0f);
    });
}

TEST_F(MappingGroup, ArrowsTurnAndMirrorTheTexturePreviews)
{
    MappingDialog dialog;
    dialog.textureId = 3;
    run(dialog, [&](MappingDialog &d) {
        MappingParameters const &m = MappingControls::Params();
        for (int i = 0; i < 4; ++i)
            click(d, IDC_MAP_ROTATE_PLUS);
        // Four quarter turns make 360, which is stored as 0; one step back from 0 is then stored
        // as 270, not -90.
        EXPECT_EQ(m.rotation, 0);
        click(d, IDC_MAP_ROTATE_MINUS);
        EXPECT_EQ(m.rotation, 270);
        EXPECT_TRUE(d.mapping.PreviewNormal().HasBitmap());
        EXPECT_TRUE(d.mapping.PreviewAlpha().HasBitmap());
        // At a quarter turn the preview's left-right mirror is the texture's top-bottom one.
        click(d, IDC_MAP_FLIP_LR);
        // The parameter keeps the mirror the user chose. The swap of left-right and top-bottom
        // concerns just the flags of the preview pictures.
        EXPECT_TRUE(m.flipLR);
        EXPECT_FALSE(d.mapping.PreviewNormal().GetFlipLR());
        EXPECT_TRUE(d.mapping.PreviewNormal().GetFlipTB());
        EXPECT_TRUE(d.mapping.PreviewAlpha().GetFlipTB());
        click(d, IDC_MAP_ROTATE_PLUS);
        EXPECT_EQ(m.rotation, 0);
        // Back at rotation 0 the mirror returns to left-right in the picture, with no change to
        // m.flipLR in between.
        EXPECT_TRUE(d.mapping.PreviewNormal().GetFlipLR());
        EXPECT_FALSE(d.mapping.PreviewNormal().GetFlipTB());
        // Four turns forward, one back, one mirror and one more turn forward make seven clicks,
        // one apply for each.
        EXPECT_EQ(d.applies, 7);
    });
}

TEST_F(MappingGroup, WithoutATextureTheArrowsOnlyChangeTheirParameter)
{
    MappingDialog dialog;
    run(dialog, [&](MappingDialog &d) {
        // The texture ID is still -1 here, so the host hands out no picture; the parameters must
        // change all the same.
        click(d, IDC_MAP_FLIP_TB);
        click(d, IDC_MAP_ROTATE_PLUS);
        EXPECT_TRUE(MappingControls::Params().flipTB);
        EXPECT_EQ(MappingControls::Params().rotation, 90);
        EXPECT_FALSE(d.mapping.PreviewNormal().HasBitmap());
    });
}

TEST_F(MappingGroup, MaterialRecordShownAndStored)
{
    std::unique_ptr<kaxShape> shape(makeShape());
    Kernel kernel;
    // The box is given the kernel's address, so it is declared after the kernel and destroyed
    // before it.
    std::unique_ptr<kaxSimpleBox> box(new kaxSimpleBox(&kernel));
    kaxMaterial stored;
    MappingParameters written;
    written.mappingType = 3;
    written.position[2] = 1.0f;
    // Values away from 0 and 100 show that the edits and bars are filled from the record and not
    // left at the full range.
    written.U1 = 10, written.U2 = 90, written.V1 = 5, written.V2 = 95, written.startU = 0;
    written.rotation = 180;
    WriteMappingRecord(stored.TexInfo(), written);

    MappingDialog dialog;
    dialog.shape = shape.get();
    dialog.box = box.get();
    dialog.textureId = 4;
    run(dialog, [&](MappingDialog &d) {
        ASSERT_TRUE(d.mapping.LoadMappingFromMaterial(stored));
        // The tests call this after loading, because which controls are enabled depends on the
        // type just loaded.
        d.mapping.ShowTextureState();
        MappingParameters const &m = MappingControls::Params();
        EXPECT_EQ(m.mappingType, 3);
        EXPECT_EQ(m.rotation, 180);
        EXPECT_EQ(d.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_GETCURSEL), 3);
        EXPECT_EQ(text(d, IDC_MAP_U1), "10");
        EXPECT_EQ(text(d, IDC_MAP_V2), "95");
        EXPECT_EQ(text(d, IDC_MAP_POS_Z), "1");
        EXPECT_FLOAT_EQ(d.mapping.Preview().GetUEnd(), 90 * 0.01f);
        EXPECT_TRUE(enabled(d, IDC_MAP_FIT));
        // Type 3 disables the Z edits as in the table of the first test, although the loaded
        // position Z of 1 is still shown.
        EXPECT_FALSE(enabled(d, IDC_MAP_POS_Z));
        EXPECT_TRUE(d.mapping.PreviewNormal().HasBitmap());

        // Applying writes the record into another material and gives the square coordinates.
        kaxMaterial target;
        d.mapping.StoreMappingInMaterial(target);
        // One entry per value: type 1, position 3, size 3, ranges with start U 5, rotation and the
        // two mirrors 3, which makes 15.
        EXPECT_EQ(target.TexInfo().GetLength(), 15u);
        // Four corners of the square get coordinates. The triangle has material 1, not the edited
        // index 0, and gets none.
        EXPECT_EQ(shape->TexCoords().GetLength(), 4u);
    });
}

TEST_F(MappingGroup, MaterialWithoutTypeIsFittedAndShowsTheWholeRange)
{
    std::unique_ptr<kaxShape> shape(makeShape());
    Kernel kernel;
    std::unique_ptr<kaxSimpleBox> box(new kaxSimpleBox(&kernel));
    kaxMaterial stored;
    MappingParameters written;
    // This start must be dropped on loading, since a record without a type shows the whole range,
    // while the mirror set next must still be taken.
    written.U1 = 40;
    written.flipLR = true;
    WriteMappingRecord(stored.TexInfo(), written);
    stored.TexInfo().Remove(StrPtr("Type"));
    stored.TexInfo().Remove(StrPtr("Position\\Y")); // two of three: the group is not taken

    MappingDialog dialog;
    dialog.shape = shape.get();
    dialog.box = box.get();
    dialog.textureId = 4;
    run(dialog, [&](MappingDialog &d) {
        ASSERT_TRUE(d.mapping.LoadMappingFromMaterial(stored));
        MappingParameters const &m = MappingControls::Params();
        EXPECT_EQ(m.mappingType, 0);
        EXPECT_EQ(m.U1, 0u);
        EXPECT_TRUE(m.flipLR);
        // Fit for type 0 puts position and size to 0 when the shape has polygons of the material.
        EXPECT_FLOAT_EQ(m.size[0], 0.0f);
        EXPECT_EQ(text(d, IDC_MAP_U1), "0");
    });
}

TEST_F(MappingGroup, NoTextureOrSeveralTargetsDisableAndWriteNothing)
{
    std::unique_ptr<kaxShape> shape(makeShape());
    Kernel kernel;
    std::unique_ptr<kaxSimpleBox> box(new kaxSimpleBox(&kernel));
    for (bool several : {false, true}) {
        MappingDialog dialog;
        dialog.shape = shape.get();
        dialog.box = box.get();
        dialog.several = several;
        // With several targets a texture is present, so the controls can be disabled just because
        // of the number of targets; the other round has one target and no texture.
        dialog.textureId = several ? 5 : -1;
        run(dialog, [&](MappingDialog &d) {
            SCOPED_TRACE(several ? "several targets" : "no texture");
            kaxMaterial material;
            // Set to a real type first, so that the reset to 0 checked below can be told from a
            // value that was 0 already.
            MappingControls::Params().mappingType = 2;
            bool const goOn = d.mapping.LoadMappingFromMaterial(material);
            // The return value tells the caller whether to go on: a missing texture still allows
            // it, several targets do not.
            EXPECT_EQ(goOn, !several);
            d.mapping.ShowTextureState();
            EXPECT_FALSE(enabled(d, IDC_MAPPING_TYPE));
            EXPECT_FALSE(enabled(d, IDC_MAP_U1));
            EXPECT_EQ(MappingControls::Params().mappingType, 0);
            EXPECT_FALSE(d.mapping.PreviewNormal().HasBitmap());
            // Loading has put the type back to 0. It is set again so that the empty record below
            // is due to the missing texture or the several targets, not to type None.
            MappingControls::Params().mappingType = 2;
            d.mapping.StoreMappingInMaterial(material);
            EXPECT_EQ(material.TexInfo().GetLength(), 0u);
            EXPECT_EQ(shape->TexCoords().GetLength(), 0u);
        });
    }
}

TEST_F(MappingGroup, OpenedWithoutBoxShapeOrKernel)
{
    MappingDialog dialog;
    dialog.textureId = 2;
    run(dialog, [&](MappingDialog &d) {
        kaxMaterial material;
        EXPECT_TRUE(d.mapping.LoadMappingFromMaterial(material));
        // A null material is accepted as well and reported like an ordinary one.
        EXPECT_TRUE(d.mapping.LoadMappingFromMaterial(nullptr));
        d.mapping.ShowTextureState();
        d.mapping.EnablePreviews(false);
        EXPECT_FALSE(d.mapping.PreviewNormal().GetEnabled());
        EXPECT_FALSE(enabled(d, IDC_ALPHA_PREVIEW));
        choose(d, 4);
        click(d, IDC_MAP_FIT);
        d.mapping.StoreMappingInMaterial(material);
        // Texture and type are both set by now, yet without box and shape nothing is written.
        EXPECT_EQ(material.TexInfo().GetLength(), 0u);
        // The dialog is still open, so the group goes on receiving messages through WindowProc
        // after this clean-up and has to cope with them.
        d.mapping.OnDestroy();
    });
}

TEST(TurnedTexture, QuarterTurnsKeepTheFrame)
{
    // Width and height differ on purpose: a quarter turn that swapped them would give 32 x 64 and
    // fail the size checks.
    auto image = texture(64, 32);
    for (int rotation : {0, 90, 180, 270}) {
        auto turned = TurnTexture(*image, rotation);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->X(), 64);
        EXPECT_EQ(turned->Y(), 32);
    }
    // No turn is the picture itself.
    auto same = TurnTexture(*image, 0);
    // Steps of 7 and 9 sample rows and columns across the picture, and whole pixels of four bytes
    // are compared.
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 64; x += 9)
            EXPECT_EQ(std::memcmp(same->Data() + y * same->DataX() + x * 4, image->Data() + y * image->DataX() + x * 4, 4),
                      0);
    // A half turn takes the pixel across the centre: (10, 5) from (64 - 10 - 1, 32 - 5 - 1) give
    // or take the truncation toward the centre.
    auto half = TurnTexture(*image, 180);
    // The red byte holds the column and the green byte the row a pixel came from, so p[2] and p[1]
    // name the source point directly.
    unsigned char const *p = half->Data() + 5 * half->DataX() + 10 * 4;
    EXPECT_NEAR(p[2], 53, 1);
    EXPECT_NEAR(p[1], 26, 1);
    auto grey = std::make_unique<kaxPrivateBitmap>();
    grey->Allocate(4, 4, 24);
    // Turning takes pictures of 32 bits per pixel; this one has 24 and gives an empty result
    // instead of a picture.
    EXPECT_FALSE(TurnTexture(*grey, 90));
}

TEST_F(MappingGroup, ArrowPicturesAndTheirMaskAreRegistered)
{
    MappingDialog dialog; // the group carries the pictures into the program
    HBITMAP image = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_MAPPING_ARROWS));
    HBITMAP mask = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_MAPPING_ARROWS_MASK));
    ASSERT_TRUE(image);
    ASSERT_TRUE(mask);
    BITMAP bm{};
    ::GetObjectA(image, sizeof bm, &bm);
    // Eight square cells of 18 pixels lie side by side, with the grey twin of a picture four cells
    // to the right of it.
    EXPECT_EQ(bm.bmWidth, 8 * 18);
    EXPECT_EQ(bm.bmHeight, 18);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // The former bitmap is kept to be selected back at the end, because a bitmap should not be
    // deleted while it is selected into a context.
    HGDIOBJ old = ::SelectObject(dc, image);
    // The left-right arrow's shaft in cell 0, black, and its grey twin in cell 4.
    EXPECT_EQ(::GetPixel(dc, 8, 8), RGB(0, 0, 0));
    // Cell 4 starts at x = 72, so this reads x = 80, the same place within the cell as the black
    // pixel above.
    EXPECT_EQ(::GetPixel(dc, 4 * 18 + 8, 8), RGB(128, 128, 128));
    ::SelectObject(dc, mask);
    // In the mask, black marks the arrow's own pixels and white the background around them, as at
    // the corner checked next.
    EXPECT_EQ(::GetPixel(dc, 8, 8), RGB(0, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(255, 255, 255));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(image);
    ::DeleteObject(mask);
}
