// Gregory patch queries on the whole patch or its sides: area, box with its attribute cache,
// collapsed sides, the plane, extrusion, revolution, ruled and sameness tests and the boundary
// curves.
#include <cmath>

#include "brAtValue.h"
#include "brError.h"
#include "brGeomEps.h"
#include "brSfGreg3.h"
#include "brWorld.h"

namespace {

// Answers questions about a whole patch or its sides from the control rows m_r and, where present,
// the twins m_t. Most tests copy control points into short arrays, wrap them in temporary cubic
// curves and let those curves decide whether they are points, lines, arcs or the same. The queries
// are const but remember answers in work bits through a const_cast: 2 for the box, 0x30 for
// extrusion, 0xC0 for revolution. Those answers describe the control points at the time of asking,
// so changing the points makes them stale. IsRevolve with a default tolerance also goes through
// BndBox.
constexpr char kSrcBase[] = "brSfGreg3Base";
constexpr char kBoxAttr[] = "_%Gr3Box";
constexpr int kLineIso = 1310;
constexpr int kLineSide = 1320;

// A vector no longer than the distance tolerance gives the zero vector, which avoids dividing by
// almost nothing; callers must expect a result that is not of unit length.
brVector UnitSq(brVector v) {
  double l2 = v.Length2(), t = brGeomEps::Dist2();
  if (l2 <= t) return brVector();
  return v / std::sqrt(l2);
}

bool EvenLine(brVector const &q0, brVector const &q1, brVector const &q2, brVector const &q3, double tol) {
  brVector q[4] = {q0, q1, q2, q3};
  return brCvBez3Base(q).IsLine(nullptr, nullptr, tol) != 0;
}

// The four control points of side 1..4 (sides 1 and 2 run in v, 3 and 4 in u).
void SidePnts(brSfGreg3Base const &g, int side, brVector *q) {
  for (int i = 0; i < 4; i++) {
    switch (side) {
      case 1: q[i] = g.Row(i)[0]; break;
      case 2: q[i] = g.Row(i)[3]; break;
      case 3: q[i] = g.Row(0)[i]; break;
      default: q[i] = g.Row(3)[i]; break;
    }
  }
}

// Carries the patch and the u range through the integrator's untyped pointer. Outer fills in v for
// each strip before Inner reads it.
struct AreaCtx {
  brSfGreg3Base const *g;
  double ua, ub, v;
};

// The integrand is the length of the cross product of the two partial derivatives, that is the
// area scale of the patch at (u, v).
double Inner(double u, void const *c) {
  AreaCtx const *a = static_cast<AreaCtx const *>(c);
  brVector pu, pv;
  a->g->Eval(u, a->v, nullptr, &pu, &pv, nullptr);
  return (pu % pv).Length();
}

double Outer(double v, void const *c) {
  // The context arrives const, so v is set in a local copy, which lives until the inner
  // integration has returned.
  AreaCtx a = *static_cast<AreaCtx const *>(c);
  a.v = v;
  return brIntegrate(0.01 * brGeomEps::Dist(), a.ua, a.ub, 1000, Inner, &a);
}

}  // namespace

double brSfGreg3Base::Area(double ua, double va, double ub, double vb) const {
  Kind();
  // Descending ranges give the negative area, an empty one zero.
  double sign = 1.0;
  // Each swapped range flips the sign once: u from 1 to 0 with v from 0 to 1 gives a negative
  // area, while both ranges descending give a positive one.
  if (ua > ub) {
    std::swap(ua, ub);
    sign = -sign;
  }
  if (va > vb) {
    std::swap(va, vb);
    sign = -sign;
  }
  if (ua == ub || va == vb) return 0.0;
  AreaCtx c{this, ua, ub, 0.0};
  return sign * brIntegrate(0.01 * brGeomEps::Dist(), va, vb, 1000, Outer, &c);
}

