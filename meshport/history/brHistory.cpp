// A model's local history: its chain of steps, the step operations with their state checks,
// replay under the locked state, marks, and the recorders that append records to the open step.
#include "brHistory.h"

#include <climits>
#include <new>
#include <vector>

#include "brError.h"
#include "brModel.h"
#include "brOpData.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Keeps a model's undo history as a doubly linked chain of nodes whose records run in the order
// they were made. Open starts a step and Reopen resumes the current one; recorders append to it
// until Close or Cancel ends it. Undo and Redo replay a whole node and then move m_ct, so the
// nodes after m_ct form the redo side. A new step deletes that side or, if cancelable, parks it in
// m_sv of the node before. Step operations need a closed history, marks an open one, and a locked
// history ignores the recorders.
constexpr char kSrc[] = "brHistory";
constexpr int kLineOpened = 310;
constexpr int kLineClosed = 320;
constexpr int kLineLocked = 330;
constexpr int kLineRoot = 340;
constexpr int kLineLeaf = 350;
constexpr int kLineRestore = 360;  // stored steps without a current one
constexpr int kLineNoMemory = 370;

// The NdMax entries of the sixteen element kinds that have running maximum ids.
constexpr brElType kCounted[16] = {EL_PTDATA, EL_CVDATA, EL_SFDATA, EL_POINT, EL_CURVE,
                                   EL_SURFACE, EL_CVSEQ,  EL_SFSET,  EL_VERTEX, EL_HALF,
                                   EL_EDGE,    EL_LOOP,   EL_FACE,   EL_LAYER,  EL_SHELL,
                                   EL_GROUP};

// The records of from inserted at pos of to.
void Splice(std::vector<brPtr<brOpData>> &to, std::vector<brPtr<brOpData>>::iterator pos,
            std::vector<brPtr<brOpData>> const &from) {
  try {
    to.insert(pos, from.begin(), from.end());
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, kLineNoMemory);
  }
}

}  // namespace

// ---- nodes ---------------------------------------------------------------------------------------

brNode::brNode(brHistory *h)
    : brElem(EL_NODE), m_hst(h), m_pr(h->m_ct), m_ch(nullptr), m_sv(nullptr), m_max{} {
  // The new node goes behind the current one and becomes current. It overwrites that node's m_ch,
  // so whoever adds a step must have moved or deleted the redo side first.
  if (m_pr) m_pr->m_ch = this;
  if (!h->m_rt) h->m_rt = this;
  h->m_ct = this;
}

brNode::~brNode() {
  if (m_hst->m_ct == this) m_hst->m_ct = m_pr;
  if (!m_hst->m_ct) m_hst->m_rt = nullptr;
  if (m_pr && m_pr->m_ch == this) m_pr->m_ch = nullptr;
}

brModel *brNode::PrMdl() const { return m_hst->HstMdl(); }

void brNode::MaxOf(brModel const *m, int *max32) {
  for (int i = 0; i < 32; ++i) max32[i] = 0;
  if (m)
    for (brElType t : kCounted) max32[t - 16] = m->MaxID(t);
}

void brNode::SetNdMax(brModel const *m) { MaxOf(m, m_max); }

void brNode::SetNdMax(int const *max32) {
  for (int i = 0; i < 32; ++i) m_max[i] = max32[i];
}

void brNode::Append(brOpData *op) {
  brPtr<brOpData> keep(op);  // released again when the vector cannot grow
  try {
    m_ops.push_back(keep);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, kLineNoMemory);
  }
}

void brNode::SetOps(brArray<brPtr<brOpData>> const &ops) {
  try {
    m_ops.assign(ops.Data(), ops.Data() + ops.Size());
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, kLineNoMemory);
  }
}

brArray<brPtr<brOpData>> brNode::NdOps() const {
  brArray<brPtr<brOpData>> r;
  if (!m_ops.empty()) r.Insert(m_ops.data(), static_cast<int>(m_ops.size()), 0);
  return r;
}

// ---- history -------------------------------------------------------------------------------------

