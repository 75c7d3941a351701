// Texture coordinates of the open corners of texture regions: spring embedding of the region,
// then an affine fit and a radial correction through the given coordinates.
#include "brAtTxtCoordMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "brAtValue.h"
#include "brElHash.h"
#include "brEps.h"
#include "brFcSet.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brSparMat.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// The source name passed to brErrNoMemory together with one of the line constants below, so a
// caller that catches the error can tell which work array could not be had.
char const *const kSrc = "brAtTxtCoordMap";
// Where a work array could not be had.
const int kLineRhs = 1214, kLineSolution = 1302, kLineSamples = 1334, kLineWeights = 1364, kLineResidual = 1531;

// These values live on the shell's own vertices and edges only while MapRegion runs. Its clean-up
// deletes them on the normal way out and on a throw, so a new work name has to be deleted in
// ClearWork too.
char const *const kGiven = "V%TCMSTV";   // vertex: its given coordinate (s, t, 0)
char const *const kPlace = "V%TCMUVV";   // vertex: (u, v) in the parameter plane and w
char const *const kLinks = "V%TCMVVI";   // vertex: ids of extra spring partners
char const *const kSpring = "E%TCMSPR";  // edge: spring weight

const double kTwoPi = 6.283185307179586;

// With no world open brCurEps is null, and the fixed 1e-6 is used instead.
double Tol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

// A work array of n values, or brErrNoMemory at the given line.
template <class T> void Alloc(std::vector<T> &v, std::size_t n, T fill, int line) {
  try {
    v.assign(n, fill);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, line);
  }
}

// Returns false, leaving *out alone, for a null element and for a missing or empty value. Pass a
// null out to ask only whether the value is there.
bool GetVec(brElem *e, char const *name, brVector *out) {
  brPtr<brAtData> a = e ? e->FindAttr(name) : brPtr<brAtData>();
  if (!a || a->AtSize() < 1) return false;
  if (out) *out = static_cast<brVector const *>(a->AtData())[0];
  return true;
}

void SetVec(brElem *e, char const *name, brVector const &v) {
  brPtr<brAtData> a(new brAtVector(name));
  a->SetData(&v, 1);
  e->SetAttr(a, 0);
}

bool GetDouble(brElem *e, char const *name, double *out) {
  brPtr<brAtData> a = e ? e->FindAttr(name) : brPtr<brAtData>();
  if (!a || a->AtSize() < 1) return false;
  *out = static_cast<double const *>(a->AtData())[0];
  return true;
}

// A vertex that is null or has no point yields a default vector, so callers need no check of their
// own.
brVector PosOf(brVertex const *v) { return v && v->VxPt() ? v->VxPt()->PosPrm() : brVector(); }

// End vertex of a half-edge: the start of its mate, or of the next half-edge without one.
brVertex *EndVx(brHalf *h) {
  if (brHalf *m = h->MateHf()) return m->HfVx();
  return h->NextHf() ? h->NextHf()->HfVx() : nullptr;
}

// The body runs before the end test, so a loop of a single half-edge is still visited once. A
// chain that ends in null stops the walk as well as one that comes back to its first half-edge.
template <class F> void ForLoopHalves(brLoop *l, F f) {
  brHalf *first = l->LpHf();
  if (!first) return;
  brHalf *h = first;
  do {
    f(h);
    h = h->NextHf();
  } while (h && h != first);
}

template <class F> void ForFaceHalves(brFace *face, F f) {
  for (brLoop *l = face->TopLp(); l; l = l->NextLp()) ForLoopHalves(l, f);
}

template <class F> void ForRegionHalves(brArray<brFace *> const &faces, F f) {
  for (int i = 0; i < faces.Size(); i++)
    if (faces[i]) ForFaceHalves(faces[i], f);
}

// The half-edges leaving a vertex, around it both ways (a border of the shell stops a turn).
std::vector<brHalf *> Outgoing(brVertex *v) {
  std::vector<brHalf *> out;
  brHalf *start = v->VxHf();
  if (!start) return out;
  // Bounds both turns, so that a ring which never comes back to its start cannot hang the walk.
  const std::size_t limit = 1u << 20;
  brHalf *h = start;
  bool closed = false;
  while (h && out.size() < limit) {
    out.push_back(h);
    brHalf *m = h->MateHf();
    // The mate ends at this vertex, so the half-edge after it leaves the vertex again.
    h = m ? m->NextHf() : nullptr;
    if (h == start) {
      closed = true;
      break;
    }
  }
  // The first turn met a border. The other side is reached backwards: the half-edge before h ends
  // at the vertex, so its mate leaves it. Without this turn a border vertex would miss the springs
  // on that side.
  if (!closed) {
    h = start;
    while (out.size() < limit) {
      brHalf *p = h->PrevHf();
      brHalf *m = p ? p->MateHf() : nullptr;
      if (!m || m == start) break;
      out.push_back(m);
      h = m;
    }
  }
  return out;
}

// The bound's Normal reports the area through its argument; the normal it returns is not needed
// here.
double AreaOf(brBound const &b) {
  double a = 0.0;
  b.Normal(&a);
  return a;
}

}  // namespace

