// File-format base: the property library it guarantees, user ids named after files, and rescaling
// of the new elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../BrModel0/tests/model_fixture.h"
#include "brFileBase.h"
#include "brKernelObj.h"
#include "brMdlOp0.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

class FileBaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    auto *op = static_cast<brMdlOp0 *>(brCurWorld->MdlOpCell.InUse);
    m = op->NewMdl(brCurWorld, 0);
    op->SetCurMdl(m);
  }
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
  brModel *m = nullptr;
};

TEST_F(FileBaseTest, ConstructionRegistersThePropertyLibrary) {
  EXPECT_EQ(brCurWorld->Lib(0), nullptr);
  brFileOBJ *obj = new brFileOBJ;
  ASSERT_NE(brCurWorld->Lib(0), nullptr);
  EXPECT_EQ(brCurWorld->Lib(0)->LibType(), 0);
  EXPECT_EQ(brCurWorld->AddFile(obj), 0);
  EXPECT_EQ(brCurWorld->Lib(4), obj);
  brLib *prop = brCurWorld->Lib(0);
  brFileOBJ second;
  EXPECT_EQ(brCurWorld->Lib(0), prop);  // a second file object keeps the first library
  EXPECT_EQ(brFileBase::ModDouble(1.23456, 100.0), 1.23);
}

TEST_F(FileBaseTest, UserIdIsTheFilesBaseName) {
  brFileOBJ obj;
  struct Case {
    char const *path, *suffix, *want;  // want null: no user id
  } cases[] = {
      {"C:\\data\\parts\\wheel.rev.wrl", nullptr, "wheel.rev"},
      {"/home/u/models/cube.wrl", nullptr, "cube"},
      {"a/b\\c:d.x", nullptr, "d"},
      {"plain", nullptr, "plain"},
      {"plain", "_2", "plain_2"},
      {"/ends/with/", nullptr, nullptr},
      {"/\xe3\x81\x8f/\xe3\x81\x8f.wrl", nullptr, "\xe3\x81\x8f"},
  };
  brGroup *g = brCurWorld->BasicCell.InUse->GENGRP(m);
  brPropOp *op = brPropOp::Cur();
  for (Case const &c : cases) {
    SCOPED_TRACE(c.path);
    op->SetUserID(g, "before");
    brFileBase::SetFileUserID(g, c.path, c.suffix);
    char const *id = op->GetUserID(g);
    if (c.want)
      EXPECT_STREQ(id, c.want);
    else
      EXPECT_EQ(id, nullptr);
  }
}

TEST_F(FileBaseTest, ScalingByOneChangesNothing) {
  brFileOBJ obj;
  brGroup *g = brCurWorld->BasicCell.InUse->GENGRP(m);
  brFileBase::ScaleNewElems(1.0, 1, 1);
  EXPECT_EQ(g->MatCP(), nullptr);
  brFileBase::ScaleNewElems(2.0, 1, 1);
  // A new group without parent and child gets S, then X' S' X of its new matrix: together the
  // identity, for its shells carry the scaled geometry themselves.
  if (!g->MatCP()) return;
  brVector p = brTransPnt(brVector(1, 2, 3), *g->MatCP());
  EXPECT_NEAR(p.X(), 1, 1e-12);
  EXPECT_NEAR(p.Y(), 2, 1e-12);
  EXPECT_NEAR(p.Z(), 3, 1e-12);
}

// The elements from the marks on go: layers, shells and groups; older ones stay.
TEST_F(FileBaseTest, DeletingNewElementsTakesLayersShellsAndGroups) {
  brFileOBJ obj;
  brBasic *bas = brCurWorld->BasicCell.InUse;
  brGroup *old = bas->GENGRP(m);
  brLayer *oldLyr = bas->GENLYR(m);
  int grpMark = m->MaxGrpID(), shlMark = m->MaxShlID(), lyrMark = m->MaxLyrID();
  brGroup *parent = bas->GENGRP(m), *child = bas->GENGRP(m);
  bas->ADDGRP(parent, child, nullptr);
  brLayer *lyr = bas->GENLYR(m);
  bas->ADDLGRP(lyr, child, nullptr);
  brFileBase::DeleteNewElems(grpMark + 1, shlMark + 1, lyrMark + 1);
  int groups = 0, layers = 0;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) groups++;
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) layers++;
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(layers, 1);
  EXPECT_EQ(m->TopGrp(), old);
  EXPECT_EQ(m->TopLyr(), oldLyr);
  (void)lyr;
}

// The new shells go with the new groups and layers; the scaling reaches loose new shells and those
// of new leaf groups, not a new group's shells that sit under a child group, nor old shells.
TEST_F(FileBaseTest, NewShellsAreScaledAndDeletedOldOnesStay) {
  brFileOBJ obj;
  brBasic *bas = brCurWorld->BasicCell.InUse;
  brShell *old = ModelFixture::Cube(m, brVector(1, 1, 1), brVector(2, 2, 2));
  int grpMark = m->MaxGrpID(), shlMark = m->MaxShlID(), lyrMark = m->MaxLyrID();
  brShell *loose = ModelFixture::Cube(m, brVector(1, 1, 1), brVector(2, 2, 2));
  brShell *inLeaf = ModelFixture::Cube(m, brVector(1, 1, 1), brVector(2, 2, 2));
  brShell *inParent = ModelFixture::Cube(m, brVector(1, 1, 1), brVector(2, 2, 2));
  brGroup *parent = bas->GENGRP(m), *leaf = bas->GENGRP(m);
  bas->ADDGRP(parent, leaf, nullptr);
  bas->ADDSHL(leaf, inLeaf, nullptr);
  bas->ADDSHL(parent, inParent, nullptr);
  auto far = [](brShell *s) {
    double x = 0;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) x = std::max(x, v->VxPt()->PosPrm().X());
    return x;
  };
  brFileBase::ScaleNewElems(3.0, grpMark + 1, shlMark + 1);
  EXPECT_DOUBLE_EQ(far(old), 2.0);
  EXPECT_DOUBLE_EQ(far(loose), 6.0);
  EXPECT_DOUBLE_EQ(far(inLeaf), 6.0);
  EXPECT_DOUBLE_EQ(far(inParent), 2.0);
  // The parent shows its shells three times as large; the leaf's matrix is the identity again
  // under it, for its shells carry the scale themselves.
  ASSERT_NE(parent->MatCP(), nullptr);
  EXPECT_NEAR(brTransPnt(brVector(1, 0, 0), *parent->MatCP()).X(), 3.0, 1e-12);
  if (leaf->MatCP()) EXPECT_NEAR(brTransPnt(brVector(1, 0, 0), *leaf->MatCP()).X(), 1.0 / 3.0, 1e-12);

  brFileBase::DeleteNewElems(grpMark + 1, shlMark + 1, lyrMark + 1);
  int shells = 0, groups = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) shells++;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) groups++;
  EXPECT_EQ(shells, 1);
  EXPECT_EQ(groups, 0);
  EXPECT_EQ(m->TopShl(), old);
}

}  // namespace
