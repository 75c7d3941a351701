// The straight-line curve datum and its segment routines.
#include <cmath>
#include <cstdlib>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brCvLine";
constexpr int kLineMem = 87;
constexpr int kLineChgVec = 733;
constexpr int kLineTag = 1005;

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

// The step for dividing a line: the polyline size of the curve library in use if positive, else
// 100 times the tolerance, so 0.01 gives 1.
double StepOf(double tol) {
  double s = brCurWorld && brCurWorld->CvLibCell.InUse ? brCurWorld->CvLibCell.InUse->GetPllnSize() : 0.0;
  return s > 0.0 ? s : 100.0 * tol;
}

brVector UnitOrZero(brVector v) {
  double l2 = v.Length2();
  double t = DistTol();
  if (l2 <= t * t) return brVector();
  return v / std::sqrt(l2);
}

// The cast is unchecked, so callers must first make sure that CvType() is 1.
brCvLine const &AsLine(brCvData const *d) { return *static_cast<brCvLine const *>(d); }

}  // namespace

brCvLine::brCvLine() { SetKind(1, 0); }
brCvLine::brCvLine(brCvLine const &l) : brCvData(l), m_s(l.m_s), m_e(l.m_e) { SetKind(1, l.SpType()); }
brCvLine::brCvLine(brVector const &s, brVector const &e, brSpType t) : m_s(s), m_e(e) { SetKind(1, t); }

// Both points are read into locals first, so a broken record leaves the members as they were and
// *used at 0; ReadAt takes that 0 as failure.
brCvLine::brCvLine(int mode, char const *buf, int len, int *used) {
  SetKind(1, 0);
  if (used) *used = 0;
  brIO::Reader r{mode, buf, len};
  if (mode)
    while (r.Left() > 0 && (buf[r.pos] == '\t' || buf[r.pos] == ' ' || buf[r.pos] == '\n')) ++r.pos;
  if (!r.Tag("line   ", kSrc, kLineTag)) return;
  int t = 0;
  brVector s, e;
  if (!r.Int(t) || r.Left() < 1 || !r.Get(brStrVector, 1, &s) || r.Left() < 1 ||
      !r.Get(brStrVector, 1, &e))
    return;
  m_s = s;
  m_e = e;
  // Only the two low bits count as space type, so a stored 5 becomes 1.
  SetKind(1, t & 3);
  if (used) *used = r.pos;
}

brCvLine &brCvLine::operator=(brCvLine const &l) {
  if (this == &l) return *this;
  m_s = l.m_s;
  m_e = l.m_e;
  SetFlag((static_cast<unsigned>(l.SpType()) & 3u) << 6);
  return *this;
}

// Writes the fields in the order the reading constructor expects. The buffer is zeroed and 16
// bytes larger than the limit given to the writer, which leaves zeros behind the text. The caller
// frees it.
char *brCvLine::Print(int mode, int *length) const {
  char *buf = static_cast<char *>(brCalloc(232, 1));
  if (!buf) throw brErrNoMemory(kSrc, kLineMem);
  brIO::Writer w{mode, buf, 216};
  int t = SpType();
  if (!(w.Tab() && w.Chars("line   ", 7) && w.Int(t) && w.LF() && w.Put(brStrVector, 1, &m_s) &&
        w.LF() && w.Put(brStrVector, 1, &m_e))) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineMem);
  }
  if (length) *length = w.pos;
  return buf;
}

void brCvLine::Eval(double t, brVector *p, brVector *d1, brVector *d2) const {
  brVector d = m_e - m_s;
  // The ends are returned exactly, because m_s + 1 * d can round: from 1e16 to 1 it would give 0.
  // Values outside 0..1 continue the line.
  if (p) *p = t == 0.0 ? m_s : (t == 1.0 ? m_e : m_s + t * d);
  if (d1) *d1 = d;
  if (d2) *d2 = brVector();
}