// One loop as a closed polygon. Both lists are filled together and share the index k. E(k) wraps
// round: with four points, side 3 ends at p[0]. The wrap divides by the size, so E must not be
// asked of an empty outline.
struct brAtTxtCoordMap::Outline {
  std::vector<brVector> p;      // start point of side k; side k ends at p[k + 1] (cyclic)
  std::vector<brVertex *> vx;  // start vertex of side k
  brVector S(std::size_t k) const { return p[k]; }
  brVector E(std::size_t k) const { return p[(k + 1) % p.size()]; }
};

// A candidate partner with its squared distance.
struct brAtTxtCoordMap::Far {
  brVertex *v;
  double d2;
};

namespace {

using Outline = brAtTxtCoordMap::Outline;
using Far = brAtTxtCoordMap::Far;

Outline LoopOutline(brLoop *l) {
  Outline o;
  ForLoopHalves(l, [&](brHalf *h) {
    o.vx.push_back(h->HfVx());
    o.p.push_back(PosOf(h->HfVx()));
  });
  return o;
}

// The sides go into a bound as straight lines, whatever the curves on the edges are, and the bound
// gives the normal.
brVector OutlineNormal(Outline const &o) {
  brBound b;
  for (std::size_t k = 0; k < o.p.size(); k++) {
    brCurve c;
    c.SetLine(o.S(k), o.E(k), 0.0);
    b.Insert(c, -1);
  }
  return b.Normal(nullptr);
}

struct Segment {
  brVector a, b;
};

// The outline's vertices with their squared distances to p, farther first, ties in list order.
std::vector<Far> Candidates(Outline const &o, brVector const &p) {
  // The stable sort keeps ties in list order, which makes the choice of partner repeatable.
  // Squared distances 1, 9, 4 come out as 9, 4, 1, so a scan from the back meets the nearest
  // vertex first.
  std::vector<Far> c;
  for (std::size_t k = 0; k < o.p.size(); k++) c.push_back({o.vx[k], o.p[k].Dist2(p)});
  std::stable_sort(c.begin(), c.end(), brAtTxtCoordMap::CmpFar);
  return c;
}

// FaceOutline runs for a face without holes too, because it also adds the face's loop vertices to
// the region. Links are drawn only if there is a hole and an outer outline to tie it to.
void BridgeFace(brFace *face, brArray<brVertex *> &region, std::unordered_set<brVertex *> &inRegion) {
  Outline outer;
  std::vector<Outline> holes;
  brAtTxtCoordMap::FaceOutline(face, region, inRegion, outer, holes);
  if (!holes.empty() && !outer.p.empty()) brAtTxtCoordMap::LinkHoles(outer, holes);
}

}  // namespace

// Strictly greater, as the sort needs: two equal distances must compare false both ways.
bool brAtTxtCoordMap::CmpFar(Far const &x, Far const &y) { return x.d2 > y.d2; }

int brAtTxtCoordMap::CrossesOutline(brVector const &a, brVector const &b, Outline const &o, brVector const &n) {
  for (std::size_t k = 0; k < o.p.size(); k++)
    if (SegCross(a, b, o.S(k), o.E(k), n)) return 1;
  return 0;
}

void brAtTxtCoordMap::FaceOutline(brFace *face, brArray<brVertex *> &region,
                                  std::unordered_set<brVertex *> &inRegion, Outline &outer,
                                  std::vector<Outline> &holes) {
  // A face that names no outer loop uses its first one. With no loop at all, the outlines and the
  // region stay as they were.
  brLoop *out = face->OutLp() ? face->OutLp() : face->TopLp();
  if (!out) return;
  for (brLoop *l = face->TopLp(); l; l = l->NextLp()) {
    Outline o = LoopOutline(l);
    // The set decides and the list keeps the order; both have to grow together, or a vertex would
    // be listed twice.
    for (brVertex *v : o.vx)
      if (v && inRegion.insert(v).second) region.Insert(v, -1);
    if (l == out)
      outer = std::move(o);
    else
      holes.push_back(std::move(o));
  }
}

// Ties holes to their surroundings with extra springs, since no edge need join a hole's rim to the
// outer loop. Each hole vertex looks for one partner, and a link once drawn restricts the later
// ones, so the order of holes and vertices affects the result.
void brAtTxtCoordMap::LinkHoles(Outline const &outer, std::vector<Outline> const &holes) {
  brVector n = OutlineNormal(outer);
  std::vector<Segment> links;
  // A link may not cross a hole's outline, its own hole included, nor a link already drawn.
  // Meeting at an end point is allowed, because SegCross counts only crossings inside p to q.
  auto qualifies = [&](brVector const &p, brVector const &q) {
    for (Outline const &h : holes)
      if (CrossesOutline(p, q, h, n)) return false;
    for (Segment const &s : links)
      if (SegCross(p, q, s.a, s.b, n)) return false;
    return true;
  };
  for (std::size_t hi = 0; hi < holes.size(); hi++) {
    Outline const &h = holes[hi];
    for (std::size_t k = 0; k < h.p.size(); k++) {
      brVertex *H = h.vx[k];
      brVector P = h.p[k];
      brVertex *partner = nullptr;
      brVector Q;
      // The nearest outer vertex that qualifies: the last qualifying one in far-first order.
      std::vector<Far> c = Candidates(outer, P);
      // The test comes before the decrement, so the unsigned index runs from the last entry down
      // to 0 and an empty list is skipped.
      for (std::size_t i = c.size(); i-- > 0;)
        if (qualifies(P, PosOf(c[i].v))) {
          partner = c[i].v;
          Q = PosOf(partner);
          break;
        }
      // Else the farthest qualifying vertex of the first other hole that has one.
      for (std::size_t oi = 0; !partner && oi < holes.size(); oi++) {
        if (oi == hi) continue;
        for (Far const &f : Candidates(holes[oi], P))
          if (qualifies(P, PosOf(f.v))) {
            partner = f.v;
            Q = PosOf(partner);
            break;
          }
      }
      if (!partner || !H) continue;  // nothing in sight: no link
      // The link is recorded at both ends, so that each end that is free gets the pull in its own
      // equation. Ids are stored, and MapRegion turns them back into vertices through the model's
      // hash.
      links.push_back({P, Q});
      AddLink(H, partner->ElID());
      AddLink(partner, H->ElID());
    }
  }
}

