// brBasic0 and brBasic1: the implementation of the raw operations (brBasic1 differs only in
// being a level-1 product), and the helpers that the operation files share.
#ifndef BR_BASIC0_H
#define BR_BASIC0_H

#include <cstddef>
#include <vector>

#include "brBasic.h"
#include "brGeomElem.h"
#include "brModel.h"
#include "brHistory.h"
#include "brTopo.h"
#include "brWorld.h"

class brBasic0 : public brBasic {
public:
  brBasic0() {}
  ~brBasic0() override {}

  int ChkElem(brElem const *e) override;
  int IsOwnedA(brGmElem const *g) override;
  int IsOwnedB(brGmElem const *g) override;
  void SetGrpFlag(brGroup *g, int on) override;
  void SetShlFlag(brShell *s, int on) override;
  void SetFcFlag(brFace *f, int on) override;
  brElem *SetElGmFlagA(brSurface *s, int on) override;
  brElem *SetElGmFlagB(brCurve *c, int on) override;
  brElem *SetElGmFlagC(brPoint *p, int on) override;
  void UnlinkLyr(brLayer *l) override;
  void UnlinkGrp(brGroup *g) override;
  void UnlinkShl(brShell *s) override;
  void SetLyrOrder(brLayer *l, brTpElem *member, int remove) override;
  void DelSf(brSurface *s) override;
  void DelCv(brCurve *c) override;
  void DelPt(brPoint *p) override;
  void SetFcMark(brFace *f, int neighbours) override;
  void SetEdFcMark(brEdge *e, int neighbours) override;
  void SetVxFcMark(brVertex *v, int neighbours) override;
  void ClrFcCache(brFace *f) override;
  void ClrEdCache(brEdge *e) override;
  void DelElemAttr(brElem *e) override;

  void NOP(int mark, brModel *m) override;
  char const *SETAT(brElem *e, brPtr<brAtData> attr) override;
  brPtr<brAtData> DELAT(brElem *e, char const *name) override;
  brPtr<brAtData> CHGAT(brElem *e, brPtr<brAtData> part, int p1, int p2) override;
  void SETMAX(int const *ids, brModel *m) override;
  brHalf *MVFS(brModel *m) override;
  void KVFS(brHalf *h) override;
  void MEV(brHalf *h) override;
  void KEV(brHalf *h) override;
  void MVE(brHalf *h) override;
  void KVE(brHalf *h) override;
  void SVME(brHalf *h1, brHalf *h2) override;
  void JVKE(brHalf *a, brHalf *b) override;
  void MEF(brHalf *h1, brHalf *h2) override;
  void KEF(brHalf *a, brHalf *b) override;
  void KEMR(brHalf *a, brHalf *b) override;
  void MEKR(brHalf *h1, brHalf *h2) override;
  void KFMRH(brFace *f1, brLoop *lp) override;
  brFace *MFKRH(brLoop *lp) override;
  brFace *RINGMV(brLoop *lp, brFace *f, brLoop **out) override;
  void XCHGHF(brEdge *e) override;
  // Moves h's fan (the half-edges met turning around its start vertex from h; h alone when it
  // has no edge) to the vertex to, which lies in the same shell. The start vertex's designated
  // half-edge must not be one of them. Joining vertices uses it for the fans beyond the joined
  // edge's own.
  void FANMV(brHalf *h, brVertex *to);
  // h's fan: h, then the next of each one's mate, until h comes round again.
  static std::vector<brHalf *> FanOf(brHalf *h);
  // Whether h's fan holds every half-edge that starts at h's vertex.
  static bool FanHoldsAll(brHalf *h);

