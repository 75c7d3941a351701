// The planar work shell of the level-1 triangulation: vertices at parameter positions
// (u, v, 0), edges inserted with crossing tests, holes joined to their face and faces split
// into triangles. Every edit goes through the world's basic operations.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "brBasic.h"
#include "brBox.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfLib0.h"
#include "brSfTess.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

using brSfTess::Bas;
using brSfTess::Pos;
unsigned TessMark(brMemory const *e) { return brSfTess::Mark(e); }
void SetTessMark(brMemory *e, unsigned v) { brSfTess::SetMark(e, v); }

brFace *FaceOfHf(brHalf const *h) { return h && h->HfLp() ? h->HfLp()->LpFc() : nullptr; }

double WorkSign(brShell const *s) { return s && TessMark(s) ? -1.0 : 1.0; }

double Cross2(brVector const &p, brVector const &q) { return p.X() * q.Y() - q.X() * p.Y(); }
double Dot2(brVector const &p, brVector const &q) { return p.X() * q.X() + p.Y() * q.Y(); }

brVector UnitDir(brVector const &from, brVector const &to) {
  brVector d = to - from;
  if (brGeomEps::Cur().IsZero2(d.Length2(), brGeomEps::Dist())) return brVector();
  return d / std::sqrt(d.Length2());
}

void Bands(double *tol1, double *tol2) {
  double tp = brGeomEps::Prm();
  *tol1 = std::min(1000.0 * tp, 0.01);
  *tol2 = std::min(1000000.0 * tp, 0.01);
}

// The outgoing half-edges of a vertex, bounded so that a damaged fan cannot circle for ever.
template <class Fn> void EachOut(brVertex const *v, Fn fn) {
  brHalf *h0 = v->VxHf(), *h = h0;
  for (long guard = 0; h && guard < 1000000; guard++) {
    if (!fn(h)) return;
    brHalf *m = h->MateHf();
    if (!m) return;
    h = m->NextHf();
    if (h == h0) return;
  }
}

// The number of half-edges of a loop, counted no further than past the cap.
// The number of half-edges in a vertex's fan, counted no further than the cap.
int FanSize(brVertex const *v, int cap) {
  int k = 0;
  EachOut(v, [&](brHalf *) { return ++k < cap; });
  return k;
}

int HalfCount(brLoop const *l, int cap) {
  int n = 0;
  brHalf *h0 = l->LpHf(), *h = h0;
  if (!h) return 0;
  do {
    n++;
    h = h->NextHf();
  } while (h && h != h0 && n <= cap);
  return n;
}

// Whether the point lies on the segment a-b (within the distance tolerance).
bool OnSeg(brVector const &p, brVector const &a, brVector const &b) {
  double dt = brGeomEps::Dist();
  brVector d = b - a;
  double l2 = Dot2(d, d);
  double t = l2 > 0.0 ? Dot2(p - a, d) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  brVector q = a + d * t - p;
  return Dot2(q, q) <= dt * dt;
}

// Whether segment P-Q conflicts with segment J-K.
bool Conflict(brVector const &P, brVector const &Q, brVector const &J, brVector const &K) {
  double dt = brGeomEps::Dist();
  brVector s = Q - P, e = K - J;
  double den = Cross2(s, e);
  double ls = std::sqrt(Dot2(s, s)), le = std::sqrt(Dot2(e, e));
  // Lines whose directions agree within the parameter tolerance (or an edge shorter than the
  // tolerance) count as parallel, as the line crossing counts them: they touch when the
  // edge's middle lies on the new edge's line, and then any end on the other segment is a
  // conflict. A crossing point computed from so small an angle would lie anywhere.
  if (le <= dt || std::fabs(den) <= std::max(brGeomEps::Prm() * ls * le, dt * dt)) {
    brVector mid = (J + K) * 0.5, w = mid - P;
    double off = Cross2(s, w) / ls;
    if (std::fabs(off) > dt) return false;
    return OnSeg(J, P, Q) || OnSeg(K, P, Q) || OnSeg(P, J, K) || OnSeg(Q, J, K);
  }
  brVector w = J - P;
  double t1 = Cross2(w, e) / den, t2 = Cross2(w, s) / den;
  brVector d = P + s * t1;
  auto at = [&](brVector const &x) { brVector q = d - x; return Dot2(q, q) <= dt * dt; };
  if ((t1 < 0.0 && !at(P)) || (t1 > 1.0 && !at(Q)) || (t2 < 0.0 && !at(J)) || (t2 > 1.0 && !at(K))) return false;
  return true;
}

// A corner as the candidate search sees it: positions with v scaled, the unit directions along
// its two edges, its grid cell and the box side its hole faces.
struct CandCorner {
  brVector PV, B, C;
  double vs, dt;
  bool flat;
  unsigned side;
  int mode, k0, col0, row0;

  CandCorner(brHalf *h, int const *cell, double vScale, int candMode) : vs(vScale), mode(candMode) {
    dt = brGeomEps::Dist();
    PV = Scaled(h->HfVx());
    B = UnitDir(PV, Scaled(h->PrevHf()->HfVx()));
    C = UnitDir(PV, Scaled(h->NextHf()->HfVx()));
    flat = B.IsZero(dt) || C.IsZero(dt);
    side = TessMark(h);
    k0 = cell[0];
    col0 = cell[1];
    row0 = cell[2];
  }
  brVector Scaled(brVertex const *x) const {
    brVector p = Pos(x);
    return brVector(p.X(), p.Y() * vs, 0.0);
  }
  // Whether O (its cell entry given in candidate modes 0 and 1) is a candidate, and its weight:
  // the squared distance, grown the farther O lies off the corner's bisector, prohibitive along
  // an edge.
  bool Weigh(brVertex const *O, int const *cell, double *wt) const {
    return WeighAt(Pos(O), cell, std::numeric_limits<double>::infinity(), wt) == 1;
  }
  // The same for a vertex at raw position p: 1 with its weight, 0 when it is no candidate, 2
  // when it weighs more than cap (its squared distance already does: the factor is at least 1).
  int WeighAt(brVector const &p, int const *cell, double cap, double *wt) const {
    if (mode <= 1) {
      int k = cell[0], col = cell[1], row = cell[2];
      bool ok;
      if (k0 >= 0 && k >= 0)
        ok = col >= col0 - 1 && col <= col0 + 1 && row >= row0 - 1 && row <= row0 + 1;
      else if (k0 >= 0)
        ok = col >= col0 - 1 && col <= col0 && row >= row0 - 1 && row <= row0;
      else if (k >= 0)
        ok = col >= col0 && col <= col0 + 1 && row >= row0 && row <= row0 + 1;
      else
        ok = col == col0 && row == row0;
      if (!ok) return 0;
    }
    brVector PO(p.X(), p.Y() * vs, 0.0);
    if (mode == 0 && ((side == 1 && PO.X() > PV.X() + dt) || (side == 2 && PO.X() < PV.X() - dt) ||
                      (side == 3 && PO.Y() > PV.Y() + dt) || (side == 4 && PO.Y() < PV.Y() - dt)))
      return 0;
    brVector D = PO - PV;
    double Wd = D.Length2();
    if (Wd > cap) return 2;
    double d2 = brGeomEps::Dist2(), limit = 1000.0 * brGeomEps::Prm();
    if (Wd <= d2) {
      *wt = 1000000.0;
    } else if (flat) {
      *wt = Wd;
    } else {
      brVector u = D / std::sqrt(Wd);
      double a = (1.0 - u * B) / 2.0, b = (1.0 - u * C) / 2.0;
      *wt = a <= limit || b <= limit ? Wd * 1000000.0 : Wd * std::max(a, b) / std::min(a, b);
    }
    return 1;
  }
  // A floor under the weight of every vertex in the box [x0, x1] x [y0, y1] (scaled positions):
  // its squared distance, the factor being at least 1. (A tighter floor from the factor's least
  // value over the box's directions costs more than it saves: next to a vertex in line with an
  // edge, most directions stay open across the face.)
  double Floor(double x0, double x1, double y0, double y1) const {
    double dx = std::max({x0 - PV.X(), PV.X() - x1, 0.0}), dy = std::max({y0 - PV.Y(), PV.Y() - y1, 0.0});
    double d2 = dx * dx + dy * dy;
    return d2 <= brGeomEps::Dist2() ? 0.0 : d2;
  }
};

}  // namespace