// ---- numerical steps -----------------------------------------------------------------------

double brAtTxtCoordMap::ExpWeight(double d, double a) { return std::exp(-std::fabs(d) / a); }

// Least squares for s = m[0][0]x + m[0][1]y + m[0][2], and likewise for t in row 1. Samples (0,0),
// (1,0), (0,1) with s = 2, 5, 2 give the sums Ssx = 5, Ssy = 2, Ss = 9 and the row 3, 0, 2, that
// is s = 3x + 2. Fewer than three samples, or a matrix that InvMatrix gives no inverse for, leave
// the default Affine.
brAtTxtCoordMap::Affine brAtTxtCoordMap::FitAffine(int n, double const *x, double const *y, double const *s,
                                                   double const *t) {
  Affine A;
  if (n < 3) return A;
  double Sxx = 0, Sxy = 0, Sx = 0, Syy = 0, Sy = 0, Ssx = 0, Ssy = 0, Ss = 0, Stx = 0, Sty = 0, St = 0;
  for (int i = 0; i < n; i++) {
    Sxx += x[i] * x[i];
    Sxy += x[i] * y[i];
    Sx += x[i];
    Syy += y[i] * y[i];
    Sy += y[i];
    Ssx += s[i] * x[i];
    Ssy += s[i] * y[i];
    Ss += s[i];
    Stx += t[i] * x[i];
    Sty += t[i] * y[i];
    St += t[i];
  }
  // The normal equations' matrix, symmetric; the count n in the corner is the sum of the constant
  // term's squares. Both s and t use it, so one inverse serves both.
  double m[9] = {Sxx, Sxy, Sx, Sxy, Syy, Sy, Sx, Sy, static_cast<double>(n)};
  brEps fallback;
  brEps const *eps = brCurEps ? brCurEps : &fallback;
  // The inverse comes back as an array this function must release with std::free; null means there
  // is none.
  double *inv = eps->InvMatrix(m, 3);
  if (!inv) return A;
  double const rs[3] = {Ssx, Ssy, Ss}, rt[3] = {Stx, Sty, St};
  for (int r = 0; r < 3; r++) {
    A.m[0][r] = inv[r * 3] * rs[0] + inv[r * 3 + 1] * rs[1] + inv[r * 3 + 2] * rs[2];
    A.m[1][r] = inv[r * 3] * rt[0] + inv[r * 3 + 1] * rt[1] + inv[r * 3 + 2] * rt[2];
  }
  std::free(inv);
  return A;
}

// Fits the affine map first, then gives each sample a weight so that the weighted exponentials add
// up to what the affine map missed there. EvalWarp then meets the given coordinates at the
// samples. With no samples the affine part stands alone.
brAtTxtCoordMap::Warp brAtTxtCoordMap::FitWarp(int n, double a, double const *x, double const *y,
                                               double const *s, double const *t) {
  Warp w;
  w.a = a;
  w.A = FitAffine(n, x, y, s, t);
  if (n < 1) return w;
  std::vector<double> rs, rt;
  Alloc(rs, static_cast<std::size_t>(n), 0.0, kLineResidual);
  Alloc(rt, static_cast<std::size_t>(n), 0.0, kLineResidual);
  for (int i = 0; i < n; i++) {
    // What is left to correct: for a given s of 0.8 where the affine map yields 0.7, the residual
    // is 0.1.
    rs[static_cast<std::size_t>(i)] = s[i] - w.A.S(x[i], y[i]);
    rt[static_cast<std::size_t>(i)] = t[i] - w.A.T(x[i], y[i]);
  }
  try {
    w.x = brArray<double>(x, n);
    w.y = brArray<double>(y, n);
    w.ws.Resize(n);
    w.wt.Resize(n);
  } catch (brErrNoMemory const &) {
    throw brErrNoMemory(kSrc, kLineWeights);
  }
  // Entry (i, j) is the influence of sample j at sample i: 1 on the diagonal, where the distance
  // is 0, and falling with distance. For a = 1 and distance 2 it is exp(-2), about 0.135. All n *
  // n entries are set, so the cost grows with the square of the sample count.
  brSparMat K(n);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) K.Set(i, j, ExpWeight(std::hypot(x[i] - x[j], y[i] - y[j]), a));
  // One sample needs no solver. K(0, 0) is exp(0) = 1, so the weight is the residual itself and
  // the sample is met exactly.
  if (n == 1) {
    w.ws[0] = rs[0] / K.Get(0, 0);
    w.wt[0] = rt[0] / K.Get(0, 0);
    return w;
  }
  for (int i = 0; i < n; i++) w.ws[i] = w.wt[i] = 1.0;
  K.Solve(rs.data(), w.ws.Data(), nullptr);
  K.Solve(rt.data(), w.wt.Data(), nullptr);
  return w;
}