// Drops p onto the endless line. With clamp, a foot outside the ends is moved only if it lies
// within tolerance of the end; otherwise the status is 0 and the foot stays outside. On a line
// from (0,0,0) to (10,0,0), p = (12,1,0) gives t = 1.2, foot (12,0,0) and status 0.
int brCvLine::Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp,
                      double maxDist, int, double) const {
  double tol = DefTol(0.0);
  brVector d = m_e - m_s;
  double l2 = d.Length2();
  // A line without length has no direction to divide by and answers with its middle.
  double tt = std::fabs(l2) > tol * tol ? (d * (p - m_s)) / l2 : 0.5;
  int status = 1;
  brVector f = m_s + tt * d;
  if (clamp && (tt < 0.0 || tt > 1.0)) {
    double te = tt < 0.0 ? 0.0 : 1.0;
    brVector e = Pnt(te);
    if (f.IsSame(e, tol)) {
      f = e;
      tt = te;
    } else {
      status = 0;
    }
  }
  if (dist || maxDist > 0.0) {
    // Measured after the move to an end, so distance and foot agree. A maxDist of 0 or less sets
    // no limit.
    double d2 = (f - p).Length2();
    if (maxDist > 0.0 && d2 > maxDist * maxDist) status = 0;
    if (dist) *dist = std::sqrt(d2);
  }
  if (foot) *foot = f;
  if (t) *t = tt;
  return status;
}

// In mode 4 with a positive tolerance the number of spans is even unless one is enough. With tol
// 0.01 and step 1, a length of 2.5 needs 3 spans and gets 4, 0.5 exceeds the chord of 0.1 and gets
// 2, and 0.05 gets 1. Other modes give just the two ends.
void brCvLine::Divide(int mode, int, brArray<double> *params, brArray<brVector> *points, double tol) const {
  int n = 1;
  if (mode == 4 && tol > 0.0) {
    double step = StepOf(tol), chord = 10.0 * tol > 1.0 ? 1.0 : 10.0 * tol;
    double L = (m_e - m_s).Length();
    double k = std::ceil(L / step);
    // The negated test also catches NaN, which must not reach the cast to int.
    if (!(k < 1e8)) k = 1e8;  // a huge or broken length must not ask for unbounded storage
    n = static_cast<int>(k);
    if (n <= 1)
      n = L > chord ? 2 : 1;
    else if (n % 2)
      ++n;
  }
  if (params) params->Resize(n + 1);
  if (points) points->Resize(n + 1);
  for (int i = 0; i <= n; i++) {
    double s = static_cast<double>(i) / n;
    if (params) (*params)[i] = s;
    if (points) (*points)[i] = i == 0 ? m_s : (i == n ? m_e : (1.0 - s) * m_s + s * m_e);
  }
}

brPolyln brCvLine::Polyln(int mode, int count, double tol) const {
  brArray<brVector> pts;
  if (mode == 4 && tol > 0.0) {
    Divide(4, count, nullptr, &pts, tol);
  } else {
    pts.Resize(2);
    pts[0] = m_s;
    pts[1] = m_e;
  }
  return brPolyln::Chain(pts);
}

// Signed: on a line of length 10, going from 0.25 to 0.75 gives 5 and going back gives -5.
double brCvLine::Length(double t0, double t1) const { return (m_e - m_s).Length() * (t1 - t0); }

// Trapezoid sums of y dz, z dx and x dy. A single segment depends on the origin: (1,0,0) to
// (1,2,0) gives 2 in Z. Only the sum around a closed loop is its area vector.
brVector brCvLine::AreaVec(double t0, double t1) const {
  brVector a = Pnt(t0), b = Pnt(t1);
  return brVector(0.5 * (b.Z() - a.Z()) * (a.Y() + b.Y()), 0.5 * (b.X() - a.X()) * (a.Z() + b.Z()),
                  0.5 * (b.Y() - a.Y()) * (a.X() + b.X()));
}

