// Shells of composite faces over a smooth height field z = f(x, y), for the approximation tests
// and benchmark: every face a cell of the grid carrying a composite surface of k x k patches
// through the exact data of f, every edge a composite curve through the same data, so that
// neighbouring faces share their edges exactly. Also the measures that the checks use: the
// distance of a point from the graph of f and the patch count of a shell.
#ifndef APX_GRID_SHELL_H
#define APX_GRID_SHELL_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "brArray.h"
#include "brGeomElem.h"
#include "brSsOp.h"
#include "brTopo.h"
#include "brVector.h"

namespace apxgrid {

// f(x, y) = a sin(p x) cos(q y) + c x^2, with its derivatives.
struct Height {
  double a = 0.15, p = 0.7, q = 0.5, c = 0.0;
  double F(double x, double y) const { return a * std::sin(p * x) * std::cos(q * y) + c * x * x; }
  double Fx(double x, double y) const { return a * p * std::cos(p * x) * std::cos(q * y) + 2.0 * c * x; }
  double Fy(double x, double y) const { return -a * q * std::sin(p * x) * std::sin(q * y); }
  double Fxy(double x, double y) const { return -a * p * q * std::cos(p * x) * std::sin(q * y); }
  double Fxx(double x, double y) const { return -a * p * p * std::sin(p * x) * std::cos(q * y) + 2.0 * c; }
  double Fyy(double x, double y) const { return -a * q * q * std::sin(p * x) * std::cos(q * y); }
  brVector At(double x, double y) const { return brVector(x, y, F(x, y)); }
};

// The straight segment from (x0, y0) to (x1, y1) lifted onto the graph: a composite curve of the
// given number of segments through the exact points and derivatives.
inline brCurve Side(Height const &h, double x0, double y0, double x1, double y1, int segs) {
  brArray<double> t(segs + 1);
  brArray<brVector> p(segs + 1), d(segs + 1);
  double dx = x1 - x0, dy = y1 - y0;
  for (int i = 0; i <= segs; i++) {
    double s = static_cast<double>(i) / segs, x = x0 + s * dx, y = y0 + s * dy;
    t[i] = s;
    p[i] = h.At(x, y);
    d[i] = brVector(dx, dy, h.Fx(x, y) * dx + h.Fy(x, y) * dy);
  }
  t[segs] = 1.0;
  brCurve c;
  c.SetCompoPnt(t, p, d, 0.0, 1e-6);
  return c;
}

// The cell [x0, x1] x [y0, y1] of the graph: a composite surface of k x k patches.
inline brSurface Cell(Height const &h, double x0, double y0, double x1, double y1, int k) {
  brArray<double> U(k + 1), V(k + 1);
  brArray<brVector> P((k + 1) * (k + 1)), Pu((k + 1) * (k + 1)), Pv((k + 1) * (k + 1)), Puv((k + 1) * (k + 1));
  double dx = x1 - x0, dy = y1 - y0;
  for (int i = 0; i <= k; i++) U[i] = V[i] = static_cast<double>(i) / k;
  U[k] = V[k] = 1.0;
  for (int j = 0; j <= k; j++)
    for (int i = 0; i <= k; i++) {
      double x = x0 + U[i] * dx, y = y0 + V[j] * dy;
      int n = j * (k + 1) + i;
      P[n] = h.At(x, y);
      Pu[n] = brVector(dx, 0, h.Fx(x, y) * dx);
      Pv[n] = brVector(0, dy, h.Fy(x, y) * dy);
      Puv[n] = brVector(0, 0, h.Fxy(x, y) * dx * dy);
    }
  brSurface s;
  s.SetCompoPrm(U, V, P, Pu, Pv, Puv, 0.0);
  return s;
}

// A surface set of type 2 of nx x ny cells of the given size from (ox, oy), each with k x k
// patches and edges of segs segments; null when the generation does not give one set.
inline brSfSet *Grid(brSsOp *ss, Height const &h, int nx, int ny, double size, int k, int segs,
                     double ox = 0.0, double oy = 0.0) {
  brArray<brBound> bounds;
  brArray<int> holes;
  brArray<brSurface> given;
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++) {
      double x0 = ox + i * size, y0 = oy + j * size, x1 = x0 + size, y1 = y0 + size;
      brBound b;
      // Each edge is made in the direction of growing coordinates and reversed where the
      // loop runs the other way, so that both faces of an edge carry the same curve.
      b.Insert(Side(h, x0, y0, x1, y0, segs), -1);
      b.Insert(Side(h, x1, y0, x1, y1, segs), -1);
      b.Insert(Side(h, x0, y1, x1, y1, segs).Reversed(), -1);
      b.Insert(Side(h, x0, y0, x0, y1, segs).Reversed(), -1);
      bounds.Insert(b, -1);
      holes.Insert(-1, -1);
      given.Insert(Cell(h, x0, y0, x1, y1, k), -1);
    }
  brArray<brSfSet *> r = ss->GenSfSetBnd(bounds, holes, given, 1e-6, 2, 1, nullptr);
  return r.Size() == 1 ? r[0] : nullptr;
}

