// brSfLib0: the surface library at levels 0 and 1: planes (and Gregory patches once their
// datum exists) from arguments and records, and the hand-over of face boundaries to the
// tessellation routines.
#ifndef BR_SFLIB0_H
#define BR_SFLIB0_H

#include "brArray.h"
#include "brKnot.h"
#include "brSfLib.h"

class brSfData;
class brSfPlane;

// Holds the tolerance of a boundary's first side as the model tolerance for the time of a
// tessellation entry (pushed only when it differs, popped on every way out); a boundary
// without sides is refused with brErrInvSurface.
class brTolScope {
public:
  explicit brTolScope(brBound const &b);
  ~brTolScope();
  brTolScope(brTolScope const &) = delete;
  brTolScope &operator=(brTolScope const &) = delete;

private:
  bool m_on;
};

// The first check of the level-1 entries over boundary arrays: no boundary, or an outer one
// without sides (or ok false), is refused under this header's name.
void brNeedOuterBound(brArray<brBound> const &bounds, bool ok = true);

class brSfLib0 : public brSfLib {
public:
  brSurface Read(int mode, char const *buf, int len, int *used) override;
  brSurface Plane(double su, double sv, brVector const &o, brVector const &u, brVector const &v,
                  brVector const &n, double u0, double v0, double u1, double v1) override;
  brSurface Plane(brVector const &p, brVector const &n) override;
  brSurface Greg3(brVector const *v, int bicubic) override;

  brPolygon PolyFaceB(brArray<brBound> const &bounds, int mode, int a, int b, int c, int d, brSurface const *sf,
                      double tol) override;
  brPolygon PolyFace(brBound const &bound, int mode, int a, int b, int c, int d, brSurface const *sf,
                     double tol) override;
  brPolygon PolySurface(brArray<brBound> const &bounds, int mode, int div, int normals, int count,
                        double tol) override;
  brPolygon PolyFaceSf(brBound const &bound, int mode, int div, int normals, int count, double tol) override;
  brArray<brBound> PolyCurve(brArray<brBound> const &bounds, int mode) override;
  brArray<brBound> PolyBoundArr(brBound const &bound, int mode) override;
  brArray<brSurface> IntplBound(brArray<brBound> const &bounds, int mode) override;
  brArray<brSurface> PolyFaceArr(brBound const &bound, int mode) override;

  // The world's surface library; a level-0 library of the module's own when the world has
  // none installed.
  static brSfLib &InUse();

  // Corner analysis: real corners ("c%Normal"), segments of smoothly joined sides with their
  // corner parameters and inner vectors, left as temporary attributes on the side curves.
  static void MarkCorners(brBound const &b);
  // Parameters of the corner ends along the segment of sides a up to (not including) e.
  static brArray<double> SegmentPrm(brBound const &b, int a, int e);
  // Planar (or without normal); any side carrying an inner vector.
  static bool IsPlanarBound(brBound const &b);
  static bool HasInnerVector(brBound const &b);

  // ---- tessellation of boundaries by their corners ----
  // Pieces without concave corners (kind 2: straight cuts, else cubic cuts).
  static brArray<brBound> CutBound(brBound const &b, int kind);
  static void CutBoundRec(brBound const &b, int kind, brArray<brBound> &pieces);
  // 1 when a concave corner lies at start or later: its index, and the frame g, f, e, d.
  static int FindConcave(brBound const &b, int start, int *index, brArray<brVector> *frame);
  static int IsInCorner(brVector const &p, brVector const &in, brVector const &out, brVector const &n);
  static int IsChordInside(brBound const &b, brVector const &n, int a, int c);
  // 1 when side curve c crosses the cutting plane P (from its origin along its u axis for a
  // curved side): the crossing point and its (u, v) on P.
  static int CrossCutPlane(brSfPlane const &P, brCurve const &c, brVector &X, double &u, double &v);
  // One face per region from its corners: quadrilaterals along the shorter diagonal, fans
  // around the centre for non-planar regions (and for large ones with fan set).
  static brPolygon &CornerPolygon(brPolygon &out, brArray<brBound> const &regions, int normals, int fan);

