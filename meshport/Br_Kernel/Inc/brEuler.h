// brEuler: the validating layer of topology editing. An operator checks its arguments
// (brErrInvEuler before any change), runs the attribute hooks, sets the designations that the
// raw operation demands with the journalled marks and calls the raw operation of brBasic, so that
// every change can be undone. The slots answer brErrNoModule here; brEuler0 implements them.
#ifndef BR_EULER_H
#define BR_EULER_H

#include <cstdint>

#include "brArray.h"
#include "brAtData.h"
#include "brElem.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brPtr.h"

class brModel;
class brLayer;
class brGroup;
class brShell;
class brFace;
class brLoop;
class brHalf;
class brEdge;
class brVertex;
class brSurface;
class brCurve;
class brPoint;
class brSfSet;
class brCvSeq;
class brMatrix;
class brVector;
class brPolygon;
class brPolyln;
class brTpElem;

// The neighbour argument that ADDGRP reads as none without the cycle trial.
#define brNoNbr(T) (reinterpret_cast<T *>(static_cast<std::intptr_t>(-1)))

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class brEuler {
public:
  brEuler() {}
  brEuler(brEuler const &) {}
  brEuler &operator=(brEuler const &) { return *this; }
  virtual ~brEuler() {}

  // ---- attributes and the vertex, edge and face operators ----
  virtual void NOP(int mark) { NoModule(); }
  virtual brPtr<brAtData> SetAttr(brElem *e, brPtr<brAtData> attr) = 0;
  virtual brPtr<brAtData> DelAttr(brElem *e, char const *name) = 0;
  virtual brPtr<brAtData> ChgAttr(brElem *e, brPtr<brAtData> attr, int pos, int n) = 0;
  virtual void NoModuleA() { NoModule(); }
  virtual void NoModuleB() { NoModule(); }
  virtual brHalf *MVFSS(int type, brPoint const *p, brSurface const *s) {
    return NoModule(), nullptr;
  }
  virtual void KVFSS(brHalf *h, int *type, brPoint *p, brSurface *s) { NoModule(); }
  virtual brHalf *MVFCS(int type, brPoint const *p) { return NoModule(), nullptr; }
  virtual void KVFCS(brHalf *h, int *type, brPoint *p) { NoModule(); }
  virtual void MEV(brHalf *h, brPoint const *p, brCurve const *c) { NoModule(); }
  virtual void KEV(brHalf *h, brPoint *p, brCurve *c) { NoModule(); }
  virtual void MVE(brHalf *h, brPoint const *p) { NoModule(); }
  virtual void KVE(brHalf *h, brPoint *p) { NoModule(); }
  virtual void SVME(brHalf *h1, brHalf *h2) { NoModule(); }
  virtual void JVKE(brHalf *a, brHalf *b) { NoModule(); }
  virtual void MEF(brHalf *h1, brHalf *h2, brCurve const *c) { NoModule(); }
  virtual void KEF(brHalf *h, brHalf *b, brCurve *c) { NoModule(); }
  virtual void KEMR(brHalf *a, brHalf *b, brCurve *c) { NoModule(); }
  virtual void MEKR(brHalf *h1, brHalf *h2, brCurve const *c) { NoModule(); }
  virtual void KFMRH(brFace *f1, brLoop *lp) { NoModule(); }
  virtual brFace *MFKRH(brLoop *lp) { return NoModule(), nullptr; }
  virtual void RINGMV(brLoop *outer, brLoop *inner) { NoModule(); }
  virtual void XCHGHF(brEdge *e) { NoModule(); }

  // ---- geometry of faces, edges and vertices ----
  virtual void MkFcSf(brFace *f, brSurface const *s) { NoModule(); }

  // Takes the face's surface away and returns its value (empty for an automatic surface).
  virtual brSurface SetFcSfData(brFace *f) { return NoModule(), brSurface(); }
  // Gives the face's surface element the datum of s; the former surface's value is returned.
  virtual brSurface ChgSfData(brFace *f, brSurface const *s) { return NoModule(), brSurface(); }
  // Gives the edge's curve element the datum of c (an empty curve: straight); the former value
  // is returned.
  virtual brCurve ChgCvData(brEdge *e, brCurve const *c) { return NoModule(), brCurve(); }

  // ---- geometry of vertices ----
  // Moves the vertex to the point (a new point element; curves with data that end at the
  // vertex follow); the former point's value is returned.
  virtual brPoint ChgPtData(brVertex *v, brPoint const *p) { return NoModule(), brPoint(); }

  // ---- shells ----
  virtual void MVSHL(brShell *s, brVector const &v) { NoModule(); }
  virtual void ROTSHL(brShell *s, brVector const &o, brVector const &axis, double angle) {
    NoModule();
  }
  virtual void SCLSHL(brShell *s, brVector const &ctr, double factor) { NoModule(); }
  virtual void MIRSHL(brShell *s, brVector const &q, brVector const &n) { NoModule(); }
  virtual void NEGSHL(brShell *s) { NoModule(); }
  virtual void TRSSHL(brShell *s, brMatrix const &m) { NoModule(); }
  virtual brShell *CPYSHL(brShell *s) { return NoModule(), nullptr; }
  // The curve-sequence type ct or the surface-set type st (the other -1) for the shell's set;
  // the last two arguments are not used.
  virtual void ChgSetType(brShell *s, int ct, int st, int, int) { NoModule(); }
  virtual void KillShl(brShell *s) { NoModule(); }

  // ---- groups and layers ----
  // A neighbour of brNoNbr (the value -1) stands for none and skips ADDGRP's cycle trial.
  virtual brGroup *GENGRP() { return NoModule(), nullptr; }
  virtual void DELGRP(brGroup *g) { NoModule(); }
  virtual void ADDGRP(brGroup *p, brGroup *c, brGroup *n) { NoModule(); }
  virtual brGroup *RELGRP(brGroup *p, brGroup *c) { return NoModule(), nullptr; }
  virtual void ADDSHL(brGroup *g, brShell *s, brShell *n) { NoModule(); }
  virtual brShell *RELSHL(brGroup *g, brShell *s) { return NoModule(), nullptr; }
  virtual void TRSGRP(brGroup *g, brMatrix const &m) { NoModule(); }
  virtual int CHGGRP(brGroup *g, int type) { return NoModule(), 0; }
  virtual brLayer *GENLYR() { return NoModule(), nullptr; }
  virtual void DELLYR(brLayer *l) { NoModule(); }
  virtual void ADDLYR(brLayer *p, brLayer *c, brLayer *n) { NoModule(); }
  virtual brLayer *RELLYR(brLayer *p, brLayer *c) { return NoModule(), nullptr; }
  virtual void ADDLGRP(brLayer *l, brGroup *g, brGroup *n) { NoModule(); }
  virtual brGroup *RELLGRP(brLayer *l, brGroup *g) { return NoModule(), nullptr; }
  virtual void ADDLSHL(brLayer *l, brShell *s, brShell *n) { NoModule(); }
  virtual brShell *RELLSHL(brLayer *l, brShell *s) { return NoModule(), nullptr; }
  virtual void MoveLyrElems(brLayer *l, brArray<brTpElem *> const &order) { NoModule(); }
  virtual brArray<brTpElem *> ListLyrElems(brLayer *l) {
    return NoModule(), brArray<brTpElem *>();
  }

  // ---- models ----
  virtual brModel *NewMdl(int type) { return NoModule(), nullptr; }
  virtual void DelMdl(brModel *m, int *out) { NoModule(); }
  virtual brModel *CopyMdl(brModel *m, brArray<brShell *> const &selection) {
    return NoModule(), nullptr;
  }
  virtual brModel *CopyMdlRaw(brModel *m) { return NoModule(), nullptr; }
  virtual brModel *SetCurMdl(brModel *m) { return NoModule(), nullptr; }
  virtual void NewLcHst(brModel *m) { NoModule(); }
  virtual void DelLcHst(brModel *m) { NoModule(); }
  virtual void PackMdl(brModel *m) { NoModule(); }
  virtual double SetMdlTol(brModel *m, double tol) { return NoModule(), 0.0; }
  virtual double SetMdlScl(brModel *m, double scl) { return NoModule(), 0.0; }
  virtual void WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) {
    NoModule();
  }
  virtual void WriteMdlList(brArray<brShell *> const &shells, char const *path, int text,
                            int order) {
    NoModule();
  }
  virtual brModel *ReadMdl(char const *path, int *text, int *order, int *history) {
    return NoModule(), nullptr;
  }
  virtual brModel *ReadMdlHst(brArray<brShell *> *shells, brModel *m, char const *path, int *text,
                              int *order) {
    return NoModule(), nullptr;
  }

  // ---- edges by choice of operator, bulk builders, face segments ----
  virtual int MakeEdge(brHalf *h1, brHalf *h2, brCurve const *c, brHalf **out1, brHalf **out2,
                       int seqType, int setType) {
    return NoModule(), 0;
  }
  virtual int KillEdge(brHalf *p, brHalf *q, brCurve *c, brHalf **out1, brHalf **out2) {
    return NoModule(), 0;
  }
  virtual brArray<brSfSet *> GenSfSets(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                       brArray<brSurface *> *surfaces, int nonManifold) {
    return NoModule(), brArray<brSfSet *>();
  }
  virtual void ChkSegMode(brShell *) {}
  virtual void MakeSegs(brShell *) {}

  // ---- wire shells, polygon-mesh data shells, repeated geometry ----
  virtual brArray<brCvSeq *> GenCvSeqs(brPolyln const &lines, int type, brArray<brPoint *> *points,
                                       brArray<brCurve *> *curves) {
    return NoModule(), brArray<brCvSeq *>();
  }
  virtual brEdge *GenPmdCvSeqs(brShell *s, brPolyln const &lines, int start, int end) {
    return NoModule(), nullptr;
  }
  virtual brFace *GenPmdSets(brShell *s, brPolygon const &pg, int first, int end, int mode) {
    return NoModule(), nullptr;
  }
  virtual int FindRepFcs(brShell *s, char const *instName, char const *trsName, int first) {
    return NoModule(), 0;
  }
  virtual int FindRepEds(brShell *s, char const *instName, char const *trsName, int first) {
    return NoModule(), 0;
  }

protected:
  [[noreturn]] static void NoModule() { throw brErrNoModule("brEuler", 0); }
};

#pragma GCC diagnostic pop

#endif