// The distance of p from the graph of f: the foot found by Gauss-Newton steps from above p.
inline double GraphDist(Height const &h, brVector const &p) {
  double x = p.X(), y = p.Y();
  for (int it = 0; it < 20; it++) {
    double fx = h.Fx(x, y), fy = h.Fy(x, y), r = h.F(x, y) - p.Z();
    brVector res(x - p.X(), y - p.Y(), r);
    // Gradient and Gauss-Newton normal matrix of |(x, y, f) - p|^2 / 2.
    double g0 = res.X() + r * fx, g1 = res.Y() + r * fy;
    double a = 1 + fx * fx + r * h.Fxx(x, y), b = fx * fy + r * h.Fxy(x, y), c = 1 + fy * fy + r * h.Fyy(x, y);
    double det = a * c - b * b;
    if (std::fabs(det) < 1e-300) break;
    double sx = -(c * g0 - b * g1) / det, sy = -(a * g1 - b * g0) / det;
    x += sx, y += sy;
    if (std::fabs(sx) + std::fabs(sy) < 1e-15) break;
  }
  return (h.At(x, y) - p).Length();
}

// The surface a face shows: its own data, or the one the kernel interpolates over its boundary.
inline brSurface FaceSurface(brFace *f) {
  brSurface *s = f->FcSf();
  if (s && !s->TstAuto() && s->SfData()) return *s;
  return f->GenSurface(1, 0);
}

// The largest distance from the graph of the samples of every face surface (n x n) and every
// edge curve (n points) of the shell; faces whose surface cannot be had count as infinitely far.
inline double Deviation(Height const &h, brShell *s, int n = 9) {
  double worst = 0.0;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    if (!f->FcSf()) continue;
    brSurface g = FaceSurface(f);
    if (!g.SfData()) return INFINITY;
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) {
        brVector p;
        g.Eval(i / (n - 1.0), j / (n - 1.0), &p, nullptr, nullptr, nullptr);
        worst = std::max(worst, GraphDist(h, p));
      }
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brCurve *c = e->EdCv();
    if (!c || c->TstAuto() || !c->CvData()) continue;
    for (int i = 0; i < n; i++) {
      brVector p;
      c->Eval(i / (n - 1.0), &p, nullptr, nullptr);
      worst = std::max(worst, GraphDist(h, p));
    }
  }
  return worst;
}

// The patches of the shell's explicit composite surfaces, and the number of faces whose
// surface the kernel interpolates.
struct Patches {
  int explicitPatches = 0, interpolated = 0, faces = 0;
};
inline Patches CountPatches(brShell *s) {
  Patches r;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brSurface *g = f->FcSf();
    if (!g) continue;
    r.faces++;
    if (g->TstAuto() || !g->SfData())
      r.interpolated++;
    else if (g->SfType() == 3)
      r.explicitPatches += g->KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    else
      r.explicitPatches++;
  }
  return r;
}

}  // namespace apxgrid

#endif
