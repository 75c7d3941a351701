// Undo and redo of whole builds through the Euler operators, one step per operator: every step
// undone back to the empty model and redone to the same model (numbers, links, points,
// attributes); the journal blocks of the steps replayed into another model; blocks that name
// elements the model does not have are refused without a trace.
#include <cstdio>
#include <functional>

#include "brAtValue.h"
#include "brHistory.h"
#include "kaxTestFolder.h"
#include "topo_fixture.h"

namespace {

class UndoTest;
struct Build {
  char const *name;
  int genus;
  std::function<void(UndoTest &)> run;
};

class UndoTest : public TopoTest {
protected:
  // A fresh current model with a history; each operator of a build becomes one closed step
  // with its journal block and the model's signature after it.
  void Start() {
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    bas->NewLcHst(m);
    h = m->LcHst();
    hop = w->HstOpCell.InUse;
    sigs.assign(1, Signature());
    blocks.clear();
    hop->OpenHst(m, 0, 1);
    afterOp = [this] {
      brArray<char> b;
      hop->CloseHst(m, &b);
      blocks.push_back(b);
      sigs.push_back(Signature());
      hop->OpenHst(m, 0, 1);
    };
  }
  void Finish() {
    afterOp = nullptr;
    brArray<char> b;
    hop->CloseHst(m, &b);
    blocks.push_back(b);
    sigs.push_back(Signature());
  }
  void RunBuild(Build const &b) {
    b.run(*this);
    // One more step: an attribute on the shell.
    brPtr<brAtData> a(new brAtDouble("S@RndFact"));
    double v = 2.5;
    a->SetData(&v, 1);
    eu->SetAttr(m->TopShl(), a);
    Finish();
  }

  static std::vector<Build> Builds() {
    return {
        {"cube", 0, [](UndoTest &t) { std::vector<brVertex *> v; t.Cube(v); }},
        {"torus", 1, [](UndoTest &t) { std::vector<brVertex *> v; t.Torus(v); }},
        {"face_with_holes", 0, [](UndoTest &t) { std::vector<brVertex *> v; t.HoledFace(v); }},
    };
  }

