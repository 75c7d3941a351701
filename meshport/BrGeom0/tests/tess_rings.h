// Planar test boundaries: rings of points closed by straight sides.
#ifndef TESS_RINGS_H
#define TESS_RINGS_H

#include <vector>

#include "brGeomElem.h"

namespace tess_test {

using Ring = std::vector<brVector>;

inline brBound Loop(Ring const &c, int flags = 0) {
  int n = static_cast<int>(c.size());
  brBound b(n, flags);
  for (int i = 0; i < n; i++) b[i].SetLine(c[static_cast<size_t>(i)], c[static_cast<size_t>((i + 1) % n)], 0.0);
  return b;
}

}  // namespace tess_test

#endif
