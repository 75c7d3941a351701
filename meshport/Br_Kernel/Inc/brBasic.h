// brBasic: the raw operations of the geometric kernel. Every change that the Euler operators,
// the shell, group, layer and model operations, the shell generators and the replay of journal
// records make to a model goes through one of these slots. A raw operation checks only what
// keeps the model consistent and its journal invertible (brErrInvBasic), numbers new elements
// from the model's counters, marks what it touched and hands the change to the model's history.
// The slots answer brErrNoModule here; brBasic0 (meshport/topology) implements them.
#ifndef BR_BASIC_H
#define BR_BASIC_H

#include "brArray.h"
#include "brAtData.h"
#include "brElem.h"
#include "brError.h"
#include "brPtr.h"
#include "brOpData.h"
#include "brReplay.h"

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
class brGmElem;
class brMatrix;
class brVector;
class brPolygon;
class brPolyln;
class brTpElem;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// The replay bodies and the record prototype table come from brReplay (the history module);
// brBasic0 overrides the bodies with ones that redo a record through these slots.
class brBasic : public brReplay {
public:
  brBasic() : m_release(2), m_readRelease(-1) {}
  brBasic(brBasic const &o) = default;
  brBasic &operator=(brBasic const &o) = default;

  // ---- element checks, change flags, dismantling, caches (slots 0-21) ----
  virtual int ChkElem(brElem const *e) { return NoModule(), 0; }
  virtual int IsOwnedA(brGmElem const *g) { return NoModule(), 0; }
  virtual int IsOwnedB(brGmElem const *g) { return NoModule(), 0; }
  virtual void SetGrpFlag(brGroup *g, int on) { NoModule(); }
  virtual void SetShlFlag(brShell *s, int on) { NoModule(); }
  virtual void SetFcFlag(brFace *f, int on) { NoModule(); }
  virtual brElem *SetElGmFlagA(brSurface *s, int on) { return NoModule(), nullptr; }
  virtual brElem *SetElGmFlagB(brCurve *c, int on) { return NoModule(), nullptr; }
  virtual brElem *SetElGmFlagC(brPoint *p, int on) { return NoModule(), nullptr; }
  virtual void UnlinkLyr(brLayer *l) { NoModule(); }
  virtual void UnlinkGrp(brGroup *g) { NoModule(); }
  virtual void UnlinkShl(brShell *s) { NoModule(); }
  virtual void SetLyrOrder(brLayer *l, brTpElem *member, int remove) { NoModule(); }
  virtual void DelSf(brSurface *s) { NoModule(); }
  virtual void DelCv(brCurve *c) { NoModule(); }
  virtual void DelPt(brPoint *p) { NoModule(); }
  virtual void SetFcMark(brFace *f, int neighbours) { NoModule(); }
  virtual void SetEdFcMark(brEdge *e, int neighbours) { NoModule(); }
  virtual void SetVxFcMark(brVertex *v, int neighbours) { NoModule(); }
  virtual void ClrFcCache(brFace *f) { NoModule(); }
  virtual void ClrEdCache(brEdge *e) { NoModule(); }
  virtual void DelElemAttr(brElem *e) { NoModule(); }

