// brSsOp: the surface-set operation set of the world's surface-set cell. The bodies here answer
// brErrNoModule; brSsOp0 implements them.
#ifndef BR_SS_OP_H
#define BR_SS_OP_H

#include <cstdint>

#include "brArray.h"
#include "brError.h"
#include "brVector.h"

// Dispatches operations on surface sets through virtual methods, so a caller holding a brSsOp
// pointer or reference gets whatever the object behind it overrides. A body that is not overridden
// ends in NoModule, which throws before any argument is used, so sets, files and out parameters
// stay as they were. The class has no data members: what an operation works on comes in through
// its arguments, and the bodies here ask for no order of calls. The element types are only
// declared, which is enough because they appear solely behind pointers, references and array
// references; brVector is returned by value and therefore needs its header.
class brSfSet;
class brShell;
class brHalf;
class brSurface;
class brCurve;
class brPoint;
class brPolygon;
class brBound;
class brMatrix;
class brCvSeq;
class brGmElem;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// The methods are not pure, so the class can be instantiated, and a derived class that leaves one
// out still compiles and throws only when that method is called. An override must repeat the
// parameter list exactly; with a differing type it becomes a separate function, and calls through
// the base still reach the throwing body.
class brSsOp {
public:
  // Has to be written out, because the declared copy constructor stops the compiler from supplying
  // a default one.
  brSsOp() {}
  // There is nothing to copy in the base. The new object gets its own dynamic type, so copying a
  // derived object into a plain brSsOp yields one whose methods throw.
  brSsOp(brSsOp const &) {}
  // Leaves the target as it is: assigning through base references does not change which overrides
  // it runs.
  brSsOp &operator=(brSsOp const &) { return *this; }
  // Virtual, so that deleting a derived object through a brSsOp pointer runs the derived
  // destructor too.
  virtual ~brSsOp() {}

  // ---- whole shells ----
  virtual void WriteSS(brArray<brSfSet *> const &sets, char const *path, int a, int b) {
    NoModule(20);
  }
  virtual brArray<brSfSet *> ReadSS(char const *path, int *out1, int *out2) {
    // The comma expression gives the return statement its type: NoModule is void and throws, so
    // the empty array to its right is never built. The same form serves the other methods that
    // return a value; in KillSS, for example, NoModule(25) throws and the 0 is not reached.
    return NoModule(21), brArray<brSfSet *>();
  }
  // Surface-set shells from the faces of an indexed mesh, sewn. points: an out list per input
  // point, null (no list, a final T-junction pass) or brNoPoints (no list, no final pass).
  virtual brArray<brSfSet *> GenSfSetIdx(brPolygon const &pg, double tol, int type,
                                         brArray<brPoint *> *points,
                                         brArray<brSurface *> *surfaces) {
    // An override has to compare points with brNoPoints before using it: that value is not null,
    // yet no array stands behind it, so a null test alone would let it through.
    return NoModule(22), brArray<brSfSet *>();
  }
  virtual brArray<brSfSet *> GenSfSetIdxAlt(brPolygon const &pg, double tol, int type, int flag,
                                            brArray<brSurface *> *surfaces) {
    return NoModule(23), brArray<brSfSet *>();
  }
  // Surface-set shells from n-sided boundaries; holes[i] < 0 marks an outer boundary, else the
  // boundary whose face boundary i is a hole of.
  virtual brArray<brSfSet *> GenSfSetBnd(brArray<brBound> const &bounds, brArray<int> const &holes,
                                         brArray<brSurface> const &given, double tol, int type,
                                         int second, brArray<brSurface *> *surfaces) {
    // bounds and holes run in parallel. With holes = {-1, 0, 0}, boundary 0 is an outer one and
    // boundaries 1 and 2 are holes in its face.
    return NoModule(24), brArray<brSfSet *>();
  }
  // The faces of the surfaces cut out of their shells; mode goes to the face-set walks.
  virtual brArray<brSfSet *> GenSfSetFaces(brArray<brSurface *> const &surfaces, int mode) {
    return NoModule(35), brArray<brSfSet *>();
  }
  virtual int KillSS(brSfSet *ss) { return NoModule(25), 0; }
  virtual brSfSet *CopySS(brSfSet *ss) { return NoModule(26), nullptr; }
  virtual int NegSS(brSfSet *ss) { return NoModule(27), 0; }
  // This and the transforms down to TransSS take vectors and matrix by pointer, whereas the sweeps
  // and vertex moves further down take references.
  virtual int MoveSS(brSfSet *ss, brVector const *d) { return NoModule(28), 0; }
  virtual int RotSS(brSfSet *ss, brVector const *c, brVector const *axis, double angle) {
    return NoModule(29), 0;
  }
  virtual int ScaleSS(brSfSet *ss, brVector const *c, double factor) { return NoModule(30), 0; }
  virtual int MirrorSS(brSfSet *ss, brVector const *p, brVector const *n) {
    return NoModule(31), 0;
  }
  virtual int TransSS(brSfSet *ss, brMatrix const *m) { return NoModule(32), 0; }
  virtual brArray<brShell *> SewHalfPairs(brArray<brHalf *> const &a, brArray<brHalf *> const &b) {
    return NoModule(33), brArray<brShell *>();
  }
  virtual brArray<brSfSet *> UniteSS(brArray<brSfSet *> const &sets, double tol, int second,
                                     int reversed) {
    return NoModule(34), brArray<brSfSet *>();
  }

