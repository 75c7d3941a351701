// History steps: opening, closing, cancelling, undo and redo with the locked state, the redo side
// saved aside for cancelable and transient steps, marks, cuts and merges, the recorders, and what
// a replay that fails leaves behind.
#include <climits>
#include <functional>

#include "hst_test_env.h"

namespace {

// The mark counters are the history operation set's business; tests read them here.
struct Probe : brHistory {
  using brHistory::brHistory;
  using brHistory::MarkNum;
  using brHistory::NestNum;
};

std::vector<std::string> Names(brNode const *n) {
  std::vector<std::string> r;
  for (int i = 0; i < n->OpNum(); ++i) r.push_back(n->Op(i)->OpName(0));
  return r;
}

int Steps(brHistory const *h) {
  int k = 0;
  for (brNode *n = h->RtNode(); n; n = n->ChNode()) ++k;
  return k;
}

}  // namespace

class StepTest : public HstTest {
protected:
  void SetUp() override {
    HstTest::SetUp();
    h = new Probe(1, model);
  }
  // One closed step with records named by their first field.
  void Step(std::vector<int> const &ids, int mode = 0) {
    h->Open(0, mode);
    for (int id : ids) h->RecMEV(id, id, id, id, id);
    h->Close(0, nullptr);
  }
  Probe *h = nullptr;
};

TEST_F(StepTest, NewHistoryIsOneRootNode) {
  EXPECT_EQ(model->LcHst(), h);
  EXPECT_EQ(h->RtNode(), h->CtNode());
  EXPECT_EQ(h->RtNode()->ElID(), 1);
  EXPECT_EQ(h->RtNode()->ElType(), EL_NODE);
  EXPECT_EQ(h->RtNode()->PrMdl(), model);
  EXPECT_FALSE(h->RtNode()->PrNode());
  EXPECT_EQ(h->HstType(), 1);
  EXPECT_THROW(h->Undo(), brErrHstRootNode);
  EXPECT_THROW(h->Redo(), brErrHstLeafNode);
  EXPECT_THROW(h->Reopen(), brErrHstRootNode);
  delete h;
  EXPECT_FALSE(model->LcHst());
  h = nullptr;
}

TEST_F(StepTest, StateErrorsComeBeforeAnyChange) {
  EXPECT_THROW(h->Close(0, nullptr), brErrHstClosed);
  EXPECT_THROW(h->Cancel(0), brErrHstClosed);
  EXPECT_THROW(h->PutMark(), brErrHstClosed);
  EXPECT_THROW(h->RecXCHGHF(3), brErrHstClosed);
  EXPECT_THROW(h->ChkRec(), brErrHstClosed);
  h->Open(0, 0);
  h->ChkRec();
  EXPECT_THROW(h->Open(0, 0), brErrHstOpened);
  EXPECT_THROW(h->Undo(), brErrHstOpened);
  EXPECT_THROW(h->Truncate(0, 0), brErrHstOpened);
  EXPECT_THROW(h->Merge(1), brErrHstOpened);
  brArray<char> block;
  EXPECT_THROW(h->Read(block), brErrHstOpened);
  EXPECT_EQ(Steps(h), 2);
  EXPECT_EQ(h->CtNode()->OpNum(), 0);
}

TEST_F(StepTest, UndoLastFirstRedoFirstFirst) {
  Step({1, 2});
  Step({3});
  EXPECT_EQ(h->CtNode()->ElID(), 3);
  h->Undo();
  h->Undo();
  EXPECT_EQ(basic.log, (std::vector<std::string>{"KEV 3 3 3 3 3", "KEV 2 2 2 2 2", "KEV 1 1 1 1 1"}));
  EXPECT_EQ(h->CtNode(), h->RtNode());
  basic.log.clear();
  h->Redo();
  EXPECT_EQ(basic.log, (std::vector<std::string>{"MEV 1 1 1 1 1", "MEV 2 2 2 2 2"}));
  EXPECT_EQ(h->HstStat(), brHstClosed);
  // A new ordinary step deletes the redo side.
  Step({4});
  EXPECT_THROW(h->Redo(), brErrHstLeafNode);
  EXPECT_EQ(h->CtNode()->ElID(), 4);  // numbers are never given twice
}

