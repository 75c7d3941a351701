// The history operation set: histories made for one step or for marks, the step hooks (when,
// in which order, on which model), the temporary cleanup, the running maximum ids after each
// operation and from a table, and refusals that come before any model-side work.
#include <algorithm>
#include <functional>

#include "brHstOp0.h"
#include "hst_test_env.h"

namespace {

int gOpened = 0, gClosed = 0;
// Each hook call: "open"/"close", the prototype's name and the model current during the call.
std::vector<std::string> gCalls;

// A journalled attribute that counts the step hooks and notes each call.
class HookAttr : public brAtInt {
public:
  explicit HookAttr(char const *name) : brAtInt(name) {}
  void OnOpenHst() override {
    ++gOpened;
    Note("open");
  }
  void OnCloseHst() override {
    ++gClosed;
    Note("close");
  }

private:
  void Note(char const *what) {
    brModel *cur = brCurWorld->CurMdl();
    gCalls.push_back(std::string(what) + " " + AtName() + " " + std::to_string(cur ? cur->ElID() : -1));
  }
};

}  // namespace

class HstOpTest : public HstTest {
protected:
  void SetUp() override {
    HstTest::SetUp();
    gOpened = gClosed = 0;
    gCalls.clear();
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
  // Refused as the history refuses it, from its own source and line.
  auto site = [](std::function<void()> run) {
    try {
      run();
    } catch (brErrHstClosed const &e) {
      return std::string(e.File()) + ":" + std::to_string(e.Line());
    }
    return std::string("not refused");
  };
  std::string own = site([&] { h->Close(0, nullptr); });
  EXPECT_EQ(own.rfind("brHistory:", 0), 0u) << own;
  EXPECT_EQ(site([&] { op.CloseHst(model, nullptr); }), own);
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


// The step-begin hooks run without arguments on every prototype of the first id table, last
// index first, with the step's model current, which is given back afterwards; the step-end
// hooks run the other way. Transient steps, marks, reopened and committed steps run none.
TEST_F(HstOpTest, StepHooksRunOnTheStepsModelInTableOrder) {
  world->RegAttr(brPtr<brAtData>(new HookAttr("S@HookB")));
  world->RegAttr(brPtr<brAtData>(new HookAttr("V@HookC")));
  std::vector<std::string> names;  // the hooked prototypes in index order
  for (int i = 0; i < world->AttrSize(1); ++i) {
    brPtr<brAtData> p = world->FindAttr(i, 1);
    if (p && dynamic_cast<HookAttr *>(static_cast<brAtData *>(p))) names.push_back(p->AtName());
  }
  ASSERT_EQ(names.size(), 3u);
  brModel *other = brTpBuild::NewModel(world);
  ASSERT_NE(other->ElID(), model->ElID());
  std::string id = " " + std::to_string(model->ElID());
  std::vector<std::string> opens, closes;
  for (auto n = names.rbegin(); n != names.rend(); ++n) opens.push_back("open " + *n + id);
  for (std::string const &n : names) closes.push_back("close " + n + id);

  world->SetCurMdl(other);
  brHistory *h = brHstOp0::NewLcHst(model);
  op.OpenHst(model, 0, 1);
  EXPECT_EQ(gCalls, opens);
  EXPECT_EQ(world->CurMdl(), other);
  gCalls.clear();
  op.CommitHst();  // the current model's step: none here
  world->SetCurMdl(model);
  h->RecXCHGHF(1);
  op.CloseHst(model, nullptr);
  EXPECT_EQ(gCalls, closes);
  EXPECT_EQ(world->CurMdl(), model);
  gCalls.clear();
  // When else they run: counted per kind of call.
  auto count = [](char const *what) {
    return static_cast<int>(std::count_if(gCalls.begin(), gCalls.end(),
                                          [&](std::string const &c) { return c.rfind(what, 0) == 0; }));
  };
  struct Case {
    char const *what;
    std::function<void()> run;
    int opens, closes;
  } const cases[] = {
      {"transient step", [&] { op.OpenHst(model, 0, 2); op.CloseHst(model, nullptr); }, 0, 0},
      {"reopened step", [&] { op.ReopenHst(model); op.CloseHst(model, nullptr); }, 0, 3},
      {"committed step", [&] { h->Open(0, 0); op.CommitHst(); h->Close(0, nullptr); }, 0, 0},
      {"refused open", [&] { h->Open(0, 0); EXPECT_THROW(op.OpenHst(model, 0, 0), brErrHstOpened); h->Close(0, nullptr); }, 0, 0},
      {"marks", [&] { delete h; op.PutMark(); op.PutMark(); op.UndoMark(1); }, 0, 0},
      {"transient step on a model without history", [&] { op.OpenHst(model, 1, 2); op.CloseHst(model, nullptr); }, 0, 0},
  };
  for (Case const &c : cases) {
    gCalls.clear();
    c.run();
    EXPECT_EQ(count("open "), c.opens) << c.what;
    EXPECT_EQ(count("close "), c.closes) << c.what;
  }
  // The transient step's temporary history stays until a step that ends it.
  ASSERT_TRUE(model->LcHst());
  EXPECT_TRUE(model->LcHst()->IsTemp());
}

// The sixteen counters come from their entries of the two halves of the table.
TEST_F(HstOpTest, SetMaxIdsTakesEachCounterFromItsEntry) {
  int low[16], high[16];
  for (int i = 0; i < 16; ++i) {
    low[i] = 100 + i;
    high[i] = 200 + i;
  }
  brHstOp0::SetMaxIDs(model, low, high);
  struct Row {
    brElType kind;
    int want;
  } const rows[] = {{EL_PTDATA, 100}, {EL_CVDATA, 101}, {EL_SFDATA, 102}, {EL_POINT, 103},
                    {EL_CURVE, 104},  {EL_SURFACE, 105}, {EL_CVSEQ, 107},  {EL_SFSET, 108},
                    {EL_VERTEX, 201}, {EL_HALF, 203},   {EL_EDGE, 204},   {EL_LOOP, 205},
                    {EL_FACE, 206},   {EL_LAYER, 207},  {EL_SHELL, 208},  {EL_GROUP, 209}};
  for (Row const &r : rows) EXPECT_EQ(model->MaxID(r.kind), r.want) << r.kind;
  EXPECT_EQ(model->MaxFcID(), 206);
  EXPECT_EQ(model->MaxGrpID(), 209);
  // A history made now starts from those counters.
  brHistory *h = brHstOp0::NewLcHst(model);
  EXPECT_EQ(h->RtNode()->NdMax()[EL_GROUP - 16], 209);
}

// A locked history refuses the operation set's step work before any of it is done.
TEST_F(HstOpTest, ALockedHistoryRefusesBeforeTheModelWork) {
  brHistory *h = brHstOp0::NewLcHst(model);
  op.OpenHst(model, 1, 0);
  h->RecXCHGHF(1);
  SetMax(EL_EDGE, 40);
  gOpened = gClosed = 0;
  h->SetHstStat(brHstLocked);
  // The line at which the history itself refuses a locked state.
  int lockedLine = 0;
  try {
    h->Close(0, nullptr);
  } catch (brErrHstLocked const &e) {
    lockedLine = e.Line();
  }
  ASSERT_NE(lockedLine, 0);
  struct Case {
    char const *what, *site;
    std::function<void()> run;
  } const cases[] = {
      {"OpenHst", "brHistory", [&] { op.OpenHst(model, 1, 0); }},
      {"CloseHst", "brHistory", [&] { op.CloseHst(model, nullptr); }},
      {"CancelHst", "brHistory", [&] { op.CancelHst(model); }},
      {"CommitHst", "brHistory", [&] { op.CommitHst(); }},
      {"UndoHst", "brHistory", [&] { op.UndoHst(model); }},
      {"PutMark", "brHistory", [&] { op.PutMark(); }},
      {"UndoMark", "brHistory", [&] { op.UndoMark(1); }},
  };
  for (Case const &c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.what << " not refused";
    } catch (brErrHstLocked const &e) {
      EXPECT_STREQ(e.File(), c.site) << c.what;
      EXPECT_EQ(e.Line(), lockedLine) << c.what;
    }
    EXPECT_EQ(gOpened + gClosed, 0) << c.what;
    EXPECT_EQ(model->MaxEdID(), 40) << c.what;
    EXPECT_EQ(h->CtNode()->OpNum(), 1) << c.what;
    EXPECT_TRUE(h->IsCanc()) << c.what;
    EXPECT_EQ(model->LcHst(), h) << c.what;
  }
  h->SetHstStat(brHstOpened);
  op.CancelHst(model);
  EXPECT_EQ(basic.Last(), "XCHGHF 1");
}
