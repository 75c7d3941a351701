// Group operations: kinds against worked structures, deletion and copies of group trees,
// unique identifier texts, and the layer process marks.
#include "op_fixture.h"

namespace {

// Builds small trees of groups and layers through gp, hangs one-triangle shells in them, and reads
// the outcome back from the elements or by looking up their IDs. The same shells also supply faces
// for the text tests. Elements stay in the model for the whole of a test, so later steps often
// depend on texts, parents or flags left by earlier ones, and reordering them changes the expected
// values.
class GrpTest : public OpTest {
protected:
  void SetUp() override {
    OpTest::SetUp();
    w->RegAttr(brPtr<brAtData>(new brAtChar("_@UserID")));
    w->RegAttr(brPtr<brAtData>(new brAtChar("G@AxsDrw")));
  }
  // Each call makes three points of its own, so two shells never share a corner. The shell has two
  // faces, the triangle with its surface and the opening on its other side.
  brShell *Shell() {
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1}), 0.0, 0, brNoPoints, nullptr);
    return r[0]->SsShl();
  }
  void Axis(brGroup *g) {
    brPtr<brAtData> a(new brAtChar("G@AxsDrw"));
    a->SetData("x", 2);
    g->SetAttr(a, 0);
  }
  std::string Text(brElem *e) {
    char const *t = brGrpOp0::GetUserID(e);
    // A missing text reads as empty, since a std::string must not be made from a null pointer.
    return t ? t : "";
  }
};

TEST_F(GrpTest, KindsFollowTheStructure) {
  brGroup *empty = gp->GenGrp();
  EXPECT_EQ(gp->GrpKind(empty), 3) << "no shells and no children";
  brGroup *axisOnly = gp->GenGrp(), *ax = gp->GenGrp();
  Axis(ax);
  gp->AddGrp(axisOnly, ax, nullptr);
  EXPECT_EQ(gp->GrpKind(axisOnly), 3) << "only axis-drawing children";
  brGroup *root = gp->GenGrp();
  gp->AddShl(root, Shell(), nullptr);
  EXPECT_EQ(gp->GrpKind(root), 0) << "a root with shells is no part";
  brGroup *parent = gp->GenGrp();
  gp->AddGrp(parent, root, nullptr);
  // Nothing about root itself has changed since it gave 0; the new parent alone makes it a part,
  // so the kind follows the structure at the time of the call.
  EXPECT_EQ(gp->GrpKind(root), 4) << "under a parent it is a part";
  EXPECT_EQ(gp->GrpKind(parent), 3) << "an assembly of parts";
  brGroup *top = gp->GenGrp();
  gp->AddGrp(top, parent, nullptr);
  EXPECT_EQ(gp->GrpKind(top), 1) << "an assembly of assemblies";
  gp->AddGrp(top, gp->GenGrp(), nullptr);
  // Now top holds parent, which is an assembly, beside root, which is a part. Root has two parents
  // from here on.
  gp->AddGrp(top, root, nullptr);
  EXPECT_EQ(gp->GrpKind(top), 0) << "mixed children";
  brGroup *partAx = gp->GenGrp(), *a2 = gp->GenGrp();
  gp->AddShl(partAx, Shell(), nullptr);
  Axis(a2);
  gp->AddGrp(partAx, a2, nullptr);
  // The unnamed group is there just to give partAx a parent; without one, a group with shells
  // gives 0, as root did above.
  gp->AddGrp(gp->GenGrp(), partAx, nullptr);
  EXPECT_EQ(gp->GrpKind(partAx), 4) << "shells, a parent and only axis children";
  // The structure alone gave 3 for this group at the start of the test.
  gp->ChgGrp(empty, 2);
  EXPECT_EQ(gp->GrpKind(empty), 2) << "a stored type wins";
}

// The chain is g, child, grand, leaf, with grand also hanging under out. That second parent is
// what saves grand, and with it leaf and its shell, when g goes with its subtree.
TEST_F(GrpTest, DeleteWithSubtreeKeepsWhatHangsElsewhere) {
  brGroup *g = gp->GenGrp(), *child = gp->GenGrp(), *grand = gp->GenGrp(), *out = gp->GenGrp(),
          *leaf = gp->GenGrp();
  gp->AddGrp(g, child, nullptr);
  gp->AddGrp(child, grand, nullptr);
  gp->AddGrp(grand, leaf, nullptr);
  gp->AddGrp(out, grand, nullptr);
  brShell *s1 = Shell(), *s2 = Shell();
  gp->AddShl(child, s1, nullptr);
  gp->AddShl(leaf, s2, nullptr);
  // The IDs are taken beforehand because these elements are gone after the deletion and their
  // pointers must not be read.
  int gid = g->ElID(), cid = child->ElID(), s1id = s1->ElID();
  gp->DelGrp(g, 1);
  EXPECT_EQ(m->FindElem(gid, EL_GROUP), nullptr);
  EXPECT_EQ(m->FindElem(cid, EL_GROUP), nullptr);
  EXPECT_EQ(m->FindShl(s1id), nullptr) << "the deleted group's shell is gone";
  // Of the two parents, child and out, the second is left.
  EXPECT_EQ(grand->PrGrpNum(), 1);
  EXPECT_EQ(leaf->ShlNum(), 1);
  // Without the subtree flag the shells stay, without group.
  brGroup *h = gp->GenGrp();
  brShell *s3 = Shell();
  gp->AddShl(h, s3, nullptr);
  gp->DelGrp(h, 0);
  EXPECT_EQ(s3->ShlGrp(), nullptr);
}