brBox brSfGreg3Base::BndBox(double tol) const {
  double t = tol > 0.0 ? tol : brGeomEps::Dist();
  brSfGreg3Base *self = const_cast<brSfGreg3Base *>(this);
  bool keep = brCurWorld && brCurWorld->TstMode(64);
  // Work bit 2 says that the box attribute has been stored. It is used only while the current
  // world has mode 64 on; with the mode off, bit and attribute are both dropped and the box is
  // computed afresh.
  if (TstWork(2u)) {
    if (keep) {
      brPtr<brAtData> a = FindAttr(kBoxAttr);
      // The attribute is checked for its class and for two vectors before it is read as minimum
      // and maximum corner; if it does not fit, the bit is cleared and the box is rebuilt below.
      if (a && a->AtClass() == 3 && a->AtSize() >= 2) {
        brVector const *v = static_cast<brVector const *>(a->AtData());
        return brBox(v[0], v[1], 0, t);
      }
      self->ClrWork(2u);
    } else {
      self->ClrWork(2u);
      brPtr<brAtData> a = self->DelAttr(kBoxAttr, 0);
    }
  }
  // The box encloses the control points, not the surface itself. A patch point is a weighted mean
  // of them, so the box contains the patch but may be larger than it. The twins have to be added
  // as well, since they pull on the interior.
  brBox b(m_r[0][0], m_r[0][0], 0, t);
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) b.AddPnt(m_r[r][k]);
  if (m_t)
    for (int k = 0; k < 4; k++) b.AddPnt(m_t[k]);
  if (keep) {
    brVector v[2] = {b.MinPnt(), b.MaxPnt()};
    brAtVector *a = new brAtVector(kBoxAttr);
    brPtr<brAtData> hold(a);
    a->SetData(v, 2);
    self->SetAttr(hold, 0);
    // The bit is set last, so that it does not announce an attribute before SetAttr has returned.
    self->SetWork(2u);
  }
  return b;
}

int brSfGreg3Base::IsDegen(int side, double tol) const { return IsDegenPnt(side, nullptr, tol) ? -1 : 0; }

brBool brSfGreg3Base::IsDegenPnt(int side, brVector *point, double tol) const {
  if (side < 1 || side > 4) throw brErrInvParam(kSrcBase, kLineSide);
  brVector q[4];
  SidePnts(*this, side, q);
  if (!brCvBez3Base(q).IsPoint(nullptr, tol > 0.0 ? tol : brGeomEps::Dist())) return 0;
  // This is the cubic at its middle parameter, where the Bernstein weights are 1/8, 3/8, 3/8 and
  // 1/8; it averages out the small spread the tolerance allows.
  if (point) *point = (q[0] + 3.0 * q[1] + 3.0 * q[2] + q[3]) / 8.0;
  return 1;
}

// Accepts only a rectangle with evenly spaced control points, so that u and v run linearly along
// au and av over the lengths lu and lv. A flat patch with curved sides or uneven points is
// refused. The outputs are written only on success.
brBool brSfGreg3Base::IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu, double *lv,
                              double tol) const {
  if (m_t) return 0;
  double dt = brGeomEps::Dist(), t = tol > dt ? tol : dt;
  brVector const &P00 = m_r[0][0], &P03 = m_r[0][3], &P30 = m_r[3][0], &P33 = m_r[3][3];
  // The corners form a parallelogram when both diagonals have the same midpoint, hence the equal
  // sums.
  if (!(P03 + P30).IsSame(P33 + P00, t)) return 0;
  brVector U = ((P03 + P33) - (P00 + P30)) / 2.0, V = ((P30 + P33) - (P00 + P03)) / 2.0;
  double lU = U.Length(), lV = V.Length();
  if (!(lU > t) || !(lV > t)) return 0;
  brVector ax = U / lU, nn = UnitSq(ax % (V / lV)), ay = nn % ax;
  // This refuses a sheared parallelogram. With P00 (0,0), P03 (1,0), P30 (0.5,1) and P33 (1.5,1)
  // the sums agree, but lV is about 1.118 and ay is (0,1), so P30 is compared with (0,1.118) and
  // fails.
  if (!P30.IsSame(P00 + lV * ay, dt)) return 0;
  for (int r = 0; r < 4; r++) {
    brVector const *R = m_r[r];
    if (!R[1].IsSame((2.0 * R[0] + R[3]) / 3.0, t) || !R[2].IsSame((R[0] + 2.0 * R[3]) / 3.0, t)) return 0;
  }
  // The outer columns are enough here: every row already has its inner points at the thirds, so
  // evenly spaced ends carry over to the inner columns.
  for (int k : {0, 3}) {
    if (!m_r[1][k].IsSame((2.0 * m_r[0][k] + m_r[3][k]) / 3.0, t) ||
        !m_r[2][k].IsSame((m_r[0][k] + 2.0 * m_r[3][k]) / 3.0, t))
      return 0;
  }
  if (org) *org = P00;
  if (au) *au = ax;
  if (av) *av = ay;
  if (n) *n = nn;
  if (lu) *lu = lU;
  if (lv) *lv = lV;
  return 1;
}