  // ---- attributes, counters and the raw topology operations (slots 22-42) ----
  virtual void NOP(int mark, brModel *m) { NoModule(); }
  virtual char const *SETAT(brElem *e, brPtr<brAtData> attr) { return NoModule(), nullptr; }
  virtual brPtr<brAtData> DELAT(brElem *e, char const *name) { return NoModule(), nullptr; }
  virtual brPtr<brAtData> CHGAT(brElem *e, brPtr<brAtData> part, int p1, int p2) {
    return NoModule(), nullptr;
  }
  // ids indexed by element type minus 16 (32 entries).
  virtual void SETMAX(int const *ids, brModel *m) { NoModule(); }
  virtual brHalf *MVFS(brModel *m) { return NoModule(), nullptr; }
  virtual void KVFS(brHalf *h) { NoModule(); }
  virtual void MEV(brHalf *h) { NoModule(); }
  virtual void KEV(brHalf *h) { NoModule(); }
  virtual void MVE(brHalf *h) { NoModule(); }
  virtual void KVE(brHalf *h) { NoModule(); }
  virtual void SVME(brHalf *h1, brHalf *h2) { NoModule(); }
  virtual void JVKE(brHalf *a, brHalf *b) { NoModule(); }
  virtual void MEF(brHalf *h1, brHalf *h2) { NoModule(); }
  virtual void KEF(brHalf *a, brHalf *b) { NoModule(); }
  virtual void KEMR(brHalf *a, brHalf *b) { NoModule(); }
  virtual void MEKR(brHalf *h1, brHalf *h2) { NoModule(); }
  virtual void KFMRH(brFace *f1, brLoop *lp) { NoModule(); }
  virtual brFace *MFKRH(brLoop *lp) { return NoModule(), nullptr; }
  virtual brFace *RINGMV(brLoop *lp, brFace *f, brLoop **out) { return NoModule(), nullptr; }
  virtual void XCHGHF(brEdge *e) { NoModule(); }

  // ---- geometry attachment (slots 43-72) ----
  virtual void MSF(brSurface *s, brModel *m) { NoModule(); }
  virtual void KSF(brSurface *s) { NoModule(); }
  virtual void MCV(brCurve *c, brModel *m) { NoModule(); }
  virtual void KCV(brCurve *c) { NoModule(); }
  virtual void MPT(brPoint *p, brModel *m) { NoModule(); }
  virtual void KPT(brPoint *p) { NoModule(); }
  virtual void CSF(brSurface *first, brSurface *second, int reversed) { NoModule(); }
  virtual brSurface *USF(brSurface *s, int *out) { return NoModule(), nullptr; }
  virtual void CCV(brCurve *first, brCurve *second, int reversed) { NoModule(); }
  virtual brCurve *UCV(brCurve *c, int *out) { return NoModule(), nullptr; }
  virtual void CPT(brPoint *first, brPoint *second) { NoModule(); }
  virtual brPoint *UPT(brPoint *p) { return NoModule(), nullptr; }
  virtual void TSF3(brFace *f, brSurface *s) { NoModule(); }
  virtual brFace *DSF3(brSurface *s) { return NoModule(), nullptr; }
  virtual void TCV3(brEdge *e, brCurve *c) { NoModule(); }
  virtual brEdge *DCV3(brCurve *c) { return NoModule(), nullptr; }
  virtual void TPT3(brVertex *v, brPoint *p) { NoModule(); }
  virtual brVertex *DPT3(brPoint *p) { return NoModule(), nullptr; }
  virtual brSfSet *MSS(brModel *m) { return NoModule(), nullptr; }
  virtual void KSS(brSfSet *s) { NoModule(); }
  virtual brCvSeq *MCS(brModel *m) { return NoModule(), nullptr; }
  virtual void KCS(brCvSeq *c) { NoModule(); }
  virtual void TSS(brShell *sh, brSfSet *s) { NoModule(); }
  virtual brShell *DSS(brSfSet *s) { return NoModule(), nullptr; }
  virtual void TCS(brShell *sh, brCvSeq *c) { NoModule(); }
  virtual brShell *DCS(brCvSeq *c) { return NoModule(), nullptr; }
  virtual void TTYSS(brSfSet *s, int type) { NoModule(); }
  virtual int DTYSS(brSfSet *s) { return NoModule(), 0; }
  virtual void TTYCS(brCvSeq *c, int type) { NoModule(); }
  virtual int DTYCS(brCvSeq *c) { return NoModule(), 0; }