// A uniform grid of cells over the work shell's box, each cell listing the edges whose box
// meets it, and the shell's isolated vertices: the crossing tests of an edge look at the
// edges near it instead of every edge of the face.
struct brSfLib1::EdIndex {
  double x0 = 0.0, y0 = 0.0, side = 1.0, pad = 0.0;
  int nx = 1, ny = 1;
  std::vector<std::vector<brEdge *>> cells;
  std::vector<std::vector<brEdge *>> fixedCells;  // the edges the joins fixed, again by cell
  // A half-edge with what the candidate search weighs it by: its start vertex's position and
  // grid cell, which stay while the index lives (a pinch repair builds the index again).
  struct HalfAt {
    brHalf *h;
    double x, y;
    int cell[3];
  };
  std::vector<std::vector<HalfAt>> halves;  // by the position of their start vertex
  std::vector<brVertex *> isolated;
  // The vertices whose fan may hold a single half (isolated, or at the tip of a spike): only
  // these; an edge added at any other vertex leaves it at least two.
  std::vector<brVertex *> low;
  std::vector<brVertex *> nbrs, lightest;  // the candidate search's scratch
  std::vector<brHalf *> tied, walkers;
  std::vector<brVertex *> candNbrs, cands, sorted;  // the full candidate list's scratch
  // By vertex id, the most half-edges a vertex's fan was seen to hold: fans only grow while
  // faces are split, so it never exceeds the fan.
  std::vector<int> fanSeen;
  std::vector<double> candWts;
  std::vector<char> hit, stopped;
  // The loops a search may take with their places in its list, sorted by loop; a loop taken
  // out keeps its entry with place -1 (its pointer no longer read).
  std::vector<std::pair<brLoop *, int>> pick;
  brLoop *first = nullptr;
  // The cells that hold the picked loops' vertices: the whole grid until a search goes far
  // enough to make walking the loops worth it.
  int pc0 = 0, pc1 = 0, pr0 = 0, pr1 = 0;
  bool reached = false;
  bool anyFixed = false;

  // Of the tied half-edges, the first in the walk of the loops (by their places in the list,
  // all in the first loop without it); null when that takes too long to tell. Each tied half
  // walks on to the next tied one or the loop's start: all but the first are reached, unless
  // the walk from the start meets the first one before.
  brHalf *FirstTied(brLoop *const *loops) {
    int li = std::numeric_limits<int>::max();
    if (loops)
      for (brHalf *g : tied) li = std::min(li, PickPlace(g->HfLp()));
    brLoop *l = loops ? (li >= 0 && li < std::numeric_limits<int>::max() ? loops[li] : nullptr) : first;
    if (!l || !l->LpHf()) return nullptr;
    walkers.clear();
    for (brHalf *g : tied)
      if (g->HfLp() == l) walkers.push_back(g);
    size_t n = walkers.size();
    if (n == 0 || n > 16) return nullptr;
    if (n == 1) return walkers[0];
    tied.assign(walkers.begin(), walkers.end());
    hit.assign(n, 0);
    stopped.assign(n, 0);
    auto place = [&](brHalf *x) -> size_t { return static_cast<size_t>(std::find(tied.begin(), tied.end(), x) - tied.begin()); };
    brHalf *S = l->LpHf(), *s = S;
    size_t hits = 0, live = n;
    for (long guard = 0; guard < 100000000L && (s || live > 0); guard++) {
      if (s) {
        if (size_t j = place(s); j < n) return tied[j];
        s = s->NextHf();
        if (s == S) s = nullptr;
      }
      for (size_t i = 0; i < n; i++) {
        if (stopped[i]) continue;
        brHalf *x = walkers[i]->NextHf();
        size_t j = x && x != S ? place(x) : n;
        if (!x || x == S || j < n) {
          stopped[i] = 1;
          live--;
          if (j < n && !hit[j]) {
            hit[j] = 1;
            if (++hits == n - 1)
              for (size_t m = 0; m < n; m++)
                if (!hit[m]) return tied[m];
          }
          continue;
        }
        walkers[i] = x;
      }
    }
    return nullptr;
  }

  // The place of loop l in the search's list, -1 when not picked.
  int PickPlace(brLoop *l) const {
    auto it = std::lower_bound(pick.begin(), pick.end(), std::make_pair(l, std::numeric_limits<int>::min()));
    return it != pick.end() && it->first == l ? it->second : -1;
  }

  // Empty again, every list keeping what it took.
  void Reset() {
    for (auto &c : cells) c.clear();
    for (auto &c : fixedCells) c.clear();
    for (auto &c : halves) c.clear();
    isolated.clear();
    low.clear();
    fanSeen.clear();
    pick.clear();
    first = nullptr;
    pc0 = pc1 = pr0 = pr1 = 0;
    reached = anyFixed = false;
  }

  // The cells of the picked loops' box; a walk longer than the cells it could spare is given
  // up and the searches keep the whole grid.
  void Reach() {
    reached = true;
    bool any = false;
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    long steps = 0, most = std::max(256L, static_cast<long>(nx) * ny / 4);
    for (auto const &pl : pick) {
      if (pl.second < 0) continue;
      brHalf *h0 = pl.first->LpHf(), *h = h0;
      if (!h) continue;
      do {
        if (++steps > most) return;
        // A merge of coincident vertices may move one by the pad.
        brVector p = Pos(h->HfVx());
        int a0 = Col(p.X() - pad), a1 = Col(p.X() + pad), b0 = Row(p.Y() - pad), b1 = Row(p.Y() + pad);
        c0 = any ? std::min(c0, a0) : a0;
        c1 = any ? std::max(c1, a1) : a1;
        r0 = any ? std::min(r0, b0) : b0;
        r1 = any ? std::max(r1, b1) : b1;
        any = true;
        h = h->NextHf();
      } while (h && h != h0);
    }
    if (any) pc0 = c0, pc1 = c1, pr0 = r0, pr1 = r1;
  }

  void AddHalf(brHalf *h, int const *cell) {
    if (!h || !h->HfVx()) return;
    brVector p = Pos(h->HfVx());
    halves[static_cast<size_t>(Row(p.Y()) * nx + Col(p.X()))].push_back({h, p.X(), p.Y(), {cell[0], cell[1], cell[2]}});
  }

