// Bounding volumes (the swept-sphere rectangle), the primitive sets of the bounding-volume
// tree and the triangle mesh they share.
#include "brOBBTree.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "brBVTree.h"
#include "brRSSTree.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brMatrix.h"
#include "brPolygon.h"
#include "brSfLib.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr char kSrcBV[] = "brBVTree";
constexpr char kSrc[] = "brOBBTree";
constexpr int kLineNoDist = 625;
constexpr int kLineKind = 818;
constexpr int kLineSetDist = 631;
constexpr int kLineNoFace = 318;
constexpr int kLineType = 321;
constexpr int kLineNoArea = 324;
constexpr int kLineMesh = 372;
constexpr int kLineList = 506;
constexpr int kLineListKind = 868;

// The surface library's polygon size, set for one face-set construction and restored on every
// way out.
class PlgnSizeScope {
public:
  explicit PlgnSizeScope(double size) {
    lib = brCurWorld ? brCurWorld->SfLibCell.InUse : nullptr;
    if (!lib) return;
    saved = lib->GetPlgnSize();
    lib->SetPlgnSize(size);
  }
  ~PlgnSizeScope() {
    if (lib) lib->SetPlgnSize(saved);
  }
  PlgnSizeScope(PlgnSizeScope const &) = delete;
  PlgnSizeScope &operator=(PlgnSizeScope const &) = delete;

private:
  brSfLib *lib = nullptr;
  double saved = 0.0;
};

void Append(brArray<int> &a, int v) { a.Insert(v, a.Size()); }

// A box along the principal axes of the area moments of n triangles, each given by its three
// corner pointers (at(i)), around their corners or around `pts` when given.
template <class At> void FitTriangles(int n, At const &at, brArray<brVector> const *pts, brBoxFit &out) {
  brBoxMoments mom;
  for (int i = 0; i < n; i++) {
    brVector *const *c = at(i);
    brVector const &a = *c[0], &b = *c[1], &d = *c[2];
    double area = 0.5 * ((b - a) % (d - a)).Length();
    if (area > 0.0) mom.Add(a, b, d, area);
  }
  brVector e[3] = {brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1)};
  brVector axes[3];
  if (mom.Axes(axes)) {
    for (int j = 0; j < 3; j++) e[j] = axes[j];
  }
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  auto take = [&](brVector const &p) {
    for (int j = 0; j < 3; j++) {
      double v = e[j] * p;
      if (v < lo[j]) lo[j] = v;
      if (v > hi[j]) hi[j] = v;
    }
  };
  if (pts) {
    for (int i = 0; i < pts->Size(); i++) take((*pts)[i]);
  } else {
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++) take(*at(i)[k]);
  }
  brBoxFromExtents(e, lo, hi, out);
}

// The triangle that the surface library's tessellation makes of a plain planar triangle face
// (see brSurface::MakePolygon): for such a face the tessellation adds no point and answers the
// three corners as they stand, starting with the corner before the loop's first half-edge.
// Taken here directly wherever nothing could make the tessellation answer otherwise: one
// loop of three half-edges on straight 3-D line curves between the corners, a plane whose
// normal follows the loop, no cached or stored polygon, no segment of faces, and a division
// that places no point inside (a line or plane is divided only in mode 4 with a tolerance).
bool PlainTriangle(brFace *f, int mode, int count, double tol, brVector out[3]) {
  if (mode == 4 && count >= 2 && tol > 0.0) return false;
  brSurface *sf = f->FcSf();
  if (!sf || sf->TstAuto() || sf->TstNorm() || sf->TstWork(8u) || !(sf->ElID() > 0) || !sf->IsAttached() ||
      sf->SfFc() != f)
    return false;
  brSfData const *d = sf->SfData();
  if (!d || d->SfType() != 1) return false;
  brShell *sh = f->FcShl();
  brModel *m = sh ? sh->ShlMdl() : nullptr;
  if (m && (m->TstMode(0x100) || m->TstMode(0x8000) || m->TstMode(4))) return false;
  brLoop *l = f->TopLp();
  if (!l || l->NextLp() || f->OutLp() != l) return false;
  brHalf *h0 = l->LpHf();
  if (!h0) return false;
  brHalf *h[3] = {h0->PrevHf(), h0, h0->NextHf()};
  if (!h[0] || !h[2] || h[2]->NextHf() != h[0] || h[0]->NextHf() != h0 || h[0] == h0) return false;
  for (int k = 0; k < 3; k++) {
    brVertex *v = h[k]->HfVx();
    if (!v || !v->VxPt()) return false;
    out[k] = v->VxPt()->PosPrm();
  }
  for (int k = 0; k < 3; k++) {
    brEdge *e = h[k]->HfEd();
    brCurve *c = e ? e->EdCv() : nullptr;
    if (!c || c->TstAuto() || c->CvType() != 1 || c->SpType() != 0 || !c->CvData()) return false;
    brVector a = c->CvData()->StrPnt(), b = c->CvData()->EndPnt();
    brVector const &p = out[k], &q = out[(k + 1) % 3];
    auto same = [](brVector const &x, brVector const &y) { return x.X() == y.X() && x.Y() == y.Y() && x.Z() == y.Z(); };
    if (!((same(a, p) && same(b, q)) || (same(a, q) && same(b, p)))) return false;
  }
  brVector n = (out[1] - out[0]) % (out[2] - out[0]);
  return n * d->PlnNrm() > 0.0;
}

}  // namespace

