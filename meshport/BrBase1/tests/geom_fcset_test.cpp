// The face-set walks over a small half-edge model built here: a closed cube and a closed
// octahedron, each face one loop, each edge two half-edges.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "brError.h"
#include "brFcSetWalk.h"
#include "brPtrAry.h"
#include "geom_fixture.h"

namespace {

struct MFace;
struct MLoop;
struct MHalf;
struct MEdge;
struct MVertex {
  MHalf *hf = nullptr;
  int id = 0;
};
struct MEdge {
  MHalf *lf = nullptr, *rt = nullptr;
};
struct MHalf {
  MHalf *next = nullptr, *prev = nullptr, *mate = nullptr;
  MLoop *lp = nullptr;
  MEdge *ed = nullptr;
  MVertex *vx = nullptr;
};
struct MLoop {
  MHalf *hf = nullptr;
  MLoop *next = nullptr;
  MFace *fc = nullptr;
};
struct MFace {
  MLoop *lp = nullptr;
  bool surf = true;
};

// A closed surface from faces given as vertex rings (counter-clockwise from outside).
class Shell {
public:
  Shell(int nv, std::vector<std::vector<int>> const &faces) : vx(nv) {
    for (int i = 0; i < nv; i++) vx[i].id = i;
    std::map<std::pair<int, int>, MHalf *> open;
    for (auto const &ring : faces) {
      fc.push_back(std::make_unique<MFace>());
      lp.push_back(std::make_unique<MLoop>());
      MFace *f = fc.back().get();
      MLoop *l = lp.back().get();
      f->lp = l;
      l->fc = f;
      l->next = l;
      std::vector<MHalf *> hs;
      for (std::size_t k = 0; k < ring.size(); k++) {
        hf.push_back(std::make_unique<MHalf>());
        MHalf *h = hf.back().get();
        h->lp = l;
        h->vx = &vx[ring[k]];
        if (!h->vx->hf) h->vx->hf = h;
        hs.push_back(h);
      }
      for (std::size_t k = 0; k < hs.size(); k++) {
        hs[k]->next = hs[(k + 1) % hs.size()];
        hs[k]->prev = hs[(k + hs.size() - 1) % hs.size()];
        int a = ring[k], b = ring[(k + 1) % ring.size()];
        auto it = open.find({b, a});
        if (it != open.end()) {
          MHalf *m = it->second;
          hs[k]->mate = m;
          m->mate = hs[k];
          hs[k]->ed = m->ed;
          m->ed->rt = hs[k];
          open.erase(it);
        } else {
          ed.push_back(std::make_unique<MEdge>());
          hs[k]->ed = ed.back().get();
          ed.back()->lf = hs[k];
          open[{a, b}] = hs[k];
        }
      }
      l->hf = hs[0];
    }
    EXPECT_TRUE(open.empty()) << "surface not closed";
  }

  MFace *F(int i) { return fc[i].get(); }
  MVertex *V(int i) { return &vx[i]; }
  int EdgeCount() const { return static_cast<int>(ed.size()); }

  std::vector<MVertex> vx;
  std::vector<std::unique_ptr<MFace>> fc;
  std::vector<std::unique_ptr<MLoop>> lp;
  std::vector<std::unique_ptr<MHalf>> hf;
  std::vector<std::unique_ptr<MEdge>> ed;
};

// The reads and marks the walks need; marks are kept beside the model.
struct MockTopo {
  typedef MFace Face;
  typedef MLoop Loop;
  typedef MHalf Half;
  typedef MEdge Edge;
  typedef MVertex Vertex;
  typedef int Tag;
  typedef brPtrAry<MHalf> Seq;

