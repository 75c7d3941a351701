// brAdvOp0 and brAdvOp1: the advanced sets of the two levels. The operations whose modules are
// not part of this kernel keep the base's brErrNoModule.
#ifndef BR_ADV_OP0_H
#define BR_ADV_OP0_H

#include <vector>

#include "brAdvOp.h"
#include "brBox.h"
#include "brEdSeq.h"
#include "brPtr.h"
#include "brGeomElem.h"

class brAtData;
class brShell;
class brFace;
class brLoop;
class brHalf;
class brEdge;
class brVertex;

class brAdvOp0 : public brAdvOp {
public:
  brAdvOp0() {}
  ~brAdvOp0() override {}

  // ---- polygon sets prepared as control meshes ----
  brArray<brSfSet *> PolyToCtrlMesh(brArray<brSfSet *> const &sets, unsigned int flags,
                                    double ratio, double angle) override;
  brArray<brPoint *> CtrlMeshVtx(brPoint *p) override;
  // The clean-up after the decimation: loop edges, doubled edges, bare and inner edges go.
  brArray<brSfSet *> CleanCtrlSet(brSfSet *ss);

  // ---- surface sets by extrusion, revolution and sweep ----
  brSfSet *SfSetByVec(brCvSeq *cs, brVector const &v, int caps, brSurface **top,
                      brSurface **bottom) override;
  brSfSet *SfSetByAngle(brCvSeq *cs, brVector const &p, brVector const &d, double angle,
                        int steps, int caps, int chords, brSurface **top,
                        brSurface **bottom) override;
  brSfSet *SweepSS(brCvSeq *profile, brCvSeq *path, brPoint *start, int caps, brSurface **top,
                   brSurface **bottom) override;
  brSfSet *SweepSSVec(brCvSeq *profile, brVector const &u, brVector const &q, brVector const &n,
                      int caps, brSurface **top, brSurface **bottom) override;
  brSurface *SfSetByVecSf(brSurface *s, brVector const &v) override;
  brSurface *SfSetByAngleSf(brSurface *s, brVector const &p, brVector const &d, double angle,
                            int steps, int chords) override;

  // ---- level-0 simplification ----
  brArray<brCvSeq *> CvSeqAdvOp(brArray<brCvSeq *> &result, brCvSeq *cs, int mode,
                                double tol) override;
  brArray<brSfSet *> Simplify(brArray<brSfSet *> &result, brSfSet *ss, int mode,
                              double tol) override;

  // A loop's run of half-edges: open from start to end (the half-edge at the far free end),
  // or closed (start and end the loop's first half-edge).
  struct Chain {
    brHalf *start = nullptr;
    brHalf *end = nullptr;
    bool closed = false;
  };
  static Chain LoopChain(brLoop *l);
  // The half-edges of the chain in order: open, start up to and with end (whose start is the
  // last chain vertex); closed, every half-edge from the one after the loop's first.
  static std::vector<brHalf *> ChainHalves(Chain const &c);

  // Where one step puts a chain vertex and a chain edge's curve.
  class Mover {
  public:
    virtual ~Mover() {}
    // The moved position of p; a failure throws.
    virtual brVector Point(brVector const &p) const = 0;
    // The moved copy of a curve with data.
    virtual brCurve Curve(brCurve const &c) const = 0;
    // The rail's curve from p to q (an empty curve: straight).
    virtual brCurve Rail(brVector const &, brVector const &) const { return brCurve(); }
    // An open chain's end vertex that stays where it is gets no rail.
    virtual bool SkipsStill() const { return false; }
  };
  // One step of a chain: rails, top edges and side faces; the chain becomes the top chain.
  static void StepChain(Chain &c, brLoop *l, Mover const &mv);
  // One sweep step: the direction u and the target plane through q with normal n.
  struct SweepStep;

  // Full-turn closing of a loop onto itself and of two loops onto each other.
  static void CloseTurnLoop(brLoop *l);
  static void JoinTurnLoops(brLoop *l1, brLoop *l2);

