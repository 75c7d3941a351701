// Grouping of coincident values (Unify) and smooth normals (SmoothNorm) of brPolygon.
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "brError.h"
#include "brGeomEps.h"
#include "brPolygon.h"
#include "brPolygonErr.h"

namespace {

const double kPi = 3.141592653589793;

// Sort key of one referenced value: its coordinates followed by those of its companions
// (D = 3 without companions, 12 with), its first referring position and its index.
// Values nothing refers to take no key: they are dropped whatever their place.
template <int D> struct Key {
  double v[D];
  int first;
  int k;
};

// Coordinate by coordinate within the tolerance, then by first referring position.
template <int D> bool Before(Key<D> const &l, Key<D> const &r, double tol) {
  for (int c = 0; c < D; c++) {
    if (l.v[c] < r.v[c] - tol) return true;
    if (l.v[c] > r.v[c] + tol) return false;
  }
  return l.first < r.first;
}

// Bottom-up merge sort over the keys themselves (sequential access). The tolerant order
// is not a strict weak order, so a sort that trusts it to bound its scans is not used:
// this one never reads outside its ranges whatever the comparisons answer.
template <int D> Key<D> *SortKeys(Key<D> *a, Key<D> *b, int n, double tol) {
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      int mid = lo + width < n ? lo + width : n;
      int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) b[k++] = Before(a[j], a[i], tol) ? a[j++] : a[i++];
      while (i < mid) b[k++] = a[i++];
      while (j < hi) b[k++] = a[j++];
    }
    std::swap(a, b);
  }
  return a;
}

// Groups the values of V that the index list L uses and that coincide within tol
// (together with their companions), keeps one value per group in sorted order and
// rewrites L. Values nothing refers to are dropped; entries of L that refer to nothing
// stay as they are.
template <int D>
void GroupArray(brArray<brVector> &V, brArray<int> &L, brArray<brVector> *const *C, double tol) {
  int n = V.Size();
  if (n == 0) return;
  int nl = L.Size();
  std::vector<int> first, last, next, newIdx;
  // Every key is written before it is read: no value-initialising pass over them.
  std::unique_ptr<Key<D>[]> keys, tmp;
  try {
    first.assign(n, -1);
    last.assign(n, -1);
    newIdx.assign(n, -1);
    next.assign(nl > 0 ? nl : 1, -1);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(brPolygonErr::kModule, brPolygonErr::kLineUnifyMem);
  }
  // Referring positions of every value, as chains in increasing order.
  int used = 0;
  for (int i = 0; i < nl; i++) {
    int k = L[i];
    if (k < 0 || k >= n) continue;
    if (first[k] < 0) {
      first[k] = i;
      used++;
    } else {
      next[last[k]] = i;
    }
    last[k] = i;
  }
  keys.reset(new (std::nothrow) Key<D>[used > 0 ? used : 1]);
  tmp.reset(new (std::nothrow) Key<D>[used > 0 ? used : 1]);
  if (!keys || !tmp) throw brErrNoMemory(brPolygonErr::kModule, brPolygonErr::kLineUnifyMem);
  auto comp = [&](int c, int k) {
    return (C[c] && k < C[c]->Size()) ? (*C[c])[k] : brVector();
  };
  for (int k = 0, u = 0; k < n; k++) {
    if (first[k] < 0) continue;
    Key<D> &key = keys[u++];
    for (int part = 0; part < D / 3; part++) {
      brVector w = part == 0 ? V[k] : comp(part - 1, k);
      key.v[part * 3] = w.X();
      key.v[part * 3 + 1] = w.Y();
      key.v[part * 3 + 2] = w.Z();
    }
    key.first = first[k];
    key.k = k;
  }
  Key<D> const *sorted = used > 0 ? SortKeys(keys.get(), tmp.get(), used, tol) : nullptr;

  // A group runs while each vector differs from the head's by zero within tol.
  auto same = [&](Key<D> const &a, Key<D> const &b) {
    for (int part = 0; part < D / 3; part++) {
      brVector d(a.v[part * 3] - b.v[part * 3], a.v[part * 3 + 1] - b.v[part * 3 + 1],
                 a.v[part * 3 + 2] - b.v[part * 3 + 2]);
      if (!d.IsZero(tol)) return false;
    }
    return true;
  };
  int groups = 0;
  for (int s = 0; s < used;) {
    int head = sorted[s].k;
    newIdx[head] = groups++;
    int t = s + 1;
    for (; t < used && same(sorted[s], sorted[t]); t++) {
      int j = sorted[t].k;
      next[last[head]] = first[j];  // hand the referring positions to the head
      last[head] = last[j];
    }
    s = t;
  }

  std::vector<brVector> keep[4];
  try {
    for (int part = 0; part < 4; part++)
      if (part == 0 || (C[part - 1] && C[part - 1]->Size() > 0)) keep[part].resize(groups);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(brPolygonErr::kModule, brPolygonErr::kLineUnifyMem);
  }
  for (int k = 0; k < n; k++) {
    int g = newIdx[k];
    if (g < 0) continue;
    keep[0][g] = V[k];
    for (int c = 0; c < 3; c++)
      if (!keep[c + 1].empty()) keep[c + 1][g] = comp(c, k);
    for (int p = first[k]; p >= 0; p = next[p]) L[p] = g;
  }
  V.Resize(groups);
  for (int g = 0; g < groups; g++) V[g] = keep[0][g];
  for (int c = 0; c < 3; c++) {
    if (keep[c + 1].empty()) continue;
    C[c]->Resize(groups);
    for (int g = 0; g < groups; g++) (*C[c])[g] = keep[c + 1][g];
  }
}

}  // namespace

