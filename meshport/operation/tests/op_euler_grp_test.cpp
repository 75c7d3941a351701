// The group and layer Euler operators: ring order with the anchor kept, refused links, the
// group transformation, type changes, and the layer member order.
#include "op_fixture.h"

namespace {

class EulerGrpTest : public OpTest {};

TEST_F(EulerGrpTest, NewGroupsAndLayersGoLastWithTheAnchorKept) {
  brGroup *g1 = eu->GENGRP(), *g2 = eu->GENGRP(), *g3 = eu->GENGRP();
  EXPECT_EQ(m->TopGrp(), g1);
  EXPECT_EQ(g1->NextGrp(), g2);
  EXPECT_EQ(g2->NextGrp(), g3);
  brLayer *l1 = eu->GENLYR(), *l2 = eu->GENLYR();
  EXPECT_EQ(m->TopLyr(), l1);
  EXPECT_EQ(l1->NextLyr(), l2);
  // Deleting the anchor hands its place to the group after it.
  eu->DELGRP(g1);
  EXPECT_EQ(m->TopGrp(), g2);
  // Only the deletion of the anchor moves it. The ring is down to g2 and g3 here, so taking g3 off
  // the end leaves g2 as the top group.
  eu->DELGRP(g3);
  EXPECT_EQ(m->TopGrp(), g2);
  // Without a current model the raw operations refuse.
  bas->SetCurMdl(nullptr);
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { eu->GENGRP(); }), "brBasic0Grp:10");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { eu->GENLYR(); }), "brBasic0Grp:30");
}

TEST_F(EulerGrpTest, RefusedGroupLinks) {
  brGroup *a = eu->GENGRP(), *b = eu->GENGRP(), *c = eu->GENGRP(), *d = eu->GENGRP();
  EXPECT_THROW(eu->ADDGRP(a, a, nullptr), brErrInvEuler);
  eu->ADDGRP(a, b, nullptr);
  // With b already under a, the next three calls each break a different rule: a repeated link, a
  // link that turns parent and child round, and a position given by d, which is a group of the
  // model but not a child of a.
  EXPECT_THROW(eu->ADDGRP(a, b, nullptr), brErrInvEuler) << "already a parent";
  EXPECT_THROW(eu->ADDGRP(b, a, nullptr), brErrInvEuler) << "under its own child";
  EXPECT_THROW(eu->ADDGRP(a, c, d), brErrInvEuler) << "the neighbour is no child";
  // A longer cycle is found by a trial link that is journalled and released.
  eu->ADDGRP(b, c, nullptr);
  eu->ADDGRP(d, a, nullptr);
  // The chain is now d, a, b, c from the top down, so putting d under c would close a ring of
  // four. Recording starts only here so that the notes hold nothing but the refused call.
  Record();
  EXPECT_THROW(eu->ADDGRP(c, d, nullptr), brErrInvEuler);
  std::vector<std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].substr(0, 6), "ADDGRP");
  EXPECT_EQ(notes[1].substr(0, 6), "RELGRP");
  // The trial link has to be gone after the refusal, or c would keep d as a child and the cycle
  // would stay in the model.
  EXPECT_EQ(c->ChGrpNum(), 0);
  // A group that still has a child is not deleted.
  EXPECT_THROW(eu->DELGRP(a), brErrInvEuler);
}

TEST_F(EulerGrpTest, ShellsBelongToOneGroup) {
  brGroup *a = eu->GENGRP(), *b = eu->GENGRP();
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  brShell *s = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1}), 0.0, 0, brNoPoints, nullptr)[0]->SsShl();
  eu->ADDSHL(a, s, nullptr);
  EXPECT_THROW(eu->ADDSHL(b, s, nullptr), brErrInvEuler);
  EXPECT_THROW(eu->RELSHL(b, s), brErrInvEuler);
  // The refused release through b left the shell with a, so this one succeeds. It returns null
  // because a has no further shell, whereas the layer release in a later test returns the next
  // sibling.
  EXPECT_EQ(eu->RELSHL(a, s), nullptr);
  EXPECT_EQ(s->ShlGrp(), nullptr);
}

