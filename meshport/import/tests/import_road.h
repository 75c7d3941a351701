// The import's placement checked against the kernel's own road: every shell moved by the matrix
// of each of its group paths, its faces tessellated where they then lie, and the shell moved back.
// The converter tessellates in place instead; both must give the same triangles, except that where
// the matrix mirrors, the moved surface is turned over: there the converter's triangles and normals
// face the other way, the way they faced in the file.
#ifndef IMPORT_ROAD_H
#define IMPORT_ROAD_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LoadContext.h"
#include "ShapeConverter.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brGrpOp.h"
#include "brMatrix.h"
#include "brModel.h"
#include "brPolygon.h"
#include "brTopo.h"
#include "brWorld.h"
#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxVertex.h"

namespace importroad {

struct Corner {
  double p[3], n[3];
};
using Triangle = std::array<Corner, 3>;

// Moves the shell by m with the parameter tolerance 0 pushed, as the import's road does.
inline void Move(brShell *s, brMatrix const &m) {
  brCurEps->PushPrmTol(0.0);
  brCurWorld->EulerCell.InUse->TRSSHL(s, m);
  brCurEps->PopPrmTol();
}

inline std::vector<Triangle> OfShape(kaxShape const &sh) {
  std::vector<Triangle> out;
  auto const &objs = sh.DrawObjects();
  for (unsigned i = 0; i < objs.GetLength(); i++) {
    auto const *t = dynamic_cast<kaxTriangle const *>(objs[i]);
    if (!t) continue;
    Triangle r;
    for (unsigned c = 0; c < 3; c++) {
      kaxVertex const &v = sh.Vertices()[t->GetVertexIDAt(c)];
      kadPosition const &p = sh.Positions()[v.GetPositionID()];
      kadVector3 const &n = sh.Normals()[v.GetNormalID()];
      r[c] = Corner{{p.X(), p.Y(), p.Z()}, {n.X(), n.Y(), n.Z()}};
    }
    out.push_back(r);
  }
  return out;
}

inline double Det3(brMatrix const &m) {
  return m.M(0, 0) * (m.M(1, 1) * m.M(2, 2) - m.M(1, 2) * m.M(2, 1)) -
         m.M(0, 1) * (m.M(1, 0) * m.M(2, 2) - m.M(1, 2) * m.M(2, 0)) +
         m.M(0, 2) * (m.M(1, 0) * m.M(2, 1) - m.M(1, 1) * m.M(2, 0));
}

// A triangle facing the other way: its corners in the reverse order, its normals reversed.
inline Triangle Turned(Triangle t) {
  std::swap(t[0], t[2]);
  for (Corner &c : t)
    for (double &v : c.n) v = -v;
  return t;
}

// The road, on the current model of an open load: the group tree arranged as for a conversion,
// then shell by shell and group path by group path, each polygon appended as the converter
// appends one; the triangles of a mirroring path turned back to face as in the file.
inline std::vector<Triangle> ByTheRoad(XVL_DIV_Info const &div) {
  std::vector<Triangle> out;
  ShapeConverter append(nullptr);
  brModel *model = brCurWorld->CurMdl();
  brCurWorld->GrpOpCell.InUse->ArrangeGrps(0);
  for (brShell *s = model->TopShl(); s; s = s->NextShl()) {
    brGrpPath path, given;
    brMatrix cp;
    s->TopGrpPath(path, &cp, nullptr);
    for (;;) {
      kaxShape shape;
      Move(s, cp);
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf()) append.AddPolygon(shape, f->FcSf()->PlgnCache(1, 1, 7, div.mode, div.divNum, div.tol), 0, 0);
      brMatrix inv = cp;
      inv.Inverse(brCurEps->PrmTol());
      Move(s, inv);
      bool const mirrors = Det3(cp) < 0.0;
      for (Triangle const &t : OfShape(shape)) out.push_back(mirrors ? Turned(t) : t);
      if (path.Size() == 0) break;
      given = path;
      s->NextGrpPath(path, given, &cp, nullptr);
      if (path.Size() == 0) break;
    }
  }
  return out;
}

