// Surface sets made by moving wire geometry: extrusion along a vector and revolution about an
// axis of a curve sequence's shell or of one face's loops, with the loop chains, the steps that
// build rails, top edges and side faces, the caps and the closing after a full turn. Every check
// runs before the shell changes.
#include <cmath>
#include <unordered_map>

#include "brAdvOp0.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

// Sweeps the boundary loops of a face through steps of a rigid motion: the face travels to the far
// end and leaves rows of side faces behind. LoopChain finds the half-edges to move, a Mover
// supplies moved points, curves and rails, and StepChain lays one row, then rewrites the Chain so
// the next step continues from the new edges. Curve sequences pass their profile checks before
// ConvertProfile turns the shell into a surface set, and a full turn zips the meeting boundaries
// together. Simplify and CvSeqAdvOp instead hand a shell to the level-0 operator and collect the
// resulting sets.
constexpr char kSrc[] = "brAdvOp0";
constexpr double kPi = 3.14159265358979323846;

int LoopSize(brLoop const *l) {
  int n = 0;
  brHalf *h0 = l->LpHf(), *h = h0;
  if (!h) return 0;
  do {
    ++n;
    h = h->NextHf();
  } while (h && h != h0);
  return n;
}

// When both vertices carry a point object, IsSame alone decides; the distance tolerance is used
// only if one of them has none.
bool SamePlace(brVertex const *a, brVertex const *b) {
  if (a->VxPt() && b->VxPt()) return a->VxPt()->IsSame(*b->VxPt());
  return (Pos(a) - Pos(b)).IsZero(Eps()->DistTol());
}

class Translate : public brAdvOp0::Mover {
public:
  explicit Translate(brVector const &v) : m_v(v) {}
  brVector Point(brVector const &p) const override { return p + m_v; }
  brCurve Curve(brCurve const &c) const override {
    brCurve r = c.Copy();
    r.Move(m_v);
    return r;
  }

private:
  brVector m_v;
};

// The axis direction must have unit length, as UnitAxis returns it, because Rail projects onto the
// axis with a bare dot product.
class Rotate : public brAdvOp0::Mover {
public:
  Rotate(brVector const &p, brVector const &d, double a, bool arcs) : m_p(p), m_d(d), m_a(a), m_arcs(arcs) {}
  brVector Point(brVector const &p) const override {
    brVector q = p;
    return q.Rotate(m_p, m_d, m_a);
  }
  brCurve Curve(brCurve const &c) const override {
    brCurve r = c.Copy();
    r.Rotate(m_p, m_d, m_a);
    return r;
  }
  // Builds the arc from p to q by its corner, where the end tangents meet: on the bisector, at r /
  // cos(a / 2) from the axis. With r = 1 and a quarter turn from (1,0) to (0,1), the corner lies
  // 1.414 out, at (1,1). An empty curve is the answer when arcs are off.
  brCurve Rail(brVector const &p, brVector const &q) const override {
    if (!m_arcs) return brCurve();
    brVector c = m_p + ((p - m_p) * m_d) * m_d;
    double r = (p - c).Length();
    brVector b = (p - c).Unit() + (q - c).Unit();
    // Opposite directions cancel, so there is no bisector to normalise.
    if (Eps()->IsZero2(b.Length2(), Eps()->DistTol()))
      b = brVector();
    else
      b.Unit();
    brVector corner = c + b * (r / std::cos(m_a / 2.0));
    brCurve rail;
    rail.SetCorner(p, corner, q, 1.0, 0.0);
    return rail;
  }
  // A chain end on the axis stays where it is; StepChain then gives it no rail, and the side face
  // there closes to a point.
  bool SkipsStill() const override { return true; }

private:
  brVector m_p, m_d;
  double m_a;
  bool m_arcs;
};

// A unit axis direction; a zero one cannot carry a rotation.
brVector UnitAxis(brVector const &d, int line) {
  brVector u = d;
  if (u.IsZero(Eps()->DistTol())) throw brErrInvVector(kSrc, line);
  return u.Unit();
}

