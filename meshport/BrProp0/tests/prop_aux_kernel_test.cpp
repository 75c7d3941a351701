// Link and dimension shells made through a started kernel's Euler operators, and unification on
// a model with history.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brAuxOp.h"
#include "brBasic.h"
#include "brGeomElem.h"
#include "brHistory.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brTopo.h"
#include "brPropOp.h"

namespace {

// Exercises link shells, dimension shells, shell grouping, record unification and undo against a
// started kernel. Each test gets its own world with one current model and the auxiliary and
// property libraries taken from it. Shells are built through the auxiliary library and then read
// back through it or through the property library. The tests that need a history make a second
// model for it, and the fixture's model then serves as the one that was current before.
class AuxKernelTest : public ::testing::Test {
protected:
  // The kernel start comes first because it provides the world that the next lines read. A failed
  // assertion here skips the test body, so the tests use the library pointers without checking
  // them again.
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    brBasic *b = brCurWorld->BasicCell.InUse;
    m = b->NewMdl(0);
    b->SetCurMdl(m);
    aux = brAuxOp::Cur();
    op = brPropOp::Cur();
    ASSERT_NE(aux, nullptr);
  }
  // Cleanup needs the world still open, so it comes before Close.
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }

  brModel *m = nullptr;
  brAuxOp *aux = nullptr;
  brPropOp *op = nullptr;
};

// An empty array has no terminator to stop at, so it is turned into an empty string without
// reading its data.
std::string Str(brArray<char> const &a) { return a.Size() ? std::string(a.Data()) : std::string(); }

}  // namespace

