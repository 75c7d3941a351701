// The bounding-volume tree over face sets: its build and ownership rules, the order of its pair
// search, and its distances against the least distance over every pair of mesh triangles.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"

#include "brBVTree.h"
#include "brBasic.h"
#include "brError.h"
#include "brKernelObj.h"
#include "brMatrix.h"
#include "brRSSTree.h"
#include "brSfLib.h"
#include "kaxErrorSite.h"
#include "prox_kernel.h"
#include "prox_reference.h"

namespace {

// --- counting stand-ins for the build and search rules ---

struct Log {
  int setsDeleted = 0, dataDeleted = 0, volumesDeleted = 0, splits = 0;
  bool dataAfterNodes = false;
  std::vector<int> leafOrder;
};

class FakeVol : public brBndVol {
public:
  FakeVol(Log &l, double lower, float size) : log(l), lower(lower), size(size) {}
  ~FakeVol() override { log.volumesDeleted++; }
  // The lower bound is the other side's own value.
  double Dist2(brBndVol const &o, int) const override { return static_cast<FakeVol const &>(o).lower; }
  int Kind() const override { return 1; }
  float Size() const override { return size; }
  Log &log;
  double lower;
  float size;
};

class FakeData : public brBVData {
public:
  explicit FakeData(Log &l) : log(l) {}
  ~FakeData() override {
    log.dataDeleted++;
    log.dataAfterNodes = log.volumesDeleted > 0;
  }
  Log &log;
};

// A set of `n` items that splits in halves down to one item; items are numbered from `first`.
class FakeSet : public brBVPrimSet {
public:
  FakeSet(Log &l, int first, int n, FakeData *d = nullptr) : log(l), first(first), n(n), data(d) {}
  ~FakeSet() override { log.setsDeleted++; }
  double Dist(brBVPrimSet const &o, brVector *p, brVector *q) const override {
    log.leafOrder.push_back(static_cast<FakeSet const &>(o).first);
    if (p) *p = brVector(first, 0, 0);
    if (q) *q = brVector(static_cast<FakeSet const &>(o).first, 0, 0);
    return leafDist;
  }
  int Kind() const override { return 1; }
  int Split(int, brBVPrimSet **a, brBVPrimSet **b) override {
    log.splits++;
    if (n < 2 || noSplit) return 0;
    auto *x = new FakeSet(log, first, n / 2), *y = new FakeSet(log, first + n / 2, n - n / 2);
    x->memSize = y->memSize = memSize;
    *a = x;
    *b = y;
    return 1;
  }
  brBndVol *MakeVolume() override {
    auto it = lowers.find(first * 100 + n);
    return new FakeVol(log, it == lowers.end() ? 0.0 : it->second, 1.0f);
  }
  brBVPrimSet *AsLeaf() override { return newLeaf ? new FakeSet(log, first, n) : this; }
  int MemSize() const override { return memSize; }
  brBVData *Data() const override { return data; }

