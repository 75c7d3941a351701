// The extent of a face list: the sizes of its surfaces' box, largest first, and a fifth of the
// largest; faces without a surface count for nothing.
#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"

#include "brBVTree.h"

class FaceExtentTest : public ModelTest {
protected:
  // A closed box from the origin to (x, y, z), its faces with or without planes.
  brShell *Cuboid(double x, double y, double z, double at, bool surfaces) {
    std::vector<brVector> pts = {brVector(at, 0, 0), brVector(at + x, 0, 0), brVector(at + x, y, 0),
                                 brVector(at, y, 0), brVector(at, 0, z), brVector(at + x, 0, z),
                                 brVector(at + x, y, z), brVector(at, y, z)};
    ModelFixture::Options opt;
    opt.surfaces = surfaces;
    return ModelFixture::Build(model, pts,
                               {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}},
                                {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}},
                               opt);
  }
  static void Append(brArray<brFace *> &list, brShell *s) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) list.Insert(f, list.Size());
  }
};

TEST_F(FaceExtentTest, SizesLargestFirstAndAFifthOfTheLargest) {
  struct Case {
    double x, y, z;
  } cases[] = {{2, 5, 3}, {5, 3, 2}, {3, 2, 5}, {4, 4, 2}};
  for (Case const &c : cases) {
    brArray<brFace *> list;
    Append(list, Cuboid(c.x, c.y, c.z, 0, true));
    brBVExtent e;
    brBVFaceExtent(list, e);
    double sorted[3] = {c.x, c.y, c.z};
    std::sort(sorted, sorted + 3, [](double a, double b) { return a > b; });
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e.size[i], sorted[i], 1e-6) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(e.size[3], 0.2 * sorted[0], 1e-6);
  }
}

TEST_F(FaceExtentTest, FacesWithoutSurfaceCountForNothing) {
  // Faces without planes before, between and after those of a 2 x 5 x 3 box set 10 units away.
  brArray<brFace *> list;
  Append(list, Cuboid(1, 1, 1, 0, false));
  brShell *with = Cuboid(2, 5, 3, 10, true);
  brShell *bare = Cuboid(1, 1, 1, 40, false);
  brFace *f = with->TopFc();
  list.Insert(f, list.Size());
  Append(list, bare);
  for (f = f->NextFc(); f; f = f->NextFc()) list.Insert(f, list.Size());
  list.Insert(nullptr, list.Size());
  brBVExtent e;
  brBVFaceExtent(list, e);
  EXPECT_NEAR(e.size[0], 5, 1e-6);
  EXPECT_NEAR(e.size[1], 3, 1e-6);
  EXPECT_NEAR(e.size[2], 2, 1e-6);
  EXPECT_NEAR(e.size[3], 1, 1e-6);

  // No surface anywhere, or no face: nothing measured, every entry 0.
  for (bool empty : {false, true}) {
    brArray<brFace *> none;
    if (!empty) Append(none, Cuboid(1, 2, 3, 0, false));
    brBVExtent z;
    z.size[0] = 7;
    brBVFaceExtent(none, z);
    for (double v : z.size) EXPECT_EQ(v, 0.0);
  }
}
