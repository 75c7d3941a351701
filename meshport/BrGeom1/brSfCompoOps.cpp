// The composite surface's datum operations: evaluation, area, box, degenerate sides, the shape
// tests, iso-curves, control points and knots, the joint data, transforms and parameter turns.
#include <cmath>

#include "brError.h"
#include "brGeomEps.h"
#include "brSfCompo.h"
#include "brSfCompoCv.h"
#include "brSfGreg3.h"

namespace {

// Answers questions about a surface made of a grid of patches that share one control net, and
// changes that net in place. A global u, v is turned into a patch and its local s, t; the patch
// does the work and derivatives are scaled back by the interval widths. The shape tests combine
// iso-curves cut from the net with the patches' own answers and keep the outcome in header work
// bits. Transforms edit the net directly and then drop what the patches cached, while turns build
// a new net and bind the patches to it. Check tests the rules the rest relies on.
constexpr char kSrc[] = "brSfCompo";
constexpr int kLineIsoU = 3532;
constexpr int kLineIsoV = 3549;
constexpr int kLineEmpty = 3100;

// Work bits of the header: 0x10/0x20 the extrusion answer, 0x40/0x80 the revolution answer.
constexpr unsigned kExtBits = 0x30u;
// In both pairs no bit means not yet asked, both bits mean the answer was no, and a single bit
// holds the code: the lower one 1, the higher one 3.
constexpr unsigned kRevBits = 0xC0u;

// Owns a curve datum made by a test until it is handed out.
struct CvHold {
  brCvData *c = nullptr;
  CvHold() = default;
  explicit CvHold(brCvData *d) : c(d) {}
  CvHold(CvHold const &) = delete;
  CvHold &operator=(CvHold const &) = delete;
  ~CvHold() { Drop(); }
  void Drop() {
    // A curve with a count above zero still has other holders, so it is let go here without being
    // deleted.
    if (c && c->RefCnt() == 0) delete c;
    c = nullptr;
  }
  void Set(brCvData *d) {
    Drop();
    c = d;
  }
  brCvData *Take() {
    brCvData *d = c;
    c = nullptr;
    return d;
  }
};

}  // namespace

// The patches' rows point into CtlGrid, so an edit of the net reshapes them without their
// knowledge. Each transform must call this afterwards, or a patch would go on answering from the
// work bits and the box attribute of its old shape.
void brSfCompo::DropViewCaches() {
  for (int k = 0; k < Patches.Size(); k++) {
    brSfData *p = Patches[k];
    p->ClrWork(0xFFFFu);
    brPtr<brAtData> a = p->DelAttr("_%Gr3Box", 0);
    (void)a;
  }
}

// ---- evaluation ---------------------------------------------------------------------------

int brSfCompo::Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *n, brVector *duu,
                    brVector *duv, brVector *dvu, brVector *dvv, brVector *nu, brVector *nv) const {
  if (Patches.Size() < 1) throw brErrInvSurface(kSrc, kLineEmpty);
  int i, j;
  double s, t, hu, hv;
  Local(u, v, &i, &j, &s, &t, &hu, &hv);
  int r = Patch(i, j)->Eval(s, t, p, du, dv, n, duu, duv, dvu, dvv, nu, nv);
  // The patch differentiates by its local s and t, so the chain rule divides once by the interval
  // width for each order. With an interval of 0.25, a local first derivative of length 1 becomes 4
  // and a second derivative of length 1 becomes 16. Point and normal need no scaling.
  if (du) *du /= hu;
  if (nu) *nu /= hu;
  if (dv) *dv /= hv;
  if (nv) *nv /= hv;
  if (duu) *duu /= hu * hu;
  if (duv) *duv /= hu * hv;
  if (dvu) *dvu /= hu * hv;
  if (dvv) *dvv /= hv * hv;
  return r;
}

int brSfCompo::Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1, double *k2) const {
  if (Patches.Size() < 1) throw brErrInvSurface(kSrc, kLineEmpty);
  int i, j;
  double s, t, hu, hv;
  Local(u, v, &i, &j, &s, &t, &hu, &hv);
  return Patch(i, j)->Normal(s, t, n, d1, d2, k1, k2);
}

