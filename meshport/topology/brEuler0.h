// brEuler0 and brEuler1: the Euler operators over the raw operations of the world's brBasic.
#ifndef BR_EULER0_H
#define BR_EULER0_H

#include "brEuler.h"
#include "brGeomElem.h"
#include "brTopo.h"
#include "brWorld.h"

class brBasic0;

class brEuler0 : public brEuler {
public:
  brEuler0() {}
  ~brEuler0() override {}

  void NOP(int mark) override;
  brPtr<brAtData> SetAttr(brElem *e, brPtr<brAtData> attr) override;
  brPtr<brAtData> DelAttr(brElem *e, char const *name) override;
  brPtr<brAtData> ChgAttr(brElem *e, brPtr<brAtData> attr, int pos, int n) override;
  brHalf *MVFSS(int type, brPoint const *p, brSurface const *s) override;
  void KVFSS(brHalf *h, int *type, brPoint *p, brSurface *s) override;
  brHalf *MVFCS(int type, brPoint const *p) override;
  void KVFCS(brHalf *h, int *type, brPoint *p) override;
  void MEV(brHalf *h, brPoint const *p, brCurve const *c) override;
  void KEV(brHalf *h, brPoint *p, brCurve *c) override;
  void MVE(brHalf *h, brPoint const *p) override;
  void KVE(brHalf *h, brPoint *p) override;
  void SVME(brHalf *h1, brHalf *h2) override;
  void JVKE(brHalf *a, brHalf *b) override;
  void MEF(brHalf *h1, brHalf *h2, brCurve const *c) override;
  void KEF(brHalf *h, brHalf *b, brCurve *c) override;
  void KEMR(brHalf *a, brHalf *b, brCurve *c) override;
  void MEKR(brHalf *h1, brHalf *h2, brCurve const *c) override;
  void KFMRH(brFace *f1, brLoop *lp) override;
  brFace *MFKRH(brLoop *lp) override;
  void RINGMV(brLoop *outer, brLoop *inner) override;
  void XCHGHF(brEdge *e) override;

  void MkFcSf(brFace *f, brSurface const *s) override;
  brSurface SetFcSfData(brFace *f) override;
  brSurface ChgSfData(brFace *f, brSurface const *s) override;
  brCurve ChgCvData(brEdge *e, brCurve const *c) override;
  brPoint ChgPtData(brVertex *v, brPoint const *p) override;
  void MVSHL(brShell *s, brVector const &v) override;
  void ROTSHL(brShell *s, brVector const &o, brVector const &axis, double angle) override;
  void SCLSHL(brShell *s, brVector const &ctr, double factor) override;
  void MIRSHL(brShell *s, brVector const &q, brVector const &n) override;
  void NEGSHL(brShell *s) override;
  void TRSSHL(brShell *s, brMatrix const &m) override;
  brShell *CPYSHL(brShell *s) override;
  void ChgSetType(brShell *s, int ct, int st, int, int) override;
  void KillShl(brShell *s) override;

  brGroup *GENGRP() override;
  void DELGRP(brGroup *g) override;
  void ADDGRP(brGroup *p, brGroup *c, brGroup *n) override;
  brGroup *RELGRP(brGroup *p, brGroup *c) override;
  void ADDSHL(brGroup *g, brShell *s, brShell *n) override;
  brShell *RELSHL(brGroup *g, brShell *s) override;
  void TRSGRP(brGroup *g, brMatrix const &m) override;
  int CHGGRP(brGroup *g, int type) override;
  brLayer *GENLYR() override;
  void DELLYR(brLayer *l) override;
  void ADDLYR(brLayer *p, brLayer *c, brLayer *n) override;
  brLayer *RELLYR(brLayer *p, brLayer *c) override;
  void ADDLGRP(brLayer *l, brGroup *g, brGroup *n) override;
  brGroup *RELLGRP(brLayer *l, brGroup *g) override;
  void ADDLSHL(brLayer *l, brShell *s, brShell *n) override;
  brShell *RELLSHL(brLayer *l, brShell *s) override;
  void MoveLyrElems(brLayer *l, brArray<brTpElem *> const &order) override;
  brArray<brTpElem *> ListLyrElems(brLayer *l) override;

