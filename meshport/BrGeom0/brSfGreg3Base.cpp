// The Gregory patch datum: construction, record, kind, evaluation with the twin blend, normal
// and curvatures, control points and the in-place transformations.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "brGmRecIO.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brSfGreg3.h"

namespace {

// The source names and the position numbers below are passed to the error classes and serve no
// other purpose here.
constexpr char kSrc[] = "brSfGreg3";
constexpr char kSrcBase[] = "brSfGreg3Base";
constexpr char kBoxAttr[] = "_%Gr3Box";
constexpr int kLineView = 210;
constexpr int kLineMem = 420;
constexpr int kLineTag = 440;
constexpr int kLineCtl = 520;

// Work bits of the datum: 2 box stored, 4/8/12 kind, 0x10/0x20 extrusion, 0x40/0x80 revolution.
constexpr unsigned kBoxBit = 0x2u;
// Both bits together form one field: 4 stands for kind 2, 8 for kind 3 and 12 for kind 1. Zero
// means the kind has not been worked out yet.
constexpr unsigned kKindBits = 0xCu;

// Unit vector, or zero when its squared length is within the distance tolerance's square.
brVector UnitDist(brVector v) {
  double l2 = v.Length2(), t = brGeomEps::Dist();
  if (l2 <= t * t) return brVector();
  return v / std::sqrt(l2);
}

// Unit vector, or zero when its squared length is within the square of the squared distance
// tolerance.
brVector UnitSq(brVector v) {
  double l2 = v.Length2(), t = brGeomEps::Dist2();
  if (l2 <= t * t) return brVector();
  return v / std::sqrt(l2);
}

// Tests that the inner control points sit at one third and two thirds of the chord. 0, 1, 2, 3
// passes, while 0, 1, 1, 3 fails although it is straight. The curve must also run at constant
// speed, or the linear formulas in Eval would give other points for the same parameter.
bool Linear(brVector const &q0, brVector const &q1, brVector const &q2, brVector const &q3) {
  return ((2.0 * q0 + q3) / 3.0 - q1).IsZero(1e-8) && ((q0 + 2.0 * q3) / 3.0 - q2).IsZero(1e-8);
}

// Uses no tolerance on purpose: twins that differ from their partners by the smallest amount still
// count as twins.
bool Exact(brVector const &a, brVector const &b) { return &a == &b || (a - b).IsZero(0.0); }

}  // namespace

// ---- construction ---------------------------------------------------------------------

brSfGreg3Base::brSfGreg3Base(brVector *r0, brVector *r1, brVector *r2, brVector *r3, brVector *twins) {
  ClrWork(0xFFFFu);
  SetKind(2);
  SetRows(r0, r1, r2, r3, twins);
}

// Stores addresses only. The base owns no points, so the arrays must live as long as the datum.
// Null twins make it a plain bicubic patch, which is what HasTwins and Kind go by.
void brSfGreg3Base::SetRows(brVector *r0, brVector *r1, brVector *r2, brVector *r3, brVector *twins) {
  m_r[0] = r0;
  m_r[1] = r1;
  m_r[2] = r2;
  m_r[3] = r3;
  m_t = twins;
}

// The base has no storage of its own for points, so creating a datum is left to the derived class;
// the same holds for Print.
brSfGreg3Base *brSfGreg3Base::NewData(brVector const *, brVector const *, brVector const *, brVector const *,
                                      brVector const *) const {
  throw brErrNoSupport(kSrcBase, kLineView);
}

char *brSfGreg3Base::Print(int, int *) const { throw brErrNoSupport(kSrcBase, kLineView); }

// The base receives addresses inside m_own before the points are filled in, which works because it
// only stores them. Points 0 to 15 are the four rows, 16 to 19 the twins.
brSfGreg3::brSfGreg3(brVector const *pts, int only16) : brSfGreg3Base(m_own, m_own + 4, m_own + 8, m_own + 12, nullptr) {
  for (int i = 0; i < 16; i++) m_own[i] = pts[i];
  if (only16) return;
  // The inner points (1,1), (1,2), (2,1) and (2,2) as indices into the sixteen, in the order of
  // the twins.
  static int const partner[4] = {5, 6, 9, 10};
  bool differ = false;
  for (int i = 0; i < 4; i++)
    if (!Exact(pts[16 + i], pts[partner[i]])) differ = true;
  // Twins that all equal their partners add nothing to the surface. Leaving them out lets Kind
  // look for straight directions and Eval skip the twin blend.
  if (!differ) return;
  for (int i = 16; i < 20; i++) m_own[i] = pts[i];
  SetRows(m_own, m_own + 4, m_own + 8, m_own + 12, m_own + 16);
}