  Log &log;
  int first, n;
  FakeData *data;
  bool noSplit = false, newLeaf = false;
  int memSize = 184;
  static std::map<int, double> lowers;
  static double leafDist;
};
std::map<int, double> FakeSet::lowers;
double FakeSet::leafDist = 100.0;

TEST(BVTreeBuild, SetsEndInOneLeafOrDeletedAndTheTreeDeletesItsData) {
  struct Case {
    char const *name;
    int n;
    bool noSplit, newLeaf;
    int memSize;
    int leaves, setsDeletedInBuild;
  } cases[] = {
      // Four items: three splits, four leaves holding the halves, three sets deleted.
      {"branching", 4, false, false, 184, 4, 3},
      {"unsplittable, leaf is the set", 4, true, false, 184, 1, 0},
      {"unsplittable, leaf is new", 4, true, true, 184, 1, 1},
  };
  for (Case const &c : cases) {
    Log log;
    FakeSet *s = new FakeSet(log, 0, c.n, new FakeData(log));
    s->noSplit = c.noSplit;
    s->newLeaf = c.newLeaf;
    {
      brBVTree t(s, nullptr);
      EXPECT_EQ(log.setsDeleted, c.setsDeletedInBuild) << c.name;
      EXPECT_EQ(log.dataDeleted, 0) << c.name;
      EXPECT_EQ(t.root->IsLeaf(), c.leaves == 1 ? 1 : 0) << c.name;
    }
    // Every set gone once, every volume gone, the data last.
    EXPECT_EQ(log.setsDeleted, c.setsDeletedInBuild + c.leaves) << c.name;
    EXPECT_EQ(log.volumesDeleted, 2 * c.leaves - 1) << c.name;
    EXPECT_EQ(log.dataDeleted, 1) << c.name;
    EXPECT_TRUE(log.dataAfterNodes) << c.name;
  }
  EXPECT_THROW(brBVTree(nullptr, nullptr), brErrNoMemory);
}

TEST(BVTreeBuild, SmallSetsDeepDownBecomeLeavesWithoutSplitting) {
  // 2048 items halve to pairs at depth 10: with a MemSize of 9 those become leaves unoffered
  // (Split called for the 1023 sets above them), with 10 every set is offered.
  for (int mem : {9, 10}) {
    Log log;
    FakeSet *s = new FakeSet(log, 0, 2048);
    s->memSize = mem;
    brBVTree t(s, nullptr);
    EXPECT_EQ(log.splits, mem == 9 ? 1023 : 2 * 2048 - 1) << mem;
  }
}

TEST(BVTreeSearch, LeastBoundFirstNewestFirstAtTiesAndPairsAtTheBestDropped) {
  // The other tree: root (0,4) -> (0,2) [bound 4], (2,2) [bound 9]; (2,2) -> leaves 2 and 3,
  // both bound 4; (0,2) -> leaves 0 and 1 with bound 4. This tree is one leaf.
  FakeSet::lowers = {{0 * 100 + 2, 4.0}, {2 * 100 + 2, 9.0}, {2 * 100 + 1, 4.0}, {3 * 100 + 1, 4.0},
                     {0 * 100 + 1, 4.0}, {1 * 100 + 1, 4.0}};
  struct Case {
    double leafDist;
    std::vector<int> order;
  } cases[] = {
      // (0,2) at 4 opens first; its leaves 1 (newer) then 0; then (2,2) at 9, leaves 3 then 2.
      // The first leaf pair's points stay: the later ones only equal its distance.
      {100.0, {1, 0, 3, 2}},
      // The first leaf pair already lies at the least pending bound: nothing else can be closer.
      {4.0, {1}},
  };
  for (Case const &c : cases) {
    FakeSet::leafDist = c.leafDist;
    Log log;
    FakeSet *one = new FakeSet(log, 50, 1);
    brBVTree a(one, nullptr), b(new FakeSet(log, 0, 4), nullptr);
    brVector p, q;
    double d = a.Dist(&b, &p, &q);
    EXPECT_EQ(d, c.leafDist);
    EXPECT_EQ(log.leafOrder, c.order) << c.leafDist;
    EXPECT_EQ(q.X(), 1.0) << c.leafDist;
    EXPECT_EQ(p.X(), 50.0) << c.leafDist;
    // Null points: the distance alone.
    log.leafOrder.clear();
    EXPECT_EQ(a.Dist(&b, nullptr, nullptr), c.leafDist);
  }
  FakeSet::leafDist = 100.0;
  FakeSet::lowers.clear();
}

// --- face sets over real faces ---

class FaceSetTreeTest : public ProxKernelTest {
protected:
  static brArray<brFace *> Faces(brShell *s) {
    brArray<brFace *> list;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) list.Insert(f, list.Size());
    return list;
  }
  static brMatrix Moved(brVector const &v) {
    brMatrix m;
    m.Move(v);
    return m;
  }
  // The least distance over every pair of triangles with an area of the two meshes.
  static double BruteForce(brOBBMesh const &a, brOBBMesh const &b) {
    double best = HUGE_VAL;
    double eps = 1e-6;
    for (int i = 0; i < a.TriCount(); i++) {
      brVector A[3] = {*a.corners[3 * i], *a.corners[3 * i + 1], *a.corners[3 * i + 2]};
      if (((A[1] - A[0]) % (A[2] - A[0])).Length() <= 2 * eps) continue;
      for (int j = 0; j < b.TriCount(); j++) {
        brVector B[3] = {*b.corners[3 * j], *b.corners[3 * j + 1], *b.corners[3 * j + 2]};
        if (((B[1] - B[0]) % (B[2] - B[0])).Length() <= 2 * eps) continue;
        best = std::min(best, ref::TriTri2(A, B));
      }
    }
    return best;
  }
  // The trees' squared distance, checked against every triangle pair: the same value, the
  // points on their meshes and as far apart as the distance, the same value the other way round.
  static double Agreed(brBVTree const &ta, brBVTree const &tb, double tol, std::string const &name) {
    brOBBMesh const &ma = *static_cast<brOBBMesh *>(ta.data);
    brOBBMesh const &mb = *static_cast<brOBBMesh *>(tb.data);
    brVector p, q;
    double d2 = ta.Dist(&tb, &p, &q);
    EXPECT_NEAR(std::sqrt(d2), std::sqrt(BruteForce(ma, mb)), tol) << name;
    EXPECT_NEAR((p - q).Length(), std::sqrt(d2), tol) << name;
    EXPECT_LT(ToMesh(ma, p), tol) << name;
    EXPECT_LT(ToMesh(mb, q), tol) << name;
    EXPECT_NEAR(std::sqrt(tb.Dist(&ta, nullptr, nullptr)), std::sqrt(d2), 1e-9) << name;
    return d2;
  }
  static double ToMesh(brOBBMesh const &m, brVector const &p) {
    double best = HUGE_VAL;
    for (int i = 0; i < m.TriCount(); i++) {
      brVector T[3] = {*m.corners[3 * i], *m.corners[3 * i + 1], *m.corners[3 * i + 2]};
      best = std::min(best, ref::PointToTri2(T, p));
    }
    return std::sqrt(best);
  }
};

