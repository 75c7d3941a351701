// The history operation set: histories made for one step or for marks, the step hooks, the
// temporary cleanup, the running maximum ids after each operation, and refusals that come
// before any model-side work.
#include "brHstOp0.h"
#include "hst_test_env.h"

namespace {

int gOpened = 0, gClosed = 0;

// A journalled attribute that counts the step hooks.
class HookAttr : public brAtInt {
public:
  explicit HookAttr(char const *name) : brAtInt(name) {}
  void OnOpenHst() override { ++gOpened; }
  void OnCloseHst() override { ++gClosed; }
};

}  // namespace

class HstOpTest : public HstTest {
protected:
  void SetUp() override {
    HstTest::SetUp();
    gOpened = gClosed = 0;
    world->RegAttr(brPtr<brAtData>(new HookAttr("F@Hook")));
  }
  brHstOp0 op;
};

TEST_F(HstOpTest, StepWithoutHistoryStillDoesTheModelWork) {
  SetMax(EL_EDGE, 40);  // nothing of that number in the model any more
  op.OpenHst(model, 0, 0);
  EXPECT_FALSE(model->LcHst());
  EXPECT_EQ(gOpened, 1);
  op.CloseHst(model, nullptr);
  EXPECT_EQ(gClosed, 1);
  EXPECT_EQ(model->MaxEdID(), 0);
}

TEST_F(HstOpTest, CancelableStepOnAModelWithoutHistory) {
  SetMax(EL_FACE, 7);
  op.OpenHst(model, 1, 0);
  brHistory *h = model->LcHst();
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->IsCanc());
  h->RecMEV(1, 2, 3, 4, 5);
  SetMax(EL_FACE, 9);
  op.CancelHst(model);
  EXPECT_EQ(basic.log, std::vector<std::string>{"KEV 1 2 3 4 5"});
  EXPECT_FALSE(model->LcHst());
  EXPECT_EQ(model->MaxFcID(), 7);  // the root's table: the counters before the step
  // Not opened as cancelable: refused.
  op.OpenHst(model, 0, 0);  // no history: nothing to cancel
  EXPECT_THROW(op.CancelHst(model), brErrNoHistory);
  brHstOp0::NewLcHst(model);
  op.OpenHst(model, 0, 0);
  EXPECT_THROW(op.CancelHst(model), brErrInvHistory);
}

TEST_F(HstOpTest, MarksOnAModelWithoutHistory) {
  EXPECT_EQ(op.PutMark(), 1);
  ASSERT_TRUE(model->LcHst());
  EXPECT_TRUE(model->LcHst()->IsTemp());
  op.ClrMark(1);
  EXPECT_FALSE(model->LcHst());
  EXPECT_THROW(op.ClrMark(1), brErrNoHistory);
  EXPECT_THROW(op.UndoMark(0), brErrInvNumber);
  EXPECT_EQ(op.PutMark(), 1);
  model->LcHst()->RecXCHGHF(3);
  op.UndoMark(1);
  EXPECT_EQ(basic.log, (std::vector<std::string>{"XCHGHF 3", "NOP 1"}));
  EXPECT_FALSE(model->LcHst());
}

TEST_F(HstOpTest, ClosingARefusedStepChangesNothing) {
  brHistory *h = brHstOp0::NewLcHst(model);
  SetMax(EL_EDGE, 40);
  EXPECT_THROW(op.CloseHst(model, nullptr), brErrHstClosed);
  EXPECT_EQ(gClosed, 0);
  EXPECT_EQ(model->MaxEdID(), 40);
  op.OpenHst(model, 0, 0);
  EXPECT_THROW(op.OpenHst(model, 1, 0), brErrHstOpened);
  EXPECT_FALSE(h->IsCanc());
  EXPECT_EQ(gOpened, 1);
}

TEST_F(HstOpTest, CloseCleansTemporaryAttributesAndPrototypes) {
  brHistory *h = brHstOp0::NewLcHst(model);
  world->RegAttr(Ints("F^Work", {0}));
  op.OpenHst(model, 0, 0);
  h->RecSETAT(1, EL_FACE, Ints("F^Work", {1}));
  h->RecXCHGHF(2);
  model->SetAttr(Ints("M%Scratch", {1}), 1);
  brArray<char> out;
  op.CloseHst(model, &out);
  EXPECT_FALSE(world->FindAttr("F^Work"));
  EXPECT_FALSE(model->FindAttr("M%Scratch"));
  ASSERT_EQ(h->CtNode()->OpNum(), 1);  // the record of the unregistered prototype left
  EXPECT_STREQ(h->CtNode()->Op(0)->OpName(0), "XCHGHF ");
  EXPECT_GT(out.Size(), 288);
}

TEST_F(HstOpTest, UndoRedoCommitAndRead) {
  brHistory *h = brHstOp0::NewLcHst(model);
  op.OpenHst(model, 0, 1);
  h->RecXCHGHF(2);
  op.CommitHst();  // mode 1: nothing
  EXPECT_EQ(h->HstStat(), brHstOpened);
  op.CloseHst(model, nullptr);
  op.OpenHst(model, 0, 0);
  h->RecXCHGHF(3);
  int steps = h->CtNode()->ElID();
  op.CommitHst();
  EXPECT_EQ(h->HstStat(), brHstOpened);
  EXPECT_EQ(h->CtNode()->ElID(), steps + 1);
  op.ReadHst(model, brArray<char>());  // empty: nothing, even with a step open
  op.CloseHst(model, nullptr);
  SetMax(EL_EDGE, 12);
  op.UndoHst(model);  // the empty step that the commit opened
  EXPECT_TRUE(basic.log.empty());
  op.UndoHst(model);
  EXPECT_EQ(basic.Last(), "XCHGHF 3");
  EXPECT_EQ(model->MaxEdID(), 0);  // the undone-to step's table
  op.RedoHst(model);
  op.RedoHst(model);
  EXPECT_THROW(op.RedoHst(model), brErrHstLeafNode);
  delete h;
  EXPECT_THROW(op.UndoHst(model), brErrNoHistory);
  EXPECT_THROW(op.ReadHst(model, brArray<char>()), brErrNoHistory);
}

