// The area of a face under a placement.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brPolygon.h"
#include "brTopo.h"

brBool brFace::Area(int a, int b, int c, int d, brMatrix const &m, double *area) const {
  if (area) *area = 0.0;
  brSurface *sf = FcSf();
  if (!sf || SegState(nullptr, nullptr) == 0) return 0;
  // A uniform scale only multiplies the area, so the tessellation (often the cached one) need
  // not be moved; any other placement moves a copy of it.
  double dist = brGeomEps::Dist(), k = 1.0;
  bool place = true;
  brVector s, ang, t;
  if (m.Decompose(s, ang, t, nullptr, dist, brGeomEps::Prm()) && std::fabs(s.X() - s.Y()) <= dist &&
      std::fabs(s.Y() - s.Z()) <= dist && std::fabs(s.X() - s.Z()) <= dist) {
    k = s.X();
    place = false;
  }
  std::uint64_t bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(d)) << 32) |
                       static_cast<std::uint32_t>(c);
  double tol = 0.0;
  std::memcpy(&tol, &bits, sizeof tol);
  brPolygon p;
  try {
    p = sf->MakePolygon(1, 1, 0, a, b, tol, 1);
  } catch (brError const &) {
    return 0;
  }
  if (place) {
    p = p.Copy();  // the cache's storage is shared
    p.Trans(m);
  }
  if (area) *area = brPlgnArea(p) * k * k;
  return 1;
}
