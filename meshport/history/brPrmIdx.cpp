// Sorting of parameter lists with the tolerance rule of the kernel's parameter comparisons.
#include "brPrmIdx.h"

#include <algorithm>

#include "brEps.h"

namespace {

double Tol() {
  if (!brCurEps) return 1e-9;
  double t = brCurEps->PrmTol();
  return t < 0.0 ? brCurEps->DistTol() : t;
}

}  // namespace

int brCmpPrmIdx(void const *a, void const *b) {
  brPrmIdx const &p = *static_cast<brPrmIdx const *>(a);
  brPrmIdx const &q = *static_cast<brPrmIdx const *>(b);
  double d = p.Val - q.Val;
  double tol = Tol();
  if (d > tol) return 1;
  if (d < -tol) return -1;
  return p.Idx < q.Idx ? -1 : p.Idx > q.Idx ? 1 : 0;
}

void brSortPrmIdx(brPrmIdx *items, int n) {
  if (!items || n < 2) return;
  // A strict order first (value, then index), then each run of near-equal values by index.
  auto byVal = [](brPrmIdx const &p, brPrmIdx const &q) {
    return p.Val < q.Val || (!(q.Val < p.Val) && p.Idx < q.Idx);
  };
  std::stable_sort(items, items + n, byVal);
  double tol = Tol();
  auto byIdx = [](brPrmIdx const &p, brPrmIdx const &q) { return p.Idx < q.Idx; };
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && items[j].Val - items[j - 1].Val <= tol) ++j;
    if (j - i > 1) std::stable_sort(items + i, items + j, byIdx);
    i = j;
  }
}
