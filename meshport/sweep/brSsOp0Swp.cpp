// Sweeps of a curve sequence's shell: along a direction onto a plane, and along a polyline path
// with mitred joints. Every moved vertex and control point is projected along a direction onto
// a plane; all projections are tried before the profile changes, so that a direction lying in a
// plane refuses the sweep with the profile untouched.
#include <cmath>

#include "brAdvOp0.h"
#include "brError.h"
#include "brOpUtil.h"

using namespace brOpUtil;

namespace {

// Both sweeps reduce to a list of steps, each a projection along a direction onto a plane. The
// vertices and control points of the profile's chains are first run through the steps on a copied
// list of points, and cap checks follow where they apply. Only then is the profile converted and
// its chains moved step by step, the model itself carrying the result of one step into the next. A
// closed path ends by projecting the first chains onto the last plane and joining them to the
// swept ones.
constexpr char kSrc[] = "brSsOp0Swp";

}  // namespace

// Direction of travel u, then a point q and the normal n of the plane that ends the step.
struct brAdvOp0::SweepStep {
  brVector u, q, n;
};

namespace {

// A unit vector; one whose squared length is zero within the squared tolerance is zero.
brVector UnitOrZero(brVector v) {
  if (v.Length2() <= Eps()->DistTol2()) return brVector();
  return v / v.Length();
}

// The tangent of a path half-edge at t (0 start, 1 end) and its end point.
brVector HfTan(brHalf *h, double t) {
  // A curve without data is taken as straight, so t has no influence and both ends share the
  // chord's tangent.
  brCurve c = h->HfCv();
  if (c.CvData()) {
    brVector d;
    c.Eval(t, nullptr, &d, nullptr);
    return UnitOrZero(d);
  }
  return UnitOrZero(Pos(h->NextHf()->HfVx()) - Pos(h->HfVx()));
}
brVector HfEnd(brHalf *h) { return Pos(h->NextHf()->HfVx()); }

using Step = brAdvOp0::SweepStep;

brVector Project(brVector const &p, Step const &s) {
  brVector out;
  if (!brAdvOp0::ProjOnPlane(p, s.u, s.q, s.n, &out)) throw brErrInvVector(kSrc, 10);
  return out;
}

// Projection along a fixed direction is an affine map, so moving the four control points moves the
// whole cubic exactly.
brCurve ProjCurve(brCurve const &c, Step const &s, double tol) {
  brVector pts[4];
  if (!brAdvOp0::CubicPoints(c, pts)) throw brErrInvCurve(kSrc, 20);
  for (brVector &p : pts) p = Project(p, s);
  brCurve r;
  r.SetBez3(pts, tol);
  return r;
}

// Hands one step to StepChain as a mover; a failed projection leaves it as an exception.
class ProjMover : public brAdvOp0::Mover {
public:
  explicit ProjMover(Step const &s) : m_s(s) {}
  brVector Point(brVector const &p) const override { return Project(p, m_s); }
  brCurve Curve(brCurve const &c) const override { return ProjCurve(c, m_s, 0.0); }

private:
  Step m_s;
};

// The points one sweep moves: the chain vertices and the control points of the chain curves.
std::vector<brVector> SweptPoints(std::vector<brAdvOp0::Chain> const &chains) {
  std::vector<brVector> pts;
  for (brAdvOp0::Chain const &c : chains) {
    std::vector<brHalf *> hs = brAdvOp0::ChainHalves(c);
    // An open chain has one edge fewer than vertices, so its last half-edge adds a vertex but no
    // curve.
    size_t ne = c.closed ? hs.size() : hs.size() - 1;
    for (size_t i = 0; i < hs.size(); i++) {
      pts.push_back(Pos(hs[i]->HfVx()));
      if (i >= ne || CvAuto(hs[i]->HfEd())) continue;
      brVector cp[4];
      if (!brAdvOp0::CubicPoints(hs[i]->HfCv(), cp)) throw brErrInvCurve(kSrc, 30);
      pts.insert(pts.end(), cp, cp + 4);
    }
  }
  return pts;
}

// Runs the projections of all steps on the points, throwing where one fails.
void TrySteps(std::vector<brVector> pts, std::vector<Step> const &steps) {
  for (Step const &s : steps)
    for (brVector &p : pts) p = Project(p, s);
}

}  // namespace

bool brAdvOp0::IsProfileOnPlane(brShell *s, brVector const &a, brVector const &t) {
  if (t.IsZero(Eps()->DistTol())) return false;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    if (!CvAuto(e)) {
      brCurve *c = e->EdCv();
      if (!c->IsOnPlane(a, t, c->CvTol())) return false;
      continue;
    }
    // An automatic curve has no geometry of its own to test, so the vertices at its ends stand for
    // it.
    for (brHalf *h : {e->LfHf(), e->RtHf()}) {
      brPoint *p = h->HfVx()->VxPt();
      if (p && !p->IsOnPlane(a, t)) return false;
    }
  }
  return true;
}

