// Taking shells apart through the raw operations (with undo), attribute resets for model files,
// the shells a file read added with the set types of old files, and segment rings.
#include "topo_fixture.h"

#include "brAtValue.h"

namespace {

brPtr<brAtData> IntAttr(char const *name, int v) {
  brAtInt *a = new brAtInt(name);
  brPtr<brAtData> hold(a);
  a->SetData(&v, 1);
  return hold;
}

TEST_F(TopoTest, ShellsDismantleByKemrKevKefAndUndo) {
  std::vector<brVertex *> v, u;
  brFace *top = Torus(v);
  ASSERT_NE(top, nullptr);
  brShell *b = Cube(u, 3.0);
  std::string before = Signature();
  bas->NewLcHst(m);
  brHstOp *hop = w->HstOpCell.InUse;
  hop->OpenHst(m, 0, 1);
  bas->UnlinkShl(top->FcShl());
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(Count().s, 1);
  bas->ClrShl(b);
  bas->KillShlEd(b);
  EXPECT_EQ(b->TopEd(), nullptr);
  bas->KillShlVx(b);
  EXPECT_EQ(b->TopVx()->NextVx(), nullptr);
  // A shell of one vertex stays as it is.
  bas->KillShlVx(b);
  EXPECT_EQ(Invariants(), "");
  hop->CloseHst(m, nullptr);
  hop->UndoHst(m);
  EXPECT_EQ(Signature(), before);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(TopoTest, ModelFileResetKeepsOnlyTheKeptKinds) {
  brCurve cv;
  brCurve *f = &cv;
  f->SetAttr(IntAttr("F@TxtIdx", 1), 1);  // not journalled: a free element
  f->SetAttr(IntAttr("F!PlgNum", 2), 0);
  f->SetAttr(IntAttr("F+Mark", 3), 0);
  bas->DelAttrT0(f);
  EXPECT_TRUE(f->FindAttr("F@TxtIdx"));
  EXPECT_FALSE(f->FindAttr("F!PlgNum"));
  EXPECT_FALSE(f->FindAttr("F+Mark"));
  brCurve other;
  other.SetAttr(IntAttr("F!PlgNum", 2), 0);
  other.SetAttr(IntAttr("F%Work", 2), 0);
  brDelAllAttr(&other);
  EXPECT_EQ(other.AllAttr().Size(), 0);
}

TEST_F(TopoTest, SegmentRingsLinkAtTheHeadAndUnlink) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  brFace *a = s->TopFc(), *b = a->NextFc(), *c = b->NextFc();
  bas->LinkSeg(s, a);
  bas->LinkSeg(s, b);
  bas->LinkSeg(s, c);
  ASSERT_EQ(brTpBuild::FcSegOf(s), c);
  EXPECT_EQ(brTpBuild::SegOf(c)->NextSeg, b);
  EXPECT_EQ(brTpBuild::SegOf(b)->NextSeg, a);
  EXPECT_EQ(brTpBuild::SegOf(a)->NextSeg, c);
  EXPECT_EQ(brUnlinkSeg(b), s);
  EXPECT_EQ(brTpBuild::SegOf(c)->NextSeg, a);
  EXPECT_EQ(brUnlinkSeg(c), s);
  EXPECT_EQ(brTpBuild::FcSegOf(s), a);
  EXPECT_EQ(brUnlinkSeg(a), s);
  EXPECT_EQ(brTpBuild::FcSegOf(s), nullptr);
  EXPECT_EQ(brUnlinkSeg(a), nullptr);
  EXPECT_THROW(bas->LinkSeg(nullptr, a), brErrInvParam);
  EXPECT_THROW(bas->LinkSeg(s, nullptr), brErrInvParam);
  EXPECT_THROW(brUnlinkSeg(nullptr), brErrInvParam);
}

TEST_F(TopoTest, ShellsAfterAReadMendOldSetTypes) {
  std::vector<brVertex *> v, u, x;
  brShell *a = Cube(v);
  brShell *b = Cube(u, 3.0);
  brShell *c = Cube(x, 6.0);
  brGmBuild::NewCvSeq(b, 0);
  int first = a->ElID();
  bas->SetReadRelease(2);
  brArray<brShell *> r = bas->ShlsAfter(first);
  ASSERT_EQ(r.Size(), 2);
  EXPECT_EQ(b->ShlCs()->CsType(), 0);
  // Release 0: type 0 becomes 1; a shell without a set is listed and left alone.
  bas->SetReadRelease(0);
  r = bas->ShlsAfter(first);
  ASSERT_EQ(r.Size(), 2);
  EXPECT_TRUE((r[0] == b && r[1] == c) || (r[0] == c && r[1] == b));
  EXPECT_EQ(b->ShlCs()->CsType(), 1);
}

}  // namespace
