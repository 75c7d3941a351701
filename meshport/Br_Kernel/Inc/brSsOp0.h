// brSsOp0 and brSsOp1: the surface-set operations of both levels, with the generation, sewing
// and clean-up routines that other operations of the kernel call directly on the level-0 object.
#ifndef BR_SS_OP0_H
#define BR_SS_OP0_H

#include <unordered_map>
#include <vector>

#include "brGeomElem.h"
#include "brSsOp.h"

class brShell;
class brFace;
class brHalf;
class brVertex;
class brEdge;
class brLoop;
class brSparMat;
namespace brRound {
struct Rounded;
class Rounder;
class RunScope;
}  // namespace brRound

class brSsOp0 : public brSsOp {
public:
  brSsOp0() {}
  ~brSsOp0() override {}

  void WriteSS(brArray<brSfSet *> const &sets, char const *path, int a, int b) override;
  brArray<brSfSet *> ReadSS(char const *path, int *out1, int *out2) override;
  brArray<brSfSet *> GenSfSetIdx(brPolygon const &pg, double tol, int type,
                                 brArray<brPoint *> *points,
                                 brArray<brSurface *> *surfaces) override;
  brArray<brSfSet *> GenSfSetIdxAlt(brPolygon const &pg, double tol, int type, int flag,
                                    brArray<brSurface *> *surfaces) override;
  brArray<brSfSet *> GenSfSetBnd(brArray<brBound> const &bounds, brArray<int> const &holes,
                                 brArray<brSurface> const &given, double tol, int type, int second,
                                 brArray<brSurface *> *surfaces) override;
  int KillSS(brSfSet *ss) override;
  brSfSet *CopySS(brSfSet *ss) override;
  int NegSS(brSfSet *ss) override;
  int MoveSS(brSfSet *ss, brVector const *d) override;
  int RotSS(brSfSet *ss, brVector const *c, brVector const *axis, double angle) override;
  int ScaleSS(brSfSet *ss, brVector const *c, double factor) override;
  int MirrorSS(brSfSet *ss, brVector const *p, brVector const *n) override;
  int TransSS(brSfSet *ss, brMatrix const *m) override;
  brArray<brShell *> SewHalfPairs(brArray<brHalf *> const &a, brArray<brHalf *> const &b) override;
  brArray<brSfSet *> UniteSS(brArray<brSfSet *> const &sets, double tol, int second,
                             int reversed) override;

  void SetHfRndFact(brCurve *c, int side, brVector const *v) override;
  void SetVxRndFact(brPoint *p, double f) override;
  void SetEdRndFact(brCurve *c, double f) override;
  void SetShlRndFact(brSfSet *ss, double f, int single) override;
  brVector ClrHfRndFact(brCurve *c, int side, int *has) override;
  double ClrVxRndFact(brPoint *p, int *has) override;
  double ClrEdRndFact(brCurve *c, int *has) override;
  double ClrShlRndFact(brSfSet *ss, int *has, int *single) override;
  brVector GetHfRndFact(brCurve *c, int side, int *has) override;
  double GetVxRndFact(brPoint *p, int *has) override;
  double GetEdRndFact(brCurve *c, int *has) override;
  double GetShlRndFact(brSfSet *ss, int *has, int *single) override;
  brPoint *GetVxRndList(brPoint *p) override;
  brSfSet *GetShlRndList(brSfSet *ss) override;

  // ---- face edits ----
  brArray<brSurface *> RemeshFaceSS(brSurface *s) override;
  brArray<brSurface *> BridgeFacesSS(brSurface *s1, brSurface *s2, brPoint *p1,
                                     brPoint *p2) override;
  brArray<brSurface *> CutFacesSS(brArray<brSurface *> const &surfaces) override;
  int HoleFaceSS(brSurface *s, brArray<brSurface *> const &holes) override;
  brArray<brSurface *> FillHoleSS(brSurface *s) override;
  brArray<brSurface *> MkFcSfSS(brArray<brCurve *> const &curves) override;
  brArray<brCurve *> OpenHolesSS(brArray<brSurface *> const &surfaces) override;
  // The half-edges of two loops with equal corner counts that a bridge joins: those at the
  // given vertices, else l1's first and the l2 half-edge nearest to it walking back.
  void MatchLoops(brLoop *l1, brLoop *l2, brVertex *va, brVertex *vb, brHalf **h1, brHalf **h2);
  // The summed distances of the corners of a's loop forward and b's loop backward.
  double LoopDist(brHalf *a, brHalf *b);
  // The faces cut out of their shells with the new openings closed; the rest of the source
  // shells goes. The surfaces of the closed openings.
  brArray<brSurface *> CutFaceShells(brArray<brSurface *> const &surfaces);