  void MSF(brSurface *s, brModel *m) override;
  void KSF(brSurface *s) override;
  void MCV(brCurve *c, brModel *m) override;
  void KCV(brCurve *c) override;
  void MPT(brPoint *p, brModel *m) override;
  void KPT(brPoint *p) override;
  void CSF(brSurface *first, brSurface *second, int reversed) override;
  brSurface *USF(brSurface *s, int *out) override;
  void CCV(brCurve *first, brCurve *second, int reversed) override;
  brCurve *UCV(brCurve *c, int *out) override;
  void CPT(brPoint *first, brPoint *second) override;
  brPoint *UPT(brPoint *p) override;
  void TSF3(brFace *f, brSurface *s) override;
  brFace *DSF3(brSurface *s) override;
  void TCV3(brEdge *e, brCurve *c) override;
  brEdge *DCV3(brCurve *c) override;
  void TPT3(brVertex *v, brPoint *p) override;
  brVertex *DPT3(brPoint *p) override;
  brSfSet *MSS(brModel *m) override;
  void KSS(brSfSet *s) override;
  brCvSeq *MCS(brModel *m) override;
  void KCS(brCvSeq *c) override;
  void TSS(brShell *sh, brSfSet *s) override;
  brShell *DSS(brSfSet *s) override;
  void TCS(brShell *sh, brCvSeq *c) override;
  brShell *DCS(brCvSeq *c) override;
  void TTYSS(brSfSet *s, int type) override;
  int DTYSS(brSfSet *s) override;
  void TTYCS(brCvSeq *c, int type) override;
  int DTYCS(brCvSeq *c) override;

  brLayer *MRKLYR(brLayer *l) override;
  brGroup *MRKGRP(brGroup *g) override;
  brShell *MRKSHL(brShell *s) override;
  brFace *MRKFC(brFace *f, int xchg) override;
  brEdge *MRKED(brEdge *e, int xchg) override;
  brVertex *MRKVX(brVertex *v, int xchg) override;
  brLoop *MRKLP(brLoop *l) override;
  brHalf *MRKHFLP(brHalf *h) override;
  brHalf *MRKHFVX(brHalf *h) override;
  brSfSet *MRKSS(brSfSet *s) override { return s; }
  brCvSeq *MRKCS(brCvSeq *c) override { return c; }
  brSurface *MRKSF(brSurface *s) override { return s; }
  brCurve *MRKCV(brCurve *c) override;
  brPoint *MRKPT(brPoint *p) override;
  brSurface *MRKSD(brSurface *s) override;
  brCurve *MRKCD(brCurve *c) override;
  brPoint *MRKPD(brPoint *p) override;

  brGroup *GENGRP(brModel *m) override;
  void DELGRP(brGroup *g) override;
  void ADDGRP(brGroup *parent, brGroup *child, brGroup *before) override;
  brGroup *RELGRP(brGroup *parent, brGroup *child) override;
  void ADDSHL(brGroup *g, brShell *s, brShell *before) override;
  brShell *RELSHL(brGroup *g, brShell *s) override;
  void TRSGRP(brGroup *g, brMatrix const &m) override;
  int CHGGRP(brGroup *g, int type) override;
  brLayer *GENLYR(brModel *m) override;
  void DELLYR(brLayer *l) override;
  void ADDLYR(brLayer *parent, brLayer *child, brLayer *before) override;
  brLayer *RELLYR(brLayer *parent, brLayer *child) override;
  void ADDLGRP(brLayer *l, brGroup *g, brGroup *before) override;
  brGroup *RELLGRP(brLayer *l, brGroup *g) override;
  void ADDLSHL(brLayer *l, brShell *s, brShell *before) override;
  brShell *RELLSHL(brLayer *l, brShell *s) override;

  void MVSHL(brShell *s, brVector const &v) override;
  void ROTSHL(brShell *s, brVector const &o, brVector const &axis, double angle) override;
  void SCLSHL(brShell *s, brVector const &ctr, double factor) override;
  void MIRSHL(brShell *s, brVector const &q, brVector const &n) override;
  void NEGSHL(brShell *s) override;
  void TRSSHL(brShell *s, brMatrix const &m) override;
  brShell *SEPSHL(brFace *f) override;
  void MRGSHL(brShell *s, brFace *f) override;
  brShell *CPYSHL(brShell *s) override;
  void UNISHL(brShell *s, brShell *copy) override;
  // Takes a shell apart with everything it owns but its geometry element and its layers; the
  // counters of its element kinds go back to the lowest number taken; every element leaves the
  // element table before it is destroyed.
  void DeleteShl(brShell *s);

  brModel *NewMdl(int type) override;
  int DelMdl(brModel *m) override;
  brModel *CopyMdl(brModel *m, brArray<brShell *> const *selection) override;
  brModel *SetCurMdl(brModel *m) override;
  void NewLcHst(brModel *m) override;
  void DelLcHst(brModel *m) override;
  void PackMdl(brModel *m) override;
  double SetMdlTol(brModel *m, double tol) override;
  double SetMdlScl(brModel *m, double scl) override;