  // ---- forwarded to the advanced set ----
  virtual brSfSet *SfSetByVec(brCvSeq *cs, brVector const &v, int caps, brSurface **top,
                              brSurface **bottom) {
    // __LINE__ makes the reported number follow the position of this call in the header, so it
    // shifts when text above is added or removed. The literal numbers, such as 20 to 35 above,
    // stay put under such edits.
    return NoModule(__LINE__), nullptr;
  }
  virtual brSfSet *SfSetByAngle(brCvSeq *cs, brVector const &p, brVector const &d, double angle,
                                int steps, int caps, int chords, brSurface **top,
                                brSurface **bottom) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSfSet *SweepSS(brCvSeq *profile, brCvSeq *path, brPoint *start, int caps,
                           brSurface **top, brSurface **bottom) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSfSet *SweepSSVec(brCvSeq *profile, brVector const &u, brVector const &q,
                              brVector const &n, int caps, brSurface **top, brSurface **bottom) {
    return NoModule(__LINE__), nullptr;
  }
  // ---- face edits ----
  virtual brArray<brSurface *> RemeshFaceSS(brSurface *s) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual brArray<brSurface *> BridgeFacesSS(brSurface *s1, brSurface *s2, brPoint *p1,
                                             brPoint *p2) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual brArray<brSurface *> CutFacesSS(brArray<brSurface *> const &surfaces) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual int HoleFaceSS(brSurface *s, brArray<brSurface *> const &holes) {
    return NoModule(__LINE__), 0;
  }
  virtual brArray<brSurface *> FillHoleSS(brSurface *s) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual brArray<brSurface *> MkFcSfSS(brArray<brCurve *> const &curves) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual brArray<brCurve *> OpenHolesSS(brArray<brSurface *> const &surfaces) {
    return NoModule(__LINE__), brArray<brCurve *>();
  }
  // ---- edge edits ----
  virtual brCurve *InsertEdgeSS(brSurface *s, brPoint *p1, brPoint *p2, int shape) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSurface *RemoveEdgeSS(brCurve *c, brPoint **end1, brPoint **end2) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brPoint *SplitEdgeSS(brCurve *c, brPoint const &at, int shape) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brCurve *JoinEdgeSS(brPoint *p, brPoint *removed, int shape) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSurface *SfSetByVecSf(brSurface *s, brVector const &v) {
    return NoModule(__LINE__), nullptr;
  }
  virtual brSurface *SfSetByAngleSf(brSurface *s, brVector const &p, brVector const &d,
                                    double angle, int steps, int chords) {
    return NoModule(__LINE__), nullptr;
  }

