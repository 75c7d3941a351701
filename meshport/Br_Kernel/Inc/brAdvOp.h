// brAdvOp: the advanced operation set of the world's advanced cell. Without an advanced module
// every operation answers brErrNoModule.
#ifndef BR_ADV_OP_H
#define BR_ADV_OP_H

#include "brArray.h"
#include "brError.h"

// Gives callers one interface of virtual modelling operations whose base bodies do no work: each
// passes its own line number to NoModule, which throws. A derived class supplies real operations
// by overriding them one by one, and whatever it leaves out keeps throwing. The class holds no
// data, so the base calls share no state and need no order. The classes declared here appear in
// the signatures only through pointers and references, so their full definitions are not needed.
class brGmElem;
class brCvSeq;
class brSfSet;
class brSurface;
class brCurve;
class brPoint;
class brVector;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class brAdvOp {
public:
  brAdvOp() {}
  // Empty because there is no member to copy; a member added later must be copied by hand here and
  // in the assignment.
  brAdvOp(brAdvOp const &) {}
  brAdvOp &operator=(brAdvOp const &) { return *this; }
  virtual ~brAdvOp() {}

  // ---- surface sets from curve sequences ----
  virtual brSfSet *SfSetByVec(brCvSeq *cs, brVector const &v, int caps, brSurface **top,
                              brSurface **bottom) {
    // The throw comes before the comma's right side, so nullptr only gives the return a type; top
    // and bottom stay unwritten.
    return NoModule(__LINE__), nullptr;
  }
  virtual brSfSet *SfSetByAngle(brCvSeq *cs, brVector const &p, brVector const &d, double angle,
                                int steps, int caps, int chords, brSurface **top,
                                brSurface **bottom) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSfSet *SweepSS(brCvSeq *profile, brCvSeq *path, brPoint *start, int caps,
                           brSurface **top, brSurface **bottom) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSfSet *SweepSSVec(brCvSeq *profile, brVector const &u, brVector const &q,
                              brVector const &n, int caps, brSurface **top, brSurface **bottom) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSurface *SfSetByVecSf(brSurface *s, brVector const &v) { return NoModule(__LINE__), nullptr; }
  virtual brSurface *SfSetByAngleSf(brSurface *s, brVector const &p, brVector const &d,
                                    double angle, int steps, int chords) {
    return NoModule(__LINE__), nullptr;
  }

  // ---- control meshes and simplification ----
  virtual brArray<brSfSet *> PolyToCtrlMesh(brArray<brSfSet *> const &sets, unsigned int flags,
                                            double ratio, double angle) {
    return NoModule(__LINE__), brArray<brSfSet *>();
  }
  virtual brArray<brCvSeq *> CvSeqAdvOp(brArray<brCvSeq *> &result, brCvSeq *cs, int mode,
                                        double tol) {
    // The throw also comes before result is copied for the return, so the caller's array keeps its
    // contents.
    return NoModule(__LINE__), result;
  }
  virtual brArray<brSfSet *> Simplify(brArray<brSfSet *> &result, brSfSet *ss, int kind,
                                      double tol) {
    return NoModule(__LINE__), result;
  }
  virtual brArray<brPoint *> CtrlMeshVtx(brPoint *p) { return NoModule(__LINE__), brArray<brPoint *>(); }

  // ---- approximation ----
  virtual brSurface *ApxA(brArray<brSurface *> const &faces, double tol, int arcLength) {
    return NoModule(__LINE__), nullptr;
  }
  // arcLength is unsigned here but int in ApxA, ApxC and ApxD; an override declared with int would
  // hide this one, and calls through brAdvOp would still throw.
  virtual brCurve *ApxB(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) {
    return NoModule(__LINE__), nullptr;
  }
  virtual int ApxC(brSurface *s, double tol, int arcLength, int quadFirst, int boundaryFit) {
    // A caller never receives this 0, so a missing module cannot be mistaken for a result of 0.
    return NoModule(__LINE__), 0;
  }
  virtual int ApxD(brCurve *c, double tol, int arcLength) { return NoModule(__LINE__), 0; }
  virtual brArray<brCvSeq *> ApxCS(brArray<brCvSeq *> const &seqs, int flags, double uniteTol,
                                   double apxTol) {
    return NoModule(__LINE__), brArray<brCvSeq *>();
  }
  // elem: the curve sequence or surface set of a shell.
  virtual void ApxE(brGmElem *elem, int kind, double tol) { NoModule(__LINE__); }
  virtual brArray<brSfSet *> ApxSfSet(brArray<brSfSet *> const &sets, int flags, double uniteTol,
                                      double apxTol) {
    return NoModule(__LINE__), brArray<brSfSet *>();
  }
  virtual void ApxF(brSfSet *ss, int kind, double tol) { NoModule(__LINE__); }

protected:
  // __LINE__ expands in the calling operation, so the line in the error tells which operation was
  // called.
  [[noreturn]] static void NoModule(int line) { throw brErrNoModule("brAdvOp", line); }
};

#pragma GCC diagnostic pop

#endif