// Coordinates that the space type does not have are set to 0: type 1 keeps X and Y, and types
// above it keep X alone.
brBox brCvLine::BndBox(double tol) const {
  brSpType t = SpType();
  brVector lo(std::fmin(m_s.X(), m_e.X()), t < 2 ? std::fmin(m_s.Y(), m_e.Y()) : 0.0,
              t == 0 ? std::fmin(m_s.Z(), m_e.Z()) : 0.0);
  brVector hi(std::fmax(m_s.X(), m_e.X()), t < 2 ? std::fmax(m_s.Y(), m_e.Y()) : 0.0,
              t == 0 ? std::fmax(m_s.Z(), m_e.Z()) : 0.0);
  return brBox(lo, hi, t, DefTol(tol));
}

brBool brCvLine::IsOnPlane(brVector const &p, brVector const &n, double tol) const {
  double t = tol > 0.0 ? tol : DistTol();
  // Distance to a plane is linear along the line, so testing the ends is enough. n must have
  // length 1 for t to be a distance.
  return std::fabs((m_s - p) * n) <= t && std::fabs((m_e - p) * n) <= t;
}

brBool brCvLine::IsPlanar(brVector *p, brVector *n, double) const {
  if (p) *p = m_s;
  if (n) {
    brVector d = m_e - m_s;
    if (d.IsZero(DistTol())) {
      *n = brVector(0, 0, 1);
    } else {
      // Many planes hold a line, and this picks one. A line along Z gives no cross product with Z,
      // so Y is used: direction (0,0,5) yields the normal (-1,0,0).
      brVector c = d % brVector(0, 0, 1);
      if (c.IsZero(DistTol())) c = d % brVector(0, 1, 0);
      *n = UnitOrZero(c);
    }
  }
  return 1;
}

brBool brCvLine::IsPoint(brVector *p, double tol) const {
  if (!(m_e - m_s).IsZero(DefTol(tol))) return 0;
  if (p) *p = (m_s + m_e) / 2.0;
  return 1;
}

brBool brCvLine::IsLine(brVector *s, brVector *e, double) const {
  if (s) *s = m_s;
  if (e) *e = m_e;
  return 1;
}

// The ends are compared in order, so a reversed line is not the same.
brBool brCvLine::IsSame(brCvData const *o, double tol) const {
  if (!o || o->CvType() != 1) return 0;
  double t = DefTol(tol);
  return m_s.IsSame(AsLine(o).m_s, t) && m_e.IsSame(AsLine(o).m_e, t);
}

// Treats both lines as endless and fills the outputs whatever the result. It returns 3 for a
// crossing, -1 for 3-D lines that pass each other, and, when a line is a point or they are
// parallel, 1 if they touch within tolerance or else 0.
int brCvLine::Cross(brCvLine const *o, brVector *pHere, brVector *pThere, double *tHere, double *tThere,
                    int closest) const {
  double tol = DefTol(0.0);
  brVector dA = m_e - m_s, dB = o->m_e - o->m_s;
  brVector ph, pt;
  double th = 0.5, tt = 0.5;
  int r;
  // Stands in where no single crossing exists: the middle of the other line is dropped onto this
  // one, and the distance decides.
  auto projectMid = [&]() {
    pt = (o->m_s + o->m_e) / 2.0;
    tt = 0.5;
    double dist;
    Project(pt, &ph, &th, &dist, 0, 0.0, 0, 0.5);
    return dist <= tol ? 1 : 0;
  };
  // This case comes first because a point offers no direction to project on; the roles are swapped
  // instead.
  if (dA.IsZero(tol)) {
    ph = (m_s + m_e) / 2.0;
    th = 0.5;
    if (dB.IsZero(tol)) {
      pt = (o->m_s + o->m_e) / 2.0;
      tt = 0.5;
      r = (pt - ph).Length2() <= tol * tol ? 1 : 0;
    } else {
      double dist;
      o->Project(ph, &pt, &tt, &dist, 0, 0.0, 0, 0.5);
      r = dist <= tol ? 1 : 0;
    }
  } else if (dB.IsZero(tol)) {
    r = projectMid();
  } else {
    brVector uA = UnitOrZero(dA), uB = UnitOrZero(dB);
    double pt9 = PrmTol();
    if (uA.IsSame(uB, pt9) || uA.IsSame(-uB, pt9)) {
      r = projectMid();
    } else {
      brVector w = m_s - o->m_s;
      // Solves for the closest points of both lines. For (0,0,0)-(2,0,0) and (1,-1,0)-(1,3,0): a =
      // 4, b = 0, c = 16, d = -2, e = 4, det = 64, so th = 0.5 and tt = 0.25, both at (1,0,0).
      double a = dA * dA, b = dA * dB, c = dB * dB, d = w * dA, e = w * dB;
      double det = a * c - b * b;
      if (std::fabs(det) <= tol * tol * tol * tol) {
        r = projectMid();
      } else {
        th = (b * e - c * d) / det;
        tt = (a * e - b * d) / det;
        ph = m_s + th * dA;
        pt = o->m_s + tt * dB;
        // Without this exception a gap between the closest points would turn the result into -1.
        if (SpType() != 0 || closest)
          r = 3;
        else
          r = ph.IsSame(pt, tol) ? 3 : -1;
      }
    }
  }
  if (pHere) *pHere = ph;
  if (pThere) *pThere = pt;
  if (tHere) *tHere = th;
  if (tThere) *tThere = tt;
  return r;
}