TEST_F(AuxKernelTest, TextNodeBecomesALinkShellWithANewRecord) {
  // As the scene reader calls it: no groups, the origin, the node's text, no link data.
  brVector zero(0, 0, 0);
  brShell *s = aux->MakeLnkShl(nullptr, nullptr, &zero, &zero, "Hello world", nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ShlGrp(), nullptr);
  // The outputs start at values the shell cannot yield, so a call that leaves one untouched fails
  // the checks below.
  brVector pt(9, 9, 9), pos(9, 9, 9);
  brArray<char> str, data;
  int idx = -1;
  ASSERT_EQ(aux->GetLnkShl(s, &pt, &pos, &str, &data, &idx), 1);
  EXPECT_TRUE(pt.IsSame(zero, 0.0));
  EXPECT_TRUE(pos.IsSame(zero, 0.0));
  EXPECT_EQ(Str(str), "Hello world");
  EXPECT_EQ(data.Size(), 0);
  ASSERT_GT(idx, 0);
  brXmlLink rec = op->GetLnkTab(m, idx);
  EXPECT_EQ(rec.LnkType(), 3);
  EXPECT_EQ(std::to_string(idx), rec.LnkName());

  // A second shell naming that live record shares it; one naming a removed record gets a new
  // one at the table's free position (here the one just freed), whose index comes back.
  int same = idx;
  // The last argument works both ways: it names the wanted record on entry and holds the one used
  // on return.
  brShell *t = aux->MakeLnkShl(nullptr, nullptr, &zero, &zero, "ignored", nullptr, &same);
  EXPECT_EQ(same, idx);
  EXPECT_EQ(op->GetLnkIdx(t), idx);
  op->ClrLnkTab(m, idx);
  int gone = idx;
  // The vertex point and the link position differ from here on, so swapping the two would show.
  brVector at(1, 2, 3);
  brShell *u = aux->MakeLnkShl(nullptr, nullptr, &at, &zero, "again", "d", &gone);
  EXPECT_GT(gone, 0);
  ASSERT_EQ(aux->GetLnkShl(u, &pt, nullptr, &str, &data, &idx), 1);
  EXPECT_EQ(idx, gone);
  EXPECT_TRUE(pt.IsSame(at, 0.0));
  EXPECT_EQ(Str(str), "again");
  EXPECT_EQ(Str(data), "d");

  // Moving the position alone, then the vertex with it.
  brVector to(4, 5, 6);
  // A null point leaves the vertex where it is; only the stored position changes.
  aux->MoveLnkShl(u, nullptr, &to);
  ASSERT_EQ(aux->GetLnkShl(u, &pt, &pos, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(pos.IsSame(to, 0.0));
  EXPECT_TRUE(pt.IsSame(at, 0.0));
  aux->MoveLnkShl(u, &to, &zero);
  ASSERT_EQ(aux->GetLnkShl(u, &pt, &pos, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(pos.IsSame(zero, 0.0));
  EXPECT_TRUE(pt.IsSame(to, 0.0));
  EXPECT_EQ(u->TopVx()->VxPt()->PtData()->ElID() > 0, true);
}

// A dimension shell moved to new points keeps its kind and texts; every vertex stands on the
// point of the new layout with its place.
TEST_F(AuxKernelTest, DimensionShellsMoveTheirVertices) {
  brAuxOp::DimPoints dp, moved;
  brVector const p[5] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(1, 3, 0), brVector(0, 3, 0), brVector(0, 4, 0)};
  for (int i = 0; i < 5; i++) {
    // The z offset grows with the index, so this is no plain shift: p[3] = (0, 3, 0) goes to (1,
    // 4, 3). A vertex matched to the wrong place would therefore be noticed.
    dp.p[i] = p[i];
    moved.p[i] = p[i] + brVector(1, 1, i);
  }
  brVector pos(1, 1, 1), pos2(2, 2, 2);
  for (int kind = 0; kind < 4; kind++) {
    brShell *s = aux->MakeDimShl(nullptr, nullptr, kind, &dp, &pos, "7", nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    aux->MoveDimShl(s, &moved, &pos2);
    brArray<brVector> want, got;
    // The expected points come from the layout function because some kinds compute vertices that
    // are not among the five inputs.
    brAuxOp::DimPolyln(kind, &moved, &want, nullptr);
    int k = -1;
    brVector gp;
    brArray<char> v;
    ASSERT_EQ(aux->GetDimShl(s, &k, &got, &gp, &v, nullptr, nullptr), 1) << kind;
    EXPECT_EQ(k, kind);
    ASSERT_EQ(got.Size(), want.Size());
    for (int i = 0; i < got.Size(); i++) EXPECT_TRUE(got[i].IsSame(want[i], 1e-9)) << kind << " " << i;
    EXPECT_TRUE(gp.IsSame(pos2, 0.0));
    EXPECT_EQ(Str(v), "7");
  }
}

TEST_F(AuxKernelTest, ShellsArePlacedInGroups) {
  brBasic *b = brCurWorld->BasicCell.InUse;
  brGroup *parent = b->GENGRP(m), *model = b->GENGRP(m);
  brMatrix shift;
  shift.Move(brVector(1, 2, 3));
  b->TRSGRP(model, shift);
  brVector zero;
  // With both groups given, the shell goes into a new child of the parent that carries the same
  // matrix as the model group.
  brShell *a = aux->MakeLnkShl(parent, model, &zero, &zero, "a", nullptr, nullptr);
  ASSERT_NE(a->ShlGrp(), nullptr);
  brGroup *made = a->ShlGrp();
  EXPECT_NE(made, parent);
  EXPECT_NE(made, model);
  EXPECT_TRUE(parent->IsChGrp(made));
  ASSERT_NE(made->MatCP(), nullptr);
  EXPECT_TRUE(made->MatCP()->IsSame(*model->MatCP(), 1e-12));
  // Without a parent no group is made, and the shell goes straight into the model group.
  brShell *c = aux->MakeLnkShl(nullptr, model, &zero, &zero, "c", nullptr, nullptr);
  EXPECT_EQ(c->ShlGrp(), model);
  // The result 2 stands for a group whose child groups hold the link shells, 1 for a group that
  // holds them directly.
  EXPECT_EQ(aux->IsLnkGrp(parent), 2);
  EXPECT_EQ(aux->IsLnkGrp(model), 1);
}

TEST_F(AuxKernelTest, DimensionShellsOfEveryKindReadBack) {
  brAuxOp::DimPoints dp;
  brVector const p[5] = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(1, 3, 0), brVector(0, 3, 0), brVector(0, 4, 0)};
  for (int i = 0; i < 5; i++) dp.p[i] = p[i];
  brVector pos(1, 1, 1);
  for (int kind = 0; kind < 4; kind++) {
    // The null upper text must read back as empty, and the colon in "a:b" must survive being
    // stored between colon separators.
    brShell *s = aux->MakeDimShl(nullptr, nullptr, kind, &dp, &pos, "12.5", nullptr, "a:b");
    ASSERT_NE(s, nullptr) << kind;
    brArray<brVector> want;
    brAuxOp::DimPolyln(kind, &dp, &want, nullptr);
    int k = -1;
    brArray<brVector> got;
    brVector gp;
    brArray<char> v, u, l;
    ASSERT_EQ(aux->GetDimShl(s, &k, &got, &gp, &v, &u, &l), 1) << kind;
    EXPECT_EQ(k, kind);
    ASSERT_EQ(got.Size(), want.Size()) << kind;
    for (int i = 0; i < got.Size(); i++) EXPECT_TRUE(got[i].IsSame(want[i], 1e-9)) << kind << " " << i;
    EXPECT_TRUE(gp.IsSame(pos, 0.0));
    EXPECT_EQ(Str(v), "12.5");
    EXPECT_EQ(Str(u), "");
    EXPECT_EQ(Str(l), "a:b");
  }
  // Missing tolerances leave their fields empty but keep the separators, so the reader still finds
  // every field.
  EXPECT_STREQ(op->GetDimStr(aux->MakeDimShl(nullptr, nullptr, 0, &dp, &pos, "12.5", nullptr, nullptr)),
               "LEN:12.5:::#2");
  EXPECT_EQ(aux->MakeDimShl(nullptr, nullptr, 4, &dp, &pos, "1", nullptr, nullptr), nullptr);
}

TEST_F(AuxKernelTest, UnifyingStartsTheModelsHistoryAfresh) {
  brBasic *b = brCurWorld->BasicCell.InUse;
  brHstOp *hst = brCurWorld->HstOpCell.InUse;
  brModel *h = b->NewMdl(1);
  ASSERT_NE(h->LcHst(), nullptr);
  // Unification compares these values and not the record's name, so two insertions of this
  // material count as equal.
  brMaterial same(nullptr, 0.5, brVector(0.5, 0.5, 0.5), brVector(), 0.2, brVector(1, 1, 1), 0.0);
  b->SetCurMdl(h);
  hst->OpenHst(h, 0, 0);
  op->SetMtlTab(h, same, 0);
  op->SetMtlTab(h, same, 0);
  hst->CloseHst(h, nullptr);
  // The recorded step has moved the current node off the root; without that, the comparison at the
  // end would prove nothing.
  ASSERT_NE(h->LcHst()->CtNode(), h->LcHst()->RtNode());
  // Another model is current; the unification works on h and gives the current one back.
  b->SetCurMdl(m);
  // With this flag bit set, unification would be told to keep the history.
  ASSERT_EQ(op->Flags() & 1, 0);
  // Both records fall into one run: the first survives as number 1, the second is cleared.
  op->UnifyMtlTab(h);
  int next = 0;
  EXPECT_EQ(op->GetMtlNum(h, &next), 1);
  EXPECT_EQ(brCurWorld->CurMdl(), m);
  // The history is fetched again because the earlier one was deleted before the renumbering and a
  // new one made after it.
  ASSERT_NE(h->LcHst(), nullptr);
  EXPECT_EQ(h->LcHst()->CtNode(), h->LcHst()->RtNode());
  EXPECT_EQ(h->MdlType(), 1);
}

TEST_F(AuxKernelTest, ClearedTablesAndTheCurrentCameraComeBackOnUndo) {
  brBasic *b = brCurWorld->BasicCell.InUse;
  brHstOp *hst = brCurWorld->HstOpCell.InUse;
  brModel *h = b->NewMdl(1);
  ASSERT_NE(h->LcHst(), nullptr);
  b->SetCurMdl(h);
  // A step that records: the tables' names are registered, so their changes are journalled.
  brCamera view;
  view.SetPropName("view");
  brLight sun;
  sun.SetPropName("sun");
  hst->OpenHst(h, 0, 1);
  // Each table is empty, so its first record gets index 1, which the later calls rely on.
  ASSERT_EQ(op->SetCamTab(h, view, 0), 1);
  ASSERT_EQ(op->SetLitTab(h, sun, 0), 1);
  op->SetCamCur(h, 1);
  hst->CloseHst(h, nullptr);

  // The removals form a step of their own, so a single undo brings the records back without
  // undoing their creation.
  hst->OpenHst(h, 0, 1);
  EXPECT_STREQ(op->ClrCamTab(h, 1).PropName(), "view");
  EXPECT_STREQ(op->ClrLitTab(h, 1).PropName(), "sun");
  EXPECT_EQ(op->ClrCamCur(h), 1);
  hst->CloseHst(h, nullptr);
  // Gives camera count, light count and current camera index, read anew at each call: "1,1,1"
  // before the removals, "0,0,0" after.
  auto state = [&] {
    return std::to_string(op->GetCamNum(h, nullptr)) + "," + std::to_string(op->GetLitNum(h, nullptr)) + "," +
           std::to_string(op->GetCamCur(h));
  };
  EXPECT_EQ(state(), "0,0,0");
  hst->UndoHst(h);
  EXPECT_EQ(state(), "1,1,1");
  EXPECT_STREQ(op->GetCamTab(h, 1).PropName(), "view");
  EXPECT_STREQ(op->GetLitTab(h, 1).PropName(), "sun");
  hst->RedoHst(h);
  EXPECT_EQ(state(), "0,0,0");
}