brHistory::brHistory(brHstType type, brModel *model)
    : brElem(EL_HISTORY), m_mdl(model), m_rt(nullptr), m_ct(nullptr), m_cnt(0), m_mark(0),
      m_nest(0) {
  SetFlag(static_cast<unsigned>(type) & 3u);
  // The model library asks through this rule whether a model's history records attribute
  // changes (a step of a mode other than 0 is open).
  brElem::SetHstRecording([](brHistory const *h) { return h->HstMode() != 0; });
  // The root node stands for the state before the first step, so m_rt and m_ct are set from here
  // on and Undo has a place to stop.
  NewNode();
  if (model) brTpBuild::SetLcHst(model, this);
}

brHistory::~brHistory() {
  if (brNode *r = m_rt) {
    // The chains go first, while the root is still there for m_ct to fall back on; the root's own
    // destructor then clears m_ct and m_rt.
    DropAfter(r);
    if (r->m_sv) DropChain(r->m_sv, r);
    r->m_sv = nullptr;
    m_ct = r;
    delete r;
  }
  if (m_mdl && m_mdl->LcHst() == this) brTpBuild::SetLcHst(m_mdl, nullptr);
}

// A locked history is refused in either case. Step operations pass (false, true) and so need a
// closed history; Close, Cancel and the marks pass (true, false) and need an open one.
void brHistory::Check(bool mayBeOpen, bool mayBeClosed) const {
  switch (HstStat()) {
    case brHstLocked: throw brErrHstLocked(kSrc, kLineLocked);
    case brHstOpened:
      if (!mayBeOpen) throw brErrHstOpened(kSrc, kLineOpened);
      break;
    default:
      if (!mayBeClosed) throw brErrHstClosed(kSrc, kLineClosed);
      break;
  }
}

brNode *brHistory::NewNode() {
  brNode *n = new brNode(this);
  brTpBuild::SetID(n, ++m_cnt);
  return n;
}

void brHistory::DropAfter(brNode *n) {
  brNode *c = n->m_ch;
  // Detached before deletion, so that n does not point at freed nodes; a chain parked in n's m_sv
  // is not touched.
  n->m_ch = nullptr;
  DropChain(c, n);
}

void brHistory::DropChain(brNode *first, brNode *fallback) {
  // Every node from first on, with the chains saved aside on them, deleted last first. This runs
  // from the destructor too, so it asks for no memory: the chains still to walk are queued through
  // their first nodes' m_pr, the nodes to delete stacked through theirs.
  brNode *queue = first, *tail = first, *dead = nullptr;
  if (first) first->m_pr = nullptr;
  while (brNode *start = queue) {
    queue = start->m_pr;
    if (!queue) tail = nullptr;
    // m_ch is still intact and carries the walk, while m_pr is free for the stack because start's
    // queue link was read above. For A, B with a chain C saved on B, the deletion order is C, B,
    // A.
    for (brNode *x = start; x; x = x->m_ch) {
      if (brNode *sv = x->m_sv) {
        sv->m_pr = nullptr;
        if (tail)
          tail->m_pr = sv;
        else
          queue = sv;
        tail = sv;
      }
      x->m_sv = nullptr;
      x->m_pr = dead;
      dead = x;
    }
  }
  while (brNode *x = dead) {
    dead = x->m_pr;
    // Moved first, because m_pr no longer leads to the predecessor and ~brNode would otherwise
    // clear m_ct and with it m_rt.
    if (m_ct == x) m_ct = fallback;
    x->m_ch = nullptr;
    x->m_pr = nullptr;
    delete x;
  }
}

void brHistory::Purge(brNode *n) {
  std::erase_if(n->m_ops, [](brPtr<brOpData> const &r) { return !r->IsValid(); });
}

void brHistory::Replay(brNode *n, bool undo) {
  // Nothing appends while the history is locked; the count is taken once all the same.
  std::vector<brPtr<brOpData>> const &ops = n->m_ops;
  int count = static_cast<int>(ops.size());
  int before = HstStat();
  // While locked, the recorders do nothing, so changes the model makes during replay are not
  // recorded as new ones.
  SetHstStat(brHstLocked);
  int i = undo ? count - 1 : 0;
  try {
    for (; undo ? i >= 0 : i < count; undo ? --i : ++i) {
      if (undo)
        ops[i]->Undo();
      else
        ops[i]->Redo();
    }
  } catch (...) {
    // Put back what this replay changed, so that the model matches the current node again.
    try {
      // Record i itself failed and is left out. An undo of five records that stops at i = 2 has
      // taken back 4 and 3, so 3 and 4 are redone; a redo that stops there undoes 1 and 0.
      if (undo)
        for (int j = i + 1; j < count; ++j) ops[j]->Redo();
      else
        for (int j = i - 1; j >= 0; --j) ops[j]->Undo();
    } catch (...) {
    }
    // A failure while putting back is swallowed, and the first error is the one passed on.
    SetHstStat(before);
    throw;
  }
  SetHstStat(before);
}

