// Cross-boundary tangents of control-mesh and Gregory-patch loops.
#include "brLpCross.h"

#include <cmath>

#include "brGeomEps.h"
#include "brModel.h"
#include "brWorld.h"

namespace {


// Vectors not longer than the distance tolerance become zero, so nothing is divided by a tiny
// length; callers test for zero to detect a missing direction.
brVector UnitOrZero(brVector v) {
  double l2 = v.Length2();
  if (l2 <= brGeomEps::Dist2()) return brVector();
  return v / std::sqrt(l2);
}

bool Smooth(brHalf const *a, brHalf const *b) { return a && b && a->Continuity(b, 1) == 1; }

// The side mark of a cross-boundary curve: work bit 0.
constexpr unsigned kMark = 1u;
bool Marked(brCurve const &c) { return c.TstWork(kMark) != 0; }

int IndexOf(brEdSeq const &s, brHalf const *h) {
  for (int i = 0; i < s.Size(); i++)
    if (s[i] == h) return i;
  return -1;
}

// A loop's ring ends at its first half-edge; a broken ring ends at a null link.
int RingSize(brHalf const *h) {
  int n = 0;
  brHalf const *c = h;
  do {
    ++n;
    c = c->NextHf();
  } while (c && c != h);
  return n;
}

}  // namespace

// Gives -1 when face, shell or surface set is missing, which makes Build return without touching
// the boundary.
int brLpCross::SetType() const {
  brFace *f = m_lp->LpFc();
  if (!f || !f->FcShl()) return -1;
  brSfSet *ss = f->FcShl()->ShlSs();
  return ss ? ss->SsType() : -1;
}

double brLpCross::Tol() const {
  brFace *f = m_lp->LpFc();
  brModel *m = f && f->FcShl() ? f->FcShl()->ShlMdl() : nullptr;
  return m ? m->MdlTol() : 0.0;
}

// The mark tells Build that this side is finished when its walk gets there.
void brLpCross::SetCross(brBound &b, int side, brCurve const &c) const {
  b.Cross(side) = c;
  b.Cross(side).SetWork(kMark);
}

// Start and end directions both lead away from the run: the previous side's end vector is turned
// round, the next side's start vector is used as it is. The run must not be empty, and its outer
// neighbours must exist.
brVector brLpCross::StartDir(brEdSeq const &run) const { return -(run[0]->PrevHf()->HfCv().EndVec()); }
brVector brLpCross::EndDir(brEdSeq const &run) const { return run[run.Size() - 1]->NextHf()->HfCv().StrVec(); }