  // ---- whole shells (slots 73-82) ----
  virtual void MVSHL(brShell *s, brVector const &v) { NoModule(); }
  virtual void ROTSHL(brShell *s, brVector const &o, brVector const &axis, double angle) {
    NoModule();
  }
  virtual void SCLSHL(brShell *s, brVector const &c, double factor) { NoModule(); }
  virtual void MIRSHL(brShell *s, brVector const &q, brVector const &n) { NoModule(); }
  virtual void NEGSHL(brShell *s) { NoModule(); }
  virtual void TRSSHL(brShell *s, brMatrix const &m) { NoModule(); }
  virtual brShell *SEPSHL(brFace *f) { return NoModule(), nullptr; }
  virtual void MRGSHL(brShell *s, brFace *f) { NoModule(); }
  virtual brShell *CPYSHL(brShell *s) { return NoModule(), nullptr; }
  virtual void UNISHL(brShell *s, brShell *copy) { NoModule(); }

  // ---- marks (slots 83-99): each returns the former designation ----
  virtual brLayer *MRKLYR(brLayer *l) { return NoModule(), nullptr; }
  virtual brGroup *MRKGRP(brGroup *g) { return NoModule(), nullptr; }
  virtual brShell *MRKSHL(brShell *s) { return NoModule(), nullptr; }
  virtual brFace *MRKFC(brFace *f, int xchg) { return NoModule(), nullptr; }
  virtual brEdge *MRKED(brEdge *e, int xchg) { return NoModule(), nullptr; }
  virtual brVertex *MRKVX(brVertex *v, int xchg) { return NoModule(), nullptr; }
  virtual brLoop *MRKLP(brLoop *l) { return NoModule(), nullptr; }
  virtual brHalf *MRKHFLP(brHalf *h) { return NoModule(), nullptr; }
  virtual brHalf *MRKHFVX(brHalf *h) { return NoModule(), nullptr; }
  virtual brSfSet *MRKSS(brSfSet *s) { return NoModule(), nullptr; }
  virtual brCvSeq *MRKCS(brCvSeq *c) { return NoModule(), nullptr; }
  virtual brSurface *MRKSF(brSurface *s) { return NoModule(), nullptr; }
  virtual brCurve *MRKCV(brCurve *c) { return NoModule(), nullptr; }
  virtual brPoint *MRKPT(brPoint *p) { return NoModule(), nullptr; }
  virtual brSurface *MRKSD(brSurface *s) { return NoModule(), nullptr; }
  virtual brCurve *MRKCD(brCurve *c) { return NoModule(), nullptr; }
  virtual brPoint *MRKPD(brPoint *p) { return NoModule(), nullptr; }

  // ---- groups and layers (slots 100-115) ----
  virtual brGroup *GENGRP(brModel *m) { return NoModule(), nullptr; }
  virtual void DELGRP(brGroup *g) { NoModule(); }
  virtual void ADDGRP(brGroup *parent, brGroup *child, brGroup *before) { NoModule(); }
  virtual brGroup *RELGRP(brGroup *parent, brGroup *child) { return NoModule(), nullptr; }
  virtual void ADDSHL(brGroup *g, brShell *s, brShell *before) { NoModule(); }
  virtual brShell *RELSHL(brGroup *g, brShell *s) { return NoModule(), nullptr; }
  virtual void TRSGRP(brGroup *g, brMatrix const &m) { NoModule(); }
  virtual int CHGGRP(brGroup *g, int type) { return NoModule(), 0; }
  virtual brLayer *GENLYR(brModel *m) { return NoModule(), nullptr; }
  virtual void DELLYR(brLayer *l) { NoModule(); }
  virtual void ADDLYR(brLayer *parent, brLayer *child, brLayer *before) { NoModule(); }
  virtual brLayer *RELLYR(brLayer *parent, brLayer *child) { return NoModule(), nullptr; }
  virtual void ADDLGRP(brLayer *l, brGroup *g, brGroup *before) { NoModule(); }
  virtual brGroup *RELLGRP(brLayer *l, brGroup *g) { return NoModule(), nullptr; }
  virtual void ADDLSHL(brLayer *l, brShell *s, brShell *before) { NoModule(); }
  virtual brShell *RELLSHL(brLayer *l, brShell *s) { return NoModule(), nullptr; }