brHistory &brHistory::Open(brBool cancelable, int mode) {
  Check(false, true);
  if (cancelable) {
    if (m_ct->m_sv) DropChain(m_ct->m_sv, m_ct);  // never left behind; kept safe all the same
    // The redo side is set aside before NewNode overwrites m_ch; Cancel or a Close in mode 2 hangs
    // it back.
    m_ct->m_sv = m_ct->m_ch;
    m_ct->m_ch = nullptr;
  } else {
    DropAfter(m_ct);
  }
  NewNode();
  SetHstStat(brHstOpened);
  SetHstMode(mode);
  m_mark = m_nest = 0;
  return *this;
}

brHistory &brHistory::Reopen() {
  Check(false, true);
  if (m_ct == m_rt) throw brErrHstRootNode(kSrc, kLineRoot);
  DropAfter(m_ct);
  SetHstStat(brHstOpened);
  SetHstMode(0);
  m_mark = m_nest = 0;
  return *this;
}

void brHistory::Close(brBool purge, brArray<char> *out) {
  Check(true, false);
  int mode = HstMode();
  m_mark = m_nest = 0;
  SetHstMode(0);
  // Closed already at this point, since Replay puts back the state it finds, also when it throws.
  SetHstStat(brHstClosed);
  brNode *step = m_ct;
  brNode *prev = step->m_pr;
  // Writing comes before the undo of mode 2, and a written step is not purged.
  if (out)
    WriteBlock(step, mode, *out);
  else if (purge)
    Purge(step);
  // The redo side that a cancelable Open saved on the node before the step.
  brNode *saved = prev->m_sv;
  prev->m_sv = nullptr;
  if (mode == 2) {
    try {
      Replay(step, true);
    } catch (...) {
      // The step stays, closed, as after an ordinary Close.
      if (saved) DropChain(saved, prev);
      throw;
    }
    // After the undo the step is deleted and the parked redo side hung back, so the chain is as it
    // was before a cancelable Open.
    m_ct = prev;
    DropAfter(prev);
    prev->m_ch = saved;
    return;
  }
  if (saved) DropChain(saved, prev);
}

void brHistory::Cancel(brBool purge) {
  Check(true, false);
  m_mark = m_nest = 0;
  SetHstMode(0);
  SetHstStat(brHstClosed);
  brNode *step = m_ct;
  brNode *prev = step->m_pr;
  if (purge) Purge(step);
  brNode *saved = prev->m_sv;
  prev->m_sv = nullptr;
  try {
    Replay(step, true);
  } catch (...) {
    // The step stays current, so the redo side parked for the state before it no longer fits.
    if (saved) DropChain(saved, prev);
    throw;
  }
  m_ct = prev;
  DropAfter(prev);
  prev->m_ch = saved;
}

void brHistory::Truncate(brBool undoSide, int n) {
  Check(false, true);
  if (n < 0) n = 0;
  brNode *x = m_ct;
  // Goes n nodes away from the current one; with fewer than n there, x ends up null and nothing is
  // cut.
  for (int i = 0; i < n && x; ++i) x = undoSide ? x->m_pr : x->m_ch;
  if (!x) return;
  if (!undoSide) {
    DropAfter(x);
    return;
  }
  if (x == m_rt) return;
  brNode *old = x->m_pr;
  x->m_pr = nullptr;
  old->m_ch = nullptr;
  // With nodes 1 to 4, current 4 and n = 1, node 3 becomes the root, 1 and 2 are deleted, and one
  // step can still be undone.
  m_rt = x;
  while (old) {
    brNode *p = old->m_pr;
    old->m_pr = nullptr;
    if (old->m_sv) DropChain(old->m_sv, x);
    old->m_sv = nullptr;
    delete old;
    old = p;
  }
  // Undo stops at the root, so its records would not be replayed again; its m_max stays.
  x->m_ops.clear();
  x->m_ops.shrink_to_fit();
}