// Goes round the sides, gathers the smooth run each belongs to, and fills or skips that run. Type
// 2 sets use this loop alone; type 1 sets also look at the run across the edge, so that both faces
// can share one tangent field. Marks on the cross curves keep a side from being treated twice and
// are cleared at the end.
void brLpCross::Build(brBound &b) {
  int n = b.Size(0);
  brHalf *first = m_lp->LpHf();
  int t = SetType();
  if (n < 1 || !first || (t != 1 && t != 2)) return;
  brHalf *h = first;
  for (int k = 0; k < n && h; k++, h = h->NextHf()) {
    if (Marked(b.Cross(k))) continue;
    int iA = 0;
    brEdSeq A = SmoothRun(h, iA);
    brHalf *last = A[A.Size() - 1];
    // A closed run: every joint of the loop is smooth, no side gets a cross tangent.
    if (last->NextHf() && last->NextHf()->HfVx() == A[0]->HfVx()) break;
    if (t == 2) {
      CrossRun(A, iA, b, k);
      continue;
    }
    brHalf *m = h->MateHf();
    if (!m) {
      MarkSides(A, iA, b, k);
      continue;
    }
    int iB = 0;
    brEdSeq B = SmoothRun(m, iB);
    int nA = A.Size(), nB = B.Size();
    bool mismatch = false;
    // Mates run in opposite directions, so A[iA + d] has to face B[iB - d], and the indices of a
    // pair add up to iA + iB. One pair that does not match leaves the whole run without tangents.
    for (int i = iA, j = iB; i >= 0 && j < nB && !mismatch; i--, j++) mismatch = A[i]->MateHf() != B[j];
    for (int i = iA, j = iB; i < nA && j >= 0 && !mismatch; i++, j--) mismatch = A[i]->MateHf() != B[j];
    if (mismatch) {
      MarkSides(A, iA, b, k);
      continue;
    }
    // Q and Z bound the part that both runs cover, P and R the part that either covers, all as
    // half-edges on this side. With nA = 3, iA = 2, nB = 2, iB = 0, Q is A[1] and Z is A[2], while
    // P is A[0] because A reaches further back.
    brHalf *P, *Q, *R, *Z;
    if (iA <= nB - iB - 1) {
      P = B[nB - 1]->MateHf();
      Q = A[0];
    } else {
      P = A[0];
      Q = A[iA + iB - nB + 1];
    }
    if (nA - iA - 1 <= iB) {
      R = B[0]->MateHf();
      Z = A[nA - 1];
    } else {
      R = A[nA - 1];
      Z = A[iA + iB];
    }
    brHalf *lastB = B[nB - 1];
    bool closedB = lastB->NextHf() && lastB->NextHf()->HfVx() == B[0]->HfVx();
    int c1 = 0, c2 = 0;
    // A 0 from either corner means no constraint across the edge, and the run is built from this
    // loop alone. Two 1s ask for a shared field, and a -1 leaves the sides without tangents. P is
    // tested first, and R only if P gave a nonzero result.
    if (closedB || (c1 = CornerTest(P)) == 0 || (c2 = CornerTest(R ? R->MateHf() : nullptr)) == 0)
      CrossRun(A, iA, b, k);
    else if (c1 == 1 && c2 == 1)
      CrossPair(A, B, iA, iB, Q, Z->MateHf(), b, k);
    else
      MarkSides(A, iA, b, k);
  }
  for (int k = 0; k < n; k++) b.Cross(k).ClrWork(kMark);
}

// Collects the sides joined smoothly to h, in loop order, and returns h's place in idx. The limit
// of one ring length stops the walk from gathering sides twice if the links do not lead back to h.
brEdSeq brLpCross::SmoothRun(brHalf *h, int &idx) const {
  brEdSeq run(1);
  run[0] = h;
  int limit = RingSize(h);
  brHalf *c = h->PrevHf();
  while (c && c != h && Smooth(c, c->NextHf()) && run.Size() < limit) {
    run.Insert(c, 0);
    c = c->PrevHf();
  }
  // Only predecessors have been put in front so far, so h is still last and its index is final;
  // what follows is appended.
  idx = run.Size() - 1;
  if (c == h) return run;
  c = h->NextHf();
  while (c && c != h && Smooth(c->PrevHf(), c) && run.Size() < limit) {
    run.Insert(c, -1);
    c = c->NextHf();
  }
  return run;
}

// Checks whether the three edges that meet at the start of h lie in one plane. Returns 0 if they
// do not or if the test does not apply, 1 if both faces turn the same way there, and -1 if they
// turn opposite ways.
int brLpCross::CornerTest(brHalf *h) const {
  if (!h) return 0;
  brHalf *m = h->MateHf();
  if (!m || !h->HfLp() || !m->HfLp()) return 0;
  brFace *fa = h->HfLp()->LpFc(), *fb = m->HfLp()->LpFc();
  if (!fa || !fb || !fa->FcSf() || !fb->FcSf() || !fa->FcSf()->TstAuto() || !fb->FcSf()->TstAuto()) return 0;
  if (Smooth(h->PrevHf(), h) || Smooth(m, m->NextHf())) return 0;
  if (!h->PrevHf() || !m->NextHf()) return 0;
  brVector e1 = h->PrevHf()->HfCv().EndVec(), s1 = h->HfCv().StrVec(), s2 = m->NextHf()->HfCv().StrVec();
  brVertex *v = h->HfVx();
  brPoint *pt = v ? v->VxPt() : nullptr;
  brVector P = pt ? pt->PosPrm() : h->HfCv().StrPnt();
  double tol = pt ? pt->PtTol() : brGeomEps::Dist();
  if (!P.IsPlanar(P + s1, P - e1, P + s2, tol)) return 0;
  // With e1 = (1,0,0), s1 = (0,1,0) and s2 = (1,0,0) both products are (0,0,1), which gives 1.
  // Changing s2 to (-1,1,0) flips nb to (0,0,-1) and gives -1.
  brVector na = e1 % s1, nb = (-s1) % s2;
  return na * nb < 0.0 ? -1 : 1;
}

