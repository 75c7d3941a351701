// The material dialog on real windows: opened for the focus box or the selection, driven by
// simulated input, closed by Apply and Close; what reaches the shapes is read back from them.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ColorDlg.h"
#include "EditorSettings.h"
#include "MappingControls.h"
#include "MappingRes.h"
#include "MaterialDialogRes.h"
#include "TexCoordGen.h"
#include "afxdlgs.h"
#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxTestFolder.h"
#include "kaxTextureData.h"
#include "kaxUiToolkit.h"
#include "kaxWin32CoreKernel.h"
#include "material_test_support.h"

namespace {

class TestApp : public CWinApp {};
TestApp theApp;

// Message boxes answered with OK; their texts kept.
class AnsweringToolkit : public kaxui::Toolkit {
public:
    std::vector<std::string> texts;
    int messageBox(wxWindow *, std::string const &text, std::string const &, long, char const *const *) override
    {
        texts.push_back(text);
        return wxID_OK;
    }
};

using materialtest::Sample;

int Red(kaxShape const &s, unsigned i)
{
    return static_cast<int>(RoundScaled(s.Materials()[i].GetColor().GetR(), 255));
}

class MaterialDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        static char prog[] = "MaterialDialogTests";
        static char *argv[] = {prog, nullptr};
        ASSERT_TRUE(AfxWinInit(1, argv));
        before = kaxui::setToolkit(&answers);
        GetEditorSettings() = EditorSettings();
        for (auto &b : boxes) {
            b = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
            b->SetShape(Sample(2));
        }
        kernel.RefPickManager().SetPickMode(KAX_PICK_BOX);
    }
    void TearDown() override
    {
        kaxui::setToolkit(before);
        AfxSetDialogHook(nullptr);
        AfxSetFileDialogAnswer(nullptr);
        kernel.SetFocus(nullptr);
        kernel.RefSelectManager().DeselectAll();
        for (auto *b : boxes)
            b->Destroy();
    }
    kaxShape &Shape(int i) { return *boxes[i]->RefShape(); }

    // Opens the dialog as the editor's view does and runs `body` on it once it is shown; the body
    // ends it (Close unless it did so itself).
    INT_PTR Open(bool focusBox, std::function<void(CColorDlg &)> const &body, kaxCoreKernel *k = nullptr)
    {
        bool shown = false;
        AfxSetDialogHook([&](CDialog &d) {
            auto *material = dynamic_cast<CColorDlg *>(&d);
            if (!material) {
                // A dialog the material dialog opened (the colour picker).
                if (picker)
                    picker(d);
                else
                    d.EndDialog(IDCANCEL);
                return;
            }
            shown = true;
            auto &dialog = *material;
            ended = false;
            body(dialog);
            if (!ended)
                Click(d, IDC_MATERIAL_CLOSE);
        });
        CColorDlg dialog(nullptr, focusBox);
        CColorDlg::SetKernel(k ? k : &kernel);
        INT_PTR const result = dialog.DoModal();
        EXPECT_TRUE(shown);
        return result;
    }
    static void Click(CDialog &d, int id)
    {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->m_hWnd));
    }
    // Types into an edit and leaves it.
    static void Type(CDialog &d, int id, char const *text)
    {
        d.SetDlgItemText(id, text);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->m_hWnd));
    }
    static std::string Text(CDialog &d, int id)
    {
        CString s;
        d.GetDlgItemText(id, s);
        return s.str();
    }
    static std::vector<int> Selected(CColorDlg &d)
    {
        std::vector<int> rows;
        for (int r = d.List().GetNextItem(-1, LVNI_SELECTED); r >= 0; r = d.List().GetNextItem(r, LVNI_SELECTED))
            rows.push_back(r);
        return rows;
    }
    static bool Enabled(CDialog &d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // A click on a list row as the list reports it (keys: LVKF_CONTROL, LVKF_SHIFT).
    static void ClickRow(CColorDlg &d, int row, UINT keys = 0, bool onCheck = false)
    {
        CRect r;
        if (row >= 0) {
            d.List().GetItemRect(row, &r, onCheck ? LVIR_BOUNDS : LVIR_LABEL);
        } else {
            // Just below the last row.
            d.List().GetItemRect(d.List().GetItemCount() - 1, &r, LVIR_BOUNDS);
            r.top = r.bottom + 2;
            r.bottom = r.top;
            CRect client;
            d.List().GetClientRect(&client);
            EXPECT_LT(r.top, client.bottom) << "the list has no room below its rows";
        }
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = d.List().m_hWnd;
        click.hdr.idFrom = IDC_MATERIAL_LIST;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        click.ptAction = CPoint(onCheck ? r.left + 6 : r.left + r.Width() / 2, r.top + r.Height() / 2);
        click.uKeyFlags = keys;
        d.SendMessage(WM_NOTIFY, IDC_MATERIAL_LIST, reinterpret_cast<LPARAM>(&click));
    }

    kaxWin32CoreKernel kernel;
    kaxSimpleBox *boxes[2] = {};
    // Set by a body that ended the dialog itself.
    bool ended = false;
    // Answers the colour picker when the material dialog opens it.
    std::function<void(CDialog &)> picker;
    AnsweringToolkit answers;
    kaxui::Toolkit *before = nullptr;
};

