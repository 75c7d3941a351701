// Face areas under a placement, measured without tessellation for planar faces.
#include <cmath>

#include "brGeomElem.h"
#include "model_fixture.h"
#include "model_test_env.h"

class FaceAreaTest : public ModelTest {};

TEST_F(FaceAreaTest, PlanarFacesUnderPlacements) {
  // A 4 x 4 plate with a 2 x 2 hole: 12 on each side.
  brShell *s = ModelFixture::FaceWithHole(model, ModelFixture::Options{true, true, false});
  brMatrix unit;
  brMatrix twice;
  twice.Scale(2.0);
  brMatrix stretch;
  stretch.Scale(3.0, 1.0, 1.0);
  brMatrix turn;
  turn.Rotate(brVector(1, 1, 0) / std::sqrt(2.0), 0.7);
  brMatrix tilt;  // stretches along z only: the plate in z = 0 keeps its area
  tilt.Scale(1.0, 1.0, 5.0);
  struct Row {
    char const *what;
    brMatrix const &m;
    double area;
  } const rows[] = {{"unit", unit, 12}, {"uniform 2", twice, 48}, {"3 along x", stretch, 36},
                    {"turned", turn, 12}, {"5 along z", tilt, 12}};
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    for (Row const &r : rows) {
      double a = -1;
      EXPECT_EQ(f->Area(4, 1, 0, 0, r.m, &a), 1) << r.what;
      EXPECT_NEAR(a, r.area, 1e-9) << r.what;
    }
}

TEST_F(FaceAreaTest, FacesThatCannotBeMeasured) {
  brMatrix unit;
  // No surface.
  brShell *bare = ModelFixture::Cube(model);
  double a = -1;
  EXPECT_EQ(bare->TopFc()->Area(4, 1, 0, 0, unit, &a), 0);
  EXPECT_EQ(a, 0.0);
  // A warped quadrilateral's automatic surface is no plane: it would need the tessellation.
  std::vector<brVector> warp = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(1, 1, 0.5), brVector(0, 1, 0)};
  brShell *w = ModelFixture::Build(model, warp, {{{0, 1, 2, 3}}, {{0, 3, 2, 1}}}, ModelFixture::Options{true, false, false});
  brGmBuild::AutoSurface(w->TopFc());
  a = -1;
  EXPECT_EQ(w->TopFc()->Area(4, 1, 0, 0, unit, &a), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(w->TopFc()->Area(4, 1, 0, 0, unit, nullptr), 0);
}