// The rows must point into this object's own array. Taking over the pointers of g would tie the
// copy to the other object's lifetime and to its later changes.
brSfGreg3::brSfGreg3(brSfGreg3 const &g)
    : brSfGreg3Base(m_own, m_own + 4, m_own + 8, m_own + 12, g.HasTwins() ? m_own + 16 : nullptr) {
  SetFlags(g.Flags());
  for (int i = 0; i < 20; i++) m_own[i] = g.m_own[i];
}

brSfGreg3Base *brSfGreg3::NewData(brVector const *r0, brVector const *r1, brVector const *r2, brVector const *r3,
                                  brVector const *twins) const {
  brVector p[20];
  brVector const *rows[4] = {r0, r1, r2, r3};
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) p[4 * r + k] = rows[r][k];
  // Without twins the partners fill the last four places: i = 0, 1, 2, 3 picks points 5, 6, 9 and
  // 10. The second constructor argument then tells it not to look at them.
  for (int i = 0; i < 4; i++) p[16 + i] = twins ? twins[i] : p[(i < 2 ? 5 : 9) + (i & 1)];
  brSfGreg3 *g = new brSfGreg3(p, twins ? 0 : 1);
  if (!g) throw brErrNoMemory(kSrc, kLineMem);
  return g;
}

// ---- record -------------------------------------------------------------------------------

char *brSfGreg3::Print(int mode, int *length) const {
  // The record is composed in a fixed buffer, with the writer's limit a few bytes short of its
  // end. If it doesn't fit, the error is thrown before any memory has been allocated.
  char work[1960];
  brIO::Writer w{mode, work, static_cast<int>(sizeof work) - 8};
  brVector twins[4];
  for (int i = 0; i < 4; i++) twins[i] = Twin(i);
  // Written after the points, so a reader can tell real twins from the partners that fill their
  // place. The record always holds twenty points.
  int noTwins = HasTwins() ? 0 : 1;
  // The rows one value each, then the twins (or their partners) and the twin flag.
  bool ok = w.Tab() && w.Chars("greg3  ", 7) && w.LF();
  for (int r = 0; r < 4 && ok; r++) ok = w.Put(brStrVector, 4, m_own + 4 * r);
  if (!(ok && w.Put(brStrVector, 4, twins) && w.LF() && w.Int(noTwins))) throw brErrNoMemory(kSrc, kLineMem);
  // One byte more than the text, for the closing zero. The caller receives the buffer; length
  // doesn't count the zero.
  char *buf = static_cast<char *>(brMalloc(static_cast<std::size_t>(w.pos) + 1));
  if (!buf) throw brErrNoMemory(kSrc, kLineMem);
  std::memcpy(buf, work, static_cast<std::size_t>(w.pos));
  buf[w.pos] = '\0';
  if (length) *length = w.pos;
  return buf;
}

brSfGreg3::brSfGreg3(int mode, char const *buf, int len, int *used)
    : brSfGreg3Base(m_own, m_own + 4, m_own + 8, m_own + 12, m_own + 16) {
  // A constructor can't return a failure, so *used stays 0 until everything has been read. A
  // caller has to treat 0 as a failed read and discard the object.
  if (used) *used = 0;
  brIO::Reader r{mode, buf, len};
  brSkipFrame(r);
  if (!r.Tag("greg3  ", kSrc, kLineTag) || r.Left() < 1) return;
  brSkipFrame(r);
  // The twenty points in one go: records hold them as four rows and the twins, or (written
  // before) as one value of sixteen and the twins.
  brVector p[20];
  // Data must be left after the points, because the twin flag still follows.
  if (!r.Get(brStrVector, 20, p) || r.Left() < 1) return;
  brSkipFrame(r);
  int noTwins = 0;
  if (!r.Int(noTwins)) return;
  // Points that are no numbers or beyond their range: damaged.
  for (int i = 0; i < 20; i++)
    if (!std::isfinite(p[i].X()) || !std::isfinite(p[i].Y()) || !std::isfinite(p[i].Z())) return;
  // The points are taken over only after all checks have passed, so a damaged record leaves none
  // of its values in the datum.
  for (int i = 0; i < 20; i++) m_own[i] = p[i];
  // The initialiser assumed twins; a record that marks them as mere partners goes back to a plain
  // patch.
  if (noTwins) DropTwins();
  if (used) *used = r.pos;
}