TEST_F(FaceSetTreeTest, TreeDistanceIsTheLeastOverTrianglePairs) {
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  brShell *s1 = ModelFixture::Torus(model, 10, 6, opt);
  brShell *s2 = ModelFixture::Torus(model, 9, 5, opt);
  struct Case {
    char const *name;
    brVector at;
    bool zero;
    bool same;  // the second mesh is the first one's torus
  } cases[] = {
      {"separated above", brVector(0.3, 0.1, 2.5), false, false},
      {"separated beside", brVector(9.5, 0.2, 0.0), false, false},
      {"far", brVector(40, -30, 7), false, false},
      {"touching at a vertex", brVector(8.0, 0.0, 0.0), true, true},
      {"interpenetrating", brVector(3.0, 0.0, 0.5), true, false},
      {"coinciding", brVector(0, 0, 0), true, true},
  };
  for (Case const &c : cases) {
    brMatrix none;
    brBVTree ta(new brOBBFaceSet(Faces(s1), none, 0, 0, 0.01, 4), nullptr);
    brBVTree tb(new brOBBFaceSet(Faces(c.same ? s1 : s2), Moved(c.at), 0, 0, 0.01, 4), nullptr);
    brOBBMesh const &ma = *static_cast<brOBBMesh *>(ta.data);
    double d2 = Agreed(ta, tb, 1e-7, c.name);
    if (c.zero) EXPECT_LT(d2, 1e-12) << c.name;
    else EXPECT_GT(d2, 1e-3) << c.name;
    // After the build only what the search needs is kept.
    EXPECT_EQ(ma.centroids.Size(), 0) << c.name;
    EXPECT_EQ(ma.areas.Size(), 0) << c.name;
  }
}