  // ---- models (slots 116-124) ----
  virtual brModel *NewMdl(int type) { return NoModule(), nullptr; }
  virtual int DelMdl(brModel *m) { return NoModule(), 0; }
  virtual brModel *CopyMdl(brModel *m, brArray<brShell *> const *selection) {
    return NoModule(), nullptr;
  }
  virtual brModel *SetCurMdl(brModel *m) { return NoModule(), nullptr; }
  virtual void NewLcHst(brModel *m) { NoModule(); }
  virtual void DelLcHst(brModel *m) { NoModule(); }
  virtual void PackMdl(brModel *m) { NoModule(); }
  virtual double SetMdlTol(brModel *m, double tol) { return NoModule(), 0.0; }
  virtual double SetMdlScl(brModel *m, double scl) { return NoModule(), 0.0; }

  ~brBasic() override;  // defined with brReplay (history module), which holds the table

  // ---- the native model file (slots 126-129) ----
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
  virtual brArray<brShell *> ReadMdlShl(brModel *m, char const *path, int *text, int *order) {
    return NoModule(), brArray<brShell *>();
  }

  // ---- bulk builders (slots 130-135) ----
  virtual brArray<brCvSeq *> GenCvSeqs(brPolyln const &lines, int type,
                                       brArray<brPoint *> *points, brModel *m) {
    return NoModule(), brArray<brCvSeq *>();
  }
  virtual brArray<brSfSet *> GenSfSetsA(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                        int nonManifold, brArray<brSurface *> *surfaces,
                                        brArray<int> *copies, brArray<brPoint *> *pointList,
                                        brModel *m) {
    return NoModule(), brArray<brSfSet *>();
  }
  virtual brArray<brSfSet *> GenSfSetsB(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                        int nonManifold, brArray<brSurface *> *surfaces,
                                        brModel *m) {
    return NoModule(), brArray<brSfSet *>();
  }
  virtual brArray<brSfSet *> GenSfSets(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                       int nonManifold, brModel *m) {
    return NoModule(), brArray<brSfSet *>();
  }
  virtual void ChkSegMode(brShell *s) { NoModule(); }
  virtual void MakeSegs(brShell *s) { NoModule(); }

  // ---- half-edge routines shared by the raw topology operations ----
  // The half-edge that now stands for the edge side (side 4: left, else right).
  static brHalf *AddHf(brLoop *l, brEdge *e, brVertex *v, brHalf *h, int side);
  // The half-edge that followed h (see the raw operations for the lone and edgeless cases).
  static brHalf *DelHf(brHalf *h);

  // ---- dismantling, attribute resets and segment rings, through the raw operations ----
  // Deletes the attributes of the kinds a model file does not keep (flag characters other than
  // '@', '$', '^' and '*'); registered names through DELAT.
  void DelAttrT0(brElem *e);
  // Attributes of the shell and its topology, its geometry set, surfaces, curves and points.
  void ClrShl(brShell *s);
  // Every edge by KEMR, KEV or KEF; then vertex-faces split off and killed until one is left.
  void KillShlEd(brShell *s);
  void KillShlVx(brShell *s);
  // Puts the face at the head of the parent's (a shell's or a face's) ring of child segments.
  void LinkSeg(brTpElem *parent, brFace *f);
  // The current model's shells after the given id; the set types of release-0 files corrected.
  brArray<brShell *> ShlsAfter(int id);

  int CurRelease() const { return m_release; }
  int ReadRelease() const { return m_readRelease; }
  void SetReadRelease(int r) { m_readRelease = r; }

protected:
  [[noreturn]] static void NoModule() { throw brErrNoModule("brBasic", 0); }

  int m_release;
  int m_readRelease;
};

// Deletes every attribute of the element.
void brDelAllAttr(brElem *e);
// Takes the face out of its parent's ring of child segments; the parent (null without link).
brTpElem *brUnlinkSeg(brFace *f);

#pragma GCC diagnostic pop

#endif