  // ---- edge edits ----
  brCurve *InsertEdgeSS(brSurface *s, brPoint *p1, brPoint *p2, int shape) override;
  brSurface *RemoveEdgeSS(brCurve *c, brPoint **end1, brPoint **end2) override;
  brPoint *SplitEdgeSS(brCurve *c, brPoint const &at, int shape) override;
  brCurve *JoinEdgeSS(brPoint *p, brPoint *removed, int shape) override;

  // ---- control-mesh sets from polygon sets and back ----
  void PolyToCtrlSet(brSfSet *ss) override;
  void FindCtrlCreases(brSfSet *ss, double tol) override;
  void ClrCtrlFacts(brSfSet *ss) override;
  void CtrlToPolySet(brSfSet *ss) override;
  void LinkPolySet(brSfSet *poly, brSfSet *ctrl) override;
  void UnlinkPolySet(brSfSet *poly) override;
  brArray<brSurface *> UpdateCtrlSet(brSfSet *poly) override;

  // ---- forwarded to the advanced set ----
  brSfSet *SfSetByVec(brCvSeq *cs, brVector const &v, int caps, brSurface **top,
                      brSurface **bottom) override;
  brSfSet *SfSetByAngle(brCvSeq *cs, brVector const &p, brVector const &d, double angle, int steps,
                        int caps, int chords, brSurface **top, brSurface **bottom) override;
  brSfSet *SweepSS(brCvSeq *profile, brCvSeq *path, brPoint *start, int caps, brSurface **top,
                   brSurface **bottom) override;
  brSfSet *SweepSSVec(brCvSeq *profile, brVector const &u, brVector const &q, brVector const &n,
                      int caps, brSurface **top, brSurface **bottom) override;
  brSurface *SfSetByVecSf(brSurface *s, brVector const &v) override;
  brSurface *SfSetByAngleSf(brSurface *s, brVector const &p, brVector const &d, double angle,
                            int steps, int chords) override;
  brArray<brSfSet *> PolyToCtrlMesh(brArray<brSfSet *> const &sets, unsigned int flags,
                                    double ratio, double angle) override;
  brArray<brSfSet *> Simplify(brArray<brSfSet *> &result, brSfSet *ss, int kind,
                              double tol) override;
  brArray<brPoint *> CtrlMeshVtx(brPoint *p) override;

  // ---- moves, neighbourhoods and frames ----
  void RndMovePntA(brPoint *p, brVector const &d, int keep) override;
  void RndMovePntB(brPoint *p, brVector const &c, brVector const &a, double angle,
                   int keep) override;
  void RndMovePntC(brPoint *p, brVector const &c, double k, int keep) override;
  void RndMovePntD(brPoint *p, brMatrix const &m, int keep) override;
  brArray<brSurface *> SfsOfVxPair(brPoint *a, brPoint *b) override;
  brArray<brSurface *> SfsOfVxs(brArray<brPoint *> const &pts) override;
  brArray<brSurface *> SfsOfCvs(brArray<brCurve *> const &cvs) override;
  brArray<brCurve *> CvsOfVxPair(brPoint *a, brPoint *b) override;
  brArray<brCurve *> CvsOfVxs(brArray<brPoint *> const &pts) override;
  brArray<brCurve *> CvsOfSfs(brArray<brSurface *> const &sfs) override;
  brArray<brPoint *> PtsOfCvs(brArray<brCurve *> const &cvs) override;
  brArray<brPoint *> PtsOfSfs(brArray<brSurface *> const &sfs) override;
  brPoint *VxFrame(brPoint *p, brMatrix *frame) override;
  brArray<brCurve *> CvsFrame(brArray<brCurve *> &cvs, brMatrix *frame) override;
  brArray<brSurface *> SfsFrame(brArray<brSurface *> &sfs, brMatrix *frame) override;
  // The curves of the edges leaving v as cubic Beziers in the edges' directions (none for a
  // polygon set or polyline sequence, empty entries without keep); the edges become straight.
  brArray<brCurve> DetachVtxCurves(brVertex *v, int keep);
  static brMatrix FrameAt(brVector const &o, brVector const &z);