  // ---- moves of a vertex with the inner control points at it ----
  virtual void RndMovePntA(brPoint *p, brVector const &d, int keep) { NoModule(__LINE__); }
  // The forms differ in how the move is given: one vector in A, two vectors and an angle here, a
  // vector and a factor in C, a matrix in D. As their names differ, overriding one does not hide
  // the others.
  virtual void RndMovePntB(brPoint *p, brVector const &c, brVector const &a, double angle,
                           int keep) {
    NoModule(__LINE__);
  }
  virtual void RndMovePntC(brPoint *p, brVector const &c, double k, int keep) {
    NoModule(__LINE__);
  }
  virtual void RndMovePntD(brPoint *p, brMatrix const &m, int keep) { NoModule(__LINE__); }

  // ---- rounding factors ----
  virtual void SetHfRndFact(brCurve *c, int side, brVector const *v) { NoModule(40); }
  virtual void SetVxRndFact(brPoint *p, double f) { NoModule(41); }
  virtual void SetEdRndFact(brCurve *c, double f) { NoModule(42); }
  virtual void SetShlRndFact(brSfSet *ss, double f, int single) { NoModule(43); }
  // On a throw, has is not written, so a caller that catches the error must not read it unless it
  // was set beforehand. The numbers of the Set, Clr and Get methods lie four apart for the same
  // kind of element: for an edge they are 42, 46 and 50.
  virtual brVector ClrHfRndFact(brCurve *c, int side, int *has) { return NoModule(44), brVector(); }
  virtual double ClrVxRndFact(brPoint *p, int *has) { return NoModule(45), 0.0; }
  virtual double ClrEdRndFact(brCurve *c, int *has) { return NoModule(46), 0.0; }
  // single hands back through a pointer what SetShlRndFact takes by value.
  virtual double ClrShlRndFact(brSfSet *ss, int *has, int *single) { return NoModule(47), 0.0; }
  // ---- control-mesh sets from polygon sets and back ----
  virtual void PolyToCtrlSet(brSfSet *ss) { NoModule(__LINE__); }
  virtual void FindCtrlCreases(brSfSet *ss, double tol) { NoModule(__LINE__); }
  virtual void ClrCtrlFacts(brSfSet *ss) { NoModule(__LINE__); }
  virtual void CtrlToPolySet(brSfSet *ss) { NoModule(__LINE__); }
  // Takes both sets, while UnlinkPolySet and UpdateCtrlSet are given poly alone, so an
  // implementation must be able to get from poly to what was linked.
  virtual void LinkPolySet(brSfSet *poly, brSfSet *ctrl) { NoModule(__LINE__); }
  virtual void UnlinkPolySet(brSfSet *poly) { NoModule(__LINE__); }
  // The surfaces of the control-mesh faces whose shape the changes affect.
  virtual brArray<brSurface *> UpdateCtrlSet(brSfSet *poly) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  // ---- forwarded to the advanced set ----
  virtual brArray<brSfSet *> PolyToCtrlMesh(brArray<brSfSet *> const &sets, unsigned int flags,
                                            double ratio, double angle) {
    return NoModule(__LINE__), brArray<brSfSet *>();
  }
  virtual brArray<brSfSet *> Simplify(brArray<brSfSet *> &result, brSfSet *ss, int kind,
                                      double tol) {
    // result only supplies the type of the expression here. The throw comes first, so the caller's
    // array is neither copied nor changed.
    return NoModule(__LINE__), result;
  }