double brSfCompo::Area(double ua, double va, double ub, double vb) const {
  if (Patches.Size() < 1) throw brErrInvSurface(kSrc, kLineEmpty);
  // Swapping one pair of bounds turns the sign and swapping both restores it, as with a double
  // integral. The sign must be taken before the swaps below destroy the order.
  double sign = ((ua > ub) != (va > vb)) ? -1.0 : 1.0;
  if (ua > ub) std::swap(ua, ub);
  if (va > vb) std::swap(va, vb);
  int i0, i1, j0, j1;
  double s0, s1, t0, t1, h;
  Local(ua, va, &i0, &j0, &s0, &t0, &h, &h);
  Local(ub, vb, &i1, &j1, &s1, &t1, &h, &h);
  double sum = 0.0;
  // Only the first and last patch in each direction are trimmed; those between count in full. With
  // knots 0, 0.5, 1 and u from 0.25 to 0.75, patch 0 gives its local 0.5 to 1 and patch 1 its
  // local 0 to 0.5.
  for (int j = j0; j <= j1; j++)
    for (int i = i0; i <= i1; i++)
      sum += Patch(i, j)->Area(i == i0 ? s0 : 0.0, j == j0 ? t0 : 0.0, i == i1 ? s1 : 1.0, j == j1 ? t1 : 1.0);
  return sum * sign;
}

brBox brSfCompo::BndBox(double tol) const {
  double t = tol > 0.0 ? tol : brGeomEps::Dist();
  if (CtlGrid.Size() < 1) return brBox(brVector(), brVector(), 0, t);
  brBox b(CtlGrid[0], CtlGrid[0], 0, t);
  // The box encloses the control net, which the surface may not fill, so it can be larger than the
  // tightest box.
  for (int k = 1; k < CtlGrid.Size(); k++) b.AddPnt(CtlGrid[k]);
  return b;
}

// ---- degenerate sides ---------------------------------------------------------------------

namespace {

// One side of the surface: dir 1 is a curve of constant u and dir 3 one of constant v, at val,
// with the opposite side at opp. The chord pair holds the side's own two ends, and the across
// pairs join each end to its partner on the opposite side. Corner indices carry u in bit 0 and v
// in bit 1.
struct SideOf {
  int dir;
  double val, opp;
  int chord[2], across[4];  // corner indices 0 S00, 1 S10, 2 S01, 3 S11
};

SideOf Side(int side) {
  switch (side) {
    case 1: return {1, 0.0, 1.0, {2, 0}, {1, 0, 3, 2}};
    case 2: return {1, 1.0, 0.0, {3, 1}, {1, 0, 3, 2}};
    case 3: return {3, 0.0, 1.0, {1, 0}, {2, 0, 3, 1}};
    default: return {3, 1.0, 0.0, {3, 2}, {2, 0, 3, 1}};
  }
}

}  // namespace

// Returns -1 when the side shrinks to a point, 1 when it coincides with the opposite side, so that
// the surface closes there, and 0 otherwise. Callers that only want closure must test for 1 or
// more, since -1 is also nonzero.
int brSfCompo::IsDegen(int side, double tol) const {
  brVector S[4];
  for (int k = 0; k < 4; k++) Eval(k & 1, k >> 1, &S[k], nullptr, nullptr, nullptr);
  SideOf d = Side(side);
  CvHold iso(IsoCurve(d.dir, d.val));
  if ((S[d.chord[0]] - S[d.chord[1]]).IsZero(tol) && iso.c->IsPoint(nullptr, tol)) return -1;
  // The corner gaps are compared first, so the opposite curve is built only when both ends already
  // meet.
  if ((S[d.across[0]] - S[d.across[1]]).IsZero(tol) && (S[d.across[2]] - S[d.across[3]]).IsZero(tol)) {
    CvHold opp(IsoCurve(d.dir, d.opp));
    if (iso.c->IsSame(opp.c, tol)) return 1;
  }
  return 0;
}