// Marks the run's sides as done without giving them a curve, so Build does not take them up again.
void brLpCross::MarkSides(brEdSeq const &a, int i0, brBound &b, int k) const {
  int n = b.Size(0);
  for (int j = 0; j < a.Size(); j++) b.Cross(Side(j, i0, k, n)).SetWork(kMark);
}

// Blends the outer directions a and b along the run and returns their mean as the middle tangent.
// On request it also gives the parameters of the joints, one tangent per corner, and kind: 3 or 4
// for a lone side of a three- or four-sided loop without smooth joints, otherwise 0.
brVector brLpCross::ChainTan(brEdSeq const &run, brVector const &a, brVector const &b, brArray<double> *prm,
                             brArray<brVector> *tans, int *kind) const {
  if (prm) prm->Clear();
  if (tans) tans->Clear();
  if (kind) *kind = 0;
  brArray<double> jp;
  if (run.Size() > 1) jp = run.TanFactors();
  brVector m = 0.5 * (a + b);
  if (kind && run.Size() == 1) {
    brHalf *h = run[0], *r = h->NextHf();
    brHalf *s = r && r != h ? r->NextHf() : nullptr;
    brHalf *u = s && s != h ? s->NextHf() : nullptr;
    // The joints at h itself need no test, since a run of one side means that neither is smooth.
    if (u == h) {
      if (!Smooth(r, s)) *kind = 3;
    } else if (u && u->NextHf() == h) {
      if (!Smooth(r, s) && !Smooth(s, u)) *kind = 4;
    }
  }
  if (tans) {
    if (run.Size() == 1) {
      tans->Resize(2);
      (*tans)[0] = a;
      (*tans)[1] = b;
    } else {
      // The cubic a, (a + 2m)/3, (b + 2m)/3, b is the straight blend of its ends.
      tans->Resize(jp.Size());
      for (int i = 0; i < jp.Size(); i++) (*tans)[i] = (1.0 - jp[i]) * a + jp[i] * b;
    }
  }
  if (prm) *prm = jp;
  return m;
}