  // ---- neighbourhoods and local frames ----
  virtual brArray<brSurface *> SfsOfVxPair(brPoint *a, brPoint *b) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual brArray<brSurface *> SfsOfVxs(brArray<brPoint *> const &pts) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual brArray<brSurface *> SfsOfCvs(brArray<brCurve *> const &cvs) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }
  virtual brArray<brCurve *> CvsOfVxPair(brPoint *a, brPoint *b) {
    return NoModule(__LINE__), brArray<brCurve *>();
  }
  virtual brArray<brCurve *> CvsOfVxs(brArray<brPoint *> const &pts) {
    return NoModule(__LINE__), brArray<brCurve *>();
  }
  virtual brArray<brCurve *> CvsOfSfs(brArray<brSurface *> const &sfs) {
    return NoModule(__LINE__), brArray<brCurve *>();
  }
  virtual brArray<brPoint *> PtsOfCvs(brArray<brCurve *> const &cvs) {
    return NoModule(__LINE__), brArray<brPoint *>();
  }
  virtual brArray<brPoint *> PtsOfSfs(brArray<brSurface *> const &sfs) {
    return NoModule(__LINE__), brArray<brPoint *>();
  }
  // A null frame only checks.
  virtual brPoint *VxFrame(brPoint *p, brMatrix *frame) { return NoModule(__LINE__), nullptr; }
  // Unlike CvsOfVxs and its neighbours, this takes its array by non-const reference, as SfsFrame
  // does: a temporary cannot be passed, and the caller must allow for an override changing the
  // array.
  virtual brArray<brCurve *> CvsFrame(brArray<brCurve *> &cvs, brMatrix *frame) {
    return NoModule(__LINE__), brArray<brCurve *>();
  }
  virtual brArray<brSurface *> SfsFrame(brArray<brSurface *> &sfs, brMatrix *frame) {
    return NoModule(__LINE__), brArray<brSurface *>();
  }

  virtual brVector GetHfRndFact(brCurve *c, int side, int *has) { return NoModule(48), brVector(); }
  virtual double GetVxRndFact(brPoint *p, int *has) { return NoModule(49), 0.0; }
  virtual double GetEdRndFact(brCurve *c, int *has) { return NoModule(50), 0.0; }
  virtual double GetShlRndFact(brSfSet *ss, int *has, int *single) { return NoModule(51), 0.0; }
  virtual brPoint *GetVxRndList(brPoint *p) { return NoModule(52), nullptr; }
  virtual brSfSet *GetShlRndList(brSfSet *ss) { return NoModule(53), nullptr; }

  // ---- forwarded to the advanced set (the approximations at level 1 only) ----
  virtual brArray<brPoint *> CtrlMeshVtx(brPoint *p) {
    return NoModule(__LINE__), brArray<brPoint *>();
  }
  virtual brSurface *ApxSSA(brArray<brSurface *> const &faces, double tol, int arcLength) {
    return NoModule(35), nullptr;
  }
  // arcLength is unsigned here but int in ApxSSA, ApxSSC and ApxSSD. An override written with int
  // would not replace this method; marking it override lets the compiler catch that.
  virtual brCurve *ApxSSB(brArray<brCurve *> const &edges, double tol, unsigned int arcLength) {
    return NoModule(46), nullptr;
  }
  virtual int ApxSSC(brSurface *s, double tol, int arcLength, int quadFirst, int boundaryFit) {
    return NoModule(57), 0;
  }
  virtual int ApxSSD(brCurve *c, double tol, int arcLength) { return NoModule(67), 0; }
  virtual brArray<brSfSet *> ApxSSE(brArray<brSfSet *> const &sets, int flags, double uniteTol,
                                    double apxTol) {
    return NoModule(87), brArray<brSfSet *>();
  }
  virtual void ApxSSF(brSfSet *ss, int kind, double tol) { NoModule(77); }

protected:
  // Being protected and static, it can also be called from a derived class for an operation it
  // does not offer, but the error then still carries the name brSsOp. noreturn tells the compiler
  // that control does not come back; the function must therefore keep throwing on every path,
  // since returning from it would be undefined behaviour.
  [[noreturn]] static void NoModule(int line) { throw brErrNoModule("brSsOp", line); }
};

// The point-array argument of GenSfSetIdx that asks for no list and no final pass.
#define brNoPoints (reinterpret_cast<brArray<brPoint *> *>(static_cast<std::intptr_t>(-1)))

#pragma GCC diagnostic pop

#endif