  // h out of its cell's list (if there).
  void DropHalf(brHalf *h) {
    if (!h || !h->HfVx()) return;
    brVector p = Pos(h->HfVx());
    std::vector<HalfAt> &cell = halves[static_cast<size_t>(Row(p.Y()) * nx + Col(p.X()))];
    for (size_t i = 0; i < cell.size(); i++)
      if (cell[i].h == h) {
        cell[i] = cell.back();
        cell.pop_back();
        return;
      }
  }

  int Col(double x) const { return Clamped((x - x0) / side, nx); }
  int Row(double y) const { return Clamped((y - y0) / side, ny); }
  // floor(t) clamped to [0, n - 1], clamped before the conversion (no call of floor: the
  // searches ask for a cell at every step).
  static int Clamped(double t, int n) {
    if (!(t >= 1.0)) return 0;
    if (t >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<int>(t);
  }
  void Add(brEdge *e) { Add(e, cells); }
  void AddFixed(brEdge *e) {
    if (!anyFixed) fixedCells.resize(cells.size());
    anyFixed = true;
    Add(e, fixedCells);
  }
  void Add(brEdge *e, std::vector<std::vector<brEdge *>> &grid) {
    brVertex *J = e->LfHf() ? e->LfHf()->HfVx() : nullptr, *K = e->RtHf() ? e->RtHf()->HfVx() : nullptr;
    if (!J || !K) return;
    brVector a = Pos(J), b = Pos(K);
    // The pad keeps an edge in its cells when a merge of coincident vertices moves an end.
    int c0 = Col(std::min(a.X(), b.X()) - pad), c1 = Col(std::max(a.X(), b.X()) + pad);
    int r0 = Row(std::min(a.Y(), b.Y()) - pad), r1 = Row(std::max(a.Y(), b.Y()) + pad);
    for (int r = r0; r <= r1; r++)
      for (int c = c0; c <= c1; c++) grid[static_cast<size_t>(r * nx + c)].push_back(e);
  }
  template <class Fn> bool AnyFixed(brVector const &P, brVector const &Q, double m, Fn fn) const {
    return anyFixed && Near(fixedCells, P, Q, m, fn);
  }
  // Whether fn answers true for an edge listed in a cell within m of the segment P-Q: row by
  // row, the columns the segment crosses in the row's band widened by m, and m either side.
  template <class Fn>
  bool Near(std::vector<std::vector<brEdge *>> const &grid, brVector const &P, brVector const &Q, double m, Fn fn) const {
    double ya = std::min(P.Y(), Q.Y()), yb = std::max(P.Y(), Q.Y()), dy = Q.Y() - P.Y();
    double xa = std::min(P.X(), Q.X()), xb = std::max(P.X(), Q.X());
    double slack = m + 1e-9 * (std::fabs(xa) + std::fabs(xb) + side);
    for (int r = Row(ya - m), r1 = Row(yb + m); r <= r1; r++) {
      double lo = std::max(ya, y0 + r * side - m), hi = std::min(yb, y0 + (r + 1) * side + m);
      if (r == 0) lo = ya;
      if (r == ny - 1) hi = yb;
      if (lo > hi) continue;
      double x0r = xa, x1r = xb;
      if (dy != 0.0) {
        double s = (Q.X() - P.X()) / dy, a = P.X() + (lo - P.Y()) * s, b = P.X() + (hi - P.Y()) * s;
        x0r = std::max(xa, std::min(a, b));
        x1r = std::min(xb, std::max(a, b));
      }
      for (int c = Col(x0r - slack), c1 = Col(x1r + slack); c <= c1; c++)
        for (brEdge *e : grid[static_cast<size_t>(r * nx + c)])
          if (fn(e)) return true;
    }
    return false;
  }
  template <class Fn> bool Any(brVector const &P, brVector const &Q, double m, Fn fn) const {
    return Near(cells, P, Q, m, fn);
  }
};

void brSfLib1::IndexHalf(brHalf *h) {
  if (EdIdx && h && h->HfVx()) EdIdx->AddHalf(h, Cell(h->HfVx()));
}

void brSfLib1::IndexEdges(brShell *s, int outerOnly) {
  DropEdIndex();
  if (!s) return;
  EdIndex *ix = EdSpare ? EdSpare : new EdIndex;
  EdSpare = nullptr;
  EdIdx = ix;
  long edges = 0;
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brVector p = Pos(v);
    if (!any) {
      x0 = x1 = p.X();
      y0 = y1 = p.Y();
      any = true;
    }
    x0 = std::min(x0, p.X());
    x1 = std::max(x1, p.X());
    y0 = std::min(y0, p.Y());
    y1 = std::max(y1, p.Y());
    if (v->VxHf() && !v->VxHf()->HfEd()) ix->isolated.push_back(v);
    if (v->VxHf() && FanSize(v, 2) < 2) ix->low.push_back(v);
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) edges++;
  double w = x1 - x0, h = y1 - y0, big = std::max(w, h);
  // About two edges of a region's boundary to a cell, and no more cells than edges.
  double side = big > 0.0 ? std::sqrt(std::max(w, big * 1e-3) * std::max(h, big * 1e-3) / std::max(1.0, edges / 2.0)) : 1.0;
  ix->x0 = x0;
  ix->y0 = y0;
  ix->side = side;
  ix->pad = 2.0 * brGeomEps::Dist();
  ix->nx = std::clamp(static_cast<int>(w / side) + 1, 1, 4096);
  ix->ny = std::clamp(static_cast<int>(h / side) + 1, 1, 4096);
  ix->cells.resize(static_cast<size_t>(ix->nx) * static_cast<size_t>(ix->ny));
  ix->halves.resize(ix->cells.size());
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) ix->Add(e);
  // Only faces still to be joined or split: the others' halves are never candidates.
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    for (brLoop *l = TessMark(f) == 1 ? f->TopLp() : nullptr; l; l = l->NextLp()) {
      brHalf *h0 = l->LpHf(), *h = h0;
      if (!h || (outerOnly && l != f->OutLp())) continue;
      do {
        ix->AddHalf(h, Cell(h->HfVx()));
        h = h->NextHf();
      } while (h && h != h0);
    }
}

void brSfLib1::PickLoops(brLoop *const *loops, int nLoops) {
  if (!EdIdx) return;
  EdIdx->pick.clear();
  for (int i = 0; i < nLoops; i++)
    if (loops[i]) EdIdx->pick.emplace_back(loops[i], i);
  std::sort(EdIdx->pick.begin(), EdIdx->pick.end());
  EdIdx->first = nLoops > 0 ? loops[0] : nullptr;
  EdIndex &ix = *EdIdx;
  ix.pc0 = ix.pr0 = 0;
  ix.pc1 = ix.nx - 1;
  ix.pr1 = ix.ny - 1;
  ix.reached = false;
}

void brSfLib1::UnpickLoop(brLoop *l) {
  if (!EdIdx) return;
  auto it = std::lower_bound(EdIdx->pick.begin(), EdIdx->pick.end(), std::make_pair(l, std::numeric_limits<int>::min()));
  if (it != EdIdx->pick.end() && it->first == l) it->second = -1;
}

