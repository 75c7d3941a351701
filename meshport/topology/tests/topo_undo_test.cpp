// Undo and redo of whole builds through the Euler operators, one step per operator: every step
// undone back to the empty model and redone to the same model (numbers, links, points,
// attributes); the journal blocks of the steps replayed into another model; blocks that name
// elements the model does not have are refused without a trace.
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "brAtValue.h"
#include "brHistory.h"
#include "brPolyln.h"
#include "brSsOp.h"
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

// Shells from the generators are not journalled: they outlive a cancelled, transient or undone
// step. The running maxima then never fall below a number such a shell holds, so every element
// keeps a number of its own and is found by it; a step of journalled edits alone gives its
// numbers back.
TEST_F(UndoTest, NumbersStayOwnWhenGeneratedShellsOutliveTheirStep) {
  static constexpr brElType kKinds[] = {EL_POINT, EL_CURVE, EL_SURFACE, EL_CVSEQ, EL_SFSET,
                                        EL_VERTEX, EL_HALF, EL_EDGE, EL_LOOP, EL_FACE, EL_SHELL};
  // Every element reached from the shells, by kind.
  auto elements = [this] {
    std::map<int, std::vector<brElem *>> all;
    auto add = [&](brElType k, brElem *e) {
      if (e) all[k].push_back(e);
    };
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      add(EL_SHELL, s);
      if (brGmElem *g = s->ShlGm()) add(g->ElType(), g);
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        add(EL_FACE, f);
        add(EL_SURFACE, f->FcSf());
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          add(EL_LOOP, l);
          brHalf *h0 = l->LpHf(), *h = h0;
          do {
            add(EL_HALF, h);
            h = h->NextHf();
          } while (h != h0);
        }
      }
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        add(EL_EDGE, e);
        add(EL_CURVE, e->EdCv());
      }
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        add(EL_VERTEX, v);
        add(EL_POINT, v->VxPt());
      }
    }
    return all;
  };
  // Empty when every element has a number of its own, at or below its kind's maximum, under
  // which the model finds it; else the first fault of each kind.
  auto own = [&] {
    std::ostringstream o;
    auto all = elements();
    for (brElType k : kKinds) {
      std::map<int, int> seen;
      for (brElem *e : all[k]) {
        std::string fault = ++seen[e->ElID()] == 2         ? "twice"
                            : e->ElID() > m->MaxID(k)        ? "above " + std::to_string(m->MaxID(k))
                            : m->FindElem(e->ElID(), k) != e ? "finds another"
                                                             : "";
        if (fault.empty()) continue;
        o << "kind " << k << " number " << e->ElID() << " " << fault << "; ";
        break;
      }
    }
    return o.str();
  };
  brArray<brVector> cube;
  for (int i = 0; i < 8; i++) cube.Insert(brVector(i & 1, (i >> 1) & 1, i >> 2), -1);
  brArray<int> quads;
  for (int k : {0, 2, 3, 1, -1, 4, 5, 7, 6, -1, 0, 1, 5, 4, -1, 2, 6, 7, 3, -1, 0, 4, 6, 2, -1, 1, 3, 7, 5})
    quads.Insert(k, -1);
  brPolygon box(cube, quads, 1, 0);
  brPolyln lines;
  for (int i = 0; i < 4; i++) lines.AddPnt(brVector(i, i * i, 2));
  for (int k : {0, 1, 2, -1, 2, 3}) lines.AddIdx(k);
  brSsOp *sop = w->SsOpCell.InUse;
  struct Gen {
    char const *name;
    std::function<void()> run;
    bool journalled;
  };
  std::vector<Gen> gens = {
      {"Euler GenSfSets", [&] { brArray<brPoint *> p; eu->GenSfSets(box, 0, &p, nullptr, 0); }, false},
      {"Euler GenSfSets non-manifold", [&] { brArray<brPoint *> p; eu->GenSfSets(box, 0, &p, nullptr, 1); }, false},
      {"Basic GenSfSetsA",
       [&] {
         brArray<brPoint *> p, list;
         brArray<brSurface *> sf;
         brArray<int> copies;
         bas->GenSfSetsA(box, 0, &p, 0, &sf, &copies, &list, m);
       },
       false},
      {"Basic GenSfSetsB", [&] { brArray<brPoint *> p; bas->GenSfSetsB(box, 1, &p, 0, nullptr, m); }, false},
      {"Basic GenSfSets", [&] { brArray<brPoint *> p; bas->GenSfSets(box, 0, &p, 1, m); }, false},
      {"GenSfSetIdx", [&] { sop->GenSfSetIdx(box, 0.0, 0, brNoPoints, nullptr); }, false},
      {"Euler GenCvSeqs", [&] { brArray<brPoint *> p; eu->GenCvSeqs(lines, 0, &p, nullptr); }, false},
      {"Basic GenCvSeqs", [&] { brArray<brPoint *> p; bas->GenCvSeqs(lines, 0, &p, m); }, false},
      {"MVFSS and MEV only",
       [&] {
         brPoint a = P(5, 5, 5), b = P(6, 5, 5);
         eu->MEV(eu->MVFSS(0, &a, nullptr), &b, nullptr);
       },
       true},
  };
  brHstOp *op = w->HstOpCell.InUse;
  struct Step {
    char const *name;
    bool history;
    std::function<void()> open, end;
  };
  std::vector<Step> steps = {
      {"cancelled, history made for the step", false, [&] { op->OpenHst(m, 1, 0); }, [&] { op->CancelHst(m); }},
      {"cancelled", true, [&] { op->OpenHst(m, 1, 0); }, [&] { op->CancelHst(m); }},
      {"transient", true, [&] { op->OpenHst(m, 0, 2); }, [&] { op->CloseHst(m, nullptr); }},
      {"transient, cancelable", true, [&] { op->OpenHst(m, 1, 2); }, [&] { op->CloseHst(m, nullptr); }},
      {"closed and undone", true, [&] { op->OpenHst(m, 0, 0); },
       [&] {
         op->CloseHst(m, nullptr);
         op->UndoHst(m);
       }},
  };
  for (Step const &st : steps)
    for (Gen const &g : gens) {
      SCOPED_TRACE(std::string(st.name) + ": " + g.name);
      m = bas->NewMdl(0);
      bas->SetCurMdl(m);
      brArray<brPoint *> pts;
      ASSERT_EQ(bas->GenSfSets(box, 0, &pts, 0, m).Size(), 1);
      if (st.history) bas->NewLcHst(m);
      std::string before = own();
      ASSERT_EQ(before, "");
      int maxBefore[48] = {};
      for (brElType k : kKinds) maxBefore[k] = m->MaxID(k);
      st.open();
      g.run();
      st.end();
      EXPECT_EQ(own(), "");
      if (g.journalled)
        for (brElType k : kKinds) EXPECT_EQ(m->MaxID(k), maxBefore[k]) << "kind " << k;
      // A new element of each topological kind takes a number nobody holds, and every element
      // is still found by its own.
      brPoint q = P(7, 7, 7), r = P(8, 7, 7);
      op->OpenHst(m, 0, 0);
      brHalf *h = eu->MVFSS(0, &q, nullptr);
      eu->MEV(h, &r, nullptr);
      op->CloseHst(m, nullptr);
      EXPECT_EQ(own(), "");
      EXPECT_EQ(m->FindVx(h->HfVx()->ElID()), h->HfVx());
    }
}

}  // namespace
