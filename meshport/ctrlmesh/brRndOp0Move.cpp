// Interactive editing helpers of the rounding module: moving a vertex together with the inner
// control points of the Bezier edges at it, the elements around given elements, and local
// frames for a manipulator.
#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "brBoundBase.h"
#include "brEdSeq.h"
#include "brFcSet.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

// The half-edges of every loop of f that have an edge.
template <class F> void ForHalves(brFace *f, F fn) {
  for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
    brHalf *h0 = l->LpHf();
    brHalf *h = h0;
    // A loop whose half-edge has no edge ends the walk at once, so fn may use HfEd() without a
    // test. The step to the next half-edge comes after fn, so fn must leave h linked in its loop.
    while (h && h->HfEd()) {
      fn(h);
      h = h->NextHf();
      if (h == h0) break;
    }
  }
}

// Appends x when not yet listed.
template <class T> void Once(std::vector<T *> &out, std::unordered_set<T const *> &seen, T *x) {
  // The set decides and the vector keeps the order of first meeting, so results follow the walk
  // and not the hashing. Null is dropped here, which lets callers pass a surface or curve pointer
  // untested.
  if (x && seen.insert(x).second) out.push_back(x);
}

// The type of the surface set wins over that of the curve set; -1 means the shell has neither.
int SetType(brShell *s) {
  if (s->ShlSs()) return s->ShlSs()->SsType();
  return s->ShlCs() ? s->ShlCs()->CsType() : -1;
}

// tol2 is compared with the squared length, so callers pass a squared tolerance. A vector too
// short to have a direction comes back as the default vector, which also keeps the division away
// from zero.
brVector Unit(brVector v, double tol2) {
  if (v.Length2() <= tol2) return brVector();
  return v / v.Length();
}

// The unit normal of a loop, negated for an inner loop.
brVector SideNormal(brLoop *l) {
  brVector n;
  l->LpNrm(n, nullptr, nullptr);
  return l->LpFc() && l->LpFc()->OutLp() == l ? n : -1.0 * n;
}

brVector MidPoint(brCurve const &c) {
  brVector p;
  c.Eval(0.5, &p, nullptr, nullptr);
  return p;
}

// The derivative is returned at its own length. Callers that need a direction pass it through
// Unit; a plain sum of these gives curves with longer derivatives more weight.
brVector MidTangent(brCurve const &c) {
  brVector p, d;
  c.Eval(0.5, &p, &d, nullptr);
  return d;
}

}  // namespace

// ---- moves ----------------------------------------------------------------------------------

namespace {

// Every half-edge that leaves v: its fan in rotation order, then those of any further fan (a
// vertex where sewing met two fans), which the walk around the first one does not reach.
std::vector<brHalf *> AllOutgoing(brVertex *v) {
  std::vector<brHalf *> out = Outgoing(v);
  std::unordered_set<brHalf const *> seen(out.begin(), out.end());
  // This scans every edge of the shell, so the cost grows with the shell and not with the vertex.
  // The set already holds the first fan, so only half-edges of further fans are added.
  for (brEdge *e = v->VxShl()->TopEd(); e; e = e->NextEd())
    for (brHalf *h : {e->LfHf(), e->RtHf()})
      if (h && h->HfVx() == v && seen.insert(h).second) out.push_back(h);
  return out;
}

}  // namespace