TEST_F(StepTest, CancelableStepsKeepTheRedoSideAside) {
  Step({1});
  h->Undo();
  // Cancelled: the undone step is still there to redo.
  h->Open(1, 0);
  h->RecXCHGHF(9);
  basic.log.clear();
  h->Cancel(0);
  EXPECT_EQ(basic.log, (std::vector<std::string>{"XCHGHF 9"}));
  EXPECT_EQ(Steps(h), 2);
  h->Redo();
  h->Undo();
  // Closed: the saved redo side is gone.
  h->Open(1, 0);
  h->Close(0, nullptr);
  EXPECT_EQ(Steps(h), 2);
  EXPECT_EQ(Names(h->CtNode()), std::vector<std::string>{});
  EXPECT_THROW(h->Redo(), brErrHstLeafNode);
}

TEST_F(StepTest, TransientStepsLeaveModelAndHistoryAsTheyWere) {
  Step({1});
  h->Undo();
  for (int canc = 1; canc >= 0; --canc) {
    SCOPED_TRACE(canc);
    basic.log.clear();
    h->Open(canc, 2);
    EXPECT_EQ(h->HstMode(), 2);
    h->RecMEV(5, 5, 5, 5, 5);
    h->RecXCHGHF(6);
    h->Close(0, nullptr);
    EXPECT_EQ(basic.log, (std::vector<std::string>{"XCHGHF 6", "KEV 5 5 5 5 5"}));
    EXPECT_EQ(h->CtNode(), h->RtNode());
    EXPECT_EQ(h->HstMode(), 0);
    // Opened cancelable the redo side comes back; otherwise Open deleted it.
    EXPECT_EQ(Steps(h), canc ? 2 : 1);
  }
}

TEST_F(StepTest, MarksAndRollingBackToThem) {
  h->Open(0, 0);
  EXPECT_EQ(h->PutMark(), 1);
  h->RecXCHGHF(1);
  h->RecXCHGHF(2);
  EXPECT_EQ(h->PutMark(), 2);
  h->RecXCHGHF(3);
  h->RecXCHGHF(4);
  h->RecXCHGHF(5);
  EXPECT_EQ(h->NestNum(), 2);
  h->UndoMark(2);
  EXPECT_EQ(basic.log, (std::vector<std::string>{"XCHGHF 5", "XCHGHF 4", "XCHGHF 3", "NOP 2"}));
  EXPECT_EQ(h->NestNum(), 1);
  EXPECT_EQ(Names(h->CtNode()), (std::vector<std::string>{"NOP    ", "XCHGHF ", "XCHGHF "}));
  EXPECT_EQ(h->HstStat(), brHstOpened);
  // Clearing: a cleared mark, or one never put, changes nothing.
  h->ClrMark(1);
  EXPECT_EQ(h->NestNum(), 0);
  EXPECT_EQ(static_cast<brOpNOP *>(h->CtNode()->Op(0))->Field(0), -1);
  h->ClrMark(1);
  h->ClrMark(7);
  EXPECT_EQ(h->NestNum(), 0);
  // A mark that is not there undoes the whole step; cleared marks are passed without counting.
  basic.log.clear();
  h->UndoMark(5);
  EXPECT_EQ(h->CtNode()->OpNum(), 0);
  EXPECT_EQ(basic.log.size(), 3u);
  EXPECT_EQ(h->NestNum(), 0);
  EXPECT_EQ(h->PutMark(), 3);
  h->Close(0, nullptr);
  h->Open(0, 0);
  EXPECT_EQ(h->PutMark(), 1);  // the first mark of every step is 1
}

