// Convex hull of a point set (collinear, flat or solid), the box fitted to its surface and
// the swept-sphere rectangle grown from that box.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "brBVTree.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brMatrix.h"
#include "brMeasure.h"

namespace E = brGeomEps;

namespace {

constexpr char kSrc[] = "brMeasure";
constexpr int kLineTetra = 2737;
constexpr int kLineFlat = 2784;
constexpr int kLineHorizon = 2851;
constexpr int kLineFlatStep = 3224;
constexpr int kLineTriangulate = 3631;
constexpr double kInf = std::numeric_limits<double>::infinity();

template <class... A>
brCHullFace *NewFace(int line, A &&...a) {
  brCHullFace *f = new (std::nothrow) brCHullFace(std::forward<A>(a)...);
  if (!f) throw brErrNoMemory(kSrc, line);
  return f;
}

// Lists a new face; a list that cannot grow deletes it before the refusal goes on.
void Keep(std::vector<brCHullFace *> &list, brCHullFace *f) {
  try {
    list.push_back(f);
  } catch (...) {
    delete f;
    throw;
  }
}

// Lists new faces one by one through place (face, its index); when one is refused (it is gone
// with its slot), those after it were never listed and are deleted before the refusal goes on.
template <class P> void PlaceEach(brCHullFace *const *f, size_t n, P const &place) {
  for (size_t k = 0; k < n; k++) {
    try {
      place(f[k], k);
    } catch (...) {
      for (size_t j = k + 1; j < n; j++) delete f[j];
      throw;
    }
  }
}

double Height(brCHullFace const *f, brVector const &p) { return f->nrm * p + f->off; }

// The hull's work lists (distances, facet stacks, swaps) are the kernel's arrays: storage they
// cannot get is the array's error, not the standard library's.
[[noreturn]] void ListNoMemory() { throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny); }

// Lexicographic searches over all triples or quadruples are cubic or quartic in the point count;
// on a long, nearly straight or nearly flat set where nothing spans they would run for hours.
// They stop after this many products and the caller takes a well-shaped choice instead.
constexpr long kScanBudget = 4000000;

// The first triple i < j < k in lexicographic order whose cross product (pj - pi) x (pk - pi)
// passes `spans`, written to t; 0 when none does, -1 when the budget ran out first.
// Whether every cross product (pj - pi) x (pk - pi) is surely shorter than tol: all points lie
// within e of the line from p0 to the point farthest from it (at distance L), and each product
// is then at most 8 L e + 4 e^2 long (with room for rounding).
bool NoTripleReaches(brArray<brVector> const &p, double tol) {
  int n = p.Size(), f = 0;
  double L2 = 0.0;
  for (int i = 1; i < n; i++)
    if ((p[i] - p[0]).Length2() > L2) {
      L2 = (p[i] - p[0]).Length2();
      f = i;
    }
  if (f == 0) return true;
  double L = std::sqrt(L2), e2 = 0.0;
  brVector u = (p[f] - p[0]) / L;
  for (int i = 1; i < n; i++) e2 = std::fmax(e2, (u % (p[i] - p[0])).Length2());
  double e = std::sqrt(e2);
  return 8.0 * L * e + 4.0 * e2 <= 0.5 * tol;
}

template <class Spans>
int FirstSpanningTriple(brArray<brVector> const &p, Spans spans, int t[3]) {
  // Both tests in use count a product no longer than the distance tolerance as zero.
  if (NoTripleReaches(p, E::Dist())) return 0;
  int n = p.Size();
  long budget = kScanBudget;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      brVector a = p[j] - p[i];
      for (int k = j + 1; k < n; k++) {
        if (budget-- <= 0) return -1;
        if (spans(a % (p[k] - p[i]))) {
          t[0] = i;
          t[1] = j;
          t[2] = k;
          return 1;
        }
      }
    }
  return 0;
}

// A spanning triple picked in linear time: the first point, the one farthest from it and the one
// farthest from their line, in index order.
template <class Spans>
bool WideTriple(brArray<brVector> const &p, Spans spans, int t[3]) {
  int n = p.Size(), j = -1, k = -1;
  double far = -1.0;
  for (int i = 1; i < n; i++)
    if ((p[i] - p[0]).Length2() > far) {
      far = (p[i] - p[0]).Length2();
      j = i;
    }
  if (j < 0) return false;
  far = -1.0;
  brVector a = p[j] - p[0];
  for (int i = 1; i < n; i++)
    if ((a % (p[i] - p[0])).Length2() > far) {
      far = (a % (p[i] - p[0])).Length2();
      k = i;
    }
  if (k < 0 || k == j || !spans(a % (p[k] - p[0]))) return false;
  t[0] = 0;
  t[1] = std::min(j, k);
  t[2] = std::max(j, k);
  return true;
}