brVertex *brSfLib1::LightestCand(brHalf *h, brLoop *const *loops, int nLoops, int skip, int mode, int *sure) {
  *sure = 0;
  EdIndex &ix = *EdIdx;
  brVertex *V = h->HfVx();
  brLoop *skipLp = mode != 0 && skip >= 0 ? loops[skip] : nullptr;
  auto member = [&](brLoop *l) {
    if (mode == 0) return l == ix.first;
    return l != skipLp && ix.PickPlace(l) >= 0;
  };
  std::vector<brVertex *> &nbrs = ix.nbrs;
  nbrs.clear();
  EachOut(V, [&](brHalf *o) {
    if (!o->HfEd()) return false;
    if (brHalf *m = o->MateHf()) nbrs.push_back(m->HfVx());
    return true;
  });
  CandCorner k(h, Cell(V), VScale, mode);
  brVector raw = Pos(V);
  double best = 0.0, cap = std::numeric_limits<double>::infinity();  // cap: the best once there is one
  std::vector<brVertex *> &lightest = ix.lightest;  // every vertex of the least weight
  std::vector<brHalf *> &tied = ix.tied;  // their half-edges in the loops searched
  lightest.clear();
  tied.clear();
  int cc = ix.Col(raw.X()), cr = ix.Row(raw.Y());
  double const inf = std::numeric_limits<double>::infinity();
  // The halves of one cell, unless the cell is empty or every vertex in it must weigh more than
  // the best.
  auto visit = [&](int r, int c) {
    std::vector<EdIndex::HalfAt> &cell = ix.halves[static_cast<size_t>(r * ix.nx + c)];
    if (cell.empty()) return;
    if (!lightest.empty()) {
      double cx = ix.x0 + c * ix.side, cy = ix.y0 + r * ix.side;
      if (k.Floor(cx - ix.pad, cx + ix.side + ix.pad, (cy - ix.pad) * VScale, (cy + ix.side + ix.pad) * VScale) > best)
        return;
    }
    for (size_t gi = 0; gi < cell.size(); gi++) {
      // The weight first, from what the index keeps: a half heavier than the best is
      // passed over without reading it.
      double wt;
      if (k.WeighAt(brVector(cell[gi].x, cell[gi].y, 0.0), cell[gi].cell, cap, &wt) != 1) continue;
      if (wt > cap) continue;
      brHalf *g = cell[gi].h;
      // A half of a finished face (a triangle, or one given up) is never a candidate again.
      if (brFace *gf = FaceOfHf(g); gf && TessMark(gf) != 1) {
        cell[gi--] = cell.back();
        cell.pop_back();
        continue;
      }
      brVertex *O = g->HfVx();
      if (O == V || !member(g->HfLp()) || std::find(nbrs.begin(), nbrs.end(), O) != nbrs.end()) continue;
      if (lightest.empty() || wt < best) {
        best = cap = wt;
        lightest.assign(1, O);
        tied.assign(1, g);
      } else if (wt == best) {
        if (std::find(lightest.begin(), lightest.end(), O) == lightest.end()) lightest.push_back(O);
        if (std::find(tied.begin(), tied.end(), g) == tied.end()) tied.push_back(g);
      }
    }
  };
  // Whether every vertex in the row's band (or the column's) must weigh more than the best:
  // then so must every vertex of each of its cells.
  auto rowOut = [&](int r) {
    double cy = ix.y0 + r * ix.side;
    return !lightest.empty() && k.Floor(-inf, inf, (cy - ix.pad) * VScale, (cy + ix.side + ix.pad) * VScale) > best;
  };
  auto colOut = [&](int c) {
    double cx = ix.x0 + c * ix.side;
    return !lightest.empty() && k.Floor(cx - ix.pad, cx + ix.side + ix.pad, -inf, inf) > best;
  };
  for (int ring = 0;; ring++) {
    if (ring == 3 && !ix.reached) ix.Reach();
    int x0 = cc - ring, x1 = cc + ring, y0 = cr - ring, y1 = cr + ring;
    int c0 = std::max(x0, ix.pc0), c1 = std::min(x1, ix.pc1);
    // The ring's cells only, row by row: its whole top and bottom rows, the two ends of the
    // rows between (the inside was seen on earlier rings).
    bool left = x0 >= ix.pc0, right = x1 <= ix.pc1 && x1 != x0;
    for (int r = std::max(y0, ix.pr0), r1 = std::min(y1, ix.pr1); r <= r1; r++) {
      if (r == y0 || r == y1) {
        if (rowOut(r)) continue;
        for (int c = c0; c <= c1; c++) visit(r, c);
      } else {
        if (left && colOut(x0)) left = false;
        if (right && colOut(x1)) right = false;
        if (!left && !right) {
          r = std::max(r, y1 - 1);  // on to the bottom row
          continue;
        }
        if (left) visit(r, x0);
        if (right) visit(r, x1);
      }
    }
    // Every vertex not seen yet lies beyond the rings (less the pad a merged vertex may have
    // moved): its weight, at least its squared distance, cannot come down to the best.
    double pad = ix.pad;
    double gap = inf;
    if (x0 > ix.pc0) gap = std::min(gap, raw.X() - (ix.x0 + x0 * ix.side) - pad);
    if (x1 < ix.pc1) gap = std::min(gap, ix.x0 + (x1 + 1) * ix.side - raw.X() - pad);
    if (y0 > ix.pr0) gap = std::min(gap, (raw.Y() - (ix.y0 + y0 * ix.side) - pad) * VScale);
    if (y1 < ix.pr1) gap = std::min(gap, (ix.y0 + (y1 + 1) * ix.side - raw.Y() - pad) * VScale);
    if (gap == inf || (!lightest.empty() && gap > 0.0 && best < gap * gap)) break;
  }
  *sure = 1;
  if (lightest.size() <= 1) return lightest.empty() ? nullptr : lightest[0];
  // Of equal weights CandVxs takes the first in its walk of the loops: the first loop in the
  // list that holds one, and in it the first from the loop's start.
  if (brHalf *g = ix.FirstTied(mode == 0 ? nullptr : loops)) return g->HfVx();
  for (int li = 0; li < nLoops; li++) {
    brLoop *l = loops[li];
    if (mode == 0 && li > 0) break;
    if (!l || (mode != 0 && li == skip) || !l->LpHf()) continue;
    brHalf *g0 = l->LpHf(), *g = g0;
    do {
      if (std::find(lightest.begin(), lightest.end(), g->HfVx()) != lightest.end()) return g->HfVx();
      g = g->NextHf();
    } while (g && g != g0);
  }
  *sure = 0;
  return nullptr;
}

brEdge *brSfLib1::JoinCand(brHalf *h, brLoop *const *loops, int nLoops, int skip, int candMode, brFace *F,
                           int insMode, int relax) {
  int sure = 0;
  brVertex *first = EdIdx ? LightestCand(h, loops, nLoops, skip, candMode, &sure) : nullptr;
  if (sure && !first) return nullptr;
  if (sure)
    if (brEdge *E = InsertEdge(first, h->HfVx(), F, insMode, 1, relax)) return E;
  int cnt = 0;
  brKnot *w = nullptr;
  brVertex **cands = CandVxs(h, loops, nLoops, skip, candMode, &cnt, &w);
  brVertex **order = cands;
  // The first candidate is the lightest, tried above when the index found it. A long list is
  // put in order only as far as the tries go: mostly one of the first few takes the edge.
  int known = cnt;
  for (int i = sure ? 1 : 0; i < cnt; i++) {
    if (i == 1) order = cnt > 64 ? SortCandsHead(cands, w, cnt, 16, &known) : SortCands(cands, w, cnt);
    if (i >= known) {
      order = SortCands(cands, w, cnt);
      known = cnt;
    }
    if (brEdge *E = InsertEdge(order[i], h->HfVx(), F, insMode, 1, relax)) return E;
  }
  return nullptr;
}

