// Proximity queries on polygon sets, point sets and face lists as callers hand them over:
// coincident, collinear and coplanar points, huge and non-finite coordinates, index lists
// naming missing points, faces of no area. Nothing may read outside the arrays, hang, or fail
// otherwise than by a kernel error; for finite sets the trees' distance must equal the pairwise
// one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../meshport/BrModel0/tests/model_fixture.h"
#include "brBVTree.h"
#include "brEps.h"
#include "brError.h"
#include "brMeasure.h"
#include "brOBBTree.h"
#include "brPolygon.h"
#include "brRSSTree.h"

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

double Coord(Bytes &b, bool &finite) {
  int v = b.Next();
  switch (v) {
    case 250: finite = false; return NAN;
    case 251: finite = false; return INFINITY;
    case 252: finite = false; return 1e12;  // measured, but rounding rules out comparing
    case 253: return 1e-9;
    default: return (v % 9) * 0.25;  // few values, so that degenerate shapes are common
  }
}

brArray<brVector> Points(Bytes &b, int count, bool &finite, double dz) {
  brArray<brVector> a;
  for (int i = 0; i < count; i++) {
    double x = Coord(b, finite), y = Coord(b, finite), z = Coord(b, finite) + dz;
    a.Insert(brVector(x, y, z), -1);
  }
  return a;
}

brPolygon Mesh(Bytes &b, bool &finite, double dz) {
  brArray<brVector> pts = Points(b, 1 + b.Next() % 16, finite, dz);
  brArray<int> idx;
  int tris = b.Next() % 12;
  for (int t = 0; t < tris; t++) {
    for (int k = 0; k < 3; k++) {
      int v = b.Next();
      idx.Insert(v == 255 ? -1 : v % (pts.Size() + 1), -1);
    }
    idx.Insert(-1, -1);
  }
  return brPolygon(pts, idx, 1, 1);
}

// A strip of triangle faces with planes over a few fuzzed points, as one open shell.
brArray<brFace *> Faces(brModel *m, Bytes &b, bool &finite) {
  brArray<brVector> pts = Points(b, 3 + b.Next() % 10, finite, 0.0);
  std::vector<brVector> v;
  for (int i = 0; i < pts.Size(); i++) v.push_back(pts[i]);
  std::vector<ModelFixture::Face> faces;
  for (int t = 0; t + 2 < pts.Size(); t++)
    faces.push_back(t % 2 == 0 ? ModelFixture::Face{{t, t + 1, t + 2}} : ModelFixture::Face{{t + 1, t, t + 2}});
  ModelFixture::Options opt;
  opt.surfaces = true;
  opt.curves = true;
  brShell *s = ModelFixture::Build(m, v, faces, opt);
  brArray<brFace *> list;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) list.Insert(f, -1);
  return list;
}

// The least distance over the pairs of triangles with an area, as the sets keep them.
double BruteForce(brOBBMesh const &a, brOBBMesh const &b) {
  double tol = brCurEps->DistTol(), best = HUGE_VAL;
  auto flat = [tol](brVector *const *c) { return 0.5 * ((*c[1] - *c[0]) % (*c[2] - *c[0])).Length() <= tol; };
  for (int i = 0; i < a.TriCount(); i++) {
    brVector *const *x = a.corners.Data() + 3 * i;
    if (flat(x)) continue;
    brVector A[3] = {*x[0], *x[1], *x[2]};
    for (int j = 0; j < b.TriCount(); j++) {
      brVector *const *y = b.corners.Data() + 3 * j;
      if (flat(y)) continue;
      brVector B[3] = {*y[0], *y[1], *y[2]};
      double d = brRSSTriDist2(A, B, nullptr, nullptr);
      if (d < best) best = d;
    }
  }
  return best;
}

// Two face lists, the second moved, measured through their volume trees.
void FaceTrees(Bytes &b) {
  static bool open = brWorld::Open(nullptr) == 0;
  if (!open) return;
  brModel *m = brTpBuild::NewModel(brCurWorld);
  try {
    bool finite = true;
    brArray<brFace *> fa = Faces(m, b, finite), fb = Faces(m, b, finite);
    brMatrix mv;
    mv.Move(brVector((b.Next() % 8) * 0.25, 0, (b.Next() % 8) * 0.25));
    brBVTree ta(new brOBBFaceSet(fa, brMatrix(), 0, 0, 0.01, 4), nullptr);
    brBVTree tb(new brOBBFaceSet(fb, mv, 0, 0, 0.01, 4), nullptr);
    brVector p, q;
    double d = ta.Dist(&tb, &p, &q);
    double all = BruteForce(*static_cast<brOBBMesh *>(ta.data), *static_cast<brOBBMesh *>(tb.data));
    if (finite && std::isfinite(all) && std::fabs(std::sqrt(d) - std::sqrt(all)) > 1e-6) std::abort();
    if (finite && std::isfinite(d) != std::isfinite(all)) std::abort();
  } catch (brError const &) {
  }
  brTpBuild::DelModel(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static brEps eps;
  brCurEps = &eps;
  Bytes b{data, size};
  bool finite = true;
  double dz = (b.Next() % 4) * 0.5;
  brPolygon p = Mesh(b, finite, 0.0), q = Mesh(b, finite, dz);
  try {
    brRSSTree tp(p), tq(q);
    brVector a, c;
    double d = tp.Dist(tq, &a, &c);
    double pairs = HUGE_VAL;
    try {
      int fp, fq;
      pairs = p.Dist(q, nullptr, nullptr, &fp, &fq);
    } catch (brErrInvPolygon const &) {
      finite = false;  // a group naming a missing point: the pairwise form refuses it
    }
    // Both forms treat shapes within the tolerance as flat; they agree to a few tolerances.
    if (finite && std::fabs(d - pairs) > 1e-5) std::abort();
  } catch (brError const &) {
  }
  try {
    brArray<brVector> pts = Points(b, 1 + b.Next() % 24, finite, 0.0);
    brBoxFit box;
    brFitBox(pts, box);
    brRSSVol vol(pts, nullptr);
    brRSSVol other(pts, &box);
    vol.Dist2(other, 0);
    // A second volume somewhere else: the quick bound never exceeds the volumes' own, which
    // the made frames answer as the fields do.
    brArray<brVector> far = Points(b, 1 + b.Next() % 24, finite, 0.0);
    double shift = (b.Next() % 16) * 0.25;
    for (int i = 0; i < far.Size(); i++) far[i] = far[i] + brVector(shift, 0.5 * shift, 0.0);
    brRSSVol there(far, nullptr);
    double own = vol.Dist2(there, 0), made = vol.Dist2Made(there), quick = vol.Dist2Quick(there);
    if (finite && std::isfinite(own)) {
      double slack = 1e-9 * (1.0 + own);
      if (std::fabs(made - own) > slack || quick > made + slack) std::abort();
    }
  } catch (brError const &) {
  }
  FaceTrees(b);
  brCurEps = nullptr;
  return 0;
}