  // Projection of p along u onto the plane (q, n); false when u lies in the plane.
  static bool ProjOnPlane(brVector const &p, brVector const &u, brVector const &q,
                          brVector const &n, brVector *out);
  // The four control points of an edge curve as a cubic (lines in their cubic form); false for
  // another curve with fewer than four.
  static bool CubicPoints(brCurve const &c, brVector out[4]);

protected:
  // The shell of a curve sequence of the current model; brErrInvCvSeq otherwise.
  static brShell *SeqShell(brCvSeq *cs, char const *src, int line);
  // The faces' checks of the prologue, run before anything changes; faces[0] moves.
  struct Profile {
    brShell *shell = nullptr;
    brFace *moving = nullptr;
    brFace *staying = nullptr;
    std::vector<Chain> chains;  // one per loop of the moving face
  };
  static Profile CheckProfile(brShell *s, brVector const &dir, brVector const *axisPnt);
  // Extrudes every chain of the face once by v.
  static void ExtrudeLoops(brFace *f, std::vector<Chain> &chains, brVector const &v);
  // Extrudes the chain of loop l once by v.
  static void ExtrudeChain(Chain &c, brLoop *l, brVector const &v);
  // One sweep step of every chain of the moving face.
  static void SweepLoops(Profile &pr, SweepStep const &st);
  // One sweep step of the chain of loop l: along the step's direction onto its plane.
  static void SweepChain(Chain &c, brLoop *l, SweepStep const &st);
  // The sweep steps of a path walk, one after the other.
  static void SweepPath(Profile &pr, std::vector<SweepStep> const &steps);
  // The given vertices and edge curves projected along the step's direction onto its plane.
  static void MoveChainToPlane(std::vector<brVertex *> const &vs, std::vector<brEdge *> const &es,
                               SweepStep const &st);
  // Every edge of the profile on the plane through a with normal t.
  static bool IsProfileOnPlane(brShell *s, brVector const &a, brVector const &t);
  // Polyline sequences become polygon sets, Bezier sequences control-mesh sets.
  static void ConvertProfile(brShell *s);
  // Caps on both faces; top is the moving face's surface.
  static void MakeCaps(Profile const &pr, brSurface **top, brSurface **bottom);
  // Every face without a surface gets one (after a full turn or a closed path).
  static void FillBareFaces(brShell *s);
  // A cap check before anything changes: a planar profile's face gets its plane.
  static void PreCheckCaps(Profile const &pr, int caps, char const *src, int line);
  // Revolves every chain of the face steps times.
  static void RevolveLoops(brFace *f, std::vector<Chain> &chains, brVector const &p,
                           brVector const &d, double angle, int steps, bool arcs);
  // Rotates a chain steps times.
  static void RevolveChain(Chain &c, brLoop *l, Mover const &rot, int steps);
};

class brAdvOp1 : public brAdvOp0 {
public:
  brAdvOp1() {}
  ~brAdvOp1() override {}

  brArray<brSfSet *> Simplify(brArray<brSfSet *> &result, brSfSet *ss, int kind,
                              double tol) override;

  brArray<brShell *> SimpHoleIslands(brShell *s, double tol);
  brArray<brShell *> SimpSmallShell(brShell *s, double tol);
  brArray<brShell *> SimpPrimitive(brShell *s, double tol);
  brArray<brShell *> SimpNarrowFaces(brShell *s, double tol);

  // Narrow-face test: with a mark name the marked mode; otherwise the long sides A and B and the
  // bend value W of a narrow face.
  static bool NarrowFace(brFace *f, char const *mark, double tol, brHalf **a, brHalf **b, double *w);
  static double FaceBend(brFace *f);
  static bool CollapseNeighbour(brFace *f, char const *name, double tol, brVertex **outVx);

  static bool IsFlatSmall(brLoop *l, double tol);
  // Fits of a shell to its box: the largest and mean misfit, false when it does not fit.
  static bool FitBox(brShell *s, brBox const &b, double tol, double *maxMis, double *meanMis);
  static bool FitCylinder(brShell *s, brBox const &b, double tol, int axis, double *maxMis,
                          double *meanMis);
  struct CylFrameData {
    brVector base, axis, c1, c2;
    double length = 0.0, radius = 0.0, roundness = 0.0;
  };
  static CylFrameData CylFrame(brBox const &b, int axis);
  static brShell *MakeBoxShell(brBox const &b, int type);
  static brShell *MakeCylShell(brBox const &b, int axis, int type);