void brSfLib1::DropEdIndex() {
  if (!EdIdx) return;
  // A small index is kept for the next face; a big one gives its memory back.
  if (!EdSpare && EdIdx->cells.size() <= (1u << 16)) {
    EdIdx->Reset();
    EdSpare = EdIdx;
  } else {
    delete EdIdx;
  }
  EdIdx = nullptr;
}

brSfLib1::~brSfLib1() {
  delete EdIdx;
  delete EdSpare;
}

void brSfLib1::SetVxPos(brVertex *v, brVector const &p) {
  // Made in place: the point goes to the model as it is. Once handed to MPT it is the
  // model's, refused or not.
  brPoint *q = new brPoint;
  try {
    q->SetPnt(p, 0.0);
  } catch (...) {
    delete q;
    throw;
  }
  Bas().MPT(q, brCurWorld->CurMdl());
  Bas().TPT3(v, q);
}

brEdge *brSfLib1::FindEd(brVertex *a, brVertex *b) {
  if (!a || !b || !a->VxHf() || !b->VxHf() || !a->VxHf()->HfEd() || !b->VxHf()->HfEd()) return nullptr;
  brEdge *found = nullptr;
  EachOut(a, [&](brHalf *h) {
    brHalf *m = h->MateHf();
    if (m && m->HfVx() == b) {
      found = h->HfEd();
      return false;
    }
    return true;
  });
  return found;
}

int brSfLib1::IsInCell(brVector const &p, brVector const *grid, int ll, int lr, int, int ul, int cols, int rows) {
  double inf = std::numeric_limits<double>::infinity();
  double x0 = ll % cols == 0 ? -inf : grid[ll].X(), x1 = lr % cols == cols - 1 ? inf : grid[lr].X();
  double y0 = ll / cols == 0 ? -inf : grid[ll].Y(), y1 = ul / cols == rows - 1 ? inf : grid[ul].Y();
  return p.X() >= x0 && p.X() <= x1 && p.Y() >= y0 && p.Y() <= y1 ? 1 : 0;
}

int brSfLib1::SectorCls(brVector const &T, brVector const &A, brVector const &B, brVector const &N, double tol1,
                        double tol2) {
  double s = N.Z() < 0.0 ? -1.0 : 1.0;
  double dTA = Dot2(T, A), dTB = Dot2(T, B), m = s * Cross2(T, A), v = s * Cross2(T, B);
  if (dTA > 0.0 && m >= -tol1 && m <= tol1) return 0;
  if (dTB > 0.0 && v >= -tol1 && v <= tol1) return 0;
  bool inside;
  if (m >= 0.0 && v < 0.0) {
    inside = true;
  } else if (m < 0.0 && v >= 0.0) {
    return 0;
  } else {
    double c = s * Cross2(A, B);
    if (Dot2(A, B) > 0.0 && c >= -tol1 && c <= tol1) return 0;
    inside = m >= 0.0 ? dTA > dTB : dTA < dTB;
  }
  if (!inside) return 0;
  if (dTA > 0.0 && m >= 0.0 && m <= tol2) return 2;
  if (dTB > 0.0 && v >= -tol2 && v <= 0.0) return 3;
  return 1;
}

brHalf *brSfLib1::CornerHf(brVertex *V, brVertex *W, brFace *F, int relax) {
  // The fan's half-edges in F: a short list on the stack, a longer one on the heap.
  struct Halves {
    brHalf *few[16];
    std::vector<brHalf *> many;
    size_t n = 0;
    void push_back(brHalf *h) {
      if (n < 16) {
        few[n] = h;
      } else {
        if (n == 16) many.assign(few, few + 16);
        many.push_back(h);
      }
      n++;
    }
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    brHalf *operator[](size_t i) const { return n <= 16 ? few[i] : many[i]; }
  } hs;
  EachOut(V, [&](brHalf *h) {
    brFace *f = FaceOfHf(h);
    if (!h->HfEd()) {
      if (f && TessMark(f) == 1) hs.push_back(h);
      return false;
    }
    if (f && TessMark(f) == 1 && (!F || f == F)) hs.push_back(h);
    return true;
  });
  if (hs.empty()) return nullptr;
  if (hs.size() == 1 && !hs[0]->HfEd()) return hs[0];
  double tol1, tol2;
  Bands(&tol1, &tol2);
  brVector P = Pos(V), T = UnitDir(P, Pos(W));
  double s = WorkSign(V->VxShl());
  brVector N(0.0, 0.0, s);
  brHalf *first = hs[0];
  brVector A = UnitDir(P, Pos(first->PrevHf()->HfVx()));
  if (first->PrevHf() == first->MateHf()) {
    double cTA = s * Cross2(T, A);
    if (Dot2(T, A) < 0.0) return first;
    if (cTA >= -tol1 && cTA <= tol1) return nullptr;
    if ((cTA > 0.0 && cTA <= tol2) || (cTA < 0.0 && cTA >= -tol2)) return relax ? first : nullptr;
    return first;
  }
  for (size_t i = 0; i < hs.size(); i++) {
    brHalf *h = hs[i];
    brHalf *hm = h->MateHf();
    brVector B = UnitDir(P, Pos(hm ? hm->HfVx() : h->NextHf()->HfVx()));
    int r = SectorCls(T, A, B, N, tol1, tol2);
    if (r == 1) return h;
    if (r == 2 || r == 3) return relax ? h : nullptr;
    if (i + 1 < hs.size()) {
      brHalf *next = hs[i + 1];
      if (hm && hm->NextHf() == next)
        A = B;
      else
        A = UnitDir(P, Pos(next->PrevHf()->HfVx()));
    }
  }
  return nullptr;
}