  Loop *TopLp(Face *f) { return f->lp; }
  Loop *NextLp(Loop *l) { return l->next; }
  Half *LpHf(Loop *l) { return l->hf; }
  Face *LpFc(Loop *l) { return l->fc; }
  Half *NextHf(Half *h) { return h->next; }
  Half *PrevHf(Half *h) { return h->prev; }
  Half *MateHf(Half *h) { return h->mate; }
  Loop *HfLp(Half *h) { return h->lp; }
  Edge *HfEd(Half *h) { return h->ed; }
  Vertex *HfVx(Half *h) { return h->vx; }
  Half *LfHf(Edge *e) { return e->lf; }
  Half *RtHf(Edge *e) { return e->rt; }
  Half *VxHf(Vertex *v) { return v->hf; }
  bool HasSurface(Face *f) { return f->surf; }
  Tag NewTag(char const *) { return ++serial; }
  int Find(void const *e, Tag tag) {
    auto it = marks.find({e, tag});
    return it == marks.end() ? -1 : it->second;
  }
  void Set(void const *e, Tag tag, int kind) { marks[{e, tag}] = kind; }
  int Del(void const *e, Tag tag) {
    auto it = marks.find({e, tag});
    if (it == marks.end()) return -1;
    int k = it->second;
    marks.erase(it);
    return k;
  }

