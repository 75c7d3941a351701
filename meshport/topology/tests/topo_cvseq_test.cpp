// Wire shells from points and index lists: shells, vertices, edges and faces per list, the
// joining of shells that a later polyline connects, the outputs, and lists that name no point.
#include <sstream>
#include <string>
#include <vector>

#include "brPolyln.h"
#include "topo_fixture.h"

namespace {

brPolyln Lines(int nPnt, std::vector<int> const &idx) {
  brPolyln l;
  for (int i = 0; i < nPnt; i++) l.AddPnt(brVector(i, double(i) * i, 1));
  for (int k : idx) l.AddIdx(k);
  return l;
}

struct CvCase {
  char const *name;
  int nPnt;
  std::vector<int> idx;
  int shells, faces, edges, verts, halves;
};

void PrintTo(CvCase const &c, std::ostream *o) { *o << c.name; }

class CvSeqTest : public TopoTest, public ::testing::WithParamInterface<CvCase> {};

TEST_P(CvSeqTest, WireShellsFromIndexLists) {
  CvCase const &c = GetParam();
  brArray<brPoint *> pts;
  int maxShl = m->MaxShlID(), maxCs = m->MaxCsID();
  // Only the low three bits of the type count.
  brArray<brCvSeq *> r = bas->GenCvSeqs(Lines(c.nPnt, c.idx), 8 + 2, &pts, m);
  EXPECT_EQ(r.Size(), c.shells);
  EXPECT_EQ(pts.Size(), c.nPnt);
  Counts n = Count();
  EXPECT_EQ(n.s, c.shells);
  EXPECT_EQ(n.f, c.faces);
  EXPECT_EQ(n.l, c.faces);
  EXPECT_EQ(n.e, c.edges);
  EXPECT_EQ(n.v, c.verts);
  EXPECT_EQ(n.h, c.halves);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(m->Check(), 0);
  if (c.shells == 0) {
    EXPECT_EQ(m->MaxShlID(), maxShl);
    EXPECT_EQ(m->MaxCsID(), maxCs);
    for (int i = 0; i < pts.Size(); i++) EXPECT_EQ(pts[i], nullptr);
  }
  for (int i = 0; i < r.Size(); i++) {
    brShell *s = r[i]->CsShl();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ShlGm(), r[i]);
    EXPECT_EQ(r[i]->CsType(), 2);
    EXPECT_EQ(m->FindElem(r[i]->ElID(), EL_CVSEQ), r[i]);
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      ASSERT_NE(e->EdCv(), nullptr);
      EXPECT_TRUE(e->EdCv()->TstAuto());
      EXPECT_EQ(e->EdCv()->CvEd(), e);
    }
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      ASSERT_NE(v->VxPt(), nullptr);
      EXPECT_EQ(v->VxPt()->PtVx(), v);
      EXPECT_EQ(v->VxPt(), pts[static_cast<int>(v->VxPt()->X())]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CvSeqTest,
    ::testing::Values(
        // An open polyline: one ring along it and back.
        CvCase{"open", 3, {0, 1, 2, -1}, 1, 1, 2, 3, 4},
        // A closed triangle: a ring on each side.
        CvCase{"closed", 3, {0, 1, 2, 0, -1}, 1, 2, 3, 3, 6},
        CvCase{"two_apart", 4, {0, 1, -1, 2, 3, -1}, 2, 2, 2, 4, 4},
        CvCase{"two_joined", 4, {0, 1, -1, 2, 3, -1, 1, 2, -1}, 1, 1, 3, 4, 6},
        CvCase{"star", 4, {0, 1, -1, 0, 2, -1, 0, 3}, 1, 1, 3, 4, 6},
        CvCase{"unused_point", 5, {0, 1, -1, 3, 4}, 2, 2, 2, 4, 4},
        CvCase{"repeated_index", 3, {0, 0, 1, 1, -1}, 1, 1, 1, 2, 2},
        CvCase{"only_repeats", 2, {1, 1, -1}, 0, 0, 0, 0, 0},
        CvCase{"single_indices", 3, {0, -1, 1, -1, 2}, 0, 0, 0, 0, 0},
        CvCase{"index_beyond_points", 3, {0, 1, 3, -1}, 0, 0, 0, 0, 0},
        CvCase{"index_beyond_after_good", 3, {0, 1, -1, 1, 2, -1, 2, 7}, 0, 0, 0, 0, 0},
        CvCase{"no_points", 0, {0, 1}, 0, 0, 0, 0, 0},
        CvCase{"empty", 3, {}, 0, 0, 0, 0, 0}),
    [](::testing::TestParamInfo<CvCase> const &i) { return std::string(i.param.name); });

TEST_F(TopoTest, JoinedShellsKeepTheFirstSequenceAndTheNumbersGoOn) {
  std::vector<brVertex *> v;
  brShell *cube = Cube(v);
  int shl = m->MaxShlID(), cs = m->MaxCsID(), vx = m->MaxVxID(), ed = m->MaxEdID();
  brArray<brPoint *> pts;
  brArray<brCvSeq *> r = bas->GenCvSeqs(Lines(4, {0, 1, -1, 2, 3, -1, 1, 2, -1}), 0, &pts, m);
  ASSERT_EQ(r.Size(), 1);
  EXPECT_EQ(r[0]->ElID(), cs + 1);
  EXPECT_EQ(r[0]->CsShl()->ElID(), shl + 1);
  // The joined shell and its sequence used their numbers and went.
  EXPECT_EQ(m->MaxShlID(), shl + 2);
  EXPECT_EQ(m->MaxCsID(), cs + 2);
  EXPECT_EQ(m->FindElem(shl + 2, EL_SHELL), nullptr);
  EXPECT_EQ(m->FindElem(cs + 2, EL_CVSEQ), nullptr);
  EXPECT_EQ(m->MaxVxID(), vx + 4);
  EXPECT_EQ(m->MaxEdID(), ed + 3);
  // Point k's vertex is the k-th made.
  for (int k = 0; k < 4; k++) EXPECT_EQ(pts[k]->PtVx()->ElID(), vx + 1 + k);
  int shells = 0;
  bool seen = false;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    shells++;
    seen = seen || s == cube;
  }
  EXPECT_EQ(shells, 2);
  EXPECT_TRUE(seen);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(m->Check(), 0);
  // Model ring in both directions.
  brShell *top = m->TopShl();
  EXPECT_EQ(brTpBuild::NextOf(brTpBuild::NextOf(top)), top);
  EXPECT_EQ(brTpBuild::PrevOf(brTpBuild::NextOf(top)), top);
}