// Makes the edges at v straight and returns their former shapes as cubics, one record per
// half-edge in the order of AllOutgoing. MoveVertex pairs records with half-edges by index and
// relies on that order. For set type 0 nothing is changed and the array is empty.
brArray<brCurve> brSsOp0::DetachVtxCurves(brVertex *v, int keep) {
  std::vector<brCurve> out;
  if (SetType(v->VxShl()) == 0) return brArray<brCurve>();
  brEuler *eu = Eu();
  double tol = Cur()->MdlTol();
  for (brHalf *h : AllOutgoing(v)) {
    brEdge *e = h->HfEd();
    brCurve rec;
    if (keep) {
      brCurve *c = e->EdCv();
      brVector p0 = Pos(e->LfHf()->HfVx()), p3 = Pos(e->RtHf()->HfVx());
      if (!c || c->TstAuto() || !c->CvData()) {
        // An edge without a usable curve of its own is recorded as a straight cubic with inner
        // points at the thirds: ends at 0 and 3 give 0, 1, 2, 3.
        brVector q[4] = {p0, (2.0 * p0 + p3) / 3.0, (p0 + 2.0 * p3) / 3.0, p3};
        rec.SetBez3(q, tol);
      } else {
        brArray<brVector> q = c->CtlPnts();
        int n = q.Size();
        if (n >= 2) {
          // Only the end points and their neighbours are kept: five points give q0, q1, q3, q4.
          // With two or three points there is no separate pair of inner ones, so the ends are
          // doubled: q0, q0, q2, q2 for three.
          brVector b[4] = {q[0], q[n >= 4 ? 1 : 0], q[n >= 4 ? n - 2 : n - 1], q[n - 1]};
          // The record has to run from the vertex of LfHf to that of RtHf, because MoveVertex
          // takes b[0] and b[1] as the LfHf end. A curve marked as reversed is therefore turned
          // round.
          if (c->TstDir()) {
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
          }
          rec.SetBez3(b, tol);
        }
      }
    }
    // An empty record is pushed too, when keep is 0 or there are too few control points; skipping
    // it would shift all later records against their half-edges.
    out.push_back(rec);
    brCurve straight;
    // This replaces the data the record was read from, so it has to come after the reading.
    eu->ChgCvData(e, &straight);
  }
  return ToArr(out);
}

namespace {

// The body shared by the four moves: xf maps a position to its new place.
void MoveVertex(brSsOp0 *op, brPoint *p, int keep, std::function<brVector(brVector)> const &xf) {
  brRndOp0::CheckPointSet(p, 1, 1);
  brVertex *v = p->PtVx();
  brArray<brCurve> rec = op->DetachVtxCurves(v, keep);
  brVector np = xf(Pos(v));
  brPoint q = PtAt(np);
  Eu()->ChgPtData(v, &q);
  if (rec.Size() > 0) {
    // Changing curve and point data leaves the links between half-edges as they were, so this
    // second walk gives the same order as the one in DetachVtxCurves and rec[i] belongs to hs[i].
    std::vector<brHalf *> hs = AllOutgoing(v);
    std::vector<brEdge *> done;
    for (int i = 0; i < rec.Size() && i < static_cast<int>(hs.size()); i++) {
      brEdge *e = hs[i]->HfEd();
      // An edge from the vertex back to itself is met twice; its first record holds its
      // shape (the second was taken after the first had made it straight), and both of its
      // ends move.
      if (std::find(done.begin(), done.end(), e) != done.end()) continue;
      done.push_back(e);
      // No recorded shape, as with keep 0: the edge stays straight between its ends.
      if (!rec[i].CvData()) continue;
      brArray<brVector> c = rec[i].CtlPnts();
      if (c.Size() != 4) continue;
      brVector b[4] = {c[0], c[1], c[2], c[3]};
      bool loop = e->LfHf()->HfVx() == v && e->RtHf()->HfVx() == v;
      // Only the end at v and the inner point next to it move. With a shift of (1,0,0), b[0] =
      // (0,0,0) and b[1] = (1,0,0) become (1,0,0) and (2,0,0), while b[2] and b[3] stay, so the
      // shape at the far end is held.
      if (e->LfHf() == hs[i] || loop) {
        b[0] = np;
        b[1] = xf(b[1]);
      }
      if (e->RtHf() == hs[i] || loop) {
        b[3] = np;
        b[2] = xf(b[2]);
      }
      brCurve bez;
      bez.SetBez3(b, Cur()->MdlTol());
      Eu()->ChgCvData(e, &bez);
    }
  }
  op->MarkRndVtx(v);
}

}  // namespace