// Every way a step ends leaves no mark behind: the next step, or the same one opened again, counts
// its marks from 1.
TEST_F(StepTest, MarksStartAgainAfterEveryWayAStepEnds) {
  brArray<char> out;
  const struct {
    char const *road;
    int mode;
    std::function<void()> end;
  } rows[] = {
      {"Close", 0, [&] { h->Close(0, nullptr); }},
      {"Close with purge", 0, [&] { h->Close(1, nullptr); }},
      {"Close into a journal", 0, [&] { h->Close(0, &out); }},
      {"Close of a transient step", 2, [&] { h->Close(0, nullptr); }},
      {"Cancel", 0, [&] { h->Cancel(0); }},
      {"Cancel with purge", 0, [&] { h->Cancel(1); }},
  };
  for (auto const &r : rows) {
    SCOPED_TRACE(r.road);
    Step({1});
    h->Open(0, r.mode);
    h->PutMark();
    h->RecXCHGHF(2);
    EXPECT_EQ(h->PutMark(), 2);
    EXPECT_EQ(h->NestNum(), 2);
    r.end();
    EXPECT_EQ(h->MarkNum(), 0);
    EXPECT_EQ(h->NestNum(), 0);
    h->Reopen();
    EXPECT_EQ(h->PutMark(), 1);
    EXPECT_EQ(h->NestNum(), 1);
    h->Close(0, nullptr);
  }
}

TEST_F(StepTest, MergeJoinsStepsWithCounterRecords) {
  Step({1});
  Step({2});
  Step({3});
  int before = h->CtNode()->PrNode()->ElID();
  (void)before;
  h->Merge(1);
  EXPECT_EQ(Steps(h), 3);
  EXPECT_EQ(h->CtNode()->ElID(), 4);
  EXPECT_EQ(Names(h->CtNode()), (std::vector<std::string>{"MEV    ", "SETMAX ", "MEV    "}));
  EXPECT_EQ(static_cast<brOpMEV *>(h->CtNode()->Op(2))->Field(0), 3);
  h->Merge(5);  // stops at the first step after the root
  EXPECT_EQ(Steps(h), 2);
  EXPECT_EQ(Names(h->CtNode()),
            (std::vector<std::string>{"MEV    ", "SETMAX ", "MEV    ", "SETMAX ", "MEV    "}));
  h->Merge(1);  // one step after the root: nothing
  EXPECT_EQ(Steps(h), 2);
  basic.log.clear();
  h->Undo();
  EXPECT_EQ(basic.log.front(), "KEV 3 3 3 3 3");
  EXPECT_EQ(basic.log.back(), "KEV 1 1 1 1 1");
}

TEST_F(StepTest, TruncateEitherSide) {
  Step({1});
  Step({2});
  Step({3});
  h->Undo();
  h->Undo();
  h->Truncate(0, 1);  // keep one redo step
  EXPECT_EQ(Steps(h), 3);
  h->Truncate(0, 9);  // past the end: nothing
  EXPECT_EQ(Steps(h), 3);
  h->Redo();
  h->Truncate(1, 0);  // the current state becomes the base
  EXPECT_EQ(h->RtNode(), h->CtNode());
  EXPECT_EQ(h->RtNode()->ElID(), 3);
  EXPECT_EQ(h->CtNode()->OpNum(), 0);
  EXPECT_THROW(h->Undo(), brErrHstRootNode);
  EXPECT_EQ(Steps(h), 1);
}

TEST_F(StepTest, RecordersDuringReplayAndOnTheModel) {
  world->RegAttr(Ints("M@Tag", {0}));
  h->Open(0, 0);
  h->RecSETAT(55, EL_MODEL, Ints("M@Tag", {1}));
  h->RecXCHGHF(1);
  h->Close(0, nullptr);
  EXPECT_EQ(static_cast<brOpSETAT *>(h->CtNode()->Op(0))->ElID(), 0);
  // The raw operations that a replay performs record nothing.
  basic.effect = [](LogBasic &, char const *, int const *, int) {
    brCurWorld->CurMdl()->LcHst()->RecXCHGHF(99);
  };
  h->Undo();
  h->Redo();
  EXPECT_EQ(h->CtNode()->OpNum(), 2);
  EXPECT_EQ(basic.Last(), "XCHGHF 1");
}