// ---- kind and control points --------------------------------------------------------------

int brSfGreg3Base::Kind() const {
  // Kind 0 is a patch with twins, 1 a general bicubic patch, 2 one that is straight in v, and 3
  // one that is straight in u. Twins are tested before the stored bits, so those bits matter only
  // for a plain patch.
  if (m_t) return 0;
  switch (TstWork(kKindBits)) {
    case 12u: return 1;
    case 4u: return 2;
    case 8u: return 3;
    default: break;
  }
  bool cols = true, rows = true;
  // Columns are tested first, so a patch that is straight in both directions counts as kind 2. The
  // rows are looked at only if the columns fail.
  for (int k = 0; k < 4 && cols; k++) cols = Linear(m_r[0][k], m_r[1][k], m_r[2][k], m_r[3][k]);
  int kind = 2;
  if (!cols) {
    for (int r = 0; r < 4 && rows; r++) rows = Linear(m_r[r][0], m_r[r][1], m_r[r][2], m_r[r][3]);
    kind = rows ? 3 : 1;
  }
  // The answer is remembered in the work bits although the method is const. Any change to the
  // points that can alter straightness must therefore clear these bits, as the transformations at
  // the end do.
  brSfGreg3Base *self = const_cast<brSfGreg3Base *>(this);
  self->ClrWork(kKindBits);
  self->SetWork(kind == 2 ? 4u : kind == 3 ? 8u : 12u);
  return kind;
}

brVector const &brSfGreg3Base::Twin(int i) const {
  // Falls back to the partner in the rows, so callers needn't ask whether twins exist: i = 2 gives
  // row 2, column 1.
  if (m_t) return m_t[i];
  return m_r[1 + (i >> 1)][1 + (i & 1)];
}

// Takes the column first, while the rows are indexed row first. Only sel 3 returns a twin, and
// only for an inner point: column 2, row 1 gives m_t[1]. Everything else comes from the rows.
brVector brSfGreg3Base::CtlPnt(int col, int row, int sel) const {
  if (col < 0 || col > 3 || row < 0 || row > 3) throw brErrInvParam(kSrcBase, kLineCtl);
  if (m_t && sel == 3 && col >= 1 && col <= 2 && row >= 1 && row <= 2) return m_t[2 * (row - 1) + (col - 1)];
  return m_r[row][col];
}

// Always twenty points, in the order the constructor of brSfGreg3 takes them; a plain patch
// repeats its partners, which that constructor recognises and drops again.
brArray<brVector> brSfGreg3Base::CtlPnts() const {
  brArray<brVector> a(20);
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) a[4 * r + k] = m_r[r][k];
  for (int i = 0; i < 4; i++) a[16 + i] = Twin(i);
  return a;
}

// ---- evaluation -----------------------------------------------------------------------------

namespace {

// The cubic Bernstein weights, which sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
void Bern(double t, double *b) {
  double s = 1.0 - t;
  b[0] = s * s * s;
  b[1] = 3.0 * t * s * s;
  b[2] = 3.0 * t * t * s;
  b[3] = t * t * t;
}

// The quadratic weights, which combine the differences of neighbouring control points into a first
// derivative.
void Quad(double t, double *q) {
  double s = 1.0 - t;
  q[0] = s * s;
  q[1] = 2.0 * t * s;
  q[2] = t * t;
}

}  // namespace

