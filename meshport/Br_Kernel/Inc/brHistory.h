// brHistory: a model's local undo/redo history, a chain of steps (brNode) from a root; each
// step holds the operation records that the raw operations appended while it was open and the
// model's largest element number per kind at its end. Steps are opened, closed, cancelled,
// merged, cut, undone and redone, marked inside, and written to and read from journal blocks.
#ifndef BR_HISTORY_H
#define BR_HISTORY_H

#include "brArray.h"
#include "brElem.h"
#include "brOpList.h"
#include "brPtr.h"

#include <vector>

class brModel;
class brHistory;
class brVector;
class brMatrix;
class brSurface;
class brCurve;
class brPoint;

typedef int brHstType;
enum brHstStat { brHstClosed = 0, brHstOpened = 1, brHstLocked = 2 };

// One step. Its element number is its step number. NdMax: the largest element number per kind
// at the step's end, entry k for the element type 16 + k.
class brNode : public brElem {
public:
  explicit brNode(brHistory *h);
  ~brNode() override;

  brElType ElType() const override { return EL_NODE; }
  brModel *PrMdl() const override;

  brHistory *NdHst() const { return m_hst; }
  brNode *PrNode() const { return m_pr; }
  brNode *ChNode() const { return m_ch; }
  brNode *SvNode() const { return m_sv; }
  // The records as an array of their own (shared records, not copies).
  brArray<brPtr<brOpData>> NdOps() const;
  int OpNum() const { return static_cast<int>(m_ops.size()); }
  brOpData *Op(int i) const { return m_ops[static_cast<std::size_t>(i)]; }
  int const *NdMax() const { return m_max; }
  // The model's sixteen running maximum ids into NdMax (the other entries 0).
  void SetNdMax(brModel const *m);
  void SetNdMax(int const *max32);
  // The table of a model's running maximum ids in the NdMax layout.
  static void MaxOf(brModel const *m, int *max32);

private:
  void Append(brOpData *op);
  void SetOps(brArray<brPtr<brOpData>> const &ops);

  brHistory *m_hst;
  brNode *m_pr;
  brNode *m_ch;
  brNode *m_sv;
  // A growing vector: a step of millions of records must not be copied as it fills.
  std::vector<brPtr<brOpData>> m_ops;
  int m_max[32];

  friend class brHistory;
};

class brHistory : public brElem {
public:
  brHistory(brHstType type, brModel *model);
  // Deletes every step (and any chain saved aside) and leaves the model without a history.
  ~brHistory() override;

  brElType ElType() const override { return EL_HISTORY; }
  brModel *PrMdl() const override { return m_mdl; }

  brModel *HstMdl() const { return m_mdl; }
  brNode *RtNode() const { return m_rt; }
  brNode *CtNode() const { return m_ct; }
  brHstType HstType() const { return static_cast<brHstType>(TstFlag(0x03u)); }
  brHstStat HstStat() const { return static_cast<brHstStat>(TstFlag(0x0Cu) >> 2); }
  int HstMode() const { return static_cast<int>(TstFlag(0x30u) >> 4); }
  brBool IsTemp() const { return TstFlag(0x40u) ? 1 : 0; }
  brBool IsCanc() const { return TstFlag(0x80u) ? 1 : 0; }
  int NdCnt() const { return m_cnt; }

  brHistory &SetHstStat(int s) {
    ClrFlag(0x0Cu);
    SetFlag((static_cast<unsigned>(s) & 3u) << 2);
    return *this;
  }
  brHistory &SetHstMode(int m) {
    ClrFlag(0x30u);
    SetFlag((static_cast<unsigned>(m) & 3u) << 4);
    return *this;
  }

  brHistory &Open(brBool cancelable, int mode);
  brHistory &Reopen();
  void Close(brBool purge, brArray<char> *out);
  void Cancel(brBool purge);
  void Truncate(brBool undoSide, int n);
  void Merge(int n);
  brHistory &Undo();
  brHistory &Redo();
  int PutMark();
  brHistory &ClrMark(int mark);
  brHistory &UndoMark(int mark);
  // Applies one journal block; a block rejected by any check leaves model and history as they
  // were.
  void Read(brArray<char> const &text);
  // Records from outside (a journal block, a model file) replayed as a new step after the
  // current one (no step kept when transient); a record that names what the model does not have
  // throws brErrInvFormat, and any failure leaves model and history as they were. The records
  // are first tried on a copy of the model; tryFirst 0 leaves that out, for a reader that
  // builds into a scratch model of its own and deletes it when the read fails.
  void Apply(brArray<brPtr<brOpData>> const &recs, brBool transient, brBool tryFirst = 1);
  // Stored steps (a model file) become the history without being replayed: steps[0] the root,
  // steps[current] the current step, the model being in the state after it. max holds 32
  // counters per step. The history must be closed.
  void Restore(int count, brArray<brPtr<brOpData>> const *steps, int const *max, int current);

  // For a raw operation before it changes anything: brErrHstClosed while the history is
  // closed, so that a change the history would refuse is refused before it is made.
  void ChkRec() const;
  // While a sink is set, the recorders hand every record to it instead of a step, whatever
  // the state (a trial replay compares what the operations record with what it replays).
  void SetSink(brArray<brPtr<brOpData>> *sink) { m_sink = sink; }

