// Polyline sets: editing, distances, crossings with planes and lines, near points, chains
// and renumbering.
#include "brPolyln.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "brError.h"
#include "brGeomEps.h"
#include "brMatrix.h"
#include "brPolyDist.h"
#include "brPolygon.h"
#include "brSegLine.h"

namespace E = brGeomEps;

namespace {

constexpr char kSrc[] = "brPolyln.cpp";
constexpr int kLineIndex = 40;
constexpr int kLineConnectMem = 52;

template <class T>
brArray<T> Fresh(T const *p, int n) {
  return (p && n > 0) ? brArray<T>(p, n) : brArray<T>();
}

// Calls f(s, i, j) for every segment: consecutive non-negative entries at s and s + 1 whose
// points exist.
template <class F>
void Segments(brArray<int> const &m_idx, int np, F f) {
  for (int s = 0; s + 1 < m_idx.Size(); s++) {
    int i = m_idx[s], j = m_idx[s + 1];
    if (i >= 0 && j >= 0 && i < np && j < np) f(s, i, j);
  }
}

}  // namespace

brPolyln::brPolyln(brArray<brVector> const &p, brArray<int> const &i)
    : m_pnt(Fresh(p.Data(), p.Size())), m_idx(Fresh(i.Data(), i.Size())) {}

brPolyln::brPolyln(brVector const *p, int n, int const *i, int m)
    : m_pnt(Fresh(p, n)), m_idx(Fresh(i, m)) {}

brPolyln brPolyln::Chain(brArray<brVector> const &p) {
  brArray<int> idx(p.Size() + 1);
  for (int i = 0; i < p.Size(); i++) idx[i] = i;
  idx[p.Size()] = -1;
  return brPolyln(p, idx);
}

brPolyln brPolyln::Copy() const {
  brPolyln r;
  r.m_pnt = m_pnt.Copy();
  r.m_idx = m_idx.Copy();
  return r;
}

brPolyln &brPolyln::AddPnt(brArray<brVector> const &a) {
  if (a.Size() > 0) m_pnt.Insert(a.Data(), a.Size(), -1);
  return *this;
}

brPolyln &brPolyln::AddIdx(brArray<int> const &a) {
  if (a.Size() > 0) m_idx.Insert(a.Data(), a.Size(), -1);
  return *this;
}

brPolyln &brPolyln::SetPnt(brArray<brVector> const &a, int pos) {
  for (int j = 0; j < a.Size(); j++) m_pnt[pos + j] = a[j];
  return *this;
}

brPolyln &brPolyln::SetIdx(brArray<int> const &a, int pos) {
  for (int j = 0; j < a.Size(); j++) m_idx[pos + j] = a[j];
  return *this;
}

brPolyln &brPolyln::Add(brPolyln const &other) {
  int off = m_pnt.Size(), base = m_idx.Size();
  brArray<int> oi = other.m_idx.Copy();  // other may be this set
  AddPnt(other.m_pnt.Copy());
  AddIdx(oi);
  for (int k = base; k < m_idx.Size(); k++)
    if (m_idx[k] >= 0) m_idx[k] += off;
  return *this;
}

int brPolyln::NextLine(int pos, int &first, int &end) const {
  int n = m_idx.Size();
  int k = pos < 0 ? 0 : pos;
  while (k < n && m_idx[k] < 0) k++;
  if (k >= n) {
    first = end = n;
    return 0;
  }
  first = k;
  while (k < n && m_idx[k] >= 0) k++;
  end = k;
  return end - first;
}

brPolyln &brPolyln::Trans(brMatrix const &m) {
  for (int i = 0; i < m_pnt.Size(); i++) m_pnt[i].TransPnt(m);
  return *this;
}

double brPolyln::Dist(brVector const &p, brVector *foot, int *seg) const {
  double best = std::numeric_limits<double>::infinity();
  brVector bf;
  int bs = -1;
  Segments(m_idx, m_pnt.Size(), [&](int s, int i, int j) {
    brVector f;
    double d = SegPntDist(m_pnt[i], m_pnt[j], p, &f);
    if (d < best) {
      best = d;
      bf = f;
      bs = s;
    }
  });
  if (foot) *foot = bf;
  if (seg) *seg = bs;
  return best;
}

double brPolyln::Dist(brPolyln const &other, brVector *foot, brVector *otherFoot, int *seg,
                      int *otherSeg) const {
  double best = std::numeric_limits<double>::infinity();
  brVector bf, bg;
  int bs = -1, bo = -1;
  Segments(m_idx, m_pnt.Size(), [&](int s, int i, int j) {
    Segments(other.m_idx, other.m_pnt.Size(), [&](int t, int k, int l) {
      brVector f, g;
      double d = SegSegDist(m_pnt[i], m_pnt[j], other.m_pnt[k], other.m_pnt[l], &f, &g);
      if (d < best) {
        best = d;
        bf = f;
        bg = g;
        bs = s;
        bo = t;
      }
    });
  });
  if (foot) *foot = bf;
  if (otherFoot) *otherFoot = bg;
  if (seg) *seg = bs;
  if (otherSeg) *otherSeg = bo;
  return best;
}

