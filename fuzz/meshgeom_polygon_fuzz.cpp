// Polygon sets as a reader hands them over: any points, any index lists (negative,
// out of range, unterminated, attribute lists of the wrong length). No operation may
// read outside the arrays, hang, or fail otherwise than by a kernel error.
#include <cstddef>
#include <cstdint>

#include "brEps.h"
#include "brError.h"
#include "brMatrix.h"
#include "brPolygon.h"
#include "brPolyln.h"

namespace {

struct Bytes {
  uint8_t const *p;
  size_t n;
  int Next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

brArray<int> Indices(Bytes &b, int range) {
  brArray<int> a;
  int count = b.Next() % 48;
  for (int i = 0; i < count; i++) {
    int v = b.Next();
    a.Insert(v == 255 ? -1 : v % (range + 3) - 1, -1);
  }
  return a;
}

brArray<brVector> Vectors(Bytes &b) {
  brArray<brVector> a;
  int count = b.Next() % 24;
  for (int i = 0; i < count; i++) {
    // Few distinct coordinates, so that coincidences and degenerate faces are common.
    double x = (b.Next() % 5) * 0.5, y = (b.Next() % 5) * 0.5, z = (b.Next() % 3) * 1e-7;
    a.Insert(brVector(x, y, z), -1);
  }
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static brEps eps;
  brCurEps = &eps;
  Bytes b{data, size};
  int flags = b.Next();
  brArray<brVector> pts = Vectors(b);
  brArray<int> idx = Indices(b, pts.Size());
  brArray<brVector> norm = (flags & 1) ? Vectors(b) : brArray<brVector>();
  brArray<int> normIdx = (flags & 2) ? Indices(b, norm.Size()) : brArray<int>();
  brArray<brVector> crd = (flags & 4) ? Vectors(b) : brArray<brVector>();
  brArray<int> crdIdx = (flags & 8) ? Indices(b, crd.Size()) : brArray<int>();
  brPolygon p(pts, idx, norm, crd, normIdx, crdIdx, 1, 1);
  try {
    brPolygon r = p.Reindex(flags & 16 ? 1 : 0);
    brPolygon t = p.Triangulate();
    brPolygon u = p.Copy();
    u.Unify(flags & 32 ? 0.6 : 1e-6);
    u.SmoothNorm((b.Next() % 5) * 0.8);
    brPolygon m = p.Copy();
    m.Merge(r);
    m.Merge(m);
    brMatrix x;
    x.Rotate(brVector(0, 0, 1), 0.5);
    m.Trans(x);
    int s = 0, e = 0;
    while (m.NextFace(e, s, e) > 0) {
    }
  } catch (brError const &) {
  }
  // The same lists read as polylines, and the faces crossed by a segment.
  try {
    brPolyln pl(pts, idx), other(Vectors(b), Indices(b, 24));
    brArray<double> prm;
    brVector a((b.Next() % 5) * 0.5, (b.Next() % 5) * 0.5, -1.0), c((b.Next() % 5) * 0.5, 1.0, 1.0);
    pl.CrossLine(a, c, &prm, (b.Next() % 3) * 0.3 - 0.3);
    brArray<brVector> near;
    pl.Near(other, &near, (b.Next() % 4) * 0.5);
    brArray<brPolyln> chains = pl.Connect();
    p.CrossSeg(a, c, &prm);
  } catch (brError const &) {
  }
  brCurEps = nullptr;
  return 0;
}