// The revolution's angle checks; the angle snapped to a full turn when within the tolerance.
double CheckAngle(double angle, int line) {
  double tol = Eps()->PrmTol();
  if (tol < 0) tol = Eps()->DistTol();
  // The finite test is needed because NaN makes each of the comparisons false and would slip
  // through them.
  if (!std::isfinite(angle) || std::fabs(angle) <= tol || angle > 2 * kPi + tol || angle < -2 * kPi - tol)
    throw brErrInvAngle(kSrc, line);
  // The snapped value must be exactly 2 * kPi, since SfSetByAngle recognises a full turn with ==.
  if (std::fabs(angle - 2 * kPi) <= tol) return 2 * kPi;
  if (std::fabs(angle + 2 * kPi) <= tol) return -2 * kPi;
  return angle;
}

// Arc rails span a quarter turn at most.
void CheckArcStep(bool arcs, int steps, double angle, int line) {
  // A full turn with arcs thus needs at least 4 steps: 3 would span 2.09 each, above 1.57. Testing
  // steps first also avoids a division by zero; RevolveLoops does nothing for such counts.
  if (arcs && steps > 0 && std::fabs(angle / steps) > kPi / 2 + Eps()->DistTol())
    throw brErrInvAngle(kSrc, line);
}

}  // namespace

// ---- loop chains -----------------------------------------------------------------------------

brAdvOp0::Chain brAdvOp0::LoopChain(brLoop *l) {
  Chain c;
  brHalf *h0 = l ? l->LpHf() : nullptr;
  if (!h0) throw brErrInvLoop(kSrc, 100);
  std::unordered_map<brVertex *, int> passes;
  std::vector<brHalf *> inner;
  brHalf *h = h0;
  int guard = 0;
  do {
    if (!h->HfEd()) throw brErrInvLoop(kSrc, 101);
    // A half-edge that follows its own mate starts at a loose wire end, where the loop turns back.
    // The first two found become the start and end of an open chain.
    if (h->PrevHf() == h->MateHf()) {
      if (!c.start)
        c.start = h;
      else if (!c.end)
        c.end = h;
    } else {
      inner.push_back(h);
    }
    // Counts how often the loop passes each vertex: an inner vertex of an open wire is passed
    // twice, once on each side, and a vertex of a simple closed loop once.
    passes[h->HfVx()]++;
    h = h->NextHf();
    // Stops a damaged loop whose links never lead back to h0.
    if (++guard > 100000000) throw brErrInvLoop(kSrc, 102);
  } while (h && h != h0);
  int most = 0;
  for (brHalf *x : inner) most = std::max(most, passes[x->HfVx()]);
  if (c.start && !c.end) throw brErrInvLoop(kSrc, 103);
  if (c.start) {
    // Three passes mean a branch: a T of three edges goes through its middle vertex three times.
    if (most >= 3) throw brErrInvLoop(kSrc, 104);
  } else {
    if (most >= 2) throw brErrInvLoop(kSrc, 105);
    // Without loose ends the chain is closed and may begin at an arbitrary half-edge, so start and
    // end are the same one.
    c.start = c.end = h0;
    c.closed = true;
  }
  return c;
}

// Lists one half-edge per vertex to move. For an open wire A-B-C these are A-B, B-C and C-B; the
// last one only stands for vertex C, so StepChain counts one edge fewer than vertices.
std::vector<brHalf *> brAdvOp0::ChainHalves(Chain const &c) {
  std::vector<brHalf *> hs;
  if (c.closed) {
    // Starting after c.start and stopping on it lists each half-edge of the ring once, even when
    // the ring has just one.
    brHalf *h = c.start->NextHf();
    while (true) {
      hs.push_back(h);
      if (h == c.start) break;
      h = h->NextHf();
    }
  } else {
    for (brHalf *h = c.start;; h = h->NextHf()) {
      hs.push_back(h);
      if (h == c.end) break;
    }
  }
  return hs;
}

// ---- one step ----------------------------------------------------------------------------------