// A locked history refuses every step operation with brErrHstLocked before it changes
// anything, closed or open underneath; the recorders neither throw nor record.
TEST_F(StepTest, ALockedHistoryRefusesStepOperationsAndRecordsNothing) {
  Step({1});
  Step({2});
  h->Undo();
  brArray<char> block;
  block.Insert('x', -1);
  struct Case {
    char const *what;
    std::function<void()> run;
  } const cases[] = {
      {"Open", [&] { h->Open(0, 0); }},          {"Open cancelable", [&] { h->Open(1, 2); }},
      {"Reopen", [&] { h->Reopen(); }},          {"Close", [&] { h->Close(1, &block); }},
      {"Cancel", [&] { h->Cancel(1); }},         {"Truncate", [&] { h->Truncate(0, 0); }},
      {"Truncate undo side", [&] { h->Truncate(1, 0); }}, {"Merge", [&] { h->Merge(1); }},
      {"Undo", [&] { h->Undo(); }},              {"Redo", [&] { h->Redo(); }},
      {"PutMark", [&] { h->PutMark(); }},        {"ClrMark", [&] { h->ClrMark(1); }},
      {"UndoMark", [&] { h->UndoMark(1); }},     {"Read", [&] { h->Read(block); }},
  };
  for (int opened = 0; opened < 2; ++opened) {
    if (opened) {
      h->Open(1, 0);
      h->PutMark();
      h->RecXCHGHF(4);
    }
    brNode *ct = h->CtNode();
    int ops = ct->OpNum(), steps = Steps(h), mode = h->HstMode();
    h->SetHstStat(brHstLocked);
    basic.log.clear();
    for (Case const &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (opened ? " (open step)" : " (closed)"));
      try {
        c.run();
        ADD_FAILURE() << "not refused";
      } catch (brErrHstLocked const &e) {
        EXPECT_STREQ(e.File(), "brHistory");
        EXPECT_EQ(e.Line(), 330);
      }
      EXPECT_EQ(h->HstStat(), brHstLocked);
      EXPECT_EQ(h->CtNode(), ct);
      EXPECT_EQ(ct->OpNum(), ops);
      EXPECT_EQ(Steps(h), steps);
      EXPECT_EQ(h->HstMode(), mode);
    }
    h->RecXCHGHF(9);
    h->RecMEV(1, 2, 3, 4, 5);
    h->ChkRec();
    EXPECT_EQ(ct->OpNum(), ops);
    EXPECT_TRUE(basic.log.empty());
    EXPECT_EQ(block.Size(), 1);
    h->SetHstStat(opened ? brHstOpened : brHstClosed);
  }
  // Unlocked, the open step takes records again and still closes as it was opened.
  h->RecXCHGHF(5);
  EXPECT_EQ(Names(h->CtNode()), (std::vector<std::string>{"NOP    ", "XCHGHF ", "XCHGHF "}));
  h->Cancel(0);
  EXPECT_EQ(Steps(h), 3);
  // The lock is what a replay body meets when it turns to the history.
  basic.effect = [](LogBasic &b, char const *, int const *, int) {
    try {
      brCurWorld->CurMdl()->LcHst()->Open(0, 0);
      b.log.push_back("opened");
    } catch (brErrHstLocked const &) {
      b.log.push_back("locked");
    }
  };
  basic.log.clear();
  h->Redo();
  EXPECT_EQ(basic.log, (std::vector<std::string>{"MEV 2 2 2 2 2", "locked"}));
  EXPECT_EQ(h->HstStat(), brHstClosed);
  EXPECT_EQ(Steps(h), 3);
}

// The mode bits hold two bits and nothing else of the flag byte changes with them.
TEST_F(StepTest, ModeAndStateBitsKeepToTheirPlaces) {
  delete h;
  h = new Probe(3, model);
  h->Open(1, 0);
  EXPECT_EQ(&h->SetHstMode(5), h);  // masked to two bits
  EXPECT_EQ(h->HstMode(), 1);
  EXPECT_EQ(h->HstStat(), brHstOpened);
  EXPECT_EQ(h->HstType(), 3);
  h->SetHstMode(2);
  EXPECT_EQ(h->HstMode(), 2);
  EXPECT_EQ(&h->SetHstStat(6), h);
  EXPECT_EQ(h->HstStat(), brHstLocked);
  EXPECT_EQ(h->HstMode(), 2);
  EXPECT_EQ(h->HstType(), 3);
  h->SetHstStat(brHstOpened);
  // The mode set by hand is the mode Close acts on: a transient step is taken back.
  h->RecXCHGHF(7);
  basic.log.clear();
  h->Close(0, nullptr);
  EXPECT_EQ(basic.log, (std::vector<std::string>{"XCHGHF 7"}));
  EXPECT_EQ(h->CtNode(), h->RtNode());
  EXPECT_EQ(h->HstMode(), 0);
}