brBool brSfCompo::IsDegenPnt(int side, brVector *point, double tol) const {
  brVector S[4];
  for (int k = 0; k < 4; k++) Eval(k & 1, k >> 1, &S[k], nullptr, nullptr, nullptr);
  SideOf d = Side(side);
  // Ends that lie apart rule out a point before any curve is built.
  if (!(S[d.chord[0]] - S[d.chord[1]]).IsZero(tol)) return 0;
  CvHold iso(IsoCurve(d.dir, d.val));
  return iso.c->IsPoint(point, tol) ? 1 : 0;
}

// ---- shape tests --------------------------------------------------------------------------

brBool brSfCompo::IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu, double *lv,
                          double tol) const {
  // Several patches give 0 whatever their shape, so 0 does not prove that the surface is not flat.
  if (Patches.Size() != 1) return 0;
  return Patches[0]->IsPlane(org, au, av, n, lu, lv, tol);
}

// Code 1 means the extrusion runs along v, with the v = 0 curve as profile; code 3 means it runs
// along u. A tol that is not positive selects the default tolerance and the stored answer. A
// returned profile belongs to the caller.
brBool brSfCompo::IsExtrude(brCvData **profile, brVector *dir, int *code, double tol) const {
  brSfCompo *self = const_cast<brSfCompo *>(this);
  bool cache = !(tol > 0.0);
  // The bits hold the code alone, so a request for profile or direction has to run the test again.
  if (cache && !profile && !dir && TstWork(kExtBits)) {
    unsigned b = TstWork(kExtBits);
    if (b == kExtBits) return 0;
    if (code) *code = b == 0x10u ? 1 : 3;
    return 1;
  }
  if (cache) {
    // Both bits are set before the test, which records a no. Each early return below can then
    // simply leave, and only success clears one bit.
    self->SetWork(kExtBits);
    tol = brGeomEps::Sec();
  }
  if (Patches.Size() < 1) return 0;
  int c = 0;
  brVector d0;
  if (Patches.Size() == 1) {
    brCvData *pc = nullptr;
    if (!Patches[0]->IsExtrude(profile ? &pc : nullptr, &d0, &c, tol)) return 0;
    if (profile) *profile = brSfCompoOneSeg(pc);
  } else {
    if (!Patches[0]->IsExtrude(nullptr, &d0, &c, tol)) return 0;
    // The extrusion direction may have just one interval, that is two knots; the other direction
    // may have any number of patches.
    if (c == 1 ? NumV() != 2 : NumU() != 2) return 0;
    for (int k = 1; k < Patches.Size(); k++) {
      brVector dk;
      int ck = 0;
      // The vectors are compared as a whole, so the patches must agree in extrusion length as well
      // as in direction.
      if (!Patches[k]->IsExtrude(nullptr, &dk, &ck, tol) || ck != c || !(dk - d0).IsZero(tol)) return 0;
    }
    if (profile) {
      if (c == 1) {
        *profile = IsoCurve(3, 0.0);
      } else {
        CvHold p(IsoCurve(1, 0.0));
        p.c->Reverse();
        *profile = p.Take();
      }
    }
  }
  if (dir) *dir = d0;
  if (code) *code = c;
  if (cache) self->ClrWork(c == 1 ? 0x20u : 0x10u);
  return 1;
}

// Works like IsExtrude but stores no answer and compares no direction: each patch must be ruled
// the same way, across a single interval. The two rails are the opposite sides of the whole
// surface.
brBool brSfCompo::IsRuled(brCvData **first, brCvData **second, int *code, double tol) const {
  if (!(tol > 0.0)) tol = brGeomEps::Sec();
  if (Patches.Size() < 1) return 0;
  int c = 0;
  if (Patches.Size() == 1) {
    brCvData *a = nullptr, *b = nullptr;
    if (!Patches[0]->IsRuled(first ? &a : nullptr, second ? &b : nullptr, &c, tol)) return 0;
    if (first) *first = brSfCompoOneSeg(a);
    if (second) *second = brSfCompoOneSeg(b);
  } else {
    if (!Patches[0]->IsRuled(nullptr, nullptr, &c, tol)) return 0;
    if (c == 1 ? NumV() != 2 : NumU() != 2) return 0;
    for (int k = 1; k < Patches.Size(); k++) {
      int ck = 0;
      if (!Patches[k]->IsRuled(nullptr, nullptr, &ck, tol) || ck != c) return 0;
    }
    CvHold a(IsoCurve(c == 1 ? 3 : 1, 0.0)), b(IsoCurve(c == 1 ? 3 : 1, 1.0));
    // Both rails are reversed together, so that points at equal parameters still face each other.
    if (c != 1) {
      a.c->Reverse();
      b.c->Reverse();
    }
    if (first) *first = a.Take();
    if (second) *second = b.Take();
  }
  if (code) *code = c;
  return 1;
}