// Finds a normal where a whole edge has shrunk to the point x and one derivative vanishes. The
// next line of control points acts as a curve: its tangent and the direction between x and that
// curve replace Pu and Pv. If no edge has collapsed to x, *n is left as it was.
void brSfGreg3Base::CollapsedNormal(double u, double v, brVector const &x, brVector *n) const {
  double t = brGeomEps::Dist();
  auto same = [&](brVector const &a, brVector const &b, brVector const &c, brVector const &d) {
    return a.IsSame(x, t) && b.IsSame(x, t) && c.IsSame(x, t) && d.IsSame(x, t);
  };
  brVector q[4], c, d, r;
  bool found = true;
  if (same(At(0, 0), At(0, 1), At(0, 2), At(0, 3))) {
    q[0] = At(1, 0), q[1] = Twin(0), q[2] = Twin(1), q[3] = At(1, 3);
    brBez3Eval(q, u, &c, &d, nullptr);
    // The factors are ordered so that each case yields the direction of Pu x Pv. At the far edges
    // the difference is x - c rather than c - x, because the parameter runs towards x there.
    r = d % (c - x);
  } else if (same(At(0, 3), At(1, 3), At(2, 3), At(3, 3))) {
    q[0] = At(0, 2), q[1] = At(1, 2), q[2] = At(2, 2), q[3] = At(3, 2);
    brBez3Eval(q, v, &c, &d, nullptr);
    r = (x - c) % d;
  } else if (same(At(3, 0), At(3, 1), At(3, 2), At(3, 3))) {
    q[0] = At(2, 0), q[1] = Twin(2), q[2] = Twin(3), q[3] = At(2, 3);
    brBez3Eval(q, u, &c, &d, nullptr);
    r = d % (x - c);
  } else if (same(At(0, 0), At(1, 0), At(2, 0), At(3, 0))) {
    q[0] = At(0, 1), q[1] = At(1, 1), q[2] = At(2, 1), q[3] = At(3, 1);
    brBez3Eval(q, v, &c, &d, nullptr);
    r = (c - x) % d;
  } else {
    found = false;
  }
  // The cross product can be very short near a collapsed edge, so the tighter limit of UnitSq is
  // used in place of that of UnitDist.
  if (found) *n = UnitSq(r);
}

// Evaluates on an edge of the patch, with u or v exactly 0 or 1; any other pair would be treated
// as lying on v = 1. A corner goes through the u branch.
void brSfGreg3Base::Border(int kind, double u, double v, brVector *p, brVector *pu, brVector *pv, brVector *n) const {
  brVector P, Pu, Pv, q[4];
  if (u == 0.0 || u == 1.0) {
    int k = u == 0.0 ? 0 : 3, k1 = u == 0.0 ? 1 : 2;
    if (kind == 2) {
      P = (1.0 - v) * At(0, k) + v * At(3, k);
      Pv = At(3, k) - At(0, k);
    } else {
      for (int r = 0; r < 4; r++) q[r] = At(r, k);
      brBez3Eval(q, v, &P, &Pv, nullptr);
    }
    // The derivative across the edge is three times the curve through the differences of the two
    // outer columns, always taken in the direction of growing u. The row points are used here,
    // since the twins have no influence at u = 0 and u = 1.
    for (int r = 0; r < 4; r++) q[r] = u == 0.0 ? At(r, k1) - At(r, k) : At(r, k) - At(r, k1);
    brBez3Eval(q, v, &Pu, nullptr, nullptr);
    Pu = 3.0 * Pu;
  } else {
    int r0 = v == 0.0 ? 0 : 3;
    if (kind == 3) {
      P = (1.0 - u) * At(r0, 0) + u * At(r0, 3);
      Pu = At(r0, 3) - At(r0, 0);
    } else {
      brBez3Eval(m_r[r0], u, &P, &Pu, nullptr);
    }
    if (v == 0.0) {
      // On the v edges the twins take the place of the inner row points, the limit of the blend in
      // Eval for v going to 0 or 1.
      q[0] = At(1, 0) - At(0, 0), q[1] = Twin(0) - At(0, 1), q[2] = Twin(1) - At(0, 2), q[3] = At(1, 3) - At(0, 3);
    } else {
      q[0] = At(3, 0) - At(2, 0), q[1] = At(3, 1) - Twin(2), q[2] = At(3, 2) - Twin(3), q[3] = At(3, 3) - At(2, 3);
    }
    brBez3Eval(q, u, &Pv, nullptr, nullptr);
    Pv = 3.0 * Pv;
  }
  if (n) {
    *n = UnitDist(Pu % Pv);
    // A zero normal means that the derivatives vanish or are parallel, so the collapsed edges are
    // tried.
    if (n->IsZero(0.0)) CollapsedNormal(u, v, P, n);
  }
  if (p) *p = P;
  if (pu) *pu = Pu;
  if (pv) *pv = Pv;
}