  // ---- division into Gregory-patch regions around one centre ----
  // Three- and four-sided regions in boundary order (the corner analysis must describe b),
  // with a patch and a kind (1: made of half sides) per region when asked, and the chord
  // midpoints of the sides when tol > 0.
  static brArray<brBound> &DivideBound(brArray<brBound> &out, brBound const &b, brArray<brSurface> *sfs,
                                       brArray<int> *kinds, brArray<brVector> *mids, int mode, int count,
                                       double tol);
  // The corner normal and inner vector left on side i (zero when absent).
  static brVector CornerNormal(brBound const &b, int i);
  static brVector InnerVector(brBound const &b, int i);
  // A copy of c with its start (end 1) or end (end 2) moved by off.
  static brCurve ShiftEnd(brCurve const &c, int end, brVector const &off);
  // The patches of the pieces of a cut boundary, each piece analysed and divided on its own.
  static void DividePieces(brArray<brBound> const &pieces, brArray<brSurface> &sfs);
  // One polygon set from the patches over the regions.
  static brPolygon &PatchPolygon(brPolygon &out, brArray<brBound> const &regions, brArray<brSurface> const &patches,
                                 brArray<int> const &kinds, brArray<brVector> const &mids, int mode, int normals,
                                 int count, double tol);

protected:
  // The record reader of both levels: accepts the datum types the level knows.
  brSurface ReadAt(int mode, char const *buf, int len, int *used, int level);
  // The datum of a surface record of a type the level knows (used 0: nothing read).
  virtual brSfData *ReadDatum(int type, int mode, char const *buf, int len, int *used);
};

class brShell;
class brFace;
class brLoop;
class brHalf;
class brEdge;
class brVertex;
class brBox;

class brSfLib1 : public brSfLib0 {
public:
  brSfLib1() = default;
  brSfLib1(brSfLib1 const &) = delete;
  brSfLib1 &operator=(brSfLib1 const &) = delete;
  ~brSfLib1() override;
  brSurface Read(int mode, char const *buf, int len, int *used) override;
  // Composite surfaces.
  brArray<brSurface> CompoPrmExKnot(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                                    brArray<brVector> const &du, brArray<brVector> const &dv,
                                    brArray<brVector> const &duv, brArray<brVector> const &uMid,
                                    brArray<brVector> const &vMid, double tol, brArray<double> *uKnots,
                                    brArray<double> *vKnots, brArray<brVector> *pntsOut, brArray<brVector> *duOut,
                                    brArray<brVector> *dvOut, brArray<brVector> *duvOut) override;
  brArray<brSurface> CompoPrmKnot(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                                  brArray<brVector> const &du, brArray<brVector> const &dv,
                                  brArray<brVector> const &duv, double tol, brArray<double> *uKnots,
                                  brArray<double> *vKnots, brArray<brVector> *pntsOut, brArray<brVector> *duOut,
                                  brArray<brVector> *dvOut, brArray<brVector> *duvOut) override;
  brSurface CompoIdx(int nu, int nv, double const *uKnots, double const *vKnots, brVector const *pts,
                     double tol) override;
  brSurface CompoCnt(int a, int b, brArray<brVector> const &pts, brArray<brVector> const &du,
                     brArray<brVector> const &dv, brArray<brVector> const &twists, brArray<brVector> const &uMid,
                     brArray<brVector> const &vMid, double tol) override;
  brSurface CompoPrmEx(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                       brArray<brVector> const &du, brArray<brVector> const &dv, brArray<brVector> const &duv,
                       brArray<brVector> const &uMid, brArray<brVector> const &vMid, double tol) override;
  brSurface CompoPrm(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                     brArray<brVector> const &du, brArray<brVector> const &dv, brArray<brVector> const &duv,
                     double tol) override;
  brSurface CompoVec(brCurve const &c, brVector const &a, brVector const &b, brArray<double> const &params,
                     double tol) override;