  // ---- approximation: the curve and surface cores ----
  // A composite curve replaced by a straight line, a composite arc (arc test) or a composite
  // curve through fewer of its own knots, within t; keep lists knot indices every candidate
  // passes through. An empty curve when nothing within t is found.
  static brCurve ApxCurve(brCurve const &c, double t, int arcLen, brArray<int> *keep, int arcTest);
  // 1 when the candidate k may stand for the given curve g within t. flags (one per knot of g:
  // which knots k passes through) and cache (one per segment of g: spans matched before) are
  // used only when both are given.
  static int SameCurve(brCurve const &g, brCurve const &k, double t, int allQuarters,
                       brArray<int> *flags, brArray<int> *cache);
  // The straight line through the first and last knot point when every knot lies on it and
  // every knot derivative runs along it within tol; else an empty curve.
  static brCurve ApxLine(brArray<double> const &prms, brArray<brVector> const &pts,
                         brArray<brVector> const &ders, double tol);
  // A composite arc of fewer than n segments, else an empty curve.
  static brCurve RebuildArc(brVector const &centre, brVector const &dir, brVector const &axis,
                            double radius, double angle, double t, int n);
  // Coarse-to-fine order of the inner knots of n segments: (priority, knot index) pairs in knot
  // order; *level gets the first level h with 2^h not below n (1 for n below 3).
  static std::vector<std::pair<double, int>> KnotOrder(int n, int *level);
  // Sorts priority entries ascending by value (equal within the parameter tolerance: by index).
  static void SortKnotOrder(std::vector<std::pair<double, int>> &list);

  // A composite surface replaced by a plane rectangle (plane flag), a rebuilt surface of
  // revolution (revolution flag) or a composite surface through fewer of its own knots;
  // an empty surface when nothing within t is found.
  static brSurface ApxSurface(brSurface const &s, double t, int arcLen, int allSides, int plane,
                              brArray<int> *keepU, brArray<int> *keepV,
                              brArray<brVector> *keepPts, int revolve);
  // 1 when the candidate k may stand for the given surface g within t. The active flags of both
  // directions and the matched-patch cache are used only when all three are given.
  static int SameSurface(brSurface const &g, brSurface const &k, double t, int allSides,
                         brArray<int> *uFlags = nullptr, brArray<int> *vFlags = nullptr,
                         brArray<int> *cache = nullptr);
  // A single-patch rectangle when the knot grid lies in one plane within t; else empty.
  static brSurface ApxPlane(brSurface const &s, brArray<double> const &u,
                            brArray<double> const &v, brArray<brVector> const &pts,
                            brArray<brVector> const &du, brArray<brVector> const &dv,
                            brArray<brVector> const &duv, double t);
  // Snaps grid sides that collapse to a point within min(t, 0.1) onto an exact pole (a point
  // to keep nearby when there is one); edits the grids in place; 1 when a side was snapped.
  // Row midpoints: nu per row at k nu + l; column midpoints: nu + 1 per span at k (nu + 1) + l.
  static int SnapDegenSides(brArray<double> const &u, brArray<double> const &v,
                            brArray<brVector> &pts, brArray<brVector> &du, brArray<brVector> &dv,
                            brArray<brVector> &uMid, brArray<brVector> &vMid, double t,
                            brArray<brVector> const *keepPts);
  // A composite surface of revolution of the profile about the axis; returned only when it has
  // fewer than count knot spans in the first direction, else an empty surface.
  static brSurface RebuildRevolve(brCurve const &profile, brVector const &axisPnt,
                                  brVector const &axisDir, double angle, int code, double t,
                                  int count);

  // ---- approximation: support routines, edges, boundary fits, face grids ----

  // Tolerance limits: t kept below the size of a face, and below the distance from a half-edge's
  // edge to the other half-edges of its face.
  static double FaceTol(brFace *f, double t);
  static double HalfEdgeTol(brHalf *h, double t);
  // The single border loop of the faces of the surfaces (empty when they are not one connected
  // group with one border).
  static brArray<brHalf *> GridLoop(brArray<brSurface *> const &surfaces);
  // 1 when the loop bounds a rectangular grid of four-sided faces; its rows and columns then.
  static int GridRows(brArray<brHalf *> const &loop, brArray<brEdSeq> *rows,
                      brArray<brEdSeq> *cols);
  // The curves' edges as one ordered chain of half-edges, or empty.
  static brArray<brHalf *> ChainHalfEdges(brArray<brCurve *> const &curves);
  // 1 when every joint of the sequence is tangent-continuous at t.
  static int IsSeqWithinTol(brArray<brHalf *> const &seq, double t);
  // A boundary side curve with its data rounded to six significant digits.
  static brCurve SideCurve(brCurve const &c);
  static double Sig6(double x);
  static brVector SigVec6(brVector const &v);