void brAdvOp0::StepChain(Chain &c, brLoop *l, Mover const &mv) {
  brEuler *eu = Eu();
  // The half-edges, positions and moved curves are gathered before the first Euler operation,
  // because the new rails and edges change the links that ChainHalves follows.
  std::vector<brHalf *> hs = ChainHalves(c);
  size_t nv = hs.size(), ne = c.closed ? nv : nv - 1;
  std::vector<brVector> p(nv), q(nv);
  for (size_t i = 0; i < nv; i++) {
    p[i] = Pos(hs[i]->HfVx());
    q[i] = mv.Point(p[i]);
  }
  std::vector<brCurve> tops(ne);
  std::vector<char> hasTop(ne, 0);
  for (size_t i = 0; i < ne; i++)
    if (!CvAuto(hs[i]->HfEd())) {
      tops[i] = mv.Curve(hs[i]->HfCv());
      hasTop[i] = 1;
    }
  double dt = Eps()->DistTol();
  std::vector<brHalf *> rail(nv);
  for (size_t i = 0; i < nv; i++) {
    bool still = (q[i] - p[i]).IsZero(dt);
    // Only the two ends of an open chain may go without a rail; the old half-edge then serves as
    // its own rail. Other unmoved vertices still get one, without a curve.
    if (!c.closed && (i == 0 || i + 1 == nv) && still && mv.SkipsStill()) {
      rail[i] = hs[i];
      continue;
    }
    brPoint pt = PtAt(q[i]);
    brCurve rc = still ? brCurve() : mv.Rail(p[i], q[i]);
    eu->MEV(hs[i], &pt, rc.CvData() ? &rc : nullptr);
    // MEV puts the rail in front of hs[i], so the previous half-edge is the one coming back from
    // the new vertex. The top edges are drawn between these new vertices.
    rail[i] = hs[i]->PrevHf();
  }
  brHalf *firstTop = nullptr;
  brSurface none;
  for (size_t i = 0; i < ne; i++) {
    // The last edge of a closed chain ends at the first new vertex. It must use firstTop there,
    // because rail[0] went to the first side face when that was split off.
    brHalf *h2 = i + 1 < nv ? rail[i + 1] : firstTop;
    // Reached for a closed chain with a single edge, where no top exists yet and the edge runs
    // from the new vertex back to itself.
    if (!h2) h2 = rail[0];
    eu->MEF(rail[i], h2, hasTop[i] ? &tops[i] : nullptr);
    // The top edge itself stays in the travelling loop, while its mate bounds the side face just
    // cut off, which gets its surface next.
    brHalf *top = h2->PrevHf();
    if (i == 0) firstTop = top;
    eu->MkFcSf(top->MateHf()->HfLp()->LpFc(), &none);
  }
  if (c.closed) {
    c.start = c.end = l->LpHf();
  } else {
    // The next step sets out from the new row: firstTop begins at the moved start vertex and the
    // last rail at the moved end vertex.
    c.start = firstTop ? firstTop : rail[0];
    c.end = rail[nv - 1];
  }
}

// ---- full turns --------------------------------------------------------------------------------

void brAdvOp0::CloseTurnLoop(brLoop *l0) {
  // Closes an open profile after a full turn by splitting the loop wherever two vertices coincide.
  // A profile of 3 vertices off the axis, turned in 4 steps, leaves a loop of 12 half-edges: 4
  // rails at each end, 2 old and 2 new profile edges. It falls apart into two rings of 4, which
  // stay as faces, and two pairs, whose doubled edges are candidates for removal.
  brEuler *eu = Eu();
  double cell = 4.0 * std::max(Cur()->MdlTol(), Eps()->DistTol());
  std::vector<brLoop *> work{l0};
  while (!work.empty()) {
    brLoop *l = work.back();
    work.pop_back();
    std::vector<brHalf *> hs;
    brHalf *h0 = l->LpHf(), *h = h0;
    if (!h0) continue;
    do {
      hs.push_back(h);
      h = h->NextHf();
    } while (h && h != h0);
    if (hs.size() > 2) {
      CellGrid grid(cell);
      for (size_t i = 0; i < hs.size(); i++) grid.Add(Pos(hs[i]->HfVx()), static_cast<int>(i));
      brHalf *s = nullptr, *u = nullptr;
      std::vector<int> near;
      for (size_t i = 0; i < hs.size() && !s; i++) {
        grid.Near(Pos(hs[i]->HfVx()), near);
        // The grid only proposes candidates and SamePlace decides; taking j above i looks at each
        // pair once.
        for (int j : near)
          if (static_cast<size_t>(j) > i && hs[j]->HfVx() != hs[i]->HfVx() && SamePlace(hs[i]->HfVx(), hs[j]->HfVx())) {
            s = hs[i];
            u = hs[j];
            break;
          }
      }
      if (!s) continue;
      // The new edge joins the coinciding vertices and splits the loop; removing it at once merges
      // the two vertices. Both parts go back on the stack, since either may hold further
      // coincidences.
      eu->MEF(s, u, nullptr);
      brHalf *a = u->PrevHf();
      eu->JVKE(a->MateHf(), a);
      work.push_back(s->HfLp());
      work.push_back(u->HfLp());
    } else if (hs.size() == 2) {
      brFace *f = l->LpFc();
      // Only a face bounded by this pair alone can vanish; another loop in it would lose its face.
      if (f->TopLp() != l || l->NextLp()) continue;
      brHalf *x = hs[0], *y = hs[1];
      brHalf *xm = x->MateHf();
      // Both sides of the edge in the same loop mean a wire, with no neighbouring face to merge
      // into.
      if (!xm || xm->HfLp() == l) continue;
      bool ax = CvAuto(x->HfEd()), ay = CvAuto(y->HfEd());
      if (ax != ay) continue;
      // Edges with their own curves are merged only when the face between them is degenerate, so
      // that two different curves are not taken for one.
      if (f->IsDegen() || ax) eu->KEF(xm, x, nullptr);
    }
  }
}

