// The composite surface datum (surface kind 3, record tag "sfcompo"): a rectangular grid of
// bicubic patches over the unit parameter square, joined with continuous first derivatives.
//
// UKnots u(0) = 0 < ... < u(m) = 1 and VKnots v(0) = 0 < ... < v(n) = 1 are the joint
// parameters; CtlGrid holds (3n + 1) rows of (3m + 1) points, u fastest; patch (i, j) over
// [u(i), u(i+1)] x [v(j), v(j+1)] is a Gregory patch view (no twins) on grid columns 3i .. 3i+3
// of rows 3j .. 3j+3, held in Patches at j m + i. The views point into CtlGrid, so every change
// of its storage rebinds them (BindPatches).
//
// Grid-node data (FitGrid and the record): NU x NV nodes, node (a, b) at b NU + a; derivatives
// with respect to the global u and v. Patch data (InitCnt, FitPatchData) use local derivatives
// in the layouts described at FitPatchData.
#ifndef BR_SF_COMPO_H
#define BR_SF_COMPO_H

#include "brGeomElem.h"
#include "brPtr.h"

class brSfCompo : public brSfData {
public:
  brSfCompo();
  brSfCompo(brSfCompo const &s);
  // Reads an "sfcompo" record; used stays 0 (and the datum empty) when the record is short or
  // damaged. Another tag: brErrInvFormat.
  brSfCompo(int mode, char const *buf, int len, int *used);
  ~brSfCompo() override;
  brSfCompo &operator=(brSfCompo const &) = delete;

  // Builders. Each replaces the whole datum; on an error the datum is left empty and the error
  // passes on.
  // Through points with derivatives at the nodes (Puv may be empty: estimated). Two by two
  // nodes without derivatives give the bilinear patch.
  void InitPrm(brArray<double> const &U, brArray<double> const &V, brArray<brVector> const &P,
               brArray<brVector> const &Pu, brArray<brVector> const &Pv, brArray<brVector> const &Puv,
               double tol);
  // With the middle points of the u edges ((NU - 1) NV) and v edges (NU (NV - 1)), which fix
  // the tangent lengths and the node parameters.
  void InitPrmEx(brArray<double> const &U, brArray<double> const &V, brArray<brVector> const &P,
                 brArray<brVector> const &Pu, brArray<brVector> const &Pv, brArray<brVector> const &Puv,
                 brArray<brVector> const &Qu, brArray<brVector> const &Qv, double tol);
  // From a x b patches' boundary data (layouts at FitPatchData).
  void InitCnt(int a, int b, brArray<brVector> const &P, brArray<brVector> const &Du,
               brArray<brVector> const &Dv, brArray<brVector> const &T, brArray<brVector> const &Qu,
               brArray<brVector> const &Qv, double tol);
  // From a cubic B-spline surface of p x q control points (u fastest) with p + 4 and q + 4
  // knots.
  void InitIdx(int p, int q, double const *uKnots, double const *vKnots, brVector const *pts, double tol);
  // The profile turned about the axis (point, unit direction) through the angle steps.
  void InitVec(brCvData const *profile, brVector const &axisPnt, brVector const &axisDir,
               brArray<double> const &steps, double tol);

  // Rebuilds the patch views over CtlGrid (resize: Patches sized to m n first); returns m.
  int BindPatches(int resize);
  // The interval of a knot array holding t (below the first: 0; from the last on: the last).
  static int FindSpan(double t, brArray<double> const &knots);

