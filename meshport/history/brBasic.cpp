// What the basic-operation object offers the records: the record prototype table with its name
// hash, the checked element access of the replay bodies, and bodies that answer brErrNoModule
// until the object provides them.
#include <climits>
#include <algorithm>
#include <cstring>
#include <exception>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brModel.h"
#include "brOpData.h"
#include "brReplay.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Turns stored history records back into record objects and gives their replay a checked way into
// the current model. A read hashes the record name, probes a table of prototypes and lets them try
// to decode the bytes; the table is filled on the first read. During replay, World() yields the
// world's basic-operation object, NeedElem and NeedAt resolve recorded ids, and the Forced and
// HfNumbers guards steer the model's id counters so that remade elements get their recorded
// numbers back.
constexpr char kSrc[] = "brBasic";
constexpr int kLineNoBasic = 210;   // no basic-operation object in the world
constexpr int kLineNoBody = 220;    // a body this object does not provide
constexpr int kLineNoModel = 230;   // replay without a current model
constexpr int kLineNoElem = 240;    // a recorded number that names no element
constexpr int kLineTaken = 250;     // a number to force that is taken or not positive

brBasic *gLastBasic = nullptr;
brReplay *gLastReplay = nullptr;

[[noreturn]] void NoBody() { throw brErrNoModule(kSrc, kLineNoBody); }

[[noreturn]] void NoElem(int id) {
  brErrInvBasic e(kSrc, kLineNoElem);
  e.SetElID(id);
  throw e;
}

}  // namespace

// Slot 0 lies outside the hash range 1 to 255 and serves as a flag: the reserved pointer in it
// means that the prototypes are still to be made.
brReplay::brReplay() { m_proto[0] = brPtr<brOpData>::Reserved(); }

brReplay::brReplay(brReplay const &o) {
  for (int i = 0; i < 256; ++i) m_proto[i] = o.m_proto[i];
}

brReplay &brReplay::operator=(brReplay const &o) {
  for (int i = 0; i < 256; ++i) m_proto[i] = o.m_proto[i];
  return *this;
}

brReplay::~brReplay() {}

brBasic::~brBasic() {}

brReplay *brReplay::World() {
  brBasic *b = brCurWorld ? brCurWorld->BasicCell.InUse : nullptr;
  if (!b) throw brErrNoModule(kSrc, kLineNoBasic);
  // The cast is repeated when the world's object differs from the last one seen; otherwise the
  // stored result is returned.
  if (b != gLastBasic) {
    brReplay *r = dynamic_cast<brReplay *>(b);
    if (!r) throw brErrNoModule(kSrc, kLineNoBasic);
    gLastBasic = b;
    gLastReplay = r;
  }
  return gLastReplay;
}

// ---- prototype table ---------------------------------------------------------------------------

int brReplay::OpNameHash(char const *name) {
  unsigned char c[8] = {};
  for (int i = 0; i < 8 && name[i]; ++i) c[i] = static_cast<unsigned char>(name[i]);
  unsigned w0 = c[0] | c[1] << 8 | c[2] << 16 | static_cast<unsigned>(c[3]) << 24;
  unsigned w1 = c[4] | c[5] << 8 | c[6] << 16 | static_cast<unsigned>(c[7]) << 24;
  // The first character is shifted out, so names that differ only there share a hash: MEV and KEV
  // both give (69 + 86 * 256) % 255 + 1 = 156.
  return static_cast<int>(((w0 >> 8) + w1) % 255u + 1u);
}

