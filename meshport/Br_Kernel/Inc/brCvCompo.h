// brCvCompo: the composite curve datum (kind 3, record tag "cvcompo"): a chain of cubic Bezier
// segments over one parameter t in [0, 1], continuous in its first derivative at every joint.
// Segment i runs over [k(i), k(i+1)] of the joint parameters and uses the control points
// 3i .. 3i+3, the joint point shared with its neighbour. Each segment is reached through a
// non-owning cubic view over the composite's own points.
#ifndef BR_CV_COMPO_H
#define BR_CV_COMPO_H

#include "brGeomElem.h"
#include "brPtr.h"

class brCvCompo : public brCvData {
public:
  // An empty composite (no segments), space type 0.
  brCvCompo();
  // Deep copy with views of its own.
  brCvCompo(brCvCompo const &src);
  // Reads a "cvcompo" record; used gets 0 when the record is short or damaged (the datum is
  // then to be discarded).
  brCvCompo(int mode, char const *buf, int len, int *used);
  ~brCvCompo() override;
  brCvCompo &operator=(brCvCompo const &) = delete;

  // ---- construction (each replaces the curve; on a throw the curve is left empty) ------
  // Through m points at m parameters (0 .. 1) with a first derivative each; two points and no
  // derivatives give one straight segment.
  void InitPnt(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
               double tol, brSpType sp);
  // As InitPnt, with one middle point per segment (m - 1, or none) that the segment should
  // pass near: tangents and the parameter shares adapt to them.
  void InitPntEx(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                 brArray<brVector> const &mids, double tol, brSpType sp);
  // From q segment descriptions: q + 1 points, 2q tangents (start and end tangent of each
  // segment with respect to its own parameter), q middle points or none. Descriptions on one
  // circular arc give the exact arc.
  void InitCnt(int q, brArray<brVector> const &pts, brArray<brVector> const &tans, brArray<brVector> const &mids,
               double tol, brSpType sp);
  // The arc of p turned about the axis through axisPnt with unit direction axisDir by the
  // angles (radians, one per piece); tol > 0 re-divides the sweep by the radius rule.
  void InitVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir, brArray<double> const &angles,
               double tol, brSpType sp);
  // The cubic B-spline of n control points and n + 4 non-decreasing knots.
  void InitIdx(int n, double const *knots, brVector const *pts, double tol, brSpType sp);

  // Hermite build from parameters, points and derivatives (t), skipping intervals not
  // longer than tol; the first and last points are always joints.
  void InitHermite(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                   double tol);
  // Takes the joint parameters and control points (sharing their storage) and builds views.
  void Adopt(brArray<double> const &prms, brArray<brVector> const &pts);
  // Rebuilds the segment views over the points; resize also fits the view count.
  void BindSegs(int resize);

  // ---- helpers shared with the composite surface ------------------------------------------
  // Segment holding t for joint parameters k (interpolation search; a joint starts its segment).
  static int FindSeg(double t, brArray<double> const &k);
  // Tangent factor of one segment for its middle point Q.
  static double MidFactor(brVector const &P0, brVector const &P1, brVector const &T0, brVector const &T1,
                          brVector const &Q);
  // Joint parameters of q segments from their tangent lengths (2q values: start, end); the
  // indices of the joints kept go to kept (may be null).
  static brArray<double> JointParams(brArray<double> const &mags, double tol, brArray<int> *kept);
  // The knots t0 .. tn+3 mapped so that [t3, tn] becomes [0, 1].
  static void NormKnots(int n, double *knots);
  // Bezier form of a B-spline over normalised knots; the largest interior multiplicity (1..3).
  static int BsplToBez(int n, double const *knots, brVector const *pts, double tol, brArray<double> *joints,
                       brArray<brVector> *bez);
  // brErrInvParam unless n >= 4 and the knots are finite, non-decreasing, with a domain
  // [t3, tn] whose end intervals have length and no interior knot repeated more than 3 times.
  static void CheckKnots(int n, double const *knots, double tol);
  // Division parameters of m equal steps moved onto joints nearer than 1 / (3m); 0 (out
  // empty) when m does not exceed the segment count.
  static int SnapDiv(int m, brArray<double> const &k, brArray<double> *out);

  // Arc recognition of segment descriptions and the arc build (the InitCnt arc path).
  static int ArcCheck(int q, brArray<brVector> const &pts, brArray<brVector> const &tans,
                      brArray<brVector> const &mids, brVector *start, brVector *centre, brVector *axis,
                      brArray<double> *angles, brArray<brVector> *dirs);
  void InitArc(brVector const &S, brVector const &E, brVector const &C, brVector const &N,
               brArray<double> const &angles, brArray<brVector> const &dirs, brSpType sp);

  // Division helper: p pieces over every interval of base (the joints or another list).
  void SegDivide(int mode, int p, brArray<double> const &base, brArray<double> *prms, brArray<brVector> *pts) const;
  // The join of two composites whose tangents meet collinearly at F's end and G's start; null
  // when they do not. r gets the joint parameter.
  static brCvCompo *JoinTwo(brCvCompo const *F, brCvCompo const *G, double *r);

  // ---- read access -----------------------------------------------------------------------
  int SegNum() const { return m_segs.Size(); }
  brArray<double> const &Prms() const { return m_prms; }
  brArray<brVector> const &Pnts() const { return m_pnts; }
  brCvBez3Base *Seg(int i) const { return static_cast<brCvBez3Base *>(static_cast<brCvData *>(m_segs[i])); }

  // ---- curve operations ------------------------------------------------------------------
  int Check() const override;
  char *Print(int mode, int *length) const override;
  brVector StrPnt() const override;
  brVector EndPnt() const override;
  brVector StrVec() const override;
  brVector EndVec() const override;
  void Eval(double t, brVector *p, brVector *d1, brVector *d2) const override;
  void Curvature(double t, brVector *out) const override;
  int Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp, double maxDist, int hint,
              double start) const override;
  void Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points, double tol) const override;
  brPolyln Polyln(int mode, int count, double tol) const override;
  double Length(double t0, double t1) const override;
  brVector AreaVec(double t0, double t1) const override;
  int Degree() const override { return 3; }
  brBox BndBox(double tol) const override;
  brBool IsClosed() const override;
  brBool IsOnPlane(brVector const &p, brVector const &n, double tol) const override;
  brBool IsPlanar(brVector *p, brVector *n, double tol) const override;
  brBool IsPoint(brVector *p, double tol) const override;
  brBool IsLine(brVector *s, brVector *e, double tol) const override;
  brBool IsArc(brVector *centre, brVector *xAxis, brVector *yAxis, brVector *normal, double *radius, double *angle,
               double tol) const override;
  brBool IsSame(brCvData const *o, double tol) const override;
  int CrossLine(brCvData *line, brArray<brVector> *here, brArray<brVector> *there, brArray<double> *tHere,
                brArray<double> *tThere, double tol) const override;
  brCvData *Copy() const override;
  brCvData *ProjPlane(brVector const &p, brVector const &n) const override;
  brCvData *ChgPnt(int end, brVector const &p, int moveNext, int inPlace) override;
  brCvData *ChgVec(int end, brVector const &v) override;
  brCvData *Split(double t0, double t1, int *count, brCvData **before, brCvData **after) const override;
  brCvData *Part(double t0, double t1, int *count, double *s0, double *s1) const override;
  brCvData *Join(brCvData *prev, brCvData *next, int *ok, double *s0, double *s1) const override;
  int CtlNum() const override { return m_pnts.Size(); }
  brVector CtlPnt(int i) const override;
  brArray<brVector> CtlPnts() const override { return m_pnts.Copy(); }
  brKnot Knot(int i) const override;
  brArray<brKnot> Knots() const override;
  int KnotData(brArray<double> *params, brArray<brVector> *points, brArray<brVector> *vectors) const override;
  brCvData *Move(brVector const &v) override;
  brCvData *Rotate(brVector const &p, brVector const &axis, double angle) override;
  brCvData *Scale(brVector const &c, double s) override;
  brCvData *Mirror(brVector const &p, brVector const &n) override;
  brCvData *Trans(brMatrix const &m) override;
  brCvData *Reverse() override;

private:
  void Release();
  void SetSpace(brSpType sp) { SetKind(3, sp); }
  void ClrArcBits() { ClrWork(0x30u); }
  // Local parameter of t in segment i.
  double Local(int i, double t) const { return (t - m_prms[i]) / (m_prms[i + 1] - m_prms[i]); }
  // Guard of the operations that read segments: the curve has its segments and views.
  bool Valid() const;
  static brCvCompo *NewPiece(brSpType sp, brArray<double> &K, brArray<brVector> const &P);

  brArray<double> m_prms;
  brArray<brVector> m_pnts;
  brArray<brPtr<brCvData>> m_segs;
};

#endif
