// Geometry of the model: shared point, curve and surface data (with the straight line and the
// plane), the point, curve and surface elements that hang on vertices, edges and faces, the
// curve sequences and surface sets of shells, and the boundary description over curves.
#ifndef BR_GEOM_ELEM_H
#define BR_GEOM_ELEM_H

#include "brArray.h"
#include "brBoundBase.h"
#include "brBox.h"
#include "brElem.h"
#include "brKnot.h"
#include "brMatrix.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brVector.h"

class brPoint;
class brCurve;
class brSurface;
class brShell;
class brVertex;
class brEdge;
class brFace;
class brHalf;
class brSfPlane;
class brBound;
class brAdptQueue;

typedef int brCvType;
typedef int brSfType;
typedef int brCsType;
typedef int brSsType;
typedef int brXpType;

// Default tolerance of a space type: the distance tolerance in 3-D, the parameter tolerance
// in parameter spaces.
double brSpTol(brSpType t);

class brPtData : public brGmData {
public:
  brElType ElType() const override { return EL_PTDATA; }
  brModel *PrMdl() const override;

  brSpType SpType() const { return static_cast<brSpType>(TstFlag(0xC0u) >> 6); }
  brPoint *PtElem() const;
  double X() const { return m_pos.X(); }
  double Y() const { return m_pos.Y(); }
  double Z() const { return m_pos.Z(); }
  double U() const { return m_pos.X(); }
  double V() const { return m_pos.Y(); }
  double T() const { return m_pos.X(); }
  brVector const &PosPrm() const { return m_pos; }

  brBox BndBox(double tol) const;
  brPtData *Move(brVector const &v);
  brPtData *Rotate(brVector const &p, brVector const &axis, double angle);
  brPtData *Scale(brVector const &c, double s);
  brPtData *Mirror(brVector const &p, brVector const &n);
  brPtData *Trans(brMatrix const &m);
  brBool IsOnPlane(brVector const &org, brVector const &nrm, double tol) const;
  brBool IsSame(brPtData const &o, double tol) const;
  brPtData *Copy() const { return new brPtData(*this); }
  int Check() const;
  char *Print(int mode, int *length) const;

  brPtData();
  brPtData(brPtData const &d);
  brPtData(brVector const &v, brSpType t);
  brPtData(double x, double y, double z);
  brPtData(double u, double v);
  explicit brPtData(double t);
  brPtData(int mode, char const *buf, int len, int *used);
  brPtData &operator=(brPtData const &d);

private:
  void SetSpType(brSpType t) { ClrFlag(0xC0u); SetFlag((static_cast<unsigned>(t) & 3u) << 6); }
  brVector m_pos;
};

// The curve datum: runs from parameter 0 to 1; kind in flag bits 0-5, space type in 6-7.
class brCvData : public brGmData {
public:
  brElType ElType() const override { return EL_CVDATA; }
  brModel *PrMdl() const override;
  brSpType SpType() const { return static_cast<brSpType>(TstFlag(0xC0u) >> 6); }
  brCvType CvType() const { return static_cast<brCvType>(TstFlag(0x3Fu)); }
  brCurve *CvElem() const;
  double DefTol(double tol) const { return tol > 0.0 ? tol : brSpTol(SpType()); }

  virtual int Check() const;
  virtual char *Print(int mode, int *length) const = 0;
  virtual brVector StrPnt() const = 0;
  virtual brVector EndPnt() const = 0;
  virtual brVector StrVec() const = 0;
  virtual brVector EndVec() const = 0;
  virtual void Eval(double t, brVector *p, brVector *d1, brVector *d2) const = 0;
  virtual void Curvature(double t, brVector *out) const = 0;
  virtual int Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp,
                      double maxDist, int hint, double start) const = 0;
  virtual void Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points,
                      double tol) const = 0;
  virtual brPolyln Polyln(int mode, int count, double tol) const = 0;
  virtual double Length(double t0, double t1) const = 0;
  virtual brVector AreaVec(double t0, double t1) const = 0;
  virtual int Degree() const = 0;
  virtual brBox BndBox(double tol) const = 0;
  virtual brBool IsClosed() const = 0;
  virtual brBool IsOnPlane(brVector const &p, brVector const &n, double tol) const = 0;
  virtual brBool IsPlanar(brVector *p, brVector *n, double tol) const = 0;
  virtual brBool IsPoint(brVector *p, double tol) const = 0;
  virtual brBool IsLine(brVector *s, brVector *e, double tol) const = 0;
  virtual brBool IsArc(brVector *, brVector *, brVector *, brVector *, double *, double *,
                       double tol) const = 0;
  virtual brBool IsSame(brCvData const *o, double tol) const = 0;
  virtual int CrossLine(brCvData *line, brArray<brVector> *here, brArray<brVector> *there,
                        brArray<double> *tHere, brArray<double> *tThere, double tol) const = 0;
  virtual brCvData *Copy() const = 0;
  virtual brCvData *ProjPlane(brVector const &p, brVector const &n) const = 0;
  virtual brCvData *ChgPnt(int end, brVector const &p, int option, int inPlace) = 0;
  virtual brCvData *ChgVec(int end, brVector const &v) = 0;
  virtual brCvData *Split(double t0, double t1, int *count, brCvData **before,
                          brCvData **after) const = 0;
  virtual brCvData *Part(double t0, double t1, int *count, double *s0, double *s1) const = 0;
  virtual brCvData *Join(brCvData *prev, brCvData *next, int *ok, double *s0,
                         double *s1) const = 0;
  virtual int CtlNum() const;
  virtual brVector CtlPnt(int i) const;
  virtual brArray<brVector> CtlPnts() const;
  virtual brKnot Knot(int i) const;
  virtual brArray<brKnot> Knots() const;
  virtual int KnotData(brArray<double> *params, brArray<brVector> *points,
                       brArray<brVector> *vectors) const;
  virtual brCvData *Move(brVector const &v) = 0;
  virtual brCvData *Rotate(brVector const &p, brVector const &axis, double angle) = 0;
  virtual brCvData *Scale(brVector const &c, double s) = 0;
  virtual brCvData *Mirror(brVector const &p, brVector const &n) = 0;
  virtual brCvData *Trans(brMatrix const &m) = 0;
  virtual brCvData *Reverse() = 0;

  int CrossPlane(brSfPlane const *plane, brVector *point, double *t, double *u, double *v) const;

  // Adaptive division into parameters and points through Eval and Knots only: dense where the
  // curve bends, within a budget of evaluations set by count (the Divide of the curved kinds).
  void PllnDiv(brArray<double> *params, brArray<brVector> *points, int mode, int count, double tol) const;
  // Up to steps refinements of the queue's spans (each one evaluation); the steps done.
  int RefineSpans(brAdptQueue *queue, int steps, double tol, double step, double chord) const;

protected:
  brCvData() : brGmData(EL_CVDATA) {}
  brCvData(brCvData const &d) : brGmData(d) { SetFlags(d.Flags()); }
  void SetKind(brCvType k, brSpType s) { SetFlags((static_cast<unsigned>(k) & 0x3Fu) | ((static_cast<unsigned>(s) & 3u) << 6)); }
};

class brCvLine : public brCvData {
public:
  brCvLine();
  brCvLine(brCvLine const &l);
  brCvLine(brVector const &s, brVector const &e, brSpType t);
  brCvLine(int mode, char const *buf, int len, int *used);
  brCvLine &operator=(brCvLine const &l);