// The affine value plus each sample's weight scaled by its distance to (x, y). It has to use the
// same distance and the same a as the matrix in FitWarp, or the samples would no longer be met.
// Either result pointer may be null.
void brAtTxtCoordMap::EvalWarp(Warp const &w, double x, double y, double *s, double *t) {
  double rs = w.A.S(x, y), rt = w.A.T(x, y);
  // The shortest list sets the count, so a Warp with empty lists yields just the affine value.
  int n = std::min({w.x.Size(), w.y.Size(), w.ws.Size(), w.wt.Size()});
  for (int i = 0; i < n; i++) {
    double k = ExpWeight(std::hypot(x - w.x[i], y - w.y[i]), w.a);
    rs += k * w.ws[i];
    rt += k * w.wt[i];
  }
  if (s) *s = rs;
  if (t) *t = rt;
}

// Lays the outer vertices on the circle of radius 0.5 about (0.5, 0.5), then moves the whole
// circle by the affine map that best fits the given coordinates among them. Four equal sides start
// as (1, 0.5), (0.5, 1), (0, 0.5), (0.5, 0). angles[i - 1] is the turn from vertex i - 1 to vertex
// i, so both lists must follow the same order; a missing angle counts as 0.
void brAtTxtCoordMap::PlaceBoundary(brArray<brVertex *> const &outer, brArray<double> const &angles) {
  int n = outer.Size();
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  double vx = 0.5, vy = 0.0;
  for (int i = 0; i < n; i++) {
    if (i >= 1) {
      double a = i - 1 < angles.Size() ? angles[i - 1] : 0.0;
      double c = std::cos(a), s = std::sin(a);
      double nx = c * vx - s * vy, ny = s * vx + c * vy;
      vx = nx;
      vy = ny;
    }
    x[static_cast<std::size_t>(i)] = vx + 0.5;
    y[static_cast<std::size_t>(i)] = vy + 0.5;
  }
  std::vector<double> sx, sy, ss, st;
  for (int i = 0; i < n; i++) {
    brVector g;
    if (!GetVec(outer[i], kGiven, &g)) continue;
    sx.push_back(x[static_cast<std::size_t>(i)]);
    sy.push_back(y[static_cast<std::size_t>(i)]);
    ss.push_back(g.X());
    st.push_back(g.Y());
  }
  Affine A = FitAffine(static_cast<int>(sx.size()), sx.data(), sy.data(), ss.data(), st.data());
  for (int i = 0; i < n; i++) {
    double px = x[static_cast<std::size_t>(i)], py = y[static_cast<std::size_t>(i)];
    // A given vertex also gets its fitted place, not its given coordinate. The difference between
    // the two is what the later correction removes.
    SetVec(outer[i], kPlace, brVector(A.S(px, py), A.T(px, py), GetVec(outer[i], kGiven, nullptr) ? 0.0 : -1.0));
  }
}

// ---- hole links ----------------------------------------------------------------------------

int brAtTxtCoordMap::SegCross(brVector const &a, brVector const &b, brVector const &s0, brVector const &s1,
                              brVector const &n) {
  // The segment a to b is cut with the plane that holds the side's direction and the face normal
  // n.
  brVector d = s1 - s0;
  d.Unit();
  brVector pn = d % n;
  if (pn.IsZero(Tol())) return 0;  // a degenerate side, or one along the normal, hides nothing
  try {
    brSfPlane plane(s0, pn);
    brCvLine seg(a, b, 0);
    double t = 0.0;
    if (seg.CrossPlane(&plane, nullptr, &t, nullptr, nullptr) != 3) return 0;
    // t runs from 0 at a to 1 at b. A cut at either end does not count, so a link may start at a
    // vertex of the very outline it is tested against.
    double tol = Tol();
    return tol < t && tol < 1.0 - t ? 1 : 0;
  } catch (brError const &) {
    // A failed cut counts as no crossing, so one awkward side does not stop the whole mapping.
    return 0;
  }
}

// Builds a new value from the old ids plus the new one. Duplicates are not looked for: an id
// listed twice pulls twice when the equations are set up.
void brAtTxtCoordMap::AddLink(brVertex *v, int id) {
  if (!v) return;
  brPtr<brAtData> old = v->FindAttr(kLinks);
  std::vector<int> ids;
  if (old && old->AtSize() > 0) {
    int const *p = static_cast<int const *>(old->AtData());
    ids.assign(p, p + old->AtSize());
  }
  ids.push_back(id);
  brPtr<brAtData> a(new brAtInt(kLinks));
  a->SetData(ids.data(), static_cast<int>(ids.size()));
  v->SetAttr(a, 0);
}