void brSsOp0::RndMovePntA(brPoint *p, brVector const &d, int keep) {
  MoveVertex(this, p, keep, [&](brVector x) { return x + d; });
}

void brSsOp0::RndMovePntB(brPoint *p, brVector const &c, brVector const &a, double angle,
                          int keep) {
  MoveVertex(this, p, keep, [&](brVector x) { return x.Rotate(c, a, angle); });
}

// Scales about c: with c = (1,0,0) and k = 2, a point at (2,0,0) goes to (3,0,0). A factor of 0
// puts the vertex and its moved inner points all on c.
void brSsOp0::RndMovePntC(brPoint *p, brVector const &c, double k, int keep) {
  MoveVertex(this, p, keep, [&](brVector x) { return (x - c) * k + c; });
}

void brSsOp0::RndMovePntD(brPoint *p, brMatrix const &m, int keep) {
  MoveVertex(this, p, keep, [&](brVector x) { return x.Trans(m, 1); });
}

// ---- neighbourhoods -------------------------------------------------------------------------

brArray<brSurface *> brSsOp0::SfsOfVxPair(brPoint *a, brPoint *b) {
  brRndOp0::CheckPointSet(a, 2, -1);
  brRndOp0::CheckPointSet(b, 2, -1);
  brVertex *va = a->PtVx(), *vb = b->PtVx();
  std::vector<brSurface *> out;
  for (brHalf *h : Outgoing(va)) {
    brFace *f = h->HfLp()->LpFc();
    if (!f || !f->FcSf()) continue;
    bool holds = false;
    // ForHalves cannot be stopped early, so the flag gathers over all loops of the face; b may lie
    // on an inner loop as well as on the outer one.
    ForHalves(f, [&](brHalf *x) { holds = holds || x->HfVx() == vb; });
    if (holds) out.push_back(f->FcSf());
  }
  std::vector<brSurface *> once;
  std::unordered_set<brSurface const *> seen;
  // A face that touches the first vertex at several corners was collected once for each, so
  // repeats are dropped here.
  for (brSurface *s : out) Once(once, seen, s);
  return ToArr(once);
}

brArray<brSurface *> brSsOp0::SfsOfVxs(brArray<brPoint *> const &pts) {
  for (int i = 0; i < pts.Size(); i++) brRndOp0::CheckPointSet(pts[i], 2, -1);
  std::vector<brSurface *> out;
  std::unordered_set<brSurface const *> seen;
  for (int i = 0; i < pts.Size(); i++)
    for (brHalf *h : Outgoing(pts[i]->PtVx())) Once(out, seen, h->HfLp()->LpFc()->FcSf());
  return ToArr(out);
}

brArray<brSurface *> brSsOp0::SfsOfCvs(brArray<brCurve *> const &cvs) {
  for (int i = 0; i < cvs.Size(); i++) brRndOp0::CheckCurveSet(cvs[i], 2, -1);
  std::vector<brSurface *> out;
  std::unordered_set<brSurface const *> seen;
  for (int i = 0; i < cvs.Size(); i++) {
    brEdge *e = cvs[i]->CvEd();
    for (brHalf *h : {e->LfHf(), e->RtHf()})
      if (h && h->HfLp()) Once(out, seen, h->HfLp()->LpFc()->FcSf());
  }
  return ToArr(out);
}

brArray<brCurve *> brSsOp0::CvsOfVxPair(brPoint *a, brPoint *b) {
  brRndOp0::CheckPointSet(a, 2, 2);
  brRndOp0::CheckPointSet(b, 2, 2);
  brVertex *va = a->PtVx(), *vb = b->PtVx();
  std::vector<brCurve *> out;
  // Several edges may join the same two vertices, and each gives its curve. With different
  // vertices an edge leaves va only once, so repeats need no check outside the case below.
  for (brHalf *h : Outgoing(va))
    if (h->MateHf() && h->MateHf()->HfVx() == vb) out.push_back(h->HfEd()->EdCv());
  if (va == vb) {
    // An edge from the vertex to itself leaves it twice.
    std::vector<brCurve *> once;
    std::unordered_set<brCurve const *> seen;
    for (brCurve *c : out) Once(once, seen, c);
    out.swap(once);
  }
  return ToArr(out);
}