TEST_F(FaceSetTreeTest, RandomSheetsAtEveryGapAgreeWithEveryTrianglePair) {
  // Two sheets of randomly jagged triangles, the second placed above the first at a gap, or
  // pushed into it. The trees' pruning (closest pair first, pairs at the
  // best distance dropped, quick bounds, skipped triangle pairs) must not lose the least pair.
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  std::mt19937 rng(20261215);
  auto sheet = [&](int n, double jag) {
    std::uniform_real_distribution<double> u(-jag, jag);
    std::vector<brVector> pts;
    for (int i = 0; i <= n; i++)
      for (int j = 0; j <= n; j++)
        pts.emplace_back(i / double(n) + 0.3 * u(rng), j / double(n) + 0.3 * u(rng), jag + u(rng));
    std::vector<ModelFixture::Face> f;
    auto at = [&](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        f.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
        f.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
      }
    return ModelFixture::Build(model, pts, f, opt);
  };
  double const jag = 0.05;
  brShell *low = sheet(12, jag);
  brShell *high = sheet(9, jag);
  // Both sheets lie within 0 <= z <= 2 jag: lifted by 2 jag + g, the second stays at least g
  // above the first.
  struct Case {
    double lift;
    bool crossing;
  } cases[] = {{2 * jag + 0.02, false}, {2 * jag + 0.1, false}, {2 * jag + 0.5, false},
               {2 * jag + 2.0, false}, {jag, true}};
  for (Case const &c : cases) {
    brMatrix none;
    brBVTree ta(new brOBBFaceSet(Faces(low), none, 0, 0, 0.01, 4), nullptr);
    brBVTree tb(new brOBBFaceSet(Faces(high), Moved(brVector(0.13, -0.07, c.lift)), 0, 0, 0.01, 4), nullptr);
    double d2 = Agreed(ta, tb, 1e-9, "lift " + std::to_string(c.lift));
    if (c.crossing) EXPECT_EQ(d2, 0.0) << c.lift;
    else EXPECT_GT(d2, 0.0) << c.lift;
  }
}

TEST_F(FaceSetTreeTest, FinerMeshesAgreeWithTheRSSTree) {
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  brShell *s1 = ModelFixture::Torus(model, 48, 24, opt);
  brShell *s2 = ModelFixture::Torus(model, 40, 20, opt);
  // The same triangles as one polygon set each, measured by the RSS tree.
  auto poly = [](brOBBMesh const &m) {
    brArray<int> idx;
    for (int t = 0; t < m.TriCount(); t++) {
      for (int k = 0; k < 3; k++) idx.Insert(static_cast<int>(m.corners[3 * t + k] - m.vertices.Data()), -1);
      idx.Insert(-1, -1);
    }
    return brPolygon(m.vertices, idx, 1, 1);
  };
  // Scaled down to triangles of about 0.015, where nearly touching pairs are measured finely.
  for (brVector at : {brVector(8.02, 0.1, 0.0), brVector(0.0, 0.0, 2.03), brVector(4.0, 0.0, 0.3),
                      brVector(1.0, 0.5, 0.2), brVector(7.9, 0.3, 0.1)}) {
    brMatrix small, placed;
    small.Scale(0.04);
    placed.Move(at);
    placed.Scale(0.04);
    brBVTree ta(new brOBBFaceSet(Faces(s1), small, 0, 0, 0.0004, 4), nullptr);
    brBVTree tb(new brOBBFaceSet(Faces(s2), placed, 0, 0, 0.0004, 4), nullptr);
    brRSSTree ra(poly(*static_cast<brOBBMesh *>(ta.data))), rb(poly(*static_cast<brOBBMesh *>(tb.data)));
    brVector p, q;
    EXPECT_NEAR(std::sqrt(ta.Dist(&tb, &p, &q)), ra.Dist(rb, nullptr, nullptr), 1e-9) << at.X() << " " << at.Z();
  }
}