void brReplay::MakeOpProto() {
  if (m_proto[0] == nullptr) return;
  // The table counts as made (slot 0 cleared) only once every prototype is: a prototype
  // refused for want of memory leaves it to be made on the next read.
  brPtr<brOpData> made[128];
  int k = 0;
  // Default-initialised: "new T()" would zero the header word and the pool slot index in it.
#define BR_PROTO(N) made[k++] = new brOp##N;
  BR_PROTO(NOP) BR_PROTO(SETAT) BR_PROTO(DELAT) BR_PROTO(CHGAT) BR_PROTO(SETMAX)
  BR_PROTO(MVFS) BR_PROTO(KVFS) BR_PROTO(MEV) BR_PROTO(KEV) BR_PROTO(MVE) BR_PROTO(KVE)
  BR_PROTO(SVME) BR_PROTO(JVKE) BR_PROTO(MEF) BR_PROTO(KEF) BR_PROTO(KEMR) BR_PROTO(MEKR)
  BR_PROTO(KFMRH) BR_PROTO(MFKRH) BR_PROTO(RINGMV) BR_PROTO(XCHGHF)
  BR_PROTO(MSF) BR_PROTO(KSF) BR_PROTO(MCV) BR_PROTO(KCV) BR_PROTO(MPT) BR_PROTO(KPT)
  BR_PROTO(CSF) BR_PROTO(USF) BR_PROTO(CCV) BR_PROTO(UCV) BR_PROTO(CPT) BR_PROTO(UPT)
  BR_PROTO(TSF3) BR_PROTO(DSF3) BR_PROTO(TCV3) BR_PROTO(DCV3) BR_PROTO(TPT3) BR_PROTO(DPT3)
  BR_PROTO(MSS) BR_PROTO(KSS) BR_PROTO(MCS) BR_PROTO(KCS) BR_PROTO(TSS) BR_PROTO(DSS)
  BR_PROTO(TCS) BR_PROTO(DCS) BR_PROTO(TTYSS) BR_PROTO(DTYSS) BR_PROTO(TTYCS) BR_PROTO(DTYCS)
  BR_PROTO(MVSHL) BR_PROTO(ROTSHL) BR_PROTO(SCLSHL) BR_PROTO(MIRSHL) BR_PROTO(NEGSHL)
  BR_PROTO(TRSSHL) BR_PROTO(SEPSHL) BR_PROTO(MRGSHL) BR_PROTO(CPYSHL) BR_PROTO(UNISHL)
  BR_PROTO(MRKLYR) BR_PROTO(MRKGRP) BR_PROTO(MRKSHL) BR_PROTO(MRKFC) BR_PROTO(MRKED)
  BR_PROTO(MRKVX) BR_PROTO(MRKLP) BR_PROTO(MRKHFLP) BR_PROTO(MRKHFVX) BR_PROTO(MRKSS)
  BR_PROTO(MRKCS) BR_PROTO(MRKSF) BR_PROTO(MRKCV) BR_PROTO(MRKPT) BR_PROTO(MRKSD)
  BR_PROTO(MRKCD) BR_PROTO(MRKPD)
  BR_PROTO(GENGRP) BR_PROTO(DELGRP) BR_PROTO(ADDGRP) BR_PROTO(RELGRP) BR_PROTO(ADDSHL)
  BR_PROTO(RELSHL) BR_PROTO(TRSGRP) BR_PROTO(CHGGRP) BR_PROTO(GENLYR) BR_PROTO(DELLYR)
  BR_PROTO(ADDLYR) BR_PROTO(RELLYR) BR_PROTO(ADDLGRP) BR_PROTO(RELLGRP) BR_PROTO(ADDLSHL)
  BR_PROTO(RELLSHL) BR_PROTO(FANMV)
#undef BR_PROTO
  m_proto[0] = nullptr;
  for (int i = 0; i < k; ++i) {
    int h = OpNameHash(made[i]->OpName(0));
    int j = h;
    // Linear probing over 1 to 255, stepping from 255 to 1 so that slot 0 is left out. No entry is
    // removed here later, so an empty slot tells ReadRecord that no further candidate follows.
    do {
      if (m_proto[j] == nullptr) {
        m_proto[j] = made[i];
        break;
      }
      j = j == 255 ? 1 : j + 1;
    } while (j != h);
  }
}

// Probes from the name's slot in the same order as the table was filled. Through used it reports
// the decoder's count on success, 0 when the name cannot be read or a decoder stops the search,
// and -1 when no prototype accepts the record.
brOpData *brReplay::ReadRecord(int release, brBool text, brBool shiftIds, char const *buf,
                               int length, int *used) {
  MakeOpProto();
  *used = 0;
  brIO::Reader r{text, buf, length < 0 ? 0 : length};
  char name[8] = {};
  if (!buf || !r.Get(brStrChar, 7, name)) return nullptr;
  int h = OpNameHash(name);
  int j = h;
  do {
    brOpData *p = m_proto[j];
    if (!p) break;
    int u = 0;
    brOpData *rec = p->Decode(release, text, shiftIds, buf, length, &u);
    if (rec) {
      *used = u;
      return rec;
    }
    // A null result with u still 0 stops the search; any other u moves on to the next slot, since
    // different names can share a hash.
    if (u == 0) return nullptr;
    j = j == 255 ? 1 : j + 1;
  } while (j != h);
  *used = -1;
  return nullptr;
}

// ---- checked access ------------------------------------------------------------------------

brModel *brReplay::Model() {
  brModel *m = brCurWorld ? brCurWorld->CurMdl() : nullptr;
  if (!m) throw brErrInvBasic(kSrc, kLineNoModel);
  return m;
}

brElem *brReplay::NeedElem(int id, brElType t) {
  brModel *m = Model();
  brElem *e = id > 0 ? m->FindElem(id, t) : nullptr;
  if (!e) NoElem(id);
  return e;
}

brElem *brReplay::NeedAt(int el, int type) {
  // The model is not looked up by number, so el is ignored for it.
  if (type == EL_MODEL) return Model();
  brElType t = brOpData::CounterOf(type);
  if (t == EL_NONE) NoElem(el);
  return NeedElem(el, t);
}