// Finds the factor for the middle tangent of side B from its neighbours A and C and the distance
// to the opposite side D, or to the apex if D is empty. For a unit square F1 = F2 = 1, F3 = 1/3, T
// = 2/3 and s = 1, so r = 4/3 / (2/3) - 1 = 1 and the tangent stays as it is.
double brLpCross::TanScale(brCurve const &A, brCurve const &B, brCurve const &C, brCurve const &D,
                           brVector const &u, brVector const &v, brVector const &w) const {
  double pt = brGeomEps::Prm(), dt = brGeomEps::Dist();
  if (u.IsZero(pt) || v.IsZero(pt) || w.IsZero(pt)) return 1.0;
  brVector X = C.StrVec() / 3.0, Y = -A.EndVec() / 3.0;
  double p1 = X * u, p2 = Y * w;
  brVector dC = C.EndPnt() - C.StrPnt(), dA = A.StrPnt() - A.EndPnt();
  double F1 = 1.0, F2 = 1.0;
  // Equals 1 for a straight, evenly run neighbour, where X is a third of the chord and parallel to
  // it.
  if (!dC.IsZero(dt) && !X.IsZero(dt))
    F1 = 3.0 * X.Length() * (1.0 + (dC / dC.Length()) * (X / X.Length())) / (2.0 * dC.Length());
  if (!dA.IsZero(dt) && !Y.IsZero(dt))
    F2 = 3.0 * Y.Length() * (1.0 + (dA / dA.Length()) * (Y / Y.Length())) / (2.0 * dA.Length());
  brVector M, N;
  B.Eval(0.5, &M, nullptr, nullptr);
  if (D.CvData())
    D.Eval(0.5, &N, nullptr, nullptr);
  else
    N = A.StrPnt();
  brVector R = N - M;
  double s = v.Length(), F3 = 0.0, T = p1 + p2;
  if (!R.IsZero(dt)) {
    double den = 3.0 * (1.0 + (R / R.Length()) * (v / s));
    // The opposite point straight behind the side: no finite factor, the cap holds unless the
    // legs give no measure at all.
    if (!(den > 0.0)) return T < dt ? 1.0 : 3.0;
    F3 = (F1 + F2) * R.Length() / den;
  }
  if (T < dt) return 1.0;
  double r = 4.0 * F3 / (T * s) - 1.0;
  // Held between 0 and 3, so that a far opposite side cannot inflate the tangent and a near one
  // cannot reverse it.
  return r > 3.0 ? 3.0 : (r < 0.0 ? 0.0 : r);
}

void brLpCross::Write(brEdSeq const &run, brArray<double> const &prm, brVector const *ctl, brBound &b,
                      int first) const {
  int n = b.Size(0);
  brCurve bez;
  bez.SetBez3(ctl, Tol());
  // A single side takes the whole cubic. A longer run needs one parameter more than it has sides,
  // and without them it gets no curves.
  if (run.Size() == 1 || prm.Size() < run.Size() + 1) {
    if (run.Size() == 1) SetCross(b, ((first % n) + n) % n, bez);
    return;
  }
  // Each side gets its own piece of the cubic. The double modulo copes with a negative start: -1 +
  // 0 with n = 4 lands on side 3.
  for (int j = 0; j < run.Size(); j++)
    SetCross(b, ((first + j) % n + n) % n, bez.Split(prm[j], prm[j + 1], nullptr, nullptr, nullptr));
}

void brLpCross::CrossRun(brEdSeq const &a, int i0, brBound &b, int k) const {
  int t = SetType(), kind = 0;
  brVector dS = StartDir(a), dE = EndDir(a);
  brArray<double> jp;
  brVector m = ChainTan(a, dS, dE, &jp, nullptr, t == 1 ? &kind : nullptr);
  brVector B0 = UnitOrZero(dS), B3 = UnitOrZero(dE);
  // Type 1 uses a unit middle tangent, which TanScale may then adjust; for type 2 the plain mean
  // makes the cubic below a straight blend from B0 to B3.
  brVector Bm = t == 1 ? UnitOrZero(m) : 0.5 * (B0 + B3);
  if (kind == 3 || kind == 4) {
    brHalf *h = a[i0];
    brCurve D = kind == 4 ? h->NextHf()->NextHf()->HfCv() : brCurve();
    Bm = Bm * TanScale(h->PrevHf()->HfCv(), h->HfCv(), h->NextHf()->HfCv(), D, B3, Bm, B0);
  }
  // These are the control points of the quadratic B0, Bm, B3 raised to degree three.
  brVector ctl[4] = {B0, (B0 + 2.0 * Bm) / 3.0, (B3 + 2.0 * Bm) / 3.0, B3};
  Write(a, jp, ctl, b, a.Size() == 1 ? k : k - i0);
}

