// The history operation set: steps of a model's local history with their model-side work.
// Every operation tests the history's state before it touches the model, so that a step the
// history refuses leaves the model as it was.
#include "brHstOp0.h"

#include <climits>

#include "brElHash.h"
#include "brError.h"
#include "brHistory.h"
#include "brModel.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brHstOp0";
constexpr int kLineNoHistory = 510;
constexpr int kLineNotCanc = 520;
constexpr int kLineMark = 530;
constexpr int kLineNoModel = 540;

// The world's current model for the time of the model-side work.
class CurModel {
public:
  explicit CurModel(brModel *m) : m_prev(brCurWorld->CurMdl()) { brCurWorld->SetCurMdl(m); }
  ~CurModel() { Back(); }
  void Back() {
    if (m_back) return;
    m_back = true;
    brCurWorld->SetCurMdl(m_prev);
  }
  CurModel(CurModel const &) = delete;
  CurModel &operator=(CurModel const &) = delete;

private:
  brModel *m_prev;
  bool m_back = false;
};

void OpenHooks() {
  brCurWorld->TellProtos1(true, true, [](brAtData *p) { p->OnOpenHst(); });
}

void CloseHooks() {
  brCurWorld->TellProtos1(true, false, [](brAtData *p) { p->OnCloseHst(); });
}

bool IsTempName(char const *name) { return name && name[0] && (name[1] == '%' || name[1] == '^'); }

// Rehash with the temporary attributes cleared (a table given: filled with the largest number
// in use per kind), the model's own temporary attributes, and the temporary prototypes
// unregistered. True when a prototype went, so that the step purges its records.
bool TempCleanup(brModel *m, int *table) {
  if (brElHash *h = m->ElHash()) h->Rehash(1, table, table ? table + 16 : nullptr, 0);
  m->ClrAttr(-1, 1);
  bool purge = false;
  for (int i = brCurWorld->AttrSize(1) - 1; i >= 0; --i) {
    brPtr<brAtData> p = brCurWorld->FindAttr(i, 1);
    if (p && IsTempName(p->AtName())) {
      brCurWorld->UnregAttr(p->AtName());
      purge = true;
    }
  }
  return purge;
}

void MakeSegs(brModel *m) {
  brEuler *eu = brCurWorld->EulerCell.InUse;
  if (!eu) return;
  brArray<brShell *> shells = m->AllShl();
  for (int i = 0; i < shells.Size(); ++i) eu->MakeSegs(shells[i]);
}

void IdsFromCurrent(brModel *m, brHistory *h) {
  int const *t = h->CtNode()->NdMax();
  brHstOp0::SetMaxIDs(m, t, t + 16);
}

// A history made for one step or for marks comes and goes through the model operations of the
// world's Euler set, so that the model counts as one with a history while it lasts.
brHistory *NewTemp(brModel *m) {
  if (brEuler *eu = brCurWorld->EulerCell.InUse)
    eu->NewLcHst(m);
  else
    brHstOp0::NewLcHst(m);
  return m->LcHst();
}

void DelTemp(brModel *m) {
  brEuler *eu = brCurWorld->EulerCell.InUse;
  if (eu && m->MdlType() == 1)
    eu->DelLcHst(m);
  else
    brHstOp0::DelLcHst(m);
}

brHistory *Need(brModel *m) {
  brHistory *h = m ? m->LcHst() : nullptr;
  if (!h) throw brErrNoHistory(kSrc, kLineNoHistory);
  return h;
}

brModel *Current() {
  brModel *m = brCurWorld ? brCurWorld->CurMdl() : nullptr;
  if (!m) throw brErrInvModel(kSrc, kLineNoModel);
  return m;
}

}  // namespace

void brHstOp0::SetMaxIDs(brModel *m, int const *low, int const *high) {
  static constexpr brElType kKinds[16] = {EL_PTDATA, EL_CVDATA, EL_SFDATA, EL_POINT, EL_CURVE,
                                          EL_SURFACE, EL_CVSEQ,  EL_SFSET,  EL_VERTEX, EL_HALF,
                                          EL_EDGE,    EL_LOOP,   EL_FACE,   EL_LAYER,  EL_SHELL,
                                          EL_GROUP};
  brElHash *table = m->ElHash();
  for (brElType t : kKinds) {
    int id = t < 32 ? low[t - 16] : high[t - 32];
    // Never below a number still in use: shells made by the generators are not journalled and
    // outlive a cancelled, transient or undone step, and the next element of the kind would
    // otherwise take a live element's number.
    if (table && id < INT_MAX) {
      int from = id < 0 ? 1 : id + 1;
      while (table->NextElem(t, &from)) {
        id = from;
        if (from == INT_MAX) break;
        ++from;
      }
    }
    brTpBuild::SetMaxID(m, t, id);
  }
}

brHistory *brHstOp0::NewLcHst(brModel *m) {
  if (m->LcHst()) return m->LcHst();
  brHistory *h = new brHistory(1, m);
  h->RtNode()->SetNdMax(m);
  return h;
}

