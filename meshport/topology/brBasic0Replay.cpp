// The replay bodies: a record's Redo (or its inverse's Undo) runs the raw operation that it
// journals again on the current model, with every recorded number checked before use and the
// recorded numbers forced on what it makes.
#include <cstdlib>
#include <cstring>

#include "brBasic0.h"
#include "brHstOp0.h"
#include "brMatrix.h"

using namespace brOps;
using B = brTpBuild;

namespace {

constexpr char kSrcReplay[] = "brBasic0Replay";

// The recorded numbers a and b of the two half-edges an operation makes are checked before
// anything changes: positive, distinct and free, except that the lone half-edge the operation
// takes over for a (x) or for b (y) keeps its own; so a body never fails half done.
void NewHfIds(int a, brHalf const *x, int b, brHalf const *y) {
  brModel *m = brCurWorld->CurMdl();
  auto ok = [&](int id, brHalf const *lone) {
    if (id < 1) return false;
    brElem const *e = m->FindElem(id, EL_HALF);
    return !e || (lone && e == lone && !lone->HfEd());
  };
  if (a == b || !ok(a, x) || !ok(b, y)) {
    brErrInvBasic err("brBasic0Replay", 10);
    err.SetElID(ok(a, x) ? b : a);
    throw err;
  }
}

// Sharing demands the first element be designated and leaves it so; ending a share demands the
// leaving element be designated and hands the designation to its predecessor. Designations are
// not journalled, so a replayed share or unshare can meet another element designated (undoing a
// share ends it; undoing an unshare shares again from the predecessor): each replay designates
// the element its operation needs first. Should the operation refuse, the designation goes back
// as it was.
template <class E, class Op> void AsDesignated(E *e, Op op) {
  brGmData *d = brGmBuild::DataOf(e);
  brGmElem *was = d ? d->GmElem() : nullptr;
  if (d && was != e) brTpBuild::SetDesignated(d, e);
  try {
    op(e);
  } catch (...) {
    if (d && was != e) brTpBuild::SetDesignated(d, was);
    throw;
  }
}

}  // namespace

namespace {

// The makers whose bodies give the new half-edges their recorded numbers only after the
// operation has recorded; their other numbers are forced, so what they record is not compared.
bool Renumbers(brOpData const *r) {
  static char const *const kNames[] = {"MEV    ", "MVE    ", "SVME   ", "MEF    ", "MEKR   "};
  for (char const *n : kNames)
    if (std::strcmp(r->OpName(0), n) == 0) return true;
  return false;
}

bool SameRecord(brOpData const *a, brOpData const *b) {
  if (a->OpCode(0) != b->OpCode(0)) return false;
  int la = 0, lb = 0;
  char *ea = a->Encode(0, 0, &la);
  char *eb = b->Encode(0, 0, &lb);
  bool same = ea && eb && la == lb && std::memcmp(ea, eb, static_cast<size_t>(la)) == 0;
  std::free(ea);
  std::free(eb);
  return same;
}

}  // namespace

int brBasic0::TrialReplay(brArray<brPtr<brOpData>> const &recs) {
  brModel *m = Model();
  brModel *copy = CopyMdl(m, nullptr);
  // What each replayed operation records on the copy must be the record replayed: a record
  // whose numbers or values name other elements or values than the ones its operation takes
  // would replay, but its undo would not give the model back.
  brArray<brPtr<brOpData>> sink;
  try {
    brHstOp0::NewLcHst(copy)->SetSink(&sink);
  } catch (...) {
    DelMdl(copy);
    throw;
  }
  SetCurMdl(copy);
  // Forward, then back again: a step that replays but cannot be undone is refused as well.
  try {
    for (int i = 0; i < recs.Size(); i++) {
      sink.Clear();
      recs[i]->Redo();
      if (sink.Size() == 1 && !Renumbers(recs[i]) && !SameRecord(sink[0], recs[i])) {
        brErrInvBasic e(kSrcReplay, 20);
        throw e;
      }
    }
    for (int i = recs.Size(); i-- > 0;) recs[i]->Undo();
  } catch (...) {
    copy->LcHst()->SetSink(nullptr);
    SetCurMdl(m);
    DelMdl(copy);
    throw;
  }
  copy->LcHst()->SetSink(nullptr);
  SetCurMdl(m);
  DelMdl(copy);
  return 1;
}