TEST_F(MaterialDialog, ApplyWritesTheFocusBoxMaterialAndCloseKeepsIt)
{
    kernel.SetFocusElement(kaxPickElement(boxes[0]));
    Open(true, [&](CColorDlg &d) {
        EXPECT_EQ(d.EditMode(), 0);
        ASSERT_EQ(d.List().GetItemCount(), 4);
        EXPECT_EQ(Selected(d), std::vector<int>{2}); // the main material is shown
        EXPECT_EQ(Text(d, IDC_EDIT_RED), "20");
        EXPECT_EQ(Text(d, IDC_EDIT_GREEN), "128");
        EXPECT_EQ(Text(d, IDC_EDIT_OPACITY), "100");
        EXPECT_EQ(d.List().GetItemText(2, 1).str(), " 20");
        Type(d, IDC_EDIT_RED, "200");
        d.SendMessage(RICHSLIDER_MOVED, IDC_SLIDER_OPACITY, 40);
        d.SendMessage(RICHSLIDER_MOVED, IDC_SLIDER_EMISSION, 40);
        d.SendMessage(RICHSLIDER_MOVED, IDC_SLIDER_SHININESS, 100);
        EXPECT_EQ(Text(d, IDC_EDIT_OPACITY), "40");
        EXPECT_EQ(Red(Shape(0), 2), 20); // nothing is written before Apply
        Click(d, IDC_MATERIAL_APPLY);
        EXPECT_EQ(d.List().GetItemText(2, 1).str(), "200");
        EXPECT_EQ(d.List().GetColor(2), RGB(200, 128, 0));
    });
    kaxMaterial const &m = Shape(0).Materials()[2];
    EXPECT_EQ(Red(Shape(0), 2), 200);
    EXPECT_FLOAT_EQ(m.GetColor().GetA(), 0.4f);
    EXPECT_FLOAT_EQ(m.GetShininess(), 128.0f);
    EXPECT_NEAR(m.GetEmission().GetA(), 0.4f, 1e-6);
    EXPECT_EQ(Red(Shape(0), 1), 10);
    EXPECT_EQ(Red(Shape(1), 2), 20); // the other box is not edited

    // Changes not applied are gone with Close.
    Open(true, [&](CColorDlg &d) {
        Type(d, IDC_EDIT_RED, "7");
        d.SendMessage(RICHSLIDER_MOVED, IDC_SLIDER_GREEN, 3);
    });
    EXPECT_EQ(Red(Shape(0), 2), 200);
}