template <class Spans>
bool SpanningTriple(brArray<brVector> const &p, Spans spans, int t[3]) {
  int r = FirstSpanningTriple(p, spans, t);
  return r > 0 || (r < 0 && WideTriple(p, spans, t));
}

// The first quadruple i < j < k < l in lexicographic order whose volume V6 / 6 exceeds thr,
// written to q; 0 when none does, -1 when the budget ran out first.
int FirstSolidQuad(brArray<brVector> const &p, double thr, int q[4]) {
  int n = p.Size();
  long budget = kScanBudget;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      for (int k = j + 1; k < n; k++) {
        brVector c = (p[j] - p[i]) % (p[k] - p[i]);
        for (int l = k + 1; l < n; l++) {
          if (budget-- <= 0) return -1;
          if (std::fabs(c * (p[l] - p[i])) / 6.0 > thr) {
            q[0] = i;
            q[1] = j;
            q[2] = k;
            q[3] = l;
            return 1;
          }
        }
      }
  return 0;
}

}  // namespace

// --- facets and extents ---

brCHullFace::brCHullFace(int a, int b, int cc, brArray<brVector> const &pts)
    : c{a, b, cc}, nbr{nullptr, nullptr, nullptr}, mark(0), slot(-1), off(0.0), area(0.0) {
  brVector const &p0 = pts[a], &p1 = pts[b], &p2 = pts[cc];
  brVector n = (p1 - p0) % (p2 - p0);
  double nn = n * n, l = std::sqrt(nn);
  if (nn < 1e-8 * (p1 - p0).Length2() * (p2 - p0).Length2() || l <= E::Dist()) return;
  nrm = n / l;
  area = l / 2.0;
  off = -(nrm * p0);
}

brCHullFace::brCHullFace(int a, int b, brArray<brVector> const &pts, brVector const &plane)
    : c{a, b, 0}, nbr{nullptr, nullptr, nullptr}, mark(0), slot(-1), off(0.0), area(0.0) {
  brVector n = (pts[b] - pts[a]) % plane;
  double nn = n * n;
  if (nn > E::Dist2()) nrm = n / std::sqrt(nn);
  off = -(nrm * pts[a]);
}

void brExtent::Clear() {
  for (int j = 0; j < 3; j++) {
    lo[j] = kInf;
    hi[j] = -kInf;
  }
  for (int &i : at) i = 0;
}

void brExtent::Add(brVector const &p, int i) {
  double v[3] = {p.X(), p.Y(), p.Z()};
  for (int j = 0; j < 3; j++) {
    if (v[j] <= lo[j]) {
      lo[j] = v[j];
      at[2 * j] = i;
    }
    if (v[j] >= hi[j]) {
      hi[j] = v[j];
      at[2 * j + 1] = i;
    }
  }
}

double brExtent::Volume() const { return (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]); }

void brExtent::Sizes(double s[3]) const {
  for (int j = 0; j < 3; j++) s[j] = hi[j] - lo[j];
  std::sort(s, s + 3, [](double a, double b) { return a > b; });
}

// --- hull ---

brCHull::brCHull(brArray<brVector> const &pts)
    : points(pts.Copy()), farHeight(0.0), farPnt(-1), kind(1), hullTol(0.0), tol(E::Dist()),
      failed(false) {
  ext.Clear();
  int n = points.Size();
  for (int i = 0; i < n; i++) ext.Add(points[i], i);
  // The plane of the first non-degenerate triple.
  auto spans = [this](brVector const &v) { return !v.IsZero(tol); };
  int t[3];
  if (SpanningTriple(points, spans, t)) {
    plane = (points[t[1]] - points[t[0]]) % (points[t[2]] - points[t[0]]);
    plane.Unit(tol);
  }
  try {
    if (IsDegenerate()) {
      kind = 1;
      return;
    }
    double hlo = kInf, hhi = -kInf;
    for (int i = 0; i < n; i++) {
      double h = plane * points[i];
      hlo = std::fmin(hlo, h);
      hhi = std::fmax(hhi, h);
    }
    double sz[3];
    ext.Sizes(sz);
    bool thin = (hhi - hlo) < 0.001 * sz[0];
    hullTol = std::fmax(0.001 * sz[0], tol);
    kind = 2;
    if (InitFlat(thin)) return;
    kind = 3;
    if (InitTetra()) return;
    kind = 2;
    if (InitFlat(true)) return;
    // Nothing spans a triangle after all: the set is treated as collinear.
    kind = 1;
    farPnt = -1;
  } catch (...) {
    for (int i = 0; i < facets.Size(); i++) delete facets[i];
    try {
      throw;
    } catch (std::bad_alloc const &) {
      ListNoMemory();
    }
  }
}