brEdge *brSfLib1::InsertEdge(brVertex *V, brVertex *W, brFace *F, int mode, int fix, int relax) {
  if (!V || !W || V == W) return nullptr;
  brVector P = Pos(V), Q = Pos(W);
  if ((V->VxPt() && W->VxPt() && V->VxPt()->PtData() == W->VxPt()->PtData()) || (Q - P).IsZero(brGeomEps::Dist()))
    return nullptr;
  brHalf *hV = CornerHf(V, W, F, relax);
  if (!hV) return nullptr;
  brHalf *hW = CornerHf(W, V, F, relax);
  if (!hW) return nullptr;
  if (!F) F = FaceOfHf(hV);
  if (FaceOfHf(hW) != F || FaceOfHf(hV) != F) return nullptr;
  if (mode >= 0) {
    double dt = brGeomEps::Dist();
    double xmin = std::min(P.X(), Q.X()) - dt, xmax = std::max(P.X(), Q.X()) + dt;
    double ymin = std::min(P.Y(), Q.Y()) - dt, ymax = std::max(P.Y(), Q.Y()) + dt;
    auto hits = [&](brEdge *e) {
      brVertex *J = e->LfHf() ? e->LfHf()->HfVx() : nullptr, *K = e->RtHf() ? e->RtHf()->HfVx() : nullptr;
      if (!J || !K) return false;
      brVector pJ = Pos(J), pK = Pos(K);
      if ((pJ.X() < xmin && pK.X() < xmin) || (pJ.X() > xmax && pK.X() > xmax) || (pJ.Y() < ymin && pK.Y() < ymin) ||
          (pJ.Y() > ymax && pK.Y() > ymax))
        return false;
      if (J == V || J == W || K == V || K == W) return false;
      return Conflict(P, Q, pJ, pK);
    };
    brLoop *outer = F->OutLp();
    bool passA = mode == 1 || (mode == 0 && hV->HfLp() != outer && hW->HfLp() != outer);
    if (EdIdx && mode >= 1) {
      // The same tests through the index: the edges of F near the new edge and F's isolated
      // vertices, each answer the one the walks below would give.
      // The edges fixed by the joins sit in the index as they are made (the list starts empty
      // with the index).
      // A crossing lies within the tolerance of both edges, in a cell that lists the edge.
      double m = 2.0 * EdIdx->pad;
      if (mode == 1 && EdIdx->AnyFixed(P, Q, m, hits)) return nullptr;
      bool crossed = EdIdx->Any(P, Q, m, [&](brEdge *e) {
        if (FaceOfHf(e->LfHf()) != F && FaceOfHf(e->RtHf()) != F) return false;
        if (mode == 1 && TessMark(e) == 2) return false;
        return hits(e);
      });
      if (crossed) return nullptr;
      for (brVertex *M : EdIdx->isolated) {
        if (M == V || M == W || !M->VxHf() || M->VxHf()->HfEd() || FaceOfHf(M->VxHf()) != F) continue;
        brVector pM = Pos(M);
        if (pM.X() >= xmin && pM.X() <= xmax && pM.Y() >= ymin && pM.Y() <= ymax && OnSeg(pM, P, Q)) return nullptr;
      }
    } else {
    if (passA) {
      for (int i = 0; i < FixEds.Size(); i++) {
        brEdge *e = FixEds[i];
        if (!e) continue;
        if (mode == 0 && FaceOfHf(e->LfHf()) != F && FaceOfHf(e->RtHf()) != F) continue;
        if (hits(e)) return nullptr;
      }
    }
    if (mode >= 1 || !passA) {
      for (brLoop *l = F->TopLp(); l; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        if (!h) continue;
        do {
          brEdge *e = h->HfEd();
          if (e) {
            unsigned m = TessMark(e);
            bool take = mode >= 2 || (mode == 1 && m != 2) || (mode == 0 && m == 1);
            if (take && hits(e)) return nullptr;
          }
          h = h->NextHf();
        } while (h && h != h0);
      }
    }
    if (mode >= 1) {
      for (brLoop *l = F->TopLp(); l; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        if (!h) continue;
        do {
          brVertex *M = h->HfVx();
          if (M != V && M != W && M->VxHf() && !M->VxHf()->HfEd()) {
            brVector pM = Pos(M);
            if (pM.X() >= xmin && pM.X() <= xmax && pM.Y() >= ymin && pM.Y() <= ymax && OnSeg(pM, P, Q)) return nullptr;
          }
          h = h->NextHf();
        } while (h && h != h0);
      }
    }
    }
  }
  brBasic &b = Bas();
  if (hV->HfLp() == hW->HfLp()) {
    b.MRKHFLP(hW);
    b.MRKHFVX(hW);
    b.MRKHFVX(hV);
    b.MEF(hW, hV);
    if (fix) {
      brLoop *L1 = hV->HfLp(), *L2 = hW->HfLp();
      FixOutLp(L1, L2);
      MovePtLps(L1->LpFc(), L2->LpFc(), L1);
    }
    MarkFcs(FaceOfHf(hV), FaceOfHf(hW));
  } else {
    // The loop that goes into the other is never the face's outer loop.
    if (hW->HfLp() == F->OutLp()) std::swap(hV, hW);
    b.MRKHFLP(hV);
    b.MRKHFLP(hW);
    b.MRKHFVX(hV);
    b.MRKHFVX(hW);
    b.MRKLP(hW->HfLp());
    b.MEKR(hV, hW);
  }
  brEdge *E = hV->PrevHf() ? hV->PrevHf()->HfEd() : nullptr;
  if (E && EdIdx) {
    EdIdx->Add(E);
    for (brHalf *x : {E->LfHf(), E->RtHf()})
      if (x && x->HfVx()) EdIdx->AddHalf(x, Cell(x->HfVx()));
  }
  if (E && mode == 1) {
    SetTessMark(E, 2);
    FixEds.Insert(E, -1);
    if (EdIdx) EdIdx->AddFixed(E);
  }
  return E;
}

brVector brSfLib1::LpAreaNrm(brLoop *l) {
  brVector sum;
  brHalf *h0 = l->LpHf(), *h = h0;
  if (!h) return sum;
  do {
    brVector a = Pos(h->HfVx()), c = Pos(h->NextHf()->HfVx());
    sum += (a % c) * 0.5;
    h = h->NextHf();
  } while (h && h != h0);
  double d2 = brGeomEps::Dist2();
  if (sum.Length2() <= d2 * d2) return brVector();
  return sum / std::sqrt(sum.Length2());
}

void brSfLib1::FixOutLp(brLoop *L1, brLoop *L2) {
  brFace *F1 = L1->LpFc(), *F2 = L2->LpFc();
  if (L1 == F1->OutLp()) return;
  double s = WorkSign(F1->FcShl());
  brVector a1 = LpAreaNrm(L1), a2 = LpAreaNrm(L2);
  if (!(a1.Z() * s >= 0.0 && a2.Z() * s < 0.0)) return;
  brBasic &b = Bas();
  brLoop *O1 = F1->OutLp();
  b.MRKLP(L1);
  b.RINGMV(L1, F1, nullptr);
  b.MRKLP(O1);
  b.RINGMV(O1, F2, nullptr);
  b.MRKLP(O1);
  b.RINGMV(O1, F2, nullptr);
}

void brSfLib1::MovePtLps(brFace *F1, brFace *F2, brLoop *L1) {
  if (!F1->TopLp() || !F1->TopLp()->NextLp()) return;
  std::vector<brVector> poly;
  brLoop *top = F2->TopLp();
  brHalf *h0 = top ? top->LpHf() : nullptr, *h = h0;
  if (!h) return;
  do {
    if (!h->HfEd()) return;
    poly.push_back(Pos(h->HfVx()));
    h = h->NextHf();
  } while (h && h != h0);
  auto inside = [&](brVector const &p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      brVector const &a = poly[i], &c = poly[j];
      if (OnSeg(p, a, c)) return false;
      if ((a.Y() > p.Y()) != (c.Y() > p.Y()) && p.X() < (c.X() - a.X()) * (p.Y() - a.Y()) / (c.Y() - a.Y()) + a.X())
        in = !in;
    }
    return in;
  };
  std::vector<brLoop *> loops;
  for (brLoop *l = L1->NextLp() ? L1->NextLp() : F1->TopLp(); l && l != L1;
       l = l->NextLp() ? l->NextLp() : F1->TopLp())
    loops.push_back(l);
  brBasic &b = Bas();
  for (brLoop *l : loops) {
    if (l == F1->OutLp() || !l->LpHf()) continue;
    if (inside(Pos(l->LpHf()->HfVx()))) {
      b.MRKLP(l);
      b.RINGMV(l, F2, nullptr);
    }
  }
}