// Every output may be null. Cheap routes come first: corners, then edges, then patches straight in
// one direction. The general route handles the rest, including any request for second derivatives
// or derivatives of the normal, even on an edge.
int brSfGreg3Base::Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *normal, brVector *duu,
                        brVector *duv, brVector *dvu, brVector *dvv, brVector *nu, brVector *nv) const {
  bool second = duu || duv || dvu || dvv || nu || nv;
  bool border = u == 0.0 || u == 1.0 || v == 0.0 || v == 1.0;
  if (!second && border) {
    if (!normal && (u == 0.0 || u == 1.0) && (v == 0.0 || v == 1.0)) {
      // At a corner the point and both derivatives follow directly from control points, with no
      // curve to evaluate: at u = 0 the u derivative is 3 (P1 - P0).
      int r = v == 0.0 ? 0 : 3, k = u == 0.0 ? 0 : 3;
      if (p) *p = At(r, k);
      if (du) *du = u == 0.0 ? 3.0 * (At(r, 1) - At(r, 0)) : 3.0 * (At(r, 3) - At(r, 2));
      if (dv) *dv = v == 0.0 ? 3.0 * (At(1, k) - At(0, k)) : 3.0 * (At(3, k) - At(2, k));
      return 0;
    }
    Border(Kind(), u, v, p, du, dv, normal);
    return 0;
  }
  int kind = Kind();
  if (!second && !normal && kind != 0) {
    // Straight in v: the first and last rows are evaluated as curves in u and joined linearly, so
    // the v derivative is simply their difference.
    if (kind == 2) {
      brVector c0, d0, c3, d3;
      brBez3Eval(m_r[0], u, &c0, du ? &d0 : nullptr, nullptr);
      brBez3Eval(m_r[3], u, &c3, du ? &d3 : nullptr, nullptr);
      if (p) *p = (1.0 - v) * c0 + v * c3;
      if (du) *du = (1.0 - v) * d0 + v * d3;
      if (dv) *dv = c3 - c0;
      return 0;
    }
    // The same with the directions exchanged: the outer columns are curves in v, joined linearly
    // in u.
    if (kind == 3) {
      brVector q0[4] = {At(0, 0), At(1, 0), At(2, 0), At(3, 0)}, q3[4] = {At(0, 3), At(1, 3), At(2, 3), At(3, 3)};
      brVector c0, d0, c3, d3;
      brBez3Eval(q0, v, &c0, dv ? &d0 : nullptr, nullptr);
      brBez3Eval(q3, v, &c3, dv ? &d3 : nullptr, nullptr);
      if (p) *p = (1.0 - u) * c0 + u * c3;
      if (du) *du = c3 - c0;
      if (dv) *dv = (1.0 - u) * d0 + u * d3;
      return 0;
    }
  }
  // General evaluation: what the wanted outputs need is made too.
  bool wN = normal || nu || nv;
  // The derivatives of the normal need all three second derivatives and the normal, which in turn
  // needs both first derivatives.
  bool wUU = duu || nu || nv, wUV = duv || dvu || nu || nv, wVV = dvv || nu || nv;
  bool wU = du || wN, wV = dv || wN;
  bool wP = p || wN;
  double bu[4], bv[4], qu[3], qv[3];
  Bern(u, bu);
  Bern(v, bv);
  Quad(u, qu);
  Quad(v, qv);
  brVector S, Su, Sv, Suu, Suv, Svv;
  brVector d[4];  // d_r = sum_k qu_k (P(r,k+1) - P(r,k))
  for (int r = 0; r < 4; r++) {
    brVector const *R = m_r[r];
    if (wP) S += bv[r] * (bu[0] * R[0] + bu[1] * R[1] + bu[2] * R[2] + bu[3] * R[3]);
    if (wU || wUV) d[r] = qu[0] * (R[1] - R[0]) + qu[1] * (R[2] - R[1]) + qu[2] * (R[3] - R[2]);
    if (wU) Su += bv[r] * d[r];
    // The second derivative of a cubic without its factor 6, which is applied after the loop. At u
    // = 0 it is R0 - 2 R1 + R2.
    if (wUU) Suu += bv[r] * ((1.0 - u) * R[0] + (3.0 * u - 2.0) * R[1] + (1.0 - 3.0 * u) * R[2] + u * R[3]);
  }
  if (wU) Su = 3.0 * Su;
  if (wUU) Suu = 6.0 * Suu;
  if (wV || wVV) {
    for (int k = 0; k < 4; k++) {
      brVector c0 = m_r[0][k], c1 = m_r[1][k], c2 = m_r[2][k], c3 = m_r[3][k];
      if (wV) Sv += bu[k] * (qv[0] * (c1 - c0) + qv[1] * (c2 - c1) + qv[2] * (c3 - c2));
      if (wVV) Svv += bu[k] * ((1.0 - v) * c0 + (3.0 * v - 2.0) * c1 + (1.0 - 3.0 * v) * c2 + v * c3);
    }
    if (wV) Sv = 3.0 * Sv;
    if (wVV) Svv = 6.0 * Svv;
  }
  // Differences the row derivatives d once more in v; the factor 9 is 3 from each direction.
  if (wUV) Suv = 9.0 * (qv[0] * (d[1] - d[0]) + qv[1] * (d[2] - d[1]) + qv[2] * (d[3] - d[2]));
  // The bicubic point before the twin term is added. On an edge that term is zero, so this is the
  // edge point CollapsedNormal compares with.
  brVector S0 = S;
  if (kind == 0) {
    // Each inner point acts as its row value plus a / (a + b) of the difference to its twin. At u
    // = v = 0.5, a and b are both 0.25, so it lies halfway. Towards v = 0 or 1 the share goes to
    // 1, towards u = 0 or 1 to 0.
    double a = u * (1.0 - u), b = v * (1.0 - v), s = a + b;
    // At the corners a + b vanishes; the twin term is zero there and is left out to avoid the
    // division.
    if (std::fabs(s) > brGeomEps::Prm()) {
      double ap = 1.0 - 2.0 * u, bp = 1.0 - 2.0 * v;
      brVector D0 = m_t[0] - m_r[1][1], D1 = m_t[1] - m_r[1][2], D2 = m_t[2] - m_r[2][1], D3 = m_t[3] - m_r[2][2];
      // W blends the four differences bilinearly, and c holds the common factor of the inner
      // Bernstein weights times the share a / s. At u = v = 0.5, c is 0.28125.
      brVector W = (1.0 - u) * (1.0 - v) * D0 + u * (1.0 - v) * D1 + (1.0 - u) * v * D2 + u * v * D3;
      brVector Wu = (1.0 - v) * (D1 - D0) + v * (D3 - D2);
      brVector Wv = (1.0 - u) * (D2 - D0) + u * (D3 - D1);
      brVector Wuv = D0 - D1 - D2 + D3;
      double s2 = s * s, s3 = s2 * s;
      double c = 9.0 * a * a * b / s;
      double cu = 9.0 * a * b * ap * (a + 2.0 * b) / s2;
      double cv = 9.0 * a * a * a * bp / s2;
      if (wP) S += c * W;
      if (wU) Su += c * Wu + cu * W;
      if (wV) Sv += c * Wv + cv * W;
      // Product rule for c W. W is linear in u and in v, so its own second derivatives in one
      // direction are zero, and only the mixed one appears, as Wuv. Any change to c must be
      // carried through cu, cv and these three lines.
      if (wUU) Suu += 2.0 * cu * Wu + (18.0 * b * ((ap * b) * (ap * b) - a * s * (s + b)) / s3) * W;
      if (wVV) Svv += 2.0 * cv * Wv + (-18.0 * a * a * a * (s + bp * bp) / s3) * W;
      if (wUV) Suv += c * Wuv + cu * Wv + cv * Wu + (9.0 * a * a * ap * bp * (a + 3.0 * b) / s3) * W;
    }
  }
  if (p) *p = S;
  if (du) *du = Su;
  if (dv) *dv = Sv;
  if (duu) *duu = Suu;
  if (duv) *duv = Suv;
  if (dvu) *dvu = Suv;
  if (dvv) *dvv = Svv;
  if (!wN) return 0;
  brVector N = UnitDist(Su % Sv);
  if (nu || nv) {
    // Weingarten; a vanishing first fundamental form gives no derivative at all.
    double e1 = Su * Su, f1 = Su * Sv, g1 = Sv * Sv, l = N * Suu, m = N * Suv, nn = N * Svv;
    double w = e1 * g1 - f1 * f1, t2 = brGeomEps::Dist2();
    bool flat = !(std::fabs(w) > t2 * t2);
    if (nu) *nu = flat ? brVector() : ((f1 * m - g1 * l) * Su + (f1 * l - e1 * m) * Sv) / w;
    if (nv) *nv = flat ? brVector() : ((f1 * nn - g1 * m) * Su + (f1 * m - e1 * nn) * Sv) / w;
  }
  // Comes after nu and nv, so these are zero at a point whose regular normal vanishes, while the
  // normal itself may still be found.
  if (N.IsZero(0.0)) CollapsedNormal(u, v, S0, &N);
  if (normal) *normal = N;
  return 0;
}