// The structure is a diamond: asm0 holds subA and subB, and both hold part. A copy that walked the
// tree without remembering what it had already copied would end with two parts.
TEST_F(GrpTest, DeepCopySharesOneCopyOfASharedPart) {
  brGroup *asm0 = gp->GenGrp(), *subA = gp->GenGrp(), *subB = gp->GenGrp(), *part = gp->GenGrp();
  gp->AddGrp(asm0, subA, nullptr);
  gp->AddGrp(asm0, subB, nullptr);
  gp->AddGrp(subA, part, nullptr);
  gp->AddGrp(subB, part, nullptr);
  gp->AddShl(part, Shell(), nullptr);
  brGroup *c = gp->CopyGrp(asm0, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->PrGrpNum(), 0);
  brArray<brGroup *> subs = c->AllChGrp();
  ASSERT_EQ(subs.Size(), 2);
  ASSERT_EQ(subs[0]->ChGrpNum(), 1);
  ASSERT_EQ(subs[1]->ChGrpNum(), 1);
  brGroup *pc = subs[0]->TopChGrp();
  EXPECT_EQ(pc, subs[1]->TopChGrp());
  EXPECT_NE(pc, part);
  EXPECT_EQ(pc->ShlNum(), 1);
  // The copy has a shell of its own, as a shell that already has a group is refused by another.
  EXPECT_NE(pc->TopShl(), part->TopShl());
  // Mode 2 shares the leaves themselves.
  brGroup *c2 = gp->CopyGrpTree(asm0, 2);
  brArray<brGroup *> subs2 = c2->AllChGrp();
  ASSERT_EQ(subs2.Size(), 2);
  EXPECT_EQ(subs2[0]->TopChGrp(), part);
}

TEST_F(GrpTest, ShallowCopyOfAGroupWithShellsIsRefusedUntouched) {
  Record();
  brGroup *g = gp->GenGrp();
  gp->AddShl(g, Shell(), nullptr);
  // Both counts are taken after the setup, so they measure the refused copy alone. Equal counts
  // afterwards mean that nothing was journalled and no group ID was used up.
  size_t before = Notes().size();
  int grps = m->MaxGrpID();
  // The refusal is the one the group operator gives for a shell that has a group already.
  EXPECT_EQ(ErrorSite<brErrInvEuler>([&] { gp->CopyGrp(g, 0); }), "brEuler0Grp:52");
  EXPECT_EQ(Notes().size(), before);
  EXPECT_EQ(m->MaxGrpID(), grps);
  // Without shells the copy takes the children.
  brGroup *h = gp->GenGrp(), *k = gp->GenGrp();
  gp->AddGrp(h, k, nullptr);
  brGroup *c = gp->CopyGrp(h, 0);
  EXPECT_TRUE(c->IsChGrp(k));
}

TEST_F(GrpTest, IncrementalUniqueTexts) {
  brGroup *older = gp->GenGrp();
  // The groups in between set newer's ID well apart from older's, so that the start value older +
  // 1 passed below separates the two.
  for (int i = 0; i < 4; i++) gp->GenGrp();
  brGroup *newer = gp->GenGrp();
  brGrpOp0::SetUserID(older, "Bolt");
  brGrpOp0::SetUserID(newer, "Bolt");
  brArray<int> keys;
  brArray<brArray<char>> old;
  gp->MakeUniqueIDs(EL_GROUP, older->ElID() + 1, &keys, &old);
  EXPECT_EQ(Text(older), "Bolt");
  EXPECT_EQ(Text(newer), "Bolt %1");
  ASSERT_EQ(keys.Size(), 1);
  // A key carries the element type above bit 24 and the ID in the 24 bits below, so keys of
  // different types stay distinct as long as IDs are under 16777216.
  EXPECT_EQ(keys[0], (EL_GROUP << 24) | newer->ElID());
  EXPECT_STREQ(old[0].Data(), "Bolt");
  // A higher suffix already in use gives the next number.
  brGroup *third = gp->GenGrp(), *fourth = gp->GenGrp();
  brGrpOp0::SetUserID(third, "Bolt %4");
  brGrpOp0::SetUserID(fourth, "Bolt");
  // The base is taken by older, and the suffixes 1 and 4 by newer and third. The new number is the
  // highest plus one, 5, and not the free 2.
  gp->MakeUniqueIDs(EL_GROUP, third->ElID(), nullptr, nullptr);
  EXPECT_EQ(Text(fourth), "Bolt %5");
}

