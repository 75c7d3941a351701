// brHstOp0: the history operations of level 0 (level 1 takes them unchanged). Each wraps one
// operation of the model's local history with the work a step needs on the model's side: the
// attribute prototypes' step hooks, temporary attributes, the running maximum ids, the face
// segments, and histories that live only for one step or for marks.
#ifndef BR_HST_OP0_H
#define BR_HST_OP0_H

#include "brWorld.h"

class brHistory;

class brHstOp0 : public brHstOp {
public:
  void OpenHst(brModel *m, brBool cancelable, int mode) override;
  void ReopenHst(brModel *m) override;
  void CloseHst(brModel *m, brArray<char> *out) override;
  void CancelHst(brModel *m) override;
  void CutHst(brModel *m, brBool undoSide, int n) override;
  void MergeHst(brModel *m, int n) override;
  void UndoHst(brModel *m) override;
  void RedoHst(brModel *m) override;
  int PutMark() override;
  void ClrMark(int mark) override;
  void UndoMark(int mark) override;
  void CommitHst() override;
  void ReadHst(brModel *m, brArray<char> const &text) override;

  // The model's sixteen running maximum ids from a 32-int table given as its two halves.
  static void SetMaxIDs(brModel *m, int const *low, int const *high);
  // A model's local history made and deleted (the root holds the model's counters).
  static brHistory *NewLcHst(brModel *m);
  static void DelLcHst(brModel *m);
};

class brHstOp1 : public brHstOp0 {};

#endif