double brBndVol::Dist2(brBndVol const &, int) const { throw brErrNoSupport(kSrcBV, kLineNoDist); }

brRSSVol::brRSSVol(brArray<brVector> const &pts, brBoxFit const *box) {
  brRSSFit f;
  brFitRSS(pts, f, box);
  double tol = brGeomEps::Dist();
  double r = (-tol <= f.radius && f.radius <= tol) ? 10.0 * tol : f.radius;
  corner = (f.centre - f.axis[0] * f.half[0]) - f.axis[1] * f.half[1];
  edge[0] = (f.axis[0] * f.half[0]) * 2.0;
  edge[1] = (f.axis[1] * f.half[1]) * 2.0;
  radius = f.radius;
  size = static_cast<float>(r * f.half[1] * f.half[0] * 8.0);
  // The fit brings points in only to within a tolerance on squared distances, which lets a
  // thin volume miss points by far more than the tolerance; the distance search needs every
  // point inside, or its lower bounds drop the closest pair.
  double e00 = edge[0] * edge[0], e11 = edge[1] * edge[1];
  for (int i = 0; i < pts.Size(); i++) {
    brVector w = pts[i] - corner;
    double s0 = e00 > 0.0 ? std::clamp((w * edge[0]) / e00, 0.0, 1.0) : 0.0;
    double s1 = e11 > 0.0 ? std::clamp((w * edge[1]) / e11, 0.0, 1.0) : 0.0;
    double d = (w - edge[0] * s0 - edge[1] * s1).Length();
    if (d > radius) radius = d;
  }
  brVector c[4];
  Corners(c);
  frame = brRSSRectFrame(c);
  centre = corner + (edge[0] + edge[1]) * 0.5;
  reach = 0.5 * std::sqrt(e00 + e11) + radius;
}

void brRSSVol::Corners(brVector out[4]) const {
  out[0] = corner;
  out[1] = corner + edge[0];
  out[2] = corner + edge[0] + edge[1];
  out[3] = corner + edge[1];
}