void brAtTxtCoordMap::BridgeHoles(brFace *face, brArray<brVertex *> &regionVertices) {
  if (!face) return;
  // Seeded with the vertices already listed, so that those on this face's loops are not added
  // again.
  std::unordered_set<brVertex *> in(regionVertices.Data(), regionVertices.Data() + regionVertices.Size());
  BridgeFace(face, regionVertices, in);
}

// Null lists and null entries are skipped, so callers pass only what they have.
void brAtTxtCoordMap::ClearWork(brArray<brEdge *> const *edges, brArray<brVertex *> const *a,
                                brArray<brVertex *> const *b) {
  if (edges)
    for (int i = 0; i < edges->Size(); i++)
      if ((*edges)[i]) (*edges)[i]->DelAttr(kSpring, 0);
  for (brArray<brVertex *> const *l : {a, b}) {
    if (!l) continue;
    for (int i = 0; i < l->Size(); i++) {
      brVertex *v = (*l)[i];
      if (!v) continue;
      v->DelAttr(kGiven, 0);
      v->DelAttr(kPlace, 0);
      v->DelAttr(kLinks, 0);
    }
  }
}

// ---- regions -------------------------------------------------------------------------------

void brAtTxtCoordMap::ClearFace(brFace *face, int all) {
  // The corner coordinates go in either case; index, projection and matrix go only when all is
  // set. Without a current brPropOp nothing is touched.
  brPropOp *op = brPropOp::Cur();
  if (!face || !op) return;
  if (all) {
    op->ClrTxtIdx(face, nullptr);
    op->ClrTxtPrj(face);
    op->ClrTxtTrs(face, nullptr);
  }
  ForFaceHalves(face, [&](brHalf *h) { op->ClrTxtCrd(h); });
}

void brAtTxtCoordMap::ClearFaces(brArray<brFace *> const &faces) {
  for (int i = 0; i < faces.Size(); i++) ClearFace(faces[i], 1);
}