  // A composite surface cut to the patches its face's boundary covers (or rebuilt over the
  // angle range the face uses); an empty surface when the boundary is unusable.
  static brSurface FitSurfaceToBound(brSurface *s, brBound *b, double tol, int fit,
                                     int allowRevolve);

  // Strips of four-sided faces. A row holds one base half-edge per face.
  static int IsQuadFace(brFace *f);
  static int CanContinueRow(brHalf *s, int direction, brPtr<brAtData> const &mark);
  static int CollectRow(brArray<brHalf *> &row, brHalf *h, brPtr<brAtData> const &mark,
                        int position);
  static int IsSmoothRow(brArray<brHalf *> const &row, int tangents);
  static brArray<brSurface *> CollectFaceGrid(brFace *f, brPtr<brAtData> const &mark, int pass);

  // Edge curves: one edge lightened, a smooth open chain merged into one edge, and the chain
  // through an edge collected under the visit mark.
  static int ApxEdgeCurve(brCurve *curve, double tol, int arcLength);
  static brCurve *ApxEdgeChain(brArray<brCurve *> const &curves, double tol,
                               unsigned arcLength);
  static brArray<brCurve *> CollectEdgeChain(brEdge *edge, brPtr<brAtData> const &mark);

  // ---- approximation: faces, grid merges, strips, and the operations ----
  // The corners of a face loop walked from its first half-edge: where each lies (segments met
  // before it), the unit end tangent arriving and the unit start tangent leaving, the segment
  // total and the closed edge curves met. 0 when the walk ends early: a composite edge of
  // several segments while composites are not admitted, a joint whose class differs between the
  // curves' own tolerances and the second tolerance, or a fifth corner.
  struct LoopCorners {
    int count = 0;
    int index[4] = {0, 0, 0, 0};
    brVector end[4], start[4];
    int segments = 0;
    int closed = 0;
  };
  static int WalkLoopCorners(brLoop *l, int composites, LoopCorners *out);
  // A four-cornered face whose boundary interpolates its composite surface within tol loses the
  // surface (1); lenient admits composite edges. 0 leaves the face as it was.
  static int ApxQuadFace(brSurface *s, double tol, int lenient);
  // The face's composite surface replaced by one of fewer patches fitted to its boundary (1);
  // 0 leaves the face as it was.
  static int ApxFaceSurface(brSurface *s, double tol, int arcLength, int fit);
  // A rectangular grid of four-sided faces merged into one face with one fitted surface; the
  // merged face's surface element, or null with nothing changed.
  static brSurface *ApxFaceGrid(brArray<brSurface *> const &surfaces, double tol, int arcLength);
  // The parameters of a merged side's curve at its break vertices: each position looked up
  // among the control points at the curve's knots. 0 when one matches none.
  static int SideBreakParams(brCurve const &side, brArray<brVector> const &pts,
                             brArray<double> *prms);
  // A composite strip surface re-divided at the vertices of its face: the shell to continue
  // with, or null when the face was not changed. The plan: per side of b whether it now runs
  // along the strip's border, per patch whether it stays with the rest of the face; s may be
  // replaced by an approximation of itself.
  static brShell *SplitStripFace(brSurface *s, double tol);
  static int PlanStripSplit(brSurface *s, brBound *b, double tol, brArray<int> *sides,
                            brArray<int> *cells);

  // The shell drivers of the approximation kinds: each element on its own (0), chains and grids
  // merged first (1), strips re-divided (2). The shell to continue with, alone in the list.
  static brArray<brShell *> ApxShellEach(brShell *s, double tol);
  static brArray<brShell *> ApxShellMerge(brShell *s, double tol);
  static brArray<brShell *> ApxShellSplit(brShell *s, double tol);

  brSurface *ApxA(brArray<brSurface *> const &faces, double tol, int arcLength) override;
  brCurve *ApxB(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) override;
  int ApxC(brSurface *s, double tol, int arcLength, int quadFirst, int boundaryFit) override;
  int ApxD(brCurve *c, double tol, int arcLength) override;
  brArray<brCvSeq *> ApxCS(brArray<brCvSeq *> const &seqs, int flags, double uniteTol,
                           double apxTol) override;
  void ApxE(brGmElem *elem, int kind, double tol) override;
  brArray<brSfSet *> ApxSfSet(brArray<brSfSet *> const &sets, int flags, double uniteTol,
                              double apxTol) override;
  void ApxF(brSfSet *ss, int kind, double tol) override;

private:
  // Work list of the level-1 operations; empty when made.
  brArray<int> m_work;
};

#endif
