// Container instances over the model's types: counted attributes, curves, boundaries, paths.
#include "brAtValue.h"
#include "brEdSeq.h"
#include "brGeomElem.h"
#include "model_fixture.h"
#include "model_test_env.h"

class InstTest : public ModelTest {};

TEST_F(InstTest, CountedAttributesInArrays) {
  brPtr<brAtData> a(new brAtInt("E!Val"));
  brArray<brPtr<brAtData>> one(1);
  one[0] = a;
  EXPECT_EQ(a->RefCnt(), 2u);
  {
    // The copied array holds a counted pointer of its own, so the count rises from 2 (a and
    // one[0]) to 3 and falls back when this scope ends.
    brArray<brPtr<brAtData>> copy(one);
    EXPECT_EQ(a->RefCnt(), 3u);
  }
  EXPECT_EQ(a->RefCnt(), 2u);
  one.Clear();
  EXPECT_EQ(a->RefCnt(), 1u);
}

TEST_F(InstTest, CurvesBoundsAndSequences) {
  brArray<brCurve> cv(5);
  brVector sq[4] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(2, 2, 0), brVector(0, 2, 0)};
  brBound b;
  for (int i = 0; i < 4; i++) {
    brCurve c;
    // The modulo closes the square: side 3 runs from (0,2,0) back to (0,0,0). Counter-clockwise
    // order gives the normal +z, and the area is 2 x 2 = 4.
    c.SetLine(sq[i], sq[(i + 1) % 4], 0.0);
    b.Insert(c, -1);
  }
  double area = 0;
  brVector n = b.Normal(&area);
  EXPECT_VEC_NEAR(n, 0, 0, 1, 1e-12);
  EXPECT_NEAR(area, 4.0, 1e-12);
  brArray<brBound> bs(2);
  bs[0] = b;
  EXPECT_EQ(bs[0].Size(0), 4);
  // Copies of sequence arrays share their half-edge lists.
  brShell *s = ModelFixture::Tetrahedron(model);
  brEdSeq e(2);
  e[0] = s->TopFc()->OutLp()->LpHf();
  e[1] = e[0]->NextHf();
  brArray<brEdSeq> seqs(1);
  seqs[0] = e;
  brArray<brEdSeq> copy = seqs.Copy();
  // The write must show in e, two steps back through seqs.
  copy[0][1] = nullptr;
  EXPECT_EQ(e[1], nullptr);
}
