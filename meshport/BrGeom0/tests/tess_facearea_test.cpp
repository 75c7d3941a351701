// Face areas under a placement, summed over the face tessellation of a started kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brBasic.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPolygon.h"
#include "model_fixture.h"

namespace {

class FaceAreaTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    w = brCurWorld;
    m = w->BasicCell.InUse->NewMdl(0);
    w->BasicCell.InUse->SetCurMdl(m);
  }
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
  // The faces of a polygon set made from indexed faces (each closed by -1).
  brArray<brSurface *> Faces(std::vector<brVector> const &pts, std::vector<int> const &idx) {
    brArray<brVector> p;
    for (brVector const &v : pts) p.Insert(v, -1);
    brArray<int> ix;
    for (int k : idx) ix.Insert(k, -1);
    brArray<brPoint *> out;
    brArray<brSurface *> sfs;
    w->EulerCell.InUse->GenSfSets(brPolygon(p, ix, 1, 0), 0, &out, &sfs, 0);
    return sfs;
  }

  brWorld *w = nullptr;
  brModel *m = nullptr;
};

struct Placement {
  char const *what;
  brMatrix m;
  double factor;  // of the area in the plane z = 0
};

std::vector<Placement> Placements() {
  std::vector<Placement> r(5);
  r[0] = {"unit", brMatrix(), 1};
  r[1] = {"uniform 2", brMatrix(), 4};
  r[1].m.Scale(2.0);
  r[2] = {"3 along x", brMatrix(), 3};
  r[2].m.Scale(3.0, 1.0, 1.0);
  r[3] = {"turned", brMatrix(), 1};
  r[3].m.Rotate(brVector(1, 1, 0) / std::sqrt(2.0), 0.7);
  r[4] = {"5 along z", brMatrix(), 1};  // the plate in z = 0 keeps its area
  r[4].m.Scale(1.0, 1.0, 5.0);
  return r;
}

TEST_F(FaceAreaTest, PlanarFacesUnderPlacements) {
  // A 4 x 4 plate with a 2 x 2 hole: 12 on each side.
  ModelFixtureOptions o;
  o.curves = true;
  o.surfaces = true;
  brShell *s = ModelFixture::FaceWithHole(m, o);
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    for (Placement const &p : Placements()) {
      double a = -1;
      EXPECT_EQ(f->Area(4, 1, 0, 0, p.m, &a), 1) << p.what;
      EXPECT_NEAR(a, 12 * p.factor, 1e-9) << p.what;
    }
}

TEST_F(FaceAreaTest, AWarpedQuadrilateralIsMeasuredOnItsTriangles) {
  std::vector<brVector> q = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0.5), brVector(0, 1, 0)};
  brArray<brSurface *> sfs = Faces(q, {0, 1, 2, 3, -1});
  ASSERT_EQ(sfs.Size(), 1);
  brFace *f = sfs[0]->SfFc();
  ASSERT_NE(f, nullptr);
  // The tessellation fans the corners about their centre.
  brVector c = (q[0] + q[1] + q[2] + q[3]) / 4.0;
  double fan = 0;
  for (int i = 0; i < 4; i++) fan += brTriArea(c, q[i], q[(i + 1) % 4]);
  double a = -1;
  EXPECT_EQ(f->Area(4, 1, 0, 0, brMatrix(), &a), 1);
  EXPECT_NEAR(a, fan, 1e-9);
  EXPECT_GT(a, 1.0);  // more than its shadow on z = 0
  brMatrix twice;
  twice.Scale(2.0);
  EXPECT_EQ(f->Area(4, 1, 0, 0, twice, &a), 1);
  EXPECT_NEAR(a, 4 * fan, 1e-9);
  brMatrix mirror;
  mirror.Scale(-1.0, 1.0, 1.0);
  EXPECT_EQ(f->Area(4, 1, 0, 0, mirror, &a), 1);
  EXPECT_NEAR(a, fan, 1e-9);
  EXPECT_EQ(f->Area(4, 1, 0, 0, brMatrix(), nullptr), 1);
}

TEST_F(FaceAreaTest, AFaceWithoutSurfaceIsNotMeasured) {
  brShell *bare = ModelFixture::Cube(m);
  double a = -1;
  EXPECT_EQ(bare->TopFc()->Area(4, 1, 0, 0, brMatrix(), &a), 0);
  EXPECT_EQ(a, 0.0);
}

TEST(PolygonArea, TrianglesInGroupsOfFour) {
  brArray<brVector> p;
  for (brVector v : {brVector(0, 0, 0), brVector(2, 0, 0), brVector(0, 2, 0), brVector(0, 0, 3)}) p.Insert(v, -1);
  brArray<int> ix;
  // Two triangles; a third names a missing point and adds nothing.
  for (int k : {0, 1, 2, -1, 0, 2, 3, -1, 0, 1, 9, -1}) ix.Insert(k, -1);
  EXPECT_DOUBLE_EQ(brPlgnArea(brPolygon(p, ix, 1, 1)), 2.0 + 3.0);
  EXPECT_DOUBLE_EQ(brTriArea(brVector(0, 0, 0), brVector(1, 0, 0), brVector(2, 0, 0)), 0.0);
  EXPECT_EQ(brPlgnArea(brPolygon()), 0.0);
}

}  // namespace