brBool brSfGreg3Base::IsExtrude(brCvData **profile, brVector *dir, int *code, double tol) const {
  if (m_t) return 0;
  brSfGreg3Base *self = const_cast<brSfGreg3Base *>(this);
  // Only the default tolerance uses the cache, because the bits do not record which tolerance gave
  // the answer.
  bool cache = !(tol > 0.0);
  if (cache) {
    tol = brGeomEps::Sec();
    unsigned b = TstWork(0x30u);
    // The pair of bits reads: none for not yet asked, both for no, 0x10 alone for code 1 and 0x20
    // alone for code 3. A caller who wants the profile or direction gets the full computation, as
    // these are not stored.
    if (!profile && !dir && b) {
      if (b == 0x30u) return 0;
      if (code) *code = b == 0x10u ? 1 : 3;
      return 1;
    }
    // Both bits are set first, which means no. A success then clears one of them, so the failing
    // return at the end needs no bookkeeping.
    self->SetWork(0x30u);
  }
  // Along v: row 3 moved onto row 0, and every column an evenly spaced line.
  brVector a[4], b[4];
  brVector shift = m_r[0][0] - m_r[3][0];
  for (int k = 0; k < 4; k++) {
    a[k] = m_r[0][k];
    b[k] = m_r[3][k] + shift;
  }
  bool ok = brCvBez3Base(b).IsSame(&static_cast<brCvData const &>(brCvBez3Base(a)), tol) != 0;
  for (int k = 0; k < 4 && ok; k++) ok = EvenLine(m_r[0][k], m_r[1][k], m_r[2][k], m_r[3][k], tol);
  if (ok) {
    if (profile) *profile = new brCvBez3(a, 0);
    if (dir) *dir = m_r[3][0] - m_r[0][0];
    if (code) *code = 1;
    if (cache) self->ClrWork(0x20u);
    return 1;
  }
  // Along u: side 2 moved onto side 1 (both reversed), and every row an evenly spaced line.
  shift = m_r[0][0] - m_r[0][3];
  // Both sides are read from row 3 to row 0, so that points of the same row are still compared
  // with each other.
  for (int i = 0; i < 4; i++) {
    a[i] = m_r[3 - i][0];
    b[i] = m_r[3 - i][3] + shift;
  }
  ok = brCvBez3Base(b).IsSame(&static_cast<brCvData const &>(brCvBez3Base(a)), tol) != 0;
  for (int r = 0; r < 4 && ok; r++) ok = EvenLine(m_r[r][0], m_r[r][1], m_r[r][2], m_r[r][3], tol);
  if (ok) {
    if (profile) *profile = new brCvBez3(a, 0);
    if (dir) *dir = m_r[0][3] - m_r[0][0];
    if (code) *code = 3;
    if (cache) self->ClrWork(0x10u);
    return 1;
  }
  return 0;
}