// Zips the travelled loop of a closed profile to the one that stayed behind. Two square loops give
// one loop of 8 half-edges after the first vertices merge; four pairs are then removed, with a
// vertex merge before each of the first three.
void brAdvOp0::JoinTurnLoops(brLoop *l1, brLoop *l2) {
  brEuler *eu = Eu();
  brHalf *p = l1->LpHf();
  brHalf *r = nullptr;
  {
    brHalf *h0 = l2->LpHf(), *h = h0;
    do {
      if (SamePlace(h->HfVx(), p->HfVx())) {
        r = h;
        break;
      }
      h = h->NextHf();
    } while (h && h != h0);
  }
  if (!r) throw brErrInvLoop(kSrc, 300);
  brFace *f1 = l1->LpFc();
  // Both loops must bound the same face before an edge can bridge them into one loop.
  if (l2->LpFc() != f1) eu->KFMRH(f1, l2);
  eu->MEKR(p, r, nullptr);
  brHalf *a = r->PrevHf();
  eu->JVKE(a, a->MateHf());
  // From the merged vertex, x runs forward along one former loop and y backward along the other,
  // so the two always face each other.
  brHalf *x = p, *y = p->PrevHf();
  // Each pair joined takes its two half-edges out of the loop.
  for (int n = LoopSize(x->HfLp()); n >= 2; n -= 2) {
    // The neighbours are saved now because x and y disappear with their edge below.
    brHalf *xn = x->NextHf(), *yp = y->PrevHf();
    if (n > 2) {
      brVertex *va = xn->HfVx(), *vb = y->HfVx();
      // The two chains meet at their first vertex only.
      if (va == vb) throw brErrInvLoop(kSrc, 304);
      {
        if (!SamePlace(va, vb)) throw brErrInvLoop(kSrc, 301);
        // Cuts x and y off as a two-edge face and merges their far vertices. The last pair needs
        // none of this, as it is already the whole loop.
        eu->MEF(y, xn, nullptr);
        brHalf *e = xn->PrevHf();
        eu->JVKE(e->MateHf(), e);
      }
    }
    bool ax = CvAuto(x->HfEd()), ay = CvAuto(y->HfEd());
    if (ax != ay) throw brErrInvFace(kSrc, 302);
    if (!ax && !x->HfLp()->LpFc()->IsDegen()) throw brErrInvFace(kSrc, 303);
    eu->KEF(x->MateHf(), x, nullptr);
    if (n <= 2) break;
    x = xn;
    y = yp;
  }
}

// ---- shared prologue and ends -----------------------------------------------------------------

brShell *brAdvOp0::SeqShell(brCvSeq *cs, char const *src, int line) {
  // The sequence must have a live ID, its shell must point back to it, belong to the current model
  // and pass the element check.
  brShell *s = cs && cs->ElID() > 0 ? cs->CsShl() : nullptr;
  if (!s || s->ShlCs() != cs || s->ShlMdl() != Cur() || !brCurWorld->BasicCell.InUse->ChkElem(s))
    throw brErrInvCvSeq(src, line);
  return s;
}