  brHistory *h = nullptr;
  brHstOp *hop = nullptr;
  std::vector<std::string> sigs;
  std::vector<brArray<char>> blocks;
};

// A history made for one cancelable step or for marks is the model's own while it lasts: the
// model has history type 1 and the history the number of the model operations.
TEST_F(UndoTest, TemporaryHistoriesMakeTheModelOneWithHistory) {
  brHstOp *op = w->HstOpCell.InUse;
  ASSERT_EQ(m->LcHst(), nullptr);
  op->OpenHst(m, 1, 0);
  ASSERT_NE(m->LcHst(), nullptr);
  EXPECT_EQ(m->MdlType(), 1);
  EXPECT_EQ(m->LcHst()->ElID(), 2);
  op->CancelHst(m);
  EXPECT_EQ(m->LcHst(), nullptr);
  EXPECT_EQ(m->MdlType(), 0);
  EXPECT_EQ(op->PutMark(), 1);
  EXPECT_EQ(m->MdlType(), 1);
  op->ClrMark(1);
  EXPECT_EQ(m->LcHst(), nullptr);
  EXPECT_EQ(m->MdlType(), 0);
}

TEST_F(UndoTest, EveryStepUndoneToTheEmptyModelAndRedoneToTheSameModel) {
  for (Build const &b : Builds()) {
    SCOPED_TRACE(b.name);
    Start();
    RunBuild(b);
    ASSERT_EQ(Invariants(), "");
    EXPECT_EQ(EulerPoincare(b.genus), 0);
    std::string built = Signature();
    int n = static_cast<int>(blocks.size());
    for (int k = n; k > 0; k--) {
      hop->UndoHst(m);
      ASSERT_EQ(Signature(), sigs[k - 1]) << "after undoing step " << k;
      ASSERT_EQ(Invariants(), "") << "after undoing step " << k;
    }
    EXPECT_EQ(m->TopShl(), nullptr);
    EXPECT_THROW(hop->UndoHst(m), brErrHstRootNode);
    for (int k = 1; k <= n; k++) {
      hop->RedoHst(m);
      ASSERT_EQ(Signature(), sigs[k]) << "after redoing step " << k;
    }
    EXPECT_EQ(Signature(), built);
    EXPECT_EQ(Invariants(), "");
    EXPECT_EQ(EulerPoincare(b.genus), 0);
    EXPECT_EQ(m->Check(), 0);
    // New operators after undo and redo number on from where the build left off.
    int maxEd = m->MaxEdID();
    brHalf *any = m->TopShl()->TopEd()->LfHf();
    hop->OpenHst(m, 0, 1);
    brPoint p = P(9, 9, 9);
    eu->MEV(any, &p, nullptr);
    hop->CloseHst(m, nullptr);
    EXPECT_EQ(m->MaxEdID(), maxEd + 1);
  }
}

TEST_F(UndoTest, JournalBlocksReplayIntoAnotherModel) {
  for (Build const &b : Builds()) {
    SCOPED_TRACE(b.name);
    Start();
    RunBuild(b);
    brModel *built = m;
    brModel *other = bas->NewMdl(0);
    bas->NewLcHst(other);
    bas->SetCurMdl(other);
    for (size_t k = 0; k < blocks.size(); k++) {
      hop->ReadHst(other, blocks[k]);
      ASSERT_EQ(Signature(other), sigs[k + 1]) << "after block " << k;
    }
    // The replayed model undoes like the original.
    while (other->LcHst()->CtNode() != other->LcHst()->RtNode()) hop->UndoHst(other);
    EXPECT_EQ(other->TopShl(), nullptr);
    bas->SetCurMdl(built);
  }
}

// A block read into a model that lacks what its records name is refused whole: the model and
// its history stay as they were and take the next block that fits.
TEST_F(UndoTest, BlockNamingMissingElementsIsRefusedWithoutATrace) {
  Start();
  RunBuild(Builds()[0]);
  brModel *other = bas->NewMdl(0);
  bas->NewLcHst(other);
  bas->SetCurMdl(other);
  hop->ReadHst(other, blocks[0]);
  std::string before = Signature(other);
  brNode *ct = other->LcHst()->CtNode();
  for (size_t k : {size_t(2), size_t(5), blocks.size() - 1}) {
    EXPECT_THROW(hop->ReadHst(other, blocks[k]), brErrInvFormat) << k;
    EXPECT_EQ(Signature(other), before);
    EXPECT_EQ(other->LcHst()->CtNode(), ct);
    EXPECT_EQ(other->LcHst()->HstStat(), brHstClosed);
  }
  hop->ReadHst(other, blocks[1]);
  EXPECT_EQ(Signature(other), sigs[2]);
}

// Two vertices built from one temporary point share its datum; undoing the second build ends
// the share (its point was not the datum's designated one) and redo shares it again.
TEST_F(UndoTest, SharedPointDatumUndoesAndRedoes) {
  Start();
  brPoint p = P(1, 2, 3);
  brHalf *h = eu->MVFCS(0, &p);
  afterOp();
  eu->MEV(h, &p, nullptr);
  Finish();
  brVertex *a = h->HfVx();
  brVertex *b = h->PrevHf()->HfVx() == a ? h->NextHf()->HfVx() : h->PrevHf()->HfVx();
  ASSERT_NE(a, b);
  ASSERT_EQ(a->VxPt()->PtData(), b->VxPt()->PtData()) << "the two points share one datum";
  int n = static_cast<int>(blocks.size());
  for (int k = n; k > 0; k--) {
    ASSERT_NO_THROW(hop->UndoHst(m)) << "undoing step " << k;
    ASSERT_EQ(Signature(), sigs[k - 1]) << "after undoing step " << k;
  }
  for (int k = 1; k <= n; k++) {
    ASSERT_NO_THROW(hop->RedoHst(m)) << "redoing step " << k;
    ASSERT_EQ(Signature(), sigs[k]) << "after redoing step " << k;
  }
  EXPECT_EQ(m->Check(), 0);
}

// A model file written with its history gives back the steps: the model as it stood, the
// current step the one it stood at, undo back to the empty model and redo past it. A file of an
// older release is read without its steps.
TEST_F(UndoTest, ModelFileKeepsTheHistorySteps) {
  Start();
  RunBuild(Builds()[1]);
  int n = static_cast<int>(blocks.size());
  for (int k = 0; k < 3; k++) hop->UndoHst(m);
  std::string p = kaxtest::TestPath("torus.mdl");
  bas->WriteMdl(m, p.c_str(), 0, 1, 1);
  int hist = 1;
  brModel *r = bas->ReadMdl(p.c_str(), nullptr, nullptr, &hist);
  EXPECT_EQ(hist, 1);
  ASSERT_NE(r->LcHst(), nullptr);
  EXPECT_EQ(Signature(r), sigs[n - 3]);
  bas->SetCurMdl(r);  // the history replays on the current model
  for (int k = n - 3; k < n; k++) {
    hop->RedoHst(r);
    ASSERT_EQ(Signature(r), sigs[k + 1]) << "redo to step " << k + 1;
  }
  EXPECT_THROW(hop->RedoHst(r), brErrHstLeafNode);
  for (int k = n; k > 0; k--) hop->UndoHst(r);
  EXPECT_EQ(r->TopShl(), nullptr);
  bas->SetCurMdl(m);
  bas->DelMdl(r);
  // Release 1: the same file without its steps.
  std::FILE *f = std::fopen(p.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 39, SEEK_SET);
  std::fputc('1', f);
  std::fclose(f);
  hist = 1;
  r = bas->ReadMdl(p.c_str(), nullptr, nullptr, &hist);
  EXPECT_EQ(hist, 0);
  EXPECT_EQ(Signature(r), sigs[n - 3]);
  EXPECT_THROW(hop->UndoHst(r), brErrHstRootNode);
  bas->DelMdl(r);
}

// Records live in pools of their own that outlast a world: builds, journals and model files
// in a second world after a first one was taken down work as in the first.
TEST_F(UndoTest, SecondWorldAfterAFirstBuildsJournalsAndReads) {
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    if (round > 0) {
      TearDown();
      SetUp();
    }
    Start();
    RunBuild(Builds()[round % 3]);
    std::string p = kaxtest::TestPath("round.mdl");
    bas->WriteMdl(m, p.c_str(), round & 1, 1, 1);
    int hist = 1;
    brModel *r = bas->ReadMdl(p.c_str(), nullptr, nullptr, &hist);
    EXPECT_EQ(hist, 1);
    EXPECT_EQ(Signature(r), Signature());
    bas->DelMdl(r);
  }
}