void brSfLib1::MarkFcs(brFace *F1, brFace *F2) {
  for (brFace *f : {F1, F2}) {
    if (!f || !f->OutLp() || !f->OutLp()->LpHf()) continue;
    brHalf *h = f->OutLp()->LpHf();
    if (h->NextHf()->NextHf() == h)
      SetTessMark(f, 0);
    else
      SetTessMark(f, (f->TopLp()->NextLp() || HalfCount(f->OutLp(), 3) > 3) ? 1 : 2);
    // A finished face's half-edges are never candidates again: out of the index now, before
    // they crowd the cells the searches visit.
    if (EdIdx && TessMark(f) != 1 && !f->TopLp()->NextLp()) {
      brHalf *g = h;
      for (int k = 0; k < 4; k++, g = g->NextHf()) {
        if (k > 0 && g == h) break;
        EdIdx->DropHalf(g);
      }
    }
  }
}

brBox brSfLib1::LpBox(brLoop *l) {
  brHalf *h0 = l->LpHf(), *h = h0;
  brVector p = Pos(h->HfVx());
  brBox b(p, p, 0, brGeomEps::Dist());
  for (h = h->NextHf(); h && h != h0; h = h->NextHf()) b.AddPnt(Pos(h->HfVx()));
  return b;
}

double brSfLib1::NearSide(brLoop *l, brBox const &b) {
  double best = std::numeric_limits<double>::infinity();
  brHalf *win = nullptr, *h0 = l->LpHf(), *h = h0;
  int winSide = 0;
  if (!h) return best;
  do {
    brVector P = Pos(h->HfVx());
    double d[4] = {P.X() - b.MinPnt().X(), b.MaxPnt().X() - P.X(), P.Y() - b.MinPnt().Y(), b.MaxPnt().Y() - P.Y()};
    int side = 0;
    for (int k = 1; k < 4; k++)
      if (d[k] < d[side]) side = k;
    if (d[side] < best) {
      best = d[side];
      win = h;
      winSide = side + 1;
    }
    h = h->NextHf();
  } while (h && h != h0);
  if (win) SetTessMark(win, static_cast<unsigned>(winSide));
  return best;
}

int *brSfLib1::Cell(brVertex *v) {
  int need = 3 * (v->ElID() + 1);
  // Vertex ids can outrun the size taken at the start (cuts make vertices): grow.
  if (VxCell.Size() < need) {
    int old = VxCell.Size();
    VxCell.Resize(std::max(need, 2 * old));
    for (int i = old; i < VxCell.Size(); i++) VxCell[i] = 0;
  }
  return VxCell.Data() + 3 * v->ElID();
}

void brSfLib1::PlaceVx(brVertex *v, int src, int col, int row) {
  int *c = Cell(v);
  c[0] = src;
  c[1] = col;
  c[2] = row;
}

brVertex **brSfLib1::CandVxs(brHalf *h, brLoop *const *loops, int nLoops, int skip, int mode, int *count,
                             brKnot **weights) {
  *count = 0;
  *weights = nullptr;
  brVertex *V = h->HfVx();
  std::vector<brVertex *> ownNbrs, ownCands;
  std::vector<double> ownWts;
  std::vector<brVertex *> &nbrs = EdIdx ? EdIdx->candNbrs : ownNbrs, &cands = EdIdx ? EdIdx->cands : ownCands;
  std::vector<double> &wts = EdIdx ? EdIdx->candWts : ownWts;
  nbrs.clear();
  cands.clear();
  wts.clear();
  EachOut(V, [&](brHalf *o) {
    if (!o->HfEd()) return false;
    brHalf *m = o->MateHf();
    if (m) {
      SetTessMark(m->HfVx(), 2);
      nbrs.push_back(m->HfVx());
    }
    return true;
  });
  CandCorner k(h, Cell(V), VScale, mode);
  int lightest = -1;
  for (int li = 0; li < nLoops; li++) {
    if (mode == 0 && li > 0) break;
    if (mode != 0 && li == skip) continue;
    brLoop *l = loops[li];
    if (!l || !l->LpHf()) continue;
    brHalf *g0 = l->LpHf(), *g = g0;
    do {
      brVertex *O = g->HfVx();
      g = g->NextHf();
      if (O == V || TessMark(O)) continue;
      double wt;
      if (!k.Weigh(O, mode <= 1 ? Cell(O) : nullptr, &wt)) continue;
      if (lightest < 0 || wt < wts[static_cast<size_t>(lightest)]) lightest = static_cast<int>(cands.size());
      cands.push_back(O);
      wts.push_back(wt);
      SetTessMark(O, 1);
    } while (g && g != g0);
  }
  for (brVertex *x : nbrs) SetTessMark(x, 0);
  for (brVertex *x : cands) SetTessMark(x, 0);
  if (cands.empty()) return nullptr;
  int n = static_cast<int>(cands.size());
  // The work arrays are sized for the run, but a split can bring more candidates: grow.
  if (CandVx.Size() < 2 * n) CandVx.Resize(2 * n);
  if (CandWt.Size() < n) CandWt.Resize(n);
  for (int i = 0; i < n; i++) {
    CandVx[i] = cands[static_cast<size_t>(i)];
    CandWt[i] = brKnot(wts[static_cast<size_t>(i)], i);
  }
  if (lightest > 0) {
    std::swap(CandVx[0], CandVx[lightest]);
    double t = CandWt[0].Val();
    CandWt[0].Val_() = CandWt[lightest].Val();
    CandWt[lightest].Val_() = t;
  }
  *count = n;
  *weights = CandWt.Data();
  return CandVx.Data();
}

// Weights that differ by no more than the tolerance are equal: sort by exact value (stable),
// then order each run of equal weights by position, so that the order does not depend on the
// sort's inner workings. The positions (the weights' second members) differ, so sorting by
// value and position is the stable sort by value, without its buffer.
brVertex **brSfLib1::SortCands(brVertex **cands, brKnot *w, int count) {
  double tol = brGeomEps::Prm();
  if (tol < 0.0) tol = brGeomEps::Dist();
  // (A weight that is not a number leaves no order to sort by: the stable sort copes.)
  if (std::any_of(w, w + count, [](brKnot const &a) { return std::isnan(a.Val()); }))
    std::stable_sort(w, w + count, [](brKnot const &a, brKnot const &b) { return a.Val() < b.Val(); });
  else
    std::sort(w, w + count,
              [](brKnot const &a, brKnot const &b) { return a.Val() < b.Val() || (a.Val() == b.Val() && a.Mul() < b.Mul()); });
  for (int i = 0; i < count;) {
    int j = i + 1;
    while (j < count && w[j].Val() - w[j - 1].Val() <= tol) j++;
    if (j - i > 1) std::sort(w + i, w + j, [](brKnot const &a, brKnot const &b) { return a.Mul() < b.Mul(); });
    i = j;
  }
  int half = CandVx.Size() / 2;
  if (half < count) {
    brArray<brVertex *> grown(2 * count);
    for (int i = 0; i < count; i++) grown[i] = cands[i];
    CandVx = grown;
    cands = CandVx.Data();
    half = count;
  }
  brVertex **R = CandVx.Data() + half;
  std::vector<brVertex *> own;
  std::vector<brVertex *> &tmp = EdIdx ? EdIdx->sorted : own;
  tmp.assign(cands, cands + count);
  for (int i = 0; i < count; i++) R[i] = tmp[static_cast<size_t>(w[i].Mul())];
  return R;
}