TEST_F(GrpTest, FullUniqueTexts) {
  brGroup *a = gp->GenGrp();
  brGrpOp0::SetUserID(a, "Nut %3");
  // A start of -1 asks for the full pass, which also rewrites suffixes already there: a base used
  // once loses its number.
  gp->MakeUniqueIDs(EL_GROUP, -1, nullptr, nullptr);
  EXPECT_EQ(Text(a), "Nut");
  brGroup *b = gp->GenGrp();
  brGrpOp0::SetUserID(b, "Nut %7");
  brArray<int> keys;
  brArray<brArray<char>> old;
  gp->MakeUniqueIDs(EL_GROUP, -1, &keys, &old);
  // Both texts have the base Nut and are numbered afresh from 1, the old 7 being dropped. Which of
  // the two gets 1 is left open, hence the sorting.
  std::vector<std::string> texts = {Text(a), Text(b)};
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Nut %1", "Nut %2"}));
  // Each changed element is listed once with its text from before the call.
  std::vector<int> ks(keys.Data(), keys.Data() + keys.Size());
  std::sort(ks.begin(), ks.end());
  // std::unique finds only neighbouring repeats, so the keys are sorted first; getting the end
  // back means there were none.
  EXPECT_EQ(std::unique(ks.begin(), ks.end()), ks.end());
  // A long text keeps its whole base.
  std::string longBase(5000, 'q');
  brGroup *c = gp->GenGrp();
  brGrpOp0::SetUserID(c, (longBase + " %12").c_str());
  gp->MakeUniqueIDs(EL_GROUP, -1, nullptr, nullptr);
  EXPECT_EQ(Text(c), longBase);
}

// Faces are those of the model's surfaces: an opening's text takes no part.
TEST_F(GrpTest, FaceTextsAreThoseOfFacesWithASurface) {
  brShell *s = Shell();
  brFace *bare = nullptr, *faced = nullptr;
  // The conditional picks which of the two pointers is assigned, so one pass sorts the faces into
  // the one with a surface and the opening.
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) (f->FcSf() ? faced : bare) = f;
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(faced, nullptr);
  brGrpOp0::SetUserID(bare, "Lid");
  brGrpOp0::SetUserID(faced, "Lid");
  // The first start lies just below both IDs, so the incremental pass reaches both faces; -1
  // repeats the check with the full pass.
  for (int from : {std::min(bare->ElID(), faced->ElID()) - 1, -1}) {
    SCOPED_TRACE(from);
    brArray<int> keys;
    gp->MakeUniqueIDs(EL_FACE, from, &keys, nullptr);
    EXPECT_EQ(Text(faced), "Lid");
    EXPECT_EQ(Text(bare), "Lid");
    EXPECT_EQ(keys.Size(), 0);
  }
  // Two faces with a surface still share no text.
  brShell *t = Shell();
  brFace *other = t->TopFc()->FcSf() ? t->TopFc() : t->TopFc()->NextFc();
  brGrpOp0::SetUserID(other, "Lid");
  // Starting from faced's ID makes the later face the one that gives way, while the earlier keeps
  // its text.
  gp->MakeUniqueIDs(EL_FACE, faced->ElID(), nullptr, nullptr);
  EXPECT_EQ(Text(faced), "Lid");
  EXPECT_EQ(Text(other), "Lid %1");
}