namespace {

struct Arc {
  brVector c, x, y, a;
  double r = 0.0, p = 0.0;
};

// An iso-curve as an arc (1), as a point (2, centre the point) or neither (0).
int AskArc(brCvData const *cv, double tol, Arc *A) {
  double sec = brGeomEps::Sec();
  // An arc no larger than the default tolerance counts as a point and keeps the centre that IsArc
  // found.
  if (cv->IsArc(&A->c, &A->x, &A->y, &A->a, &A->r, &A->p, tol)) {
    if (A->r > sec) return 1;
  } else if (!cv->IsPoint(&A->c, sec)) {
    return 0;
  }
  // A point has no direction of its own, so the frame is cleared and IsRevolve borrows one from
  // another curve.
  A->x = A->y = A->a = brVector();
  A->r = A->p = 0.0;
  return 2;
}

// Takes f, the offset from a point on the axis, removes its part along the axis and measures the
// rest. The axis must have unit length. For f = (3, 0, 4) and axis (0, 0, 1), the part (3, 0, 0)
// is left, so the distance is 3.
bool OnAxis(brVector const &f, brVector const &axis, double tol) { return (f - (f * axis) * axis).Length() <= tol; }

}  // namespace

// With several patches, finds two opposite sides that are arcs about a common axis, checks that
// turning one remaining side by the angle gives the other, and then asks each patch to agree. Code
// 3 means the arcs run along u, code 1 along v. In that case the outputs are written only on
// success; a single patch receives the caller's pointers directly.
brBool brSfCompo::IsRevolve(brCvData **profile, brVector *axisPnt, brVector *startDir, brVector *thirdDir,
                            brVector *axisDir, double *angle, int *code, double tol) const {
  brSfCompo *self = const_cast<brSfCompo *>(this);
  bool cache = !(tol > 0.0);
  bool onlyCode = !profile && !axisPnt && !startDir && !thirdDir && !axisDir && !angle;
  if (cache && onlyCode && TstWork(kRevBits)) {
    unsigned b = TstWork(kRevBits);
    if (b == kRevBits) return 0;
    if (code) *code = b == 0x40u ? 1 : 3;
    return 1;
  }
  if (cache) {
    self->SetWork(kRevBits);
    brBox box = BndBox(0.0);
    // The default tolerance follows the size of the net: a box diagonal of 100 gives 0.5.
    tol = 0.005 * (box.MaxPnt() - box.MinPnt()).Length();
  }
  if (Patches.Size() < 1) return 0;
  if (Patches.Size() == 1) {
    brCvData *pc = nullptr;
    int c = 0;
    if (!Patches[0]->IsRevolve(profile ? &pc : nullptr, axisPnt, startDir, thirdDir, axisDir, angle, &c, tol))
      return 0;
    if (profile) *profile = brSfCompoOneSeg(pc);
    if (code) *code = c;
    if (cache) self->ClrWork(c == 3 ? 0x40u : 0x80u);
    return 1;
  }
  double dt = brGeomEps::Dist(), pt = brGeomEps::Prm();
  // The first pass tries the v = 0 and v = 1 curves as arcs, the second the u = 0 and u = 1
  // curves.
  for (int pass = 0; pass < 2; pass++) {
    int dir = pass == 0 ? 3 : 1, other = pass == 0 ? 1 : 3;
    Arc A, B;
    int ka, kb;
    {
      CvHold a(IsoCurve(dir, 0.0)), b(IsoCurve(dir, 1.0));
      ka = AskArc(a.c, tol, &A);
      kb = AskArc(b.c, tol, &B);
    }
    if (!ka || !kb) continue;
    double Q;
    if (ka == 1 && kb == 1) {
      Q = A.r >= B.r ? A.r : B.r;
    } else if (ka == 2 && kb == 1) {
      A.x = B.x, A.y = B.y, A.a = B.a, A.p = B.p, Q = B.r;
    } else if (ka == 1) {
      B.x = A.x, B.y = A.y, B.a = A.a, B.p = A.p, Q = A.r;
    } else {
      brArray<double> const &K = pass == 0 ? VKnots : UKnots;
      // Both ends are points, as at the poles of a sphere, so the frame comes from an inner knot
      // line. IsoCurve accepts knot values only, and with two knots there is no line between the
      // ends.
      if (K.Size() <= 2) continue;
      CvHold mid(IsoCurve(dir, K[K.Size() / 2]));
      Arc M;
      if (!mid.c->IsArc(&M.c, &M.x, &M.y, &M.a, &M.r, &M.p, tol)) continue;
      A.x = B.x = M.x, A.y = B.y = M.y, A.a = B.a = M.a, A.p = B.p = M.p, Q = M.r;
    }
    if (!(Q > dt)) continue;
    // Turns the length tolerance into an angle at the larger radius, held between pt and 0.01.
    // With tol 0.5, a radius of 100 gives 0.005, while a radius of 10 gives 0.05 and is cut to
    // 0.01.
    double a = tol / Q;
    if (a > 0.01) a = 0.01;
    if (a < pt) a = pt;
    if (std::fabs(A.p - B.p) > a || !(B.x - A.x).IsZero(a) || !(B.y - A.y).IsZero(a) || !(B.a - A.a).IsZero(a))
      continue;
    // Testing two points of B's axis against A's makes the lines coincide; the comparison of
    // directions alone would pass parallel axes.
    if (!OnAxis(B.c - A.c, A.a, tol) || !OnAxis(B.c + B.a - A.c, A.a, tol)) continue;
    brVector O = (A.c + B.c) / 2.0, w = brSfUnitSq((A.a + B.a) / 2.0);
    brVector X = (A.x + B.x) / 2.0;
    // Averaging can leave X slightly tilted, so its part along w is removed before Y is formed
    // from the two.
    X = brSfUnitSq(X - (X * w) * w);
    brVector Y = w % X;
    double p = (A.p + B.p) / 2.0;
    CvHold C0(IsoCurve(other, 0.0)), C1(IsoCurve(other, 1.0));
    // The end curve is turned back by the full angle and has to land on the start curve.
    C1.c->Rotate(O, w, -p);
    if (!C0.c->IsSame(C1.c, tol)) continue;
    bool ok = true;
    for (int k = 0; k < Patches.Size() && ok; k++) {
      brVector Op, wp;
      int c = 0;
      // Matching borders do not prove the inside, so each patch must itself revolve about the same
      // line and must not report the other direction.
      if (!Patches[k]->IsRevolve(nullptr, &Op, nullptr, nullptr, &wp, nullptr, &c, tol) ||
          c == (pass == 0 ? 1 : 3) || !(wp - w).IsZero(a) || !OnAxis(Op - O, w, tol) || !OnAxis(Op + wp - O, w, tol))
        ok = false;
    }
    if (!ok) continue;
    if (profile) {
      CvHold pr(C0.c->ProjPlane(O, Y));
      if (pass == 1) pr.c->Reverse();
      *profile = pr.Take();
    }
    if (axisPnt) *axisPnt = O;
    if (startDir) *startDir = X;
    if (thirdDir) *thirdDir = Y;
    if (axisDir) *axisDir = w;
    if (angle) *angle = p;
    if (code) *code = pass == 0 ? 3 : 1;
    if (cache) self->ClrWork(pass == 0 ? 0x40u : 0x80u);
    return 1;
  }
  return 0;
}