  brModel *NewMdl(int type) override;
  void DelMdl(brModel *m, int *out) override;
  brModel *SetCurMdl(brModel *m) override;
  void NewLcHst(brModel *m) override;
  void DelLcHst(brModel *m) override;
  void PackMdl(brModel *m) override;
  double SetMdlTol(brModel *m, double tol) override;
  double SetMdlScl(brModel *m, double scl) override;
  brModel *CopyMdl(brModel *m, brArray<brShell *> const &selection) override;
  brModel *CopyMdlRaw(brModel *m) override;
  void WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) override;
  void WriteMdlList(brArray<brShell *> const &shells, char const *path, int text, int order) override;
  brModel *ReadMdl(char const *path, int *text, int *order, int *history) override;
  brModel *ReadMdlHst(brArray<brShell *> *shells, brModel *m, char const *path, int *text,
                      int *order) override;

  int MakeEdge(brHalf *h1, brHalf *h2, brCurve const *c, brHalf **out1, brHalf **out2,
               int seqType, int setType) override;
  int KillEdge(brHalf *p, brHalf *q, brCurve *c, brHalf **out1, brHalf **out2) override;
  brArray<brSfSet *> GenSfSets(brPolygon const &pg, int type, brArray<brPoint *> *points,
                               brArray<brSurface *> *surfaces, int nonManifold) override;
  void ChkSegMode(brShell *s) override;
  void MakeSegs(brShell *s) override;
  brArray<brCvSeq *> GenCvSeqs(brPolyln const &lines, int type, brArray<brPoint *> *points,
                               brArray<brCurve *> *curves) override;
  brEdge *GenPmdCvSeqs(brShell *s, brPolyln const &lines, int start, int end) override;
  brFace *GenPmdSets(brShell *s, brPolygon const &pg, int first, int end, int mode) override;
  int FindRepFcs(brShell *s, char const *instName, char const *trsName, int first) override;
  int FindRepEds(brShell *s, char const *instName, char const *trsName, int first) override;

  // The hooks of the registered kind-1 prototypes: HooksUp in registration order (Pre hooks and
  // the hooks of killing operators), HooksDown in reverse order (Post hooks and the hooks of
  // creating operators). Most hooks go to the prototypes of class -1 only, which have rules of
  // their own; those that carry plain values along go to every kind-1 prototype (both).
  template <class F> static void HooksUp(F f, bool both = false) { brCurWorld->TellProtos1(both, false, f); }
  template <class F> static void HooksDown(F f, bool both = false) { brCurWorld->TellProtos1(both, true, f); }
  // The dependent point of p on the curve datum d (its parameter there), else null.
  static brPoint const *FindDepPt(brPoint const &p, brCvData const *d);

  // Registered copies of geometry in the current model.
  brSurface *RegSf(brSurface const *s, int reverse);
  brCurve *RegCv(brCurve const *c, int reverse);
  brPoint *RegPt(brPoint const *p);
  // When the faces connected to the face are not all of its shell, moves them into a new shell.
  int SplitShl(brFace *f);
  // Gives the shell its own copy of every datum it shares with elements outside it, by
  // journalled operations; 1 when anything was copied.
  int UnshareShl(brShell *s);

  // An element given the datum of another (none: no datum) by journalled operations; the
  // value it had is returned.
  brSurface SwapSfData(brSurface *e, brSurface const *n);
  brCurve SwapCvData(brCurve *e, brCurve const *n);
  brPoint SwapPtData(brPoint *e, brPoint const *n);
  // The edge's curve or the vertex's point gets the datum of c or p; a vertex moved so takes
  // the curves with data that end at it along.
  brSurface ReplaceFcSf(brFace *f, brSurface const *s);
  // After a face got its surface: the loop of greatest area becomes the outer loop, and where
  // more than one loop runs along the outer one, their boundaries in the surface's parameters
  // choose it and the others must run against it.
  void FixFcLoops(brFace *f);
  // A registered copy of s (none: an automatic surface) attached to the face, its loops fixed;
  // and the face's surface taken away, its value returned.
  void AttachFcSf(brFace *f, brSurface const *s);
  brSurface DetachFcSf(brFace *f);
  brCurve ReplaceEdCv(brEdge *e, brCurve const *c);
  brPoint ReplaceVxPt(brVertex *v, brPoint const *p);
  // The curve to attach between the points ps and pe: each end, taken with the curve's
  // tolerance, must meet its point (else brErrInvEuler with the given line). When the curve or
  // either point is looser than the distance tolerance, fitted receives a copy whose ends are
  // moved onto the points' positions and that copy is returned; otherwise c itself.
  static brCurve const *FitCvEnds(brCurve const *c, brPoint const *ps, brPoint const *pe,
                                  brCurve &fitted, int line);

  // The bodies of KEV and SVME without hooks or outs (also run inside KEF).
  void KevBody(brHalf *h);
  void SvmeBody(brHalf *h1, brHalf *h2);
  // The body of MVE without checks or hooks: h's edge split at a new vertex with point p
  // (none: no point); the new half-edge of h's mate side is returned.
  brHalf *MveBody(brHalf *h, brPoint const *p);
  // The curve of an edge that is no line and no cubic turned into a chain of cubic edges, one
  // per segment of its knot data (straight edges when straight is set).
  void BezChain(brEdge *e, bool straight);

protected:
  static brBasic0 *Bas();
  static brModel *Cur();
  // Removes the geometry of an edge, a vertex or a face (detach, then delete).
  void RemoveCv(brEdge *e);
  void RemovePt(brVertex *v);
  void RemoveSf(brFace *f);
  // The change of ChgSetType after its checks: the geometry converted where the new kind
  // needs it, then the set retyped or replaced.
  void SetTypeBody(brShell *s, int ct, int st);
  virtual bool IsLevel1() const { return false; }
};

class brEuler1 : public brEuler0 {
public:
  brEuler1() {}
  ~brEuler1() override {}
  // Level 1 also gives a face of a Gregory set a composite surface's datum.
  brSurface ChgSfData(brFace *f, brSurface const *s) override;

protected:
  bool IsLevel1() const override { return true; }
};

#endif