// The side a triangle faces by the order of its corners.
inline std::array<double, 3> Facing(Triangle const &t) {
  double u[3], v[3];
  for (int k = 0; k < 3; k++) {
    u[k] = t[1].p[k] - t[0].p[k];
    v[k] = t[2].p[k] - t[0].p[k];
  }
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

inline double Area(std::vector<Triangle> const &ts) {
  double a = 0;
  for (Triangle const &t : ts) {
    std::array<double, 3> f = Facing(t);
    a += 0.5 * std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  }
  return a;
}

// Corner normals that point behind their triangle (the side its corners' order faces).
inline int Behind(std::vector<Triangle> const &ts) {
  int behind = 0;
  for (Triangle const &t : ts) {
    std::array<double, 3> f = Facing(t);
    if (f[0] * f[0] + f[1] * f[1] + f[2] * f[2] <= 1e-24) continue;
    for (Corner const &c : t) behind += c.n[0] * f[0] + c.n[1] * f[1] + c.n[2] * f[2] < 0;
  }
  return behind;
}

// A closed convex solid (the corners of all triangles around its middle): every triangle wound
// out of it and every corner normal pointing out of it.
inline void ExpectOutOfTheSolid(std::vector<Triangle> const &ts) {
  double mid[3] = {0, 0, 0};
  for (Triangle const &t : ts)
    for (Corner const &c : t)
      for (int k = 0; k < 3; k++) mid[k] += c.p[k] / (3.0 * static_cast<double>(ts.size()));
  int inward = 0, normalsIn = 0;
  for (Triangle const &t : ts) {
    std::array<double, 3> f = Facing(t);
    double out = 0;
    for (int k = 0; k < 3; k++) out += f[k] * ((t[0].p[k] + t[1].p[k] + t[2].p[k]) / 3.0 - mid[k]);
    inward += out <= 0;
    for (Corner const &c : t)
      normalsIn += c.n[0] * (c.p[0] - mid[0]) + c.n[1] * (c.p[1] - mid[1]) + c.n[2] * (c.p[2] - mid[2]) <= 0;
  }
  EXPECT_EQ(inward, 0) << "of " << ts.size() << " triangles, wound into the solid";
  EXPECT_EQ(normalsIn, 0) << "of " << 3 * ts.size() << " corner normals, pointing into the solid";
}

inline double Apart(double const *a, double const *b) {
  double d = 0;
  for (int k = 0; k < 3; k++) d = std::fmax(d, std::fabs(a[k] - b[k]));
  return d;
}

// Same triangles in the same order with the same corners (the shape holds floats).
inline void ExpectSame(std::vector<Triangle> const &got, std::vector<Triangle> const &road, double tol = 2e-5) {
  ASSERT_EQ(got.size(), road.size());
  int moved = 0, turned = 0, reversed = 0;
  for (size_t i = 0; i < got.size(); i++)
    for (int c = 0; c < 3; c++) {
      Corner const &a = got[i][c], &b = road[i][c];
      moved += Apart(a.p, b.p) > tol;
      turned += Apart(a.n, b.n) > tol;
      reversed += a.n[0] * b.n[0] + a.n[1] * b.n[1] + a.n[2] * b.n[2] < 0;
    }
  EXPECT_EQ(moved, 0) << "corners placed elsewhere than by the road";
  EXPECT_EQ(turned, 0) << "corner normals other than the road's (" << reversed << " reversed)";
  EXPECT_EQ(Behind(got), 0) << "corner normals behind their triangle";
}

// The same surface where the tessellation may cut it along other diagonals: as many triangles of
// the same area, and every corner (point and normal within ntol) of either found among the other's
// corners.
inline void ExpectSameSurface(std::vector<Triangle> const &got, std::vector<Triangle> const &road,
                              double ntol = 2e-5) {
  double const tol = 2e-5;
  ASSERT_EQ(got.size(), road.size());
  EXPECT_NEAR(Area(got), Area(road), 1e-3 * Area(road));
  auto missing = [tol, ntol](std::vector<Triangle> const &from, std::vector<Triangle> const &in) {
    int n = 0;
    for (Triangle const &t : from)
      for (Corner const &c : t) {
        bool found = false;
        for (size_t i = 0; i < in.size() && !found; i++)
          for (int k = 0; k < 3 && !found; k++) found = Apart(c.p, in[i][k].p) <= tol && Apart(c.n, in[i][k].n) <= ntol;
        n += !found;
      }
    return n;
  };
  EXPECT_EQ(missing(got, road), 0) << "corners (point and normal) the road does not make";
  EXPECT_EQ(missing(road, got), 0) << "corners of the road not made";
  EXPECT_EQ(Behind(got), 0) << "corner normals behind their triangle";
}

}  // namespace importroad

#endif