  // Recorders: one record appended to the open step (nothing while locked, brErrHstClosed while
  // closed).
  void RecNOP(int mark);
  void RecSETMAX(int const *max32);
  void RecSETAT(int el, int type, brAtData const *attr);
  void RecDELAT(int el, int type, brAtData const *attr);
  void RecCHGAT(int el, int type, char const *name, int arg1, int arg2, brAtData const *newPart,
                brAtData const *oldPart);
  void RecMVFS(int, int, int, int, int);
  void RecKVFS(int, int, int, int, int);
  void RecMEV(int, int, int, int, int);
  void RecKEV(int, int, int, int, int);
  void RecMVE(int, int, int, int, int);
  void RecKVE(int, int, int, int, int);
  void RecSVME(int, int, int, int, int, int);
  void RecJVKE(int, int, int, int, int, int);
  void RecMEF(int, int, int, int, int, int, int);
  void RecKEF(int, int, int, int, int, int, int);
  void RecKEMR(int, int, int, int, int, int);
  void RecMEKR(int, int, int, int, int, int);
  void RecKFMRH(int, int, int);
  void RecMFKRH(int, int, int);
  void RecRINGMV(int, int, int, int, int);
  void RecXCHGHF(int);
  // A fan of half-edges (from vertex, to vertex, one half-edge of the fan).
  void RecFANMV(int, int, int);
  void RecMSF(int id, int datum, brSurface const *s);
  void RecKSF(int id, int datum, brSurface const *s);
  void RecMCV(int id, int datum, brCurve const *c);
  void RecKCV(int id, int datum, brCurve const *c);
  void RecMPT(int id, int datum, brPoint const *p);
  void RecKPT(int id, int datum, brPoint const *p);
  void RecCSF(int, int, int);
  void RecUSF(int, int, int);
  void RecCCV(int, int, int);
  void RecUCV(int, int, int);
  void RecCPT(int, int);
  void RecUPT(int, int);
  void RecTSF3(int, int);
  void RecDSF3(int, int);
  void RecTCV3(int, int);
  void RecDCV3(int, int);
  void RecTPT3(int, int);
  void RecDPT3(int, int);
  void RecMSS(int);
  void RecKSS(int);
  void RecMCS(int);
  void RecKCS(int);
  void RecTSS(int, int);
  void RecDSS(int, int);
  void RecTCS(int, int);
  void RecDCS(int, int);
  void RecTTYSS(int, int);
  void RecDTYSS(int, int);
  void RecTTYCS(int, int);
  void RecDTYCS(int, int);
  void RecMVSHL(int shl, brVector const &v);
  void RecROTSHL(int shl, brVector const &pnt, brVector const &axis, double angle);
  void RecSCLSHL(int shl, brVector const &ctr, double factor);
  void RecMIRSHL(int shl, brVector const &pnt, brVector const &nrm);
  void RecNEGSHL(int);
  void RecTRSSHL(int shl, brMatrix const &m);
  void RecSEPSHL(int, int, int);
  void RecMRGSHL(int, int, int);
  void RecCPYSHL(int, int);
  void RecUNISHL(int, int);
  void RecMRKLYR(int, int);
  void RecMRKGRP(int, int);
  void RecMRKSHL(int, int);
  void RecMRKFC(int, int, int);
  void RecMRKED(int, int, int);
  void RecMRKVX(int, int, int);
  void RecMRKLP(int, int);
  void RecMRKHFLP(int, int);
  void RecMRKHFVX(int, int);
  void RecMRKSS(int, int);
  void RecMRKCS(int, int);
  void RecMRKSF(int, int);
  void RecMRKCV(int, int);
  void RecMRKPT(int, int);
  void RecMRKSD(int, int);
  void RecMRKCD(int, int);
  void RecMRKPD(int, int);
  void RecGENGRP(int);
  void RecDELGRP(int);
  void RecADDGRP(int, int, int);
  void RecRELGRP(int, int, int);
  void RecADDSHL(int, int, int);
  void RecRELSHL(int, int, int);
  void RecTRSGRP(int grp, brMatrix const &m);
  void RecCHGGRP(int, int);
  void RecGENLYR(int);
  void RecDELLYR(int);
  void RecADDLYR(int, int, int);
  void RecRELLYR(int, int, int);
  void RecADDLGRP(int, int, int);
  void RecRELLGRP(int, int, int);
  void RecADDLSHL(int, int, int);
  void RecRELLSHL(int, int, int);

protected:
  brHistory &SetTemp() {
    SetFlag(0x40u);
    return *this;
  }
  brHistory &ClrTemp() {
    ClrFlag(0x40u);
    return *this;
  }
  brHistory &SetCanc() {
    SetFlag(0x80u);
    return *this;
  }
  brHistory &ClrCanc() {
    ClrFlag(0x80u);
    return *this;
  }
  int MarkNum() const { return m_mark; }
  int NestNum() const { return m_nest; }

private:
  void Check(bool mayBeOpen, bool mayBeClosed) const;
  brNode *NewNode();
  // Deletes the nodes after n, the last first (with any chains saved aside on them).
  void DropAfter(brNode *n);
  // Deletes first and every node after it (and their saved chains); a current node among them
  // gives way to fallback.
  void DropChain(brNode *first, brNode *fallback);
  // Releases the records of the step that are no longer valid.
  void Purge(brNode *n);
  // Replays records [0, count) of n backwards (Undo) or forwards (Redo). On an exception the
  // records replayed so far are replayed back and the exception passes on.
  void Replay(brNode *n, bool undo);
  bool Recording() const;
  template <class R, class... A> void Rec(A const &...a);
  // Journal block of the open step (Close) and its reading (Read).
  void WriteBlock(brNode *step, int mode, brArray<char> &out);
  brArray<brPtr<brOpData>> ParseBlock(brArray<char> const &text, int &mode) const;

  brModel *m_mdl;
  brNode *m_rt;
  brNode *m_ct;
  int m_cnt;
  int m_mark;
  int m_nest;
  brArray<brPtr<brOpData>> *m_sink = nullptr;

  friend class brNode;
  friend class brHstOp0;
};

#endif