brCHull::~brCHull() {
  for (int i = 0; i < facets.Size(); i++) delete facets[i];
}

void brCHull::Place(brCHullFace *f, int slot) {
  if (slot >= facets.Size()) {
    // A face that finds no slot is deleted before the refusal goes on.
    try {
      facets.Resize(slot + 1);
    } catch (...) {
      delete f;
      throw;
    }
  }
  facets[slot] = f;
  f->slot = slot;
}

bool brCHull::InitFlat(bool force) {
  int n = points.Size();
  std::vector<double> d(n, 0.0);
  for (int i = 1; i < n; i++) {
    d[i] = (points[i] - points[0]) * plane;
    if (!force && std::fabs(d[i]) > hullTol) return false;
  }
  if (input.Size() == 0) input = points.Copy();
  for (int i = 1; i < n; i++) points[i] = input[i] - d[i] * plane;

  static int const tri[20][3] = {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 1, 5}, {0, 2, 3},
                                 {0, 2, 4}, {0, 2, 5}, {0, 3, 4}, {0, 3, 5}, {0, 4, 5},
                                 {1, 2, 3}, {1, 2, 4}, {1, 2, 5}, {1, 3, 4}, {1, 3, 5},
                                 {1, 4, 5}, {2, 3, 4}, {2, 3, 5}, {2, 4, 5}, {3, 4, 5}};
  double bestA = -1.0;
  int a = -1, b = -1, c = -1;
  for (auto const &t : tri) {
    int i = ext.at[t[0]], j = ext.at[t[1]], k = ext.at[t[2]];
    double v = ((points[j] - points[i]) % (points[k] - points[i])).Length2();
    if (v > E::Dist2() && v >= bestA) {
      bestA = v;
      a = i;
      b = j;
      c = k;
    }
  }
  if (a < 0) {
    // The first triple of all that spans a triangle.
    int t[3];
    if (!SpanningTriple(points, [](brVector const &v) { return E::Cur().IsPosi2(v.Length2()); }, t))
      return false;
    a = t[0];
    b = t[1];
    c = t[2];
  }
  MakeTriangle(a, b, c);
  return true;
}

void brCHull::MakeTriangle(int a, int b, int c) {
  if (((points[b] - points[a]) % plane) * (points[c] - points[a]) > 0.0) std::swap(b, c);
  brCHullFace *e[3] = {};
  try {
    e[0] = NewFace(kLineFlat, a, b, points, plane);
    e[1] = NewFace(kLineFlat, b, c, points, plane);
    e[2] = NewFace(kLineFlat, c, a, points, plane);
  } catch (...) {
    for (auto *f : e) delete f;
    throw;
  }
  for (int k = 0; k < 3; k++) {
    e[k]->nbr[0] = e[(k + 2) % 3];
    e[k]->nbr[1] = e[(k + 1) % 3];
  }
  PlaceEach(e, 3, [this](brCHullFace *x, size_t k) { Place(x, static_cast<int>(k)); });
  Assign();
}

bool brCHull::InitTetra() {
  double sz[3];
  ext.Sizes(sz);
  double thr = std::fmax(sz[0] * sz[0] * sz[0] * 1e-6, 0.001);
  static int const quad[15][4] = {{0, 1, 2, 3}, {0, 1, 2, 4}, {0, 1, 2, 5}, {0, 1, 3, 4},
                                  {0, 1, 3, 5}, {0, 1, 4, 5}, {0, 2, 3, 4}, {0, 2, 3, 5},
                                  {0, 2, 4, 5}, {0, 3, 4, 5}, {1, 2, 3, 4}, {1, 2, 3, 5},
                                  {1, 2, 4, 5}, {1, 3, 4, 5}, {2, 3, 4, 5}};
  brArray<brVector> const &p = input.Size() ? input : points;
  if (input.Size()) points = input.Copy();  // a failed flat attempt projected them
  double bestV = -1.0;
  int q[4] = {-1, -1, -1, -1};
  for (auto const &t : quad) {
    int a = ext.at[t[0]], b = ext.at[t[1]], c = ext.at[t[2]], d = ext.at[t[3]];
    double v = std::fabs(((p[b] - p[a]) % (p[c] - p[a])) * (p[d] - p[a]));
    if (v >= thr && v >= bestV) {
      bestV = v;
      q[0] = a;
      q[1] = b;
      q[2] = c;
      q[3] = d;
    }
  }
  if (q[0] < 0) {
    // The first quadruple of all whose volume passes the threshold.
    int r = FirstSolidQuad(points, thr, q);
    if (r == 0 || (r < 0 && !WideQuad(thr, q))) return false;
  }
  MakeTetra(q[0], q[1], q[2], q[3]);
  return true;
}

