// brAdvOp0 and brAdvOp1: the advanced sets of the two levels. The operations whose modules are
// not part of this kernel keep the base's brErrNoModule.
#ifndef BR_ADV_OP0_H
#define BR_ADV_OP0_H

#include <vector>

#include "brAdvOp.h"
#include "brBox.h"
#include "brGeomElem.h"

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
  // One step of every chain of the moving face.
  static void StepLoops(Profile &pr, Mover const &mv);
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

  // ---- approximation: support routines, edges, boundary fits, face grids ----

  // ---- approximation: faces, grid merges, strips, and the operations ----

private:
  // Work list of the level-1 operations; empty when made.
  brArray<int> m_work;
};

#endif
