// The surface-set and curve-sequence operations that only hand their arguments to the current
// world's advanced set and return its answer.
#include "brAdvOp.h"
#include "brCsOp0.h"
#include "brSsOp0.h"
#include "brWorld.h"

namespace {

// The current world is read again at each call, so a forwarder follows a switch of world or of the
// set in use. Neither pointer is tested here: a current world with a set in use must exist before
// any operation below is called.
brAdvOp *Adv() { return brCurWorld->AdvOpCell.InUse; }

}  // namespace

// The out-pointers top and bottom go through untested and unwritten, so what they receive is up to
// the set in use.
brSfSet *brSsOp0::SfSetByVec(brCvSeq *cs, brVector const &v, int caps, brSurface **top,
                             brSurface **bottom) {
  return Adv()->SfSetByVec(cs, v, caps, top, bottom);
}

// Steps, caps and chords are neighbouring ints: swapping two of them still compiles, so keep their
// order the same in both signatures.
brSfSet *brSsOp0::SfSetByAngle(brCvSeq *cs, brVector const &p, brVector const &d, double angle,
                               int steps, int caps, int chords, brSurface **top,
                               brSurface **bottom) {
  return Adv()->SfSetByAngle(cs, p, d, angle, steps, caps, chords, top, bottom);
}

brSfSet *brSsOp0::SweepSS(brCvSeq *profile, brCvSeq *path, brPoint *start, int caps,
                          brSurface **top, brSurface **bottom) {
  return Adv()->SweepSS(profile, path, start, caps, top, bottom);
}

brSfSet *brSsOp0::SweepSSVec(brCvSeq *profile, brVector const &u, brVector const &q,
                             brVector const &n, int caps, brSurface **top, brSurface **bottom) {
  return Adv()->SweepSSVec(profile, u, q, n, caps, top, bottom);
}

brSurface *brSsOp0::SfSetByVecSf(brSurface *s, brVector const &v) {
  return Adv()->SfSetByVecSf(s, v);
}

// Unlike SfSetByAngle there is no caps argument, so chords directly follows steps.
brSurface *brSsOp0::SfSetByAngleSf(brSurface *s, brVector const &p, brVector const &d,
                                   double angle, int steps, int chords) {
  return Adv()->SfSetByAngleSf(s, p, d, angle, steps, chords);
}

brArray<brSfSet *> brSsOp0::PolyToCtrlMesh(brArray<brSfSet *> const &sets, unsigned int flags,
                                           double ratio, double angle) {
  return Adv()->PolyToCtrlMesh(sets, flags, ratio, angle);
}

// The caller's result array is passed by reference and can be changed by the call, besides the
// array that is returned.
brArray<brSfSet *> brSsOp0::Simplify(brArray<brSfSet *> &result, brSfSet *ss, int kind,
                                     double tol) {
  return Adv()->Simplify(result, ss, kind, tol);
}

brArray<brPoint *> brSsOp0::CtrlMeshVtx(brPoint *p) { return Adv()->CtrlMeshVtx(p); }

brSurface *brSsOp1::ApxSSA(brArray<brSurface *> const &faces, double tol, int arcLength) {
  return Adv()->ApxA(faces, tol, arcLength);
}

// Shares ApxB with brCsOp1::ApxCSA, so a change to ApxB reaches both classes.
brCurve *brSsOp1::ApxSSB(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) {
  return Adv()->ApxB(edges, tol, arcLength);
}

int brSsOp1::ApxSSC(brSurface *s, double tol, int arcLength, int quadFirst, int boundaryFit) {
  return Adv()->ApxC(s, tol, arcLength, quadFirst, boundaryFit);
}

// Shares ApxD with brCsOp1::ApxCSB.
int brSsOp1::ApxSSD(brCurve *c, double tol, int arcLength) { return Adv()->ApxD(c, tol, arcLength); }

// The letters stop matching here: this goes to ApxSfSet, while ApxE serves brCsOp1::ApxCSD.
brArray<brSfSet *> brSsOp1::ApxSSE(brArray<brSfSet *> const &sets, int flags, double uniteTol,
                                   double apxTol) {
  return Adv()->ApxSfSet(sets, flags, uniteTol, apxTol);
}

void brSsOp1::ApxSSF(brSfSet *ss, int kind, double tol) { Adv()->ApxF(ss, kind, tol); }

brCurve *brCsOp1::ApxCSA(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) {
  return Adv()->ApxB(edges, tol, arcLength);
}

int brCsOp1::ApxCSB(brCurve *c, double tol, int arcLength) { return Adv()->ApxD(c, tol, arcLength); }

// The counterpart of ApxSSE for curve sequences; uniteTol comes before apxTol in both, and the
// compiler would not notice a swap.
brArray<brCvSeq *> brCsOp1::ApxCSC(brArray<brCvSeq *> const &seqs, int flags, double uniteTol,
                                   double apxTol) {
  return Adv()->ApxCS(seqs, flags, uniteTol, apxTol);
}

void brCsOp1::ApxCSD(brGmElem *elem, int kind, double tol) { Adv()->ApxE(elem, kind, tol); }