void brHistory::Restore(int count, brArray<brPtr<brOpData>> const *steps, int const *max,
                        int current) {
  Check(false, true);
  if (count < 1 || current < 0 || current >= count) throw brErrInvNumber(kSrc, kLineRestore);
  DropAfter(m_rt);
  if (m_rt->m_sv) DropChain(m_rt->m_sv, m_rt);
  m_rt->m_sv = nullptr;
  m_ct = m_rt;
  m_rt->SetOps(steps[0]);
  m_rt->SetNdMax(max);
  brNode *cur = m_rt;
  for (int k = 1; k < count; ++k) {
    brNode *n = NewNode();  // linked behind the last one, which it makes current
    n->SetOps(steps[k]);
    // max holds 32 values per node, one node after the other.
    n->SetNdMax(max + 32 * k);
    if (k == current) cur = n;
  }
  // NewNode left the last node current; moving back to the wanted one makes those behind it the
  // redo side.
  m_ct = cur;
}

void brHistory::Merge(int n) {
  Check(false, true);
  if (n < 1 || m_ct == m_rt || m_ct->m_pr == m_rt) return;
  brNode *target = m_ct;
  // Goes back at most n steps and stops short of the root. For R-1-2-3 with current 3 and n = 2,
  // target is 1, and node 3 ends up with the records of 1, a SETMAX, those of 2, a SETMAX, then
  // its own.
  for (int i = 0; i < n && target->m_pr != m_rt; ++i) target = target->m_pr;
  auto counters = [](brNode *t) { t->Append(new brOpSETMAX(brOpFields{}, t->m_max)); };
  while (target->m_ch != m_ct) {
    brNode *x = target->m_ch;
    counters(target);
    Splice(target->m_ops, target->m_ops.end(), x->m_ops);
    target->SetNdMax(x->m_max);
    target->m_ch = x->m_ch;
    x->m_ch->m_pr = target;
    x->m_ch = x->m_pr = nullptr;
    if (x->m_sv) DropChain(x->m_sv, target);
    x->m_sv = nullptr;
    delete x;
  }
  counters(target);
  brNode *before = target->m_pr;
  // The current node survives rather than target, so its m_max and the redo side behind it need no
  // change.
  m_ct->m_pr = before;
  before->m_ch = m_ct;
  Splice(m_ct->m_ops, m_ct->m_ops.begin(), target->m_ops);
  target->m_ch = target->m_pr = nullptr;
  if (target->m_sv) DropChain(target->m_sv, m_ct);
  target->m_sv = nullptr;
  delete target;
}

brHistory &brHistory::Undo() {
  Check(false, true);
  if (m_ct == m_rt) throw brErrHstRootNode(kSrc, kLineRoot);
  Replay(m_ct, true);
  // m_ct moves after the replay, so a throw leaves the step current.
  m_ct = m_ct->m_pr;
  return *this;
}

brHistory &brHistory::Redo() {
  Check(false, true);
  if (!m_ct->m_ch) throw brErrHstLeafNode(kSrc, kLineLeaf);
  Replay(m_ct->m_ch, false);
  m_ct = m_ct->m_ch;
  return *this;
}

// ---- marks -----------------------------------------------------------------------------------

int brHistory::PutMark() {
  Check(true, false);
  // Marks stay positive, wrapping from INT_MAX to 1, since 0 and less do not count as marks.
  m_mark = m_mark >= INT_MAX ? 1 : m_mark + 1;
  RecNOP(m_mark);
  ++m_nest;
  return m_mark;
}

brHistory &brHistory::ClrMark(int mark) {
  Check(true, false);
  std::vector<brPtr<brOpData>> &ops = m_ct->m_ops;
  for (std::size_t i = ops.size(); i-- > 0;) {
    if (ops[i]->OpCode(0) != 0) continue;
    int m = static_cast<brOpNOP *>(static_cast<brOpData *>(ops[i]))->Field(0);
    if (m > 0 && m == mark) {
      --m_nest;
      // Replaced in place, so the other records keep their positions; -1 is passed over by later
      // searches. An unknown mark changes nothing.
      ops[i] = brPtr<brOpData>(new brOpNOP(-1));
      break;
    }
  }
  return *this;
}