  brVector Pnt(double t) const { return m_s + t * (m_e - m_s); }
  int OnCurve(brVector const &p, brVector *foot, double *t, int ends) const;
  int Cross(brCvLine const *o, brVector *pHere, brVector *pThere, double *tHere, double *tThere,
            int closest) const;
  static bool JoinSeg(brVector const &a0, brVector const &a1, brVector const &b0,
                      brVector const &b1, brVector *j0, brVector *j1, double *tJoint, brSpType t);

  char *Print(int mode, int *length) const override;
  brVector StrPnt() const override { return m_s; }
  brVector EndPnt() const override { return m_e; }
  brVector StrVec() const override { return m_e - m_s; }
  brVector EndVec() const override { return m_e - m_s; }
  void Eval(double t, brVector *p, brVector *d1, brVector *d2) const override;
  void Curvature(double, brVector *out) const override { if (out) *out = brVector(); }
  int Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp,
              double maxDist, int hint, double start) const override;
  void Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points,
              double tol) const override;
  brPolyln Polyln(int mode, int count, double tol) const override;
  double Length(double t0, double t1) const override;
  brVector AreaVec(double t0, double t1) const override;
  int Degree() const override { return 1; }
  brBox BndBox(double tol) const override;
  brBool IsClosed() const override { return 0; }
  brBool IsOnPlane(brVector const &p, brVector const &n, double tol) const override;
  brBool IsPlanar(brVector *p, brVector *n, double tol) const override;
  brBool IsPoint(brVector *p, double tol) const override;
  brBool IsLine(brVector *s, brVector *e, double tol) const override;
  brBool IsArc(brVector *, brVector *, brVector *, brVector *, double *, double *,
               double) const override { return 0; }
  brBool IsSame(brCvData const *o, double tol) const override;
  int CrossLine(brCvData *line, brArray<brVector> *here, brArray<brVector> *there,
                brArray<double> *tHere, brArray<double> *tThere, double tol) const override;
  brCvData *Copy() const override { return new brCvLine(*this); }
  brCvData *ProjPlane(brVector const &p, brVector const &n) const override;
  brCvData *ChgPnt(int end, brVector const &p, int option, int inPlace) override;
  brCvData *ChgVec(int end, brVector const &v) override;
  brCvData *Split(double t0, double t1, int *count, brCvData **before,
                  brCvData **after) const override;
  brCvData *Part(double t0, double t1, int *count, double *s0, double *s1) const override;
  brCvData *Join(brCvData *prev, brCvData *next, int *ok, double *s0, double *s1) const override;
  brCvData *Move(brVector const &v) override;
  brCvData *Rotate(brVector const &p, brVector const &axis, double angle) override;
  brCvData *Scale(brVector const &c, double s) override;
  brCvData *Mirror(brVector const &p, brVector const &n) override;
  brCvData *Trans(brMatrix const &m) override;
  brCvData *Reverse() override;

private:
  brVector m_s;
  brVector m_e;
};

// The cubic Bezier datum (kind 2) over four control points it does not own: patch and
// composite code view their own point storage through it. Operations that make a new datum
// need the owning form and throw brErrNoSupport on a view.
class brCvBez3Base : public brCvData {
public:
  explicit brCvBez3Base(brVector *pts, brSpType t = 0) : m_p(pts) { SetKind(2, t); }
  brCvBez3Base(brCvBez3Base const &b) : brCvData(b), m_p(b.m_p) {}

  brVector const *Pnts() const { return m_p; }
  // A new owning datum on the four points; null when no storage can be had.
  virtual brCvBez3Base *NewData(brVector const *pts, brSpType t) const;

  char *Print(int mode, int *length) const override;
  brVector StrPnt() const override { return m_p[0]; }
  brVector EndPnt() const override { return m_p[3]; }
  brVector StrVec() const override { return 3.0 * (m_p[1] - m_p[0]); }
  brVector EndVec() const override { return 3.0 * (m_p[3] - m_p[2]); }
  void Eval(double t, brVector *p, brVector *d1, brVector *d2) const override;
  void Curvature(double t, brVector *out) const override;
  int Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp,
              double maxDist, int hint, double start) const override;
  void Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points,
              double tol) const override;
  brPolyln Polyln(int mode, int count, double tol) const override;
  double Length(double t0, double t1) const override;
  brVector AreaVec(double t0, double t1) const override;
  int Degree() const override { return 3; }
  brBox BndBox(double tol) const override;
  brBool IsClosed() const override { return 0; }
  brBool IsOnPlane(brVector const &p, brVector const &n, double tol) const override;
  brBool IsPlanar(brVector *p, brVector *n, double tol) const override;
  brBool IsPoint(brVector *p, double tol) const override;
  brBool IsLine(brVector *s, brVector *e, double tol) const override;
  brBool IsArc(brVector *centre, brVector *xAxis, brVector *yAxis, brVector *normal, double *radius,
               double *angle, double tol) const override;
  brBool IsSame(brCvData const *o, double tol) const override;
  int CrossLine(brCvData *line, brArray<brVector> *here, brArray<brVector> *there,
                brArray<double> *tHere, brArray<double> *tThere, double tol) const override;
  brCvData *Copy() const override { return NewData(m_p, SpType()); }
  brCvData *ProjPlane(brVector const &p, brVector const &n) const override;
  brCvData *ChgPnt(int end, brVector const &p, int keepVec, int inPlace) override;
  brCvData *ChgVec(int end, brVector const &v) override;
  brCvData *Split(double t0, double t1, int *count, brCvData **before,
                  brCvData **after) const override;
  brCvData *Part(double t0, double t1, int *count, double *s0, double *s1) const override;
  brCvData *Join(brCvData *prev, brCvData *next, int *ok, double *s0, double *s1) const override;
  int CtlNum() const override { return 4; }
  brVector CtlPnt(int i) const override { return m_p[i]; }
  brArray<brVector> CtlPnts() const override;
  brCvData *Move(brVector const &v) override;
  brCvData *Rotate(brVector const &p, brVector const &axis, double angle) override;
  brCvData *Scale(brVector const &c, double s) override;
  brCvData *Mirror(brVector const &p, brVector const &n) override;
  brCvData *Trans(brMatrix const &m) override;
  brCvData *Reverse() override;

  // The point routines of the derived curves: the four control points of ProjPlane, ChgPnt
  // and ChgVec; split, part and join (ok = 1 for split and part).
  void ProjPlanePnts(brVector *out, brVector const &o, brVector const &n) const;
  void ChgPntPnts(brVector *out, int end, brVector const &p, int keepVec) const;
  void ChgVecPnts(brVector *out, int end, brVector const &v) const;
  void SplitPnts(brVector *mid, double t0, double t1, int *ok, brVector *before, brVector *after) const;
  void PartPnts(brVector *out, double t0, double t1, int *ok, double *s0, double *s1) const;
  int JoinPnts(brVector *out, brVector const *prev, brVector const *next, int *ok, double *tStart,
               double *tEnd) const;

protected:
  void SetPnts(brVector *pts) { m_p = pts; }
  // The projection's start parameter (0 when there is none) and its refinement from t0 (1
  // converged with the outputs written, 0 failed with nothing written).
  int PrjInit(brVector const &p, double ft, double *t0) const;
  int PrjNewton(brVector const &p, double t0, int clamp, double limit, double ft, brVector *foot, double *t,
                double *dist) const;
  // The arc test's cache: bit 4 the test has run, bit 5 it found an arc.
  void ClrArcBits() { ClrWork(0x30u); }

private:
  brVector *m_p;
};