#define HF(i) Need<brHalf>(p[i], EL_HALF)

void brBasic0::ReplayNOP(int const *p) { NOP(p[0], Model()); }
void brBasic0::ReplaySETMAX(int const *p) { SETMAX(p, Model()); }

void brBasic0::ReplayMVFS(int const *p) {
  Forced a(EL_HALF, p[0]), b(EL_SHELL, p[1]), c(EL_FACE, p[2]), d(EL_LOOP, p[3]), e(EL_VERTEX, p[4]);
  MVFS(Model());
}
void brBasic0::ReplayKVFS(int const *p) { KVFS(HF(0)); }

void brBasic0::ReplayMEV(int const *p) {
  brHalf *h = HF(0);
  NewHfIds(p[1], nullptr, p[2], h);
  // MEV makes the half-edge at h's vertex (unless h is a lone one it takes over), then the
  // one at the new vertex.
  HfNumbers hn;
  hn.Make(p[2], h->HfEd() != nullptr, p[1], 1);
  {
    Forced e(EL_EDGE, p[3]), v(EL_VERTEX, p[4]);
    MEV(h);
  }
  brHalf *hB = h->PrevHf(), *hA = hB->PrevHf();
  hn.Give(hB, p[1]);
  hn.Give(hA, p[2]);
}
void brBasic0::ReplayKEV(int const *p) { KEV(HF(1)); }

void brBasic0::ReplayMVE(int const *p) {
  brHalf *h = HF(0);
  NewHfIds(p[2], nullptr, p[1], nullptr);
  HfNumbers hn;
  hn.Make(p[2], 1, p[1], 1);
  {
    Forced e(EL_EDGE, p[3]), v(EL_VERTEX, p[4]);
    MVE(h);
  }
  brHalf *n = h->PrevHf(), *mt = n->MateHf();
  hn.Give(n, p[2]);
  hn.Give(mt, p[1]);
}
void brBasic0::ReplayKVE(int const *p) { KVE(HF(1)); }

void brBasic0::ReplaySVME(int const *p) {
  brHalf *h1 = HF(0), *h2 = HF(1);
  NewHfIds(p[2], h1 != h2 ? h2 : nullptr, p[3], h1);
  HfNumbers hn;
  hn.Make(p[3], h1->HfEd() != nullptr, p[2], h2->HfEd() != nullptr || h2 == h1);
  {
    Forced e(EL_EDGE, p[4]), v(EL_VERTEX, p[5]);
    SVME(h1, h2);
  }
  brHalf *hB = h2->PrevHf(), *hA = h1->PrevHf();
  hn.Give(hB, p[2]);
  hn.Give(hA, p[3]);
}
void brBasic0::ReplayJVKE(int const *p) { JVKE(HF(2), HF(3)); }

void brBasic0::ReplayMEF(int const *p) {
  brHalf *h1 = HF(0), *h2 = HF(1);
  NewHfIds(p[2], h1, p[3], h1 != h2 ? h2 : nullptr);
  HfNumbers hn;
  hn.Make(p[2], h1->HfEd() != nullptr, p[3], h2->HfEd() != nullptr || h2 == h1);
  {
    Forced f(EL_FACE, p[4]), l(EL_LOOP, p[5]), e(EL_EDGE, p[6]);
    MEF(h1, h2);
  }
  brHalf *n = h2->PrevHf(), *mt = n->MateHf();
  hn.Give(n, p[2]);
  hn.Give(mt, p[3]);
}
void brBasic0::ReplayKEF(int const *p) { KEF(HF(2), HF(3)); }