brBool brSfCompo::IsSame(brSfData const *o, double tol) const {
  brSfCompo const *c = o && o->SfType() == 3 ? dynamic_cast<brSfCompo const *>(o) : nullptr;
  if (!c || c->NumU() != NumU() || c->NumV() != NumV() || c->Patches.Size() != Patches.Size()) return 0;
  double dt = brGeomEps::Dist(), pt = brGeomEps::Prm();
  // Scales the parameter tolerance with tol: at the default distance it is ten times pt, and it
  // stays between pt and 0.01.
  double k = tol / dt * pt * 10.0;
  if (k < pt) k = pt;
  if (k > 0.01) k = 0.01;
  auto same = [k](brArray<double> const &a, brArray<double> const &b) {
    // Interval widths are compared, not knot values, so a constant shift between the two knot
    // arrays would not matter.
    for (int i = 0; i + 1 < a.Size(); i++)
      if (std::fabs((a[i + 1] - a[i]) - (b[i + 1] - b[i])) > k) return false;
    return true;
  };
  if (!same(UKnots, c->UKnots) || !same(VKnots, c->VKnots)) return 0;
  for (int p = 0; p < Patches.Size(); p++)
    if (!Patches[p]->IsSame(c->Patches[p], tol)) return 0;
  return 1;
}

