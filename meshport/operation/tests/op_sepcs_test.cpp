// Separating given curves from the other curves of their sequences.
#include "op_fixture.h"

namespace {

class SepCsTest : public OpTest {
protected:
  // A star of four segments from the centre (point 0) to points 1..4.
  brArray<brCurve *> Star() {
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    brArray<brCurve *> cvs;
    cs->GenCvSeqIdx(Lines(pts, {1, 0, 2, -1, 3, 0, 4, -1}), 0.0, 0, nullptr, &cvs);
    return cvs;
  }
  static int Shells(brModel *m) {
    int n = 0;
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) n++;
    return n;
  }
  // The vertices at the centre.
  int AtCentre() {
    int n = 0;
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brVertex *v = s->TopVx(); v; v = v->NextVx())
        if (v->VxPt()->PosPrm().IsSame(brVector(0, 0, 0), 1e-9)) n++;
    return n;
  }
};

TEST_F(SepCsTest, GivenCurvesEndOnAVertexOfTheirOwn) {
  struct Case {
    char const *name;
    std::vector<int> given;  // indices into the star's curve list
    int seqs, shells, centre;
  };
  std::vector<Case> cases = {
      {"one arm", {0}, 2, 2, 2},
      {"a straight pair", {0, 1}, 2, 2, 2},
      {"the other pair", {2, 3}, 2, 2, 2},
      {"every curve", {0, 1, 2, 3}, 1, 1, 1},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brArray<brCurve *> all = Star();
    ASSERT_EQ(all.Size(), 4);
    ASSERT_EQ(Count().verts, 5);
    brArray<brCurve *> given(static_cast<int>(c.given.size()));
    for (size_t i = 0; i < c.given.size(); i++) given[static_cast<int>(i)] = all[c.given[i]];
    brArray<brCvSeq *> r = cs->SepCS(given);
    EXPECT_EQ(r.Size(), c.seqs);
    EXPECT_EQ(Shells(m), c.shells);
    EXPECT_EQ(AtCentre(), c.centre);
    EXPECT_EQ(Count().edges, 4);
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
    // The given curves still meet each other, and so do the others.
    if (c.given.size() == 2) {
      brEdge *a = all[c.given[0]]->CvEd(), *b = all[c.given[1]]->CvEd();
      EXPECT_EQ(a->EdShl(), b->EdShl());
    }
  }
}

TEST_F(SepCsTest, CurveOfNoSequenceIsRefusedUntouched) {
  brArray<brCurve *> all = Star();
  brCurve loose;
  brArray<brCurve *> given(2);
  given[0] = all[0];
  given[1] = &loose;
  EXPECT_THROW(cs->SepCS(given), brErrTempElem);
  EXPECT_EQ(AtCentre(), 1);
}

}  // namespace