// Returns 0 off the line. With ends set, 1 means at an end and 2 between them; without it, 1 means
// anywhere on the endless line.
int brCvLine::OnCurve(brVector const &p, brVector *foot, double *t, int ends) const {
  double tol = DefTol(0.0), tt, dist;
  brVector f;
  Project(p, &f, &tt, &dist, 0, 0.0, 0, 0.5);
  int s;
  if (dist > tol) {
    s = 0;
  } else if (!ends) {
    s = 1;
  } else if ((f - m_s).IsZero(tol)) {
    s = 1;
    // Only the parameter is pulled back: on a line of length 10, a foot 0.005 before the start has
    // t = -0.0005 and reports 0, while the foot itself stays.
    tt = std::fmax(tt, 0.0);
  } else if ((f - m_e).IsZero(tol)) {
    s = 1;
    tt = std::fmin(tt, 1.0);
  } else {
    s = tt >= 0.0 && tt <= 1.0 ? 2 : 0;
  }
  if (foot) *foot = f;
  if (t) *t = tt;
  return s;
}

int brCvLine::CrossLine(brCvData *line, brArray<brVector> *here, brArray<brVector> *there,
                        brArray<double> *tHere, brArray<double> *tThere, double tol) const {
  if (!line || line->CvType() != 1) return 0;
  double t = DefTol(tol);
  brVector ph, pt;
  double th, tt;
  int s = Cross(static_cast<brCvLine *>(line), &ph, &pt, &th, &tt, 0);
  if (s == 0 || s == 1) return s;
  // A result of -1 was judged by Cross with the default tolerance; here the caller's tolerance
  // decides again, so a small gap can still count as a crossing.
  if ((pt - ph).Length2() > t * t) return 0;
  if (here) here->Insert(ph, -1);
  if (there) there->Insert(pt, -1);
  if (tHere) tHere->Insert(th, -1);
  if (tThere) tThere->Insert(tt, -1);
  return 3;
}

brCvData *brCvLine::ProjPlane(brVector const &p, brVector const &n) const {
  brVector u = n;
  u.Unit();
  brVector a = m_s - ((m_s - p) * u) * u, b = m_e - ((m_e - p) * u) * u;
  return new brCvLine(a, b, 0);
}

// End 1 is the start, any other value the end. With inPlace the result is this object, otherwise a
// new one the caller owns.
brCvData *brCvLine::ChgPnt(int end, brVector const &p, int, int inPlace) {
  brCvLine *l = inPlace ? this : new brCvLine(*this);
  if (end == 1)
    l->m_s = p;
  else
    l->m_e = p;
  return l;
}

brCvData *brCvLine::ChgVec(int, brVector const &) { throw brErrInvCvType(kSrc, kLineChgVec); }