TEST_F(MaterialDialog, PickedPartsSwitchToTheSelectedMaterial)
{
    struct {
        KAX_DRAWMODE mode;
        kaxPickElement element;
    } const cases[] = {
        {KAX_PICK_FACE, kaxPickElement(nullptr, 0)},
        {KAX_PICK_LINE, kaxPickElement(nullptr, 0, 0, 1)},
        {KAX_PICK_POINT, kaxPickElement(nullptr, 1, 4)},
    };
    for (auto const &c : cases) {
        kaxPickElement element = c.element;
        element.SetBox(boxes[0]);
        kernel.RefPickManager().SetPickMode(c.mode);
        kernel.SetFocusElement(element);
        bool textureShown = false;
        Open(true, [&](CColorDlg &d) {
            textureShown = d.GetDlgItem(IDC_PREVIEW_NORMAL)->IsWindowVisible() != FALSE;
            // Without the texture section the buttons come up under the colour section.
            CRect apply, group;
            d.GetDlgItem(IDC_MATERIAL_APPLY)->GetWindowRect(&apply);
            d.GetDlgItem(IDC_TEXTURE_GROUP)->GetWindowRect(&group);
            EXPECT_EQ(apply.top < group.top + 40, !textureShown) << c.mode;
            d.List().SelectItem(3, false);
            ClickRow(d, 3);
            Type(d, IDC_EDIT_BLUE, "99");
            Click(d, IDC_MATERIAL_APPLY);
        });
        kaxShape const &s = Shape(0);
        EXPECT_NEAR(s.Materials()[3].GetColor().GetB(), 99 / 255.0f, 1e-6) << c.mode;
        EXPECT_EQ(textureShown, c.mode == KAX_PICK_FACE) << c.mode; // no texture for edges and vertices
        if (c.mode == KAX_PICK_FACE)
            EXPECT_EQ(s.DrawObjects()[0]->GetMaterialID(), 3u);
        else if (c.mode == KAX_PICK_LINE)
            EXPECT_EQ(s.Vertices()[0].GetMaterialID() + s.Vertices()[1].GetMaterialID(), 6u);
        else
            EXPECT_EQ(s.Vertices()[4].GetMaterialID(), 3u);
    }
}

TEST_F(MaterialDialog, SeveralBoxesGetOneNewMaterialEach)
{
    kernel.RefPickManager().SetPickMode(KAX_PICK_FACE);
    for (auto const &e : {kaxPickElement(boxes[0], 0), kaxPickElement(boxes[1], 1), kaxPickElement(boxes[0], 1)})
        kernel.RefSelectManager().Select(e);
    Open(false, [&](CColorDlg &d) {
        EXPECT_EQ(d.EditMode(), 2);
        EXPECT_EQ(d.List().GetItemCount(), 0);
        EXPECT_FALSE(Enabled(d, IDC_MATERIAL_ADD));
        EXPECT_FALSE(Enabled(d, IDC_MATERIAL_LIST));
        Type(d, IDC_EDIT_RED, "123");
        Click(d, IDC_MATERIAL_APPLY);
    });
    for (int b = 0; b < 2; ++b) {
        ASSERT_EQ(Shape(b).Materials().GetLength(), 5u);
        EXPECT_EQ(Red(Shape(b), 4), 123);
    }
    EXPECT_EQ(Shape(0).DrawObjects()[0]->GetMaterialID(), 4u);
    EXPECT_EQ(Shape(0).DrawObjects()[1]->GetMaterialID(), 4u);
    EXPECT_EQ(Shape(1).DrawObjects()[1]->GetMaterialID(), 4u);
    EXPECT_EQ(Shape(1).DrawObjects()[0]->GetMaterialID(), 1u);
}