// A solid quadruple picked in linear time, for sets too large to search: the largest triangle of
// the extreme points and the point farthest from its plane; when that is not solid (the extreme
// points may all lie on one line), the wide triangle of all the points and the point farthest
// from its plane.
bool brCHull::WideQuad(double thr, int q[4]) const {
  int n = points.Size();
  static int const tri[4][3] = {{0, 1, 2}, {0, 1, 4}, {0, 2, 4}, {1, 3, 5}};
  double bestA = 0.0;
  q[0] = -1;
  for (auto const &t : tri) {
    int a = ext.at[t[0]], b = ext.at[t[1]], c = ext.at[t[2]];
    double v = ((points[b] - points[a]) % (points[c] - points[a])).Length2();
    if (v > bestA) {
      bestA = v;
      q[0] = a;
      q[1] = b;
      q[2] = c;
    }
  }
  double far = -1.0;
  if (q[0] >= 0) {
    brVector nn = (points[q[1]] - points[q[0]]) % (points[q[2]] - points[q[0]]);
    for (int i = 0; i < n; i++) {
      double v = std::fabs(nn * (points[i] - points[q[0]]));
      if (v > far) {
        far = v;
        q[3] = i;
      }
    }
    if (far / 6.0 > thr) return true;
  }
  int t[3];
  if (!WideTriple(points, [this](brVector const &v) { return !v.IsZero(tol); }, t)) return false;
  brVector m = (points[t[1]] - points[t[0]]) % (points[t[2]] - points[t[0]]);
  far = -1.0;
  for (int i = 0; i < n; i++) {
    double v = std::fabs(m * (points[i] - points[t[0]]));
    if (v > far) {
      far = v;
      q[3] = i;
    }
  }
  q[0] = t[0];
  q[1] = t[1];
  q[2] = t[2];
  return far / 6.0 > thr;
}

void brCHull::MakeTetra(int a, int b, int c, int d) {
  if (((points[b] - points[a]) % (points[c] - points[a])) * (points[d] - points[a]) > 0.0)
    std::swap(b, c);
  brCHullFace *f[4] = {};
  try {
    f[0] = NewFace(kLineTetra, a, b, c, points);
    f[1] = NewFace(kLineTetra, a, d, b, points);
    f[2] = NewFace(kLineTetra, a, c, d, points);
    f[3] = NewFace(kLineTetra, b, d, c, points);
  } catch (...) {
    for (auto *x : f) delete x;
    throw;
  }
  static int const link[4][3] = {{1, 3, 2}, {2, 3, 0}, {0, 3, 1}, {1, 2, 0}};
  for (int k = 0; k < 4; k++)
    for (int e = 0; e < 3; e++) f[k]->nbr[e] = f[link[k][e]];
  PlaceEach(f, 4, [this](brCHullFace *x, size_t k) { Place(x, static_cast<int>(k)); });
  Assign();
}

void brCHull::Assign() {
  int n = points.Size();
  best.Resize(n);
  owner.Resize(n);
  farHeight = 0.0;
  farPnt = -1;
  for (int i = 0; i < n; i++) {
    best[i] = -kInf;
    owner[i] = -1;
    for (int s = 0; s < facets.Size(); s++) {
      brCHullFace *f = facets[s];
      if (!f) continue;
      double h = Height(f, points[i]);
      if (h >= hullTol && h >= best[i]) {
        best[i] = h;
        owner[i] = s;
      }
    }
    if (owner[i] >= 0 && best[i] >= farHeight) {
      farHeight = best[i];
      farPnt = i;
    }
  }
}