TEST_F(TopoTest, EulerGenCvSeqsGivesTheCurveOfEverySegment) {
  brArray<brPoint *> pts;
  brArray<brCurve *> cvs;
  cvs.Insert(nullptr, -1);
  brPolyln l = Lines(4, {0, 1, 2, -1, 3, 1, -1});
  brArray<brCvSeq *> r = eu->GenCvSeqs(l, 0, &pts, &cvs);
  ASSERT_EQ(r.Size(), 1);
  ASSERT_EQ(cvs.Size(), 3);
  int ends[3][2] = {{0, 1}, {1, 2}, {3, 1}};
  for (int i = 0; i < 3; i++) {
    brEdge *e = cvs[i]->CvEd();
    ASSERT_NE(e, nullptr);
    brVertex *a = pts[ends[i][0]]->PtVx(), *b = pts[ends[i][1]]->PtVx();
    brVertex *p = e->LfHf()->HfVx(), *q = e->RtHf()->HfVx();
    EXPECT_TRUE((p == a && q == b) || (p == b && q == a)) << i;
  }
  // Without a point array the build still runs; a failed one empties the curves.
  EXPECT_EQ(eu->GenCvSeqs(Lines(2, {0, 1}), 0, nullptr, nullptr).Size(), 1);
  EXPECT_EQ(eu->GenCvSeqs(Lines(2, {0, 2}), 0, nullptr, &cvs).Size(), 0);
  EXPECT_EQ(cvs.Size(), 0);
}

TEST_F(TopoTest, LongChainsAndManyJoinsBuildOneShell) {
  // Many short pieces first, then joins that each bring the whole grown shell into a short
  // piece: each join must not cost the size of what it moves.
  const int n = 200000;
  std::vector<int> idx;
  for (int i = 0; i < n; i += 2) idx.insert(idx.end(), {i, i + 1, -1});
  for (int i = 2; i < n; i += 2) idx.insert(idx.end(), {i, i - 1, -1});
  brArray<brPoint *> pts;
  brArray<brCvSeq *> r = bas->GenCvSeqs(Lines(n, idx), 0, &pts, m);
  ASSERT_EQ(r.Size(), 1);
  Counts c = Count();
  EXPECT_EQ(c.s, 1);
  EXPECT_EQ(c.v, n);
  EXPECT_EQ(Invariants(), "");
}

}  // namespace

