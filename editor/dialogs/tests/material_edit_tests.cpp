// The material dialog's work on shapes: values shown and written back, the material shown for a
// picked element, deleting with its refusals, and writing into the edited boxes' materials.
#include <gtest/gtest.h>

#include "MaterialEdit.h"
#include "material_test_support.h"
#include "kaxMaterial.h"
#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxWin32CoreKernel.h"

namespace {

using materialtest::Sample;

int Red(kaxShape const &s, unsigned i)
{
    return static_cast<int>(RoundScaled(s.Materials()[i].GetColor().GetR(), 255));
}

TEST(MaterialValues, RoundScaledDecidesOnTheFirstDecimal)
{
    struct {
        double a, b;
        int expected;
    } const cases[] = {
        {0.5f, 255, 128},     // half goes up
        {0.4999f, 255, 127},  // 1274.745: first decimal 4
        {0.0, 255, 0},        {1.0, 255, 255}, {0.25, 100, 25},
        {0.125, 100, 13},     // 12.5 up
        {0.0078125 * 64, 100, 50},
    };
    for (auto const &c : cases)
        EXPECT_EQ(static_cast<int>(RoundScaled(c.a, c.b)), c.expected) << c.a << " * " << c.b;
}

TEST(MaterialValues, LoadAndStoreKeepTheDialogScales)
{
    kaxMaterial m(kadColor(0.5f, 0.25f, 1.0f, 0.5f), kadColor(1, 0, 0, 1), kadColor(0, 0, 0, 1), 64.0f);
    MaterialValues v;
    LoadMaterialValues(m, v);
    EXPECT_EQ(v.red, 128);
    EXPECT_EQ(v.green, 64);
    EXPECT_EQ(v.blue, 255);
    EXPECT_EQ(v.opacity, 50);
    EXPECT_EQ(v.shininess, 50);
    EXPECT_FLOAT_EQ(v.specular[0], 255);
    EXPECT_FLOAT_EQ(v.specular[3], 0);   // hue of red
    EXPECT_FLOAT_EQ(v.specular[4], 1);   // saturation
    EXPECT_FLOAT_EQ(v.specular[5], 255); // value
    // The value decides the slider: 255 gives the maximum (clamped by the slider), 127 half.
    EXPECT_EQ(static_cast<int>(ValuePercent(v.specular)), 100);
    v.specular[5] = 127;
    EXPECT_EQ(static_cast<int>(ValuePercent(v.specular)), 50);

    // Opacity 100 writes alpha 1 and 0 writes 0; shininess 100 writes 128; emission moved to 40
    // has the value 102 and writes 0.4 as its fourth component.
    MaterialValues w;
    w.red = 255;
    w.opacity = 0;
    w.shininess = 100;
    SetValueFromSlider(w.emission, 40);
    EXPECT_FLOAT_EQ(w.emission[5], 102);
    kaxMaterial out;
    StoreMaterialValues(w, out);
    EXPECT_FLOAT_EQ(out.GetColor().GetR(), 1.0f);
    EXPECT_FLOAT_EQ(out.GetColor().GetA(), 0.0f);
    EXPECT_FLOAT_EQ(out.GetShininess(), 128.0f);
    EXPECT_NEAR(out.GetEmission().GetA(), 0.4f, 1e-6);
    EXPECT_NEAR(out.GetEmission().GetR(), 0.4f, 1e-6); // grey: no saturation
    w.opacity = 100;
    StoreMaterialValues(w, out);
    EXPECT_FLOAT_EQ(out.GetColor().GetA(), 1.0f);

    // The edit divides unsigned: 50 % is 127; a picked colour brings its own value.
    SetValueFromEdit(w.specular, 50);
    EXPECT_FLOAT_EQ(w.specular[5], 127);
    SetColourBytes(w.specular, 0, 255, 0);
    EXPECT_FLOAT_EQ(w.specular[3], 120);
    EXPECT_FLOAT_EQ(w.specular[5], 255);
}

TEST(MaterialShown, ElementDecidesTheMaterial)
{
    std::unique_ptr<kaxShape> s(Sample(2));
    kaxSimpleBox *box = reinterpret_cast<kaxSimpleBox *>(0x10); // only named, never used
    struct {
        kaxPickElement element;
        int index;
        int expected;
    } const cases[] = {
        {kaxPickElement(box), -1, 2},                      // box: the main material
        {kaxPickElement(box, 0), -1, 1},                   // face: its draw object's
        {kaxPickElement(box, 1), -1, 3},
        {kaxPickElement(box, 7), -1, -1},                  // a missing draw object
        {kaxPickElement(box, 1, 5), -1, 2},                // vertex with a material
        {kaxPickElement(box, 0, 0), -1, 2},                // vertex without: the main material
        {kaxPickElement(box, 0, 0, 1), -1, 2},             // edge: first vertex
        {kaxPickElement(box, 0, 99), -1, -1},              // a vertex outside the table
        {kaxPickElement(), -1, -1},                        // nothing picked
        {kaxPickElement(box), 9, 3},                       // beyond the materials: the last
        {kaxPickElement(box), 1, 1},
    };
    for (auto const &c : cases)
        EXPECT_EQ(MaterialIndexFor(*s, c.element, c.index), c.expected)
            << c.element.GetDrawObjectID() << "/" << c.element.GetVertexID() << " index " << c.index;
    s->DrawObjects()[0]->SetMaterialID(kaxShape::kNone);
    EXPECT_EQ(MaterialIndexFor(*s, kaxPickElement(box, 0)), -1);
    kaxShape empty;
    EXPECT_EQ(MaterialIndexFor(empty, kaxPickElement(box)), -1);
}

TEST(MaterialDelete, RefusalsLeaveTheShapeAlone)
{
    std::unique_ptr<kaxShape> s(Sample(0));
    struct {
        int row;
        bool marked;
        int flags;
    } const cases[] = {
        {0, true, kDeleteMain},      {0, false, kDeleteMain}, // the shape's own main material
        {1, false, kDeleteInUse},    {2, false, kDeleteInUse}, // face, vertex
        {3, true, kDeleteMain | kDeleteInUse},
        {-1, false, kDeleteUnexpected}, {4, false, kDeleteUnexpected},
    };
    for (auto const &c : cases)
        EXPECT_EQ(DeleteShapeMaterial(s.get(), c.row, c.marked), c.flags) << c.row;
    EXPECT_EQ(s->Materials().GetLength(), 4u);
    EXPECT_EQ(DeleteShapeMaterial(nullptr, 0, false), kDeleteUnexpected);
    EXPECT_FALSE(MaterialDeletable(*s, 0));
    EXPECT_FALSE(MaterialDeletable(*s, 1));
}

TEST(MaterialDelete, LaterIndicesMoveDown)
{
    // Main material 4, a free material 2: deleting 2 moves the main material, faces and vertices.
    std::unique_ptr<kaxShape> s(Sample(3));
    AppendNewMaterial(*s); // 4
    s->SetDefaultMaterial(4);
    s->DrawObjects()[0]->SetMaterialID(kaxShape::kNone);
    s->Vertices()[5].SetMaterialID(3);
    ASSERT_TRUE(MaterialDeletable(*s, 2));
    EXPECT_EQ(DeleteShapeMaterial(s.get(), 4, true), kDeleteMain);
    EXPECT_EQ(DeleteShapeMaterial(s.get(), 2, false), 0);
    EXPECT_EQ(s->Materials().GetLength(), 4u);
    EXPECT_EQ(s->GetDefaultMaterial(), 3u);
    EXPECT_EQ(s->DrawObjects()[0]->GetMaterialID(), kaxShape::kNone);
    EXPECT_EQ(s->DrawObjects()[1]->GetMaterialID(), 2u);
    EXPECT_EQ(s->Vertices()[5].GetMaterialID(), 2u);
    EXPECT_EQ(s->Vertices()[0].GetMaterialID(), kaxVertex::kNone);
    EXPECT_EQ(Red(*s, 2), 30);
}

class MaterialApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto &b : boxes) {
            b = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
            b->SetShape(Sample(0));
        }
    }
    void TearDown() override
    {
        for (auto *b : boxes)
            b->Destroy();
    }
    static std::function<void(kaxMaterial &)> Store(int red)
    {
        return [red](kaxMaterial &m) { m.SetColor(kadColor(red / 255.0f, 0, 0, 1)); };
    }
    kaxWin32CoreKernel kernel;
    kaxSimpleBox *boxes[2] = {};
};