// The owning cubic Bezier datum.
class brCvBez3 : public brCvBez3Base {
public:
  brCvBez3(brVector const *pts, brSpType t);
  brCvBez3(brCvBez3 const &b);
  // Reads a "bez3   " record; used 0 when the record is cut short.
  brCvBez3(int mode, char const *buf, int len, int *used);
  brCvBez3 &operator=(brCvBez3 const &) = delete;
  brCvBez3Base *NewData(brVector const *pts, brSpType t) const override;
  char *Print(int mode, int *length) const override;

private:
  brVector m_own[4];
};

// Evaluation on four bare control points (outputs may be null); de Casteljau split at t; the
// test that two cubics are the pieces of one, rebuilding it (out may alias a or b).
void brBez3Eval(brVector const *p, double t, brVector *pnt, brVector *d1, brVector *d2);
void brBez3Split(brVector const *p, double t, brVector *left, brVector *right);
bool brBez3Join(double tol, brVector const *a, brVector const *b, brVector *out, double *u);
// Composite Boole rule of f over [a, b] (b >= a): trunc((b - a) / tol^(1/7)) + 1 equal panels,
// at most maxPanels + 1; shared nodes are evaluated once.
double brIntegrate(double tol, double a, double b, int maxPanels, double (*f)(double, void const *),
                   void const *ctx);
// 0 when the pair (curve point, line point) is already among the crossings found (both
// points the same within 0.01 x tol), else 1.
int brCrossIsNew(brVector const &cp, brVector const &lp, brArray<brVector> const &cps,
                 brArray<brVector> const &lps, double tol);

// The surface datum over the unit parameter square; kind in flag bits 0-5.
class brSfData : public brGmData {
public:
  brElType ElType() const override { return EL_SFDATA; }
  brModel *PrMdl() const override;
  brSfType SfType() const { return static_cast<brSfType>(TstFlag(0x3Fu)); }
  brSurface *SfElem() const;

  virtual int Check() const;
  virtual char *Print(int mode, int *length) const = 0;
  // Point, first partial derivatives, unit normal, second partial derivatives (Pvu receives
  // Puv) and the partial derivatives of the unit normal at (u, v); every output optional.
  virtual int Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *normal,
                   brVector *duu = nullptr, brVector *duv = nullptr, brVector *dvu = nullptr,
                   brVector *dvv = nullptr, brVector *nu = nullptr, brVector *nv = nullptr) const = 0;
  virtual int Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1,
                     double *k2) const = 0;
  // Foot of p on the surface: 1 found, 0 not. With start set, (su, sv) is where iterating
  // kinds begin.
  virtual int Project(brVector const &p, brVector *foot, double *u, double *v, double *dist,
                      int inside, double maxDist, int start = 0, double su = 0.5,
                      double sv = 0.5) const = 0;
  virtual void Divide(int mode, int n, int *nu, int *nv, brArray<brVector> *params,
                      brArray<brVector> *points, brArray<brVector> *normals, double tol) const = 0;
  virtual brPolygon Polygon(int mode, int withNormals, int n, double tol) const = 0;
  virtual double Area(double u0, double v0, double u1, double v1) const = 0;
  virtual int Degree(int dir) const = 0;
  virtual brBox BndBox(double tol) const = 0;
  // Side 1 (u = 0), 2 (u = 1), 3 (v = 0) or 4 (v = 1): -1 when it collapses to a point, 1 when
  // the surface closes across it, else 0; IsDegenPnt gives the point out (1 or 0).
  virtual int IsDegen(int side, double tol) const = 0;
  virtual brBool IsDegenPnt(int side, brVector *point, double tol) const = 0;
  virtual brBool IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu,
                         double *lv, double tol) const = 0;
  // Sweep tests: new curve data out (the caller's; null outputs are not made); code 1 the
  // sweep runs in v, 3 in u.
  virtual brBool IsExtrude(brCvData **profile, brVector *dir, int *code, double tol) const = 0;
  virtual brBool IsRevolve(brCvData **profile, brVector *axisPnt, brVector *startDir,
                           brVector *thirdDir, brVector *axisDir, double *angle, int *code,
                           double tol) const = 0;
  virtual brBool IsRuled(brCvData **first, brCvData **second, int *code, double tol) const = 0;
  virtual brBool IsSame(brSfData const *o, double tol) const = 0;
  virtual brSfData *Copy() const = 0;
  virtual brCvData *IsoCurve(int dir, double value) const = 0;
  virtual brVector PlnOrg() const;
  virtual brVector PlnAxU() const;
  virtual brVector PlnAxV() const;
  virtual brVector PlnNrm() const;
  virtual double PlnLen(int dir) const;
  virtual double PlnMin(int dir) const;
  virtual double PlnMax(int dir) const;
  virtual brXpType PlnXp() const;
  virtual int CtlNum(int dir) const;
  // Control point by column and row; sel picks a kind's alternative point at that place.
  virtual brVector CtlPnt(int col, int row, int sel = 0) const;
  virtual brArray<brVector> CtlPnts() const;
  virtual brKnot Knot(int dir, int i) const;
  virtual brArray<brKnot> Knots(int dir) const;
  // Joint parameters in u and v and the points, u, v and cross derivatives at the joint grid
  // (outputs may be null); answers the number of knots, 0 for a single patch.
  virtual int KnotData(brArray<double> *uKnots, brArray<double> *vKnots, brArray<brVector> *pts,
                       brArray<brVector> *du, brArray<brVector> *dv, brArray<brVector> *duv) const;
  virtual brSfData *Move(brVector const &v) = 0;
  virtual brSfData *Rotate(brVector const &p, brVector const &axis, double angle) = 0;
  virtual brSfData *Scale(brVector const &c, double s) = 0;
  virtual brSfData *Mirror(brVector const &p, brVector const &n) = 0;
  virtual brSfData *Trans(brMatrix const &m) = 0;
  virtual brSfData *Reverse() = 0;
  virtual brSfData *TurnPrm(int n) = 0;

  // Adaptive tensor-grid sampling of the whole parameter square through Eval and Knots only
  // (the Divide of the curved kinds): counts, and row by row in v the (u, v, 0) parameters,
  // points and normals (normals evaluated only when asked for). Hint bits 0x10-0x80 in flags.
  void GridDiv(int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points,
               brArray<brVector> *normals, int mode, int count, double tol, int flags) const;

protected:
  brSfData() : brGmData(EL_SFDATA) {}
  brSfData(brSfData const &d) : brGmData(d) { SetFlags(d.Flags()); }
  void SetKind(brSfType k) { SetFlags(static_cast<unsigned>(k) & 0x3Fu); }
};

// A bounded rectangle origin + s u + t v in a right-handed frame; the orientation code (0 to 7)
// places the unit parameter square on it.
class brSfPlane : public brSfData {
public:
  brSfPlane();
  brSfPlane(brSfPlane const &p);
  // From a point and a normal: a unit square at the point. A zero normal is refused.
  brSfPlane(brVector const &p, brVector const &n);
  // From a full description: scales, origin, axes, normal and the parameter rectangle.
  brSfPlane(double su, double sv, brVector const &o, brVector const &u, brVector const &v,
            brVector const &n, double u0, double v0, double u1, double v1);
  brSfPlane(int mode, char const *buf, int len, int *used);
  brSfPlane &operator=(brSfPlane const &p);
  // From three points p[0], p[1], p[2]: origin p[1], u towards p[2], v towards p[0].
  static brSfPlane *FromPoints(brVector const *p);

  int ProjPnt(brVector const &p, brVector *foot, double *u, double *v) const;
  int CrossCurve(brCvData const &curve, brVector *point, double *u, double *v, double *t) const;
  int CrossPlane(brSfPlane const &other, brCvLine *line) const;
  brVector At(double u, double v) const;
  // Frame coordinates of the parameters and back.
  void ToFrac(double u, double v, double &a, double &b) const;
  void FromFrac(double a, double b, double &u, double &v) const;