namespace {

inline double Min0(double x) { return x < 0.0 ? x : 0.0; }
inline double Max0(double x) { return x > 0.0 ? x : 0.0; }

// The squared gap of two swept-sphere rectangles whose rectangles lie d2 apart (squared) and
// whose radii add up to s.
double SweptGap2Of(double d2, double s) {
  if (d2 <= s * s) return 0.0;
  double g = std::sqrt(d2) - s;
  return g <= 0.0 ? 0.0 : g * g;
}

// The lower bound of two swept-sphere rectangles from the rectangles' frames and the radii.
double SweptGap2(brRSSRect const &a, double ra, brRSSRect const &b, double rb) {
  return SweptGap2Of(brRSSRectFrameDist2(a, b), ra + rb);
}

// The largest gap between the rectangles' spans along the sides and normals of each: a lower
// bound of the rectangles' distance (their distance itself when the closest point of one lies
// over the face of the other). Along an axis of its own a rectangle spans [0, its length] from
// its corner; the other's span follows from the nine products of the two frames' axes.
double SeparationGap(brRSSRect const &r, brRSSRect const &s) {
  brVector const ra[3] = {r.a, r.b, r.n}, sa[3] = {s.a, s.b, s.n};
  double R[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) R[i][j] = ra[i] * sa[j];
  brVector w = s.c - r.c;
  double const lr[3] = {r.la, r.lb, 0.0}, ls[3] = {s.la, s.lb, 0.0};
  double gap = 0.0;
  auto take = [&gap](double lo, double hi, double len) {
    // The other's span [lo, hi] against [0, len].
    double g = lo - len > -hi ? lo - len : -hi;
    if (g > gap) gap = g;
  };
  for (int i = 0; i < 3; i++) {
    double c = w * ra[i], da = s.la * R[i][0], db = s.lb * R[i][1];
    take(c + Min0(da) + Min0(db), c + Max0(da) + Max0(db), lr[i]);
  }
  for (int j = 0; j < 3; j++) {
    double c = -(w * sa[j]), da = r.la * R[0][j], db = r.lb * R[1][j];
    take(c + Min0(da) + Min0(db), c + Max0(da) + Max0(db), ls[j]);
  }
  return gap;
}

}  // namespace

// Any mode answers the lower bound: it is the only measure a volume has. Measured from the
// fields as they stand.
double brRSSVol::Dist2(brBndVol const &other, int) const {
  if (other.Kind() != 1) throw brErrNoSupport(kSrc, kLineKind);
  brRSSVol const &o = static_cast<brRSSVol const &>(other);
  brVector a[4], b[4];
  Corners(a);
  o.Corners(b);
  return SweptGap2(brRSSRectFrame(a), radius, brRSSRectFrame(b), o.radius);
}

// From the frame and the sphere made with the volume.
double brRSSVol::Dist2Quick(brBndVol const &other) const {
  if (other.Kind() != 1) throw brErrNoSupport(kSrc, kLineKind);
  brRSSVol const &o = static_cast<brRSSVol const &>(other);
  // Along the line of the centres each rectangle spans half its sides' lengths along it: the
  // spheres' gap with the rectangles' own extents in place of their half diagonals.
  brVector w = o.centre - centre;
  double l = std::sqrt(w.Length2());
  double g = l - radius - o.radius;
  if (l > 0.0) {
    double ha = std::fabs(w * frame.a) * frame.la + std::fabs(w * frame.b) * frame.lb;
    double hb = std::fabs(w * o.frame.a) * o.frame.la + std::fabs(w * o.frame.b) * o.frame.lb;
    g -= 0.5 * (ha + hb) / l;
  }
  double h = SeparationGap(frame, o.frame) - radius - o.radius;
  if (h > g) g = h;
  return g > 0.0 ? g * g : 0.0;
}

double brRSSVol::Dist2Made(brBndVol const &other) const {
  if (other.Kind() != 1) throw brErrNoSupport(kSrc, kLineKind);
  brRSSVol const &o = static_cast<brRSSVol const &>(other);
  return SweptGap2(frame, radius, o.frame, o.radius);
}

double brRSSVol::Dist2MadeUpTo(brBndVol const &other, double lim) const {
  if (other.Kind() != 1) throw brErrNoSupport(kSrc, kLineKind);
  brRSSVol const &o = static_cast<brRSSVol const &>(other);
  double s = radius + o.radius;
  if (!(lim < HUGE_VAL)) return SweptGap2(frame, radius, o.frame, o.radius);
  // The rectangles' squared distance beyond which the gap passes lim, widened a little so that
  // a gap of lim itself is still measured exactly.
  double r = (std::sqrt(lim) + s) * (1.0 + 1e-9) + brGeomEps::Dist();
  double d2 = brRSSRectFrameDist2Below(frame, o.frame, r * r);
  if (d2 >= r * r) return HUGE_VAL;
  return SweptGap2Of(d2, s);
}

// --- primitive sets ---

double brBVPrimSet::Dist(brBVPrimSet const &, brVector *, brVector *) const {
  throw brErrNoSupport(kSrcBV, kLineSetDist);
}

