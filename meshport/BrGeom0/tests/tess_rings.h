// Test boundaries, rings of points closed by straight sides, and a curved test patch.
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

// The net of a bicubic dome over [0, 3] x [0, 3], u along a row, raised by 1 inside its border.
inline void DomeNet(brVector *net) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net[r * 4 + c] = brVector(c, r, (r % 3 && c % 3) ? 1.0 : 0.0);
}

// The dome as a Gregory patch on its net.
inline brSurface Dome(brVector *net) {
  DomeNet(net);
  brSurface s;
  s.SetGreg3(net, 1);
  return s;
}

}  // namespace tess_test

#endif