  brArray<brSfSet *> GenSfSetsA(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                int nonManifold, brArray<brSurface *> *surfaces,
                                brArray<int> *copies, brArray<brPoint *> *pointList,
                                brModel *m) override;
  brArray<brSfSet *> GenSfSetsB(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                int nonManifold, brArray<brSurface *> *surfaces,
                                brModel *m) override;
  brArray<brSfSet *> GenSfSets(brPolygon const &pg, int type, brArray<brPoint *> *points,
                               int nonManifold, brModel *m) override;
  void ChkSegMode(brShell *s) override;
  void MakeSegs(brShell *s) override;
  brArray<brCvSeq *> GenCvSeqs(brPolyln const &lines, int type, brArray<brPoint *> *points,
                               brModel *m) override;

  // The records redone and undone again on an id-for-id copy of the current model without a
  // history, which is deleted again; the current model is untouched whatever happens.
  int TrialReplay(brArray<brPtr<brOpData>> const &recs) override;

  // Replay bodies: the recorded raw operation again, every number checked, recorded numbers
  // forced on what it makes.
  void ReplayNOP(int const *p) override;
  void ReplaySETMAX(int const *p) override;
  void ReplayMVFS(int const *p) override;
  void ReplayKVFS(int const *p) override;
  void ReplayMEV(int const *p) override;
  void ReplayKEV(int const *p) override;
  void ReplayMVE(int const *p) override;
  void ReplayKVE(int const *p) override;
  void ReplaySVME(int const *p) override;
  void ReplayJVKE(int const *p) override;
  void ReplayMEF(int const *p) override;
  void ReplayKEF(int const *p) override;
  void ReplayKEMR(int const *p) override;
  void ReplayMEKR(int const *p) override;
  void ReplayKFMRH(int const *p) override;
  void ReplayMFKRH(int const *p) override;
  void ReplayRINGMV(int const *p) override;
  void ReplayXCHGHF(int const *p) override;
  void ReplayFANMV(int const *p) override;
  void ReplayCSF(int const *p) override;
  void ReplayUSF(int const *p) override;
  void ReplayCCV(int const *p) override;
  void ReplayUCV(int const *p) override;
  void ReplayCPT(int const *p) override;
  void ReplayUPT(int const *p) override;
  void ReplayTSF3(int const *p) override;
  void ReplayDSF3(int const *p) override;
  void ReplayTCV3(int const *p) override;
  void ReplayDCV3(int const *p) override;
  void ReplayTPT3(int const *p) override;
  void ReplayDPT3(int const *p) override;
  void ReplayMSS(int const *p) override;
  void ReplayKSS(int const *p) override;
  void ReplayMCS(int const *p) override;
  void ReplayKCS(int const *p) override;
  void ReplayTSS(int const *p) override;
  void ReplayDSS(int const *p) override;
  void ReplayTCS(int const *p) override;
  void ReplayDCS(int const *p) override;
  void ReplayTTYSS(int const *p) override;
  void ReplayDTYSS(int const *p) override;
  void ReplayTTYCS(int const *p) override;
  void ReplayDTYCS(int const *p) override;
  void ReplaySEPSHL(int const *p) override;
  void ReplayMRGSHL(int const *p) override;
  void ReplayNEGSHL(int const *p) override;
  void ReplayCPYSHL(int const *p) override;
  void ReplayUNISHL(int const *p) override;
  void ReplayMVSHL(int shl, brVector const &v) override;
  void ReplayROTSHL(int shl, brVector const &pnt, brVector const &axis, double angle) override;
  void ReplaySCLSHL(int shl, brVector const &ctr, double factor) override;
  void ReplayMIRSHL(int shl, brVector const &pnt, brVector const &nrm) override;
  void ReplayTRSSHL(int shl, brMatrix const &m) override;
  void ReplayMRKLYR(int const *p) override;
  void ReplayMRKGRP(int const *p) override;
  void ReplayMRKSHL(int const *p) override;
  void ReplayMRKFC(int const *p) override;
  void ReplayMRKED(int const *p) override;
  void ReplayMRKVX(int const *p) override;
  void ReplayMRKLP(int const *p) override;
  void ReplayMRKHFLP(int const *p) override;
  void ReplayMRKHFVX(int const *p) override;
  void ReplayMRKSS(int const *p) override;
  void ReplayMRKCS(int const *p) override;
  void ReplayMRKSF(int const *p) override;
  void ReplayMRKCV(int const *p) override;
  void ReplayMRKPT(int const *p) override;
  void ReplayMRKSD(int const *p) override;
  void ReplayMRKCD(int const *p) override;
  void ReplayMRKPD(int const *p) override;
  void ReplayGENGRP(int const *p) override;
  void ReplayDELGRP(int const *p) override;
  void ReplayADDGRP(int const *p) override;
  void ReplayRELGRP(int const *p) override;
  void ReplayADDSHL(int const *p) override;
  void ReplayRELSHL(int const *p) override;
  void ReplayCHGGRP(int const *p) override;
  void ReplayGENLYR(int const *p) override;
  void ReplayDELLYR(int const *p) override;
  void ReplayADDLYR(int const *p) override;
  void ReplayRELLYR(int const *p) override;
  void ReplayADDLGRP(int const *p) override;
  void ReplayRELLGRP(int const *p) override;
  void ReplayADDLSHL(int const *p) override;
  void ReplayRELLSHL(int const *p) override;
  void ReplaySETAT(int el, int type, brAtData const *value) override;
  void ReplayDELAT(int el, int type, brAtData const *value) override;
  void ReplayCHGAT(int el, int type, char const *, int first, int second, brAtData const *part,
                   brAtData const *) override;
  void ReplayMSF(int id, int datum, brSurface const *s) override;
  void ReplayKSF(int id, int, brSurface const *) override;
  void ReplayMCV(int id, int datum, brCurve const *c) override;
  void ReplayKCV(int id, int, brCurve const *) override;
  void ReplayMPT(int id, int datum, brPoint const *p) override;
  void ReplayKPT(int id, int, brPoint const *) override;
  void ReplayTRSGRP(int grp, brMatrix const &m) override;