// Gives the principal curvatures with k1 <= k2 and their directions, and returns 1 where the two
// agree within the tolerance, otherwise 0.
int brSfGreg3Base::Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1, double *k2) const {
  brVector Pu, Pv, N, Puu, Puv, Pvv;
  Eval(u, v, nullptr, &Pu, &Pv, &N, &Puu, &Puv, nullptr, &Pvv, nullptr, nullptr);
  if (n) *n = N;
  double E = Pu * Pu, F = Pu * Pv, G = Pv * Pv, L = N * Puu, M = N * Puv, Nn = N * Pvv;
  double D = E * G - F * F, t2 = brGeomEps::Dist2();
  double H = 0.0, K = 0.0;
  // A vanishing first fundamental form leaves no curvature: the point counts as flat.
  if (std::fabs(D) > t2 * t2) {
    H = (G * L + E * Nn - 2.0 * F * M) / (2.0 * D);
    K = (L * Nn - M * M) / D;
  }
  // Rounding can push this slightly below zero when the curvatures are equal, so it is held at
  // zero. With E = G = 1, F = M = 0, L = 1 and Nn = 3, H is 2 and K is 3, giving curvatures 1 and
  // 3.
  double rad = H * H - K;
  double r = rad > 0.0 ? std::sqrt(rad) : 0.0;
  double c1 = H - r, c2 = H + r;
  if (k1) *k1 = c1;
  if (k2) *k2 = c2;
  double rt = brGeomEps::Cur().RatioTol();
  if (rt < 0.0) rt = brGeomEps::Dist();
  int umb = std::fabs(r) <= rt ? 1 : 0;
  if (d1 || d2) {
    // With equal curvatures every direction is principal, so one is taken along Pu, or along Pv if
    // Pu is too short. The other is made perpendicular, with d1 x d2 along N. If both are too
    // short, d1 and d2 are not written.
    if (umb) {
      if (E > t2) {
        brVector a = Pu / std::sqrt(E);
        if (d1) *d1 = a;
        if (d2) *d2 = N % a;
      } else if (G > t2) {
        brVector b = Pv / std::sqrt(G);
        if (d2) *d2 = b;
        if (d1) *d1 = b % N;
      }
    } else {
      // Solves the second row of the principal direction equations for Pu + y Pv. When h vanishes
      // the solution is Pv itself. In the example above, k = 1 gives Pu and k = 3 gives Pv.
      auto dir = [&](double k) {
        double h = Nn - k * G;
        brVector x = std::fabs(h) <= t2 ? Pv : Pu - ((M - k * F) / h) * Pv;
        double l2 = x.Length2();
        return l2 <= t2 ? brVector() : x / std::sqrt(l2);
      };
      if (d1) *d1 = dir(c1);
      if (d2) *d2 = dir(c2);
    }
  }
  return umb;
}