brArray<brVector> brPolyln::Cross(brPolyln const &other, brArray<brVector> *otherPnt, double tol) const {
  brArray<brVector> r;
  if (otherPnt) otherPnt->Clear();
  if (tol < 0.0) tol = E::Dist();
  Segments(m_idx, m_pnt.Size(), [&](int, int i, int j) {
    Segments(other.m_idx, other.m_pnt.Size(), [&](int, int k, int l) {
      brVector f, g;
      if (SegSegDist(m_pnt[i], m_pnt[j], other.m_pnt[k], other.m_pnt[l], &f, &g) > tol) return;
      r.Insert(f, -1);
      if (otherPnt) otherPnt->Insert(g, -1);
    });
  });
  return r;
}

brArray<brVector> brPolyln::CrossPlane(brVector const &org, brVector const &nrm) const {
  brArray<brVector> r;
  double tol = E::Dist();
  // Above this rise a segment is neither along the plane nor of no length: twice the most a
  // segment within the tolerance of no length can rise along the normal, and the tolerance.
  double clear = std::max(tol, 2.0 * (std::fabs(nrm.X()) + std::fabs(nrm.Y()) + std::fabs(nrm.Z())) * tol);
  Segments(m_idx, m_pnt.Size(), [&](int, int i, int j) {
    brVector const &a = m_pnt[i], &b = m_pnt[j];
    // As a straight line meets a plane: a segment of no length, or one whose rise along the
    // normal is within the distance tolerance, runs along the plane and has no single crossing.
    brVector d = b - a;
    double den = nrm * d;
    if (!(std::fabs(den) > clear) && (!(std::fabs(den) > tol) || d.IsZero(tol))) return;
    double u = (nrm * (org - a)) / den;
    brVector x = a + u * (b - a);
    bool take = (u >= 0.0 && u <= 1.0) || (u < 0.0 && (a - x).IsZero(tol)) ||
                (u > 1.0 && (b - x).IsZero(tol));
    if (take) r.Insert(x, -1);
  });
  return r;
}

brArray<brVector> brPolyln::CrossLine(brVector const &p0, brVector const &p1,
                                      brArray<double> *params, double tol) const {
  brArray<brVector> r;
  brArray<brVector> onLine;  // the query line's point of every result, for the repeat test
  if (params) params->Clear();
  double dt = E::Dist(), t = E::Tol(tol), t2 = E::Bound2(t);
  brVector d = p1 - p0;
  auto take = [&](brVector const &x, double w) {
    brVector q = p0 + w * d;
    if ((q - x).Length2() > t2) return;
    for (int k = 0; k < r.Size(); k++)
      if ((r[k] - x).IsZero(dt) && (onLine[k] - q).IsZero(dt)) return;
    r.Insert(x, -1);
    onLine.Insert(q, -1);
    if (params) params->Insert(w, -1);
  };
  Segments(m_idx, m_pnt.Size(), [&](int, int i, int j) {
    brVector const &a = m_pnt[i], &b = m_pnt[j];
    brVector x;
    double u, w;
    int st = brLineCross(a, b, p0, p1, &x, nullptr, &u, &w);
    if (st == brLINE_MEET || st == brLINE_PASS) {
      if (u >= 0.0 && u <= 1.0)
        take(x, w);
      else if (u > 1.0 && (b - x).IsZero(dt))
        take(b, w);
      else if (u < 0.0 && (a - x).IsZero(dt))
        take(a, w);
    } else {
      brLineFoot(p0, p1, a, nullptr, &w);
      take(a, w);
      brLineFoot(p0, p1, b, nullptr, &w);
      take(b, w);
    }
  });
  return r;
}

brArray<brVector> brPolyln::Near(brPolyln const &other, brArray<brVector> *otherPnt,
                                 double dist) const {
  brArray<brVector> r, o;
  double dt = E::Dist(), lim = dist * dist;
  auto take = [&](brVector const &x, brVector const &y) {
    if (!((x - y).Length2() <= lim)) return;
    for (int k = 0; k < r.Size(); k++)
      if ((r[k] - x).IsZero(dt) && (o[k] - y).IsZero(dt)) return;
    r.Insert(x, -1);
    o.Insert(y, -1);
  };
  // Whether the foot of q on the line a-b lies strictly inside the segment, apart from its ends.
  auto inside = [&](brVector const &a, brVector const &b, brVector const &q, brVector &f) {
    double u;
    brLineFoot(a, b, q, &f, &u);
    return u > 0.0 && u < 1.0 && !(f - a).IsZero(dt) && !(f - b).IsZero(dt);
  };
  Segments(m_idx, m_pnt.Size(), [&](int, int i, int j) {
    brVector const &a0 = m_pnt[i], &a1 = m_pnt[j];
    Segments(other.m_idx, other.m_pnt.Size(), [&](int, int k, int l) {
      brVector const &b0 = other.m_pnt[k], &b1 = other.m_pnt[l];
      brVector x, y;
      double s, t;
      int st = brLineCross(a0, a1, b0, b1, &x, &y, &s, &t);
      if ((st == brLINE_MEET || st == brLINE_PASS) && s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0 &&
          !(x - a0).IsZero(dt) && !(x - a1).IsZero(dt) && !(y - b0).IsZero(dt) &&
          !(y - b1).IsZero(dt)) {
        // The segments pass each other inside: no end point comes nearer than this pair.
        take(x, y);
        return;
      }
      bool hb0 = false, hb1 = false, ha0 = false, ha1 = false;
      brVector f;
      if ((hb0 = inside(a0, a1, b0, f))) take(f, b0);
      if ((hb1 = inside(a0, a1, b1, f))) take(f, b1);
      if ((ha0 = inside(b0, b1, a0, f))) take(a0, f);
      if ((ha1 = inside(b0, b1, a1, f))) take(a1, f);
      if (!ha0 && !hb0) take(a0, b0);
      if (!ha0 && !hb1) take(a0, b1);
      if (!ha1 && !hb0) take(a1, b0);
      if (!ha1 && !hb1) take(a1, b1);
    });
  });
  if (otherPnt) *otherPnt = o;
  return r;
}