TEST_F(MaterialApplyTest, OneBoxWritesTheSelectedRows)
{
    MaterialApply a;
    a.editMode = 0;
    a.pickMode = KAX_PICK_BOX;
    a.elements = {kaxPickElement(boxes[0])};
    a.rows = {1, 3};
    EXPECT_EQ(ApplyMaterialEdit(a, Store(200)), (std::vector<int>{1, 3}));
    kaxShape const &s = *boxes[0]->RefShape();
    EXPECT_EQ(Red(s, 0), 0);
    EXPECT_EQ(Red(s, 1), 200);
    EXPECT_EQ(Red(s, 3), 200);

    // A picked face switches to each selected row in turn and ends on the highest.
    a.pickMode = KAX_PICK_FACE;
    a.elements = {kaxPickElement(boxes[0], 0)};
    a.rows = {0, 2};
    ApplyMaterialEdit(a, Store(50));
    EXPECT_EQ(s.DrawObjects()[0]->GetMaterialID(), 2u);
    EXPECT_EQ(Red(s, 0), 50);

    // An edge moves both its vertices; a missing draw object or vertex skips the element.
    a.pickMode = KAX_PICK_LINE;
    a.elements = {kaxPickElement(boxes[0], 0, 0, 1)};
    a.rows = {3};
    ApplyMaterialEdit(a, Store(60));
    EXPECT_EQ(s.Vertices()[0].GetMaterialID(), 3u);
    EXPECT_EQ(s.Vertices()[1].GetMaterialID(), 3u);
    a.pickMode = KAX_PICK_FACE;
    a.elements = {kaxPickElement(boxes[0], 9)};
    a.rows = {1};
    EXPECT_EQ(ApplyMaterialEdit(a, Store(90)), std::vector<int>{1}); // the row is still refreshed
    EXPECT_EQ(Red(s, 1), 200);

    // One selected box with nothing selected in the list writes nothing.
    a.editMode = 1;
    a.rows.clear();
    EXPECT_TRUE(ApplyMaterialEdit(a, Store(90)).empty());
}