brHistory &brHistory::UndoMark(int mark) {
  Check(true, false);
  SetHstStat(brHstLocked);
  std::vector<brPtr<brOpData>> &ops = m_ct->m_ops;
  // Takes records back one by one, latest first, until the wanted mark is reached and removed too;
  // an unknown mark empties the step. With marks 1 and 2 set, UndoMark(1) passes 2 on the way and
  // lowers m_nest twice.
  while (!ops.empty()) {
    brPtr<brOpData> op = ops.back();
    ops.pop_back();
    int r;
    try {
      r = op->Undo();
    } catch (...) {
      ops.push_back(op);  // the slot it came from is still there
      // Records already undone are off the list, so what remains still matches the model and
      // nothing is redone, unlike in Replay.
      SetHstStat(brHstOpened);
      throw;
    }
    if (r > 0) {
      --m_nest;
      if (r == mark) break;
    }
  }
  SetHstStat(brHstOpened);
  return *this;
}

// ---- recorders --------------------------------------------------------------------------------

void brHistory::ChkRec() const {
  if (!m_sink && HstStat() == brHstClosed) throw brErrHstClosed(kSrc, kLineClosed);
}

bool brHistory::Recording() const {
  switch (HstStat()) {
    case brHstClosed: throw brErrHstClosed(kSrc, kLineClosed);
    case brHstLocked: return false;
    default: return true;
  }
}

template <class R, class... A> void brHistory::Rec(A const &...a) {
  // A sink takes the record whatever the state, so it is tested ahead of Recording, which throws
  // on a closed history.
  if (m_sink) {
    m_sink->Insert(brPtr<brOpData>(new R(a...)), -1);
    return;
  }
  if (!Recording()) return;
  m_ct->Append(new R(a...));
}

void brHistory::RecNOP(int mark) { Rec<brOpNOP>(mark); }
void brHistory::RecSETMAX(int const *max32) { Rec<brOpSETMAX>(brOpFields{}, max32); }
void brHistory::RecSETAT(int el, int type, brAtData const *attr) {
  // The model is stored as 0 whatever el says; replay finds it by its type.
  Rec<brOpSETAT>(type == EL_MODEL ? 0 : el, type, attr);
}
void brHistory::RecDELAT(int el, int type, brAtData const *attr) {
  Rec<brOpDELAT>(type == EL_MODEL ? 0 : el, type, attr);
}
void brHistory::RecCHGAT(int el, int type, char const *name, int arg1, int arg2,
                         brAtData const *newPart, brAtData const *oldPart) {
  Rec<brOpCHGAT>(type == EL_MODEL ? 0 : el, type, name, arg1, arg2, newPart, oldPart);
}

// The digit is the number of int arguments. N names both the recorder and the record class, so a
// new entry needs a brOp class of that name with a matching constructor.
#define BR_REC1(N) void brHistory::Rec##N(int a) { Rec<brOp##N>(a); }
#define BR_REC2(N) void brHistory::Rec##N(int a, int b) { Rec<brOp##N>(a, b); }
#define BR_REC3(N) void brHistory::Rec##N(int a, int b, int c) { Rec<brOp##N>(a, b, c); }
#define BR_REC5(N) \
  void brHistory::Rec##N(int a, int b, int c, int d, int e) { Rec<brOp##N>(a, b, c, d, e); }
#define BR_REC6(N)                                                      \
  void brHistory::Rec##N(int a, int b, int c, int d, int e, int f) {    \
    Rec<brOp##N>(a, b, c, d, e, f);                                     \
  }
#define BR_REC7(N)                                                          \
  void brHistory::Rec##N(int a, int b, int c, int d, int e, int f, int g) { \
    Rec<brOp##N>(a, b, c, d, e, f, g);                                      \
  }