  // The native model file.
  void WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) override;
  void WriteMdlList(brArray<brShell *> const &shells, char const *path, int text,
                    int order) override;
  brModel *ReadMdl(char const *path, int *text, int *order, int *history) override;
  brArray<brShell *> ReadMdlShl(brModel *m, char const *path, int *text, int *order) override;
  // The readers over the bytes of a file already in memory.
  brModel *ReadMdlMem(char const *bytes, size_t size, int *text, int *order, int *history);
  brArray<brShell *> ReadMdlShlMem(brModel *m, char const *bytes, size_t size, int *text,
                                   int *order);
  // Attributes of older files into their current forms after a read; 1 when anything changed.
  // Groups and layers numbered above the bases are the ones the read made.
  int MigrateAttr(brModel *m, int grpBase, int lyrBase);
  // What a read has decoded before anything is built.
  struct Parsed;
  // The attribute names a read registered, taken out again when it fails.
  struct NewNames;
  // The bytes of a file as a read goes through them, and the file a write makes.
  struct FileIn;
  class FileOut;
  // One section of a file: its model records (taking effect at once; only with model) and its
  // journal records, decoded into ops, up to the first tag that is neither; *lastMark (when given)
  // is where the last mark record went.
  template <class Ops>
  static void ReadNodeOps(brReplay *rp, FileIn &in, Ops &ops, Parsed *model, NewNames &reg, bool shift,
                          int *lastMark);

  // The shell dismantling of UnlinkShl: geometry and attributes go, edges, faces and vertices
  // are killed by raw operations down to one vertex.

private:
  // Before a join kills a's start vertex: every half-edge there outside a's fan moves to the
  // vertex to, fan by fan.
  void MoveOtherFans(brHalf *a, brVertex *to);
  void WriteMdlFile(brModel *m, brArray<brShell *> const *shells, char const *path, int text,
                    int order, int withHistory);
  void WriteMdlBody(brModel *hist, brModel *copy, FileOut &o);
  static void WriteMdlHdr(FileOut &o, brModel *m);
  static void WriteNodeOps(FileOut &o, brNode const *step, bool inverse);
  // scratch: m is a model of the read's own, deleted when the read fails, so the records are
  // not tried on a copy of it first.
  void ReadMdlBody(brModel *m, Parsed const &in, int grpBase, int lyrBase, bool merge,
                   bool scratch);
  void CloseMdlBody(brModel *m, double scl, int grpBase, int lyrBase, bool merge);
  brModel *StreamMdl(char const *bytes, size_t size, int format, int release, bool want,
                     Parsed &parsed, NewNames &reg);

  bool m_migrated = false;
  // Set while a read replays records into a model of its own, which nothing outside holds
  // elements of: a face split may then keep the longer side of the loop on the old loop object.
  bool m_ownModel = false;
  friend struct OwnModelReplay;
};