brAdvOp0::Profile brAdvOp0::CheckProfile(brShell *s, brVector const &dir, brVector const *axisPnt) {
  Profile pr;
  pr.shell = s;
  brFace *f1 = s->TopFc();
  if (!f1 || !f1->OutLp()) throw brErrInvCvSeq(kSrc, 400);
  // An open wire has one face around it; a closed profile has two, one for each side. A third face
  // is refused.
  brFace *f2 = f1->NextFc();
  if (f2 && (f2->NextFc() || !f2->OutLp())) throw brErrInvCvSeq(kSrc, 401);
  if (f2) {
    brVector n;
    f1->OutLp()->LpNrm(n, nullptr, nullptr);
    brVector t = dir;
    if (axisPnt) {
      brVector c;
      f1->OutLp()->CenPnt(c);
      brVector foot = *axisPnt + ((c - *axisPnt) * dir) * dir;
      // For a revolution the direction of motion is the velocity of the loop's centre in a
      // positive turn. About the z axis, a centre at (3,0,0) gives (0,0,1) % (3,0,0) = (0,3,0).
      t = dir % (c - foot);
    }
    // The face looking along the motion travels, and the other stays at the start; on a tie the
    // first face travels.
    pr.moving = n * t >= 0 ? f1 : f2;
    pr.staying = pr.moving == f1 ? f2 : f1;
    if (!pr.moving->TopLp() || pr.moving->TopLp()->NextLp()) throw brErrInvCvSeq(kSrc, 402);
    if (!pr.staying->TopLp() || pr.staying->TopLp()->NextLp()) throw brErrInvCvSeq(kSrc, 403);
  } else {
    pr.moving = f1;
    if (!f1->TopLp() || f1->TopLp()->NextLp()) throw brErrInvCvSeq(kSrc, 404);
  }
  for (brLoop *l = pr.moving->TopLp(); l; l = l->NextLp()) pr.chains.push_back(LoopChain(l));
  return pr;
}

void brAdvOp0::PreCheckCaps(Profile const &pr, int caps, char const *src, int line) {
  if (!caps || !pr.staying) return;
  // A polyline profile's cap is its plane; a Bezier profile's may still be interpolated once
  // the shell is a control-mesh set, which the check after the build decides.
  if (pr.shell->ShlCs()->CsType() != 0) return;
  // A trial only: the result is dropped, and the faces get their surfaces in MakeCaps.
  brSurface g = pr.moving->GenSurface(1, 0);
  if (!g.SfData()) throw brErrNoIntpl(src, line);
}

void brAdvOp0::ExtrudeLoops(brFace *f, std::vector<Chain> &chains, brVector const &v) {
  brLoop *l = f->TopLp();
  // Chains are matched to loops by position, so they must have been collected in the same TopLp
  // and NextLp order.
  for (size_t k = 0; k < chains.size() && l; k++, l = l->NextLp()) ExtrudeChain(chains[k], l, v);
}

void brAdvOp0::ExtrudeChain(Chain &c, brLoop *l, brVector const &v) { StepChain(c, l, Translate(v)); }

void brAdvOp0::ConvertProfile(brShell *s) {
  int t = s->ShlCs()->CsType() == 0 ? 0 : 1;
  Eu()->ChgSetType(s, -1, t, 0, 0);
}

void brAdvOp0::MakeCaps(Profile const &pr, brSurface **top, brSurface **bottom) {
  brSurface a = pr.moving->GenSurface(1, 0), b = pr.staying->GenSurface(1, 0);
  // Both caps are tried before either is set, so a failure leaves neither face with a new surface.
  if (!a.SfData() || !b.SfData()) throw brErrNoIntpl(kSrc, 500);
  brSurface none;
  Eu()->MkFcSf(pr.moving, &none);
  Eu()->MkFcSf(pr.staying, &none);
  if (top) *top = pr.moving->FcSf();
  if (bottom) *bottom = pr.staying->FcSf();
}

void brAdvOp0::FillBareFaces(brShell *s) {
  std::vector<brFace *> bare;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (!f->FcSf()) bare.push_back(f);
  // Again each bare face is tried before the first surface is made.
  for (brFace *f : bare)
    if (!f->GenSurface(1, 0).SfData()) throw brErrNoIntpl(kSrc, 510);
  brSurface none;
  for (brFace *f : bare) Eu()->MkFcSf(f, &none);
}