  // ---- filling a face boundary with one surface ----
  // Zero or one new surface over the boundary (every kernel error gives none); corners is
  // scratch of at least four entries; the grid flags are set when the patch grid made it.
  static brArray<brSurface> &FillBound(brArray<brSurface> &res, brBound const &b, int *corners, int *gridA,
                                       int *gridB);
  // The sides starting at a tangent break, in side order (count 5: more than four).
  static void FindCorners(brBound const &b, int *corners, int *count);
  // The four runs of sides between the corners.
  static void SplitCorners(brBound const &b, int const *corners, brBound *sides);
  static int CmpPrm(double a, double b);
  // Opposite composite sides cut into pieces at common parameters: false when they do not match.
  static bool MatchSides(brBound const &A, brBound const &B, brBound *piecesA, brBound *piecesB,
                         brArray<double> *prmA, brArray<double> *prmB, brArray<double> *merged,
                         brArray<double> *mergedB, double tol);
  static void FillRuled(brSurface *out, brArray<double> const &prm, brBound const &A, brBound const &B);
  static bool FillRevolve(brSurface *out, brCurve const &c0, brCurve const &c1, brCurve const &c2,
                          brCurve const &c3);
  static brCurve CvToBez3(brCurve const &c);
  static brCurve BndToCompo(brBound const &pieces, brArray<double> const &prm);
  // Missing cross curves of the pieces interpolated between their neighbours.
  static void FillCross(brBound &pieces, brArray<double> const &prm, brBound const &prev, brBound const &next);
  static brSurface FillGrid(brBound const &A0, brBound const &A1, brBound const &A2, brBound const &A3,
                            brArray<double> const &U, brArray<double> const &U2, brArray<double> const &V,
                            brArray<double> const &V2, brBound const &S0, brBound const &S1, brBound const &S2,
                            brBound const &S3);
  // The steps of FillGrid over its network of grid curves (u-curves and v-curves with their
  // cross curves, and the four parameter lists): the inner columns and rows, the smoothing at
  // the inner vertices, one patch per cell with averaged twists, and their assembly.
  struct GridNet;
  static void GridInner(GridNet &g);
  static void GridSmooth(GridNet &g);
  // The bottom, right, top and left curves of cell (c, r); on request u-curve and v-curve
  // (c + 1, r + 1) (null outside the network).
  static void GridCell(GridNet &g, int c, int r, brCurve **cell, brCurve **uNext, brCurve **vNext);
  static brArray<brSurface> GridPatches(GridNet &g);
  static brSurface GridCompo(int count, int n, brArray<brSurface> const &patches);
  // The two inner control points of a cubic from P0 to P3: handle lengths and directions
  // blended by a at the start and b at the end, or along e and f when given.
  static void InnerCtl(brVector const &P0, brVector const &P3, double a, brVector const &S0, brVector const &S1,
                       double b, brVector const &E0, brVector const &E1, brVector const *e, brVector const *f,
                       brVector *P1, brVector *P2);
  // A cubic's end (atEnd) or start moved to V with its handle.
  static void MoveEnd(brCurve &c, int atEnd, brVector const &V);
  // Handle lengths of p (ending where q starts) and q made C1 for a parameter length ratio.
  static void MatchHandles(brCurve &p, brCurve &q, double ratio);
  // The cubic between the unit vectors of d0 and d1.
  static void CrossBlend(brVector const &d0, brVector const &d1, brCurve &c);
  static brCurve NegateCv(brCurve const &c);
  // The bicubic Gregory patch of an inner cell from its four cubic sides.
  static brSurface InnerPatch(brBound const &cell);
  static brVector CornerTwist(brSurface const &s, double u, double v);
  // The patch's twist at corner (cu, cv) set to T (plain: its twin points dropped).
  static void SetTwist(brSurface &s, brVector const &T, int cu, int cv, int plain);
  // Composite sides rewritten as one side per cubic segment: 1 when there were any.
  static int SplitBound(brBound const &b, brBound *out);
  static int SplitBounds(brArray<brBound> &bs);
  // The region the boundaries (outer first, then holes) cut out of the surface, as triangles
  // (or, on a plane with fan 0, polygons) made in the surface's parameter plane.
  brPolygon PolyBound(brArray<brBound> const &bounds, brSurface const *sf, int fan, int mode, int normals, int count,
                      double tol) override;
  brPolygon PolyBoundSet(brBound const *bound, brSurface const *sf, int fan, int mode, int normals, int count,
                         double tol) override;
  brArray<brBound> TPolyFaces(brArray<brBound> &bounds, brSurface const &sf) override;
  brBound TPolyA(brBound &bound, brSurface const &sf) override;
  brArray<brBound> TPolyBound(brArray<brBound> const &bounds, brSurface const &sf, int mode, int count,
                              double tol) override;
  brBound TPolyB(brBound const &bound, brSurface const &sf, int mode, int count, double tol) override;
  brPolygon PolyBoundOne(brBound const *bound, brSurface const *sf, int fan, int mode, int normals, int count,
                         double tol);
  brArray<brBound> PrmBounds(brArray<brBound> &bounds, brSurface const &sf);
  brBound PrmBound(brBound &bound, brSurface const &sf);
  brArray<brBound> PrmPolyBounds(brArray<brBound> const &bounds, brSurface const &sf, int mode, int count, double tol);
  brBound PrmPolyBound(brBound const &bound, brSurface const &sf, int mode, int count, double tol);
  // One parameter-space curve for the 3-D side running from sample a to sample b of B.
  static brCurve PrmSideCurve(brCurve const &side, brBound const &B, int a, int b, brSurface const &sf);
  // The boundaries sampled into the surface's (u, v) plane (straight sides between samples);
  // the samples' points and corner flags, and whether no side comes near the inner box.
  brArray<brBound> &SampleBound(brArray<brBound> &out, brArray<brBound> const &bounds, brSurface const &S, int flip,
                                int mode, int count, double tol, brArray<brVector> *points, brArray<int> *flags,
                                brBox const *inner, int *allClear);
  // A boundary sample onto the surface with start values from its neighbours: 0 when rejected.
  static int ProjSample(brSurface const &S, brVector const &X, brVector *foot, double *u, double *v, int i, int n,
                        double const *t, double const *us, double const *vs, double uE, double vE);
  // Seams and poles of the surface: pole corners doubled along the collapsed side (direction 1:
  // poles on sides 3 and 4, seam across sides 1 and 2; direction 3 the other way), seam runs
  // moved to the fitting copy of the seam. The points and flags lists follow the corners.
  static void UnwrapBound(brSurface const &S, int orient, int dir, int seam, brArray<brBound> &bounds,
                          brArray<brVector> *points, brArray<int> *flags);
  // Detours of the outer boundary off a border side of the square, within limit, made straight.
  static void MergeBorder(brSurface const &S, int orient, double limit, brBound &b, brArray<brVector> &points,
                          brArray<int> *flags);
  // The grid search: always answers.
  static int ProjByGrid(brSurface const &S, brVector const &X, brVector *foot, double *u, double *v);
  static int ProjSeg(brVector const &A, brVector const &B, brVector const &X, double limit, double *s, double *d2);
  static int ProjTri(brVector const &A, brVector const &B, brVector const &C, brVector const &X, double limit,
                     double *s, double *t, double *d2);

