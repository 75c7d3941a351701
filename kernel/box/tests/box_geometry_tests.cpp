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

namespace {

void ExpectMatrix(kadMatrix44 const &got, kadMatrix44 const &want, std::string const &what)
{
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_NEAR(got(i, j), want(i, j), 1e-4f) << what << " (" << i << ", " << j << ")";
}

} // namespace

// Every placement operation's matrix records: the transform and the centre it turned about, the
// matrix each box had before and whether the box moved alone; applied to the old matrix, the
// record gives the box's new one.
TEST_F(BoxTest, MatrixRecordsCarryTheTransformTheOldMatrixTheCentreAndTheSingleFlag)
{
    float const quarter = 3.1415927f / 2;
    kadVector3 const x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    kadMatrix44 const tilt(x, 0.5f, kadVector3(0, 0, 1));
    // The parent stands at (1, 2, 3) turned a quarter about z, so its local x is the world y.
    kadMatrix44 const start(z, quarter, kadVector3(1, 2, 3));
    kadMatrix44 const turnBack = kadMatrix44(z, quarter).GetInvert();
    kadMatrix44 toNine = turnBack;
    toNine.SetTranslation(kadVector3(-1, -2, 6));
    struct Case {
        char const *name;
        bool (*run)(kaxSimpleBox *);
        kadMatrix44 difference;
        kadVector3 center;
        bool single;
    } const cases[] = {
        {"MulMatrix", [](kaxSimpleBox *b) { return b->MulMatrix(kadMatrix44(kadVector3(1, 0, 0), 0.5f, kadVector3(0, 0, 1))); },
         tilt, kadVector3(1, 2, 3), false},
        {"SingleMulMatrix",
         [](kaxSimpleBox *b) { return b->SingleMulMatrix(kadMatrix44(kadVector3(1, 0, 0), 0.5f, kadVector3(0, 0, 1))); },
         tilt, kadVector3(1, 2, 3), true},
        {"LocalMove", [](kaxSimpleBox *b) { return b->LocalMove(kadVector3(1, 0, 0)); }, kadMatrix44(y),
         kadVector3(1, 2, 3), false},
        {"GlobalMoveTo", [](kaxSimpleBox *b) { return b->GlobalMoveTo(kadPosition(4, 4, 4)); },
         kadMatrix44(kadVector3(3, 2, 1)), kadVector3(1, 2, 3), false},
        {"GlobalRotate", [](kaxSimpleBox *b) { return b->GlobalRotate(kadVector3(0, 1, 0), 0.3f); },
         kadMatrix44(y, 0.3f), kadVector3(1, 2, 3), false},
        {"LocalRotate", [](kaxSimpleBox *b) { return b->LocalRotate(kadVector3(1, 0, 0), 0.3f); },
         kadMatrix44(y, 0.3f), kadVector3(1, 2, 3), false},
        {"SingleLocalRotate", [](kaxSimpleBox *b) { return b->SingleLocalRotate(kadVector3(1, 0, 0), 0.3f); },
         kadMatrix44(y, 0.3f), kadVector3(1, 2, 3), true},
        {"GlobalOrbit", [](kaxSimpleBox *b) { return b->GlobalOrbit(kadVector3(0, 0, 5), kadVector3(0, 0, 1), 0.4f); },
         kadMatrix44(z, 0.4f), kadVector3(0, 0, 5), false},
        {"LocalOrbit", [](kaxSimpleBox *b) { return b->LocalOrbit(kadVector3(1, 0, 0), kadVector3(1, 0, 0), 0.4f); },
         kadMatrix44(y, 0.4f), kadVector3(2, 2, 3), false},
        {"SingleGlobalOrbit",
         [](kaxSimpleBox *b) { return b->SingleGlobalOrbit(kadVector3(0, 0, 5), kadVector3(0, 0, 1), 0.4f); },
         kadMatrix44(z, 0.4f), kadVector3(0, 0, 5), true},
        {"SingleSetMatrix", [](kaxSimpleBox *b) { return b->SingleSetMatrix(kadMatrix44(kadVector3(0, 0, 9))); },
         toNine, kadVector3(1, 2, 3), true},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        kaxSimpleBox *p = Root();
        kaxSimpleBox *a = Child(p);
        ASSERT_TRUE(p->SetMatrix(start));
        ASSERT_TRUE(a->SingleGlobalMove(kadVector3(0, 5, 0)));
        kadMatrix44 const oldP = p->GetMatrix(), oldA = a->GetMatrix();
        Notes().clear();
        ASSERT_TRUE(c.run(p));
        auto moves = Of(KAX_OP_MATRIX);
        // The child first, with the parent as the box the move began at; a single move the parent alone.
        std::vector<kaxSimpleBox *> boxes, expected = c.single ? std::vector<kaxSimpleBox *>{p}
                                                              : std::vector<kaxSimpleBox *>{a, p};
        for (Note const &n : moves)
            boxes.push_back(n.box);
        ASSERT_EQ(boxes, expected);
        for (Note const &n : moves) {
            std::string const who = n.box == p ? "parent" : "child";
            EXPECT_EQ(n.target, p) << who;
            EXPECT_EQ(n.param, 4u) << who;
            ExpectMatrix(n.difference, c.difference, who + " difference");
            ExpectMatrix(n.old, n.box == p ? oldP : oldA, who + " old");
            ExpectPosition(kadPosition(n.center.X(), n.center.Y(), n.center.Z()), c.center.X(), c.center.Y(),
                           c.center.Z());
            EXPECT_EQ(n.single, c.single) << who;
            kadMatrix44 const around = kadMatrix44(n.center) * n.difference *
                                       kadMatrix44(kadVector3(-n.center.X(), -n.center.Y(), -n.center.Z()));
            ExpectMatrix(n.box->GetMatrix(), around * n.old, who + " new");
        }
        if (c.single)
            ExpectMatrix(a->GetMatrix(), oldA, "child kept");
    }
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
    Notes().clear();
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
    // The global turn and orbit of the shape too: the shape changes, the placement is not told.
    ASSERT_TRUE(b->SingleGlobalRotateShape(kadVector3(0, 0, 1), 1.5707964f));
    ASSERT_TRUE(b->SingleGlobalOrbitShape(kadVector3(0, 0, 0), kadVector3(0, 0, 1), 3.1415927f));
    EXPECT_TRUE(Of(KAX_OP_MATRIX).empty());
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

// The new matrix is taken in steps: m on the box placed at its offset from the centre, then the
// offset back and the box's own translation added one after the other, each rounded to float. A
// child turned about its parent's place therefore lands on these exact coordinates.
TEST_F(BoxTest, ASubtreeTurnsAboutTheCentreInTheStepsOfTheTransform)
{
    struct Case {
        char const *name;
        kadVector3 parent, child;
        float x, y; // the child's new translation
    } const cases[] = {
        {"offset along y", kadVector3(0.1f, 0, 0), kadVector3(0.1f, 0.3f, 0), -0x1.67094cp-5f, 0x1.0d97e8p-2f},
        {"offset along x and y", kadVector3(0.1f, 0, 0), kadVector3(0.3f, 3.3f, 0), -0x1.4e7c88p+0f, 0x1.7ef6d4p+1f},
        {"second coordinate", kadVector3(0.1f, 0, 0), kadVector3(2.2f, 0.3f, 0), 0x1.cc918ap+0f, 0x1.452336p+0f},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        kaxSimpleBox *p = Root();
        kaxSimpleBox *a = Child(p);
        ASSERT_TRUE(p->SingleSetMatrix(kadMatrix44(c.parent)));
        ASSERT_TRUE(a->SingleSetMatrix(kadMatrix44(c.child)));
        ASSERT_TRUE(p->GlobalRotate(kadVector3(0, 0, 1), 0.5f));
        kadMatrix44 const m = a->GetMatrix();
        EXPECT_EQ(m(0, 3), c.x);
        EXPECT_EQ(m(1, 3), c.y);
        EXPECT_EQ(m(2, 3), 0.0f);
        // The box at the centre itself keeps its place exactly.
        EXPECT_EQ(p->GetMatrix()(0, 3), c.parent.X());
    }
}
