// brCsOp0 and brCsOp1: the curve-sequence operations of both levels.
#ifndef BR_CS_OP0_H
#define BR_CS_OP0_H

#include "brCsOp.h"

class brShell;
class brVertex;
class brHalf;

class brCsOp0 : public brCsOp {
public:
  brCsOp0() {}
  ~brCsOp0() override {}

  void WriteCS(brArray<brCvSeq *> const &seqs, char const *path, int text, int format) override;
  brArray<brCvSeq *> ReadCS(char const *path, int *out1, int *out2) override;
  brArray<brCvSeq *> GenCvSeqIdx(brPolyln const &lines, double tol, int type,
                                 brArray<brPoint *> *points, brArray<brCurve *> *curves) override;
  brArray<brCvSeq *> GenCvSeqBnd(brArray<brBound> const &bounds, double tol, int type,
                                 brArray<brCurve *> *curves) override;
  int KillCS(brCvSeq *cs) override;
  brCvSeq *CopyCS(brCvSeq *cs) override;
  void MoveCS(brCvSeq *cs, brVector const &d) override;
  void RotCS(brCvSeq *cs, brVector const &o, brVector const &axis, double angle) override;
  void ScaleCS(brCvSeq *cs, brVector const &c, double factor) override;
  void MirrorCS(brCvSeq *cs, brVector const &p, brVector const &n) override;
  void TransCS(brCvSeq *cs, brMatrix const &m) override;
  brArray<brCvSeq *> UniteCS(brArray<brCvSeq *> const &seqs, double tol) override;
  brArray<brCvSeq *> GenCvSeqSfSet(brSfSet *ss) override;
  brArray<brCvSeq *> SepCS(brArray<brCurve *> const &curves) override;
  brArray<brCvSeq *> CvSeqAdvOp(brArray<brCvSeq *> &result, brCvSeq *cs, int mode,
                                double tol) override;

  // Joins coincident vertices of the shells (by the named integer vertex attribute when given);
  // the shells that still exist afterwards.
  brArray<brShell *> MergeVxs(brArray<brShell *> const &shells, double tol, char const *attr);
  // The merge's sort key of a vertex at p (x + y + z) and its order: by key, then by id.
  static double VxKey(brVector const &p);
  static bool CmpVxKey(double keyA, int idA, double keyB, int idB);
  // Removes the repeated edges between two vertices of a polyline sequence's shell.
  void KillDupEdges(brShell *s);
  static int ChkCsCurve(brCurve *c, int limit);
  // Joins the vertex of w into the vertex of f (both at one position); two shells joined this
  // way become one, f's.
  static void JoinVxs(brHalf *f, brHalf *w);
};

class brCsOp1 : public brCsOp0 {
public:
  brCsOp1() {}
  ~brCsOp1() override {}

  brCurve *ApxCSA(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) override;
  int ApxCSB(brCurve *c, double tol, int arcLength) override;
  brArray<brCvSeq *> ApxCSC(brArray<brCvSeq *> const &seqs, int flags, double uniteTol,
                            double apxTol) override;
  void ApxCSD(brGmElem *elem, int kind, double tol) override;
};

#endif