  // ---- generation ----
  // One shell per face of the mesh (a face and the surfaceless outer face); values gets a point
  // per input point, faces the face built for each input face (null for none).
  brArray<brShell *> BuildFaceShells(brPolygon const &pg, double tol, int type, bool pointsGiven,
                                     std::vector<brPoint> &values, std::vector<brFace *> &faces);
  brArray<brShell *> BuildBoundShells(brArray<brBound> const &bounds, brArray<int> const &holes,
                                      brArray<brSurface> const &given, double tol, int type,
                                      std::vector<brFace *> &faces);
  brArray<brSfSet *> GenSfSetFaces(brArray<brSurface *> const &surfaces, int mode) override;
  // Cuts the faces out of their shells along the borders of their connected groups (turn: each
  // border chain taken the other way; attr: an integer attribute that marks the faces cut out).
  brArray<brShell *> SeparateFaces(brArray<brFace *> const &faces, int mode, int turn,
                                   char const *attr);
  // A second edge beside each half-edge of the chain whose outer face has a surface, the two
  // sides split apart; the new half-edges, null where nothing was cut.
  brArray<brHalf *> CutAlongChain(brArray<brHalf *> const &chain, char const *attr);

  // ---- sewing ----
  // Joins the shells along coincident boundary edges. pass 0 pairs edges as they are, pass 1
  // splits boundary edges at T-junctions first; topo pairs by shared point data, attr (when
  // given) by the named half-edge attribute, else by coincident curves.
  brArray<brShell *> SewShells(brArray<brShell *> const &shells, double tol, int pass, int topo,
                               int reversed, char const *attr, int *reversedOut,
                               int *ambiguousOut);
  brArray<brShell *> JoinPairs(brArray<brHalf *> const &a, brArray<brHalf *> const &b,
                               brArray<int> const *words, double tol, char const *attr,
                               int reversedJoined, brArray<int> const *shellIds);
  // The point where the tangent planes of the faces around two vertices meet: 1 with the point,
  // 0 when there is none within tol of both.
  int TangentPlanePos(brVertex *a, brVertex *b, double tol, char const *attr, brVector *out);
  // The normal of h's face at h's start vertex; plane tells whether the face's surface is a plane.
  brVector VertexNormal(brHalf *h, int *plane);
  // The sweep's order of boundary edges: the key is x + y + z of both ends; by key, then by id.
  static double EdgeSortKey(brVector const &start, brVector const &end);
  static bool CompareEdges(double keyA, int idA, double keyB, int idB);
  // Whether the boundary loops of h1 and h2 lie in different shells and coincide vertex by
  // vertex (same: the two run the same way).
  static bool LoopsCoincide(brHalf *h1, brHalf *h2, bool same);
  // The common position of a's start vertex and the vertex where b ends, how the two are
  // joined (case 0 to 3) and, in the attribute mode, the crease direction there.
  struct MergedPos {
    brVector pos;
    int kase = 0;
    brVector crease;
  };
  MergedPos MergedVertexPos(brHalf *a, brHalf *b, char const *attr, double tol);

  // ---- clean-up ----
  int KillEdgeChecked(brHalf *a, brHalf *b, brHalf **out1, brHalf **out2);
  int KillBareEdges(brShell *s);
  brArray<brShell *> KillShortEdges(brShell *s, double tol, int openingsOnly);
  int SplitVertex(brVertex *v, brArray<brShell *> &shells);
  brArray<brShell *> KillDegenFaces(brShell *s, double tol, int extra);
  brArray<brShell *> JoinEdges(brShell *s, double tol);
  brArray<brShell *> MergeFaces(brShell *s);

  // ---- pairing of rounded sets ----
  void MarkRndVtx(brVertex *v);
  // A vertex walk: mode 1 the shell's change list (head in "S!RndLst", links in "V!RndLst"),
  // any other mode the shell's vertex list. Null ends the walk.
  static brVertex *FirstRndVtx(brShell *s, int mode);
  static brVertex *NextRndVtx(brVertex *v, int mode);
  brShell *PairedShl(brShell *s);
  brVertex *PairedVtx(brVertex *v);
  brVector GetHfFact(brHalf *h, int *found);
  void SetHfFact(brHalf *h, brVector const *v);
  brVector ClrHfFact(brHalf *h, int *found);

