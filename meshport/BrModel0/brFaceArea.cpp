// The area of a face under a placement.
#include <cmath>

#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brTopo.h"

// A plane needs no tessellation: the area vectors of the loops (holes run the other way and
// subtract) give the region exactly, straight or curved sides alike. The placement maps the
// region's plane linearly, so two unit vectors spanning it tell how its area changes.
brBool brFace::Area(int, int, int, int, brMatrix const &m, double *area) const {
  if (area) *area = 0.0;
  brSurface *sf = FcSf();
  if (!sf || SegState(nullptr, nullptr) == 0) return 0;
  // Curved surfaces are measured on the tessellation, not built here; an automatic surface
  // that cannot be made has nothing to measure either.
  int kind = 0;
  try {
    kind = sf->SfType();
  } catch (brError const &) {
    return 0;
  }
  if (kind != 1) return 0;
  brVector sum;
  brLoop *l = TopLp();
  for (int k = 0; l && (k == 0 || l != TopLp()); k++, l = l->NextLp()) {
    brVector n;
    double a = 0.0;
    l->LpNrm(n, &a, nullptr);
    sum += a * n;
  }
  double a = sum.Length();
  if (a <= 0.0) return 1;
  brVector n = sum / a;
  // Any unit u in the plane, and w with u x w = n.
  brVector u = n % brVector(1, 0, 0);
  if (u.Length2() < 0.25) u = n % brVector(0, 1, 0);
  u = u / u.Length();
  brVector w = n % u;
  brVector pu = brTransVec(u, m), pw = brTransVec(w, m);
  if (area) *area = a * (pu % pw).Length();
  return 1;
}
