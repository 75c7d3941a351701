// Adaptive grid sampling of a surface datum over its parameter square: whole iso-lines are
// inserted where the flat triangles between neighbouring lines leave the surface, until the
// deviation is within the tolerance or a budget of lines or points is spent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brAdptTess.h"
#include "brGeomElem.h"
#include "brWorld.h"

namespace {

// 64-bit products that saturate instead of wrapping, for budgets from large counts.
long long SatMul(long long a, long long b) {
  __int128 r = static_cast<__int128>(a) * b;
  constexpr long long kBig = 1LL << 62;
  if (r > kBig) return kBig;
  if (r < -kBig) return -kBig;
  return static_cast<long long>(r);
}

class GridDivision {
public:
  GridDivision(brSfData const &sf, int mode, int count, double tol)
      : m_sf(sf), m_mode(mode), m_count(count), m_tol(tol) {
    double size = brCurWorld && brCurWorld->SfLibCell.InUse ? brCurWorld->SfLibCell.InUse->GetPlgnSize() : 0.0;
    m_step = size > 0.0 ? size : 100.0 * tol;
    m_chord = 10.0 * tol > 1.0 ? 1.0 : 10.0 * tol;
    m_dt = brCurEps ? brCurEps->DistTol() : 1e-6;
  }
  ~GridDivision() { m_grid.FreeGrid(m_uSpine, m_vSpine); }

  void Run(int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points, brArray<brVector> *normals,
           int flags);

private:
  brVector P(double u, double v) const {
    brVector p;
    m_sf.Eval(u, v, &p, nullptr, nullptr, nullptr);
    return p;
  }
  void Corners();
  // Inserts the line at t after spine node a of direction dir (0: a u-line on the u spine).
  void Insert(int dir, brAdptNode *a, double t, brAdptQueue *q);
  // Places lines at the interior knots, or at 0.5 for an end-knots-only list; 1 for the latter.
  int KnotLines(int dir, brArray<brKnot> const &knots);
  static void Fill(brAdptQueue &q, brAdptNode *spine);
  brBool Straight(brVector const &p0, brVector const &p1, brVector const &q25, brVector const &q50,
                  brVector const &q75) const;
  double Deviation(brVector const &h, brVector const *c, brVector const &n) const;
  void Examine(int dir, brAdptNode *a, brAdptNode *b);
  int Spacing(int dir) const;