// A replayed make-edge record gives the two new half-edges their recorded numbers, whether they
// follow one another below or above the counter, stand in reverse order or far apart, or one
// of them is the lone half-edge that the edge takes over; the counter ends at the larger of its
// value and the numbers given, and the element hash finds each under its number.
TEST_F(UndoTest, ReplayedEdgesTakeTheirRecordedHalfEdgeNumbers) {
  struct Case {
    char const *what;
    bool lone;
    int hB, hA;  // the record's numbers of the half-edges at the new and at the old vertex
    int max;     // the counter afterwards (30 before)
  } const cases[] = {
      {"in order below the counter", false, 21, 20, 30},
      {"in order above the counter", false, 41, 40, 41},
      {"in reverse order", false, 20, 21, 30},
      {"far apart", false, 40, 17, 40},
      {"beside a lone half-edge", true, 25, 0, 30},
      {"beside a lone half-edge, above the counter", true, 35, 0, 35},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brHalf *h = eu->MVFSS(0, nullptr, nullptr);
    if (!c.lone) {
      bas->MEV(h);
      h = h->HfLp()->LpHf();
    }
    int ids[32];
    brNode::MaxOf(m, ids);
    ids[EL_HALF - 16] = 30;
    bas->SETMAX(ids, m);
    int hA = c.lone ? h->ElID() : c.hA;
    brPtr<brOpData> rec(new brOpMEV(h->ElID(), c.hB, hA, 50, 60));
    rec->Redo();
    brHalf *nB = h->PrevHf(), *nA = nB->PrevHf();
    EXPECT_EQ(nB->ElID(), c.hB);
    EXPECT_EQ(nA->ElID(), hA);
    EXPECT_EQ(m->FindElem(c.hB, EL_HALF), static_cast<brElem *>(nB));
    EXPECT_EQ(m->FindElem(hA, EL_HALF), static_cast<brElem *>(nA));
    EXPECT_EQ(m->MaxHfID(), c.max);
    EXPECT_EQ(m->MaxEdID(), 50);
    EXPECT_EQ(Invariants(), "");
    rec->Undo();
    EXPECT_EQ(m->FindElem(c.hB, EL_HALF), nullptr);
  }
}

}  // namespace