  int serial = 0;
  std::map<std::pair<void const *, int>, int> marks;
};

//   cube vertices: bit 0 x, bit 1 y, bit 2 z
//   faces: 0 bottom, 1 top, 2 front (y = 0), 3 back, 4 left (x = 0), 5 right
Shell Cube() {
  return Shell(8, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
}

//   octahedron: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z
Shell Octahedron() {
  return Shell(6, {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                   {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
}

brArray<MFace *> Set(Shell &s, std::vector<int> const &faces) {
  brArray<MFace *> a;
  for (int i : faces) a.Insert(s.F(i), -1);
  return a;
}

class FcSetTest : public GeomTest {
protected:
  MockTopo topo;
  brFcSetWalk<MockTopo> walk{topo};
};

TEST_F(FcSetTest, SplitThroughEdges) {
  Shell c = Cube();
  brArray<MFace *> set = Set(c, {0, 2, 1}), group;  // bottom, front, top: a strip
  walk.Split(set, group, 0, 1);
  EXPECT_EQ(group.Size(), 3);
  EXPECT_EQ(set.Size(), 0);
  EXPECT_TRUE(topo.marks.empty());

  brArray<MFace *> apart = Set(c, {0, 1, 2}), g2;  // bottom and top touch only through front
  walk.Split(apart, g2, 1, 1);
  EXPECT_EQ(g2.Size(), 3);
  brArray<MFace *> two = Set(c, {0, 1}), g3;
  walk.Split(two, g3, 1, 1);
  ASSERT_EQ(g3.Size(), 1);
  EXPECT_EQ(g3[0], c.F(1));
  ASSERT_EQ(two.Size(), 1);
  EXPECT_EQ(two[0], c.F(0));
}

TEST_F(FcSetTest, SplitThroughVertices) {
  Shell o = Octahedron();
  // Faces 0 (+x +y +z) and 2 (-x -y +z) share only the vertex +z.
  brArray<MFace *> byEdge = Set(o, {0, 2}), g1;
  walk.Split(byEdge, g1, 0, 1);
  EXPECT_EQ(g1.Size(), 1);
  EXPECT_EQ(byEdge.Size(), 1);
  brArray<MFace *> byVertex = Set(o, {0, 2}), g2;
  walk.Split(byVertex, g2, 0, 0);
  EXPECT_EQ(g2.Size(), 2);
  EXPECT_EQ(byVertex.Size(), 0);
  EXPECT_TRUE(topo.marks.empty());
}

TEST_F(FcSetTest, SplitKeepsOrderAndSharedStorage) {
  Shell o = Octahedron();
  // Face 0 shares no edge with faces 2 and 5 (only the vertices +z and +y).
  brArray<MFace *> set = Set(o, {2, 0, 5}), group;
  brArray<MFace *> sharer = set;
  walk.Split(set, group, 1, 1);
  ASSERT_EQ(group.Size(), 1);
  EXPECT_EQ(group[0], o.F(0));
  ASSERT_EQ(set.Size(), 2);
  EXPECT_EQ(set[0], o.F(2));
  EXPECT_EQ(set[1], o.F(5));
  // A holder of the old storage still sees the whole set.
  ASSERT_EQ(sharer.Size(), 3);
  EXPECT_EQ(sharer[1], o.F(0));
  EXPECT_EQ(sharer[2], o.F(5));
}

TEST_F(FcSetTest, SplitRejectsBadSets) {
  Shell c = Cube();
  brArray<MFace *> empty, group;
  try {
    walk.Split(empty, group, 0, 1);
    FAIL() << "no throw";
  } catch (brErrInvFcSet &e) {
    EXPECT_STREQ(e.File(), "brFcSet.cpp");
  }
  brArray<MFace *> one = Set(c, {0});
  EXPECT_THROW(walk.Split(one, group, 1, 1), brErrInvFcSet);
  EXPECT_THROW(walk.Split(one, group, -1, 1), brErrInvFcSet);

  brArray<MFace *> twice = Set(c, {0, 2, 0});
  try {
    walk.Split(twice, group, 0, 1);
    FAIL() << "no throw";
  } catch (brErrInvFcSet &e) {
    EXPECT_EQ(e.Line(), 340);
  }
  c.F(3)->surf = false;
  brArray<MFace *> bare = Set(c, {0, 3});
  try {
    walk.Split(bare, group, 0, 1);
    FAIL() << "no throw";
  } catch (brErrInvFcSet &e) {
    EXPECT_EQ(e.Line(), 338);
  }
  brArray<MFace *> null = Set(c, {0});
  null.Insert(static_cast<MFace *>(nullptr), -1);
  EXPECT_THROW(walk.Split(null, group, 0, 1), brErrInvFcSet);
  // A bad face is reported as such even when the index lies outside the set too; a good set
  // with an index outside it is refused on its own line.
  struct {
    brArray<MFace *> *set;
    int index, line;
  } const rows[] = {{&bare, 5, 338}, {&null, -1, 338}, {&twice, 3, 340}, {&one, 1, 331}, {&one, -1, 331}};
  for (auto const &r : rows) {
    int line = 0;
    try {
      walk.Split(*r.set, group, r.index, 1);
    } catch (brErrInvFcSet &e) {
      line = e.Line();
    }
    EXPECT_EQ(line, r.line) << "index " << r.index;
  }
  EXPECT_TRUE(topo.marks.empty());  // no mark is left behind by a refused set
  EXPECT_EQ(twice.Size(), 3);
}

TEST_F(FcSetTest, EdSeqsOfOneQuad) {
  Shell c = Cube();
  brArray<MockTopo::Seq> seqs;
  walk.EdSeqs(Set(c, {0}), seqs, 1);
  ASSERT_EQ(seqs.Size(), 1);
  ASSERT_EQ(seqs[0].Size(), 4);
  MHalf *h = c.F(0)->lp->hf;
  for (int k = 0; k < 4; k++, h = h->next) EXPECT_EQ(seqs[0][k], h);
  walk.EdSeqs(Set(c, {0}), seqs, 0);
  ASSERT_EQ(seqs.Size(), 1);
  EXPECT_EQ(seqs[0].Size(), 4);
  EXPECT_TRUE(topo.marks.empty());
}

TEST_F(FcSetTest, EdSeqsOfClosedAndAdjacentSets) {
  Shell c = Cube();
  brArray<MockTopo::Seq> seqs;
  walk.EdSeqs(Set(c, {0, 1, 2, 3, 4, 5}), seqs, 0);
  EXPECT_EQ(seqs.Size(), 0);

  walk.EdSeqs(Set(c, {0, 2}), seqs, 0);  // bottom and front share the edge 0-1
  ASSERT_EQ(seqs.Size(), 1);
  MockTopo::Seq const &s = seqs[0];
  ASSERT_EQ(s.Size(), 6);
  for (int k = 0; k < 6; k++) {
    MHalf *h = s[k];
    EXPECT_TRUE(h->lp->fc == c.F(0) || h->lp->fc == c.F(2));
    // each starts where the previous one ends
    EXPECT_EQ(h->vx, s[(k + 5) % 6]->next->vx);
    bool shared = (h->vx->id == 0 && h->next->vx->id == 1) || (h->vx->id == 1 && h->next->vx->id == 0);
    EXPECT_FALSE(shared);
  }
  EXPECT_TRUE(topo.marks.empty());
}

TEST_F(FcSetTest, ClassifyOneQuad) {
  Shell c = Cube();
  brArray<MVertex *> V1, V2, V3;
  brArray<MEdge *> E1, E2;
  V3.Insert(c.V(7), -1);  // emptied first
  EXPECT_EQ(walk.Classify(Set(c, {0}), &V1, &V2, &V3, &E1, &E2), 1);
  ASSERT_EQ(V2.Size(), 4);
  int const ring[4] = {0, 2, 3, 1};
  for (int k = 0; k < 4; k++) EXPECT_EQ(V2[k]->id, ring[k]);
  EXPECT_EQ(E1.Size(), 4);
  EXPECT_EQ(V1.Size(), 0);
  EXPECT_EQ(V3.Size(), 0);
  EXPECT_EQ(E2.Size(), 0);
  EXPECT_TRUE(topo.marks.empty());
}

TEST_F(FcSetTest, ClassifyClosedCube) {
  Shell c = Cube();
  brArray<MVertex *> V3;
  brArray<MEdge *> E2;
  EXPECT_EQ(walk.Classify(Set(c, {0, 1, 2, 3, 4, 5}), nullptr, nullptr, &V3, nullptr, &E2), 0);
  EXPECT_EQ(V3.Size(), 8);
  EXPECT_EQ(E2.Size(), 12);
  EXPECT_TRUE(topo.marks.empty());
}

TEST_F(FcSetTest, ClassifyPinchedAndApart) {
  Shell o = Octahedron();
  brArray<MVertex *> V1, V2, V3;
  brArray<MEdge *> E1, E2;
  EXPECT_EQ(walk.Classify(Set(o, {0, 2}), &V1, &V2, &V3, &E1, &E2), 2);
  ASSERT_EQ(V1.Size(), 1);
  EXPECT_EQ(V1[0]->id, 4);  // +z, where the two triangles touch
  EXPECT_EQ(V2.Size(), 4);
  EXPECT_EQ(E1.Size(), 6);
  EXPECT_EQ(V3.Size(), 0);
  EXPECT_EQ(E2.Size(), 0);

  Shell c = Cube();
  brArray<MFace *> apart = Set(c, {0, 1});
  EXPECT_EQ(walk.Classify(apart, &V1, &V2, &V3, &E1, &E2), -1);
  EXPECT_EQ(V1.Size() + V2.Size() + V3.Size() + E1.Size() + E2.Size(), 0);
  EXPECT_EQ(apart.Size(), 2);  // the caller's set is not touched by the connectivity test

  // A band of four side faces: two borders, inner edges are the four verticals.
  EXPECT_EQ(walk.Classify(Set(c, {2, 5, 3, 4}), &V1, &V2, &V3, &E1, &E2), 1);
  EXPECT_EQ(V2.Size(), 8);
  EXPECT_EQ(E1.Size(), 8);
  EXPECT_EQ(E2.Size(), 4);
  EXPECT_EQ(V3.Size(), 0);
  EXPECT_TRUE(topo.marks.empty());

  brArray<MFace *> none;
  EXPECT_THROW(walk.Classify(none, &V1, &V2, &V3, &E1, &E2), brErrInvFcSet);
}

}  // namespace