// Builds one tangent field for the sides that both runs share, from the tangents of both faces. Q
// begins the shared part in A, and MS is the half-edge in B opposite its end. Sides of A outside
// that part stay unmarked and are left for Build's walk.
void brLpCross::CrossPair(brEdSeq const &A, brEdSeq const &B, int iA, int iB, brHalf *Q, brHalf *MS, brBound &b,
                          int k) const {
  int pA = IndexOf(A, Q), qA = MS ? IndexOf(A, MS->MateHf()) : -1;
  int pB = IndexOf(B, MS), qB = Q ? IndexOf(B, Q->MateHf()) : -1;
  if (pA < 0 || qA < pA || pB < 0 || qB < 0) {
    MarkSides(A, iA, b, k);
    return;
  }
  int nA = A.Size(), nB = B.Size(), kA = 0, kB = 0;
  brArray<brVector> tA, tB;
  ChainTan(A, StartDir(A), EndDir(A), nullptr, &tA, &kA);
  ChainTan(B, StartDir(B), EndDir(B), nullptr, &tB, &kB);
  if (tA.Size() != nA + 1 || tB.Size() != nB + 1) {
    MarkSides(A, iA, b, k);
    return;
  }
  double dt = brGeomEps::Dist();
  // Turns v into the plane of e's normal, keeping its length.
  auto turn = [dt](brVector &v, brVector const &e) {
    brVector o = UnitOrZero(v - (e * v) * e);
    if (!e.IsZero(dt) && !o.IsZero(dt)) v = v.Length() * o;
  };
  // Where only one run continues past the shared part, its blended tangent at that corner is
  // turned into the plane of the edge and the other face's tangent. If both runs end there,
  // nothing is turned.
  if (pA != 0)
    turn(tA[pA], UnitOrZero(tB[qB + 1] % A[pA]->HfCv().StrVec()));
  else if (qB + 1 != nB)
    turn(tB[qB + 1], UnitOrZero(A[0]->HfCv().StrVec() % tA[0]));
  // B runs backwards, so the start corner of A[pA] is the end corner of B[qB], hence index qB + 1.
  // The two tangents point into opposite faces, so the mean needs a minus: (0,1,0) and (0,-1,0)
  // give (0,1,0).
  brVector l = (tA[pA] - tB[qB + 1]) / 2.0;
  if (qA + 1 == nA && pB == 0) {
  } else if (qA + 1 == nA) {
    turn(tB[pB], UnitOrZero(A[qA]->HfCv().EndVec() % tA[qA + 1]));
  } else {
    turn(tA[qA + 1], UnitOrZero(tB[pB] % A[qA]->HfCv().EndVec()));
  }
  brVector f = (tA[qA + 1] - tB[pB]) / 2.0;
  brEdSeq SR(qA - pA + 1);
  for (int j = pA; j <= qA; j++) SR[j - pA] = A[j];
  brArray<double> jp;
  brVector g = ChainTan(SR, l, f, &jp, nullptr, nullptr);
  l = UnitOrZero(l);
  f = UnitOrZero(f);
  g = UnitOrZero(g);
  double Fa = 1.0, Fb = 1.0;
  auto around = [this](brHalf *h, int kind, brVector const &u, brVector const &v, brVector const &w) {
    brCurve D = kind == 4 ? h->NextHf()->NextHf()->HfCv() : brCurve();
    return TanScale(h->PrevHf()->HfCv(), h->HfCv(), h->NextHf()->HfCv(), D, u, v, w);
  };
  if (kA == 3 || kA == 4) Fa = around(A[iA], kA, f, g, l);
  // From B's side start and end change places and the directions point the other way, so l and f
  // are swapped and all three are negated. The two factors are then averaged, so both faces have
  // equal weight.
  if (kB == 3 || kB == 4) Fb = around(B[iB], kB, -l, -g, -f);
  g = g * ((Fa + Fb) / 2.0);
  brVector ctl[4] = {l, (l + 2.0 * g) / 3.0, (f + 2.0 * g) / 3.0, f};
  // Adding the side count keeps the start from going negative: n = 4, iA = 1, pA = 0, k = 0 gives
  // 3, the side before k.
  Write(SR, jp, ctl, b, b.Size(0) - iA + pA + k);
}