  // ---- the planar work shell of the triangulation (in the current model) ----
  void SetVxPos(brVertex *v, brVector const &p);
  static brEdge *FindEd(brVertex *a, brVertex *b);
  static int IsInCell(brVector const &p, brVector const *grid, int ll, int lr, int ur, int ul, int cols, int rows);
  static int SectorCls(brVector const &T, brVector const &A, brVector const &B, brVector const &N, double tol1,
                       double tol2);
  static brHalf *CornerHf(brVertex *v, brVertex *w, brFace *f, int relax);
  // Joins v and w inside one face: mode < 0 no crossing tests, 0 against the boundary edges,
  // 1 against the fixed edges (hole connections, recorded), 2 or more against every edge.
  brEdge *InsertEdge(brVertex *v, brVertex *w, brFace *f, int mode, int fix, int relax);
  static brVector LpAreaNrm(brLoop *l);
  void FixOutLp(brLoop *l1, brLoop *l2);
  void MovePtLps(brFace *f1, brFace *f2, brLoop *l1);
  // Marks the two faces of a split: 0 for a triangle, 1 while there is more to split; a
  // finished face's half-edges leave the index.
  void MarkFcs(brFace *f1, brFace *f2);
  static brBox LpBox(brLoop *l);
  static double NearSide(brLoop *l, brBox const &b);
  // A ring of the many-holes join: its distance to the outer loop's box and its loop id.
  struct LoopKey {
    double dist;
    int id;
    brLoop *lp;
  };
  // The join order of two rings: the nearer first, equal distances in ascending loop id.
  static bool CmpLoopDist(LoopKey const &a, LoopKey const &b);
  // The rings in join order: in ascending distance, each distance within tol of the one
  // before it takes the distance its run starts with, so such runs go by loop id.
  static void SortLoopDist(LoopKey *keys, int n, double tol);
  brVertex **CandVxs(brHalf *h, brLoop *const *loops, int nLoops, int skip, int mode, int *count, brKnot **weights);
  brVertex **SortCands(brVertex **cands, brKnot *weights, int count);
  // The same order's first *known entries (at least one, at most head), found without sorting
  // the rest: a run of equal weights cut off by head is left out, unless it is all there is.
  brVertex **SortCandsHead(brVertex **cands, brKnot *weights, int count, int head, int *known);
  void SplitFace(brFace *f);