void brAdvOp0::SweepLoops(Profile &pr, SweepStep const &st) {
  // Chains and loops are paired by position, so the loop order of the moving face must match that
  // of the chains.
  brLoop *l = pr.moving->TopLp();
  for (size_t k = 0; k < pr.chains.size() && l; k++, l = l->NextLp()) SweepChain(pr.chains[k], l, st);
}

void brAdvOp0::SweepChain(Chain &c, brLoop *l, SweepStep const &st) { StepChain(c, l, ProjMover(st)); }

void brAdvOp0::SweepPath(Profile &pr, std::vector<SweepStep> const &steps) {
  for (Step const &st : steps) SweepLoops(pr, st);
}

// Moves existing vertices and curves in place, where SweepChain goes through StepChain. Vertices
// already within tolerance of the plane are left unwritten.
void brAdvOp0::MoveChainToPlane(std::vector<brVertex *> const &vs, std::vector<brEdge *> const &es,
                                SweepStep const &st) {
  brEuler *eu = Eu();
  for (brVertex *v : vs) {
    brVector p = Pos(v), q = Project(p, st);
    if ((q - p).IsZero(Eps()->DistTol())) continue;
    brPoint pt = PtAt(q);
    eu->ChgPtData(v, &pt);
  }
  for (brEdge *e : es) {
    if (CvAuto(e)) continue;
    brCurve c = ProjCurve(*e->EdCv(), st, Cur()->MdlTol());
    eu->ChgCvData(e, &c);
  }
}

// Solves (p + k*u - q) * n = 0 for k. With p (1,0,0), u (0,0,1), q (0,0,5) and n (1,0,1), the
// numerator is 4 and c is 1, giving (1,0,4). The output may have been written even when the result
// is false, so use it only on true.
bool brAdvOp0::ProjOnPlane(brVector const &p, brVector const &u, brVector const &q,
                           brVector const &n, brVector *out) {
  double dt = Eps()->DistTol();
  if ((q - p).IsZero(dt)) {
    *out = p;
    return true;
  }
  double c = u * n;
  // The steps carry unit vectors, so c is the cosine between direction and normal and the limit
  // does not depend on their lengths. A zero normal, as from a path doubling back on itself, is
  // refused here too.
  if (std::fabs(c) <= dt) return false;
  *out = p + (((q - p) * n) / c) * u;
  return std::isfinite(out->X()) && std::isfinite(out->Y()) && std::isfinite(out->Z());
}

bool brAdvOp0::CubicPoints(brCurve const &c, brVector out[4]) {
  if (!c.CvData()) return false;
  // A line is raised to a cubic with its inner points at the thirds: from x = 0 to x = 3 they fall
  // at 1 and 2.
  if (c.CvType() == 1) {
    brVector a = c.StrPnt(), b = c.EndPnt();
    out[0] = a;
    out[1] = (2.0 * a + b) / 3.0;
    out[2] = (a + 2.0 * b) / 3.0;
    out[3] = b;
    return true;
  }
  brArray<brVector> pts;
  try {
    pts = c.CtlPnts();
  } catch (brErrNoModule const &) {
    return false;
  }
  int n = pts.Size();
  if (n < 4) return false;
  bool rev = c.TstDir() && n > 1;
  for (int i = 0; i < 4; i++) out[i] = rev ? pts[n - 1 - i] : pts[i];
  return true;
}

brSfSet *brAdvOp0::SweepSSVec(brCvSeq *profile, brVector const &u, brVector const &q,
                              brVector const &n, int caps, brSurface **top, brSurface **bottom) {
  if (top) *top = nullptr;
  if (bottom) *bottom = nullptr;
  double dt = Eps()->DistTol();
  if (u.IsZero(dt) || n.IsZero(dt)) throw brErrInvVector(kSrc, 100);
  Step st{UnitOrZero(u), q, UnitOrZero(n)};
  brShell *s = SeqShell(profile, kSrc, 101);
  if (profile->CsType() != 0 && profile->CsType() != 1) throw brErrInvCsType(kSrc, 102);
  Profile pr = CheckProfile(s, st.u, nullptr);
  TrySteps(SweptPoints(pr.chains), {st});
  PreCheckCaps(pr, caps, kSrc, 103);
  // The model changes from here on, so a new check that may refuse the profile belongs above this
  // line.
  ConvertProfile(s);
  SweepLoops(pr, st);
  if (caps && pr.staying) MakeCaps(pr, top, bottom);
  return s->ShlSs();
}