void brBasic0::ReplayKEMR(int const *p) {
  brHalf *a = HF(2), *b = HF(3);
  Forced l(EL_LOOP, p[4]);
  KEMR(a, b);
}
void brBasic0::ReplayMEKR(int const *p) {
  brHalf *h1 = HF(0), *h2 = HF(1);
  NewHfIds(p[2], h1, p[3], h2);
  HfNumbers hn;
  hn.Make(p[2], h1->HfEd() != nullptr, p[3], h2->HfEd() != nullptr || h2 == h1);
  {
    Forced e(EL_EDGE, p[5]);
    MEKR(h1, h2);
  }
  brHalf *hA = h2->PrevHf(), *hB = h1->PrevHf();
  hn.Give(hA, p[2]);
  hn.Give(hB, p[3]);
}
void brBasic0::ReplayKFMRH(int const *p) { KFMRH(Need<brFace>(p[0], EL_FACE), Need<brLoop>(p[1], EL_LOOP)); }
void brBasic0::ReplayMFKRH(int const *p) {
  brLoop *l = Need<brLoop>(p[1], EL_LOOP);
  Forced f(EL_FACE, p[2]);
  MFKRH(l);
}
void brBasic0::ReplayRINGMV(int const *p) {
  RINGMV(Need<brLoop>(p[0], EL_LOOP), Need<brFace>(p[3], EL_FACE), nullptr);
}
void brBasic0::ReplayXCHGHF(int const *p) { XCHGHF(Need<brEdge>(p[0], EL_EDGE)); }
void brBasic0::ReplayFANMV(int const *p) {
  brVertex *from = Need<brVertex>(p[0], EL_VERTEX), *to = Need<brVertex>(p[1], EL_VERTEX);
  brHalf *h = HF(2);
  if (h->HfVx() != from) {
    brErrInvBasic err(kSrcReplay, 30);
    err.SetElID(p[2]);
    throw err;
  }
  FANMV(h, to);
}

void brBasic0::ReplayCSF(int const *p) {
  brSurface *b = Need<brSurface>(p[1], EL_SURFACE);
  AsDesignated(Need<brSurface>(p[0], EL_SURFACE), [&](brSurface *a) { CSF(a, b, p[2]); });
}
void brBasic0::ReplayUSF(int const *p) {
  AsDesignated(Need<brSurface>(p[1], EL_SURFACE), [&](brSurface *s) { USF(s, nullptr); });
}
void brBasic0::ReplayCCV(int const *p) {
  brCurve *b = Need<brCurve>(p[1], EL_CURVE);
  AsDesignated(Need<brCurve>(p[0], EL_CURVE), [&](brCurve *a) { CCV(a, b, p[2]); });
}
void brBasic0::ReplayUCV(int const *p) {
  AsDesignated(Need<brCurve>(p[1], EL_CURVE), [&](brCurve *c) { UCV(c, nullptr); });
}
void brBasic0::ReplayCPT(int const *p) {
  brPoint *b = Need<brPoint>(p[1], EL_POINT);
  AsDesignated(Need<brPoint>(p[0], EL_POINT), [&](brPoint *a) { CPT(a, b); });
}
void brBasic0::ReplayUPT(int const *p) {
  AsDesignated(Need<brPoint>(p[1], EL_POINT), [&](brPoint *q) { UPT(q); });
}
void brBasic0::ReplayTSF3(int const *p) { TSF3(Need<brFace>(p[0], EL_FACE), Need<brSurface>(p[1], EL_SURFACE)); }
void brBasic0::ReplayDSF3(int const *p) { DSF3(Need<brSurface>(p[1], EL_SURFACE)); }
void brBasic0::ReplayTCV3(int const *p) { TCV3(Need<brEdge>(p[0], EL_EDGE), Need<brCurve>(p[1], EL_CURVE)); }
void brBasic0::ReplayDCV3(int const *p) { DCV3(Need<brCurve>(p[1], EL_CURVE)); }
void brBasic0::ReplayTPT3(int const *p) { TPT3(Need<brVertex>(p[0], EL_VERTEX), Need<brPoint>(p[1], EL_POINT)); }
void brBasic0::ReplayDPT3(int const *p) { DPT3(Need<brPoint>(p[1], EL_POINT)); }
void brBasic0::ReplayMSS(int const *p) {
  Forced s(EL_SFSET, p[0]);
  MSS(Model());
}
void brBasic0::ReplayKSS(int const *p) { KSS(Need<brSfSet>(p[0], EL_SFSET)); }
void brBasic0::ReplayMCS(int const *p) {
  Forced s(EL_CVSEQ, p[0]);
  MCS(Model());
}
void brBasic0::ReplayKCS(int const *p) { KCS(Need<brCvSeq>(p[0], EL_CVSEQ)); }
void brBasic0::ReplayTSS(int const *p) { TSS(Need<brShell>(p[0], EL_SHELL), Need<brSfSet>(p[1], EL_SFSET)); }
void brBasic0::ReplayDSS(int const *p) { DSS(Need<brSfSet>(p[1], EL_SFSET)); }
void brBasic0::ReplayTCS(int const *p) { TCS(Need<brShell>(p[0], EL_SHELL), Need<brCvSeq>(p[1], EL_CVSEQ)); }
void brBasic0::ReplayDCS(int const *p) { DCS(Need<brCvSeq>(p[1], EL_CVSEQ)); }
void brBasic0::ReplayTTYSS(int const *p) { TTYSS(Need<brSfSet>(p[0], EL_SFSET), p[1]); }
void brBasic0::ReplayDTYSS(int const *p) { DTYSS(Need<brSfSet>(p[0], EL_SFSET)); }
void brBasic0::ReplayTTYCS(int const *p) { TTYCS(Need<brCvSeq>(p[0], EL_CVSEQ), p[1]); }
void brBasic0::ReplayDTYCS(int const *p) { DTYCS(Need<brCvSeq>(p[0], EL_CVSEQ)); }