brArray<brCurve *> brSsOp0::CvsOfVxs(brArray<brPoint *> const &pts) {
  for (int i = 0; i < pts.Size(); i++) brRndOp0::CheckPointSet(pts[i], 2, 2);
  std::vector<brCurve *> out;
  std::unordered_set<brCurve const *> seen;
  for (int i = 0; i < pts.Size(); i++)
    for (brHalf *h : Outgoing(pts[i]->PtVx())) Once(out, seen, h->HfEd()->EdCv());
  return ToArr(out);
}

brArray<brCurve *> brSsOp0::CvsOfSfs(brArray<brSurface *> const &sfs) {
  for (int i = 0; i < sfs.Size(); i++) brRndOp0::CheckSurfaceSet(sfs[i], 2);
  std::vector<brCurve *> out;
  std::unordered_set<brCurve const *> seen;
  // An edge between two given faces is met from both sides; Once lists its curve a single time.
  for (int i = 0; i < sfs.Size(); i++)
    ForHalves(sfs[i]->SfFc(), [&](brHalf *h) { Once(out, seen, h->HfEd()->EdCv()); });
  return ToArr(out);
}

brArray<brPoint *> brSsOp0::PtsOfCvs(brArray<brCurve *> const &cvs) {
  for (int i = 0; i < cvs.Size(); i++) brRndOp0::CheckCurveSet(cvs[i], 2, 2);
  std::vector<brPoint *> out;
  std::unordered_set<brPoint const *> seen;
  for (int i = 0; i < cvs.Size(); i++) {
    brEdge *e = cvs[i]->CvEd();
    for (brHalf *h : {e->LfHf(), e->RtHf()})
      if (h && h->HfVx()) Once(out, seen, h->HfVx()->VxPt());
  }
  return ToArr(out);
}

brArray<brPoint *> brSsOp0::PtsOfSfs(brArray<brSurface *> const &sfs) {
  for (int i = 0; i < sfs.Size(); i++) brRndOp0::CheckSurfaceSet(sfs[i], 2);
  std::vector<brPoint *> out;
  std::unordered_set<brPoint const *> seen;
  for (int i = 0; i < sfs.Size(); i++)
    ForHalves(sfs[i]->SfFc(), [&](brHalf *h) { Once(out, seen, h->HfVx()->VxPt()); });
  return ToArr(out);
}

// ---- frames ---------------------------------------------------------------------------------

brMatrix brSsOp0::FrameAt(brVector const &o, brVector const &zIn) {
  // Builds a frame at o from its z direction alone. A z of no length becomes (0,0,1), so callers
  // may pass a zero vector when they found no direction. The x axis is (0,1,0) % z: for z =
  // (0,0,1) that is (1,0,0), and y comes out as (0,1,0).
  brEps *eps = Eps();
  double pt = eps->PrmTol();
  brVector z = zIn;
  if (z.IsZero(eps->DistTol())) z = brVector(0, 0, 1);
  brVector x = brVector(0, 1, 0) % z;
  // With z along the Y axis the first product vanishes. The second one cannot vanish as well: z =
  // (0,1,0) gives x = (1,0,0).
  if (x.IsZero(pt)) x = z % brVector(0, 0, 1);
  x = Unit(x, pt * pt);
  brVector y = z % x;
  // Turning x and y together is a half turn about z, so the frame keeps its handedness and its z
  // while y stops pointing down.
  if (y.Y() < 0) {
    x = -1.0 * x;
    y = -1.0 * y;
  }
  return brMatrix(o, x, y, z, eps->DistTol(), pt, 0);
}