void brAdvOp0::RevolveLoops(brFace *f, std::vector<Chain> &chains, brVector const &p,
                            brVector const &d, double angle, int steps, bool arcs) {
  if (steps <= 0) return;
  double a = angle / steps;
  Rotate rot(p, d, a, arcs);
  brLoop *l = f->TopLp();
  for (size_t k = 0; k < chains.size() && l; k++, l = l->NextLp()) {
    Chain &c = chains[k];
    if (!c.closed) {
      brVector ps = Pos(c.start->HfVx()), pe = Pos(c.end->HfVx());
      // Makes the walking direction independent of which wire end LoopChain met first. With axis
      // +z and a positive angle, a chain from z = 0 to z = 2 is swapped and walked downwards; a
      // negative angle walks it upwards.
      if (a * ((pe - ps) * d) > 0) std::swap(c.start, c.end);
    }
    RevolveChain(c, l, rot, steps);
  }
}

void brAdvOp0::RevolveChain(Chain &c, brLoop *l, Mover const &rot, int steps) {
  for (int i = 0; i < steps; i++) StepChain(c, l, rot);
}

// ---- the operations ----------------------------------------------------------------------------

brSfSet *brAdvOp0::SfSetByVec(brCvSeq *cs, brVector const &v, int caps, brSurface **top,
                              brSurface **bottom) {
  // Cleared before the first check, so the caller finds null after a throw or when no caps are
  // made.
  if (top) *top = nullptr;
  if (bottom) *bottom = nullptr;
  if (v.IsZero(Eps()->DistTol())) throw brErrInvVector(kSrc, 600);
  brShell *s = SeqShell(cs, kSrc, 601);
  if (cs->CsType() != 0 && cs->CsType() != 1) throw brErrInvCsType(kSrc, 602);
  Profile pr = CheckProfile(s, v, nullptr);
  PreCheckCaps(pr, caps, kSrc, 603);
  // The last check on the sequence is done; from here the shell is changed and is asked for its
  // surface set instead.
  ConvertProfile(s);
  ExtrudeLoops(pr.moving, pr.chains, v);
  if (caps && pr.staying) MakeCaps(pr, top, bottom);
  return s->ShlSs();
}

brSfSet *brAdvOp0::SfSetByAngle(brCvSeq *cs, brVector const &p, brVector const &d, double angle,
                                int steps, int caps, int chords, brSurface **top,
                                brSurface **bottom) {
  if (top) *top = nullptr;
  if (bottom) *bottom = nullptr;
  angle = CheckAngle(angle, 610);
  brVector axis = UnitAxis(d, 611);
  brShell *s = SeqShell(cs, kSrc, 612);
  if (cs->CsType() != 0 && cs->CsType() != 1) throw brErrInvCsType(kSrc, 613);
  Profile pr = CheckProfile(s, axis, &p);
  bool arcs = cs->CsType() == 1 && !chords;
  CheckArcStep(arcs, steps, angle, 614);
  bool full = std::fabs(angle) == 2 * kPi && steps > 0;
  // A full turn has no end caps: its two ends meet and are joined, and top and bottom stay null.
  if (!full) PreCheckCaps(pr, caps, kSrc, 615);
  ConvertProfile(s);
  RevolveLoops(pr.moving, pr.chains, p, axis, angle, steps, arcs);
  if (full) {
    if (pr.staying)
      JoinTurnLoops(pr.moving->TopLp(), pr.staying->TopLp());
    else
      CloseTurnLoop(pr.moving->TopLp());
    if (caps) FillBareFaces(s);
  } else if (caps && pr.staying) {
    MakeCaps(pr, top, bottom);
  }
  return s->ShlSs();
}

namespace {

// The face of a polygon or control-mesh set that a face operation works on, with every loop's
// chain found before anything changes.
brFace *FaceChains(brSurface *s, std::vector<brAdvOp0::Chain> &chains) {
  brRndOp0::CheckSurfaceSet(s, 1);
  brFace *f = s->SfFc();
  for (brLoop *l = f->TopLp(); l; l = l->NextLp()) chains.push_back(brAdvOp0::LoopChain(l));
  return f;
}

}  // namespace

