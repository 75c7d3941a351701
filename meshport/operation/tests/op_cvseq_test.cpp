// Curve sequences from indexed polylines: chains, rings, runs joined at shared indices or
// positions, the out lists, refused indices, and the border rings of a surface set.
#include <algorithm>
#include <cmath>

#include "brEdSeq.h"
#include "brFcSet.h"
#include "op_fixture.h"

namespace {

class CvSeqTest : public OpTest {};

brVector Pos(brVertex const *v) { return v->VxPt()->PosPrm(); }

struct LineCase {
  char const *name;
  std::vector<int> idx;
  bool pointList;
  int shells, verts, edges;
};

TEST_F(CvSeqTest, IndexedLinesBecomeChainsJoinedAtSharedPoints) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<LineCase> cases = {
      {"open chain", {0, 1, 2, -1}, false, 1, 3, 2},
      {"ring", {0, 1, 2, 0, -1}, false, 1, 3, 3},
      {"ring by index", {0, 1, 2, 0, -1}, true, 1, 3, 3},
      {"two runs by index", {0, 1, -1, 1, 2, -1}, true, 1, 3, 2},
      {"two runs by position", {0, 1, -1, 1, 2, -1}, false, 1, 3, 2},
      {"revisited point", {0, 1, 2, 3, 1, -1}, true, 1, 4, 4},
      {"single index", {2, -1}, false, 0, 0, 0},
  };
  for (LineCase const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brArray<brPoint *> out;
    brArray<brCvSeq *> r = cs->GenCvSeqIdx(Lines(pts, c.idx), 0.0, 0, c.pointList ? &out : nullptr, nullptr);
    Counts n = Count();
    EXPECT_EQ(r.Size(), c.shells);
    EXPECT_EQ(n.shells, c.shells);
    EXPECT_EQ(n.verts, c.verts);
    EXPECT_EQ(n.edges, c.edges);
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
    if (c.pointList) {
      ASSERT_EQ(out.Size(), 4);
      for (int i = 0; i < 4; i++) {
        bool used = std::find(c.idx.begin(), c.idx.end(), i) != c.idx.end();
        EXPECT_EQ(out[i] != nullptr, used) << i;
        if (out[i]) {
          EXPECT_TRUE(out[i]->PosPrm().IsSame(pts[i], 1e-9));
        }
      }
    }
  }
}

TEST_F(CvSeqTest, DegenerateSegmentsAndTheCurveList) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  brArray<brCurve *> cvs;
  cs->GenCvSeqIdx(Lines(pts, {0, 1, 2, 3, -1}), 0.0, 0, nullptr, &cvs);
  ASSERT_EQ(cvs.Size(), 3);
  EXPECT_NE(cvs[0], nullptr);
  EXPECT_EQ(cvs[1], nullptr) << "the zero-length segment is skipped";
  EXPECT_NE(cvs[2], nullptr);
  EXPECT_EQ(Count().edges, 2);
  // With a point list the zero-length segment stays an edge.
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  brArray<brPoint *> out;
  cs->GenCvSeqIdx(Lines(pts, {0, 1, 2, 3, -1}), 0.0, 0, &out, nullptr);
  EXPECT_EQ(Count().edges, 3);
}

TEST_F(CvSeqTest, BadIndexIsRefusedBeforeAnyEdit) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}};
  brArray<brPoint *> out;
  EXPECT_THROW(cs->GenCvSeqIdx(Lines(pts, {0, 1, -1, 1, 5, -1}), 0.0, 0, &out, nullptr),
               brErrInvPolyln);
  EXPECT_EQ(m->TopShl(), nullptr);
}

TEST_F(CvSeqTest, RelativeToleranceScalesWithTheBox) {
  // Diagonal 100 and -0.01: a gap of 0.5 closes, one of 2 does not.
  std::vector<brVector> pts = {{0, 0, 0}, {60, 80, 0}, {60.5, 80, 0}, {0, 10, 0}, {62, 80, 0}};
  cs->GenCvSeqIdx(Lines(pts, {0, 1, -1, 2, 3, -1}), -0.01, 0, nullptr, nullptr);
  EXPECT_EQ(Count().shells, 1);
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  cs->GenCvSeqIdx(Lines(pts, {0, 1, -1, 4, 3, -1}), -0.01, 0, nullptr, nullptr);
  EXPECT_EQ(Count().shells, 2);
}

TEST_F(CvSeqTest, BorderRingsOfASurfaceSet) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}};
  brArray<brSfSet *> r =
      ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, 3, -1, 4, 5, 6, 7, -1}), 0.0, 0, brNoPoints, nullptr);
  ASSERT_EQ(r.Size(), 2);
  for (int i = 0; i < 2; i++) {
    brArray<brCvSeq *> rings = cs->GenCvSeqSfSet(r[i]);
    ASSERT_EQ(rings.Size(), 1);
    brShell *s = rings[0]->CsShl();
    int e = 0;
    for (brEdge *x = s->TopEd(); x; x = x->NextEd()) e++;
    EXPECT_EQ(e, 4);
    EXPECT_EQ(rings[0]->CsType(), 0);
  }
}