  int TessFail = 0;
  double VScale = 1.0;
  double TessSize = 1.0;
  brArray<int> VxCell;
  brArray<brKnot> CandWt;
  brArray<brVertex *> CandVx;
  brArray<brEdge *> FixEds;

  brPolygon PolyFaceB(brArray<brBound> const &bounds, int mode, int a, int b, int c, int d, brSurface const *sf,
                      double tol) override;
  brPolygon PolyFace(brBound const &bound, int mode, int a, int b, int c, int d, brSurface const *sf,
                     double tol) override;
  brPolygon PolySurface(brArray<brBound> const &bounds, int mode, int div, int normals, int count,
                        double tol) override;
  brPolygon PolyFaceSf(brBound const &bound, int mode, int div, int normals, int count, double tol) override;
  brArray<brBound> PolyCurve(brArray<brBound> const &bounds, int mode) override;
  brArray<brBound> PolyBoundArr(brBound const &bound, int mode) override;
  brArray<brSurface> IntplBound(brArray<brBound> const &bounds, int mode) override;
  brArray<brSurface> PolyFaceArr(brBound const &bound, int mode) override;

protected:
  brSfData *ReadDatum(int type, int mode, char const *buf, int len, int *used) override;

private:
  // The face is the surface's own patch: its tessellation without the work shell (1).
  int NaturalPatch(brArray<brBound> const &bounds, brSurface const &S, int flip, int mode, int normals, int count,
                   double tol, brPolygon *out);
  static void Prepare(brArray<brBound> const &bounds, brSurface const &sf, brSurface *S, int *flip);
  brArray<int> SmpFirst;  // first sample of each sampled boundary
  brPolygon TriBound(brArray<brBound> const &bounds, brSurface const &sf, int flip, int fan, int mode, int normals,
                     int count, double tol);
  brShell *MakeLoops(brArray<brBound> const &sampled, int anyInside);
  void MakeGrid(brShell *s, int nu, int nv, brArray<brVector> const &prm, int const *inside, int allClear,
                int diag, brArray<brVertex *> &grid);
  void JoinLoops(brShell *s, int polygons);
  int *Cell(brVertex *v);
  void PlaceVx(brVertex *v, int src, int col, int row);
  // The work shell's edges by position, while its loops are joined and its faces split.
  struct EdIndex;
  EdIndex *EdIdx = nullptr;
  EdIndex *EdSpare = nullptr;  // the last index, emptied, its lists kept for the next face
  // outerOnly: the half-edges of the faces' outer loops only, the others going in by IndexHalf.
  void IndexEdges(brShell *s, int outerOnly = 0);
  void IndexHalf(brHalf *h);
  void DropEdIndex();
  // The loops a candidate search may take (null entries skipped), for the index.
  void PickLoops(brLoop *const *loops, int nLoops);
  void UnpickLoop(brLoop *l);
  // CandVxs's first candidate, found through the index; *sure 0 when only CandVxs can tell.
  brVertex *LightestCand(brHalf *h, brLoop *const *loops, int nLoops, int skip, int mode, int *sure);
  // The candidates of corner h tried in CandVxs's order until an edge to one of them goes in.
  brEdge *JoinCand(brHalf *h, brLoop *const *loops, int nLoops, int skip, int candMode, brFace *F, int insMode,
                   int relax);
};

#endif