  int Check() const override;
  char *Print(int mode, int *length) const override;
  int Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *normal,
           brVector *duu = nullptr, brVector *duv = nullptr, brVector *dvu = nullptr,
           brVector *dvv = nullptr, brVector *nu = nullptr, brVector *nv = nullptr) const override;
  int Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1,
             double *k2) const override;
  int Project(brVector const &p, brVector *foot, double *u, double *v, double *dist, int inside,
              double maxDist, int start = 0, double su = 0.5, double sv = 0.5) const override;
  void Divide(int mode, int n, int *nu, int *nv, brArray<brVector> *params,
              brArray<brVector> *points, brArray<brVector> *normals, double tol) const override;
  brPolygon Polygon(int mode, int withNormals, int n, double tol) const override;
  double Area(double u0, double v0, double u1, double v1) const override;
  int Degree(int) const override { return 1; }
  brBox BndBox(double tol) const override;
  int IsDegen(int, double) const override { return 0; }
  brBool IsDegenPnt(int, brVector *, double) const override { return 0; }
  brBool IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu, double *lv,
                 double tol) const override;
  brBool IsExtrude(brCvData **profile, brVector *dir, int *code, double tol) const override;
  brBool IsRevolve(brCvData **, brVector *, brVector *, brVector *, brVector *, double *, int *,
                   double) const override { return 0; }
  brBool IsRuled(brCvData **first, brCvData **second, int *code, double tol) const override;
  brBool IsSame(brSfData const *o, double tol) const override;
  brSfData *Copy() const override { return new brSfPlane(*this); }
  brCvData *IsoCurve(int dir, double value) const override;
  brVector PlnOrg() const override { return m_o; }
  brVector PlnAxU() const override { return m_ax[0]; }
  brVector PlnAxV() const override { return m_ax[1]; }
  brVector PlnNrm() const override { return m_ax[2]; }
  double PlnLen(int dir) const override { return dir == 1 ? m_len[0] : m_len[1]; }
  double PlnMin(int dir) const override;
  double PlnMax(int dir) const override;
  brXpType PlnXp() const override { return m_xp; }
  brSfData *Move(brVector const &v) override;
  brSfData *Rotate(brVector const &p, brVector const &axis, double angle) override;
  brSfData *Scale(brVector const &c, double s) override;
  brSfData *Mirror(brVector const &p, brVector const &n) override;
  brSfData *Trans(brMatrix const &m) override;
  brSfData *Reverse() override { m_xp ^= 4; return this; }
  brSfData *TurnPrm(int n) override { m_xp = (m_xp & ~3) | ((m_xp + n) & 3); return this; }

  // The orientation arithmetic.
  static int GetI(int x, int i) { return i ^ ((x < 4 ? x : ~x) & 1); }
  brVector GetNormal() const { return m_xp <= 3 ? m_ax[2] : -m_ax[2]; }
  brVector GetVU(int i) const;
  brVector GetPt() const;

private:
  brVector m_o;
  brVector m_ax[3];
  double m_min[2];
  double m_len[2];
  int m_xp;
};

// The geometry element of a vertex.
class brPoint : public brGmElem {
public:
  brPoint();
  brPoint(brPtData *d, double tol);
  // Parameter-space points on a base datum (null allowed); d must not be null.
  brPoint(brPtData *d, brSfData *base);
  brPoint(brPtData *d, brCvData *base);
  // The base for a parameter-space datum, else the tolerance.
  brPoint(brPtData *d, brGmData *base, double tol);
  brPoint(brPoint const &p);
  ~brPoint() override;
  brPoint &operator=(brPoint const &p);

  brElType ElType() const override { return EL_POINT; }
  brModel *PrMdl() const override { return PtMdl(); }
  brPtr<brAtData> FindAttr(char const *name) const override;
  brArray<brPtr<brAtData>> AllAttr() const override;
  brPtr<brAtData> SetAttr(brPtr<brAtData> attr, int flags) override;
  brPtr<brAtData> DelAttr(char const *name, int flags) override;
  brPtr<brAtData> ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) override;

  brPtData *PtData() const { return m_data; }
  brPoint *PdNext() const { return m_next; }
  brPoint *PdPrev() const { return m_prev; }
  brSpType SpType() const { return m_data ? m_data->SpType() : 0; }
  brBool IsAttached() const { return TstFlag(0x80u) ? 1 : 0; }
  brTpElem *TpElem() const;
  brVertex *PtVx() const;
  brModel *PtMdl() const;
  double PtTol() const;
  double X() const { return m_data->X(); }
  double Y() const { return m_data->Y(); }
  double Z() const { return m_data->Z(); }
  double U() const { return m_data->U(); }
  double V() const { return m_data->V(); }
  double T() const { return m_data->T(); }
  brVector const &PosPrm() const { return m_data->PosPrm(); }
  // The base datum of a temporary parameter-space point, else null.
  brSfData *BaseSf() const;
  brCvData *BaseCv() const;
  // The 3-D point whose chain holds this temporary parameter-space point, else null.
  brPoint *Owner() const;
  // Temporary points: the first dependent of an owner, the next one of a dependent.
  brPoint *TopDep() const { return ElID() == 0 ? DepLink() : nullptr; }

  brPoint *Move(brVector const &v);
  brPoint *Rotate(brVector const &p, brVector const &axis, double angle);
  brPoint *Scale(brVector const &c, double s);
  brPoint *Mirror(brVector const &p, brVector const &n);
  brPoint *Trans(brMatrix const &m);
  // Builders through the world's point library (a temporary point only).
  brPoint &SetPnt(brVector const &v, double tol);
  brPoint &SetPnt(brVector const &v, brSurface const &s);
  brPoint &SetPnt(brVector const &v, brCurve const &c);
  brPoint &SetPnt(double x, double y, double z, double tol);
  brPoint &SetPnt(double u, double v, brSurface const &s);
  brPoint &SetPnt(double t, brCurve const &c);
  brPoint &SetPnt(brSurface const &s, double u, double v);
  brPoint &SetPnt(brCurve const &c, double t);
  // Copies with changes (the chain kept unless said otherwise).
  brPoint Copy() const;
  brPoint WithTol(double tol) const;
  brPoint WithBase(brGmData *base) const;
  brPoint NoBase() const;
  brPoint InsDep(brPoint const &q, double tol, int pos) const;
  brPoint InsDep(brPoint const &q1, brPoint const &q2, double tol, int pos) const;
  brPoint DelDep(int n, double tol) const;
  // Chain upkeep: this parameter-space point joins its owner's chain first (the owner is at, or
  // at's owner when at is a dependent), or leaves its owner's chain, answering the member that
  // was in front of it.
  void AddDep(brPoint *at);
  brPoint *RemDep();
  // The point record and its reading (a temporary point only; brErrInvFormat for another tag).
  char *Print(int mode, int *length) const;
  brPoint &Read(int mode, char const *buf, int len, int *used);
  brBox BndBox() const;
  brBool IsOnPlane(brVector const &org, brVector const &nrm) const;
  brBool IsSame(brPoint const &o) const;
  // The points of the model's (or the shell's) vertices after and before this one's vertex,
  // skipping vertices without point; null when the point is not attached.
  brPoint *NextPt() const;
  brPoint *PrevPt() const;
  brPoint *NextShlPt() const;
  brPoint *PrevShlPt() const;
  // The geometry element of the vertex's shell (curve sequence or surface set), else null.
  brGmElem *PtShlGm() const;
  // Whether the other point is this one (1) or not (0), through the world's crossing library;
  // out (may be null) receives the common point.
  int MapPnt(brPoint const &o, brPoint *out) const;
  int Check() const;
  void LinkPd();
  void UnlinkPd();