// A ring is made along the face set's border walk: its vertices in the order the walk meets
// them, from the start of the walk's first half-edge.
TEST_F(CvSeqTest, BorderRingFollowsTheFaceSetWalk) {
  std::vector<brVector> pts = {{3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}, {5, 0, 0}, {5, 1, 0}, {4, 2, 0}, {5, 2, 0}};
  brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, 3, -1, 1, 4, 5, 2, -1, 2, 5, 7, 6, -1}), 0.0, 0,
                                         brNoPoints, nullptr);
  ASSERT_EQ(r.Size(), 1);
  brFcSet faced;
  for (brFace *f = r[0]->SsShl()->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) faced.Insert(f, -1);
  brArray<brEdSeq> walk = faced.EdSeqs(0);
  ASSERT_EQ(walk.Size(), 1);
  std::vector<std::string> want, got;
  auto key = [](brVector const &p) { return std::to_string(p.X()) + "," + std::to_string(p.Y()); };
  for (int k = 0; k < walk[0].Size(); k++) want.push_back(key(Pos(walk[0][k]->HfVx())));
  // Closing the ring joins the first vertex into the last one made, which heads the list.
  std::rotate(want.begin(), want.end() - 1, want.end());
  brArray<brCvSeq *> rings = cs->GenCvSeqSfSet(r[0]);
  ASSERT_EQ(rings.Size(), 1);
  for (brVertex *v = rings[0]->CsShl()->TopVx(); v; v = v->NextVx()) got.push_back(key(Pos(v)));
  EXPECT_EQ(got, want);
}

TEST_F(CvSeqTest, UniteMergesCoincidentEndsAndRefusesMixedTypes) {
  std::vector<brVector> a = {{0, 0, 0}, {1, 0, 0}};
  std::vector<brVector> b = {{1, 0, 0}, {1, 1, 0}};
  brArray<brCvSeq *> ra = cs->GenCvSeqIdx(Lines(a, {0, 1, -1}), 0.0, 0, nullptr, nullptr);
  brArray<brCvSeq *> rb = cs->GenCvSeqIdx(Lines(b, {0, 1, -1}), 0.0, 0, nullptr, nullptr);
  brCvSeq *both[2] = {ra[0], rb[0]};
  brArray<brCvSeq *> u = cs->UniteCS(brArray<brCvSeq *>(both, 2), 0.0);
  EXPECT_EQ(u.Size(), 1);
  EXPECT_EQ(Count().verts, 3);
  EXPECT_EQ(cs->UniteCS(brArray<brCvSeq *>(), 0.0).Size(), 0);
  brArray<brCvSeq *> rc = cs->GenCvSeqIdx(Lines(a, {0, 1, -1}), 0.0, 1, nullptr, nullptr);
  brCvSeq *mixed[2] = {u[0], rc[0]};
  EXPECT_THROW(cs->UniteCS(brArray<brCvSeq *>(mixed, 2), 0.0), brErrInvCsType);
  // A sequence in another group refuses the list; with a mixed type further on, the type wins.
  brArray<brCvSeq *> rd = cs->GenCvSeqIdx(Lines(b, {0, 1, -1}), 0.0, 0, nullptr, nullptr);
  gp->AddShl(gp->GenGrp(), rd[0]->CsShl(), nullptr);
  brCvSeq *grouped[2] = {u[0], rd[0]}, *both2[3] = {u[0], rd[0], rc[0]};
  EXPECT_THROW(cs->UniteCS(brArray<brCvSeq *>(grouped, 2), 0.0), brErrInvCvSeq);
  EXPECT_THROW(cs->UniteCS(brArray<brCvSeq *>(both2, 3), 0.0), brErrInvCsType);
}