brPoint *brSsOp0::VxFrame(brPoint *p, brMatrix *frame) {
  brRndOp0::CheckPointSet(p, 2, 2);
  if (!frame) return p;
  brVertex *v = p->PtVx();
  brVector sum;
  for (brHalf *h : Outgoing(v)) {
    brLoop *l = h->HfLp();
    // Half-edges on a side without a face or surface add nothing to the normal. If the rest cancel
    // out, Unit gives a zero vector and FrameAt falls back to its own z.
    if (!l->LpFc() || !l->LpFc()->FcSf()) continue;
    sum += SideNormal(l);
  }
  *frame = FrameAt(Pos(v), Unit(sum, Eps()->DistTol2()));
  return p;
}

brArray<brCurve *> brSsOp0::CvsFrame(brArray<brCurve *> &cvs, brMatrix *frame) {
  for (int i = 0; i < cvs.Size(); i++) brRndOp0::CheckCurveSet(cvs[i], 2, 2);
  brEps *eps = Eps();
  double dt = eps->DistTol(), dt2 = eps->DistTol2();
  brEdSeq pool;
  // Both sides of every edge go into the pool, which is why chains run out and back and why an
  // edge shows up twice in them.
  for (int i = 0; i < cvs.Size(); i++) {
    brEdge *e = cvs[i]->CvEd();
    pool.Insert(e->LfHf(), -1);
    pool.Insert(e->RtHf(), -1);
  }
  // Each call of Chain has to take half-edges out of the pool, or this loop would not end.
  std::vector<brEdSeq> seqs;
  while (pool.Size() > 0) seqs.push_back(pool.Chain(0));
  brArray<brCurve *> given(cvs.Size());
  // The caller's list is rewritten with the curves now held by the edges, in the given order; the
  // returned list is in chain order instead.
  for (int i = 0; i < cvs.Size(); i++) given[i] = cvs[i]->CvEd()->EdCv();
  cvs = given;
  std::vector<brCurve *> out;
  // Taking only the LfHf side lists each edge once, though both of its sides are in the chains.
  for (brEdSeq const &s : seqs)
    for (int k = 0; k < s.Size(); k++)
      if (s[k]->HfEd()->LfHf() == s[k]) out.push_back(s[k]->HfEd()->EdCv());
  if (!frame || out.empty()) {
    if (frame) *frame = FrameAt(brVector(), brVector());
    return ToArr(out);
  }
  // The origin is the plain mean of the curve midpoints, so a long curve counts no more than a
  // short one.
  brVector o;
  for (brCurve *c : out) o += MidPoint(*c);
  o = o / static_cast<double>(out.size());

  bool openChain = false;
  if (seqs.size() == 1) {
    // A chain taken with both sides of its edges runs out along the edges and back, so it is
    // an open chain when its edges leave exactly two ends and no branch.
    brArray<brVertex *> ends, branches;
    seqs[0].CheckSeq(&ends, &branches, nullptr);
    if (ends.Size() == 2 && branches.Size() == 0) {
      openChain = true;
      brEdSeq &s = seqs[0];
      int n = s.Size(), at = 0;
      for (int k = 0; k < n; k++)
        if (s[k]->HfVx() == ends[0]) {
          at = k;
          break;
        }
      // Rotates the cyclic sequence to start at the first end: with n = 6 and at = 4 the order
      // becomes 4, 5, 0, 1, 2, 3. The first half then runs from one end to the other, which the x
      // axis below depends on.
      brEdSeq r(n);
      for (int k = 0; k < n; k++) r[k] = s[(at + k) % n];
      s = r;
    }
  }
  std::vector<brBound> bounds;
  for (brEdSeq const &s : seqs) bounds.push_back(s.Bound());

  if (bounds.size() < 2) {
    brVector x, z;
    if (openChain) {
      brBound const &b = bounds[0];
      // The curves running out from the first end (the first half of the way there and back).
      for (int k = 0; k < (b.Size(0) + 1) / 2; k++) x += MidTangent(b.Curve(k));
      x = Unit(x, dt2);
      // Either end may have come first, so the sign is settled by making x point towards positive
      // X.
      if (x.X() < 0) x = -1.0 * x;
    }
    for (brCurve *c : out) {
      brVector d = Unit(MidTangent(*c), dt2);
      brEdge *e = c->CvEd();
      brVector sides;
      for (brHalf *h : {e->LfHf(), e->RtHf()}) {
        brVector n = SideNormal(h->HfLp());
        // Removes the part of the face normal along the curve: n = (0, 0.6, 0.8) with d = (0,1,0)
        // leaves (0, 0, 0.8), which Unit makes (0,0,1). Both faces then count equally, however
        // they slope along the curve.
        n = n - (n * d) * d;
        sides += Unit(n, dt2);
      }
      // Scaled to unit length again, so each curve has the same say in z. Two sides facing
      // opposite ways cancel and add nothing.
      z += Unit(sides / 2.0, dt2);
    }
    z = Unit(z, dt2);
    // The summed tangent need not be square to z, so its part along z is taken off. Nothing is
    // left when the chain is not open or runs along z, and FrameAt then chooses x.
    x = Unit(x - (x * z) * z, dt2);
    if (x.IsZero(dt) || z.IsZero(dt)) {
      *frame = FrameAt(o, z);
    } else {
      brVector y = z % x;
      if (y.Y() < 0) {
        x = -1.0 * x;
        y = -1.0 * y;
      }
      *frame = brMatrix(o, x, y, z, dt, eps->PrmTol(), 0);
    }
    return ToArr(out);
  }
  // Starting below zero lets a bound of zero area still supply a normal. On equal areas the
  // earlier bound stays.
  double best = -1.0;
  brVector z;
  for (brBound const &b : bounds) {
    double area = 0.0;
    brVector n = b.Normal(&area);
    if (area > best) {
      best = area;
      z = n;
    }
  }
  // With exactly two bounds the normal is turned to point up; with more, the direction of the
  // largest is kept as it is.
  if (bounds.size() == 2 && z.Y() < 0) z = -1.0 * z;
  *frame = FrameAt(o, z);
  return ToArr(out);
}