int brCHull::Step() {
  if (failed || farPnt < 0) return 0;
  try {
    if (kind == 2) return Step2D();
    if (kind == 3) return Step3D();
  } catch (std::bad_alloc const &) {
    ListNoMemory();
  }
  return 0;
}

void brCHull::SpreadMark(brCHullFace *t, std::vector<brCHullFace *> *next) {
  // Coplanar neighbours share the mark, depth first: a neighbour's own region is marked before
  // the next neighbour is looked at, which fixes the order of the next list. The walk keeps its
  // own stack of (facet, neighbour to look at) because a flat region may be large.
  std::vector<std::pair<brCHullFace *, int>> stack{{t, 0}};
  while (!stack.empty()) {
    brCHullFace *f = stack.back().first;
    int k = stack.back().second;
    if (k == 3) {
      stack.pop_back();
      continue;
    }
    stack.back().second = k + 1;
    brCHullFace *r = f->nbr[k];
    if (!r || r->mark != 0 || r->slot < 0) continue;
    if (f->nrm.Length2() == 0.0 || r->nrm.Length2() == 0.0) continue;
    if (std::fabs(f->nrm * r->nrm - 1.0) > tol) continue;
    r->mark = f->mark;
    if (r->mark == 2 && next) next->push_back(r);
    stack.push_back({r, 0});
  }
}

bool brCHull::IsDegenerate() {
  if (plane.Length2() != 0.0) return false;
  farPnt = -1;
  return true;
}

// Closes the new facets into a cone around the point: facets that share a side are linked
// across it, and every side must end up linked exactly once.
bool brCHull::LinkCone(std::vector<brCHullFace *> const &fresh) {
  bool ok = true;
  for (size_t i = 0; ok && i < fresh.size(); i++)
    for (size_t j = 0; ok && j < fresh.size(); j++) {
      if (i == j) continue;
      brCHullFace *a = fresh[i], *b = fresh[j];
      auto join = [&](int ea, int eb) {
        if (!a->nbr[ea] && !b->nbr[eb]) {
          a->nbr[ea] = b;
          b->nbr[eb] = a;
        } else if (a->nbr[ea] != b || b->nbr[eb] != a) {
          ok = false;
        }
      };
      if (a->c[1] == b->c[2]) join(0, 2);
      if (ok && a->c[2] == b->c[1]) join(2, 0);
    }
  for (brCHullFace *f : fresh)
    if (!f->nbr[0] || !f->nbr[2]) ok = false;
  return ok;
}

int brCHull::Step3D() {
  int P = farPnt;
  brVector const &p = points[P];
  brCHullFace *F = facets[owner[P]];
  std::vector<brCHullFace *> cur{F}, next, fresh;
  struct Swap {
    brCHullFace *u;
    int k;
    brCHullFace *was;
  };
  std::vector<Swap> swaps;
  F->mark = 2;
  SpreadMark(F, &next);
  auto undo = [&]() {
    for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) it->u->nbr[it->k] = it->was;
    for (brCHullFace *f : fresh) delete f;
    for (int s = 0; s < facets.Size(); s++)
      if (facets[s]) facets[s]->mark = 0;
  };
  try {
    for (brCHullFace *f : next) cur.push_back(f);
    next.clear();
    while (!cur.empty()) {
      for (brCHullFace *t : cur)
        for (int k = 0; k < 3; k++) {
          brCHullFace *u = t->nbr[k];
          if (!u || u->slot < 0 || u->mark == 2) continue;
          bool hidden = u->mark == 1 || Height(u, p) < -tol;
          if (hidden) {
            brCHullFace *h = NewFace(kLineHorizon, P, t->c[k], t->c[(k + 1) % 3], points);
            Keep(fresh, h);
            h->nbr[1] = u;
            for (int e = 0; e < 3; e++)
              if (u->nbr[e] == t) {
                swaps.push_back({u, e, t});
                u->nbr[e] = h;
              }
            u->mark = 1;
          } else {
            u->mark = 2;
            next.push_back(u);
          }
          SpreadMark(u, &next);
        }
      cur.swap(next);
      next.clear();
    }
  } catch (...) {
    undo();
    throw;
  }
  if (fresh.size() < 3 || !LinkCone(fresh)) {
    brBVLog("convex hull failure\n");
    undo();
    failed = true;
    return 0;
  }
  size_t next_new = 0;
  int old = facets.Size();
  for (int s = 0; s < old; s++) {
    brCHullFace *f = facets[s];
    if (f && f->mark == 2) {
      delete f;
      facets[s] = nullptr;
      f = nullptr;
    } else if (f) {
      f->mark = 0;
    }
    if (!f && next_new < fresh.size()) Place(fresh[next_new++], s);
  }
  PlaceEach(fresh.data() + next_new, fresh.size() - next_new,
            [this](brCHullFace *x, size_t) { Place(x, facets.Size()); });
  Reassign(fresh.data(), static_cast<int>(fresh.size()));
  return 1;
}

