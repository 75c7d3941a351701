// The operation sets by level: the kernel objects fill the world's cells, the level that all
// seven sets reach becomes current, and level 1 replaces the surface-datum exchange.
#include "op_fixture.h"

namespace {

class LevelTest : public OpTest {};

TEST_F(LevelTest, ShapeImportKernelRunsTheLevel1Sets) {
  EXPECT_NE(dynamic_cast<brEuler1 *>(w->EulerCell.InUse), nullptr);
  EXPECT_NE(dynamic_cast<brCsOp1 *>(w->CsOpCell.InUse), nullptr);
  EXPECT_NE(dynamic_cast<brSsOp1 *>(w->SsOpCell.InUse), nullptr);
  EXPECT_NE(dynamic_cast<brGrpOp1 *>(w->GrpOpCell.InUse), nullptr);
  EXPECT_NE(dynamic_cast<brAdvOp1 *>(w->AdvOpCell.InUse), nullptr);
  EXPECT_NE(dynamic_cast<brSsOp0 *>(w->SsOpCell.Level0), nullptr);
  EXPECT_EQ(dynamic_cast<brSsOp1 *>(w->SsOpCell.Level0), nullptr);
}

TEST_F(LevelTest, InterfaceBodiesAnswerNoModuleWithTheirModuleName) {
  brSsOp base;
  try {
    base.KillSS(nullptr);
    FAIL();
  } catch (brErrNoModule const &e) {
    EXPECT_STREQ(e.File(), "brSsOp");
  }
  brCsOp cbase;
  try {
    cbase.KillCS(nullptr);
    FAIL();
  } catch (brErrNoModule const &e) {
    EXPECT_STREQ(e.File(), "brCsOp");
  }
}

TEST_F(LevelTest, ChgSfDataOfTheFacesOwnSurface) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  brArray<brSurface *> sfs;
  ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1}), 0.0, 0, brNoPoints, &sfs);
  ASSERT_EQ(sfs.Size(), 1);
  brFace *f = sfs[0]->SfFc();
  brSurface *own = f->FcSf();
  Record();
  // Level 1: the face's own surface is re-recorded and an automatic one answers empty.
  brSurface old = eu->ChgSfData(f, own);
  EXPECT_EQ(f->FcSf(), own);
  EXPECT_EQ(old.SfData(), nullptr);
  std::vector<std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].substr(0, 4), "DSF3");
  EXPECT_EQ(notes[1].substr(0, 4), "TSF3");
  // Level 0 refuses any other surface.
  brEuler *e0 = w->EulerCell.Level0;
  brSurface other;
  EXPECT_THROW(e0->ChgSfData(f, &other), brErrNoModule);
  // Level 1 refuses a face without surface.
  brSurface taken = eu->SetFcSfData(f);
  EXPECT_EQ(f->FcSf(), nullptr);
  EXPECT_THROW(eu->ChgSfData(f, &other), brErrInvEuler);
  (void)taken;
}

TEST_F(LevelTest, ChgCvDataWithTheEdgesOwnCurveRecordsOnlyItsDetachAndAttach) {
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1}), 0.0, 0, brNoPoints, nullptr);
  brEdge *e = m->TopShl()->TopEd();
  ASSERT_NE(e->EdCv(), nullptr);
  Record();
  eu->ChgCvData(e, e->EdCv());
  std::vector<std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].substr(0, 4), "DCV3");
  EXPECT_EQ(notes[1].substr(0, 4), "TCV3");
  // A straight-line datum is refused for its type at level 1, and for the level at level 0,
  // before any change or record.
  brCurve line;
  line.SetLine(brVector(0, 0, 0), brVector(1, 0, 0), m->MdlTol());
  std::string before = State(m);
  EXPECT_EQ(ErrorSite<brErrInvEuler>([&] { eu->ChgCvData(e, &line); }), "brEuler0Geom:45");
  EXPECT_EQ(ErrorSite<brErrInvEuler>([&] { w->EulerCell.Level0->ChgCvData(e, &line); }), "brEuler0Geom:44");
  EXPECT_EQ(State(m), before);
  EXPECT_EQ(Notes().size(), 2u);
}

}  // namespace