TEST_F(MaterialDialog, AddAndDeleteWithTheirRefusals)
{
    kernel.SetFocusElement(kaxPickElement(boxes[0]));
    Shape(0).DrawObjects()[0]->SetMaterialID(kaxShape::kNone); // material 1 is free now
    Shape(0).SetDefaultMaterial(3);
    Shape(0).DrawObjects()[1]->SetMaterialID(kaxShape::kNone);
    Open(true, [&](CColorDlg &d) {
        // Two rows selected turn the texture buttons off; the added row, selected alone, has them.
        d.List().SelectItem(1, false);
        d.List().SelectItem(2, true);
        ASSERT_FALSE(Enabled(d, IDC_TEXTURE_LOAD_NORMAL));
        Click(d, IDC_MATERIAL_ADD);
        EXPECT_EQ(d.List().GetItemCount(), 5);
        EXPECT_EQ(Selected(d), std::vector<int>{4});
        EXPECT_TRUE(Enabled(d, IDC_TEXTURE_LOAD_NORMAL));
        EXPECT_TRUE(Enabled(d, IDC_TEXTURE_DELETE_ALPHA));
        EXPECT_EQ(Text(d, IDC_EDIT_RED), "0");
        EXPECT_EQ(Shape(0).Materials().GetLength(), 5u); // added at once
        EXPECT_TRUE(Enabled(d, IDC_MATERIAL_DELETE));

        // Rows 1 and 3 where 3 is the main material: 1 goes, the refusal is told, main 3 becomes 2.
        d.List().SelectItem(1, false);
        d.List().SelectItem(3, true);
        answers.texts.clear();
        Click(d, IDC_MATERIAL_DELETE);
        EXPECT_EQ(answers.texts, std::vector<std::string>{"Default Material를 삭제할 수 없습니다."});
        EXPECT_EQ(Shape(0).Materials().GetLength(), 4u);
        EXPECT_EQ(Shape(0).GetDefaultMaterial(), 2u);
        EXPECT_EQ(d.List().GetItemCount(), 4);
        EXPECT_EQ(Red(Shape(0), 1), 20);

        // A material in use and the main one: both refusals, each told once, nothing deleted.
        d.List().SelectItem(1, false); // material 2, used by vertex 5
        d.List().SelectItem(2, true);
        answers.texts.clear();
        Click(d, IDC_MATERIAL_DELETE);
        EXPECT_EQ(answers.texts.size(), 2u);
        EXPECT_EQ(Shape(0).Materials().GetLength(), 4u);

        // Deleting row 3 alone selects row 2.
        d.List().SelectItem(3, false);
        answers.texts.clear();
        Click(d, IDC_MATERIAL_DELETE);
        EXPECT_TRUE(answers.texts.empty());
        EXPECT_EQ(Shape(0).Materials().GetLength(), 3u);
        EXPECT_EQ(Selected(d), std::vector<int>{2});
    });
}

TEST_F(MaterialDialog, ListClicksFollowCtrlAndShift)
{
    kernel.SetFocusElement(kaxPickElement(boxes[0]));
    AppendNewMaterial(Shape(0)); // rows 0..4
    Open(true, [&](CColorDlg &d) {
        d.List().SelectItem(1, false);
        ClickRow(d, 1);
        EXPECT_EQ(d.Anchor(), 1);
        EXPECT_EQ(Text(d, IDC_EDIT_RED), "10");
        // Shift from row 1 to row 4 records 1, 2, 3, 4; the latest is 4.
        ClickRow(d, 4, LVKF_SHIFT);
        EXPECT_EQ(d.List().RecordCount(), 4);
        EXPECT_EQ(d.List().RecordedAt(3), 4);
        // ... and from 4 back to 1 records 4, 3, 2, 1.
        ClickRow(d, 1, LVKF_SHIFT);
        EXPECT_EQ(d.List().RecordedAt(0), 4);
        EXPECT_EQ(d.List().RecordedAt(3), 1);

        // A Ctrl-click beside the rows changes nothing.
        d.List().SelectItem(2, false);
        ClickRow(d, 2);
        std::vector<int> const before = Selected(d);
        int const recorded = d.List().RecordCount();
        ClickRow(d, -1, LVKF_CONTROL);
        EXPECT_EQ(Selected(d), before);
        EXPECT_EQ(d.List().RecordCount(), recorded);
        EXPECT_EQ(d.Anchor(), 2);
        // When the arrow keys have moved the selection since, the click beside the rows selects the
        // latest recorded row again beside it and takes that row: it is shown, and with two rows
        // selected the texture buttons are off.
        d.List().SelectItem(3, false);
        ASSERT_EQ(Text(d, IDC_EDIT_RED), "30");
        ClickRow(d, -1, LVKF_CONTROL);
        EXPECT_EQ(Selected(d), (std::vector<int>{2, 3}));
        EXPECT_EQ(Text(d, IDC_EDIT_RED), "20");
        EXPECT_EQ(d.Anchor(), 2);
        EXPECT_FALSE(Enabled(d, IDC_TEXTURE_LOAD_NORMAL));

        // A click on the check box makes the row the main material.
        ClickRow(d, 4, 0, true);
        EXPECT_EQ(Shape(0).GetDefaultMaterial(), 4u);
        EXPECT_EQ(Selected(d), std::vector<int>{4});
        EXPECT_EQ(d.List().GetItemState(4, LVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));
        EXPECT_EQ(d.List().GetItemState(2, LVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(1)));
        EXPECT_FALSE(Enabled(d, IDC_MATERIAL_DELETE)); // the main material cannot go
    });
}