void brBasic0::ReplaySEPSHL(int const *p) {
  brFace *f = Need<brFace>(p[0], EL_FACE);
  Forced s(EL_SHELL, p[2]);
  SEPSHL(f);
}
void brBasic0::ReplayMRGSHL(int const *p) { MRGSHL(Need<brShell>(p[1], EL_SHELL), Need<brFace>(p[0], EL_FACE)); }

void brBasic0::ReplayNEGSHL(int const *p) { NEGSHL(Need<brShell>(p[0], EL_SHELL)); }
void brBasic0::ReplayCPYSHL(int const *p) {
  brShell *s = Need<brShell>(p[0], EL_SHELL);
  Forced c(EL_SHELL, p[1]);
  CPYSHL(s);
}
void brBasic0::ReplayUNISHL(int const *p) {
  UNISHL(Need<brShell>(p[0], EL_SHELL), Need<brShell>(p[1], EL_SHELL));
}
void brBasic0::ReplayMVSHL(int shl, brVector const &v) { MVSHL(Need<brShell>(shl, EL_SHELL), v); }
void brBasic0::ReplayROTSHL(int shl, brVector const &pnt, brVector const &axis, double angle) {
  ROTSHL(Need<brShell>(shl, EL_SHELL), pnt, axis, angle);
}
void brBasic0::ReplaySCLSHL(int shl, brVector const &ctr, double factor) {
  SCLSHL(Need<brShell>(shl, EL_SHELL), ctr, factor);
}
void brBasic0::ReplayMIRSHL(int shl, brVector const &pnt, brVector const &nrm) {
  MIRSHL(Need<brShell>(shl, EL_SHELL), pnt, nrm);
}
void brBasic0::ReplayTRSSHL(int shl, brMatrix const &m) { TRSSHL(Need<brShell>(shl, EL_SHELL), m); }