brArray<brPolyln> brPolyln::Connect() const {
  int n = m_idx.Size(), np = m_pnt.Size();
  auto valid = [&](int s) { return s >= 0 && s < n && m_idx[s] >= 0 && m_idx[s] < np; };
  // Segment s joins positions s and s + 1; ends[p] lists the segment ends at point p as
  // 2 s (start of s) or 2 s + 1 (end of s), so a point inside a polyline is listed twice.
  std::vector<std::vector<int>> ends;
  std::vector<char> used;  // per segment
  std::vector<int> chain;
  try {
    ends.resize(np);
    used.assign(n, 0);
    for (int s = 0; s + 1 < n; s++) {
      if (!valid(s) || !valid(s + 1)) continue;
      ends[m_idx[s]].push_back(2 * s);
      ends[m_idx[s + 1]].push_back(2 * s + 1);
    }
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, kLineConnectMem);
  }
  auto isSeg = [&](int s) { return s >= 0 && s + 1 < n && valid(s) && valid(s + 1); };
  // The unused segment end at point p other than the one just arrived by, when p is a
  // point of exactly two segment ends.
  auto through = [&](int p) {
    std::vector<int> const &e = ends[p];
    if (e.size() != 2) return -1;
    for (int k : e)
      if (!used[k / 2]) return k;
    return -1;
  };
  brArray<brPolyln> r;
  std::vector<int> back;
  for (int pos = 0; pos < n; pos++) {
    if (!valid(pos)) continue;
    bool fwd = isSeg(pos) && !used[pos], bwd = isSeg(pos - 1) && !used[pos - 1];
    bool lone = !isSeg(pos) && !isSeg(pos - 1);
    if (!fwd && !bwd && !lone) continue;
    try {
      chain.clear();
      back.clear();
      chain.push_back(m_idx[pos]);
      if (!lone) {
        // Forward from pos along its first unused segment, then backward from pos.
        int k = fwd ? 2 * pos : 2 * (pos - 1) + 1;
        for (;;) {
          int s = k / 2;
          used[s] = 1;
          int to = (k & 1) ? m_idx[s] : m_idx[s + 1];
          chain.push_back(to);
          k = through(to);
          if (k < 0) break;
        }
        for (k = through(m_idx[pos]); k >= 0;) {
          int s = k / 2;
          used[s] = 1;
          int to = (k & 1) ? m_idx[s] : m_idx[s + 1];
          back.push_back(to);
          k = through(to);
        }
      }
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, kLineConnectMem);
    }
    brPolyln c;
    c.m_pnt = m_pnt;
    for (size_t b = back.size(); b-- > 0;) c.AddIdx(back[b]);
    for (int p : chain) c.AddIdx(p);
    c.AddIdx(-1);
    r.Insert(c, -1);
  }
  return r;
}

brPolyln &brPolyln::Reindex() {
  brPolygon p(m_pnt, m_idx, 1, 1);
  brPolygon q = p.Reindex(0);
  m_pnt = q.GetPnt_();
  m_idx = q.GetIdx_();
  return *this;
}

brPolyln &brPolyln::Unify(double tol) {
  brPolygon p(m_pnt, m_idx, 1, 1);
  p.Unify(tol);
  m_pnt = p.GetPnt_();
  m_idx = p.GetIdx_();
  return *this;
}

brPolyln brPolyln::Pack() const {
  int np = m_pnt.Size(), ni = m_idx.Size();
  brArray<int> map(np > 0 ? np : 0);
  for (int i = 0; i < np; i++) map[i] = -1;
  brArray<brVector> pts;
  brArray<int> idx(ni);
  for (int i = 0; i < ni; i++) {
    int k = m_idx[i];
    if (k < 0) {
      idx[i] = -1;
      continue;
    }
    if (k >= np) throw brErrInvFormat(kSrc, kLineIndex);
    if (map[k] < 0) {
      map[k] = pts.Size();
      pts.Insert(m_pnt[k], -1);
    }
    idx[i] = map[k];
  }
  return brPolyln(pts, idx);
}