TEST_F(MaterialDialog, NoKernelNoFocusBoxAndNoShapeChangeNothing)
{
    // Without a kernel the dialog opens with its layout's values and does nothing.
    CColorDlg::s_pKernel = nullptr;
    AfxSetDialogHook([&](CDialog &d) {
        Click(d, IDC_MATERIAL_ADD);
        Click(d, IDC_MATERIAL_APPLY);
        Click(d, IDC_MATERIAL_DELETE);
        ClickRow(static_cast<CColorDlg &>(d), 0);
        Click(d, IDC_MATERIAL_CLOSE);
    });
    {
        CColorDlg dialog(nullptr, true);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // The focus flag without a focus box: an empty list, and Add finds no box.
    Open(true, [&](CColorDlg &d) {
        EXPECT_EQ(d.List().GetItemCount(), 0);
        Click(d, IDC_MATERIAL_ADD);
        Click(d, IDC_MATERIAL_APPLY);
        EXPECT_EQ(d.List().GetItemCount(), 0);
    });
    // A box without a shape.
    kaxSimpleBox *bare = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
    kernel.SetFocusElement(kaxPickElement(bare));
    Open(true, [&](CColorDlg &d) {
        Click(d, IDC_MATERIAL_ADD);
        Click(d, IDC_MATERIAL_DELETE);
        Click(d, IDC_MATERIAL_APPLY);
        EXPECT_EQ(d.List().GetItemCount(), 0);
    });
    // A shape without materials: nothing to show; Add gives it its first.
    bare->SetShape(new kaxShape());
    Open(true, [&](CColorDlg &d) {
        EXPECT_EQ(d.List().GetItemCount(), 0);
        Click(d, IDC_MATERIAL_APPLY);
        Click(d, IDC_MATERIAL_ADD);
        EXPECT_EQ(d.List().GetItemCount(), 1);
    });
    EXPECT_EQ(bare->RefShape()->Materials().GetLength(), 1u);
    kernel.SetFocus(nullptr);
    bare->Destroy();
    EXPECT_EQ(Shape(0).Materials().GetLength(), 4u);
}

TEST_F(MaterialDialog, ApplyImmediatelyWritesOnCommitAndIsRemembered)
{
    kernel.SetFocusElement(kaxPickElement(boxes[0]));
    Open(true, [&](CColorDlg &d) {
        EXPECT_TRUE(Enabled(d, IDC_MATERIAL_APPLY));
        d.CheckDlgButton(IDC_APPLY_IMMEDIATELY, BST_CHECKED);
        Click(d, IDC_APPLY_IMMEDIATELY);
        EXPECT_FALSE(Enabled(d, IDC_MATERIAL_APPLY));
        // A drag changes the controls; the release applies.
        d.SendMessage(RICHSLIDER_MOVED, IDC_SLIDER_RED, 77);
        EXPECT_EQ(Red(Shape(0), 2), 20);
        d.SendMessage(RICHSLIDER_RELEASED, 0, 0);
        EXPECT_EQ(Red(Shape(0), 2), 77);
        // A committed edit applies at once.
        Type(d, IDC_EDIT_RED, "88");
        EXPECT_EQ(Red(Shape(0), 2), 88);
    });
    EXPECT_TRUE(GetEditorSettings().applyImmediately);

    // Still ticked in the next dialog. A swatch click commits the typed red (applied before the
    // picker shows) and applies the picked colour after it.
    int redInPicker = -1;
    picker = [&](CDialog &p) {
        redInPicker = Red(Shape(0), 2);
        Type(p, 1087, "10");
        Type(p, 1088, "20");
        Click(p, IDOK);
    };
    Open(true, [&](CColorDlg &d) {
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_APPLY_IMMEDIATELY), 1u);
        d.SetDlgItemText(IDC_EDIT_RED, "50");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SWATCH_COLOR, STN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_SWATCH_COLOR)->m_hWnd));
        EXPECT_EQ(Text(d, IDC_EDIT_RED), "10");
        EXPECT_EQ(Text(d, IDC_EDIT_GREEN), "20");
    });
    EXPECT_EQ(redInPicker, 50);
    EXPECT_EQ(Red(Shape(0), 2), 10);
    EXPECT_NEAR(Shape(0).Materials()[2].GetColor().GetG(), 20 / 255.0f, 1e-6);

    // Opening the dialog with the box ticked writes nothing, not even for several boxes.
    kernel.SetFocus(nullptr);
    kernel.RefPickManager().SetPickMode(KAX_PICK_FACE);
    kernel.RefSelectManager().Select(kaxPickElement(boxes[0], 0));
    kernel.RefSelectManager().Select(kaxPickElement(boxes[1], 0));
    Open(false, [&](CColorDlg &d) {
        EXPECT_EQ(d.EditMode(), 2);
        EXPECT_FALSE(Enabled(d, IDC_MATERIAL_APPLY));
    });
    EXPECT_EQ(Shape(0).Materials().GetLength(), 4u);
    EXPECT_EQ(Shape(1).Materials().GetLength(), 4u);
}