class brBasic1 : public brBasic0 {
public:
  brBasic1() {}
  ~brBasic1() override {}
};

// Helpers shared by the operation files.
namespace brOps {

// The model of a topological element (none for a detached one).
brModel *MdlOf(brHalf const *h);
brModel *MdlOf(brLoop const *l);
brModel *MdlOf(brFace const *f);
brModel *MdlOf(brEdge const *e);
brModel *MdlOf(brVertex const *v);

// Deletes every attribute of the element through its own deletion (journalled names go to the
// Euler set).
void DelAllAttr(brElem *e);

// The world's modification bits into the element's work word.
inline void Mark(brElem *e) {
  if (e && brCurWorld) e->SetWork(static_cast<unsigned>(brCurWorld->MdfWork()));
}
// Groups and layers are marked without bit 1.
inline void MarkGL(brElem *e) {
  if (e && brCurWorld) e->SetWork(static_cast<unsigned>(brCurWorld->MdfWork()) & ~2u);
}

// Hands a change to the model's history.
template <class F> void Rec(brModel *m, F f) {
  if (m)
    if (brHistory *h = m->LcHst()) f(h);
}

// A closed history refuses a change before anything is changed.
inline void Guard(brModel *m) {
  if (m)
    if (brHistory *h = m->LcHst()) h->ChkRec();
}

inline int Id(brElem const *e) { return e ? e->ElID() : 0; }

// A new element takes the next number of its kind and enters the element table.
inline void Number(brModel *m, brElem *e) { brTpBuild::Register(m, e); }
// Leaves the element table and is destroyed.
template <class T> void Kill(brModel *m, T *e) {
  brTpBuild::Unregister(m, e);
  delete e;
}
// Takes a new element out of the model again when it could not be numbered, or when its
// operation was refused after it was: its number goes back when it was the last handed out, so
// that a refused operation leaves the counters as they were.
template <class T> void Unmake(brModel *m, T *e) {
  if (e && e->ElID() > 0 && e->ElID() == brTpBuild::MaxIDOf(m, e->ElType())) --brTpBuild::MaxIDOf(m, e->ElType());
  Kill(m, e);
}
// A new edge and a new vertex of the shell, numbered in its model; both go again when either
// cannot be made or numbered.
inline void NewEdgeVertex(brShell *s, brEdge *&e, brVertex *&v) {
  brEdge *edge = new brEdge(s);
  brVertex *vertex;
  try {
    vertex = new brVertex(s);
  } catch (...) {
    delete edge;
    throw;
  }
  try {
    Number(s->ShlMdl(), edge);
    Number(s->ShlMdl(), vertex);
  } catch (...) {
    Unmake(s->ShlMdl(), vertex);
    Unmake(s->ShlMdl(), edge);
    throw;
  }
  e = edge;
  v = vertex;
}
// A new half-edge at the end of the ring of loop y (first and last: the ring so far) standing
// for h with the copies vx of its vertex and ex of its edge (null when it has none).
inline brHalf *CopyHalf(brLoop *y, brHalf const *h, brVertex *vx, brEdge *ex, brHalf *&first,
                        brHalf *&last) {
  using B = brTpBuild;
  brHalf *z = B::NewHalfRaw();
  B::HfLpOf(z) = y;
  if (!first) {
    first = z;
    B::NextOf(z) = B::PrevOf(z) = z;
  } else {
    B::NextOf(z) = first;
    B::PrevOf(z) = last;
    B::NextOf(last) = z;
    B::PrevOf(first) = z;
  }
  last = z;
  B::SetHfVx(z, vx);
  if (h->HfVx()->VxHf() == h) B::VxHfOf(vx) = z;
  if (brEdge *e = h->HfEd()) {
    B::HfEdOf(z) = ex;
    (e->LfHf() == h ? B::LfHfOf(ex) : B::RtHfOf(ex)) = z;
  }
  return z;
}

[[noreturn]] void Refuse(char const *src, int line);

}  // namespace brOps

// Converts the process information that layers numbered above lyrBase carry into element
// properties (the XVL3 read and the model-file migration share it).
void brConvertLayerProcessInfo(brModel *m, int lyrBase);

#endif