void brBasic0::ReplayMRKLYR(int const *p) { MRKLYR(Need<brLayer>(p[0], EL_LAYER)); }
void brBasic0::ReplayMRKGRP(int const *p) { MRKGRP(Need<brGroup>(p[0], EL_GROUP)); }
void brBasic0::ReplayMRKSHL(int const *p) { MRKSHL(Need<brShell>(p[0], EL_SHELL)); }
void brBasic0::ReplayMRKFC(int const *p) { MRKFC(Need<brFace>(p[0], EL_FACE), p[2]); }
void brBasic0::ReplayMRKED(int const *p) { MRKED(Need<brEdge>(p[0], EL_EDGE), p[2]); }
void brBasic0::ReplayMRKVX(int const *p) { MRKVX(Need<brVertex>(p[0], EL_VERTEX), p[2]); }
void brBasic0::ReplayMRKLP(int const *p) { MRKLP(Need<brLoop>(p[0], EL_LOOP)); }
void brBasic0::ReplayMRKHFLP(int const *p) { MRKHFLP(HF(0)); }
void brBasic0::ReplayMRKHFVX(int const *p) { MRKHFVX(HF(0)); }
void brBasic0::ReplayMRKSS(int const *p) { MRKSS(Need<brSfSet>(p[0], EL_SFSET)); }
void brBasic0::ReplayMRKCS(int const *p) { MRKCS(Need<brCvSeq>(p[0], EL_CVSEQ)); }
void brBasic0::ReplayMRKSF(int const *p) { MRKSF(Need<brSurface>(p[0], EL_SURFACE)); }
void brBasic0::ReplayMRKCV(int const *p) { MRKCV(Need<brCurve>(p[0], EL_CURVE)); }
void brBasic0::ReplayMRKPT(int const *p) { MRKPT(Need<brPoint>(p[0], EL_POINT)); }
void brBasic0::ReplayMRKSD(int const *p) { MRKSD(Need<brSurface>(p[0], EL_SURFACE)); }
void brBasic0::ReplayMRKCD(int const *p) { MRKCD(Need<brCurve>(p[0], EL_CURVE)); }
void brBasic0::ReplayMRKPD(int const *p) { MRKPD(Need<brPoint>(p[0], EL_POINT)); }

void brBasic0::ReplayGENGRP(int const *p) {
  Forced g(EL_GROUP, p[0]);
  GENGRP(Model());
}
void brBasic0::ReplayDELGRP(int const *p) { DELGRP(Need<brGroup>(p[0], EL_GROUP)); }
void brBasic0::ReplayADDGRP(int const *p) {
  ADDGRP(Need<brGroup>(p[0], EL_GROUP), Need<brGroup>(p[1], EL_GROUP), Opt<brGroup>(p[2], EL_GROUP));
}
void brBasic0::ReplayRELGRP(int const *p) { RELGRP(Need<brGroup>(p[0], EL_GROUP), Need<brGroup>(p[1], EL_GROUP)); }
void brBasic0::ReplayADDSHL(int const *p) {
  ADDSHL(Need<brGroup>(p[0], EL_GROUP), Need<brShell>(p[1], EL_SHELL), Opt<brShell>(p[2], EL_SHELL));
}
void brBasic0::ReplayRELSHL(int const *p) { RELSHL(Need<brGroup>(p[0], EL_GROUP), Need<brShell>(p[1], EL_SHELL)); }
void brBasic0::ReplayCHGGRP(int const *p) {
  brGroup *g = Need<brGroup>(p[0], EL_GROUP);
  CHGGRP(g, g->GrpType() + p[1]);
}
void brBasic0::ReplayGENLYR(int const *p) {
  Forced l(EL_LAYER, p[0]);
  GENLYR(Model());
}
void brBasic0::ReplayDELLYR(int const *p) { DELLYR(Need<brLayer>(p[0], EL_LAYER)); }
void brBasic0::ReplayADDLYR(int const *p) {
  ADDLYR(Need<brLayer>(p[0], EL_LAYER), Need<brLayer>(p[1], EL_LAYER), Opt<brLayer>(p[2], EL_LAYER));
}
void brBasic0::ReplayRELLYR(int const *p) { RELLYR(Need<brLayer>(p[0], EL_LAYER), Need<brLayer>(p[1], EL_LAYER)); }
void brBasic0::ReplayADDLGRP(int const *p) {
  ADDLGRP(Need<brLayer>(p[0], EL_LAYER), Need<brGroup>(p[1], EL_GROUP), Opt<brGroup>(p[2], EL_GROUP));
}
void brBasic0::ReplayRELLGRP(int const *p) { RELLGRP(Need<brLayer>(p[0], EL_LAYER), Need<brGroup>(p[1], EL_GROUP)); }
void brBasic0::ReplayADDLSHL(int const *p) {
  ADDLSHL(Need<brLayer>(p[0], EL_LAYER), Need<brShell>(p[1], EL_SHELL), Opt<brShell>(p[2], EL_SHELL));
}
void brBasic0::ReplayRELLSHL(int const *p) { RELLSHL(Need<brLayer>(p[0], EL_LAYER), Need<brShell>(p[1], EL_SHELL)); }