TEST_F(FaceSetTreeTest, SetsAreSplitDownToListsOfFewerThanFiveTriangles) {
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  brShell *s = ModelFixture::Torus(model, 12, 8, opt);
  brMatrix none;
  brBVTree t(new brOBBFaceSet(Faces(s), none, 0, 0, 0.01, 4), nullptr);
  int leaves = 0, tris = 0;
  std::vector<brBVNode *> stack = {t.root};
  while (!stack.empty()) {
    brBVNode *n = stack.back();
    stack.pop_back();
    if (n->IsLeaf()) {
      auto *l = dynamic_cast<brOBBRSSTriList *>(static_cast<brBVLeaf *>(n)->prims);
      ASSERT_NE(l, nullptr);
      EXPECT_GE(l->Count(), 1);
      EXPECT_LT(l->Count(), 5);
      leaves++;
      tris += l->Count();
    } else {
      stack.push_back(static_cast<brBVBranch *>(n)->first);
      stack.push_back(static_cast<brBVBranch *>(n)->second);
    }
  }
  // Every triangle with an area sits in exactly one leaf.
  EXPECT_EQ(tris, static_cast<brOBBMesh *>(t.data)->TriCount());
  EXPECT_GT(leaves, 1);
}

TEST_F(FaceSetTreeTest, FaceSetRefusalsAndThePolygonSizeRestored) {
  brSfLib *lib = world->SfLibCell.InUse;
  ASSERT_NE(lib, nullptr);
  lib->SetPlgnSize(0.75);
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  brShell *torus = ModelFixture::Torus(model, 6, 4, opt);
  brShell *bare = ModelFixture::Cube(model, brVector(10, 0, 0), brVector(11, 1, 1));
  brMatrix none;

  // Faces without surfaces are ignored; none left is refused.
  EXPECT_THROW(brOBBFaceSet(Faces(bare), none, 0, 0, 0.01, 4), brErrInvFace);
  EXPECT_EQ(lib->GetPlgnSize(), 0.75);
  // Types other than 3 and 4 are refused; a set of type 3 answers its type and builds a tree.
  for (int type : {2, 5, 0})
    EXPECT_EQ(ErrorSite<brErrInvParam>([&] { brOBBFaceSet(Faces(torus), none, 0, 0, 0.01, type); }), "brOBBTree:321")
        << type;
  {
    brOBBFaceSet *three = new brOBBFaceSet(Faces(torus), none, 0, 0, 0.01, 3);
    EXPECT_EQ(three->Kind(), 3);
    EXPECT_GE(three->tris.Size(), 6 * 4 * 2);
    brBVTree t3(three, nullptr);
  }

  // Sliver triangles of no area: no triangle for the set, which is refused.
  std::vector<brVector> pts = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0.5, 1e-8, 0),
                               brVector(0.5, -1e-8, 0)};
  brShell *flat = ModelFixture::Build(model, pts, {{{0, 1, 2}}, {{0, 3, 1}}, {{1, 3, 2}}, {{0, 2, 3}}}, opt);
  brArray<brFace *> slivers;
  for (brFace *f = flat->TopFc(); f; f = f->NextFc())
    if (f->FcSf()) slivers.Insert(f, slivers.Size());
  if (slivers.Size() > 0) {
    EXPECT_THROW(brOBBFaceSet(slivers, none, 0, 0, 0.01, 4), brErrInvFace);
    EXPECT_EQ(lib->GetPlgnSize(), 0.75);
  }

  // A mixed list: the torus faces count, the bare ones do not; the size is back afterwards.
  brArray<brFace *> mixed = Faces(bare);
  brArray<brFace *> tf = Faces(torus);
  for (int i = 0; i < tf.Size(); i++) mixed.Insert(tf[i], mixed.Size());
  brOBBFaceSet *set = new brOBBFaceSet(mixed, none, 0, 0, 0.01, 4);
  EXPECT_EQ(lib->GetPlgnSize(), 0.75);
  EXPECT_EQ(set->Kind(), 4);
  EXPECT_GE(set->tris.Size(), 6 * 4 * 2);
  brBVTree t(set, nullptr);
}