// ---- in-place transformations ---------------------------------------------------------------

void brSfGreg3Base::DropBox() {
  brPtr<brAtData> a = DelAttr(kBoxAttr, 0);
  (void)a;
}

// Applies f to each stored point once, the twins included if there are any. The context pointer
// stands in for captures, as a plain function pointer can't hold them.
void brSfGreg3Base::EachPnt(void (*f)(brVector &, void const *), void const *ctx) {
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) f(m_r[r][k], ctx);
  if (m_t)
    for (int k = 0; k < 4; k++) f(m_t[k], ctx);
}

// A shift changes neither the kind nor the other shape bits, so only the box is given up, both its
// bit and its attribute. Rotate does the same.
brSfData *brSfGreg3Base::Move(brVector const &d) {
  EachPnt([](brVector &p, void const *c) { p += *static_cast<brVector const *>(c); }, &d);
  ClrWork(kBoxBit);
  DropBox();
  return this;
}

brSfData *brSfGreg3Base::Rotate(brVector const &p, brVector const &axis, double angle) {
  struct A {
    brVector const &p, &axis;
    double angle;
  } a{p, axis, angle};
  EachPnt([](brVector &q, void const *c) {
    A const *x = static_cast<A const *>(c);
    q.Rotate(x->p, x->axis, x->angle);
  }, &a);
  ClrWork(kBoxBit);
  DropBox();
  return this;
}