  // ---- rounded vertex positions and edge tangents ----
  // The crease flag and the weight of each outgoing half-edge in rotation order, and whether v
  // is a corner; the result is the number of creases.
  int VtxRndWeights(brVertex *v, int *corner, brArray<int> *crease, brArray<double> *weight);
  // The rounded position into *position. With both point arrays given they receive the corner
  // and edge points and the result is empty; otherwise the result is the tangent of each
  // outgoing half-edge. The creases and weights are those of VtxRndWeights.
  brArray<brVector> VtxRndPoints(brVertex *v, int k, int corner, brArray<int> const *crease,
                                 brArray<double> const *weight, brVector *position,
                                 brArray<brVector> *cornerPts, brArray<brVector> *edgePts);
  // The frame in which half-edge i's factor displaces its edge point; false when there is none.
  static bool HfRndFrame(brVector const &D, brVector const &N, brVector const &Na, brVector const &Nb,
                         brArray<brVector> const &cornerPts, brArray<brVector> const &edgePts, int i,
                         brVector *A, brVector *B, brVector *C);
  // The factor by which a half-edge's tangent is scaled at a vertex of n edges.
  static double TangentScale(brHalf *h, int n);
  // The normal of the corner polygon and, at two edges, the normals of the two loops.
  static void RndNormals(brVertex *v, brArray<brVector> const &cornerPts, brVector *N, brVector *Na,
                         brVector *Nb);

  // ---- steps of the rounding between polygon and control-mesh sets ----
  void LinkShls(brShell *S, brShell *T);
  void UnlinkShls(brShell *S, brShell *T);
  // The centres of the loops the rounding run r reads, taken before anything moves; they are
  // kept in the run's work data, not on the loops. Mode 0: every loop of the shell; the result
  // is empty. Mode 1: the change list is first widened by the ring of faces around each listed
  // vertex, then the loops around the listed vertices; the result is the surfaces of the
  // partner's faces beside the changed vertices, each once.
  brArray<brSurface *> SetLoopCenters(brShell *s, int mode, brRound::Rounder &r);
  // Rounded positions and tangents of the listed polygon vertices onto their partners.
  void ApplyToPartner(brShell *S, brShell *T, std::vector<brVertex *> const &listed,
                      std::vector<brVertex *> const &partners, brRound::Rounded &rd);
  // Both change lists emptied: the shells' heads end, every listed vertex unlinked.
  void ClrRndLists(brShell *S, brShell *T, std::vector<brVertex *> const &listed,
                   std::vector<brVertex *> const &partners);
  static brVector EdStartTangent(brCurve const &c);
  // Every half-edge's tangent of its edge's curve into "H%RndVec".
  static void StoreEdTangents(brShell *s);
  // The polygon positions whose rounding gives the present ones, one coordinate per array.
  void InverseRound(brShell *s, std::vector<brVertex *> const &vs, std::vector<double> sol[3]);
  static void RndRow(brVertex *V, int k, int corner, brArray<int> const &crease,
                     brArray<double> const &weight, brSparMat &M, int i,
                     std::unordered_map<brVertex *, int> const &idx);
  // Half-edge factors from the tangents in "H%RndVec", taken off wherever a frame is found.
  void FitHfFacts(brShell *s, std::vector<brVertex *> const &vs);

private:
  // The loop centres of the rounding run under way; without one they are taken as they are.
  brRound::Rounder *m_round = nullptr;
  friend class brRound::RunScope;
};

class brSsOp1 : public brSsOp0 {
public:
  brSsOp1() {}
  ~brSsOp1() override {}

  brSurface *ApxSSA(brArray<brSurface *> const &faces, double tol, int arcLength) override;
  brCurve *ApxSSB(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) override;
  int ApxSSC(brSurface *s, double tol, int arcLength, int quadFirst, int boundaryFit) override;
  int ApxSSD(brCurve *c, double tol, int arcLength) override;
  brArray<brSfSet *> ApxSSE(brArray<brSfSet *> const &sets, int flags, double uniteTol,
                            double apxTol) override;
  void ApxSSF(brSfSet *ss, int kind, double tol) override;
};

// The element checks that operations run on the surfaces, curves and points they are handed.
class brRndOp0 {
public:
  static int CheckSurfaceSet(brSurface *s, int mode);
  static int CheckCurveSet(brCurve *c, int ssMode, int csMode);
  static int CheckPointSet(brPoint *p, int ssMode, int csMode);
};

#endif