TEST_F(CvSeqTest, MergedVerticesKeepTheFirstMadeAndMatchWithinTheirPointsTolerance) {
  // Two chains whose ends meet within the distance tolerance: of keys that close the first vertex
  // made survives, at its own position, whichever key rounding made the smaller.
  struct Survivor {
    char const *what;
    double firstEnd, secondStart, kept;
  };
  Survivor const survivors[] = {
      {"the first made lies a hair beyond the second", 1.0, 0.9999997, 1.0},
      {"the first made lies a hair before the second", 0.9999997, 1.0, 0.9999997},
  };
  for (Survivor const &c : survivors) {
    SCOPED_TRACE(c.what);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::vector<brVector> pts = {{0, 0, 0}, {c.firstEnd, 0, 0}, {c.secondStart, 0, 0}, {1, 1, 0}};
    brArray<brCvSeq *> r = cs->GenCvSeqIdx(Lines(pts, {0, 1, -1, 2, 3, -1}), 0.0, 0, nullptr, nullptr);
    ASSERT_EQ(r.Size(), 1);
    ASSERT_EQ(Count().verts, 3);
    int found = 0;
    for (brVertex *v = m->TopShl()->TopVx(); v; v = v->NextVx())
      if (std::fabs(Pos(v).X() - 1.0) < 1e-3 && std::fabs(Pos(v).Y()) < 1e-3) {
        found++;
        EXPECT_EQ(Pos(v).X(), c.kept);
      }
    EXPECT_EQ(found, 1);
  }
  // Ends in a model of a coarser tolerance, whose points carry it, united at the distance
  // tolerance: they match within their points' tolerance. The second end lies off the first
  // across the key (x + y + z stays).
  struct Near {
    char const *what;
    double mdlTol, apart;
    int shells;
  };
  Near const nears[] = {
      {"model tolerance 1e-3, 5.7e-4 apart", 1e-3, 5.7e-4, 1},
      {"model tolerance 1e-3, 1.2e-3 apart", 1e-3, 1.2e-3, 2},
      {"the default model tolerance, 5.7e-4 apart", 0.0, 5.7e-4, 2},
  };
  for (Near const &c : nears) {
    SCOPED_TRACE(c.what);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    if (c.mdlTol > 0) w->EulerCell.InUse->SetMdlTol(m, c.mdlTol);
    brVector d = brVector(1, -1, 0) * (c.apart / std::sqrt(2.0));
    std::vector<brVector> a = {{0, 0, 0}, {1, 0, 0}}, b = {brVector(1, 0, 0) + d, {1, 1, 0}};
    brCvSeq *sa = cs->GenCvSeqIdx(Lines(a, {0, 1, -1}), 0.0, 0, nullptr, nullptr)[0];
    brCvSeq *sb = cs->GenCvSeqIdx(Lines(b, {0, 1, -1}), 0.0, 0, nullptr, nullptr)[0];
    brCvSeq *both[2] = {sa, sb};
    brArray<brCvSeq *> u = cs->UniteCS(brArray<brCvSeq *>(both, 2), 0.0);
    EXPECT_EQ(u.Size(), c.shells);
    EXPECT_EQ(Count().verts, c.shells == 1 ? 3 : 4);
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
  }
}

TEST_F(CvSeqTest, SequencesWalkTheModelPastSurfaceSets) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  brCvSeq *first = cs->GenCvSeqIdx(Lines(pts, {0, 1, -1}), 0.0, 0, nullptr, nullptr)[0];
  ASSERT_EQ(ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr).Size(), 1);
  brCvSeq *last = cs->GenCvSeqIdx(Lines(pts, {2, 3, -1}), 0.0, 0, nullptr, nullptr)[0];
  // The newest shell comes first in the model.
  EXPECT_EQ(last->NextCs(), first);
  EXPECT_EQ(first->PrevCs(), last);
  EXPECT_EQ(first->NextCs(), nullptr);
  EXPECT_EQ(last->PrevCs(), nullptr);
  brBox box = first->BndBox(1);
  EXPECT_NEAR(box.MaxPnt().X(), 1.0, 1e-9);
  EXPECT_NEAR(box.MaxPnt().Y(), 0.0, 1e-9);
}

// The ends of a set's own lists: a sequence's first and last curve and point are those of its
// shell's first and last edge and vertex; a surface set's also its faces' surfaces; a set that is
// not attached has none.
TEST_F(CvSeqTest, SetsGiveTheFirstAndLastElementsOfTheirShell) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  brCvSeq *seq = cs->GenCvSeqIdx(Lines(pts, {0, 1, 2, -1}), 0.0, 0, nullptr, nullptr)[0];
  brShell *s = seq->CsShl();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(seq->TopCv(), s->TopEd()->EdCv());
  EXPECT_EQ(seq->LastCv(), s->EndEd()->EdCv());
  EXPECT_NE(seq->TopCv(), seq->LastCv());
  EXPECT_EQ(seq->TopPt(), s->TopVx()->VxPt());
  EXPECT_EQ(seq->LastPt(), s->EndVx()->VxPt());

  brArray<brSfSet *> sets = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1, 0, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr);
  ASSERT_EQ(sets.Size(), 1);
  brSfSet *set = sets[0];
  brShell *t = set->SsShl();
  ASSERT_NE(t, nullptr);
  // The first and the last face that has a surface, found by walking the shell's faces.
  brSurface *first = nullptr, *last = nullptr;
  for (brFace *f = t->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) {
      if (!first) first = f->FcSf();
      last = f->FcSf();
    }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(set->TopSf(), first);
  EXPECT_EQ(set->LastSf(), last);
  EXPECT_NE(first, last);
  EXPECT_EQ(set->TopCv(), t->TopCv());
  EXPECT_EQ(set->LastCv(), t->EndCv());
  EXPECT_EQ(set->TopPt(), t->TopVx()->VxPt());
  EXPECT_EQ(set->LastPt(), t->EndVx()->VxPt());
}

}  // namespace