// Asks less than IsExtrude: the lines must be straight and even, but the two end curves may
// differ. Columns are tried first, so a patch ruled both ways reports code 1. The curves are new
// objects to which no pointer is kept here, so they are the caller's to release.
brBool brSfGreg3Base::IsRuled(brCvData **first, brCvData **second, int *code, double tol) const {
  if (m_t) return 0;
  if (!(tol > 0.0)) tol = brGeomEps::Sec();
  bool cols = true, rows = true;
  for (int k = 0; k < 4 && cols; k++) cols = EvenLine(m_r[0][k], m_r[1][k], m_r[2][k], m_r[3][k], tol);
  brVector a[4], b[4];
  if (cols) {
    for (int k = 0; k < 4; k++) {
      a[k] = m_r[0][k];
      b[k] = m_r[3][k];
    }
    if (code) *code = 1;
  } else {
    for (int r = 0; r < 4 && rows; r++) rows = EvenLine(m_r[r][0], m_r[r][1], m_r[r][2], m_r[r][3], tol);
    if (!rows) return 0;
    for (int i = 0; i < 4; i++) {
      a[i] = m_r[3 - i][0];
      b[i] = m_r[3 - i][3];
    }
    if (code) *code = 3;
  }
  if (first) *first = new brCvBez3(a, 0);
  if (second) *second = new brCvBez3(b, 0);
  return 1;
}

namespace {

// An arc, a point (zero directions, radius and angle) or neither.
struct ArcOf {
  bool ok = false, point = false;
  brVector c, x, y, ax;
  double r = 0.0, ang = 0.0;
};

// An arc whose radius does not exceed the Sec tolerance is turned into a point, since its
// directions and angle mean nothing. A curve that is no arc gets a second chance as a point.
ArcOf AskArc(brCvBez3Base &cv, double tol) {
  ArcOf a;
  double sec = brGeomEps::Sec();
  if (cv.IsArc(&a.c, &a.x, &a.y, &a.ax, &a.r, &a.ang, tol)) {
    a.ok = true;
    if (!(a.r > sec)) {
      a.point = true;
      a.x = a.y = a.ax = brVector();
      a.r = a.ang = 0.0;
    }
    return a;
  }
  brVector p;
  if (cv.IsPoint(&p, sec)) {
    a.ok = a.point = true;
    a.c = p;
  }
  return a;
}

}  // namespace

