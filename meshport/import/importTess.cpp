// Face tessellation of the import: the outer loop's corners with their corner normals ("H@PntNrm",
// else the loop's normal) and texture coordinates ("H@TxtCrd"), cut into triangles.
#include "ShapeConverter.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brPolygon.h"
#include "brPropOp.h"
#include "brWorld.h"

#include <cmath>
#include <vector>

namespace {

// Ear clipping in the plane across the face normal, for the faces the kernel base does not cut (a
// warped quadrilateral, five corners or more); a fan where no ear is found.
brPolygon EarClip(brArray<brVector> const &pnt, brArray<brVector> const &norm, brArray<brVector> const &crd,
                  brVector const &n) {
  int cnt = pnt.Size();
  double ax = std::fabs(n.X()), ay = std::fabs(n.Y()), az = std::fabs(n.Z());
  int drop = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
  double sign = (drop == 0 ? n.X() : drop == 1 ? n.Y() : n.Z()) >= 0 ? 1.0 : -1.0;
  std::vector<double> u(cnt), v(cnt);
  for (int i = 0; i < cnt; i++) {
    brVector const &p = pnt[i];
    u[i] = drop == 0 ? p.Y() : drop == 1 ? p.Z() : p.X();
    v[i] = drop == 0 ? p.Z() : drop == 1 ? p.X() : p.Y();
  }
  auto cross = [&](int a, int b, int c) { return sign * ((u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a])); };
  auto inside = [&](int p, int a, int b, int c) {
    return cross(a, b, p) > 0 && cross(b, c, p) > 0 && cross(c, a, p) > 0;
  };
  std::vector<int> ring(cnt);
  for (int i = 0; i < cnt; i++) ring[i] = i;
  brArray<int> idx;
  while (ring.size() > 3) {
    int m = static_cast<int>(ring.size());
    bool cut = false;
    for (int k = 0; k < m && !cut; k++) {
      int a = ring[(k + m - 1) % m], b = ring[k], c = ring[(k + 1) % m];
      if (cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (int j = 0; j < m && empty; j++) {
        int p = ring[j];
        if (p != a && p != b && p != c && inside(p, a, b, c)) empty = false;
      }
      if (!empty) continue;
      for (int x : {a, b, c, -1}) idx.Insert(x, -1);
      ring.erase(ring.begin() + k);
      cut = true;
    }
    if (!cut) break;
  }
  // What is left (a triangle, or a ring without ears) as a fan.
  for (size_t k = 1; k + 1 < ring.size(); k++)
    for (int x : {ring[0], ring[k], ring[k + 1], -1}) idx.Insert(x, -1);
  return brPolygon(pnt, idx, norm, crd, 1, 1);
}

}  // namespace

bool FaceTriangles(brFace *face, brPolygon *out) {
  brLoop *loop = face->OutLp();
  brHalf *h0 = loop ? loop->LpHf() : nullptr;
  if (!h0) return false;
  brPropOp *op = brPropOp::Cur();
  brArray<brVector> pnt, norm, crd;
  brArray<int> idx;
  int n = 0;
  brHalf *h = h0;
  do {
    brPoint *p = h->HfVx() ? h->HfVx()->VxPt() : nullptr;
    if (!p) return false;
    pnt.Insert(brVector(p->X(), p->Y(), p->Z()), -1);
    norm.Insert(op->GetPntNrm(h), -1);
    crd.Insert(op->GetTxtCrd(h), -1);
    idx.Insert(n++, -1);
    h = h->NextHf();
  } while (h && h != h0 && n <= 1000000);
  if (n < 3) return false;
  brVector fn(0, 0, 0);
  double area = 0;
  loop->LpNrm(fn, &area, nullptr);
  for (int i = 0; i < n; i++)
    if (norm[i].IsZero(-1.0)) norm[i] = fn;
  idx.Insert(-1, -1);
  brPolygon pg(pnt, idx, norm, crd, idx, idx, 1, 1);
  if (n == 3) {
    *out = pg;
  } else {
    try {
      *out = pg.Triangulate();
    } catch (brError const &) {
      *out = EarClip(pnt, norm, crd, fn);
    }
  }
  return out->PntSize() > 0;
}