brSurface *brAdvOp0::SfSetByVecSf(brSurface *s, brVector const &v) {
  std::vector<Chain> chains;
  brFace *f = FaceChains(s, chains);
  // The face f is carried to the far end, so its surface is made again from the moved loops and
  // read back from f, not from s.
  Eu()->SetFcSfData(f);
  ExtrudeLoops(f, chains, v);
  brSurface none;
  Eu()->MkFcSf(f, &none);
  return f->FcSf();
}

brSurface *brAdvOp0::SfSetByAngleSf(brSurface *s, brVector const &p, brVector const &d,
                                    double angle, int steps, int chords) {
  std::vector<Chain> chains;
  brFace *f = FaceChains(s, chains);
  brVector axis = UnitAxis(d, 630);
  // Unlike SfSetByAngle, this neither snaps the angle nor joins the ends of a full turn.
  bool arcs = f->FcShl()->ShlSs()->SsType() == 1 && !chords;
  CheckArcStep(arcs, steps, angle, 631);
  Eu()->SetFcSfData(f);
  RevolveLoops(f, chains, p, axis, angle, steps, arcs);
  brSurface none;
  Eu()->MkFcSf(f, &none);
  return f->FcSf();
}

// ---- level-0 simplification ---------------------------------------------------------------------

namespace {

brSsOp0 *Ss0() { return static_cast<brSsOp0 *>(brCurWorld->SsOpCell.Level0); }

double SimpTol(double tol) {
  double dt = Eps()->DistTol();
  // NaN needs its own test because tol < dt is false for it.
  return std::isnan(tol) || tol < dt ? dt : tol;
}

}  // namespace

brArray<brSfSet *> brAdvOp0::Simplify(brArray<brSfSet *> &result, brSfSet *ss, int mode, double tol) {
  tol = SimpTol(tol);
  brShell *s = ss && ss->ElID() > 0 ? ss->SsShl() : nullptr;
  if (!s || s->ShlSs() != ss || s->ShlMdl() != Cur()) throw brErrInvSfSet(kSrc, 700);
  std::vector<brSfSet *> out;
  if (mode == 0 || mode == 1) {
    brSsOp0 *op = Ss0();
    brModel *m = Cur();
    int id = s->ElID();
    brArray<brShell *> r = mode == 0 ? op->KillShortEdges(s, tol, 0) : op->MergeFaces(s);
    if (r.Size() > 0) {
      // The first pass may have removed the shell, so it is looked up again by its ID and the old
      // pointer is not used. If it is gone, the result is empty.
      brShell *same = m->FindShl(id);
      if (same) r = mode == 0 ? op->KillDegenFaces(same, tol, 1) : op->JoinEdges(same, tol);
      else r = brArray<brShell *>();
      for (int i = 0; i < r.Size(); i++) out.push_back(r[i] ? r[i]->ShlSs() : nullptr);
    }
  } else {
    out.push_back(ss);
  }
  result = ToArr(out);
  return result;
}

brArray<brCvSeq *> brAdvOp0::CvSeqAdvOp(brArray<brCvSeq *> &result, brCvSeq *cs, int mode, double tol) {
  tol = SimpTol(tol);
  brShell *s = SeqShell(cs, kSrc, 710);
  std::vector<brCvSeq *> out;
  if (mode != 0 && mode != 1) {
    out.push_back(cs);
    result = ToArr(out);
    return result;
  }
  brModel *m = Cur();
  brArray<brShell *> r = mode == 0 ? Ss0()->KillShortEdges(s, tol, 0) : Ss0()->JoinEdges(s, tol);
  // Taken after the simplification, so that only shells created by the loop splitting below have
  // higher IDs. With a highest ID of 7, new shells 8 and 9 are appended to the result.
  int maxId = m->MaxShlID();
  for (int i = 0; i < r.Size(); i++) {
    brShell *x = r[i];
    out.push_back(x ? x->ShlCs() : nullptr);
    if (!x) continue;
    // Inner loops are collected first, because MFKRH changes the lists being walked.
    std::vector<brLoop *> inner;
    for (brFace *f = x->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp())
        if (l != f->OutLp()) inner.push_back(l);
    for (brLoop *l : inner) Eu()->MFKRH(l);
  }
  for (brShell *x = m->TopShl(); x; x = x->NextShl())
    if (x->ElID() > maxId) out.push_back(x->ShlCs());
  result = ToArr(out);
  return result;
}
