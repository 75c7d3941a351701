// Placement of boxes and their subtrees, and the coordinate conversions.
#include "box_fixture.h"

#include <cmath>

#include "kaxShape.h"
#include "kaxShapeUtil.h"

using namespace boxtest;

namespace {

void ExpectPosition(kadPosition const &p, float x, float y, float z)
{
    EXPECT_NEAR(p.X(), x, 1e-4f);
    EXPECT_NEAR(p.Y(), y, 1e-4f);
    EXPECT_NEAR(p.Z(), z, 1e-4f);
}

void ExpectAt(kaxSimpleBox const *b, float x, float y, float z)
{
    ExpectPosition(b->GetPosition(), x, y, z);
}

} // namespace

TEST_F(BoxTest, GlobalMoveMovesTheSubtreeAndNotifiesChildrenFirst)
{
    kaxSimpleBox *p = Root();
    kaxSimpleBox *a = Child(p);
    kaxSimpleBox *b = Child(p);
    a->SingleGlobalMove(kadVector3(0, 5, 0));
    Notes().clear();
    ASSERT_TRUE(p->GlobalMove(kadVector3(1, 0, 0)));
    ExpectAt(p, 1, 0, 0);
    ExpectAt(a, 1, 5, 0);
    ExpectAt(b, 1, 0, 0);
    auto moves = Of(KAX_OP_MATRIX);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].box, a);
    EXPECT_EQ(moves[1].box, b);
    EXPECT_EQ(moves[2].box, p);
    for (Note const &n : moves)
        EXPECT_EQ(n.target, p);

    ASSERT_TRUE(p->SingleGlobalMove(kadVector3(0, 0, 2)));
    ExpectAt(p, 1, 0, 2);
    ExpectAt(a, 1, 5, 0);
}

TEST_F(BoxTest, SetMatrixCarriesTheSubtreeAlong)
{
    kaxSimpleBox *p = Root();
    kaxSimpleBox *a = Child(p);
    a->SingleGlobalMove(kadVector3(1, 0, 0));
    kadMatrix44 m = p->GetMatrix();
    m.SetTranslation(kadVector3(0, 0, 3));
    ASSERT_TRUE(p->SetMatrix(m));
    ExpectAt(a, 1, 0, 3);

    // A quarter turn about z at the box's position turns the child about that position.
    kadMatrix44 turn = p->GetMatrix();
    turn.SetRotation(kadVector3(0, 0, 1), 3.1415927f / 2);
    ASSERT_TRUE(p->SetMatrix(turn));
    ExpectAt(a, 0, 1, 3);

    ASSERT_TRUE(p->GlobalRotateTo(kadVector3(1, 0, 0), 0.0f));
    ExpectAt(p, 0, 0, 3);
    ExpectAt(a, 1, 0, 3);
    EXPECT_NEAR(p->GetMatrix()(0, 0), 1.0f, 1e-5f);
}

TEST_F(BoxTest, ConversionsIgnoreTranslation)
{
    kaxSimpleBox *b = Root();
    b->GlobalMove(kadVector3(5, 6, 7));
    kadPosition p(1, 2, 3);
    kadPosition g = b->CvtLtoG(p);
    EXPECT_EQ(g.X(), 1);
    EXPECT_EQ(g.Y(), 2);
    b->GlobalRotate(kadVector3(0, 0, 1), 3.1415927f / 2);
    kadVector3 x = b->CvtLtoG(kadVector3(1, 0, 0));
    EXPECT_NEAR(x.Y(), 1.0f, 1e-5f);
    kadVector3 back = b->CvtGtoL(x);
    EXPECT_NEAR(back.X(), 1.0f, 1e-5f);
}

TEST_F(BoxTest, RefusedMatrixChangesNothing)
{
    std::vector<std::string> *nolog = nullptr;
    auto *h = new HookBox(kernel.get(), "H", nolog);
    h->Initialize();
    free.push_back(h);
    h->vetoParent = true;
    Notes().clear();
    EXPECT_FALSE(h->GlobalMove(kadVector3(1, 0, 0)));
    ExpectAt(h, 0, 0, 0);
    EXPECT_TRUE(Of(KAX_OP_MATRIX).empty());
}

