// Installing the kernel objects into a world (each cell at its own highest level, once per
// world) and the model operation set the loader and the readers call through the world's cell.
#include <memory>
#include <string>

#include "brMdlOp0.h"
#include "kaxTestFolder.h"
#include "topo_fixture.h"

namespace {

// Geometry kernel objects with gaps: level 1 without a crossing library, one whose level 0
// lacks the point library too, and one with no crossing library at all.
struct NoCross1 : brGeom1 {
  brCross *NewCross(int l) override { return l == 1 ? nullptr : brGeom1::NewCross(l); }
};
struct NoPt0 : NoCross1 {
  brPtLib *NewPtLib(int l) override { return l == 0 ? nullptr : brGeom1::NewPtLib(l); }
};
struct NoCross : brGeom1 {
  brCross *NewCross(int) override { return nullptr; }
};

// The current, level-0 and level-1 entries of all twelve cells.
std::vector<void *> Cells(brWorld *w) {
  std::vector<void *> r;
  auto add = [&r](auto const &c) {
    r.push_back(c.InUse);
    r.push_back(c.Level0);
    r.push_back(c.Level1);
  };
  add(w->PtLibCell), add(w->CvLibCell), add(w->SfLibCell), add(w->CrossCell), add(w->BasicCell);
  add(w->EulerCell), add(w->CsOpCell), add(w->SsOpCell), add(w->GrpOpCell), add(w->MdlOpCell);
  add(w->HstOpCell), add(w->AdvOpCell);
  return r;
}

class WorldInstallTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brWorld::Open(nullptr), 0);
    w = brCurWorld;
  }
  void TearDown() override {
    brWorld::Cleanup(w);
    brWorld::Close();
  }
  brWorld *w = nullptr;
};

}  // namespace

TEST_F(WorldInstallTest, EachCellRunsItsOwnHighestLevel) {
  // Level 1 lacks a crossing library: that cell runs at level 0, every other one at level 1.
  ASSERT_EQ(brWorld::Install(new NoCross1, new brTopo1Adv), 0);
  EXPECT_EQ(w->CrossCell.Level1, nullptr);
  EXPECT_NE(w->CrossCell.InUse, nullptr);
  EXPECT_EQ(w->CrossCell.InUse, w->CrossCell.Level0);
  EXPECT_NE(w->PtLibCell.Level1, nullptr);
  EXPECT_EQ(w->PtLibCell.InUse, w->PtLibCell.Level1);
  EXPECT_EQ(w->CvLibCell.InUse, w->CvLibCell.Level1);
  EXPECT_EQ(w->SfLibCell.InUse, w->SfLibCell.Level1);
  EXPECT_NE(dynamic_cast<brSfLib1 *>(w->SfLibCell.InUse), nullptr);
  EXPECT_EQ(w->BasicCell.InUse, w->BasicCell.Level1);
  EXPECT_EQ(w->EulerCell.InUse, w->EulerCell.Level1);
  EXPECT_EQ(w->AdvOpCell.InUse, w->AdvOpCell.Level1);
}

TEST_F(WorldInstallTest, ACellWithNeitherLevelFailsTheInstallation) {
  EXPECT_EQ(w->SetGeom(nullptr), 0);
  // The point library lacks level 0 only: it runs at level 1.
  EXPECT_EQ(w->SetGeom(new NoPt0), 1);
  EXPECT_EQ(w->PtLibCell.Level0, nullptr);
  EXPECT_EQ(w->PtLibCell.InUse, w->PtLibCell.Level1);
  EXPECT_EQ(w->CrossCell.InUse, w->CrossCell.Level0);
  brWorld::Cleanup(w);
  brWorld::Close();
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  w = brCurWorld;
  EXPECT_EQ(w->SetGeom(new NoCross), 0);
  EXPECT_EQ(w->CrossCell.InUse, nullptr);
  EXPECT_EQ(w->SfLibCell.InUse, w->SfLibCell.Level1);
  EXPECT_NE(w->SfLibCell.Level0, nullptr);  // kept for the world to delete
}

TEST_F(TopoTest, ASecondInstallationIsRefusedAndChangesNothing) {
  std::vector<void *> before = Cells(w);
  int attrs = w->AttrSize(0) + w->AttrSize(1);
  // The caller keeps what the world refuses (run under AddressSanitizer, nothing may leak).
  std::unique_ptr<brGeom> g(new brGeom1);
  std::unique_ptr<brTopo> t(new brTopo1Adv);
  EXPECT_NE(brWorld::Install(g.get(), t.get()), 0);
  EXPECT_EQ(w->SetGeom(g.get()), 0);
  EXPECT_EQ(w->SetTopo(t.get()), 0);
  EXPECT_EQ(Cells(w), before);
  EXPECT_EQ(brWorld::Install(nullptr, nullptr), -1);
  // Registering the prototypes again changes nothing and still succeeds.
  EXPECT_EQ(g->RegAttr(w), 0);
  EXPECT_EQ(t->RegAttr(w), 0);
  EXPECT_EQ(w->AttrSize(0) + w->AttrSize(1), attrs);
}

TEST_F(TopoTest, ModelOperationsForwardToTheEulerSet) {
  brMdlOp *op = w->MdlOpCell.InUse;
  ASSERT_NE(dynamic_cast<brMdlOp1 *>(op), nullptr);
  std::vector<brVertex *> v;
  brShell *cube = Cube(v);
  EXPECT_THROW(op->NewMdl(m, 0), brErrInvWorld);
  brModel *n = op->NewMdl(w, 0);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->ElID(), m->ElID() + 1);
  // A whole copy keeps every id.
  brModel *c = op->CopyMdl(m);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Signature(c), Signature(m));
  EXPECT_EQ(op->SetCurMdl(c), m);
  EXPECT_EQ(w->CurMdl(), c);
  op->SetCurMdl(m);
  // Written whole and as a list of shells, read back as a model and into a model.
  std::string whole = kaxtest::TestPath("whole.mdl"), list = kaxtest::TestPath("list.mdl");
  op->WriteMdl(m, whole.c_str(), 1, 1, 0);
  brArray<brShell *> shells;
  shells.Insert(cube, -1);
  op->WriteMdlList(shells, list.c_str(), 0, 1);
  int text = -1, order = -1;
  brModel *r = op->ReadMdl(whole.c_str(), &text, &order, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(text, 1);
  EXPECT_EQ(Signature(r), Signature(m));
  brArray<brShell *> read;
  EXPECT_EQ(op->ReadMdlHst(&read, n, list.c_str(), &text, &order), &read);
  EXPECT_EQ(text, 0);
  ASSERT_EQ(read.Size(), 1);
  EXPECT_EQ(read[0]->ShlMdl(), n);
  int type = -1, rid = r->ElID();
  EXPECT_EQ(op->DelMdlB(r, &type), w);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(w->FindMdl(rid), nullptr);
  // Slot 1 takes every model.
  op->DelMdl();
  EXPECT_EQ(w->TopMdl(), nullptr);
}