TEST_F(FaceSetTreeTest, TheMeshIsTheFacesTessellationsMergedAndUnified) {
  // The set's mesh against the faces' own tessellations, made one by one under the set's
  // polygon size, merged and unified: the same points and the same corners, whatever way the
  // set takes to each face's triangles. Triangle faces on a torus and on a jagged sheet, a
  // quad face among them, under the settings that divide lines and planes and those that do
  // not.
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-0.4, 0.4);
  std::vector<brVector> pts;
  int const n = 6;
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) pts.emplace_back(i + u(rng), j + u(rng), u(rng));
  std::vector<ModelFixture::Face> fs;
  auto at = [&](int i, int j) { return i * (n + 1) + j; };
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      if (i == 2 && j == 3) {
        fs.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}});
        continue;
      }
      fs.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
      fs.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
    }
  brShell *sheet = ModelFixture::Build(model, pts, fs, opt);
  brShell *torus = ModelFixture::Torus(model, 10, 6, opt);
  brSfLib *lib = world->SfLibCell.InUse;
  struct Case {
    int mode, count;
    double tol;
  } cases[] = {{0, 0, 0.01}, {0, 4, 0.01}, {2, 0, 0.0}, {2, 4, 0.0}, {3, 4, 0.01}, {4, 0, 0.01}, {4, 4, 0.3}};
  for (brShell *s : {sheet, torus})
    for (Case const &c : cases) {
      std::string name = (s == sheet ? "sheet" : "torus") + std::string(" mode ") + std::to_string(c.mode) +
                         " count " + std::to_string(c.count);
      brMatrix placed;
      placed.Move(brVector(0.5, -2.0, 1.0));
      placed.Scale(1.5);
      brArray<brFace *> faces = Faces(s);
      brOBBFaceSet set(faces, placed, c.mode, c.count, c.tol, 4);
      brBVExtent ext;
      brBVFaceExtent(faces, ext);
      double keep = lib->GetPlgnSize();
      lib->SetPlgnSize(ext.size[3]);
      brPolygon all;
      for (int i = 0; i < faces.Size(); i++) {
        faces[i]->DelAttr("F!PlgIni", 0);
        brPolygon p = faces[i]->FcSf()->MakePolygon(1, 1, 0, c.mode, c.count, c.tol, 1).Copy();
        p.Trans(placed);
        if (i == 0)
          all = p;
        else
          all.Merge(p);
      }
      lib->SetPlgnSize(keep);
      all.Unify(1e-6);
      brOBBMesh const &m = *set.mesh;
      ASSERT_EQ(m.vertices.Size(), all.PntSize()) << name;
      ASSERT_EQ(m.TriCount(), all.IdxSize() / 4) << name;
      bool same = true;
      for (int i = 0; i < all.PntSize(); i++) {
        brVector const &a = m.vertices[i], &b = all.GetPnt(i);
        same = same && a.X() == b.X() && a.Y() == b.Y() && a.Z() == b.Z();
      }
      for (int t = 0; t < m.TriCount(); t++)
        for (int k = 0; k < 3; k++) same = same && m.corners[3 * t + k] - m.vertices.Data() == all.GetIdx(4 * t + k);
      EXPECT_TRUE(same) << name;
      delete set.mesh;
    }
}

TEST(OBBMesh, MalformedIndexListsAreRefused) {
  brArray<brVector> pts;
  for (int i = 0; i < 3; i++) pts.Insert(brVector(i, i * i, 0), pts.Size());
  struct Case {
    std::vector<int> idx;
    bool ok;
  } cases[] = {
      {{0, 1, 2, -1}, true},
      {{0, 1, 2, -1, 2, 1}, false},
      {{0, 1, 3, -1}, false},
      {{0, -2, 1, -1}, false},
      {{}, true},
  };
  for (Case const &c : cases) {
    brArray<int> idx;
    for (int v : c.idx) idx.Insert(v, idx.Size());
    brPolygon p(pts, idx, 1, 1);
    if (c.ok) {
      brOBBMesh m(p);
      EXPECT_EQ(m.TriCount(), static_cast<int>(c.idx.size()) / 4);
    } else {
      EXPECT_THROW(brOBBMesh m(p), brErrInvPolygon);
    }
  }
}

}  // namespace
