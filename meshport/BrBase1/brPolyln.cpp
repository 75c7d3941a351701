// Polyline sets: editing, distances, plane crossings and renumbering.
#include "brPolyln.h"

#include <cmath>
#include <limits>

#include "brError.h"
#include "brGeomEps.h"
#include "brMatrix.h"
#include "brPolyDist.h"
#include "brPolygon.h"

namespace E = brGeomEps;

namespace {

constexpr char kSrc[] = "brPolyln.cpp";
constexpr int kLineIndex = 40;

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

brArray<brVector> brPolyln::CrossPlane(brVector const &org, brVector const &nrm) const {
  brArray<brVector> r;
  double tol = E::Dist();
  Segments(m_idx, m_pnt.Size(), [&](int, int i, int j) {
    brVector const &a = m_pnt[i], &b = m_pnt[j];
    double den = nrm * (b - a);
    if (den == 0.0) return;  // parallel to the plane (or in it): no single crossing
    double u = (nrm * (org - a)) / den;
    brVector x = a + u * (b - a);
    bool take = (u >= 0.0 && u <= 1.0) || (u < 0.0 && (a - x).IsZero(tol)) ||
                (u > 1.0 && (b - x).IsZero(tol));
    if (take) r.Insert(x, -1);
  });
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
