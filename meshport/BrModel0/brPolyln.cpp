// Point packing of polyline sets.
#include "brPolyln.h"

#include "brError.h"

namespace {
constexpr char kSrc[] = "brPolyln.cpp";
constexpr int kLineIndex = 40;
}  // namespace

// Renumbers points in order of first use and drops unused ones. Indices 5, 2, -1, 5 become 0, 1,
// -1, 0, with old points 5 and 2 kept; negative entries all become -1.
brPolyln brPolyln::Pack() const {
  int np = m_pnt.Size(), ni = m_idx.Size();
  brArray<int> map(np > 0 ? np : 0);
  for (int i = 0; i < np; i++) map[i] = -1;
  brArray<brVector> pts;
  brArray<int> idx(ni);
  for (int i = 0; i < ni; i++) {
    int k = m_idx[i];
    if (k < 0) {
      idx[i] = -1;
      continue;
    }
    if (k >= np) throw brErrInvFormat(kSrc, kLineIndex);
    if (map[k] < 0) {
      map[k] = pts.Size();
      pts.Insert(m_pnt[k], -1);
    }
    idx[i] = map[k];
  }
  return brPolyln(pts, idx);
}