void brHstOp0::DelLcHst(brModel *m) { delete m->LcHst(); }

void brHstOp0::OpenHst(brModel *m, brBool cancelable, int mode) {
  brHistory *h = m->LcHst();
  if (h && h->HstStat() != brHstClosed) {
    h->Open(cancelable, mode);  // throws the state error; nothing has changed yet
    return;
  }
  if (cancelable) {
    if (!h) {
      h = NewTemp(m);
      h->SetTemp();
    }
    h->SetCanc();
  }
  if (h) h->Open(cancelable, mode);
  if (h && h->HstMode() == 2) return;
  CurModel cur(m);
  OpenHooks();
}

void brHstOp0::ReopenHst(brModel *m) {
  if (brHistory *h = m->LcHst()) h->Reopen();
}

void brHstOp0::CloseHst(brModel *m, brArray<char> *out) {
  brHistory *h = m->LcHst();
  // The history's own state test, before any model-side work: the error it gives is the one
  // the history would give at the close.
  if (h) h->Check(true, false);
  if (out) out->Clear();
  CurModel cur(m);
  if (h && h->HstMode() == 2) {
    bool purge = TempCleanup(m, nullptr);
    cur.Back();
    h->Close(purge, out);
    h->ClrCanc();
    IdsFromCurrent(m, h);
    MakeSegs(m);
    return;
  }
  CloseHooks();
  int table[32] = {};
  bool purge = TempCleanup(m, table);
  SetMaxIDs(m, table, table + 16);
  if (h) h->CtNode()->SetNdMax(table);
  cur.Back();
  if (h) {
    h->Close(purge, out);
    h->ClrCanc();
    if (h->IsTemp()) {
      h->ClrTemp();
      DelTemp(m);
    }
  }
  MakeSegs(m);
}

void brHstOp0::CancelHst(brModel *m) {
  brHistory *h = Need(m);
  if (!h->IsCanc()) throw brErrInvHistory(kSrc, kLineNotCanc);
  h->Check(true, false);
  bool purge;
  {
    CurModel cur(m);
    purge = TempCleanup(m, nullptr);
  }
  h->Cancel(purge);
  h->ClrCanc();
  IdsFromCurrent(m, h);
  if (h->IsTemp()) {
    h->ClrTemp();
    DelTemp(m);
  }
  MakeSegs(m);
}

void brHstOp0::CutHst(brModel *m, brBool undoSide, int n) {
  if (brHistory *h = m->LcHst()) h->Truncate(undoSide, n);
}

void brHstOp0::MergeHst(brModel *m, int n) {
  if (brHistory *h = m->LcHst()) h->Merge(n);
}

void brHstOp0::UndoHst(brModel *m) {
  brHistory *h = Need(m);
  h->Undo();
  IdsFromCurrent(m, h);
  MakeSegs(m);
}

void brHstOp0::RedoHst(brModel *m) {
  brHistory *h = Need(m);
  h->Redo();
  IdsFromCurrent(m, h);
  MakeSegs(m);
}

int brHstOp0::PutMark() {
  brModel *m = Current();
  brHistory *h = m->LcHst();
  if (!h) {
    h = NewTemp(m);
    h->SetTemp();
    h->Open(0, 0);
  }
  return h->PutMark();
}

void brHstOp0::ClrMark(int mark) {
  if (mark < 1) throw brErrInvNumber(kSrc, kLineMark);
  brModel *m = Current();
  brHistory *h = Need(m);
  h->ClrMark(mark);
  if (!h->IsCanc() && h->IsTemp() && h->NestNum() <= 0) {
    h->Close(0, nullptr);
    h->ClrTemp();
    DelTemp(m);
  }
}

void brHstOp0::UndoMark(int mark) {
  if (mark < 1) throw brErrInvNumber(kSrc, kLineMark);
  brModel *m = Current();
  brHistory *h = Need(m);
  h->UndoMark(mark);
  if (!h->IsCanc() && h->IsTemp() && h->NestNum() <= 0) {
    h->Close(0, nullptr);
    h->ClrTemp();
    DelTemp(m);
  }
}

void brHstOp0::CommitHst() {
  brModel *m = brCurWorld ? brCurWorld->CurMdl() : nullptr;
  brHistory *h = m ? m->LcHst() : nullptr;
  if (!h || h->HstMode() != 0 || h->IsTemp()) return;
  h->Check(true, false);
  h->CtNode()->SetNdMax(m);
  h->Close(1, nullptr);
  h->ClrCanc();
  h->Open(0, 0);
}

void brHstOp0::ReadHst(brModel *m, brArray<char> const &text) {
  brHistory *h = Need(m);
  if (text.Size() < 1) return;
  h->Read(text);
  int table[32] = {};
  if (brElHash *e = m->ElHash()) e->Rehash(0, table, table + 16, 0);
  h->CtNode()->SetNdMax(table);
  SetMaxIDs(m, table, table + 16);
  MakeSegs(m);
}