// Maps one region: collect the given coordinates, fix the outer chain on a circle, let springs
// place the other vertices, then bend the result through the given coordinates and write it to the
// open corners. The caller must put the outer chain at chains[0] and pass its bound. A pinched
// region replaces both here.
void brAtTxtCoordMap::MapRegion(brArray<brFace *> const &faces, brArray<brEdSeq> &chains, brBound &bound,
                                int) try {
  brPropOp *op = brPropOp::Cur();
  if (!op) return;
  double tol = Tol();
  brFcSet set;
  for (int i = 0; i < faces.Size(); i++) set.Insert(faces[i], -1);
  brArray<brVertex *> V1, V2, V3;
  brArray<brEdge *> E1, E2;
  set.Classify(&V1, &V2, &V3, &E1, &E2);
  if (V1.Size() > 0) {
    // Pinched border: the largest chain alone is the border; the rest is handled as inside.
    brArray<brEdSeq> all = set.EdSeqs(1);
    int best = -1;
    double bestArea = 0.0;
    for (int i = 0; i < all.Size(); i++) {
      double a = AreaOf(all[i].Bound());
      // The first chain is taken whatever its area; after that only a larger one wins, so a tie
      // keeps the earlier chain.
      if (best < 0 || a > bestArea) {
        best = i;
        bestArea = a;
      }
    }
    chains.Clear();
    if (best >= 0) {
      chains.Insert(all[best], -1);
      bound = all[best].Bound();
    }
  }
  if (chains.Size() == 0) return;

  // Every vertex of the region, border ones first.
  brArray<brVertex *> region;
  std::unordered_set<brVertex *> inRegion;
  for (brArray<brVertex *> const *l : {&V1, &V2, &V3})
    for (int i = 0; i < l->Size(); i++)
      if (inRegion.insert((*l)[i]).second) region.Insert((*l)[i], -1);

  // The edges that received a spring, for the clean-up.
  std::vector<brEdge *> sprung;
  // Asks for no storage: it also runs when the storage ran out.
  auto cleanup = [&]() {
    for (brEdge *e : sprung) e->DelAttr(kSpring, 0);
    ClearWork(nullptr, &region, nullptr);
  };
  try {
    // Given coordinates: the first met at a vertex is the vertex's.
    int given = 0;
    ForRegionHalves(faces, [&](brHalf *h) {
      brVector c = op->GetTxtCrd(h);
      brVertex *v = h->HfVx();
      // Z = 0.0 marks a given coordinate. Corners with another Z are open, and a vertex that
      // already has its value keeps it.
      if (c.Z() != 0.0 || !v || GetVec(v, kGiven, nullptr)) return;
      // In the region before it is marked, so that the clean-up finds the mark.
      if (!inRegion.count(v)) {
        region.Insert(v, -1);
        inRegion.insert(v);
      }
      SetVec(v, kGiven, c);
      given++;
    });
    // Brings the corners at a given vertex into line with it. If one corner holds (0.2, 0.3, 0)
    // and its neighbour is open, both end up with (0.2, 0.3, 0). Hence the corners still open
    // afterwards sit at vertices without a given coordinate.
    ForRegionHalves(faces, [&](brHalf *h) {
      brVector g;
      if (!GetVec(h->HfVx(), kGiven, &g)) return;
      brVector c = op->GetTxtCrd(h);
      if (c.Z() == 0.0 && c.IsSame(g, tol)) return;
      op->SetTxtCrd(h, g);
    });
    // Each vertex was counted once, so equality means that none is left to compute. The work
    // values are already set and must go before the early return.
    if (given == region.Size()) {
      cleanup();
      return;
    }

    // Has to come before the free vertices are numbered, since it can add vertices to the region
    // and leaves the links that the equations read.
    for (int i = 0; i < faces.Size(); i++)
      if (faces[i]) BridgeFace(faces[i], region, inRegion);

    // Fixed vertices along the outer chain; the rest are free.
    brEdSeq const &outerChain = chains[0];
    brArray<brVertex *> fixed;
    std::unordered_set<brVertex *> isFixed;
    std::unordered_set<brEdge *> onOuter;
    // The chain's order is kept, because PlaceBoundary pairs these vertices with the angles of the
    // bound's sides.
    for (int k = 0; k < outerChain.Size(); k++) {
      brHalf *h = outerChain[k];
      if (!h) continue;
      fixed.Insert(h->HfVx(), -1);
      isFixed.insert(h->HfVx());
      if (h->HfEd()) onOuter.insert(h->HfEd());
    }
    std::vector<brVertex *> freeList;
    std::unordered_map<brVertex *, int> freeIdx;
    // A free vertex's index is its row and column in the equations. Fixed and already numbered
    // vertices are turned away, so each unknown has exactly one row.
    auto addFree = [&](brVertex *v) {
      if (!v || isFixed.count(v) || freeIdx.count(v)) return;
      freeIdx[v] = static_cast<int>(freeList.size());
      freeList.push_back(v);
    };
    for (int c = 1; c < chains.Size(); c++)
      for (int k = 0; k < chains[c].Size(); k++)
        if (chains[c][k]) addFree(chains[c][k]->HfVx());
    for (int i = 0; i < V3.Size(); i++) addFree(V3[i]);
    for (int i = 0; i < region.Size(); i++) addFree(region[i]);

    // Springs on every edge that is not on the outer chain.
    brVector N = bound.Normal(nullptr);
    auto spring = [&](brEdge *e) {
      if (!e || onOuter.count(e)) return;
      brVector d;
      if (e->EdCv()) {
        d = e->EdCv()->EndPnt() - e->EdCv()->StrPnt();
      } else if (e->LfHf()) {
        d = PosOf(EndVx(e->LfHf())) - PosOf(e->LfHf()->HfVx());
      }
      // Takes out the part along the region's normal, so the length is measured in its plane. d =
      // (3, 4, 5) with N = (0, 0, 1) leaves (3, 4, 0), length 5 and weight 0.2. Short edges pull
      // harder; one no longer than the tolerance gets 10 instead of a division by almost nothing.
      brVector dp = d - (d * N) * N;
      double len = dp.Length();
      double w = len > tol ? 1.0 / len : 10.0;
      brPtr<brAtData> a(new brAtDouble(kSpring));
      a->SetData(&w, 1);
      // Noted before the value is set, so the clean-up knows the edge even if setting it throws.
      // An edge that already has a spring is on the list.
      if (!e->FindAttr(kSpring)) sprung.push_back(e);
      e->SetAttr(a, 0);
    };
    for (int i = 0; i < E2.Size(); i++) spring(E2[i]);
    for (int i = 0; i < E1.Size(); i++) spring(E1[i]);  // border edges off the outer chain
    for (int c = 1; c < chains.Size(); c++)
      for (int k = 0; k < chains[c].Size(); k++)
        if (chains[c][k]) spring(chains[c][k]->HfEd());

    // The outer chain on the circle, arc lengths after its sides.
    int nb = bound.Size(0);
    brArray<double> angles(nb);
    double L = 0.0;
    // Stores each side's length and sums it in one step. Sides 1, 1, 2 give L = 4 and then turns
    // of a quarter, a quarter and half the circle. If the lengths sum to zero, the turns are
    // equal.
    for (int k = 0; k < nb; k++) L += angles[k] = bound[k].Length(0.0, 1.0);
    for (int k = 0; k < nb; k++) angles[k] = L > 0.0 ? kTwoPi * angles[k] / L : kTwoPi / nb;
    // Must run before the equations are built: they read the places of the fixed vertices.
    PlaceBoundary(fixed, angles);

    std::size_t nf = freeList.size();
    if (nf > 0) {
      std::vector<double> bu, bv, xu, xv;
      Alloc(bu, nf, 0.0, kLineRhs);
      Alloc(bv, nf, 0.0, kLineRhs);
      brSparMat M(static_cast<int>(nf));
      brElHash *hash = nullptr;
      // Row i states that a free vertex rests at the weighted mean of its partners. Free partners
      // go into the matrix with -w, fixed ones to the right-hand side with their place. A vertex
      // held by fixed partners at u = 0 with weight 1 and u = 1 with weight 3 gets 4u = 3, so u =
      // 0.75.
      for (std::size_t i = 0; i < nf; i++) {
        brVertex *v = freeList[i];
        // Taken from the first free vertex that belongs to a model. Without a hash the linked ids
        // cannot be looked up and the links are passed over.
        if (!hash && v->VxShl() && v->VxShl()->ShlMdl()) hash = v->VxShl()->ShlMdl()->ElHash();
        double diag = 0.0;
        auto pull = [&](brVertex *j, double w) {
          diag += w;
          brVector uv;
          auto f = freeIdx.find(j);
          if (f != freeIdx.end()) {
            int k = f->second;
            // Added to what is there, since two vertices may be joined by several edges or by an
            // edge and a link.
            M.Set(static_cast<int>(i), k, M.Get(static_cast<int>(i), k) - w);
          } else if (GetVec(j, kPlace, &uv)) {
            bu[i] += w * uv.X();
            bv[i] += w * uv.Y();
          }
        };
        for (brHalf *h : Outgoing(v)) {
          double w;
          // Outgoing also returns half-edges outside the region. Those edges carry no spring,
          // which keeps them out of the equations.
          if (!h->HfEd() || !GetDouble(h->HfEd(), kSpring, &w)) continue;
          if (brVertex *j = EndVx(h)) pull(j, w);
        }
        brPtr<brAtData> links = v->FindAttr(kLinks);
        if (links && hash)
          for (int k = 0; k < links->AtSize(); k++) {
            int id = static_cast<int const *>(links->AtData())[k];
            brElem *el = hash->Find(EL_VERTEX, id);
            // An id that no longer leads to a vertex is passed over.
            if (!el || el->ElType() != EL_VERTEX) continue;
            brVertex *j = static_cast<brVertex *>(el);
            double d = PosOf(j).Dist(PosOf(v));
            pull(j, d > tol ? 1.0 / d : 10.0);
          }
        // Set last, when the sum of the weights is complete.
        M.Set(static_cast<int>(i), static_cast<int>(i), diag);
      }
      Alloc(xu, nf, 1.0, kLineSolution);
      Alloc(xv, nf, 1.0, kLineSolution);
      // u and v do not depend on each other: the same matrix is solved twice with different
      // right-hand sides.
      M.Solve(bu.data(), xu.data(), nullptr);
      M.Solve(bv.data(), xv.data(), nullptr);
      for (std::size_t i = 0; i < nf; i++)
        SetVec(freeList[i], kPlace, brVector(xu[i], xv[i], GetVec(freeList[i], kGiven, nullptr) ? 0.0 : -1.0));
    }

    // The correction through the given vertices.
    std::vector<double> sx, sy, ss, st;
    try {
      // A sample pairs a given vertex's place in the plane with its given coordinate. Vertices
      // lacking either are left out.
      for (int i = 0; i < region.Size(); i++) {
        brVector g, uv;
        if (!GetVec(region[i], kGiven, &g) || !GetVec(region[i], kPlace, &uv)) continue;
        sx.push_back(uv.X());
        sy.push_back(uv.Y());
        ss.push_back(g.X());
        st.push_back(g.Y());
      }
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, kLineSamples);
    }
    Warp warp = FitWarp(static_cast<int>(sx.size()), 1.0, sx.data(), sy.data(), ss.data(), st.data());

    ForRegionHalves(faces, [&](brHalf *h) {
      brVector c = op->GetTxtCrd(h);
      // Given corners are never overwritten. A computed corner has Z = -1.0 and counts as open, so
      // a later run computes it afresh.
      if (c.Z() == 0.0) return;
      brVector uv(0, 0, 0);
      GetVec(h->HfVx(), kPlace, &uv);
      double s = 0.0, t = 0.0;
      EvalWarp(warp, uv.X(), uv.Y(), &s, &t);
      brVector n(s, t, uv.Z());
      // Written only when it differs by more than the tolerance, which spares needless changes to
      // the corner.
      if (!n.IsSame(c, tol)) op->SetTxtCrd(h, n);
    });
  } catch (...) {
    // The work values must not outlive a failure, so they are deleted before the error goes on to
    // the caller.
    cleanup();
    throw;
  }
  cleanup();
} catch (std::bad_alloc const &) {
  // The region's lists fail as the kernel's arrays do.
  throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
}