brSfData *brSfGreg3Base::Scale(brVector const &c, double s) {
  struct A {
    brVector const &c;
    double s;
  } a{c, s};
  EachPnt([](brVector &q, void const *x) {
    A const *y = static_cast<A const *>(x);
    q = y->c + (q - y->c) * y->s;
  }, &a);
  // Clears the box, kind, extrusion and revolution bits together, so that Kind works its answer
  // out again. Mirror and Trans do likewise.
  ClrWork(0xFEu);
  DropBox();
  return this;
}

brSfData *brSfGreg3Base::Mirror(brVector const &p, brVector const &n) {
  struct A {
    brVector const &p, &n;
  } a{p, n};
  EachPnt([](brVector &q, void const *x) {
    A const *y = static_cast<A const *>(x);
    q.Mirror(y->p, y->n);
  }, &a);
  ClrWork(0xFEu);
  DropBox();
  return this;
}

// The matrix is applied to the control points alone; the surface is not sampled or fitted anew.
brSfData *brSfGreg3Base::Trans(brMatrix const &m) {
  EachPnt([](brVector &q, void const *x) { q.TransPnt(*static_cast<brMatrix const *>(x)); }, &m);
  ClrWork(0xFEu);
  DropBox();
  return this;
}

// Exchanges u and v by transposing the control points, which turns the normal round.
brSfData *brSfGreg3Base::Reverse() {
  for (int r = 0; r < 4; r++)
    for (int k = r + 1; k < 4; k++) std::swap(m_r[r][k], m_r[k][r]);
  // Exchanging u and v also exchanges the roles of inner row points and twins, since the twins act
  // on the v edges. After these swaps the row point (1,2) is the old twin of (2,1), and the twin
  // of (1,2) is the old row point (2,1).
  if (m_t) {
    std::swap(m_r[1][1], m_t[0]);
    std::swap(m_r[2][2], m_t[3]);
    std::swap(m_t[1], m_t[2]);
    std::swap(m_r[1][2], m_t[1]);
    std::swap(m_r[2][1], m_t[2]);
  }
  // The same points in another order fill the same box, so the box bit stays. The kind and the
  // other shape bits depend on the direction and must go.
  ClrWork(0xFCu);
  return this;
}

brSfData *brSfGreg3Base::TurnPrm(int n) {
  // Any count, negative ones included, is taken modulo 4.
  int i = ((n % 4) + 4) % 4;
  if (i == 0) return this;
  // The twelve border points in order around the patch, as row and column. A quarter turn moves
  // each by three places: with i = 1, point (0,0) takes the old (0,3).
  static int const ring[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                  {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
  // A full copy is needed, because the moves below overwrite points that later steps still read.
  brVector old[20];
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) old[4 * r + k] = m_r[r][k];
  if (m_t)
    for (int k = 0; k < 4; k++) old[16 + k] = m_t[k];
  for (int j = 0; j < 12; j++) {
    int const *from = ring[(j + 3 * i) % 12];
    m_r[ring[j][0]][ring[j][1]] = old[4 * from[0] + from[1]];
  }
  if (m_t) {
    // P11, P40, P41, P12, P22, P43, P42, P21 as indices into old.
    static int const inner[8] = {5, 16, 17, 6, 10, 19, 18, 9};
    // Around the inner ring row points and twins lie in pairs, so a quarter turn is two places.
    // With i = 1, row point 5 takes old entry 17, a twin, because u edges and v edges change
    // places.
    for (int j = 0; j < 8; j++) {
      int to = inner[j], from = inner[(j + 2 * i) % 8];
      if (to >= 16)
        m_t[to - 16] = old[from];
      else
        m_r[to / 4][to % 4] = old[from];
    }
  } else {
    // Without twins the inner ring has only four points, and a quarter turn is one place: point 5
    // takes the old point 6.
    static int const inner[4] = {5, 6, 10, 9};
    for (int j = 0; j < 4; j++) {
      int to = inner[j], from = inner[(j + i) % 4];
      m_r[to / 4][to % 4] = old[from];
    }
  }
  // As in Reverse, the box stays valid, while a quarter turn can change which direction is
  // straight.
  ClrWork(0xFCu);
  return this;
}