// ---- control points, knots and joint data -------------------------------------------------

int brSfCompo::CtlNum(int dir) const { return dir == 1 ? 3 * NumU() - 2 : 3 * NumV() - 2; }

brVector brSfCompo::CtlPnt(int col, int row, int) const {
  int C = CtlNum(1), R = CtlNum(3);
  if (col < 0 || row < 0 || col >= C || row >= R) throw brErrInvParam(kSrc, kLineEmpty);
  // The net is stored row by row, with u running along a row and v from row to row.
  return CtlGrid[row * C + col];
}

brArray<brVector> brSfCompo::CtlPnts() const { return CtlGrid.Copy(); }

brKnot brSfCompo::Knot(int dir, int i) const {
  brArray<double> const &K = dir == 1 ? UKnots : VKnots;
  if (i < 0 || i >= K.Size()) throw brErrInvParam(kSrc, kLineEmpty);
  // Multiplicity 4 at the ends and 3 inside describes cubic pieces that share only their end
  // points. Three knots give 4 + 3 + 4 = 11, and 11 less 4 is the 7 control points that CtlNum
  // returns.
  return brKnot(K[i], i == 0 || i == K.Size() - 1 ? 4 : 3);
}

brArray<brKnot> brSfCompo::Knots(int dir) const {
  int n = dir == 1 ? NumU() : NumV();
  brArray<brKnot> out(n);
  for (int i = 0; i < n; i++) out[i] = Knot(dir, i);
  return out;
}