TEST_F(EulerGrpTest, GroupTransformationComposes) {
  brGroup *g = eu->GENGRP();
  Record();
  brMatrix id;
  eu->TRSGRP(g, id);
  EXPECT_TRUE(Notes().empty()) << "the identity records nothing";
  brMatrix t1, t2;
  t1.Move(brVector(1, 0, 0));
  t2.Move(brVector(0, 2, 0));
  // The moves (1, 0, 0) and (0, 2, 0) add up, so MatCP takes the origin to (1, 2, 0) and MatPC,
  // its inverse, takes it to (-1, -2, 0).
  eu->TRSGRP(g, t1);
  eu->TRSGRP(g, t2);
  ASSERT_NE(g->MatCP(), nullptr);
  brVector o(0, 0, 0);
  brVector p = o;
  p = brTransPnt(p, *g->MatCP());
  EXPECT_TRUE(p.IsSame(brVector(1, 2, 0), 1e-12));
  brVector q = o;
  q = brTransPnt(q, *g->MatPC());
  EXPECT_TRUE(q.IsSame(brVector(-1, -2, 0), 1e-12));
  // The inverse is copied before use, because the call changes the group's own matrices. Composed
  // with it the transformation is the identity again, which the group holds as a null MatCP.
  brMatrix inv = *g->MatPC();
  eu->TRSGRP(g, inv);
  EXPECT_EQ(g->MatCP(), nullptr);
  brMatrix flat;
  // A zero on the diagonal flattens one axis, so the matrix has no inverse and MatPC could not be
  // formed.
  flat.M_(2, 2) = 0.0;
  flat.F_() = 0;
  EXPECT_THROW(eu->TRSGRP(g, flat), brErrInvEuler);
}

TEST_F(EulerGrpTest, GroupTypeChanges) {
  brGroup *g = eu->GENGRP();
  Record();
  EXPECT_EQ(eu->CHGGRP(g, 0), 0);
  EXPECT_TRUE(Notes().empty());
  // The return value is the type before the change, hence 0 here although the group ends up with
  // type 3.
  EXPECT_EQ(eu->CHGGRP(g, 3), 0);
  brGrpType part = g->GrpType();
  EXPECT_EQ(part, 3);
  EXPECT_THROW(eu->CHGGRP(g, 16), brErrInvEuler);
}

TEST_F(EulerGrpTest, LayerLinksAndMemberOrder) {
  brLayer *p = eu->GENLYR(), *c1 = eu->GENLYR(), *c2 = eu->GENLYR();
  eu->ADDLYR(p, c1, nullptr);
  eu->ADDLYR(p, c2, nullptr);
  EXPECT_THROW(eu->ADDLYR(c1, p, nullptr), brErrInvEuler) << "under its own descendant";
  EXPECT_EQ(eu->RELLYR(p, c1), c2);
  // The third argument is the sibling to insert before, so c1 returns to the front of c2.
  eu->ADDLYR(p, c1, c2);
  EXPECT_EQ(p->TopChLyr(), c1);
  brGroup *g = eu->GENGRP();
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  brShell *s = ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1}), 0.0, 0, brNoPoints, nullptr)[0]->SsShl();
  eu->ADDLGRP(p, g, nullptr);
  eu->ADDLSHL(p, s, nullptr);
  EXPECT_THROW(eu->ADDLGRP(p, g, nullptr), brErrInvEuler);
  // The kinds are mixed on purpose, with the shell first, so that this order cannot be mistaken
  // for the default one.
  brTpElem *order[4] = {s, c2, g, c1};
  brArray<brTpElem *> good(order, 4);
  brLayer *other = eu->GENLYR();
  // An order must name each of the four members exactly once. The first list is short of c1, the
  // second has the right length but repeats s in its place, and the third puts in a layer that is
  // not a child of p.
  brTpElem *bad1[3] = {s, c2, g};
  brTpElem *bad2[4] = {s, c2, g, s};
  brTpElem *bad3[4] = {s, c2, g, other};
  for (auto const &bad : {brArray<brTpElem *>(bad1, 3), brArray<brTpElem *>(bad2, 4),
                          brArray<brTpElem *>(bad3, 4)})
    EXPECT_THROW(eu->MoveLyrElems(p, bad), brErrInvEuler);
  EXPECT_THROW(eu->ListLyrElems(nullptr), brErrInvEuler);
  eu->MoveLyrElems(p, good);
  // Listing uses up the stored order: this call returns it, and the same call repeated below, with
  // no edit in between, falls back to the default.
  brArray<brTpElem *> listed = eu->ListLyrElems(p);
  ASSERT_EQ(listed.Size(), 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(listed[i], order[i]) << i;
  // Without the order the members come layers first, then groups, then shells.
  listed = eu->ListLyrElems(p);
  ASSERT_EQ(listed.Size(), 4);
  EXPECT_EQ(listed[0]->ElType(), EL_LAYER);
  EXPECT_EQ(listed[2], g);
  EXPECT_EQ(listed[3], s);
}

}  // namespace