namespace {

// Whether any face of the shell holds a texture index, projection or matrix, or any corner a
// texture coordinate: a shell with none has nothing to map and nothing to clear.
bool HoldsTextureMapping(brShell *shell) {
  for (brFace *f = shell->TopFc(); f; f = f->NextFc()) {
    if (f->FindAttr("F@TxtIdx") || f->FindAttr("F@TxtPrj") || f->FindAttr("F@TxtTrs")) return true;
    bool corner = false;
    // The walk cannot be left early, but once a corner is found the remaining lookups are skipped.
    ForFaceHalves(f, [&](brHalf *h) { corner = corner || h->FindAttr("H@TxtCrd"); });
    if (corner) return true;
  }
  return false;
}

}  // namespace

// Sorts the faces into three cases. One without a surface or texture index loses its whole
// mapping, one with a projection loses only its corner coordinates, and any other is mapped
// together with the faces that brPropOp groups with it.
void brAtTxtCoordMap::UpdateShell(brShell *shell) try {
  brPropOp *op = brPropOp::Cur();
  if (!shell || !op) return;
  if (!HoldsTextureMapping(shell)) return;
  double tol = Tol();
  // The faces in shell order; those already handled as part of a textured region are noted
  // (a shell without textures notes none).
  std::vector<brFace *> order;
  std::unordered_set<brFace *> handled;
  for (brFace *f = shell->TopFc(); f; f = f->NextFc()) order.push_back(f);
  int F = static_cast<int>(order.size());
  for (brFace *b : order) {
    if (!handled.empty() && handled.count(b)) continue;
    int flag = 0;
    if (!b->FcSf() || op->GetTxtIdx(b, &flag) < 1) {
      ClearFace(b, 1);
      continue;
    }
    if (op->GetTxtPrj(b).PrjType() != 0) {
      ClearFace(b, 0);
      continue;
    }
    brPtrAry<brFace> same = op->SameTxtFcs(b);
    brArray<brFace *> R;
    for (int i = 0; i < same.Size(); i++) {
      handled.insert(same[i]);
      R.Insert(same[i], -1);
    }
    bool open = false;
    ForRegionHalves(R, [&](brHalf *h) {
      // A region in which each corner has Z = 0.0 needs no work.
      if (op->GetTxtCrd(h).Z() != 0.0) open = true;
    });
    if (!open) continue;

    brFace *aside = nullptr;
    // With each face of a closed shell in the region there is no border to lay on the circle.
    // Taking one face out makes one.
    if (R.Size() >= F) {
      // The whole closed shell: its largest face is left out and matched afterwards.
      double best = -1.0;
      int at = -1;
      for (int i = 0; i < R.Size(); i++) {
        brLoop *l = R[i]->OutLp() ? R[i]->OutLp() : R[i]->TopLp();
        double a = l ? AreaOf(l->GetBound(0, 0)) : 0.0;
        // Starting from -1, even a face of area 0 can be chosen. Areas 2, 5, 5 pick index 1, the
        // first of the largest.
        if (a > best) {
          best = a;
          at = i;
        }
      }
      if (at >= 0) aside = R.Remove(at);
    }
    brArray<brFace *> asideList;
    if (aside) asideList.Insert(aside, -1);
    // Gives up on the region: its faces and the set-aside one lose their whole mapping. Clearing
    // aside also makes the matching step below pass over it.
    auto fail = [&]() {
      ClearFaces(R);
      ClearFaces(asideList);
      aside = nullptr;
    };
    try {
      brFcSet set;
      for (int i = 0; i < R.Size(); i++) set.Insert(R[i], -1);
      brArray<brEdSeq> chains = set.EdSeqs(0);
      if (chains.Size() == 0) {
        fail();  // no border to lay on the circle
        continue;
      }
      if (chains.Size() >= 2) {
        int best = 0;
        double bestArea = AreaOf(chains[0].Bound());
        for (int i = 1; i < chains.Size(); i++) {
          double a = AreaOf(chains[i].Bound());
          if (a > bestArea) {
            best = i;
            bestArea = a;
          }
        }
        // MapRegion fixes chains[0] on the circle and treats the others as holes, so the chain of
        // largest area has to come first.
        if (best != 0) std::swap(chains[0], chains[best]);
      }
      brBound bound = chains[0].Bound();
      MapRegion(R, chains, bound, op->GetTxtIdx(b, &flag));
    } catch (brError const &) {
      // An error in one region clears that region only; the loop goes on with the next face.
      fail();
    }
    if (!aside) continue;
    // The set-aside face takes the coordinates of the neighbouring corners at its vertices.
    bool broken = false;
    for (brLoop *l = aside->TopLp(); l && !broken; l = l->NextLp())
      ForLoopHalves(l, [&](brHalf *u) {
        if (broken) return;
        brHalf *mate = u->MateHf();
        // Without a mate there is no neighbour to copy from. If the mate is the half-edge just
        // before u, the edge has this same face on both sides.
        if (!u->HfEd() || !mate || u->PrevHf() == mate) {
          broken = true;
          return;
        }
        // The mate ends where u starts, so the half-edge after it leaves the same vertex. The walk
        // turns about that vertex until it meets a corner with a coordinate, given (0.0) or
        // computed (-1.0).
        brHalf *E = mate->NextHf();
        std::size_t guard = 0;
        while (E && E != u && ++guard < (1u << 20)) {
          double w = op->GetTxtCrd(E).Z();
          if (w == 0.0 || w == -1.0) break;
          brHalf *m = E->MateHf();
          E = m ? m->NextHf() : nullptr;
        }
        // A border, a full turn back to u or the step limit means that no corner at this vertex
        // can supply a coordinate.
        if (!E || E == u || guard >= (1u << 20)) {
          broken = true;
          return;
        }
        brVector c = op->GetTxtCrd(E);
        if (!c.IsSame(op->GetTxtCrd(u), tol)) op->SetTxtCrd(u, c);
      });
    // One unmatched corner is enough to clear the whole region, so the shell is not left with a
    // half-mapped texture.
    if (broken) fail();
  }
} catch (std::bad_alloc const &) {
  throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
}