int brCHull::Step2D() {
  int P = farPnt;
  brVector const &p = points[P];
  brCHullFace *F = facets[owner[P]];
  auto visible = [&](brCHullFace *f) { return Height(f, p) >= -tol; };
  std::vector<brCHullFace *> vis{F};
  brCHullFace *back = F, *fwd = F;
  bool goBack = true, goFwd = true;
  while (goBack || goFwd) {
    if (goBack) {
      brCHullFace *b = back->nbr[0];
      if (b == fwd || std::find(vis.begin(), vis.end(), b) != vis.end()) {
        goBack = goFwd = false;  // the walk closed the ring: every edge sees the point
        break;
      }
      if (visible(b)) {
        vis.push_back(b);
        back = b;
      } else {
        goBack = false;
      }
    }
    if (goFwd) {
      brCHullFace *f = fwd->nbr[1];
      if (f == back || std::find(vis.begin(), vis.end(), f) != vis.end()) break;
      if (visible(f)) {
        vis.push_back(f);
        fwd = f;
      } else {
        goFwd = false;
      }
    }
  }
  brCHullFace *prev = back->nbr[0], *after = fwd->nbr[1];
  if (visible(prev) || visible(after) || prev == fwd || after == back) {
    // No hidden edge is left on some side: the point does not see a chain of the polygon.
    brBVLog("convex hull failure\n");
    failed = true;
    return 0;
  }
  brCHullFace *h = NewFace(kLineFlatStep, back->c[0], P, points, plane), *l = nullptr;
  try {
    l = NewFace(kLineFlatStep, P, fwd->c[1], points, plane);
  } catch (...) {
    delete h;
    throw;
  }
  std::vector<int> slots;
  try {
    slots.reserve(vis.size());
  } catch (...) {
    delete h;
    delete l;
    throw;
  }
  prev->nbr[1] = h;
  h->nbr[0] = prev;
  h->nbr[1] = l;
  l->nbr[0] = h;
  l->nbr[1] = after;
  after->nbr[0] = l;
  for (brCHullFace *f : vis) {
    slots.push_back(f->slot);
    facets[f->slot] = nullptr;
    delete f;
  }
  std::sort(slots.begin(), slots.end());
  Place(h, slots[0]);
  Place(l, slots.size() > 1 ? slots[1] : facets.Size());
  brCHullFace *fresh[2] = {h, l};
  Reassign(fresh, 2);
  return 1;
}

void brCHull::Reassign(brCHullFace **fresh, int count) {
  for (int i = 0; i < count; i++) fresh[i]->mark = 3;
  farHeight = 0.0;
  farPnt = -1;
  int n = points.Size();
  for (int i = 0; i < n; i++) {
    int s = owner[i];
    if (s < 0) continue;
    brCHullFace *f = facets[s];
    if (!f || f->mark == 3) {
      owner[i] = -1;
      best[i] = -kInf;
      for (int k = 0; k < count; k++) {
        brCHullFace *g = fresh[k];
        if (g->nrm.Length2() == 0.0) continue;
        double h = Height(g, points[i]);
        if (h >= hullTol && h >= best[i]) {
          best[i] = h;
          owner[i] = g->slot;
        }
      }
    }
    if (owner[i] >= 0 && best[i] >= farHeight) {
      farHeight = best[i];
      farPnt = i;
    }
  }
  for (int i = 0; i < count; i++) fresh[i]->mark = 0;
}

void brCHull::ExtremePair(brVector &a, brVector &b) const {
  int n = points.Size();
  int i = 1;
  while (i < n && (points[i] - points[0]).IsZero(tol)) i++;
  if (i >= n) {
    a = b = points[0];
    return;
  }
  brVector d = points[i] - points[0];
  double lo = kInf, hi = -kInf;
  for (int k = 0; k < n; k++) {
    double v = d * points[k];
    if (v < lo) {
      lo = v;
      a = points[k];
    }
    if (v > hi) {
      hi = v;
      b = points[k];
    }
  }
}

