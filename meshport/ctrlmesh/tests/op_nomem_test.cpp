// The candidate tree and the decimation when the heap gives nothing: every allocation refused in
// turn, the sites seen; the tree's storage failures pass through the decimation unchanged.
#include "op_fixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brError.h"
#include "brQEMDecim.h"
#include "brQEMTree.h"
#include "kaxRefusedSites.h"

namespace {

class DecimNoMemoryTest : public OpTest {
protected:
  // An n x n grid of unit squares split into triangles, lifted a little so that it bends.
  brSfSet *Grid(int n) {
    std::vector<brVector> pts;
    for (int y = 0; y <= n; y++)
      for (int x = 0; x <= n; x++) pts.push_back(brVector(x, y, 0.1 * std::sin(x + 2.0 * y)));
    std::vector<int> idx;
    for (int y = 0; y < n; y++)
      for (int x = 0; x < n; x++) {
        int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
        idx.insert(idx.end(), {a, b, c, -1, a, c, d, -1});
      }
    return ss->GenSfSetIdx(Mesh(pts, idx), 1e-9, 0, brNoPoints, nullptr)[0];
  }
};

TEST_F(DecimNoMemoryTest, TreeAndDecimationSites) {
  brArray<int> one(1), three(5);
  one[0] = 7;
  for (int i = 0; i < 5; i++) three[i] = i + 1;
  struct Row {
    char const *what;
    std::function<void()> op;
    char const *expect;
  } const rows[] = {
      // The pool of a new tree; then nodes past it, a long id list and more blocks.
      {"tree", [&] {
         brQEMTree t(2);
         for (int i = 0; i < 40; i++) t.Insert(i, i % 2 ? one : three);
       },
       "brQEMTree:10; brQEMTree:20; brQEMTree:30; brQEMTree:40"},
  };
  for (auto const &r : rows) EXPECT_EQ(RefusedSites<brErrNoMemory>(KaxAlloc::Heap, r.op), r.expect) << r.what;
  // A decimation whose working lists cannot grow reports the kernel's memory error, as the tree's
  // failures do.
  brSfSet *g = Grid(6);
  std::string seen = RefusedSites<brErrNoMemory>(KaxAlloc::Heap, [&] {
    brQEMDecim d(g->SsShl(), nullptr, 0);
    d.Run(0.5, M_PI / 3);
  });
  EXPECT_NE(seen.find("brQEMTree:10"), std::string::npos) << seen;
  EXPECT_NE(seen.find("brQEMDecim:30"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("another error"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("std::bad_alloc"), std::string::npos) << seen;
  EXPECT_EQ(g->SsShl()->Check(), 0);
}

}  // namespace