// Returns the number of patches and fills the requested arrays with one entry per knot pair, u
// running fastest. With no interval in one direction, the requested point arrays come back empty.
int brSfCompo::KnotData(brArray<double> *U, brArray<double> *V, brArray<brVector> *P, brArray<brVector> *Pu,
                        brArray<brVector> *Pv, brArray<brVector> *Puv) const {
  int m = NumU() - 1, n = NumV() - 1;
  if (U) *U = UKnots.Copy();
  if (V) *V = VKnots.Copy();
  if (!P && !Pu && !Pv && !Puv) return m * n;
  int nodes = (m + 1) * (n + 1);
  for (brArray<brVector> *a : {P, Pu, Pv, Puv})
    if (a) *a = brArray<brVector>(nodes);
  if (m < 1 || n < 1) {
    for (brArray<brVector> *a : {P, Pu, Pv, Puv})
      if (a) a->Resize(0);
    return 0;
  }
  // A joint takes its data from the patch on the side of the longer interval.
  auto pick = [](brArray<double> const &K, int b, int *j, double *t) {
    // Position is shared at a joint but derivatives may differ between the sides, so one side must
    // be chosen. For knots 0, 0.25, 1, joint 1 uses patch 1 at t = 0, because 0.75 exceeds 0.25;
    // equal widths use the earlier patch at t = 1.
    int last = K.Size() - 1;
    if (b == 0) {
      *j = 0, *t = 0.0;
    } else if (b == last) {
      *j = last - 1, *t = 1.0;
    } else if (K[b + 1] - K[b] > K[b] - K[b - 1]) {
      *j = b, *t = 0.0;
    } else {
      *j = b - 1, *t = 1.0;
    }
  };
  int k = 0;
  for (int b = 0; b <= n; b++) {
    int j;
    double t;
    pick(VKnots, b, &j, &t);
    double dv = VKnots[j + 1] - VKnots[j];
    for (int a = 0; a <= m; a++, k++) {
      int i;
      double s;
      pick(UKnots, a, &i, &s);
      double du = UKnots[i + 1] - UKnots[i];
      brVector p, ps, pt, pst;
      Patch(i, j)->Eval(s, t, P ? &p : nullptr, Pu ? &ps : nullptr, Pv ? &pt : nullptr, nullptr, nullptr,
                        Puv ? &pst : nullptr);
      if (P) (*P)[k] = p;
      if (Pu) (*Pu)[k] = ps / du;
      if (Pv) (*Pv)[k] = pt / dv;
      if (Puv) (*Puv)[k] = pst / (du * dv);
    }
  }
  return m * n;
}

// Cuts the curve straight from the net without evaluating, which works only on patch borders. The
// new curve belongs to the caller.
brCvData *brSfCompo::IsoCurve(int dir, double value) const {
  brArray<double> const &K = dir == 1 ? UKnots : VKnots;
  int at = -1;
  for (int i = 0; i < K.Size() && at < 0; i++)
    if (K[i] == value) at = i;
  if (at < 0) throw brErrInvSfType(kSrc, dir == 1 ? kLineIsoU : kLineIsoV);
  int C = CtlNum(1), R = CtlNum(3);
  brArray<brVector> pts(dir == 1 ? R : C);
  for (int k = 0; k < pts.Size(); k++) pts[k] = dir == 1 ? CtlGrid[k * C + 3 * at] : CtlGrid[(3 * at) * C + k];
  return brSfCompoCurve(dir == 1 ? VKnots : UKnots, pts);
}

// ---- transforms and parameter turns -------------------------------------------------------

brSfData *brSfCompo::Move(brVector const &d) {
  for (int k = 0; k < CtlGrid.Size(); k++) CtlGrid[k] += d;
  // The surface's own shape bits stay, because they hold only the code of the direction, which a
  // shift does not alter.
  DropViewCaches();
  return this;
}

brSfData *brSfCompo::Rotate(brVector const &p, brVector const &axis, double angle) {
  for (int k = 0; k < CtlGrid.Size(); k++) CtlGrid[k].Rotate(p, axis, angle);
  DropViewCaches();
  return this;
}

brSfData *brSfCompo::Scale(brVector const &c, double s) {
  for (int k = 0; k < CtlGrid.Size(); k++) CtlGrid[k].Scale(c, s);
  DropViewCaches();
  // The extrusion test uses a fixed length tolerance, so a change of size can change its answer
  // and the bits must go.
  ClrWork(0xF0u);
  return this;
}

brSfData *brSfCompo::Mirror(brVector const &p, brVector const &n) {
  for (int k = 0; k < CtlGrid.Size(); k++) CtlGrid[k].Mirror(p, n);
  DropViewCaches();
  ClrWork(0xF0u);
  return this;
}

brSfData *brSfCompo::Trans(brMatrix const &m) {
  for (int k = 0; k < CtlGrid.Size(); k++) CtlGrid[k].Trans(m, 1);
  DropViewCaches();
  // A general matrix can turn arcs into other curves, so the stored codes no longer hold.
  ClrWork(0xF0u);
  return this;
}

brSfData *brSfCompo::Reverse() { return Turn(4); }

// Quarter turns of any count.
brSfData *brSfCompo::TurnPrm(int q) {
  // The remainder of a negative number is negative in C++, hence the added 4: q = -1 becomes 3,
  // and q = 5 becomes 1.
  int r = ((q % 4) + 4) % 4;
  return r == 0 ? this : Turn(r);
}