void brCHull::Triangulate() {
  kind = 3;
  brCHullFace *r = nullptr;
  for (int s = 0; s < facets.Size() && !r; s++) r = facets[s];
  if (!r) return;
  std::vector<brCHullFace *> tris;
  try {
    int a = r->c[0];
    // The ring has at most as many edges as there are slots; a broken ring stops there.
    int guard = facets.Size();
    for (brCHullFace *e = r->nbr[1]; e && e != r && guard-- > 0; e = e->nbr[1])
      Keep(tris, NewFace(kLineTriangulate, a, e->c[0], e->c[1], points));
  } catch (...) {
    for (auto *t : tris) delete t;
    try {
      throw;
    } catch (std::bad_alloc const &) {
      ListNoMemory();
    }
  }
  for (int s = 0; s < facets.Size(); s++) delete facets[s];
  facets.Clear();
  PlaceEach(tris.data(), tris.size(), [this](brCHullFace *x, size_t k) { Place(x, static_cast<int>(k)); });
}

void brCHull::FitBox(brBoxFit &out) {
  double tol2 = E::Dist2();
  if (kind == 1) {
    brVector a, b;
    ExtremePair(a, b);
    out.centre = (a + b) / 2.0;
    brVector d = a - b;
    out.axis[0] = d.Length2() <= tol2 ? brVector() : d / d.Length();
    out.axis[1] = out.axis[2] = brVector();
    out.half[0] = d.Length() / 2.0;
    out.half[1] = out.half[2] = 0.0;
    return;
  }
  if (kind == 2) Triangulate();
  brBoxMoments mom;
  for (int s = 0; s < facets.Size(); s++) {
    brCHullFace *f = facets[s];
    if (!f || f->area == 0.0) continue;
    mom.Add(points[f->c[0]], points[f->c[1]], points[f->c[2]], f->area);
  }
  brVector e[3];
  if (mom.Axes(e)) {
    brArray<brVector> const &pts = input.Size() ? input : points;
    double lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
    for (int i = 0; i < pts.Size(); i++)
      for (int j = 0; j < 3; j++) {
        double v = e[j] * pts[i];
        lo[j] = std::fmin(lo[j], v);
        hi[j] = std::fmax(hi[j], v);
      }
    double vol = (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
    if (vol < ext.Volume()) {
      brBoxFromExtents(e, lo, hi, out);
      return;
    }
  }
  brVector const axes[3] = {brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1)};
  brBoxFromExtents(axes, ext.lo, ext.hi, out);
}

void brBoxMoments::Add(brVector const &a, brVector const &b, brVector const &c, double A) {
  brVector m = (a + b + c) / 3.0;
  sum += A * m;
  T += A;
  double mv[3] = {m.X(), m.Y(), m.Z()}, av[3] = {a.X(), a.Y(), a.Z()}, bv[3] = {b.X(), b.Y(), b.Z()},
         cv[3] = {c.X(), c.Y(), c.Z()};
  for (int j = 0; j < 3; j++)
    for (int k = j; k < 3; k++) C[j][k] += A * (9 * mv[j] * mv[k] + av[j] * av[k] + bv[j] * bv[k] + cv[j] * cv[k]);
}

bool brBoxMoments::Axes(brVector e[3]) const {
  if (T == 0.0) return false;
  brVector mu = sum / T;
  double muv[3] = {mu.X(), mu.Y(), mu.Z()};
  brMatrix cov;
  for (int j = 0; j < 3; j++)
    for (int k = j; k < 3; k++) {
      double v = C[j][k] / 12.0 - T * muv[j] * muv[k];
      cov.M_(j, k) = v;
      cov.M_(k, j) = v;
    }
  cov.Eigen(&e[0], &e[1], &e[2], nullptr, nullptr, nullptr);
  if (e[2].IsZero(E::Dist())) e[2] = (e[0] % e[1]).Unit(E::Dist());
  return true;
}