brPolygon &brPolygon::Unify(double tol) {
  if (pnt.Size() == 0 || idx.Size() == 0) return Clear();
  brArray<brVector> *comp[3] = {nullptr, nullptr, nullptr};
  if (norm.Size() > 0 && normIdx.Size() == 0) comp[0] = &norm;
  if (crd.Size() > 0 && crdIdx.Size() == 0) comp[1] = &crd;
  if (col.Size() > 0 && colIdx.Size() == 0) comp[2] = &col;
  if (comp[0] || comp[1] || comp[2])
    GroupArray<12>(pnt, idx, comp, tol);
  else
    GroupArray<3>(pnt, idx, comp, tol);
  brArray<brVector> *none[3] = {nullptr, nullptr, nullptr};
  if (normIdx.Size() > 0) GroupArray<3>(norm, normIdx, none, tol);
  if (crdIdx.Size() > 0) GroupArray<3>(crd, crdIdx, none, tol);
  if (colIdx.Size() > 0) GroupArray<3>(col, colIdx, none, tol);
  return *this;
}

brPolygon &brPolygon::SmoothNorm(double angle) {
  int np = pnt.Size(), ni = idx.Size(), nn = norm.Size();
  if (np == 0 || ni == 0 || nn == 0 || normIdx.Size() == 0 || !(angle > 0.0)) return *this;
  if (angle > kPi) angle = kPi;
  double thr = std::cos(angle) + 0.001;
  int nni = normIdx.Size();

  // Corners of every point: counting sort of the index list positions by point.
  // No link matrix is kept: its size grows with the square of a point's corners.
  std::vector<int> start, pos, fill, label, stack;
  std::vector<brVector> nv;
  try {
    start.assign(np + 1, 0);
    pos.resize(ni);
    fill.assign(np, 0);
    label.resize(ni);
    stack.resize(ni);
    nv.resize(ni);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(brPolygonErr::kModule, brPolygonErr::kLineSmoothMem);
  }
  // A corner takes part only when its normal slot can be read.
  auto slot = [&](int i) {
    if (i >= nni) return -1;
    int s = normIdx[i];
    return (s >= 0 && s < nn) ? s : -1;
  };
  for (int i = 0; i < ni; i++) {
    int k = idx[i];
    if (k >= 0 && k < np && slot(i) >= 0) start[k + 1]++;
  }
  for (int k = 0; k < np; k++) start[k + 1] += start[k];
  for (int i = 0; i < ni; i++) {
    int k = idx[i];
    if (k >= 0 && k < np && slot(i) >= 0) pos[start[k] + fill[k]++] = i;
  }

  for (int k = 0; k < np; k++) {
    int const *c = pos.data() + start[k];
    int m = start[k + 1] - start[k];
    if (m < 2) continue;
    // Links are taken from the normals as they stand when the point is reached.
    for (int a = 0; a < m; a++) {
      nv[a] = norm[slot(c[a])];
      label[a] = -1;
    }
    int groups = 0;
    for (int a = 0; a < m; a++) {
      if (label[a] >= 0) continue;
      int gid = groups++;
      int top = 0;
      label[a] = gid;
      stack[top++] = a;
      while (top > 0) {
        int u = stack[--top];
        for (int b = 0; b < m; b++) {
          if (label[b] >= 0 || !(nv[u] * nv[b] > thr)) continue;
          label[b] = gid;
          stack[top++] = b;
        }
      }
    }
    for (int gid = 0; gid < groups; gid++) {
      brVector sum;
      for (int a = 0; a < m; a++)
        if (label[a] == gid) sum += norm[slot(c[a])];
      sum.Unit(brGeomEps::Dist());
      for (int a = 0; a < m; a++)
        if (label[a] == gid) norm[slot(c[a])] = sum;
    }
  }
  return *this;
}