  brSfData const &m_sf;
  int m_mode, m_count;
  double m_tol, m_step, m_chord, m_dt;
  brAdptTess m_grid;
  brAdptNode *m_uSpine = nullptr, *m_vSpine = nullptr;
  brAdptQueue m_q[2];
  int m_diag = 1;
  long long m_n[2] = {2, 2};    // lines in u and in v
  long long m_ins[2] = {0, 0};  // lines inserted in u and in v
  double m_len[2] = {0.0, 0.0};  // Lu and Lv
};

void GridDivision::Corners() {
  brVector p00 = P(0, 0), p10 = P(1, 0), p01 = P(0, 1), p11 = P(1, 1);
  // Rows v = 0 and v = 1 hold u values, columns u = 0 and u = 1 hold v values.
  brAdptNode *n[8] = {};
  try {
    n[0] = m_grid.NewNode(0.0, p00, nullptr);
    n[1] = m_grid.NewNode(1.0, p10, n[0]);
    n[2] = m_grid.NewNode(0.0, p01, nullptr);
    n[3] = m_grid.NewNode(1.0, p11, n[2]);
    n[4] = m_grid.NewNode(0.0, p00, nullptr);
    n[5] = m_grid.NewNode(1.0, p01, n[4]);
    n[6] = m_grid.NewNode(0.0, p10, nullptr);
    n[7] = m_grid.NewNode(1.0, p11, n[6]);
  } catch (...) {
    for (brAdptNode *x : n) delete x;
    throw;
  }
  m_grid.LinkPair(n[0], n[4]);
  m_grid.LinkPair(n[1], n[6]);
  m_grid.LinkPair(n[2], n[5]);
  m_grid.LinkPair(n[3], n[7]);
  m_uSpine = n[0];
  m_vSpine = n[4];
  m_diag = (p00 - p11).Length2() <= (p10 - p01).Length2() ? 1 : 2;
}

void GridDivision::Insert(int dir, brAdptNode *a, double t, brAdptQueue *q) {
  int n = 0;
  for (brAdptNode *r = a->Pair; r; r = r->Next) ++n;
  brArray<brVector> pts(n);
  int i = 0;
  for (brAdptNode *r = a->Pair; r; r = r->Next, ++i) pts[i] = dir == 0 ? P(t, r->Prm) : P(r->Prm, t);
  m_grid.InsertLine(pts, t, q, a, a->Next);
  ++m_n[dir];
}

int GridDivision::KnotLines(int dir, brArray<brKnot> const &knots) {
  brAdptNode *spine = dir == 0 ? m_uSpine : m_vSpine;
  if (knots.Size() == 2) {
    Insert(dir, spine, 0.5, nullptr);
    return 1;
  }
  brAdptNode *a = spine;
  for (int k = 1; k + 1 < knots.Size(); k++) {
    double t = knots[k].Val();
    // A knot out of order or outside the square would make an empty strip: skipped.
    if (!(a->Prm < t && t < a->Next->Prm)) continue;
    Insert(dir, a, t, nullptr);
    a = a->Next;
  }
  return 0;
}

void GridDivision::Fill(brAdptQueue &q, brAdptNode *spine) {
  brAdptNode *a = spine;
  for (; a->Next; a = a->Next) q.PushPair(a, a->Next);
  q.PushPair(a->Prev, a);  // the end-of-pass marker
}

brBool GridDivision::Straight(brVector const &p0, brVector const &p1, brVector const &q25, brVector const &q50,
                              brVector const &q75) const {
  return ((p0 + p1) * 0.5).IsSame(q50, m_tol) && (0.75 * p0 + 0.25 * p1).IsSame(q25, m_tol) &&
                 (0.25 * p0 + 0.75 * p1).IsSame(q75, m_tol)
             ? 1
             : 0;
}

// Distance of the surface point h from the triangle c[0..2]: from its plane when the foot
// falls inside, else from its centroid.
double GridDivision::Deviation(brVector const &h, brVector const *c, brVector const &n) const {
  double d = (h - c[0]) * n;
  if (d == 0.0 && n.Length2() == 0.0) return 0.0;
  if (m_grid.IsInTri(h - d * n, c[0], c[1], c[2], n)) return std::fabs(d);
  return (h - (c[0] + c[1] + c[2]) / 3.0).Length();
}

int GridDivision::Spacing(int dir) const {
  double su = m_len[0] / static_cast<double>(m_n[0] - 1), sv = m_len[1] / static_cast<double>(m_n[1] - 1);
  if (su >= 3.0 * sv) return 0;
  if (sv >= 3.0 * su) return 1;
  return 1 - dir;
}

void GridDivision::Examine(int dir, brAdptNode *a, brAdptNode *b) {
  brArray<brVector> nrm, crn;
  brArray<double> cu, cv, lu, lv;
  double bu, bv;
  m_grid.MeshStrip(a, b, dir == 0 ? 1 : 2, m_diag, &nrm, &crn, &cu, &cv, &lu, &lv, &bu, &bv);
  int tris = nrm.Size();
  // Squared lengths of a triangle's edge across the strip and of its edge along a line.
  auto across = [&](int k) {
    brVector const *c = &crn[3 * k];
    bool fromStart = (m_diag == 1) == (k % 2 == 1);
    return fromStart ? (c[1] - c[0]).Length2() : (c[1] - c[2]).Length2();
  };
  auto along = [&](int k) {
    brVector const *c = &crn[3 * k];
    if (k % 2 == 0) return (c[2] - c[0]).Length2();
    return m_diag == 1 ? (c[2] - c[1]).Length2() : (c[1] - c[0]).Length2();
  };
  auto deviation = [&](int k) { return Deviation(P(cu[k], cv[k]), &crn[3 * k], nrm[k]); };
  double chord2 = m_chord * m_chord, step2 = m_step * m_step;
  int failed = -1;
  bool byDeviation = false;
  double failDev = 0.0;
  for (int k = 0; k < tris; k++) {
    double e1 = across(k);
    if (m_mode == 4 && e1 <= chord2 && along(k) <= chord2) continue;
    double dev = deviation(k);
    if (dev - m_tol > m_dt) {
      failed = k;
      byDeviation = true;
      failDev = dev;
      break;
    }
    if (m_mode == 4 && e1 > step2) {
      failed = k;
      break;
    }
  }
  brAdptQueue &q = m_q[dir];
  if (failed < 0) {
    q.PopPair();
    return;
  }
  if (byDeviation && (m_mode == 4 || m_count >= 8)) {
    // The cells that leave the surface also ask for lines of the other direction.
    std::vector<brAdptNode *> other;
    for (brAdptNode *o = dir == 0 ? m_vSpine : m_uSpine; o; o = o->Next) other.push_back(o);
    double widest = 0.0;
    for (int k = failed; k < tris; k++) {
      double dev = k == failed ? failDev : deviation(k);
      if (dev - m_tol <= m_dt) continue;
      std::size_t j = static_cast<std::size_t>(k / 2);
      if (j + 1 < other.size()) m_q[1 - dir].AddPair(other[j], other[j + 1]);
      widest = std::max(widest, across(k));
    }
    if (m_mode == 4 && chord2 >= widest) {
      q.PopPair();
      return;
    }
  }
  double t = (a->Prm + b->Prm) / 2.0;
  if (!(a->Prm < t && t < b->Prm)) {
    // The span is too narrow to split in doubles.
    q.PopPair();
    return;
  }
  Insert(dir, a, t, &q);
  ++m_ins[dir];
}

void GridDivision::Run(int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points,
                       brArray<brVector> *normals, int flags) {
  Corners();
  brArray<brKnot> ku = m_sf.Knots(1), kv = m_sf.Knots(3);
  if (ku.Size() < 2 || kv.Size() < 2) {
    ku = brArray<brKnot>(2);
    ku[0] = brKnot(0.0, 4);
    ku[1] = brKnot(1.0, 4);
    kv = ku.Copy();
  }
  m_ins[0] = KnotLines(0, ku);
  m_ins[1] = KnotLines(1, kv);
  Fill(m_q[0], m_uSpine);
  Fill(m_q[1], m_vSpine);

  brVector c = P(0.5, 0.5), pv0 = P(0.5, 0), pu0 = P(0, 0.5), pu1 = P(1, 0.5), pv1 = P(0.5, 1);
  m_len[0] = (pu0 - c).Length() + (c - pu1).Length();
  m_len[1] = (pv0 - c).Length() + (c - pv1).Length();
  double lu = m_len[0], lv = m_len[1];
  int dir = lu >= lv ? 0 : 1;
  int hint = flags & 0xF0;
  long long KU = ku.Size(), KV = kv.Size();
  if (hint & 0x40) {
    dir = 1;
    if (1.5 * lu > lv) hint &= ~0x40;
    if (!(hint & 0x20) && KU == 2 &&
        Straight(P(0, 0), P(1, 0), P(0.25, 0), P(0.5, 0), P(0.75, 0)))
      hint |= 0x20;
  } else if (hint & 0x80) {
    dir = 0;
    if (1.5 * lv > lu) hint &= ~0x80;
    if (!(hint & 0x10) && KV == 2 && Straight(P(0, 0), P(0, 1), P(0, 0.25), P(0, 0.5), P(0, 0.75))) hint |= 0x10;
  } else if (hint & 0x10) {
    dir = 0;
  } else if (hint & 0x20) {
    dir = 1;
  }

  long long cnt = m_count;
  bool small = cnt < 8, big = m_mode == 4 || !small;
  long long I = SatMul(KU + KV - 2, cnt - 1);
  long long N = SatMul(SatMul(cnt, KV - 1) + 1, SatMul(cnt, KU - 1) + 1);
  if (flags & 0xC0) {
    // The hinted direction (v for 0x40, u for 0x80) gets the larger share.
    long long kMain = (flags & 0x40) ? KV : KU, kOther = (flags & 0x40) ? KU : KV;
    if (small) {
      I += SatMul(cnt, kMain - 1);
      N = SatMul(SatMul(cnt, kOther - 1) + 1, SatMul(2 * cnt, kMain - 1) + 1);
    } else {
      I = SatMul(I, 2);
      N = SatMul(SatMul(2 * cnt, KV - 1) + 1, SatMul(2 * cnt, KU - 1) + 1);
    }
  }
  if (cnt <= 16) {
    I = std::min(I, (big ? 194LL : 98LL) - m_n[0] - m_n[1]);
    N = std::min(N, big ? 9409LL : 2401LL);
  }
  bool countPoints = !small || (KU - 1) / (KV - 1) > 3 || (KV - 1) / (KU - 1) > 3;

  brAdptNode *lastA = nullptr, *lastB = nullptr;
  int pass = 0;
  for (;;) {
    brAdptNode *a, *b;
    m_q[dir].Front(&a, &b);
    if (!a) break;
    if (a != lastA || b != lastB) {
      Examine(dir, a, b);
      lastA = a;
      lastB = b;
      continue;
    }
    // End of a pass: the marker goes, the last span is copied as the next pass's marker.
    lastA = lastB = nullptr;
    brAdptQueue &q = m_q[dir];
    q.PopPair();
    if (q.Count() > 0) {
      brAdptNode *x, *y;
      q.Back(&x, &y);
      q.PushPair(x, y);
    }
    int p = pass++;
    int next;
    if (hint & 0x10)
      next = 0;
    else if (hint & 0x20)
      next = 1;
    else if (hint & 0x40)
      next = p == 0 ? 0 : (p <= 2 ? 1 : Spacing(dir));
    else if (hint & 0x80)
      next = p == 0 ? 1 : (p <= 2 ? 0 : Spacing(dir));
    else
      next = Spacing(dir);
    if (m_mode == 4 && m_q[next].Count() == 0) {
      next = 1 - next;
      hint = 0;
    }
    long long k = (m_q[next].Count() - 2) / 2;
    bool stop = countPoints ? N < SatMul(k + m_n[next], m_n[1 - next]) : I < k + m_ins[0] + m_ins[1];
    if (stop) break;
    dir = next;
  }

  if (normals) {
    // Column nodes take the normals; the row nodes keep the points.
    for (brAdptNode *s = m_uSpine; s; s = s->Next)
      for (brAdptNode *n = s->Pair; n; n = n->Next) {
        brVector nv;
        m_sf.Eval(n->Pair->Prm, n->Prm, nullptr, nullptr, nullptr, &nv);
        n->Pnt = nv;
      }
  }
  m_grid.OutGrid(m_uSpine, m_vSpine, nu, nv, params, points, normals);
}

}  // namespace

void brSfData::GridDiv(int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points,
                       brArray<brVector> *normals, int mode, int count, double tol, int flags) const {
  GridDivision g(*this, mode, count, tol);
  g.Run(nu, nv, params, points, normals, flags);
}