  // ---- fitting ----
  void FitGrid(brArray<double> const &U, brArray<double> const &V, brArray<brVector> const &P,
               brArray<brVector> const &Pu, brArray<brVector> const &Pv, brArray<brVector> const &Puv,
               double tol);
  // The twist that cell (i, j) implies at its corner (su, sv in {0, 1}) times the cell's area;
  // the area out.
  static brVector CornerTwist(int i, int j, brArray<double> const &U, brArray<double> const &V,
                              brArray<brVector> const &P, brArray<brVector> const &Pu,
                              brArray<brVector> const &Pv, double su, double sv, double *weight);
  // Node parameters from the normalised u-edge shares F ((NU - 1) NV) and v-edge shares G
  // (NU (NV - 1)).
  static void EdgeParams(int m, int n, brArray<brVector> const &P, brArray<double> const &F,
                         brArray<double> const &G, brArray<double> *U, brArray<double> *V);
  // From a x b patches' data, all derivatives local:
  //   corner points (a + 1)(b + 1), node (i, j) at j (a + 1) + i;
  //   u-edge derivatives 2 a (b + 1): edge (i, j) start at 2 (j a + i), end next;
  //   v-edge derivatives 2 b (a + 1): edge (i, j) start at 2 j (a + 1) + i, end at
  //   (2 j + 1)(a + 1) + i;
  //   corner twists 4 a b: patch (i, j) at (0, 0) 4 j a + 2 i, (1, 0) next, (0, 1)
  //   (4 j + 2) a + 2 i, (1, 1) next;
  //   u-edge middle points a (b + 1) at j a + i, v-edge middle points b (a + 1) at j (a + 1) + i
  //   (either may be empty).
  void FitPatchData(int a, int b, brArray<brVector> const &P, brArray<brVector> const &Du,
                    brArray<brVector> const &Dv, brArray<brVector> const &T, brArray<brVector> const &Qu,
                    brArray<brVector> const &Qv, double tol);
  void MakeRevolve(brArray<double> const &k, brArray<brVector> const &Q, brArray<brVector> const &D,
                   brVector const &A, brVector const &w, brArray<double> const &steps,
                   brArray<brVector> const &e);
  // Sampling grid of Divide: the outputs must hold the grid's size already.
  void DivideGrid(int mode, int cu, int cv, brArray<double> const &Us, brArray<double> const &Vs,
                  brArray<brVector> *prm, brArray<brVector> *pnt, brArray<brVector> *nrm) const;
  // Whether a projection foot at distance d is final for patch (i, j) at (s, t).
  int IsFootFinal(int i, int j, double s, double t, double d) const;

  // ---- the surface datum's operations ----
  int Check() const override;
  char *Print(int mode, int *length) const override;
  int Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *normal,
           brVector *duu = nullptr, brVector *duv = nullptr, brVector *dvu = nullptr,
           brVector *dvv = nullptr, brVector *nu = nullptr, brVector *nv = nullptr) const override;
  int Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1,
             double *k2) const override;
  int Project(brVector const &p, brVector *foot, double *u, double *v, double *dist, int bounded,
              double tol, int start = 0, double su = 0.5, double sv = 0.5) const override;
  void Divide(int mode, int n, int *nu, int *nv, brArray<brVector> *params,
              brArray<brVector> *points, brArray<brVector> *normals, double tol) const override;
  brPolygon Polygon(int mode, int withNormals, int n, double tol) const override;
  double Area(double ua, double va, double ub, double vb) const override;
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
  brSfData *Copy() const override;
  brCvData *IsoCurve(int dir, double value) const override;
  int CtlNum(int dir) const override;
  brVector CtlPnt(int col, int row, int sel = 0) const override;
  brArray<brVector> CtlPnts() const override;
  brKnot Knot(int dir, int i) const override;
  brArray<brKnot> Knots(int dir) const override;
  int KnotData(brArray<double> *uKnots, brArray<double> *vKnots, brArray<brVector> *pts,
               brArray<brVector> *du, brArray<brVector> *dv, brArray<brVector> *duv) const override;
  brSfData *Move(brVector const &v) override;
  brSfData *Rotate(brVector const &p, brVector const &axis, double angle) override;
  brSfData *Scale(brVector const &c, double s) override;
  brSfData *Mirror(brVector const &p, brVector const &n) override;
  brSfData *Trans(brMatrix const &m) override;
  brSfData *Reverse() override;
  brSfData *TurnPrm(int n) override;

  int NumU() const { return UKnots.Size(); }
  int NumV() const { return VKnots.Size(); }
  brSfData *Patch(int i, int j) const { return Patches[j * (UKnots.Size() - 1) + i]; }

  brArray<double> UKnots;
  brArray<double> VKnots;
  brArray<brVector> CtlGrid;
  brArray<brPtr<brSfData>> Patches;

private:
  void Clear();
  // Runs a builder; on an error the datum is emptied and the error passes on.
  template <class F> void Build(F f) {
    Clear();
    ClrWork(0xFFFFu);
    try {
      f();
    } catch (...) {
      Clear();
      throw;
    }
  }
  // After control points moved in place: the views' cached boxes and shape answers go.
  void DropViewCaches();
  brSfData *Turn(int r);
  // Patch, local parameter and interval length of a global parameter.
  void Local(double u, double v, int *i, int *j, double *s, double *t, double *du, double *dv) const;
};

#endif