// A 24-bit BMP of w x h in one colour.
std::string Bmp(int w, int h, unsigned char b, unsigned char g, unsigned char r)
{
    return materialtest::Bmp(w, h, [=](int, int) { return std::array<unsigned char, 3>{b, g, r}; });
}

class MaterialTextures : public MaterialDialog {
protected:
    void SetUp() override
    {
        MaterialDialog::SetUp();
        ASSERT_TRUE(materialtest::UseStagedImageLibrary());
        folder = kaxtest::TestPath("");
        temp = folder + "/temp";
        std::filesystem::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
        image = folder + "/red.bmp";
        std::ofstream(image, std::ios::binary) << Bmp(100, 60, 0, 0, 255);
        grey = folder + "/grey.bmp";
        std::ofstream(grey, std::ios::binary) << Bmp(30, 30, 90, 90, 90);
        kernel.SetFocusElement(kaxPickElement(boxes[0]));
    }
    void Answer(std::string const &path)
    {
        AfxSetFileDialogAnswer([path](CFileDialog &, std::string &chosen, int &filter) {
            chosen = path;
            filter = 1;
            return true;
        });
    }
    unsigned TempFiles() const
    {
        unsigned n = 0;
        for (auto const &e : std::filesystem::directory_iterator(temp))
            n += e.path().filename().string().rfind("SXT", 0) == 0;
        return n;
    }
    kaxTextureManager &Textures() { return kernel.RefTextureManager(); }
    std::string folder, temp, image, grey;
};

TEST_F(MaterialTextures, LoadedTextureReachesTheMaterialOnApply)
{
    Answer(image);
    Open(true, [&](CColorDlg &d) {
        Click(d, IDC_TEXTURE_LOAD_NORMAL);
        ASSERT_NE(CColorDlg::s_nTextureID, -1);
        kaxTextureData const *t = Textures().TexDataAt(static_cast<unsigned>(CColorDlg::s_nTextureID));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->X(), 128);
        EXPECT_EQ(t->Y(), 64);
        EXPECT_EQ(t->Data()[0], 255); // red first in the texture
        EXPECT_EQ(t->Data()[2], 0);
        EXPECT_EQ(t->RefTextureFormat(), StrPtr("BMP"));
        EXPECT_EQ(TempFiles(), 1u);
        EXPECT_EQ(Shape(0).Materials()[2].GetTextureID(), kaxShape::kNone);
        // The same file again: registered under its name with "$".
        Click(d, IDC_TEXTURE_LOAD_NORMAL);
        EXPECT_EQ(Textures().GetTextureName(static_cast<unsigned>(CColorDlg::s_nTextureID)),
                  StrPtr((image + "$").c_str()));
        EXPECT_EQ(TempFiles(), 1u); // the first, unapplied copy went with its texture
        Click(d, IDC_MATERIAL_APPLY);
        EXPECT_TRUE(d.TempCopy().StrLen() == 0);
    });
    unsigned const id = Shape(0).Materials()[2].GetTextureID();
    ASSERT_NE(id, kaxShape::kNone);
    EXPECT_NE(Textures().TexDataAt(id), nullptr);
    EXPECT_EQ(TempFiles(), 1u); // the applied texture keeps its copy
}