BR_REC5(MVFS) BR_REC5(KVFS) BR_REC5(MEV) BR_REC5(KEV) BR_REC5(MVE) BR_REC5(KVE)
BR_REC6(SVME) BR_REC6(JVKE) BR_REC7(MEF) BR_REC7(KEF) BR_REC6(KEMR) BR_REC6(MEKR)
BR_REC3(KFMRH) BR_REC3(MFKRH) BR_REC5(RINGMV) BR_REC1(XCHGHF) BR_REC3(FANMV)
BR_REC3(CSF) BR_REC3(USF) BR_REC3(CCV) BR_REC3(UCV) BR_REC2(CPT) BR_REC2(UPT)
BR_REC2(TSF3) BR_REC2(DSF3) BR_REC2(TCV3) BR_REC2(DCV3) BR_REC2(TPT3) BR_REC2(DPT3)
BR_REC1(MSS) BR_REC1(KSS) BR_REC1(MCS) BR_REC1(KCS) BR_REC2(TSS) BR_REC2(DSS)
BR_REC2(TCS) BR_REC2(DCS) BR_REC2(TTYSS) BR_REC2(DTYSS) BR_REC2(TTYCS) BR_REC2(DTYCS)
BR_REC1(NEGSHL) BR_REC3(SEPSHL) BR_REC3(MRGSHL) BR_REC2(CPYSHL) BR_REC2(UNISHL)
BR_REC2(MRKLYR) BR_REC2(MRKGRP) BR_REC2(MRKSHL) BR_REC3(MRKFC) BR_REC3(MRKED) BR_REC3(MRKVX)
BR_REC2(MRKLP) BR_REC2(MRKHFLP) BR_REC2(MRKHFVX) BR_REC2(MRKSS) BR_REC2(MRKCS) BR_REC2(MRKSF)
BR_REC2(MRKCV) BR_REC2(MRKPT) BR_REC2(MRKSD) BR_REC2(MRKCD) BR_REC2(MRKPD)
BR_REC1(GENGRP) BR_REC1(DELGRP) BR_REC3(ADDGRP) BR_REC3(RELGRP) BR_REC3(ADDSHL) BR_REC3(RELSHL)
BR_REC2(CHGGRP) BR_REC1(GENLYR) BR_REC1(DELLYR) BR_REC3(ADDLYR) BR_REC3(RELLYR)
BR_REC3(ADDLGRP) BR_REC3(RELLGRP) BR_REC3(ADDLSHL) BR_REC3(RELLSHL)
#undef BR_REC1
#undef BR_REC2
#undef BR_REC3
#undef BR_REC5
#undef BR_REC6
#undef BR_REC7

void brHistory::RecMSF(int id, int datum, brSurface const *s) { Rec<brOpMSF>(id, datum, s); }
// Records with geometry, vectors or matrices do not fit the int-only macros, so their recorders
// are written out; they pass through the same Rec and its state checks.
void brHistory::RecKSF(int id, int datum, brSurface const *s) { Rec<brOpKSF>(id, datum, s); }
void brHistory::RecMCV(int id, int datum, brCurve const *c) { Rec<brOpMCV>(id, datum, c); }
void brHistory::RecKCV(int id, int datum, brCurve const *c) { Rec<brOpKCV>(id, datum, c); }
void brHistory::RecMPT(int id, int datum, brPoint const *p) { Rec<brOpMPT>(id, datum, p); }
void brHistory::RecKPT(int id, int datum, brPoint const *p) { Rec<brOpKPT>(id, datum, p); }
void brHistory::RecMVSHL(int shl, brVector const &v) { Rec<brOpMVSHL>(shl, v); }
void brHistory::RecROTSHL(int shl, brVector const &pnt, brVector const &axis, double angle) {
  Rec<brOpROTSHL>(shl, pnt, axis, angle);
}
void brHistory::RecSCLSHL(int shl, brVector const &ctr, double f) { Rec<brOpSCLSHL>(shl, ctr, f); }
void brHistory::RecMIRSHL(int shl, brVector const &pnt, brVector const &nrm) {
  Rec<brOpMIRSHL>(shl, pnt, nrm);
}
void brHistory::RecTRSSHL(int shl, brMatrix const &m) { Rec<brOpTRSSHL>(shl, m); }
void brHistory::RecTRSGRP(int grp, brMatrix const &m) { Rec<brOpTRSGRP>(grp, m); }