private:
  void Release();
  void CopyFrom(brPoint const &p, bool chain = true);
  void SetBase(brGmData *base);
  brPoint *Assigned(brPoint const &p);
  brPtData *Private();
  bool Forwards() const { return ElID() > 0 && IsAttached() && m_link; }
  bool InPrm() const { return m_data && m_data->SpType() != 0; }

  brPoint *m_next;
  brPoint *m_prev;
  brPtData *m_data;
  brElem *m_link;
  // A 3-D point (or one without datum) keeps its tolerance, a parameter-space point its base.
  union {
    double m_tol;
    brGmData *m_base;
  };
  // A dependent's 3-D point and the chain of dependents, kept aside (few points have them).
  brPoint *OwnerLink() const { return static_cast<brPoint *>(ChainOwner()); }
  brPoint *DepLink() const { return static_cast<brPoint *>(ChainDep()); }
  void SetOwnerLink(brPoint *o) { SetChainOwner(o); }
  void SetDepLink(brPoint *d) { SetChainDep(d); }

  friend struct brGmChain;
  friend class brTpBuild;
  friend class brGmBuild;
};

// The geometry element of an edge. An automatic curve is the straight line between its edge's
// vertices, made on demand.
class brCurve : public brGmElem {
public:
  brCurve();
  brCurve(brCvData *d, double tol);
  // A curve in a surface's parameter plane on its base datum (null allowed); d must not be null.
  brCurve(brCvData *d, brSfData *base);
  // The base for a parameter-space datum, else the tolerance.
  brCurve(brCvData *d, brGmData *base, double tol);
  brCurve(brCurve const &c);
  ~brCurve() override;
  brCurve &operator=(brCurve const &c);

  brElType ElType() const override { return EL_CURVE; }
  brModel *PrMdl() const override { return CvMdl(); }
  brPtr<brAtData> FindAttr(char const *name) const override;
  brArray<brPtr<brAtData>> AllAttr() const override;
  brPtr<brAtData> SetAttr(brPtr<brAtData> attr, int flags) override;
  brPtr<brAtData> DelAttr(char const *name, int flags) override;
  brPtr<brAtData> ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) override;

  brBool TstAuto() const { return TstFlag(1u) ? 1 : 0; }
  brBool TstDir() const { return TstFlag(2u) ? 1 : 0; }
  brBool IsAttached() const { return TstFlag(0x80u) ? 1 : 0; }
  brCvData *CvData() const { return TstAuto() ? nullptr : m_data; }
  brSpType SpType() const { return m_data && !TstAuto() ? m_data->SpType() : 0; }
  brCvType CvType() const { return m_data && !TstAuto() ? m_data->CvType() : 1; }
  brCurve *CdNext() const { return m_next; }
  brCurve *CdPrev() const { return m_prev; }
  brTpElem *TpElem() const;
  brEdge *CvEd() const;
  brModel *CvMdl() const;
  double CvTol() const;
  // The base surface datum of a temporary parameter-space curve, else null.
  brSfData *BaseSf() const;
  // The 3-D curve whose chain holds this temporary parameter-space curve, else null.
  brCurve *Owner() const;
  // Temporary curves: the first dependent of an owner, the next one of a dependent.
  brCurve *TopDep() const { return ElID() == 0 ? DepLink() : nullptr; }
  // The library level the datum needs: -1 for a datum of kind 0, 1 for composite kinds.
  int CvLevel() const;
  // The datum's parameter of the curve's t and back (1 - t when the curve runs backwards).
  double PrmToData(double t) const { return TstDir() ? 1.0 - t : t; }
  double PrmFromData(double t) const { return TstDir() ? 1.0 - t : t; }
  int NestCnt() const { return static_cast<int>(TstWork(0xF0u) >> 4); }

  // The use bracket of automatic curves.
  int MakeAuto();
  void BeginUse();
  void EndUse();
  int DropAuto();

  // Queries in running direction.
  brVector StrPnt() const;
  brVector EndPnt() const;
  brVector StrVec() const;
  brVector EndVec() const;
  void Eval(double t, brVector *p, brVector *d1, brVector *d2) const;
  brVector Curvature(double t) const;
  int Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp,
              double maxDist, int hint, double start) const;
  void Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points,
              double tol) const;
  brPolyln Polyln(int mode, int count, double tol) const;
  double Length(double t0, double t1) const;
  brVector AreaVec(double t0, double t1) const;
  int Degree() const;
  brBool IsClosed() const;
  brBool IsOnPlane(brVector const &p, brVector const &n, double tol) const;
  brBool IsPlanar(brVector *p, brVector *n, double tol) const;
  brBool IsPoint(brVector *p = nullptr, double tol = 0.0) const;
  brBool IsLine(brVector *s, brVector *e, double tol) const;
  // Centre, unit direction to the start, axis x that direction, unit axis, radius and swept
  // angle, in running direction (tol <= 0: the datum's own default).
  brBool IsArc(brVector *centre, brVector *dir0, brVector *dir1, brVector *axis, double *radius,
               double *angle, double tol) const;
  // The datum's control points and parametrisation, in the datum's order.
  int CtlNum() const;
  brVector CtlPnt(int i) const;
  brArray<brVector> CtlPnts() const;
  // The datum's knots, in the datum's own parametrisation (the direction flag is not applied).
  brKnot Knot(int i) const;
  brArray<brKnot> Knots() const;
  int KnotData(brArray<double> *params, brArray<brVector> *points, brArray<brVector> *vectors) const;
  brBox BndBox(int exact) const;
  brBox BoxCache(int exact);
  brPolyln PllnCache(int mode, int count, double tol);
  // The curves of the model's (or the shell's) edges before and after this one's edge.
  brCurve *NextCv() const;
  brCurve *PrevCv() const;
  brCurve *NextShlCv() const;
  brCurve *PrevShlCv() const;
  // The geometry element of the edge's shell, else null.
  brGmElem *CvShlGm() const;
  // The points of the start vertices of the edge's left and right half-edges and the surfaces
  // of their faces (each out may be null); all null when the curve is not attached.
  void EdPnts(brPoint **p0, brPoint **p1, brSurface **s0, brSurface **s1) const;
  // The curve of the edge that meets this one's edge at p: with side 4 the edge after it in the
  // loop where this edge's half-edge ends at p, otherwise the edge before it in the loop where
  // its half-edge starts at p. far (may be null) receives the neighbour's other end point.
  brCurve *NbrCv(brPoint const *p, int side, brPoint **far) const;
  double LenPrm(double t) const;
  double PrmLen(double s) const;
  int Continuity(brCurve const &next, int level) const;
  int JointType(brCurve const &next, brVector const &normal) const;
  brBool IsSame(brCurve const &o, int sampled = 0, double tol = 0.0) const;
  int CrossLine(brCurve const &line, brArray<brVector> *here, brArray<brVector> *there,
                brArray<double> *tHere, brArray<double> *tThere) const;
  // The point on this curve, and the crossings with another curve, through the world's
  // crossing library.
  int CrossPnt(brPoint const &p, brPoint *out) const;
  int CrossCv(brCurve const &o, brArray<brPoint> *out) const;

  // Copies and temporary-curve changes.
  brCurve Reversed() const;
  brCurve WithTol(double tol) const;
  brCurve WithBase(brSfData *base) const;
  brCurve NoBase() const;
  brCurve InsDep(brCurve const &q, double tol, int pos) const;
  brCurve InsDep(brCurve const &q1, brCurve const &q2, double tol, int pos) const;
  brCurve DelDep(int n, double tol) const;
  // Chain upkeep: this parameter-space curve joins right after at (or at's owner's chain), or
  // leaves its owner's chain, answering the member that was in front of it.
  void AddDep(brCurve *at);
  brCurve *RemDep();
  brCurve Copy() const;
  brCurve Split(double t0, double t1, int *count, brCurve *before, brCurve *after) const;
  // New curves from the datum's operations, running like this curve.
  brCurve ProjPlane(brVector const &p, brVector const &n) const;
  brCurve ChgPnt(int end, brVector const &p, int option) const;
  brCurve ChgVec(int end, brVector const &v) const;
  brCurve Part(double t0, double t1, int *count, double *s0, double *s1) const;
  brCurve Join(brCurve const &prev, brCurve const &next, int *ok, double *s0, double *s1) const;
  brCurve *Move(brVector const &v);
  brCurve *Rotate(brVector const &p, brVector const &axis, double angle);
  brCurve *Scale(brVector const &c, double s);
  brCurve *Mirror(brVector const &p, brVector const &n);
  brCurve *Trans(brMatrix const &m);
  brCurve *Reverse();
  // A straight line from s to e.
  brCurve &SetLine(brVector const &s, brVector const &e, double tol);
  // A cubic Bezier on four control points.
  brCurve &SetBez3(brVector const *pts, double tol);
  // A cubic from P0 to P2 whose end tangents point at the corner P1 and which passes near X;
  // brErrInvVector for coinciding ends or a through point outside the corner's triangle.
  brCurve &SetBez3Vec(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X, double tol);
  // A cubic from P0 to P2 rounding the corner P1 (factor 1: near the circular arc).
  brCurve &SetCorner(brVector const &P0, brVector const &P1, brVector const &P2, double factor, double tol);
  // The same builders in a surface's parameter plane ((u, v) in the vectors; base may be null).
  brCurve &SetLine(brVector const &s, brVector const &e, brSfData *base);
  brCurve &SetBez3(brVector const *pts, brSfData *base);
  brCurve &SetBez3Vec(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X,
                      brSfData *base);
  brCurve &SetCorner(brVector const &P0, brVector const &P1, brVector const &P2, double factor,
                     brSfData *base);
  // Composite curves (libraries that have them; others answer brErrNoModule).
  brCurve &SetCompoPnt(brArray<double> const &prms, brArray<brVector> const &pts,
                       brArray<brVector> const &tans, double fitTol, double tol);
  brCurve &SetCompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts,
                         brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                         double tol);
  brCurve &SetCompoPntUV(brArray<double> const &prms, brArray<brVector> const &pts,
                         brArray<brVector> const &tans, double fitTol, brSfData *base);
  brCurve &SetCompoPntExUV(brArray<double> const &prms, brArray<brVector> const &pts,
                           brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                           brSfData *base);
  brCurve &SetCompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                       brArray<brVector> const &mids, double fitTol, double tol);
  brCurve &SetCompoCntUV(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                         brArray<brVector> const &mids, double fitTol, brSfData *base);
  brCurve &SetCompoIdx(int n, double const *knots, brVector const *pts, double fitTol, double tol);
  brCurve &SetCompoIdxUV(int n, double const *knots, brVector const *pts, double fitTol,
                         brSfData *base);
  brCurve &SetCompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                       brArray<double> const &prms, double fitTol, double tol);
  brCurve &SetCompoVecUV(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                         brArray<double> const &prms, double fitTol, brSfData *base);

  int Check() const;
  // The curve record and its reading (lines; a temporary curve only).
  char *Print(int mode, int *length) const;
  brCurve &Read(int mode, char const *buf, int len, int *used);
  void LinkCd();
  void UnlinkCd();

  static void *operator new[](std::size_t size);
  static void operator delete[](void *p, std::size_t size) noexcept;
  // Gives every curve array the array pools hold back to the heap (at the world's teardown).
  static void ArrayPoolFlush();