// r 1 to 3 quarter turns, 4 the exchange of u and v.
brSfData *brSfCompo::Turn(int r) {
  int C = CtlNum(1), R = CtlNum(3);
  bool swap = r != 2;
  int C2 = swap ? R : C, R2 = swap ? C : R;
  // The turned net is built apart, since writing into CtlGrid would overwrite points still to be
  // read.
  brArray<brVector> g(C2 * R2);
  for (int b = 0; b < R2; b++)
    for (int a = 0; a < C2; a++) {
      int col, row;
      switch (r) {
        // The new u follows the old v, and the new v runs against the old u. With 7 columns, new
        // entry (0, 0) comes from column 6 of row 0, the old corner u = 1, v = 0.
        case 1: col = C - 1 - b, row = a; break;
        case 2: col = C - 1 - a, row = R - 1 - b; break;
        case 3: col = b, row = R - 1 - a; break;
        default: col = b, row = a; break;
      }
      g[b * C2 + a] = CtlGrid[row * C + col];
    }
  // Both knot arrays are kept here first, because the assignments below overwrite one before the
  // other has been read.
  brArray<double> U = UKnots, V = VKnots;
  switch (r) {
    case 1: UKnots = V, VKnots = brSfFlipPrm(U); break;
    case 2: UKnots = brSfFlipPrm(U), VKnots = brSfFlipPrm(V); break;
    case 3: UKnots = brSfFlipPrm(V), VKnots = U; break;
    default: UKnots = V, VKnots = U; break;
  }
  CtlGrid = g;
  // The patches still refer to the old net until they are bound again, so this must follow the
  // assignment of CtlGrid.
  BindPatches(0);
  ClrWork(0xF0u);
  return this;
}

// ---- consistency --------------------------------------------------------------------------

int brSfCompo::Check() const {
  int r = brSfData::Check();
  if (r != 0) return r;
  int nu = NumU(), nv = NumV();
  // The end values are tested exactly, because IsoCurve finds the sides by equality with 0 and 1.
  if (nu < 2 || UKnots[0] != 0.0 || UKnots[nu - 1] != 1.0 || nv < 2 || VKnots[0] != 0.0 || VKnots[nv - 1] != 1.0)
    return -1;
  int m = nu - 1, n = nv - 1, C = 3 * m + 1, R = 3 * n + 1;
  // The sizes must be settled before the loops below index patches and net.
  if (CtlGrid.Size() != R * C || Patches.Size() != m * n) return -1;
  for (int i = 0; i < m; i++)
    if (!(UKnots[i + 1] - UKnots[i] > 0.0)) return -1;
  for (int j = 0; j < n; j++)
    if (!(VKnots[j + 1] - VKnots[j] > 0.0)) return -1;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < m; i++) {
      brSfData *p = Patch(i, j);
      if (!p || p->SfType() != 2) return -1;
      brSfGreg3Base const *g = dynamic_cast<brSfGreg3Base const *>(p);
      if (!g || g->HasTwins()) return -1;
      // Each patch must use the net itself, not a copy. Neighbours then share a border line: with
      // j = 0, patch 0 ends at column 3, where patch 1 begins.
      for (int k = 0; k < 4; k++)
        if (g->Row(k) != CtlGrid.Data() + (3 * j + k) * C + 3 * i) return -1;
    }
  // Structure is sound from here on, so each net row and column is now checked as a curve, and the
  // first nonzero code is returned.
  for (int row = 0; row < R; row++) {
    brArray<brVector> pts(C);
    for (int c = 0; c < C; c++) pts[c] = CtlGrid[row * C + c];
    if ((r = brSfCompoCurveCheck(UKnots, pts)) != 0) return r;
  }
  for (int col = 0; col < C; col++) {
    brArray<brVector> pts(R);
    for (int k = 0; k < R; k++) pts[k] = CtlGrid[k * C + col];
    if ((r = brSfCompoCurveCheck(VKnots, pts)) != 0) return r;
  }
  return 0;
}