brVertex **brSfLib1::SortCandsHead(brVertex **cands, brKnot *w, int count, int head, int *known) {
  *known = count;
  int half = CandVx.Size() / 2;
  // Without a number to order by, or with the list's room not laid out, the full sort.
  if (head < 1 || head >= count || half < count || std::any_of(w, w + count, [](brKnot const &a) { return std::isnan(a.Val()); }))
    return SortCands(cands, w, count);
  double tol = brGeomEps::Prm();
  if (tol < 0.0) tol = brGeomEps::Dist();
  auto less = [](brKnot const &a, brKnot const &b) { return a.Val() < b.Val() || (a.Val() == b.Val() && a.Mul() < b.Mul()); };
  // The head smallest first, in order; the next one is the least of the rest.
  std::nth_element(w, w + head, w + count, less);
  std::sort(w, w + head, less);
  int end = head;
  if (w[head].Val() - w[head - 1].Val() <= tol) {
    // The last run may go on past the head: only the runs before it are sure.
    end = head - 1;
    while (end > 0 && w[end].Val() - w[end - 1].Val() <= tol) end--;
    if (end == 0) return SortCands(cands, w, count);
  }
  for (int i = 0; i < end;) {
    int j = i + 1;
    while (j < end && w[j].Val() - w[j - 1].Val() <= tol) j++;
    if (j - i > 1) std::sort(w + i, w + j, [](brKnot const &a, brKnot const &b) { return a.Mul() < b.Mul(); });
    i = j;
  }
  brVertex **R = CandVx.Data() + half;
  for (int i = 0; i < end; i++) R[i] = cands[w[i].Mul()];
  *known = end;
  return R;
}

// Faces to split wait on an explicit stack, in the order the recursive split would take them.
void brSfLib1::SplitFace(brFace *F0) {
  std::vector<brFace *> todo{F0};
  brBasic &b = Bas();
  double dt = brGeomEps::Dist();
  while (!todo.empty()) {
    brFace *F = todo.back();
    todo.pop_back();
    unsigned mk = TessMark(F);
    if (mk == 0 || mk == 2 || mk == 3) continue;
    brHalf *h0 = F->OutLp()->LpHf();
    // A region that is a triangle already (its holes all left out, or no grid point inside)
    // needs no split: nothing failed.
    if (h0->NextHf()->NextHf()->NextHf() == h0 && !F->TopLp()->NextLp()) {
      SetTessMark(F, 2);
      continue;
    }
    if (h0->NextHf()->NextHf()->NextHf()->NextHf() == h0 && !F->TopLp()->NextLp()) {
      brVector P[4];
      brHalf *hs[4];
      brHalf *h = h0;
      for (int i = 0; i < 4; i++, h = h->NextHf()) {
        hs[i] = h;
        P[i] = Pos(h->HfVx());
      }
      double s = WorkSign(F->FcShl());
      int d = -1, flatAt = -1;
      for (int i = 0; i < 4; i++) {
        brVector ePrev = P[i] - P[(i + 3) % 4], eCur = P[(i + 1) % 4] - P[i];
        double c = s * Cross2(ePrev, eCur);
        if (c < 0.0) {
          d = i;
          break;
        }
        if (c <= dt) flatAt = i;
      }
      if (d < 0) d = flatAt >= 0 ? flatAt : ((P[3] - P[1]).Length2() < (P[2] - P[0]).Length2() ? 1 : 0);
      brHalf *dh = hs[d], *C = dh->NextHf()->NextHf();
      b.MRKHFLP(C);
      b.MRKHFVX(C);
      b.MRKHFVX(dh);
      b.MEF(C, dh);
      MarkFcs(FaceOfHf(dh), FaceOfHf(C));
      continue;
    }
    brLoop *top = F->TopLp();
    brHalf *start = top->LpHf(), *h = start;
    int fewest = std::numeric_limits<int>::max();
    // With no vertex left whose fan may hold a single half, the first of two ends the search.
    int least = 1;
    if (EdIdx) {
      std::vector<brVertex *> &low = EdIdx->low;
      low.erase(std::remove_if(low.begin(), low.end(), [](brVertex *v) { return FanSize(v, 2) >= 2; }), low.end());
      if (low.empty()) least = 2;
    }
    // A vertex whose fan was already seen holding at least the fewest cannot hold fewer.
    std::vector<int> *seen = EdIdx ? &EdIdx->fanSeen : nullptr;
    do {
      brVertex *x = h->HfVx();
      size_t id = static_cast<size_t>(x->ElID());
      if (seen && id >= seen->size()) seen->resize(std::max(2 * id, size_t{1024}), 0);
      if (!seen || (*seen)[id] < fewest) {
        int k = FanSize(x, fewest);
        if (seen) (*seen)[id] = std::max((*seen)[id], k);
        if (k < fewest) {
          fewest = k;
          start = h;
        }
      }
      h = h->NextHf();
    } while (h != top->LpHf() && fewest > least);
    brLoop *loops[1] = {top};
    PickLoops(loops, 1);
    brEdge *E = nullptr;
    for (int pass = 1; pass <= 2 && !E; pass++) {
      brHalf *c = start;
      do {
        brHalf *next = c->NextHf();
        E = JoinCand(c, loops, 1, -1, pass, F, 2, pass == 2 ? 1 : 0);
        if (E) break;
        c = next;
      } while (c != start);
    }
    if (E) {
      brFace *G1 = FaceOfHf(E->RtHf()), *G2 = FaceOfHf(E->LfHf());
      todo.push_back(G1);
      todo.push_back(G2);
      continue;
    }
    // Pinch repair: two corners of the loop at one position are merged into one vertex.
    bool repaired = false;
    brHalf *u0 = top->LpHf();
    brHalf *u = u0;
    do {
      brHalf *w = top->LpHf();
      do {
        if (w != u && w != u->NextHf() && w != u->PrevHf()) {
          if (w->HfVx() == u->HfVx() || TessFail) {
            TessFail = 1;
            SetTessMark(F, 3);
            repaired = true;  // nothing more to do for this face
            break;
          }
          if ((Pos(w->HfVx()) - Pos(u->HfVx())).IsZero(dt)) {
            b.MRKHFLP(u);
            b.MRKHFVX(u);
            b.MRKHFVX(w);
            b.MEF(u, w);
            brHalf *J = u->PrevHf(), *K = w->PrevHf();
            brFace *S1 = FaceOfHf(w), *S2 = FaceOfHf(u);
            b.MRKHFLP(u);
            b.MRKHFLP(w);
            b.MRKHFVX(J);
            b.MRKHFVX(K);
            b.MRKED(J->HfEd(), 0);
            b.MRKVX(J->HfVx(), 0);
            brPoint *R = J->HfVx()->VxPt();
            b.DPT3(R);
            b.MRKPT(R);
            b.KPT(R);
            b.JVKE(J, K);
            delete R;
            MarkFcs(S1, S2);
            // The edge and vertex just killed leave the index with it: built again, after the
            // marks, which tell the faces whose half-edges it lists.
            if (EdIdx) IndexEdges(F->FcShl());
            todo.push_back(S2);
            todo.push_back(S1);
            repaired = true;
            break;
          }
        }
        w = w->NextHf();
      } while (w != top->LpHf());
      if (repaired) break;
      u = u->NextHf();
    } while (u != u0);
    if (!repaired) {
      TessFail = 1;
      SetTessMark(F, 3);
    }
  }
}