protected:
  brCurve *SetAuto() { SetFlag(1u); return this; }
  brCurve *ClrAuto() { ClrFlag(1u); return this; }
  brCurve *TglAuto() { Tgl(1u); return this; }
  brCurve *SetDir() { SetFlag(2u); return this; }
  brCurve *ClrDir() { ClrFlag(2u); return this; }
  brCurve *TglDir() { Tgl(2u); return this; }

private:
  // One open use of the datum for the time of a query.
  struct Use {
    explicit Use(brCurve const *c) : c(const_cast<brCurve *>(c)) { this->c->BeginUse(); }
    ~Use() { c->EndUse(); }
    brCurve *c;
  };
  void Tgl(unsigned f) { if (TstFlag(f)) ClrFlag(f); else SetFlag(f); }
  void Release();
  void CopyFrom(brCurve const &c, bool chain = true);
  void SetBase(brSfData *base);
  brCurve &Assigned(brCurve const &c);
  brCvData *Private();
  brCvData *Data() const { return m_data; }
  bool Forwards() const { return ElID() > 0 && IsAttached() && m_link; }
  // Holds a base surface datum rather than a tolerance.
  bool InPrm() const { return m_data && !TstAuto() && m_data->SpType() != 0; }
  double MdlKeyTol() const;

  brCurve *m_next;
  brCurve *m_prev;
  brCvData *m_data;
  brElem *m_link;
  // A 3-D curve (or one without datum, or automatic) keeps its tolerance, a parameter-space
  // curve its base.
  union {
    double m_tol;
    brSfData *m_base;
  };
  // A dependent's 3-D curve and the chain of dependents, kept aside (few curves have them).
  brCurve *OwnerLink() const { return static_cast<brCurve *>(ChainOwner()); }
  brCurve *DepLink() const { return static_cast<brCurve *>(ChainDep()); }
  void SetOwnerLink(brCurve *o) { SetChainOwner(o); }
  void SetDepLink(brCurve *d) { SetChainDep(d); }

  friend struct brGmChain;
  friend class brTpBuild;
  friend class brGmBuild;
  friend class brModel;
  friend class brSurface;
  friend class brCvLib0;
};

// The geometry element of a face.
class brSurface : public brGmElem {
public:
  brSurface();
  explicit brSurface(brSfData *d);
  brSurface(brSurface const &s);
  ~brSurface() override;
  brSurface &operator=(brSurface const &s);

