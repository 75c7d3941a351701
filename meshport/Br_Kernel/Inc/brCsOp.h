// brCsOp: the curve-sequence operation set of the world's curve-sequence cell. The bodies here
// answer brErrNoModule; brCsOp0 implements them and level 1 forwards the approximations.
#ifndef BR_CS_OP_H
#define BR_CS_OP_H

#include "brArray.h"
#include "brError.h"

// Gives callers one virtual interface for storing, building, moving, uniting and approximating
// curve sequences, where the default answer to each operation is a refusal. A body here calls
// NoModule, which throws brErrNoModule with the class name and a number passed by that operation.
// brCsOp0 overrides everything except the four ApxCS members, and brCsOp1 adds those, so a call
// succeeds only as far as the level of the object behind the pointer reaches.
class brCvSeq;
class brSfSet;
class brCurve;
class brPoint;
class brPolyln;
class brBound;
class brVector;
class brMatrix;
class brGmElem;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class brCsOp {
public:
  brCsOp() {}
  // The class has no data members, so copying and assigning can ignore their source.
  brCsOp(brCsOp const &) {}
  brCsOp &operator=(brCsOp const &) { return *this; }
  virtual ~brCsOp() {}

  virtual void WriteCS(brArray<brCvSeq *> const &seqs, char const *path, int text, int format) {
    NoModule(20);
  }
  virtual brArray<brCvSeq *> ReadCS(char const *path, int *out1, int *out2) {
    // NoModule throws before the right side of the comma is evaluated; the empty array only gives
    // the return statement an operand of the declared type.
    return NoModule(21), brArray<brCvSeq *>();
  }
  // Curve-sequence shells from indexed polylines; the out lists may be null.
  virtual brArray<brCvSeq *> GenCvSeqIdx(brPolyln const &lines, double tol, int type,
                                         brArray<brPoint *> *points, brArray<brCurve *> *curves) {
    return NoModule(22), brArray<brCvSeq *>();
  }
  virtual brArray<brCvSeq *> GenCvSeqBnd(brArray<brBound> const &bounds, double tol, int type,
                                         brArray<brCurve *> *curves) {
    return NoModule(23), brArray<brCvSeq *>();
  }
  // The 0 never reaches a caller as a status: the refusal arrives as an exception.
  virtual int KillCS(brCvSeq *cs) { return NoModule(24), 0; }
  virtual brCvSeq *CopyCS(brCvSeq *cs) { return NoModule(25), nullptr; }
  virtual void MoveCS(brCvSeq *cs, brVector const &d) { NoModule(26); }
  virtual void RotCS(brCvSeq *cs, brVector const &o, brVector const &axis, double angle) {
    NoModule(27);
  }
  virtual void ScaleCS(brCvSeq *cs, brVector const &c, double factor) { NoModule(28); }
  virtual void MirrorCS(brCvSeq *cs, brVector const &p, brVector const &n) { NoModule(29); }
  virtual void TransCS(brCvSeq *cs, brMatrix const &m) { NoModule(30); }
  virtual brArray<brCvSeq *> SepCS(brArray<brCurve *> const &curves) {
    return NoModule(31), brArray<brCvSeq *>();
  }
  virtual brArray<brCvSeq *> UniteCS(brArray<brCvSeq *> const &seqs, double tol) {
    return NoModule(32), brArray<brCvSeq *>();
  }
  virtual brArray<brCvSeq *> GenCvSeqSfSet(brSfSet *ss) {
    return NoModule(33), brArray<brCvSeq *>();
  }

  // ---- forwarded to the advanced set (the approximations at level 1 only) ----
  virtual brArray<brCvSeq *> CvSeqAdvOp(brArray<brCvSeq *> &result, brCvSeq *cs, int mode,
                                        double tol) {
    // __LINE__ makes this number move when lines are added or removed above, while the other
    // bodies pass fixed numbers. The throw leaves result untouched.
    return NoModule(__LINE__), result;
  }
  virtual brCurve *ApxCSA(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) {
    return NoModule(35), nullptr;
  }
  virtual int ApxCSB(brCurve *c, double tol, int arcLength) { return NoModule(45), 0; }
  virtual brArray<brCvSeq *> ApxCSC(brArray<brCvSeq *> const &seqs, int flags, double uniteTol,
                                    double apxTol) {
    return NoModule(65), brArray<brCvSeq *>();
  }
  // elem: the curve sequence or surface set of a shell.
  virtual void ApxCSD(brGmElem *elem, int kind, double tol) { NoModule(55); }

protected:
  // Must keep throwing: the bodies above rely on it never to reach their placeholder return
  // values.
  [[noreturn]] static void NoModule(int line) { throw brErrNoModule("brCsOp", line); }
};

#pragma GCC diagnostic pop

#endif
