// The cubic Gregory patch datum (surface kind 2): a 4 x 4 Bezier net, rows P(r, 0..3) for
// r = 0..3 (u along a row, v across the rows), and optionally four twin points P(4, 0..3)
// paired with the inner points P(1,1), P(1,2), P(2,1), P(2,2). The net's inner points govern the
// cross derivatives across u = 0 and u = 1, the twins those across v = 0 and v = 1; without
// twins the patch is the plain bicubic patch.
//
// brSfGreg3Base views rows held elsewhere (the composite surface's patches); brSfGreg3 owns
// its 20 points. Queries keep caches in the datum's work bits and box attribute, so a patch is
// used from one thread at a time.
#ifndef BR_SF_GREG3_H
#define BR_SF_GREG3_H

#include "brGeomElem.h"

class brSfGreg3Base : public brSfData {
public:
  // A view over four rows of four points and the twins (null: none).
  brSfGreg3Base(brVector *r0, brVector *r1, brVector *r2, brVector *r3, brVector *twins);
  brSfGreg3Base(brSfGreg3Base const &) = delete;
  brSfGreg3Base &operator=(brSfGreg3Base const &) = delete;

  // Row r (0..3 the net, 4 the twins, null without them).
  brVector const *Row(int r) const { return r < 4 ? m_r[r] : m_t; }
  brBool HasTwins() const { return m_t != nullptr; }
  // 0 with twins; 1 general bicubic; 2 linear in v (every column evenly spaced straight);
  // 3 linear in u (every row). Cached in the work bits.
  int Kind() const;

  // A new owning patch on copies of the rows; twins kept only when some pair differs exactly.
  // A view cannot make one (brErrNoSupport).
  virtual brSfGreg3Base *NewData(brVector const *r0, brVector const *r1, brVector const *r2,
                                 brVector const *r3, brVector const *twins) const;

  char *Print(int mode, int *length) const override;
  int Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *normal,
           brVector *duu = nullptr, brVector *duv = nullptr, brVector *dvu = nullptr,
           brVector *dvv = nullptr, brVector *nu = nullptr, brVector *nv = nullptr) const override;
  // Unit normal, principal directions and curvatures k1 <= k2; 1 at an umbilical point.
  int Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1,
             double *k2) const override;
  int Project(brVector const &p, brVector *foot, double *u, double *v, double *dist, int clamp,
              double limit, int start = 0, double su = 0.5, double sv = 0.5) const override;
  void Divide(int mode, int n, int *nu, int *nv, brArray<brVector> *params,
              brArray<brVector> *points, brArray<brVector> *normals, double tol) const override;
  brPolygon Polygon(int mode, int withNormals, int n, double tol) const override;
  double Area(double u0, double v0, double u1, double v1) const override;
  int Degree(int) const override { return 3; }
  brBox BndBox(double tol) const override;
  int IsDegen(int side, double tol) const override;
  brBool IsDegenPnt(int side, brVector *point, double tol) const override;
  brBool IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu, double *lv,
                 double tol) const override;
  brBool IsExtrude(brCvData **profile, brVector *dir, int *code, double tol) const override;
  brBool IsRevolve(brCvData **profile, brVector *axisPnt, brVector *startDir, brVector *thirdDir,
                   brVector *axisDir, double *angle, int *code, double tol) const override;
  brBool IsRuled(brCvData **first, brCvData **second, int *code, double tol) const override;
  brBool IsSame(brSfData const *o, double tol) const override;
  brSfData *Copy() const override { return NewData(m_r[0], m_r[1], m_r[2], m_r[3], m_t); }
  // The side dir (value 0) or dir + 1 (value 1) as a new cubic; other values brErrInvSfType.
  brCvData *IsoCurve(int dir, double value) const override;
  int CtlNum(int) const override { return 4; }
  // P(row, col); with twins and sel 3 the inner places give the twins.
  brVector CtlPnt(int col, int row, int sel = 0) const override;
  brArray<brVector> CtlPnts() const override;
  brSfData *Move(brVector const &v) override;
  brSfData *Rotate(brVector const &p, brVector const &axis, double angle) override;
  brSfData *Scale(brVector const &c, double s) override;
  brSfData *Mirror(brVector const &p, brVector const &n) override;
  brSfData *Trans(brMatrix const &m) override;
  brSfData *Reverse() override;
  brSfData *TurnPrm(int n) override;

  // Start values of a projection (1 confident, 0 nearest sample) and their refinement with a
  // budget of 16 or 32 steps (1 converged, outputs written; 0 nothing written).
  int PrjInit(brVector const &p, double *u, double *v) const;
  int PrjNewton(brVector const &p, double su, double sv, double limit, int clamp, brVector *foot,
                double *u, double *v, double *dist, int budget) const;

  // Grid kernels: points or unit normals of the uniform grid, u fastest, straight from the
  // control points (the general ones for n x n, the fixed ones for 4 x 4, 4 x 1 and 1 x 4).
  void DivPnt(int n, brVector *out) const;
  void DivNrm(int n, brVector *out) const;
  void DivPnt44(brVector *out) const;
  void DivPnt41(brVector *out) const;
  void DivPnt14(brVector *out) const;
  void DivNrm44(brVector *out) const;
  void DivNrm41(brVector *out) const;
  void DivNrm14(brVector *out) const;