brOBBMesh::brOBBMesh(brPolygon const &p) {
  int np = p.PntSize(), ni = p.IdxSize();
  for (int b = 0; b < ni; b += 4) {
    if (b + 2 >= ni) throw brErrInvPolygon(kSrc, kLineMesh);
    for (int k = 0; k < 3; k++) {
      int v = p.GetIdx(b + k);
      if (v < 0 || v >= np) throw brErrInvPolygon(kSrc, kLineMesh);
    }
  }
  // vertices must not move once corners point into it: sized once, then filled.
  vertices.Resize(np);
  for (int i = 0; i < np; i++) vertices[i] = p.GetPnt(i);
  int nt = (ni + 3) / 4;
  corners.Resize(3 * nt);
  centroids.Resize(nt);
  areas.Resize(nt);
  brVector *v = vertices.Data();
  for (int t = 0; t < nt; t++) {
    int b = 4 * t;
    brVector *q[3] = {v + p.GetIdx(b), v + p.GetIdx(b + 1), v + p.GetIdx(b + 2)};
    for (int k = 0; k < 3; k++) corners[3 * t + k] = q[k];
    centroids[t] = (*q[0] + *q[1] + *q[2]) / 3.0;
    brVector c = (*q[1] - *q[0]) % (*q[2] - *q[0]);
    areas[t] = 0.5 * std::sqrt(c * c);
  }
}

void brOBBMesh::Compact() {
  centroids.Clear();
  areas.Clear();
}

brArray<brVector> brOBBMesh::UniquePoints(brArray<int> const &tris) const {
  if (seen.Bits() < vertices.Size()) {
    seen.Resize(vertices.Size());
    seen.ClearAll();
  }
  brVector const *v0 = vertices.Data();
  brArray<brVector> out;
  out.Resize(vertices.Size() < 3 * tris.Size() ? vertices.Size() : 3 * tris.Size());
  int n = 0;
  for (int i = 0; i < tris.Size(); i++)
    for (int k = 0; k < 3; k++) {
      brVector const *c = corners[3 * tris[i] + k];
      int at = static_cast<int>(c - v0);
      if (seen.Test(at)) continue;
      seen.Set(at);
      out[n++] = *c;
    }
  // Cleared again bit by bit: the next set is smaller than the mesh.
  for (int i = 0; i < tris.Size(); i++)
    for (int k = 0; k < 3; k++) seen.Clear(static_cast<int>(corners[3 * tris[i] + k] - v0));
  out.Resize(n);
  return out;
}

void brOBBMesh::FitBox(brArray<int> const &tris, bool everyPoint, brBoxFit &out) const {
  brVector *const *c = corners.Data();
  FitTriangles(tris.Size(), [&](int i) { return c + 3 * tris[i]; }, everyPoint ? &vertices : nullptr, out);
}

brOBBTriList::brOBBTriList(brOBBMesh const &mesh, brArray<int> const &tris) : entries(nullptr), count(0) {
  int n = tris.Size();
  entries = new (std::nothrow) brTriCorners[n + 1];
  if (!entries) throw brErrNoMemory(kSrc, kLineList);
  brVector *const *c = mesh.corners.Data();
  for (int k = 0; k < n; k++) entries[k] = c + 3 * tris[k];
  entries[n] = nullptr;
  count = n;
}

brOBBTriList::~brOBBTriList() { delete[] entries; }

double brOBBTriList::Dist(brBVPrimSet const &other, brVector *p, brVector *q) const {
  return DistBelow(other, HUGE_VAL, p, q);
}