// Parts of no extent are null, not empty lines: t0 = 0 gives no before and t1 = 1 no after. The
// caller owns the pieces, each with its own 0..1.
brCvData *brCvLine::Split(double t0, double t1, int *count, brCvData **before, brCvData **after) const {
  if (count) *count = 1;
  if (before) *before = t0 > 0.0 ? new brCvLine(m_s, Pnt(t0), SpType()) : nullptr;
  if (after) *after = t1 < 1.0 ? new brCvLine(Pnt(t1), m_e, SpType()) : nullptr;
  return new brCvLine(Pnt(t0), Pnt(t1), SpType());
}

brCvData *brCvLine::Part(double t0, double t1, int *count, double *s0, double *s1) const {
  if (count) *count = 1;
  // The old ends measured on the new part: t0 = 0.25 and t1 = 0.75 give -0.5 and 1.5. t0 and t1
  // must differ.
  if (s0) *s0 = -t0 / (t1 - t0);
  if (s1) *s1 = (1.0 - t0) / (t1 - t0);
  return new brCvLine(Pnt(t0), Pnt(t1), SpType());
}

bool brCvLine::JoinSeg(brVector const &a0, brVector const &a1, brVector const &b0, brVector const &b1,
                       brVector *j0, brVector *j1, double *tJoint, brSpType t) {
  double tol = t == 0 ? DistTol() : PrmTol();
  if (!a1.IsSame(b0, tol)) return false;
  brCvLine joined(a0, b1, t);
  double tj;
  // The joint must lie on the line from a0 to b1, between its ends or at one. A segment that folds
  // back, as 0 to 3 and then 3 to 1, puts it at parameter 3 and is refused.
  int s = joined.OnCurve((a1 + b0) / 2.0, nullptr, &tj, 1);
  if (s != 1 && s != 2) return false;
  // Join passes the same vectors as input and output, so nothing may be written before the last
  // test has read them.
  if (j0) *j0 = a0;
  if (j1) *j1 = b1;
  if (tJoint) *tJoint = tj;
  return true;
}

brCvData *brCvLine::Join(brCvData *prev, brCvData *next, int *ok, double *s0, double *s1) const {
  brVector ws = m_s, we = m_e;
  double r = 0.0, s = 1.0;
  if (ok) *ok = 0;
  if (prev) {
    if (prev->CvType() != 1) return nullptr;
    brCvLine const &p = AsLine(prev);
    double tj;
    if (!JoinSeg(p.m_s, p.m_e, ws, we, &ws, &we, &tj, SpType())) return nullptr;
    r = tj;
  }
  if (next) {
    if (next->CvType() != 1) return nullptr;
    brCvLine const &n = AsLine(next);
    double tj;
    if (!JoinSeg(ws, we, n.m_s, n.m_e, &ws, &we, &tj, SpType())) return nullptr;
    s = tj;
    // The second join rescales the first parameter. Lengths 3, 1 and 4 give r = 0.75, then s = 0.5
    // and r = 0.375, which is 3/8 of the whole.
    r = s * r;
  }
  if (s0) *s0 = r;
  if (s1) *s1 = s;
  if (ok) *ok = 1;
  return new brCvLine(ws, we, SpType());
}

// This and the edits below change the datum itself and return it, so there is no second object to
// delete.
brCvData *brCvLine::Move(brVector const &v) {
  m_s += v;
  m_e += v;
  return this;
}
brCvData *brCvLine::Rotate(brVector const &p, brVector const &axis, double angle) {
  m_s.Rotate(p, axis, angle);
  m_e.Rotate(p, axis, angle);
  return this;
}
brCvData *brCvLine::Scale(brVector const &c, double s) {
  m_s.Scale(c, s);
  m_e.Scale(c, s);
  return this;
}
brCvData *brCvLine::Mirror(brVector const &p, brVector const &n) {
  m_s.Mirror(p, n);
  m_e.Mirror(p, n);
  return this;
}
brCvData *brCvLine::Trans(brMatrix const &m) {
  m_s.TransPnt(m);
  m_e.TransPnt(m);
  return this;
}
// The point at t is found at 1 - t afterwards.
brCvData *brCvLine::Reverse() {
  brVector t = m_s;
  m_s = m_e;
  m_e = t;
  return this;
}