TEST_F(MaterialApplyTest, SeveralBoxesGetOneNewMaterialEach)
{
    MaterialApply a;
    a.editMode = 2;
    a.pickMode = KAX_PICK_FACE;
    a.elements = {kaxPickElement(boxes[0], 0), kaxPickElement(boxes[1], 1), kaxPickElement(boxes[0], 1)};
    EXPECT_TRUE(ApplyMaterialEdit(a, Store(120)).empty());
    for (auto *b : boxes) {
        kaxShape const &s = *b->RefShape();
        ASSERT_EQ(s.Materials().GetLength(), 5u);
        EXPECT_EQ(Red(s, 4), 120);
    }
    EXPECT_EQ(boxes[0]->RefShape()->DrawObjects()[0]->GetMaterialID(), 4u);
    EXPECT_EQ(boxes[0]->RefShape()->DrawObjects()[1]->GetMaterialID(), 4u);
    EXPECT_EQ(boxes[1]->RefShape()->DrawObjects()[1]->GetMaterialID(), 4u);
    EXPECT_EQ(boxes[1]->RefShape()->DrawObjects()[0]->GetMaterialID(), 1u);

    // Boxes picked whole take the values in their main material.
    boxes[1]->RefShape()->SetDefaultMaterial(2);
    a.pickMode = KAX_PICK_BOX;
    a.elements = {kaxPickElement(boxes[0]), kaxPickElement(boxes[1])};
    ApplyMaterialEdit(a, Store(77));
    EXPECT_EQ(Red(*boxes[0]->RefShape(), 0), 77);
    EXPECT_EQ(Red(*boxes[1]->RefShape(), 2), 77);
    EXPECT_EQ(Red(*boxes[1]->RefShape(), 0), 0);
}

} // namespace