double brOBBTriList::DistBelow(brBVPrimSet const &other, double cut, brVector *p, brVector *q) const {
  if (other.Kind() != 1) throw brErrNoSupport(kSrc, kLineListKind);
  // Pair by pair with the exact triangle distance of the RSS tree: the feature search over
  // whole lists misses the least pair of some nearly touching or crossing triangles. A pair
  // whose triangles certainly lie farther apart than cut, or than the best pair so far, is not
  // measured.
  brOBBTriList const &o = static_cast<brOBBTriList const &>(other);
  constexpr int kFew = 8;
  brVector fewA[3 * kFew], fewB[3 * kFew];
  brRSSTriBound fewBa[kFew], fewBb[kFew];
  std::vector<brVector> manyA, manyB;
  std::vector<brRSSTriBound> manyBa, manyBb;
  auto gather = [](brOBBTriList const &l, brVector *few, brRSSTriBound *fewBound, std::vector<brVector> &many,
                   std::vector<brRSSTriBound> &manyBound, brRSSTriBound *&bounds) {
    brVector *T = few;
    bounds = fewBound;
    if (l.count > kFew) {
      many.resize(3 * l.count);
      manyBound.resize(l.count);
      T = many.data();
      bounds = manyBound.data();
    }
    for (int i = 0; i < l.count; i++) {
      for (int k = 0; k < 3; k++) T[3 * i + k] = *l.entries[i][k];
      bounds[i].Set(T + 3 * i);
    }
  };
  brRSSTriBound *ba, *bb;
  gather(*this, fewA, fewBa, manyA, manyBa, ba);
  gather(o, fewB, fewBb, manyB, manyBb, bb);
  double best = HUGE_VAL;
  double slack = brGeomEps::Dist();
  double lim = cut < HUGE_VAL ? std::sqrt(cut) + slack : HUGE_VAL;
  for (int i = 0; i < count; i++)
    for (int j = 0; j < o.count; j++) {
      if (lim < HUGE_VAL && ba[i].Apart(bb[j], lim)) continue;
      brVector x, y;
      double d = brRSSTriDist2(ba[i].p, bb[j].p, &x, &y);
      if (d < best) {
        best = d;
        if (p) *p = x;
        if (q) *q = y;
        if (d < cut) lim = std::sqrt(d) + slack;
      }
    }
  return best;
}

brArray<brVector> brOBBTriList::UniquePoints() const {
  // A handful of triangles: repeats found by comparing corner addresses.
  brArray<brVector const *> taken;
  brArray<brVector> out;
  for (int k = 0; k < count; k++)
    for (int j = 0; j < 3; j++) {
      brVector const *c = entries[k][j];
      bool seen = false;
      for (int i = 0; i < taken.Size() && !seen; i++) seen = taken[i] == c;
      if (seen) continue;
      taken.Insert(c, taken.Size());
      out.Insert(*c, out.Size());
    }
  return out;
}

brBndVol *brOBBRSSTriList::MakeVolume() {
  brBoxFit fit;
  FitTriangles(count, [&](int i) { return entries[i]; }, nullptr, fit);
  brBndVol *v = new (std::nothrow) brRSSVol(UniquePoints(), &fit);
  if (!v) throw brErrNoMemory(kSrc, 711);
  return v;
}

brOBBFaceSet::brOBBFaceSet(brArray<brFace *> const &faces, brMatrix const &m, int mode, int count,
                           double tol, int kind) try
    : type(kind), mesh(nullptr) {
  brArray<brFace *> used;
  for (int i = 0; i < faces.Size(); i++)
    if (faces[i] && faces[i]->FcSf()) used.Insert(faces[i], used.Size());
  if (used.Size() == 0) throw brErrInvFace(kSrc, kLineNoFace);
  // Types 3 and 4 are the tree types a set is asked for; either way its volumes are swept-sphere
  // rectangles, and the set answers the type it was given.
  if (kind != 3 && kind != 4) throw brErrInvParam(kSrc, kLineType);
  double eps = brGeomEps::Dist();

  brBVExtent ext;
  brBVFaceExtent(used, ext);
  brPolygon all;
  // Plain triangle faces in a row, merged as one polygon where the next face is not one.
  std::vector<brVector> rowPts;
  rowPts.reserve(3 * static_cast<std::size_t>(used.Size()));
  auto flush = [&] {
    if (rowPts.empty()) return;
    int n = static_cast<int>(rowPts.size());
    std::vector<int> idx;
    idx.reserve(4 * (n / 3));
    for (int k = 0; k < n; k += 3) idx.insert(idx.end(), {k, k + 1, k + 2, -1});
    brPolygon p(rowPts.data(), n, idx.data(), static_cast<int>(idx.size()), nullptr, 0, nullptr, 0, nullptr, 0,
                nullptr, 0, nullptr, 0, nullptr, 0, 1, 1);
    p.GetFlag_() = 3;
    rowPts.clear();
    if (all.PntSize() == 0 && all.IdxSize() == 0)
      all = p;
    else
      all.Merge(p);
  };
  {
    PlgnSizeScope size(ext.size[3]);
    for (int i = 0; i < used.Size(); i++) {
      brFace *f = used[i];
      // Tessellated anew under the size just set.
      f->DelAttr("F!PlgIni", 0);
      brVector tri[3];
      if (PlainTriangle(f, mode, count, tol, tri)) {
        for (brVector &v : tri) {
          v.TransPnt(m);
          rowPts.push_back(v);
        }
        continue;
      }
      flush();
      brPolygon p;
      try {
        // The cache's storage is shared: placed on a copy.
        p = f->FcSf()->MakePolygon(1, 1, 0, mode, count, tol, 1).Copy();
        p.Trans(m);
      } catch (...) {
        continue;
      }
      if (p.IdxSize() < 4) continue;
      if (all.PntSize() == 0 && all.IdxSize() == 0)
        all = p;
      else
        all.Merge(p);
    }
    flush();
  }
  all.Unify(eps);

  std::unique_ptr<brOBBMesh> owned(new (std::nothrow) brOBBMesh(all));
  if (!owned) throw brErrNoMemory(kSrc, kLineMesh);
  int n = all.IdxSize() / 4;
  for (int i = 0; i < n; i++) {
    double a = owned->areas[i];
    if (-eps <= a && a <= eps) continue;
    Append(tris, i);
  }
  // Nothing with an area: no mean, no volume to fit.
  if (tris.Size() == 0) throw brErrInvFace(kSrc, kLineNoArea);
  mesh = owned.get();
  SetMean();
  // Every point of the polygon set, also those of triangles left out.
  mesh->FitBox(tris, true, fit);
  owned.release();
} catch (std::bad_alloc const &) {
  // The work lists fail as the kernel's arrays do.
  throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
}