  brElType ElType() const override { return EL_SURFACE; }
  brModel *PrMdl() const override { return SfMdl(); }
  brPtr<brAtData> FindAttr(char const *name) const override;
  brArray<brPtr<brAtData>> AllAttr() const override;
  brPtr<brAtData> SetAttr(brPtr<brAtData> attr, int flags) override;
  brPtr<brAtData> DelAttr(char const *name, int flags) override;
  brPtr<brAtData> ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) override;

  brBool TstAuto() const { return TstFlag(1u) ? 1 : 0; }
  brBool TstNorm() const { return TstFlag(2u) ? 1 : 0; }
  brBool IsAttached() const { return TstFlag(0x80u) ? 1 : 0; }
  brSfData *SfData() const { return TstAuto() ? nullptr : m_data; }
  brSurface *SdNext() const { return m_next; }
  brSurface *SdPrev() const { return m_prev; }
  brTpElem *TpElem() const;
  brFace *SfFc() const;
  brModel *SfMdl() const;
  int NestCnt() const { return static_cast<int>(TstWork(0xF0u) >> 4); }

  int MakeAuto(int quiet);
  void BeginUse(int quiet);
  void EndUse();
  int DropAuto();
  int HasData();
  brSfType SfType() const;
  // -1 without datum, 0 for a plane or a cubic Gregory patch, 1 for any other kind.
  int SfClass() const;
  // The plane datum's frame, extents and extrapolation (the normal is not oriented by the normal
  // flag); another datum throws brErrNoModule.
  brVector PlnOrg() const;
  brVector PlnAxU() const;
  brVector PlnAxV() const;
  brVector PlnNrm() const;
  double PlnLen(int dir) const;
  double PlnMin(int dir) const;
  double PlnMax(int dir) const;
  brXpType PlnXp() const;

  // With the normal flag set the normal and its derivatives are negated.
  int Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *n,
           brVector *duu = nullptr, brVector *duv = nullptr, brVector *dvu = nullptr,
           brVector *dvv = nullptr, brVector *nu = nullptr, brVector *nv = nullptr) const;
  int Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1,
             double *k2) const;
  int Project(brVector const &p, brVector *foot, double *u, double *v, double *dist, int inside,
              double maxDist, int start = 0, double su = 0.5, double sv = 0.5) const;
  void Divide(int mode, int n, int *nu, int *nv, brArray<brVector> *params,
              brArray<brVector> *points, brArray<brVector> *normals, double tol) const;
  // The datum's own polygon of the whole parameter square (no face, no cache); the four
  // arguments tell it from the tessellation forms further down.
  brPolygon Polygon(int mode, int withNormals, int n, double tol) const;
  int Degree(int dir) const;
  int CtlNum(int dir) const;
  brVector CtlPnt(int col, int row, int sel = 0) const;
  brArray<brVector> CtlPnts() const;
  brArray<brKnot> Knots(int dir) const;
  brKnot Knot(int dir, int i) const;
  int KnotData(brArray<double> *uKnots, brArray<double> *vKnots, brArray<brVector> *pts,
               brArray<brVector> *du, brArray<brVector> *dv, brArray<brVector> *duv) const;
  // Sweep tests: the curves found become the given elements' (no element: not kept); no
  // datum answers 0.
  brBool IsExtrude(brCurve *profile, brVector *dir, int *code, double tol) const;
  brBool IsRevolve(brCurve *profile, brVector *axisPnt, brVector *startDir, brVector *thirdDir,
                   brVector *axisDir, double *angle, int *code, double tol) const;
  brBool IsRuled(brCurve *first, brCurve *second, int *code, double tol) const;
  double Area(int face, double u0, double v0, double u1, double v1) const;
  brBool IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu, double *lv,
                 double tol) const;
  // Whether a side of the parameter square collapses to a point (-1), closes the surface (1)
  // or neither (tol <= 0: the distance tolerance; IsDegen always takes it).
  int IsDegen(int side) const;
  brBool IsDegenPnt(int side, brVector *point, double tol) const;
  brBool IsSame(brSurface const &o, int flag, double tol) const;
  brBox BndBox(int face, int mode) const;
  brBox BoxCache(int face, int mode);
  // BoxCache, except that a face shown through its segment (in a model that shows segments,
  // with face and segment switches set) boxes nothing, and one that stands for a segment group
  // boxes the group's surfaces.
  brBox MakeBox(int face, int mode, int seg);
  // Which side of this surface a boundary describes: the normal flag when the boundary turns
  // as the parameter square does, else the opposite; 0 when it cannot be told.
  brBool BoundSide(brBound const &b) const;
  brCurve IsoCurve(int dir, double value) const;
  // The surfaces of the model's (or the shell's) faces before and after this one's face.
  brSurface *NextSf() const;
  brSurface *PrevSf() const;
  brSurface *NextShlSf() const;
  brSurface *PrevShlSf() const;
  // The geometry element of the face's shell (its surface set), else null.
  brGmElem *SfShlGm() const;
  // The surface across an edge, with the start point and the curve of that edge out: the first
  // edge of the face's first loop; the edge after the given vertex or edge; the first edge of the
  // loop after theirs. Null when there is no such edge or nothing lies across it.
  brSurface *AdjSf(brPoint **ptOut, brCurve **cvOut) const;
  brSurface *AdjSfAt(brPoint const *pt, brCurve const *cv, brPoint **ptOut, brCurve **cvOut) const;
  brSurface *AdjSfNext(brPoint const *pt, brCurve const *cv, brPoint **ptOut, brCurve **cvOut) const;
  // Crossing with a straight-line curve (lines and planes only): 0 none, 1 the line lies in
  // the surface, 3 one crossing with its point and parameters.
  int CrossLine(brCurve const &line, brVector *point, double *u, double *v, double *t) const;

  brSurface Reversed() const;
  brSurface Copy() const;
  brSurface *Move(brVector const &v);
  brSurface *Rotate(brVector const &p, brVector const &axis, double angle);
  brSurface *Scale(brVector const &c, double s);
  brSurface *Trans(brMatrix const &m);
  brSurface *Mirror(brVector const &p, brVector const &n);
  brSurface *Reverse();
  brSurface *TurnPrm(int n);
  // A plane at the point with the normal (a zero normal is refused with brErrInvSurface), or
  // from the full description.
  brSurface &SetPlane(brVector const &p, brVector const &n);
  brSurface &SetPlane(double su, double sv, brVector const &o, brVector const &u,
                      brVector const &v, brVector const &n, double u0, double v0, double u1,
                      double v1);
  // A Gregory patch on 20 control vectors (bicubic: the 16 net points alone), and composite
  // surfaces; made by the world's surface library, which decides which kinds it can make.
  brSurface &SetGreg3(brVector const *v, int bicubic);
  brSurface &SetCompoPrm(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                         brArray<brVector> const &du, brArray<brVector> const &dv, brArray<brVector> const &duv,
                         double tol);
  brSurface &SetCompoPrmEx(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                           brArray<brVector> const &du, brArray<brVector> const &dv,
                           brArray<brVector> const &duv, brArray<brVector> const &uMid,
                           brArray<brVector> const &vMid, double tol);
  brSurface &SetCompoCnt(int a, int b, brArray<brVector> const &pts, brArray<brVector> const &du,
                         brArray<brVector> const &dv, brArray<brVector> const &twists, brArray<brVector> const &uMid,
                         brArray<brVector> const &vMid, double tol);
  brSurface &SetCompoIdx(int nu, int nv, double const *uKnots, double const *vKnots, brVector const *pts,
                         double tol);
  brSurface &SetCompoVec(brCurve const &c, brVector const &a, brVector const &b, brArray<double> const &params,
                         double tol);
  // Crossings through the world's crossing library, this surface first; its answer unchanged.
  int CrossPnt(brPoint const &p, brPoint *out, int outer = 0) const;
  int CrossCv(brCurve const &c, brArray<brPoint> *out, int outer = 0) const;
  int CrossSf(brSurface const &o, brArray<brCurve> *out, int outer = 0) const;
  int CrossSfEx(brSurface const &o, brArray<brPoint> const &pts, brArray<brCurve> *curves, brArray<int> *first,
                brArray<int> *second, int outer = 0, int strict = 0) const;

  int Check() const;
  // The surface record and its reading (planes; a temporary surface only).
  char *Print(int mode, int *length) const;
  brSurface &Read(int mode, char const *buf, int len, int *used);
  void LinkSd();
  void UnlinkSd();

  // Tessellation of the surface or of its face (face switch F), content flags 1 normals,
  // 2 texture coordinates, 4 colours; with F and the triangle switch T the face's cache is
  // read and written.
  brPolygon PlgnCache(int F, int T, int flags, int mode, int n, double tol);
  brPolygon MakePolygon(int F, int T, int flags, int mode, int n, double tol, int seg);
  // Flags byte: bit 7 the triangle switch, bits 0-6 the content flags.
  brPolygon Polygon(int F, int flags, int mode, int n, double tol, int seg);
  brPolygon Polygon(int F, int T, int mode, int normals, int n, int coords, double tol);
  brPolygon Polygon(int F, int mode, int normals, int n, int coords, double tol);
  brPolygon FacePolygon(int F, int T, int flags, int mode, int n, double tol);
  // Inside one boundary, or over the whole parameter square with corner data K, L (four
  // entries each, or null) interpolated bilinearly.
  brPolygon TrimPolygon(brBound const &b, int mode, int normals, int n, double tol, brVector const *K,
                        brVector const *L);
  // The trimmed-face mesher: the datum's division inside the boundary.
  brPolygon MeshBound(brBound const &b, int mode, int normals, int n, double tol);
  void SmoothPlgn(brPolygon &p, int T, double angle);
  static brVector CreaseNorm(brHalf *h, double c, brVector const &n0);
  static brVector FcNormal(brFace *f);
  // Fills the values of the records with flag -1 ((u, v, flag) records) from a field fitted to
  // the anchors (flag 1); k components (2 or 3). brErrInvMatrix with fewer than three anchors.
  static void InterpAttr(int count, brVector const *prm, brVector *val, int k);
  // A temporary copy holding the datum (made when automatic), without the normal flag,
  // which goes to flip.
  brSurface Prepared(int *flip) const;
  // The datum's knot count (0 without datum).
  int KnotCount() const;