void brBoxFromExtents(brVector const e[3], double const lo[3], double const hi[3], brBoxFit &out) {
  brVector axes[3] = {e[0], e[1], e[2]};
  double size[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  brMatrix frame(brVector(), e[0], e[1], e[2], E::Dist(), E::Prm(), 0);
  out.centre = brTransPnt(brVector((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2), frame);
  auto order = [&](int i, int j) {
    if (size[i] < size[j]) {
      std::swap(size[i], size[j]);
      std::swap(axes[i], axes[j]);
    }
  };
  order(0, 1);
  order(0, 2);
  order(1, 2);
  for (int j = 0; j < 3; j++) {
    out.axis[j] = axes[j];
    out.half[j] = size[j] / 2.0;
  }
}

// --- fits ---

void brFitBox(brArray<brVector> const &pts, brBoxFit &out) {
  brCHull hull(pts);
  while (hull.Step()) {
  }
  hull.FitBox(out);
}

void brFitRSS(brArray<brVector> const &pts, brRSSFit &out, brBoxFit const *box) {
  brBoxFit own;
  if (!box) {
    brFitBox(pts, own);
    box = &own;
  }
  out.centre = box->centre;
  out.axis[0] = box->axis[0];
  out.axis[1] = box->axis[1];
  out.half[0] = box->half[0];
  out.half[1] = box->half[1];
  out.radius = box->half[2];
  if (out.radius > 0.001 && out.radius > 0.1 * box->half[0]) {
    out.half[0] = std::fmax(box->half[0] - out.radius, 0.01);
    out.half[1] = std::fmax(box->half[1] - out.radius, 0.01);
    brGrowRSS(pts, out);
  }
}

void brGrowRSS(brArray<brVector> const &pts, brRSSFit &fit) {
  double r2 = fit.radius * fit.radius, tol = E::Dist();
  brVector L0 = fit.half[0] * fit.axis[0], L1 = fit.half[1] * fit.axis[1];
  brVector q[4] = {fit.centre + L0 - L1, fit.centre + L0 + L1, fit.centre - L0 + L1,
                   fit.centre - L0 - L1};
  brVorPlgn rect;
  rect.SetMovable(q);
  int n = pts.Size();
  std::vector<double> d;
  std::vector<int> code;
  try {
    d.resize(static_cast<size_t>(n));
    code.resize(static_cast<size_t>(n));
  } catch (std::bad_alloc const &) {
    ListNoMemory();
  }
  int outside = 0, far = -1;
  double farD = -kInf;
  brVector farQ;
  for (int i = 0; i < n; i++) {
    int c = -1;
    brVector cl;
    d[i] = rect.PntDist2(pts[i], &c, &cl);
    if (d[i] - r2 > tol) {
      code[i] = c;
      outside++;
    } else {
      code[i] = -1;
    }
    if (d[i] >= farD) {
      farD = d[i];
      far = i;
      farQ = cl;
    }
  }
  // Each pass brings the farthest point to the radius; a pass that cannot move anything ends
  // the growth, and so does a generous bound on the passes.
  long passes = 4L * n + 64;
  while (outside > 0 && far >= 0 && passes-- > 0) {
    int k = code[far];
    brVector const &p = pts[far];
    brVector x = rect.UnitPlane(p);
    brVector g = x - farQ;
    double h2 = (x - p).Length2(), gl = g.Length();
    double s = r2 - h2 > tol ? std::sqrt(r2 - h2) : 0.0;
    if (k <= 0 || gl <= 0.0 || gl <= s) {
      // Nothing in the plane to move towards: the point cannot be brought in.
      code[far] = -1;
      outside--;
    } else {
      g = g * ((gl - s) / gl);
      if (k & 1)
        rect.MoveCorner((k - 1) / 2, g);
      else
        rect.MoveEdge((k - 2) / 2, g);
      int reach = (k & 1) ? 2 : 1;
      for (int i = 0; i < n; i++) {
        if (code[i] < 0) continue;
        int diff = ((code[i] - k) % 8 + 8) % 8;
        if (diff > 4) diff -= 8;
        if (std::abs(diff) > reach) continue;
        int c = -1;
        d[i] = rect.PntDist2(pts[i], &c, nullptr);
        if (d[i] - r2 > tol) {
          code[i] = c;
        } else {
          code[i] = -1;
          outside--;
        }
      }
    }
    far = -1;
    farD = -kInf;
    for (int i = 0; i < n; i++)
      if (code[i] >= 0 && d[i] >= farD) {
        farD = d[i];
        far = i;
      }
    if (far >= 0) {
      int c = code[far];
      rect.PntDist2(pts[far], &c, &farQ);
    }
  }
  fit.centre = (q[0] + q[1] + q[2] + q[3]) / 4.0;
  fit.half[0] = (q[0] - q[3]).Length() / 2.0;
  fit.half[1] = (q[1] - q[0]).Length() / 2.0;
}

void brBitSet::ClearAll() {
  for (int i = 0; i < bytes.Size(); i++) bytes[i] = 0;
}