TEST_F(StepTest, FailedReplayLeavesTheHistoryUnlockedAndTheModelMatching) {
  Step({1, 2, 3});
  basic.log.clear();
  basic.poison = 2;
  EXPECT_THROW(h->Undo(), brErrInvBasic);
  // 3 was undone, 2 failed, so 3 is redone: the model matches the current step again.
  EXPECT_EQ(basic.log, (std::vector<std::string>{"KEV 3 3 3 3 3", "MEV 3 3 3 3 3"}));
  EXPECT_EQ(h->HstStat(), brHstClosed);
  EXPECT_EQ(h->CtNode()->ElID(), 2);
  basic.poison = 0x7fffffff;
  h->Undo();
  basic.poison = 3;
  basic.log.clear();
  EXPECT_THROW(h->Redo(), brErrInvBasic);
  EXPECT_EQ(basic.log, (std::vector<std::string>{"MEV 1 1 1 1 1", "MEV 2 2 2 2 2", "KEV 2 2 2 2 2",
                                                 "KEV 1 1 1 1 1"}));
  EXPECT_EQ(h->CtNode(), h->RtNode());
  EXPECT_EQ(h->HstStat(), brHstClosed);
  // Marks: the record that failed stays in the step, and the step stays open.
  basic.poison = 8;
  h->Open(0, 0);
  h->PutMark();
  h->RecXCHGHF(7);
  h->RecXCHGHF(8);
  EXPECT_THROW(h->UndoMark(1), brErrInvBasic);
  EXPECT_EQ(h->HstStat(), brHstOpened);
  EXPECT_EQ(h->CtNode()->OpNum(), 3);
  // Cancel and transient Close that fail keep the step, closed.
  EXPECT_THROW(h->Cancel(0), brErrInvBasic);
  EXPECT_EQ(h->HstStat(), brHstClosed);
  EXPECT_EQ(h->CtNode()->OpNum(), 3);
  basic.poison = 0x7fffffff;
  h->Undo();
  EXPECT_EQ(h->CtNode(), h->RtNode());
}

TEST_F(StepTest, ClosingDropsInvalidAndWrittenTemporaryRecords) {
  world->RegAttr(Ints("F@Keep", {0}));
  world->RegAttr(Ints("F#Note", {0}));
  world->RegAttr(Ints("F^Gone", {0}));
  auto fill = [&] {
    h->Open(0, 0);
    h->RecSETAT(1, EL_FACE, Ints("F@Keep", {1}));
    h->RecSETAT(1, EL_FACE, Ints("F#Note", {1}));
    h->RecSETAT(1, EL_FACE, Ints("F^Gone", {1}));
  };
  fill();
  world->UnregAttr("F^Gone");
  h->Close(0, nullptr);  // neither written nor purged: all stay
  EXPECT_EQ(h->CtNode()->OpNum(), 3);
  world->RegAttr(Ints("F^Gone", {0}));
  fill();
  world->UnregAttr("F^Gone");
  h->Close(1, nullptr);  // purged: the invalid one goes
  EXPECT_EQ(Names(h->CtNode()), (std::vector<std::string>{"SETAT  ", "SETAT  "}));
  world->RegAttr(Ints("F^Gone", {0}));
  fill();
  world->UnregAttr("F^Gone");
  brArray<char> out;
  h->Close(0, &out);  // written: the invalid one not, the temporary one written and dropped
  EXPECT_EQ(Names(h->CtNode()), (std::vector<std::string>{"SETAT  "}));
  std::string block(out.Data(), static_cast<std::size_t>(out.Size()));
  EXPECT_NE(block.find("F#Note"), std::string::npos);
  EXPECT_EQ(block.find("F^Gone"), std::string::npos);
}