brReplay::Forced::Forced(brElType t, int id) : m_mdl(Model()), m_type(t), m_saved(0) {
  // Tested before the counter is touched, because a throwing constructor runs no destructor to put
  // it back.
  if (id < 1 || m_mdl->FindElem(id, t)) {
    brErrInvBasic e(kSrc, kLineTaken);
    e.SetElID(id);
    throw e;
  }
  m_saved = m_mdl->MaxID(t);
  // The next element of this type is numbered id. With a maximum of 40 and id 12 the counter drops
  // to 11, and the destructor lifts it from 12 back to 40; with id 57 it stays at 57.
  brTpBuild::SetMaxID(m_mdl, t, id - 1);
}

brReplay::Forced::~Forced() {
  if (m_mdl->MaxID(m_type) < m_saved) brTpBuild::SetMaxID(m_mdl, m_type, m_saved);
}

brReplay::HfNumbers::HfNumbers() : m_mdl(Model()), m_max(m_mdl->MaxHfID()) {}

brReplay::HfNumbers::~HfNumbers() {
  // After a failure the half-edges may keep the numbers they were made with: never lower.
  if (std::uncaught_exceptions() > 0 && m_mdl->MaxHfID() > m_max) return;
  // Drops provisional numbers: the counter returns to the old maximum or to the highest number
  // given, whichever is larger.
  brTpBuild::SetMaxID(m_mdl, EL_HALF, m_max);
}

void brReplay::HfNumbers::Make(int a, brBool aMade, int b, brBool bMade) {
  int from;
  // Two halves with consecutive numbers get them straight from the counter: 7 and 8 start from 6.
  // A single one starts from its number less one. Otherwise counting starts above the numbers in
  // play, such as from 20 for 9 and 4 under a maximum of 20, and Give renumbers the halves later.
  // The INT_MAX test keeps a + 1 from overflowing.
  if (aMade && bMade && a < INT_MAX && b == a + 1)
    from = a - 1;
  else if (!aMade != !bMade)
    from = (aMade ? a : b) - 1;
  else
    from = std::max(m_mdl->MaxHfID(), std::max(a, b));
  brTpBuild::SetMaxID(m_mdl, EL_HALF, from);
}

void brReplay::HfNumbers::Give(brHalf *h, int id) {
  // Made under its number already: nothing to look up.
  if (h && id > 0 && h->ElID() == id) {
    if (id > m_max) m_max = id;
    return;
  }
  brElem *e = h;
  brElem *there = id > 0 ? m_mdl->FindElem(id, EL_HALF) : nullptr;
  if (!h || id < 1 || (there && there != e)) {
    brErrInvBasic err(kSrc, kLineTaken);
    err.SetElID(id);
    throw err;
  }
  if (there != e) {
    // Taken out under the old number and put back under the new one; changing the id while the
    // element sits in the hash would leave it filed under a number it no longer has.
    m_mdl->ElHash()->Remove(e);
    brTpBuild::SetID(e, id);
    m_mdl->ElHash()->Insert(e);
  }
  if (id > m_max) m_max = id;
}

// ---- bodies until the object provides them -------------------------------------------------------

#define BR_REPLAY_INT_DEFAULT(N, P, C, F, I, O) \
  void brReplay::Replay##N(int const *) { NoBody(); }
// One throwing body for each record in the list, taking the bare int fields; records with
// attributes, geometry, vectors or matrices have theirs written out below.
BR_OP_INT_LIST(BR_REPLAY_INT_DEFAULT)
#undef BR_REPLAY_INT_DEFAULT

int brReplay::TrialReplay(brArray<brPtr<brOpData>> const &) { return 0; }

void brReplay::ReplaySETAT(int, int, brAtData const *) { NoBody(); }
void brReplay::ReplayDELAT(int, int, brAtData const *) { NoBody(); }
void brReplay::ReplayCHGAT(int, int, char const *, int, int, brAtData const *, brAtData const *) {
  NoBody();
}
void brReplay::ReplayMSF(int, int, brSurface const *) { NoBody(); }
void brReplay::ReplayKSF(int, int, brSurface const *) { NoBody(); }
void brReplay::ReplayMCV(int, int, brCurve const *) { NoBody(); }
void brReplay::ReplayKCV(int, int, brCurve const *) { NoBody(); }
void brReplay::ReplayMPT(int, int, brPoint const *) { NoBody(); }
void brReplay::ReplayKPT(int, int, brPoint const *) { NoBody(); }
void brReplay::ReplayMVSHL(int, brVector const &) { NoBody(); }
void brReplay::ReplayROTSHL(int, brVector const &, brVector const &, double) { NoBody(); }
void brReplay::ReplaySCLSHL(int, brVector const &, double) { NoBody(); }
void brReplay::ReplayMIRSHL(int, brVector const &, brVector const &) { NoBody(); }
void brReplay::ReplayTRSSHL(int, brMatrix const &) { NoBody(); }
void brReplay::ReplayTRSGRP(int, brMatrix const &) { NoBody(); }
