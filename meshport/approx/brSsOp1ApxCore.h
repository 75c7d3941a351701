// Pieces shared by the curve and surface approximation cores.
#ifndef BR_SS_OP1_APX_CORE_H
#define BR_SS_OP1_APX_CORE_H

#include <vector>

#include "brArray.h"
#include "brVector.h"

namespace brApxCore {

// Two consecutive knot derivatives of a candidate may turn by no more than this (dot product
// of their unit vectors): half a turn back, less a small margin.
constexpr double kTurnLimit = -0.51;
// Relative deviation bound of a sample: a share of the length of its segment or side.
constexpr double kRelDev = 0.05;
// Curves and grids with more spans than this keep a cache of matched spans.
constexpr int kCacheFrom = 7;

// The unit vector of v, or zero when v is zero within the distance tolerance.
inline brVector UnitOf(brVector v) { return v.Unit(); }

// Whether two derivatives turn within the limit (a zero derivative never fails).
inline bool TurnOk(brVector const &a, brVector const &b) { return UnitOf(a) * UnitOf(b) >= kTurnLimit; }

template <class T> std::vector<T> Vec(brArray<T> const &a) {
  std::vector<T> v;
  v.reserve(static_cast<std::size_t>(a.Size()));
  for (int i = 0; i < a.Size(); i++) v.push_back(a[i]);
  return v;
}

}  // namespace brApxCore

#endif