brSfSet *brAdvOp0::SweepSS(brCvSeq *profile, brCvSeq *path, brPoint *start, int caps,
                           brSurface **top, brSurface **bottom) {
  if (top) *top = nullptr;
  if (bottom) *bottom = nullptr;
  brShell *s = SeqShell(profile, kSrc, 200);
  brShell *ps = SeqShell(path, kSrc, 201);
  if (s == ps) throw brErrInvCvSeq(kSrc, 202);
  if (profile->CsType() != 0 && profile->CsType() != 1) throw brErrInvCsType(kSrc, 203);
  if (path->CsType() != 0) throw brErrInvCsType(kSrc, 204);
  if (!start || !start->PtData()) throw brErrInvPoint(kSrc, 205);
  bool closed = path->CsPnts(nullptr, nullptr) == 0;
  auto at = [&](brHalf *h) { return h && h->HfVx()->VxPt() && h->HfVx()->VxPt()->IsSame(*start); };
  brHalf *h = nullptr;
  if (!closed) {
    if (!ps->TopFc() || !ps->TopFc()->TopLp()) throw brErrInvCvSeq(kSrc, 206);
    Chain pc = LoopChain(ps->TopFc()->TopLp());
    // The first of these half-edges that begins at the start point sets the direction of the walk.
    for (brHalf *c : {pc.start, pc.start->MateHf(), pc.end, pc.end->MateHf()})
      if (at(c)) {
        h = c;
        break;
      }
    if (!h) throw brErrInvPoint(kSrc, 207);
    // The profile must lie in the plane through the start point and perpendicular to the path
    // there.
    if (!IsProfileOnPlane(s, Pos(h->HfVx()), HfTan(h, 0.0))) throw brErrInvCvSeq(kSrc, 208);
  } else {
    brVertex *v = nullptr;
    for (brVertex *x = ps->TopVx(); x && !v; x = x->NextVx())
      if (x->VxPt() && x->VxPt()->IsSame(*start)) v = x;
    if (!v || !v->VxHf() || !v->VxHf()->HfEd()) throw brErrInvPoint(kSrc, 209);
    h = v->VxHf();
    if (!IsProfileOnPlane(s, Pos(v), HfTan(h, 0.0))) {
      // The mate of the previous half-edge leaves the same vertex the other way, so the ring can
      // be walked in either direction, whichever the profile faces.
      h = h->PrevHf()->MateHf();
      if (!h || !IsProfileOnPlane(s, Pos(v), HfTan(h, 0.0))) throw brErrInvCvSeq(kSrc, 210);
    }
  }

  // The steps of the path walk, up to and with its last half-edge.
  std::vector<Step> steps;
  brHalf *last = nullptr;
  int guard = 0;
  if (closed) {
    last = h->PrevHf();
  } else {
    last = h;
    // At the free end of a wire the next half-edge is the mate turning back, which marks the last
    // one.
    while (last->NextHf() != last->MateHf()) {
      last = last->NextHf();
      if (++guard > 100000000) throw brErrInvLoop(kSrc, 211);
    }
  }
  // The sum of the two unit tangents at a joint is normal to the mitre plane. For a path (0,0,0),
  // (4,0,0), (4,4,0) the first step runs along x onto x + y = 4, so a corner at y = -0.5 stops at
  // x = 4.5.
  for (brHalf *p = h; p != last; p = p->NextHf())
    steps.push_back({HfTan(p, 0.0), HfEnd(p), UnitOrZero(HfTan(p, 1.0) + HfTan(p->NextHf(), 0.0))});
  // The closing step mitres against the first half-edge; an open path ends square to its final
  // tangent.
  if (closed)
    steps.push_back({HfTan(last, 0.0), HfEnd(last), UnitOrZero(HfTan(last, 1.0) + HfTan(h, 0.0))});
  else
    steps.push_back({HfTan(last, 1.0), HfEnd(last), HfTan(last, 1.0)});
  // The first profile stands square to the path, but the last one ends on the mitre plane at the
  // start. This step slides the first along its own tangent onto that plane, so the two can meet.
  Step back{HfTan(h, 0.0), steps.back().q, steps.back().n};

  Profile pr = CheckProfile(s, HfTan(h, 0.0), nullptr);
  std::vector<brVector> pts = SweptPoints(pr.chains);
  TrySteps(pts, steps);
  if (closed) TrySteps(pts, {back});
  if (!closed) PreCheckCaps(pr, caps, kSrc, 212);

  // The first chains as they stand before the walk, for the closing of a closed path.
  std::vector<brVertex *> firstVx;
  std::vector<brEdge *> firstEd;
  for (Chain const &c : pr.chains) {
    std::vector<brHalf *> hs = ChainHalves(c);
    size_t ne = c.closed ? hs.size() : hs.size() - 1;
    for (size_t i = 0; i < hs.size(); i++) {
      firstVx.push_back(hs[i]->HfVx());
      if (i < ne) firstEd.push_back(hs[i]->HfEd());
    }
  }

  ConvertProfile(s);
  SweepPath(pr, steps);

  if (closed) {
    // The first chain onto the last mitre plane, then joined to the last chain.
    MoveChainToPlane(firstVx, firstEd, back);
    if (pr.staying)
      JoinTurnLoops(pr.moving->TopLp(), pr.staying->TopLp());
    else
      CloseTurnLoop(pr.moving->TopLp());
    // On a closed path top and bottom stay null, as only MakeCaps receives them.
    if (caps && pr.staying) FillBareFaces(s);
  } else if (caps && pr.staying) {
    MakeCaps(pr, top, bottom);
  }
  return s->ShlSs();
}
