// Cross-boundary tangents of one loop of a control-mesh or Gregory-patch face: every side of
// the loop's boundary description gets a cubic Bezier of vectors, the derivative of the patch
// across that side, blended over runs of tangentially meeting sides and, in control meshes,
// shared with opposite sign by the face across a common run.
#ifndef BR_LP_CROSS_H
#define BR_LP_CROSS_H

#include "brEdSeq.h"
#include "brGeomElem.h"
#include "brTopo.h"

class brLpCross {
public:
  explicit brLpCross(brLoop const *lp) : m_lp(lp) {}

  // Fills the cross-boundary curves of the loop's description; no side stays marked.
  void Build(brBound &b);

  // The run of tangentially meeting half-edges through h, and h's index in it.
  brEdSeq SmoothRun(brHalf *h, int &idx) const;
  // 1 when the corner at h's start is flat and turns the same way on h's face and its mate's,
  // -1 when it turns the other way, 0 when not both surfaces are automatic, a joint is smooth
  // or the corner is not planar.
  int CornerTest(brHalf *h) const;
  void MarkSides(brEdSeq const &a, int i0, brBound &b, int k) const;
  void CrossRun(brEdSeq const &a, int i0, brBound &b, int k) const;
  void CrossPair(brEdSeq const &A, brEdSeq const &B, int iA, int iB, brHalf *Q, brHalf *MS, brBound &b,
                 int k) const;
  // The middle tangent of a run from start vector a to end vector b, with the joint parameters,
  // the tangents at the joints and the kind of a lone side's corners (3 or 4, else 0).
  brVector ChainTan(brEdSeq const &run, brVector const &a, brVector const &b, brArray<double> *prm,
                    brArray<brVector> *tans, int *kind) const;
  // The factor, in [0, 3], on the middle tangent of a side whose opposite corner (or side) is sharp.
  double TanScale(brCurve const &A, brCurve const &B, brCurve const &C, brCurve const &D, brVector const &u,
                  brVector const &v, brVector const &w) const;

private:
  int SetType() const;
  double Tol() const;
  int Side(int j, int i0, int k, int n) const { return ((j - i0 + k) % n + n) % n; }
  void SetCross(brBound &b, int side, brCurve const &c) const;
  // Sets side k of a lone run, or splits one Bezier over the sides of a longer run.
  void Write(brEdSeq const &run, brArray<double> const &prm, brVector const *ctl, brBound &b, int first) const;
  brVector StartDir(brEdSeq const &run) const;
  brVector EndDir(brEdSeq const &run) const;

  brLoop const *m_lp;
};

#endif