void brBasic0::ReplaySETAT(int el, int type, brAtData const *value) {
  brElem *e = NeedAt(el, type);
  SETAT(e, brPtr<brAtData>(value->Copy()));
}
void brBasic0::ReplayDELAT(int el, int type, brAtData const *value) { DELAT(NeedAt(el, type), value->AtName()); }
void brBasic0::ReplayCHGAT(int el, int type, char const *, int first, int second, brAtData const *part,
                           brAtData const *) {
  CHGAT(NeedAt(el, type), brPtr<brAtData>(part->Copy()), first, second);
}

void brBasic0::ReplayMSF(int id, int datum, brSurface const *s) {
  brSurface tmp = s->Copy();
  brSurface *n = new brSurface(tmp);
  try {
    Forced a(EL_SURFACE, id);
    if (datum > 0) {
      Forced b(EL_SFDATA, datum);
      MSF(n, Model());
    } else {
      MSF(n, Model());
    }
  } catch (...) {
    if (n->ElID() == 0) delete n;
    throw;
  }
}
void brBasic0::ReplayKSF(int id, int, brSurface const *) {
  brSurface *s = Need<brSurface>(id, EL_SURFACE);
  KSF(s);
  delete s;
}
void brBasic0::ReplayMCV(int id, int datum, brCurve const *c) {
  brCurve tmp = c->Copy();
  // A 3-D curve with data of a model has the model's tolerance, whatever the record carried.
  if (!tmp.TstAuto() && tmp.CvData() && tmp.SpType() == 0) tmp = tmp.WithTol(Model()->MdlTol());
  brCurve *n = new brCurve(tmp);
  try {
    Forced a(EL_CURVE, id);
    if (datum > 0) {
      Forced b(EL_CVDATA, datum);
      MCV(n, Model());
    } else {
      MCV(n, Model());
    }
  } catch (...) {
    if (n->ElID() == 0) delete n;
    throw;
  }
}
void brBasic0::ReplayKCV(int id, int, brCurve const *) {
  brCurve *c = Need<brCurve>(id, EL_CURVE);
  KCV(c);
  delete c;
}
void brBasic0::ReplayMPT(int id, int datum, brPoint const *p) {
  // A point of a model has the model's tolerance, whatever the record carried.
  brPoint *n = p->PtData() ? new brPoint(p->PtData()->Copy(), Model()->MdlTol()) : new brPoint;
  try {
    Forced a(EL_POINT, id);
    if (datum > 0) {
      Forced b(EL_PTDATA, datum);
      MPT(n, Model());
    } else {
      MPT(n, Model());
    }
  } catch (...) {
    if (n->ElID() == 0) delete n;
    throw;
  }
}
void brBasic0::ReplayKPT(int id, int, brPoint const *) {
  brPoint *p = Need<brPoint>(id, EL_POINT);
  KPT(p);
  delete p;
}
void brBasic0::ReplayTRSGRP(int grp, brMatrix const &m) { TRSGRP(Need<brGroup>(grp, EL_GROUP), m); }