brArray<brSurface *> brSsOp0::SfsFrame(brArray<brSurface *> &sfs, brMatrix *frame) {
  for (int i = 0; i < sfs.Size(); i++) brRndOp0::CheckSurfaceSet(sfs[i], 2);
  brEps *eps = Eps();
  brFcSet set(sfs.Size());
  brArray<brSurface *> given(sfs.Size());
  for (int i = 0; i < sfs.Size(); i++) {
    set[i] = sfs[i]->SfFc();
    given[i] = set[i]->FcSf();
  }
  sfs = given;
  // The returned surfaces and the frame come from this one group alone, while sfs keeps all the
  // given surfaces. An empty input skips the split and leads to a default frame.
  brFcSet group = sfs.Size() > 0 ? set.Split(0, 0) : brFcSet();
  std::vector<brSurface *> out;
  for (int i = 0; i < group.Size(); i++) out.push_back(group[i]->FcSf());
  if (!frame) return ToArr(out);
  brArray<brEdSeq> borders = group.EdSeqs(0);
  brVector o, dir;
  if (borders.Size() > 0) {
    // The origin is the mean of the border centres, each border counting once whatever its size.
    // Normals that cancel leave dir zero, and FrameAt then uses (0,0,1).
    for (int i = 0; i < borders.Size(); i++) {
      brBound b = borders[i].Bound();
      o += b.CenPnt();
      dir += b.Normal(nullptr);
    }
    o = o / static_cast<double>(borders.Size());
    dir = Unit(dir, eps->PrmTol() * eps->PrmTol());
  } else {
    // A group without borders has no bound to take a normal from, so dir stays zero. Its centre is
    // the mean of its points, each counted once because PtsOfSfs drops repeats.
    brArray<brPoint *> pts = PtsOfSfs(ToArr(out));
    for (int i = 0; i < pts.Size(); i++) o += pts[i]->PosPrm();
    if (pts.Size() > 0) o = o / static_cast<double>(pts.Size());
  }
  *frame = FrameAt(o, dir);
  return ToArr(out);
}