brOBBFaceSet::brOBBFaceSet(brArray<int> const &list, brOBBFaceSet const &parent)
    : tris(list), type(parent.type), mesh(parent.mesh) {
  SetMean();
  mesh->FitBox(tris, false, fit);
}

void brOBBFaceSet::SetMean() {
  brVector sum(0, 0, 0);
  double total = 0.0;
  for (int i = 0; i < tris.Size(); i++) {
    double a = mesh->areas[tris[i]];
    sum = sum + mesh->centroids[tris[i]] * a;
    total += a;
  }
  mean = sum / total;
}

int brOBBFaceSet::Split(int, brBVPrimSet **first, brBVPrimSet **second) {
  for (int k = 0; k < 3; k++)
    if (SplitAlong(fit.axis[k], first, second)) return 1;
  brArray<brVector> cs;
  cs.Resize(tris.Size());
  for (int i = 0; i < tris.Size(); i++) cs[i] = mesh->centroids[tris[i]];
  brBoxFit cf;
  brFitBox(cs, cf);
  for (int k = 0; k < 3; k++)
    if (SplitAlong(cf.axis[k], first, second)) return 1;
  return 0;
}

int brOBBFaceSet::SplitAlong(brVector const &axis, brBVPrimSet **first, brBVPrimSet **second) {
  if (axis.IsZero(brGeomEps::Dist())) return 0;
  double c = mean * axis;
  brArray<int> a, b;
  for (int i = 0; i < tris.Size(); i++) {
    int t = tris[i];
    if (mesh->centroids[t] * axis < c)
      Append(a, t);
    else
      Append(b, t);
  }
  if (a.Size() == 0 || b.Size() == 0) return 0;
  std::unique_ptr<brBVPrimSet> one(MakeChild(a, 0));
  *second = MakeChild(b, 0);
  *first = one.release();
  return 1;
}

brBVPrimSet *brOBBFaceSet::MakeChild(brArray<int> const &list, int force) {
  brBVPrimSet *r;
  if (list.Size() < 5 || force)
    r = new (std::nothrow) brOBBRSSTriList(*mesh, list);
  else
    r = new (std::nothrow) brOBBFaceSet(list, *this);
  if (!r) throw brErrNoMemory(kSrc, 1068);
  return r;
}

brBndVol *brOBBFaceSet::MakeVolume() {
  brBndVol *v = new (std::nothrow) brRSSVol(mesh->UniquePoints(tris), &fit);
  if (!v) throw brErrNoMemory(kSrc, 659);
  return v;
}