// A texture loaded where the material had none shows on the polygons at once: with the cube
// mapping where they have no texture coordinates, with their own coordinates ("none") where they do.
TEST_F(MaterialTextures, ALoadedTextureShowsAtOnceOnThePolygonsOfTheMaterial)
{
    for (bool const ownCoordinates : {false, true}) {
        SCOPED_TRACE(ownCoordinates);
        boxes[0]->SetShape(Sample(1)); // the box's material 1 is the one of triangle (0 1 2)
        kaxShape &shape = Shape(0);
        if (ownCoordinates) {
            shape.TexCoords().Append(kadPoint(0.25f, 0.75f));
            for (unsigned i = 0; i < 3; ++i)
                shape.Vertices()[i].SetTexCoordID(0);
        }
        unsigned const vertices = shape.Vertices().GetLength();
        Answer(image);
        Open(true, [&](CColorDlg &d) {
            Click(d, IDC_TEXTURE_LOAD_NORMAL);
            ASSERT_NE(CColorDlg::s_nTextureID, -1);
            int const type = ownCoordinates ? 0 : 4;
            EXPECT_EQ(MappingControls::Params().mappingType, type);
            EXPECT_EQ(d.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_GETCURSEL), LRESULT(type));
            EXPECT_EQ(Enabled(d, IDC_MAP_FIT), !ownCoordinates);
            Click(d, IDC_MATERIAL_APPLY);
        });
        EXPECT_EQ(shape.Materials()[1].GetTextureID() != kaxShape::kNone, true);
        EXPECT_TRUE(MaterialPolygonsHaveTexCoords(1, shape));
        if (ownCoordinates) {
            EXPECT_EQ(shape.Vertices().GetLength(), vertices) << "the shape is left as it is";
            EXPECT_EQ(shape.TexCoords().GetLength(), 1u);
        } else {
            EXPECT_EQ(shape.TexCoords().GetLength(), 3u) << "a coordinate for each corner";
        }
    }
}

TEST_F(MaterialTextures, CloseWithoutApplyLeavesTheMaterialAlone)
{
    Answer(image);
    unsigned registered = 0;
    Open(true, [&](CColorDlg &d) {
        Click(d, IDC_TEXTURE_LOAD_NORMAL);
        registered = static_cast<unsigned>(CColorDlg::s_nTextureID);
        EXPECT_EQ(TempFiles(), 1u);
    });
    EXPECT_EQ(Shape(0).Materials()[2].GetTextureID(), kaxShape::kNone);
    EXPECT_EQ(Textures().TexDataAt(registered), nullptr); // its only lock went with the dialog
    EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(MaterialTextures, TransparencyAloneGivesWhiteWithGreyAlpha)
{
    Answer(grey);
    Open(true, [&](CColorDlg &d) {
        Click(d, IDC_TEXTURE_LOAD_ALPHA);
        ASSERT_NE(CColorDlg::s_nTextureID, -1);
        kaxTextureData const *t = Textures().TexDataAt(static_cast<unsigned>(CColorDlg::s_nTextureID));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->X(), 32);
        EXPECT_EQ(t->Data()[0], 255);
        EXPECT_EQ(t->Data()[3], 90);
        EXPECT_TRUE(t->IsHoldingAlphaImage());
        EXPECT_FALSE(t->IsHoldingNormalImage());
        EXPECT_EQ(TempFiles(), 0u); // no copy stands for a transparency
        // Taking the transparency away again: an opaque, unnamed texture.
        Click(d, IDC_TEXTURE_DELETE_ALPHA);
        t = Textures().TexDataAt(static_cast<unsigned>(CColorDlg::s_nTextureID));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Data()[3], 255);
        EXPECT_EQ(Textures().GetTextureName(static_cast<unsigned>(CColorDlg::s_nTextureID)), StrPtr("$"));
        Click(d, IDC_TEXTURE_DELETE_NORMAL);
        EXPECT_EQ(CColorDlg::s_nTextureID, -1);
        Click(d, IDC_MATERIAL_APPLY);
    });
    EXPECT_EQ(Shape(0).Materials()[2].GetTextureID(), kaxShape::kNone);
}