namespace {

// Random lists over few points, so that polylines meet, close rings and join shells in every
// order: the links stay sound and the counts follow from the list.
TEST_F(TopoTest, RandomListsGiveSoundWires) {
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    int np = 2 + next(12);
    std::vector<int> idx;
    int len = next(40);
    for (int i = 0; i < len; i++) idx.push_back(next(5) == 0 ? -1 : next(np));
    std::vector<char> used(np, 0);
    int edges = 0;
    for (size_t i = 0; i + 1 < idx.size(); i++)
      if (idx[i] >= 0 && idx[i + 1] >= 0 && idx[i] != idx[i + 1]) {
        used[idx[i]] = used[idx[i + 1]] = 1;
        edges++;
      }
    brArray<brPoint *> pts;
    brArray<brCvSeq *> r = bas->GenCvSeqs(Lines(np, idx), 0, &pts, m);
    Counts c = Count();
    int verts = 0;
    for (int k = 0; k < np; k++) {
      verts += used[k];
      EXPECT_EQ(pts[k] != nullptr, used[k] != 0);
    }
    EXPECT_EQ(c.v, verts);
    EXPECT_EQ(c.e, edges);
    EXPECT_EQ(c.h, 2 * edges);
    EXPECT_EQ(c.s, r.Size());
    EXPECT_EQ(Invariants(), "");
    EXPECT_EQ(m->Check(), 0);
    // One shell per connected set of segments.
    std::vector<int> up(np);
    for (int k = 0; k < np; k++) up[k] = k;
    std::function<int(int)> root = [&](int k) { return up[k] == k ? k : up[k] = root(up[k]); };
    for (size_t i = 0; i + 1 < idx.size(); i++)
      if (idx[i] >= 0 && idx[i + 1] >= 0) up[root(idx[i])] = root(idx[i + 1]);
    int parts = 0;
    for (int k = 0; k < np; k++) parts += used[k] && root(k) == k ? 1 : 0;
    EXPECT_EQ(c.s, parts);
    EXPECT_EQ(c.l, c.f);
  }
}

}  // namespace

namespace {

// Ids relative to the model's counters before the call: each ring walked from its anchor, the
// half-edges of each edge (left, right), and the half-edge that each face's loop names.
std::string Rings(brShell *s, int vx, int ed, int hf, int fc) {
  std::ostringstream o;
  o << "E";
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    o << " " << e->ElID() - ed << "(" << e->LfHf()->ElID() - hf << "," << e->RtHf()->ElID() - hf << ")";
  o << " V";
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) o << " " << v->ElID() - vx;
  o << " F";
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) o << " " << f->ElID() - fc << ":" << f->OutLp()->LpHf()->ElID() - hf;
  return o.str();
}

TEST_F(TopoTest, WireShellRingsAndLoopsFollowTheMakingOrder) {
  struct {
    char const *name;
    int nPnt;
    std::vector<int> idx;
    char const *rings;
  } const cases[] = {
      // The joined shell's vertices come first (4 3 before 2 1); the joining edge, made last, is the
      // anchor, and its left ring makes the only face.
      {"joined", 4, {0, 1, -1, 2, 3, -1, 1, 2, -1}, "E 3(5,6) 1(1,2) 2(3,4) V 4 3 2 1 F 1:5"},
      // A closed run: the anchor edge's left ring makes the first face, its right ring the second.
      {"closed", 3, {0, 1, 2, 0, -1}, "E 3(5,6) 1(1,2) 2(3,4) V 3 1 2 F 2:6 1:5"},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.name);
    int vx = m->MaxVxID(), ed = m->MaxEdID(), hf = m->MaxHfID(), fc = m->MaxFcID();
    brArray<brPoint *> pts;
    brArray<brCvSeq *> r = bas->GenCvSeqs(Lines(c.nPnt, c.idx), 0, &pts, m);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(Rings(r[0]->CsShl(), vx, ed, hf, fc), c.rings);
  }
}

}  // namespace