TEST_F(BoxTest, ScaleOfTheViewNotifiesWithThePreviousScale)
{
    kaxSimpleBox *b = Root();
    Notes().clear();
    ASSERT_TRUE(b->SingleLocalScale(2, 3, 4, kadQuaternion()));
    ASSERT_EQ(Of(KAX_OP_SCALE).size(), 1u);
    float x = 0, y = 0, z = 0;
    kadQuaternion q;
    b->GetScale(x, y, z, q);
    EXPECT_EQ(y, 3.0f);
}

// ---------------------------------------------------------------------------------------------
// Shape edits

namespace {

kadPosition At(kaxSimpleBox *b, unsigned i)
{
    return b->RefShape()->Positions()[i];
}

} // namespace

TEST_F(BoxTest, ShapeEditsChangeThePositionsNotThePlacement)
{
    kaxSimpleBox *b = Root();
    EXPECT_FALSE(b->SingleLocalMoveShape(kadVector3(1, 0, 0))); // no shape yet
    kaxShapeInfo none = b->GetShapeInfo(KAX_DRAW_OPAQUE);
    EXPECT_EQ(none.PositionNum(), 0u);
    EXPECT_EQ(none.ObjectNum(), 0u);
    EXPECT_FALSE(none.CullFace());

    b->SetShape(CreateCube()); // position 0 is (1, 1, 1)
    kaxShapeInfo info = b->GetShapeInfo(KAX_DRAW_OPAQUE);
    EXPECT_EQ(info.PositionNum(), 8u);
    EXPECT_EQ(info.NormalNum(), 6u);
    EXPECT_EQ(info.ObjectNum(), 6u);
    EXPECT_FLOAT_EQ(info.R2Orb(), 3.0f);

    Notes().clear();
    ASSERT_TRUE(b->SingleLocalScaleShape(2, 1, 1, kadQuaternion()));
    ExpectPosition(At(b, 0), 2, 1, 1);
    EXPECT_EQ(b->GetShapeInfo(KAX_DRAW_OPAQUE).MaxPos(), kadPosition(2, 1, 1));
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_NEAR(b->RefShape()->Normals()[i].Length(), 1.0f, 1e-5f);
    ASSERT_TRUE(b->SingleLocalScaleShape(0.5f, 1, 1, kadQuaternion()));

    // A box turned 90 degrees about z: a world move along x is a local move along -y.
    b->SingleGlobalRotate(kadVector3(0, 0, 1), 1.5707964f);
    ASSERT_TRUE(b->SingleGlobalMoveShape(kadVector3(1, 0, 0)));
    ExpectPosition(At(b, 0), 1, 0, 1);
    ASSERT_TRUE(b->SingleLocalMoveShape(kadVector3(0, 1, 0)));
    ExpectPosition(At(b, 0), 1, 1, 1);

    // A local turn of 90 degrees about z takes (1, 1, 1) to (-1, 1, 1) and turns the normals.
    ASSERT_TRUE(b->SingleLocalRotateShape(kadVector3(0, 0, 1), 1.5707964f));
    ExpectPosition(At(b, 0), -1, 1, 1);
    kadVector3 const &n = b->RefShape()->Normals()[0]; // was (1, 0, 0)
    EXPECT_NEAR(n.Y(), 1.0f, 1e-5f);

    // An orbit about the local point (0, 1, 0) by 180 degrees about z.
    ASSERT_TRUE(b->SingleLocalOrbitShape(kadVector3(0, 1, 0), kadVector3(0, 0, 1), 3.1415927f));
    ExpectPosition(At(b, 0), 1, 1, 1);
    ExpectAt(b, 0, 0, 0);
}

TEST_F(BoxTest, ViewColourSetsTheMainMaterial)
{
    kaxSimpleBox *b = Root();
    b->SetShape(CreateCube());
    kaxMaterial &m = b->RefShape()->Materials()[0];
    m.SetColor(kadColor(0.1f, 0.2f, 0.3f, 0.4f));
    b->RefView()->SetColor(1, 0, 0, -1); // alpha kept
    EXPECT_EQ(m.GetColor(), kadColor(1, 0, 0, 0.4f));
    b->RefView()->SetColor(0, 1, 0, 0.5f);
    EXPECT_EQ(m.GetColor(), kadColor(0, 1, 0, 0.5f));
}