TEST_F(MaterialTextures, UndecodableFileIsToldAndChangesNothing)
{
    std::string const junk = folder + "/junk.bmp";
    std::ofstream(junk, std::ios::binary) << "not an image";
    Answer(junk);
    Open(true, [&](CColorDlg &d) {
        Click(d, IDC_TEXTURE_LOAD_NORMAL);
        EXPECT_EQ(CColorDlg::s_nTextureID, -1);
    });
    EXPECT_EQ(answers.texts, std::vector<std::string>{"파일 읽어오기를 실패했습니다.(Error Code : sxfile001)"});
    EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(MaterialTextures, OnlyTheDialogsOwnCopiesAreDeleted)
{
    // Materials 1 and 2 share a texture whose file the dialog did not make.
    std::string const theirs = temp + "/SXTtheirs.tmp";
    std::ofstream(theirs, std::ios::binary) << Bmp(4, 4, 1, 2, 3);
    auto *shared = new kaxTextureData();
    unsigned char pixel[4 * 4 * 4] = {};
    shared->SetBitmap(4, 4, 32, pixel);
    shared->SetTmpName(StrPtr(theirs.c_str()));
    unsigned const id = Textures().AddTexture(StrPtr("shared"), shared);
    ASSERT_NE(id, kaxShape::kNone);
    Shape(0).Materials()[1].SetTextureID(id);
    Shape(0).Materials()[2].SetTextureID(id);
    Textures().Unlock(id); // the materials hold it now

    Answer(image);
    Open(true, [&](CColorDlg &d) {
        EXPECT_EQ(CColorDlg::s_nTextureID, static_cast<int>(id));
        Click(d, IDC_TEXTURE_LOAD_NORMAL);
        EXPECT_EQ(d.PendingDelete(), StrPtr(theirs.c_str()));
        Click(d, IDC_MATERIAL_APPLY);
    });
    EXPECT_NE(Shape(0).Materials()[2].GetTextureID(), id);
    EXPECT_EQ(Shape(0).Materials()[1].GetTextureID(), id);
    EXPECT_NE(Textures().TexDataAt(id), nullptr);
    EXPECT_TRUE(std::filesystem::exists(theirs)); // material 1's texture keeps its file
}

TEST_F(MaterialTextures, RegistrationTriesAreBounded)
{
    // Every name the retries could reach is taken by other data.
    std::string name = image;
    for (int i = 0; i < 70; ++i, name += "$") {
        auto *other = new kaxTextureData();
        unsigned char pixel[4] = {};
        other->SetBitmap(1, 1, 32, pixel);
        ASSERT_NE(Textures().AddTexture(StrPtr(name.c_str()), other), kaxShape::kNone);
    }
    unsigned const before = Textures().LengthTextureArray();
    Answer(image);
    Open(true, [&](CColorDlg &d) {
        Click(d, IDC_TEXTURE_LOAD_NORMAL);
        EXPECT_EQ(CColorDlg::s_nTextureID, -1);
        EXPECT_TRUE(d.TempCopy().StrLen() == 0);
    });
    EXPECT_EQ(Textures().LengthTextureArray(), before);
    EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(MaterialTextures, EveryWayOutGivesTheTextureLockBack)
{
    Answer(image);
    struct {
        char const *how;
        std::function<void(CColorDlg &)> end;
    } const ways[] = {
        {"close", [](CColorDlg &) {}},
        {"end", [this](CColorDlg &d) { d.EndDialog(IDOK), ended = true; }},
        {"escape", [this](CColorDlg &d) { d.SendMessage(WM_COMMAND, IDCANCEL), ended = true; }},
    };
    for (auto const &way : ways) {
        unsigned loaded = kaxShape::kNone;
        Open(true, [&](CColorDlg &d) {
            Click(d, IDC_TEXTURE_LOAD_NORMAL);
            loaded = static_cast<unsigned>(CColorDlg::s_nTextureID);
            Click(d, IDC_TEXTURE_LOAD_NORMAL); // replaces the first: its lock goes at once
            EXPECT_EQ(Textures().TexDataAt(loaded), nullptr) << way.how;
            loaded = static_cast<unsigned>(CColorDlg::s_nTextureID);
            way.end(d);
        });
        EXPECT_EQ(Textures().TexDataAt(loaded), nullptr) << way.how;
        EXPECT_EQ(TempFiles(), 0u) << way.how;
    }
}

} // namespace
