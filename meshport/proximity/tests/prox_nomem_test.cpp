// The proximity structures when the heap gives nothing: every allocation of a build refused in
// turn, the sites each refusal is reported from, and nothing of the partial build left behind
// (the leak check of the sanitizer build sees that).
#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_fixture.h"

#include "brBVTree.h"
#include "brError.h"
#include "brMatrix.h"
#include "brMeasure.h"
#include "brOBBTree.h"
#include "brRSSTree.h"
#include "kaxErrorSite.h"
#include "kaxRefusedSites.h"
#include "prox_kernel.h"

namespace {

class ProxNoMemoryTest : public ProxKernelTest {};

void Hull(std::vector<brVector> const &pts, bool triangulate) {
  brCHull h(brArray<brVector>(pts.data(), static_cast<int>(pts.size())));
  while (h.Step()) {
  }
  if (triangulate) h.Triangulate();
}

// A small cloud in space, and one on a plane (a ring of eight with a point inside).
std::vector<brVector> Cloud() {
  std::vector<brVector> p;
  for (int i = 0; i < 12; i++) {
    double a = 0.9 * i, b = 0.5 * i;
    p.push_back(brVector(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)));
  }
  return p;
}
std::vector<brVector> Ring() {
  std::vector<brVector> p{brVector(0.1, 0.2, 1)};
  for (int i = 0; i < 8; i++) p.push_back(brVector(std::cos(0.8 * i), std::sin(0.8 * i), 1));
  return p;
}

// Triangles of an n x n grid of quads, bent so that the trees split them.
brPolygon Grid(int n) {
  std::vector<brVector> pts;
  std::vector<int> idx;
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) pts.push_back(brVector(i, j, 0.3 * std::sin(i + 2.0 * j)));
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      int v = i * (n + 1) + j;
      idx.insert(idx.end(), {v, v + 1, v + n + 2, -1, v, v + n + 2, v + n + 1, -1});
    }
  return brPolygon(pts.data(), static_cast<int>(pts.size()), idx.data(), static_cast<int>(idx.size()), nullptr, 0,
                   nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 1, 1);
}

// Each row: a build run with every heap allocation refused in turn, and the sites each of the
// facets, nodes, sets and volumes is refused from, among those seen (the arrays and the
// tessellation have their own). A tree that goes because memory ran out goes whole, without
// asking for more.
TEST_F(ProxNoMemoryTest, BuildSites) {
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  brShell *cube = ModelFixture::Cube(model, brVector(0, 0, 0), brVector(1, 1, 1), opt);
  brArray<brFace *> faces;
  for (brFace *f = cube->TopFc(); f; f = f->NextFc()) faces.Insert(f, -1);
  brPolygon grid = Grid(4), one = Grid(1);
  std::vector<brVector> const cloud = Cloud(), ring = Ring();
  struct Row {
    char const *what;
    std::function<void()> op;
    std::vector<char const *> sites;
  } const rows[] = {
      {"solid hull", [&] { Hull(cloud, false); }, {"brMeasure:2737", "brMeasure:2851"}},
      {"flat hull, triangulated", [&] { Hull(ring, true); }, {"brMeasure:2784", "brMeasure:3224", "brMeasure:3631"}},
      // The client hands the set over unchecked: a set the heap refuses is the tree's null set.
      {"face-set tree",
       [&] { brBVTree t(new (std::nothrow) brOBBFaceSet(faces, brMatrix(), 0, 0, 0.001, 4), nullptr); },
       {"brBVTree:923", "brBVTree:933", "brOBBTree:1068", "brOBBTree:372", "brOBBTree:506", "brOBBTree:659",
        "brOBBTree:711"}},
      {"RSS tree", [&] { brRSSTree t(grid); }, {"brRSSTree:1690", "brRSSTree:1893"}},
      {"RSS tree of one leaf", [&] { brRSSTree t(one); }, {"brRSSTree:1690", "brRSSTree:1723"}},
      {"RSS distance", [&] { brRSSTree a(grid), b(grid); a.Dist(b, nullptr, nullptr); }, {"brRSSTree:1690", "brRSSTree:1893"}},
  };
  for (auto const &r : rows) {
    ASSERT_EQ(ErrorSite<brError>(r.op), "no error") << r.what;  // the faces' tessellations are kept: every later run asks for the same storage
    std::string seen = RefusedSites<brErrNoMemory>(KaxAlloc::Heap, r.op);
    for (char const *site : r.sites) EXPECT_NE(seen.find(site), std::string::npos) << r.what << ": " << site << " in " << seen;
    // Work lists that cannot grow fail as the kernel's arrays do.
    EXPECT_EQ(seen.find("std::bad_alloc"), std::string::npos) << r.what << ": " << seen;
  }
  // Without a set nothing is built.
  EXPECT_EQ(RefusedSites<brErrNoMemory>(KaxAlloc::Heap, [] { brBVTree t(nullptr, nullptr); }), "");
  EXPECT_EQ(ErrorSite<brErrNoMemory>([] { brBVTree t(nullptr, nullptr); }), "brBVTree:933");
}

}  // namespace