protected:
  brSurface *SetAuto() { SetFlag(1u); return this; }
  brSurface *ClrAuto() { ClrFlag(1u); return this; }
  brSurface *SetNorm() { SetFlag(2u); return this; }
  brSurface *ClrNorm() { ClrFlag(2u); return this; }
  brSurface *TglNorm() { if (TstNorm()) ClrNorm(); else SetNorm(); return this; }

private:
  struct Use {
    Use(brSurface const *s, int quiet) : s(const_cast<brSurface *>(s)) { this->s->BeginUse(quiet); }
    ~Use() { s->EndUse(); }
    brSurface *s;
  };
  void Release();
  void CopyFrom(brSurface const &s);
  brSfData *Private();
  bool Forwards() const { return ElID() > 0 && IsAttached() && m_link; }
  brSfData *Need() const;
  template <class Make> brSurface &Build(int line, Make make);
  template <class Op> brSurface *Transform(int line, Op op);

  brSurface *m_next;
  brSurface *m_prev;
  brSfData *m_data;
  brElem *m_link;

  friend class brTpBuild;
  friend class brGmBuild;
  friend class brModel;
};

// Curve sequences and surface sets: the geometry element of a whole shell.
class brCvSeq : public brGmElem {
public:
  brElType ElType() const override { return EL_CVSEQ; }
  brModel *PrMdl() const override { return CsMdl(); }
  brPtr<brAtData> FindAttr(char const *name) const override;
  brArray<brPtr<brAtData>> AllAttr() const override;
  brPtr<brAtData> SetAttr(brPtr<brAtData> attr, int flags) override;
  brPtr<brAtData> DelAttr(char const *name, int flags) override;
  brPtr<brAtData> ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) override;

  brCsType CsType() const { return static_cast<brCsType>(TstFlag(7u)); }
  brShell *CsShl() const;
  brModel *CsMdl() const;
  int CsPnts(brArray<brPoint *> *ends, brArray<brPoint *> *branches) const;
  // The curve sequence of the next (previous) shell of the model that has one; null when not
  // attached or when there is none.
  brCvSeq *NextCs() const;
  brCvSeq *PrevCs() const;
  // The first (last) curve or point of the shell's edges or vertices that has one; null when not
  // attached.
  brCurve *TopCv() const;
  brCurve *LastCv() const;
  brPoint *TopPt() const;
  brPoint *LastPt() const;
  // The box of the shell (brShell::BndBox with the option); an empty box when not attached.
  brBox BndBox(int option) const;
  int Check() const;

protected:
  brCvSeq() : m_link(nullptr) {}

private:
  brElem *m_link;
  friend class brTpBuild;
  friend class brGmBuild;
};

class brSfSet : public brGmElem {
public:
  brElType ElType() const override { return EL_SFSET; }
  brModel *PrMdl() const override { return SsMdl(); }
  brPtr<brAtData> FindAttr(char const *name) const override;
  brArray<brPtr<brAtData>> AllAttr() const override;
  brPtr<brAtData> SetAttr(brPtr<brAtData> attr, int flags) override;
  brPtr<brAtData> DelAttr(char const *name, int flags) override;
  brPtr<brAtData> ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) override;

  brSsType SsType() const { return static_cast<brSsType>(TstFlag(7u)); }
  brShell *SsShl() const;
  brModel *SsMdl() const;
  int SsPnts(brArray<brPoint *> *points) const;
  brSfSet *NextSs() const;
  brSfSet *PrevSs() const;
  // The first (last) surface, curve or point of the shell's faces, edges or vertices that has
  // one; null when not attached.
  brSurface *TopSf() const;
  brSurface *LastSf() const;
  brCurve *TopCv() const;
  brCurve *LastCv() const;
  brPoint *TopPt() const;
  brPoint *LastPt() const;
  brBox BndBox(int option) const;
  int Check() const;

protected:
  brSfSet() : m_link(nullptr) {}

private:
  brElem *m_link;
  friend class brTpBuild;
  friend class brGmBuild;
};

// The boundary description of a face over its curves.
class brBound : public brBoundBase<brCurve, brBound> {
public:
  using brBoundBase<brCurve, brBound>::brBoundBase;
};

// Construction access of the geometry elements (registration and attachment by the topology
// operations).
class brGmBuild {
public:
  static brCvSeq *NewCvSeq(brShell *s, brCsType t);
  static brSfSet *NewSfSet(brShell *s, brSsType t);
  // Registers the element and its datum in the model and attaches it to its owner.
  static void AttachPoint(brVertex *v, brPoint *p);
  static void AttachCurve(brEdge *e, brCurve *c);
  static void AttachSurface(brFace *f, brSurface *s);
  // Automatic forms: no datum until a use asks for it.
  static brCurve *AutoCurve(brEdge *e);
  static brSurface *AutoSurface(brFace *f);
  // Takes an element back to the temporary state and deletes it.
  static void KillPoint(brVertex *v);
  static void KillCurve(brEdge *e);
  static void KillSurface(brFace *f);
  // Whether e is a surface, curve, point, surface set or curve sequence registered in m that no
  // element holds.
  static bool IsLoose(brModel *m, brElem *e);
  // Takes such an element down, as a model going away does; anything else is left alone.
  static void KillLoose(brModel *m, brElem *e);

  // Raw access for the geometry operations of the basic-operation object.
  template <class G> static brElem *&LinkOf(G *g) { return g->m_link; }
  template <class G> static auto &DataOf(G *g) { return g->m_data; }
  template <class G> static G *&RingNextOf(G *g) { return g->m_next; }
  template <class G> static G *&RingPrevOf(G *g) { return g->m_prev; }
  static double &TolOf(brPoint *p) { return p->m_tol; }
  static double &TolOf(brCurve *c) { return c->m_tol; }
  template <class G> static void SetGmFlag(G *g, unsigned bits, int on) {
    if (on)
      g->SetFlag(bits);
    else
      g->ClrFlag(bits);
  }
  static brCvSeq *NewCvSeqRaw() { return new brCvSeq; }
  static brSfSet *NewSfSetRaw() { return new brSfSet; }

private:
  template <class G> static void Drop(brModel *m, G *g);
};

#endif