protected:
  void SetRows(brVector *r0, brVector *r1, brVector *r2, brVector *r3, brVector *twins);
  void DropTwins() { m_t = nullptr; }
  // The twin of an inner point, or the point itself without twins (T0..T3).
  brVector const &Twin(int i) const;

private:
  brVector &At(int r, int k) const { return r < 4 ? m_r[r][k] : m_t[k]; }
  void Border(int kind, double u, double v, brVector *p, brVector *pu, brVector *pv,
              brVector *n) const;
  void CollapsedNormal(double u, double v, brVector const &x, brVector *n) const;
  void DropBox();
  void EachPnt(void (*f)(brVector &, void const *), void const *ctx);
  // Points (and with normals the grid's unit normals) of an nU x nV grid into out.
  void GridPnts(int nU, int nV, brVector *out) const;
  void GridNrms(int nU, int nV, brVector *out) const;

  brVector *m_r[4];
  brVector *m_t;
};

class brSfGreg3 : public brSfGreg3Base {
public:
  // From 20 points, rows row by row then the twins; only16 or exactly equal pairs leave the
  // twins out.
  brSfGreg3(brVector const *pts, int only16);
  brSfGreg3(brSfGreg3 const &g);
  // Reads a "greg3  " record; used stays 0 when it ends early.
  brSfGreg3(int mode, char const *buf, int len, int *used);

  brSfGreg3Base *NewData(brVector const *r0, brVector const *r1, brVector const *r2,
                         brVector const *r3, brVector const *twins) const override;
  char *Print(int mode, int *length) const override;

private:
  brVector m_own[20];
};

// Patches from boundary curves. The sides c0..c3 form a loop: c1 is v = 0 from (0, 0) to
// (1, 0), c2 u = 1, c3 v = 1 from (1, 1) to (0, 1), c0 u = 0 from (0, 1) to (0, 0). A cross
// curve gives, along its side, the direction into the patch and runs from its side's end to
// its start; an automatic cross curve or one without datum is made from the neighbours. An
// automatic or empty c3 makes the triangle with v = 1 collapsed.
void brGreg3CrossCurve(brCurve const &prev, brCurve const &cur, brCurve const &next, brVector out[4]);
void brGreg3CrossDeriv(brCurve const &prev, brCurve const &cur, brCurve const &next,
                       brVector const cross[4], brVector out[4], int mode);
void brGreg3FromSides(brSurface *result, brCurve const &c0, brCurve const &c1, brCurve const &c2,
                      brCurve const &c3, brCurve const &x0, brCurve const &x1, brCurve const &x2,
                      brCurve const &x3);
// A four-sided boundary: its side 0 becomes v = 0; its cross curves run along their sides.
void brGreg3FromBound(brSurface *result, brBound const &bound);
void brGreg3FromTriangle(brSurface *result, brCurve const &c0, brCurve const &c1, brCurve const &c2,
                         brCurve const *x0, brCurve const *x1, brCurve const *x2);

#endif