// Tries sides 3 and 4 as the arcs first (code 3), then sides 1 and 2 (code 1). Both arcs must
// share axis, directions and angle, the remaining two sides must match after a turn, and the patch
// centre must lie on the sweep.
brBool brSfGreg3Base::IsRevolve(brCvData **profile, brVector *axisPnt, brVector *startDir, brVector *thirdDir,
                                brVector *axisDir, double *angle, int *code, double tol) const {
  brSfGreg3Base *self = const_cast<brSfGreg3Base *>(this);
  bool cache = !(tol > 0.0);
  if (cache) {
    unsigned b = TstWork(0xC0u);
    if (!profile && !axisPnt && !startDir && !thirdDir && !axisDir && !angle && b) {
      if (b == 0xC0u) return 0;
      if (code) *code = b == 0x40u ? 1 : 3;
      return 1;
    }
    self->SetWork(0xC0u);
    brBox box = BndBox(0.0);
    // The default tolerance is half a percent of the box diagonal: a diagonal of 20 gives 0.1.
    tol = 0.005 * (box.MaxPnt() - box.MinPnt()).Length();
  }
  double dt = brGeomEps::Dist(), pt = brGeomEps::Prm();
  for (int pass = 0; pass < 2; pass++) {
    int dir = pass == 0 ? 3 : 1, other = pass == 0 ? 1 : 3;
    brVector qa[4], qb[4];
    SidePnts(*this, dir == 3 ? 3 : 1, qa);
    SidePnts(*this, dir == 3 ? 4 : 2, qb);
    brCvBez3Base A(qa), B(qb);
    ArcOf a = AskArc(A, tol), b = AskArc(B, tol);
    if (!a.ok || !b.ok || (a.point && b.point)) continue;
    // A side collapsed onto the axis, as at the tip of a cone, has no directions of its own. It
    // borrows those of the other arc, so the comparisons pass and the averages below are not
    // distorted.
    if (a.point) {
      a.x = b.x, a.y = b.y, a.ax = b.ax, a.ang = b.ang;
    } else if (b.point) {
      b.x = a.x, b.y = a.y, b.ax = a.ax, b.ang = a.ang;
    }
    double R = a.r > b.r ? a.r : b.r;
    if (!(R > dt)) continue;
    // The distance tolerance becomes an angle at the larger radius, held between the parameter
    // tolerance and 0.01. With tol 0.1, radius 20 gives 0.005, while radius 5 would give 0.02 and
    // is cut to 0.01.
    double w = tol / R;
    if (w > 0.01) w = 0.01;
    if (w < pt) w = pt;
    if (std::fabs(a.ang - b.ang) > w || !(a.x - b.x).IsZero(w) || !(a.y - b.y).IsZero(w) ||
        !(a.ax - b.ax).IsZero(w))
      continue;
    brVector e = a.ax, K = b.c - a.c;
    // What is left of K after removing its part along e is the distance of the second centre from
    // the first axis. The same test with b.c + b.ax makes the second axis run along the first.
    if ((K - e * (K * e)).Length() > tol) continue;
    K = b.c + b.ax - a.c;
    if ((K - e * (K * e)).Length() > tol) continue;
    brVector ap = (a.c + b.c) / 2.0, ad = UnitSq((a.ax + b.ax) / 2.0);
    brVector sd = (a.x + b.x) / 2.0;
    // Averaging may tilt the start direction, so its part along the axis is removed before
    // scaling; otherwise td would not complete a right-angled frame.
    sd = UnitSq(sd - ad * (sd * ad));
    brVector td = ad % sd;
    double ang = (a.ang + b.ang) / 2.0;
    // The profiles: the sides across the sweep; the second turned back onto the first.
    brVector pa[4], pb[4];
    SidePnts(*this, other == 1 ? 1 : 3, pa);
    SidePnts(*this, other == 1 ? 2 : 4, pb);
    brCvBez3Base P1(pa), P2(pb);
    P2.Rotate(ap, ad, -ang);
    if (!P2.IsSame(&static_cast<brCvData const &>(P1), tol)) continue;
    // The second profile now stands half way through the sweep, where its middle must meet the
    // patch at (0.5, 0.5). This catches a patch whose four sides fit a revolution but whose
    // interior bulges.
    P2.Rotate(ap, ad, ang / 2.0);
    brVector mid, here;
    P2.Eval(0.5, &mid, nullptr, nullptr);
    Eval(0.5, 0.5, &here, nullptr, nullptr, nullptr);
    if (!mid.IsSame(here, tol)) continue;
    if (profile) {
      // A view cannot make new data: the profile is projected from a curve of its own.
      brCvBez3 side(pa, 0);
      brCvData *pr = side.ProjPlane(ap, td);
      if (pass == 1) pr->Reverse();
      *profile = pr;
    }
    if (axisPnt) *axisPnt = ap;
    if (startDir) *startDir = sd;
    if (thirdDir) *thirdDir = td;
    if (axisDir) *axisDir = ad;
    if (angle) *angle = ang;
    if (code) *code = pass == 0 ? 3 : 1;
    if (cache) self->ClrWork(pass == 0 ? 0x40u : 0x80u);
    return 1;
  }
  return 0;
}

brBool brSfGreg3Base::IsSame(brSfData const *o, double tol) const {
  if (!o || o->SfType() != 2) return 0;
  brSfGreg3Base const *g = static_cast<brSfGreg3Base const *>(o);
  if (HasTwins() != g->HasTwins()) return 0;
  double dt = brGeomEps::Dist();
  if (tol >= dt) tol += brGeomEps::Dist2();
  // Row 4 holds the twins and is compared only when both patches have them. Points are compared
  // index by index, so the same shape with turned or reversed parameters is not the same here.
  for (int r = 0; r < (m_t ? 5 : 4); r++)
    for (int k = 0; k < 4; k++)
      if (!Row(r)[k].IsSame(g->Row(r)[k], tol)) return 0;
  return 1;
}

brCvData *brSfGreg3Base::IsoCurve(int dir, double value) const {
  // Only the sides can be had as curves, and the value must be exactly 0 or 1. Direction 1 gives
  // sides 1 and 2, direction 3 gives sides 3 and 4.
  if ((dir != 1 && dir != 3) || (value != 0.0 && value != 1.0)) throw brErrInvSfType(kSrcBase, kLineIso);
  brVector q[4];
  SidePnts(*this, dir + (value > 0.0 ? 1 : 0), q);
  return new brCvBez3(q, 0);
}