TEST_F(GrpTest, LayerProcessMarks) {
  brLayer *l = gp->GenLyr();
  gp->SetTopLayer(l, 5);
  // The mark is a plain flag: 5 reads back as 1, whereas the process mark below keeps its number
  // 3.
  EXPECT_EQ(gp->GetTopLayer(l), 1);
  gp->SetTopLayer(l, 0);
  EXPECT_EQ(gp->GetTopLayer(l), 0);
  gp->SetTopProcess(l, 3);
  EXPECT_EQ(gp->GetTopProcess(l), 3);
  gp->SetTopProcess(l, 0);
  EXPECT_EQ(l->FindAttr("Y*_TopProcess"), brPtr<brAtData>());
  gp->SetProcessGroupC(l, 1);
  EXPECT_EQ(gp->IsProcessGroupC(l), 1);
  gp->SetProcessGroupB(l, 1);
  EXPECT_EQ(gp->IsProcessGroupB(l), 1);
  EXPECT_EQ(gp->IsProcessGroupC(l), 0) << "bit 1 never stays with bit 0";
  // The order does not matter: setting B cleared C above, and with B set a request for C has no
  // effect.
  gp->SetProcessGroupC(l, 1);
  EXPECT_EQ(gp->IsProcessGroupC(l), 0);
  // B has to go before the last step, or the stored value would not reach zero when A is cleared
  // and the attribute would stay.
  gp->SetProcessGroupB(l, 0);
  gp->SetProcessGroupA(l, 1);
  EXPECT_EQ(gp->IsProcessGroupA(l), 1);
  gp->SetProcessGroupA(l, 0);
  EXPECT_EQ(l->FindAttr("Y*_ProcessGroup"), brPtr<brAtData>()) << "a zero value is removed";
}

TEST_F(GrpTest, LayerTreesDeletedAndCopied) {
  brLayer *top = gp->GenLyr(), *a = gp->GenLyr(), *b = gp->GenLyr(), *c = gp->GenLyr();
  gp->AddLyr(top, a, nullptr);
  gp->AddLyr(top, b, nullptr);
  gp->AddLyr(a, c, nullptr);
  brGroup *g = gp->GenGrp();
  brShell *s = Shell();
  gp->AddLShl(top, s, nullptr);
  gp->AddLGrp(top, g, nullptr);
  brLayer *shallow = gp->CopyLyrTree(top, 0);
  EXPECT_EQ(shallow->TopChLyr(), nullptr);
  EXPECT_EQ(shallow->LyrGrpNum(), 1);
  EXPECT_EQ(shallow->LyrShlNum(), 1);
  brLayer *deep = gp->CopyLyrTree(top, 1);
  EXPECT_EQ(deep->PrLyr(), nullptr);
  ASSERT_NE(deep->TopChLyr(), nullptr);
  EXPECT_NE(deep->TopChLyr(), a);
  EXPECT_NE(deep->TopChLyr()->NextSibLyr(), nullptr);
  // Of top's two children just a has a sub-layer, so the first copied child is the copy of a, with
  // c copied below it.
  EXPECT_NE(deep->TopChLyr()->TopChLyr(), nullptr);
  gp->DelLyr(a, 0);
  EXPECT_EQ(c->PrLyr(), nullptr) << "the child becomes a top-level layer";
  int bid = b->ElID();
  gp->DelLyr(top, 1);
  EXPECT_EQ(m->FindElem(bid, EL_LAYER), nullptr);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the process tests a suite name of their own.
class ProcessTest : public GrpTest {};

TEST_F(ProcessTest, LayerKindsInAProcessTree) {
  brLayer *top = gp->GenLyr(), *step = gp->GenLyr(), *unit = gp->GenLyr(), *sub = gp->GenLyr(),
          *loose = gp->GenLyr();
  gp->SetTopProcess(top, 1);
  gp->AddLyr(top, step, nullptr);
  gp->AddLyr(step, unit, nullptr);
  gp->AddLyr(step, sub, nullptr);
  gp->SetProcessGroupB(unit, 1);
  gp->SetProcessGroupA(sub, 1);
  brGroup *g1 = gp->GenGrp(), *g2 = gp->GenGrp();
  gp->AddLGrp(unit, g1, nullptr);
  gp->AddLGrp(step, g2, nullptr);
  // Starting at 0 shows that the call writes -1 here even for a layer outside a process tree.
  int cand = 0;
  EXPECT_EQ(gp->LyrKind(loose, &cand), -1) << "outside a process tree";
  EXPECT_EQ(cand, -1);
  EXPECT_EQ(gp->LyrKind(unit, &cand), 4);
  EXPECT_EQ(gp->LyrKind(sub, &cand), 3) << "flagged A with no sub-layers";
  EXPECT_EQ(gp->LyrKind(step, &cand), 2);
  EXPECT_EQ(gp->LyrKind(top, &cand), 1);
  brArray<brGroup *> all = gp->LyrOpA(nullptr, step);
  ASSERT_EQ(all.Size(), 2);
  // Groups of the sub-layers come before the layer's own: g1 from unit first, then g2 from step.
  EXPECT_EQ(all[0], g1);
  brArray<brGroup *> before = gp->LyrOpB(nullptr, sub);
  // Unit was added before sub, so its g1 precedes; g2 belongs to step itself and is not among
  // them.
  ASSERT_EQ(before.Size(), 1) << "the groups that precede the kind-3 layer";
  EXPECT_EQ(before[0], g1);
}

}  // namespace