namespace {

// Every ring of the wire shells as the build leaves it, numbers counted from the model's counters
// before the call: the model's shells from its anchor (one it had before is "old"); per shell its
// vertices (number:point/half-edge), edges (number:left,right half-edge), half-edges
// (number:vertex>next<previous, loop) and faces (number:loop's half-edge), each ring from its
// anchor; then the out array, the point array and the curves' edges.
std::string WireRings(brModel *m, int const *base, brArray<brCvSeq *> const &out, brArray<brPoint *> const &pts,
                      brArray<brCurve *> const *cvs) {
  auto id = [&](brElem const *e, int k) { return e ? std::to_string(e->ElID() - base[k]) : std::string("-"); };
  std::ostringstream o;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    if (s->ElID() <= base[0]) {
      o << "old\n";
      continue;
    }
    o << "shell " << id(s, 0) << " cs " << id(s->ShlGm(), 1) << "\n vx";
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      o << " " << id(v, 2) << ":" << int(v->VxPt()->PosPrm().X()) << "/h" << id(v->VxHf(), 4);
    o << "\n ed";
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) o << " " << id(e, 3) << ":h" << id(e->LfHf(), 4) << ",h" << id(e->RtHf(), 4);
    o << "\n hf";
    for (brEdge *e = s->TopEd(); e; e = e->NextEd())
      for (brHalf *h : {e->LfHf(), e->RtHf()})
        o << " " << id(h, 4) << ":v" << id(h->HfVx(), 2) << ">" << id(h->NextHf(), 4) << "<" << id(h->PrevHf(), 4) << "L"
          << id(h->HfLp(), 6);
    o << "\n fc";
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) o << " " << id(f, 5) << ":L" << id(f->TopLp(), 6) << ",h" << id(f->TopLp()->LpHf(), 4);
    o << "\n";
  }
  o << "out";
  for (int i = 0; i < out.Size(); i++) o << " " << id(out[i], 1);
  o << "\npts";
  for (int i = 0; i < pts.Size(); i++) o << " " << (pts[i] ? id(pts[i]->PtVx(), 2) : std::string("-"));
  if (cvs) {
    o << "\ncurves";
    for (int i = 0; i < cvs->Size(); i++) o << " " << id((*cvs)[i]->CvEd(), 3);
  }
  return o.str();
}

// The whole build step by step: a vertex for each point as a segment first names it, an edge per
// segment, shells started, joined into the shell of the segment's first point (the joined one's
// rings spliced in front of the anchors, the model's anchor moving back), faces per half-edge
// ring from each shell's anchor edge, left ring before right.
TEST_F(TopoTest, WireShellsTakeTheirRingsAndNumbersInBuildOrder) {
  struct Row {
    char const *name;
    bool shellBefore;
    int nPnt;
    std::vector<int> idx;
    bool curves;
    char const *want;
  } rows[] = {
      {"a later line joins an older shell", true, 4, {0, 1, -1, 2, 3, -1, 3, 0, -1}, false,
       "old\n"
       "shell 2 cs 2\n vx 2:1/h2 1:0/h1 4:3/h4 3:2/h3\n ed 3:h5,h6 2:h3,h4 1:h1,h2\n"
       " hf 5:v4>1<3L1 6:v1>4<2L1 3:v3>5<4L1 4:v4>3<6L1 1:v1>2<5L1 2:v2>6<1L1\n fc 1:L1,h5\n"
       "out 2\npts 1 2 3 4"},
      {"a closed triangle", false, 3, {0, 1, 2, 0, -1}, false,
       "shell 1 cs 1\n vx 3:2/h4 1:0/h1 2:1/h2\n ed 3:h5,h6 1:h1,h2 2:h3,h4\n"
       " hf 5:v3>1<3L1 6:v1>4<2L2 1:v1>3<5L1 2:v2>6<4L2 3:v2>5<1L1 4:v3>2<6L2\n fc 2:L2,h6 1:L1,h5\n"
       "out 1\npts 1 2 3"},
      {"spurs and the curve of every segment", true, 5, {0, 1, 2, -1, 3, 1, -1, 4, 3, -1}, true,
       "shell 1 cs 1\n vx 5:4/h7 1:0/h1 2:1/h2 3:2/h4 4:3/h5\n ed 4:h7,h8 1:h1,h2 2:h3,h4 3:h5,h6\n"
       " hf 7:v5>5<8L1 8:v4>7<6L1 1:v1>3<2L1 2:v2>1<5L1 3:v2>4<1L1 4:v3>6<3L1 5:v4>2<7L1 6:v2>8<4L1\n"
       " fc 1:L1,h7\nold\n"
       "out 1\npts 1 2 3 4 5\ncurves 1 2 3 4"},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    if (r.shellBefore) {
      brArray<brPoint *> p0;
      bas->GenCvSeqs(Lines(2, {0, 1}), 0, &p0, m);
    }
    int base[7] = {m->MaxShlID(), m->MaxCsID(), m->MaxVxID(), m->MaxEdID(), m->MaxHfID(), m->MaxFcID(), m->MaxLpID()};
    brArray<brPoint *> pts;
    brArray<brCurve *> cvs;
    brArray<brCvSeq *> out =
        r.curves ? eu->GenCvSeqs(Lines(r.nPnt, r.idx), 0, &pts, &cvs) : bas->GenCvSeqs(Lines(r.nPnt, r.idx), 0, &pts, m);
    EXPECT_EQ(WireRings(m, base, out, pts, r.curves ? &cvs : nullptr), r.want);
  }
}

}  // namespace
