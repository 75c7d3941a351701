// Automatic placement of process layers: displacements around the first member, the box cache,
// reversed order, blocked sides, the trial gathering of a flagged-A layer, and whole trees.
#include "op_fixture.h"

namespace {

class LyrPlaceTest : public OpTest {
protected:
  brShell *Shell() {
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    return ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1, 0, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr)[0]->SsShl();
  }
  brGroup *Part() {
    brGroup *g = gp->GenGrp();
    gp->AddShl(g, Shell(), nullptr);
    return g;
  }
  // top (a top process) > step (a process) with n parts, all at one place.
  brLayer *Process(int n, int topValue = 1) {
    top = gp->GenLyr();
    step = gp->GenLyr();
    gp->SetTopProcess(top, topValue);
    gp->AddLyr(top, step, nullptr);
    for (int i = 0; i < n; i++) {
      parts.push_back(Part());
      gp->AddLGrp(step, parts.back(), nullptr);
    }
    return step;
  }
  // After the parts of l: a layer flagged A with two parts of its own.
  brLayer *FlaggedSub(brLayer *l, brGroup *&s1, brGroup *&s2) {
    brLayer *sub = gp->GenLyr();
    gp->AddLyr(l, sub, nullptr);
    gp->SetProcessGroupA(sub, 1);
    s1 = Part(), s2 = Part();
    gp->AddLGrp(sub, s1, nullptr);
    gp->AddLGrp(sub, s2, nullptr);
    std::vector<brTpElem *> order(parts.begin(), parts.end());
    order.push_back(sub);
    brArray<brTpElem *> o(order.data(), static_cast<int>(order.size()));
    gp->MoveLyrElems(l, &o);
    return sub;
  }
  static brVector Where(brGroup *g) {
    return g->MatCP() ? brTransPnt(brVector(0, 0, 0), *g->MatCP()) : brVector(0, 0, 0);
  }
  struct Out {
    brMatrix f, finv;
    brArray<brTpElem *> members;
    brArray<brMatrix> to, from;
    brArray<brVector> disp;
  };
  Out Calc(brLayer *l, double gap, char const *mask, char const *cache) {
    Out o;
    gp->CalcAutoPlace(l, gap, o.f, o.finv, o.members, o.to, o.from, o.disp, mask, cache);
    return o;
  }
  static std::vector<brVector> Cache(brElem *e, char const *name) {
    brPtr<brAtData> a = e->FindAttr(name);
    if (!a) return {};
    brVector const *v = static_cast<brVector const *>(a->AtData());
    return std::vector<brVector>(v, v + a->AtSize());
  }
  brLayer *top = nullptr, *step = nullptr;
  std::vector<brGroup *> parts;
};

TEST_F(LyrPlaceTest, MembersMoveClearOfTheFirstAndTheLayerCachesItsEnvelope) {
  brLayer *l = Process(3);
  Out o = Calc(l, 0.5, nullptr, "_%Mine");
  ASSERT_EQ(o.members.Size(), 3);
  ASSERT_EQ(o.disp.Size(), 3);
  EXPECT_TRUE(o.disp[0].IsZero(1e-12)) << "the first member is the anchor";
  for (int i = 1; i < 3; i++) EXPECT_GE(o.disp[i].Length(), 1.5 - 1e-9) << i;
  EXPECT_FALSE(o.disp[1].IsSame(o.disp[2], 1e-9));
  EXPECT_EQ(o.members[1], static_cast<brTpElem *>(parts[1]));
  // The layer's cache: box A the moved envelope, box B the envelope in place.
  std::vector<brVector> c = Cache(l, "_%Mine");
  ASSERT_EQ(c.size(), 5u);
  EXPECT_TRUE(c[2].IsSame(brVector(0, 0, 0), 1e-9));
  EXPECT_TRUE(c[3].IsSame(brVector(1, 1, 1), 1e-9));
  EXPECT_GT((c[1] - c[0]).Length(), (c[3] - c[2]).Length());
  EXPECT_EQ(Cache(parts[0], "_%Mine").size(), 5u) << "groups cache their boxes";
  EXPECT_TRUE(Where(parts[1]).IsZero(1e-12)) << "nothing is translated";
}

TEST_F(LyrPlaceTest, SingleMemberMaskedMembersAndReversedOrder) {
  {
    SCOPED_TRACE("single member");
    brLayer *l = Process(1);
    Out o = Calc(l, 0.5, nullptr, "_%A");
    ASSERT_EQ(o.disp.Size(), 1);
    EXPECT_TRUE(o.disp[0].IsZero(1e-12));
    std::vector<brVector> c = Cache(l, "_%A");
    ASSERT_EQ(c.size(), 5u);
    EXPECT_TRUE(c[0].IsSame(c[2], 1e-9) && c[1].IsSame(c[3], 1e-9));
  }
  {
    SCOPED_TRACE("every side blocked");
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    parts.clear();
    brLayer *l = Process(3);
    w->RegAttr(brPtr<brAtData>(new brAtInt("Q*Mask")));
    int v = 63;
    brPtr<brAtData> a(new brAtInt("Q*Mask"));
    a->SetData(&v, 1);
    l->SetAttr(a, 0);
    Out o = Calc(l, 0.5, "Q*Mask", "_%B");
    for (int i = 0; i < o.disp.Size(); i++) EXPECT_TRUE(o.disp[i].IsZero(1e-12)) << i;
  }
  {
    SCOPED_TRACE("reversed");
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    parts.clear();
    Process(3, 1);
    Out fwd = Calc(step, 0.5, nullptr, "_%C");
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    parts.clear();
    Process(3, 2);
    Out rev = Calc(step, 0.5, nullptr, "_%C");
    ASSERT_EQ(rev.members.Size(), 3);
    EXPECT_EQ(rev.members[1], static_cast<brTpElem *>(parts[1])) << "outputs follow member order";
    // The last member is placed first now, so it takes the place the second had.
    EXPECT_TRUE(rev.disp[2].IsSame(fwd.disp[1], 1e-9));
    EXPECT_TRUE(rev.disp[1].IsSame(fwd.disp[2], 1e-9));
  }
}

TEST_F(LyrPlaceTest, RefusedLayersAndAFirstMemberWithoutContent) {
  brLayer *l = Process(2);
  EXPECT_THROW(Calc(top, 0.5, nullptr, "_%X"), brErrInvLayer) << "kind 1";
  brLayer *loose = gp->GenLyr();
  EXPECT_THROW(Calc(loose, 0.5, nullptr, "_%X"), brErrInvLayer) << "outside a process tree";
  // An empty group in front: the first member has nothing to place.
  brGroup *empty = gp->GenGrp();
  gp->AddLGrp(l, empty, parts[0]);
  brArray<brTpElem *> order(3);
  order[0] = empty, order[1] = parts[0], order[2] = parts[1];
  gp->MoveLyrElems(l, &order);
  try {
    Calc(l, 0.5, nullptr, "_%X");
    FAIL();
  } catch (brErrInvGroup const &e) {
    EXPECT_EQ(e.ElID(), l->ElID());
  }
  // AutoLayer refuses a layer with sub-layers.
  brMatrix f, fi;
  brArray<brGroup *> gs;
  brArray<brMatrix> a, b;
  brArray<brVector> d;
  EXPECT_THROW(gp->AutoLayer(top, 0.5, f, fi, gs, a, b, d, nullptr), brErrInvLayer);
}

TEST_F(LyrPlaceTest, AutoLayerOnAFlaggedLayerGathersThePrecedingPartsOnTrial) {
  // step holds two parts and then sub, a layer flagged A with two parts of its own.
  brLayer *l = Process(2);
  brGroup *s1 = nullptr, *s2 = nullptr;
  brLayer *sub = FlaggedSub(l, s1, s2);
  ASSERT_EQ(gp->LyrKind(sub, nullptr), 3);
  int layers = 0;
  for (brLayer *x = m->TopLyr(); x; x = x->NextLyr()) layers++;

  brMatrix f, fi;
  brArray<brGroup *> gs;
  brArray<brMatrix> a, b;
  brArray<brVector> d;
  gp->AutoLayer(sub, 0.5, f, fi, gs, a, b, d, nullptr);
  ASSERT_EQ(gs.Size(), 2) << "the gathered member is dropped from the outputs";
  EXPECT_EQ(gs[0], s1);
  EXPECT_EQ(gs[1], s2);
  ASSERT_EQ(d.Size(), 2);
  EXPECT_FALSE(d[0].IsZero(1e-9)) << "placed clear of the gathered parts";
  EXPECT_FALSE(d[1].IsZero(1e-9));
  // The model is as before the call.
  int after = 0;
  for (brLayer *x = m->TopLyr(); x; x = x->NextLyr()) after++;
  EXPECT_EQ(after, layers);
  EXPECT_EQ(gp->LyrKind(sub, nullptr), 3);
  EXPECT_EQ(sub->TopChLyr(), nullptr);
  brArray<brTpElem *> now = l->AllLyrElem();
  ASSERT_EQ(now.Size(), 3);
  EXPECT_EQ(now[0], static_cast<brTpElem *>(parts[0]));
  EXPECT_EQ(now[2], static_cast<brTpElem *>(sub));
}

TEST_F(LyrPlaceTest, AutoPlaceTranslatesAndASecondCallStartsFromTheNewPlaces) {
  brLayer *l = Process(3);
  Out planned = Calc(l, 0.5, nullptr, "_%Plan");
  gp->AutoPlace(l, 0.5, nullptr);
  EXPECT_TRUE(Where(parts[0]).IsZero(1e-12));
  for (int i = 1; i < 3; i++) EXPECT_TRUE(Where(parts[i]).IsSame(planned.disp[i], 1e-9)) << i;
  // What a fresh computation asks for now is what the second call does, not the first call's
  // moves again from boxes cached before them.
  Out again = Calc(l, 0.5, nullptr, "_%Fresh");
  std::vector<brVector> before;
  for (brGroup *g : parts) before.push_back(Where(g));
  gp->AutoPlace(l, 0.5, nullptr);
  for (int i = 1; i < 3; i++)
    EXPECT_TRUE(Where(parts[i]).IsSame(before[i] + again.disp[i], 1e-9)) << i;
  // Parts already apart stay where they are.
  for (int i = 1; i < 3; i++) EXPECT_TRUE(again.disp[i].IsZero(1e-9)) << i;
}

TEST_F(LyrPlaceTest, AutoPlaceCarriesTheGroupsOfASubProcess) {
  // step: part 0, then a unit layer (flagged B) with two parts.
  brLayer *l = Process(1);
  brLayer *unit = gp->GenLyr();
  gp->AddLyr(l, unit, nullptr);
  gp->SetProcessGroupB(unit, 1);
  brGroup *u1 = Part(), *u2 = Part();
  gp->AddLGrp(unit, u1, nullptr);
  gp->AddLGrp(unit, u2, nullptr);
  brArray<brTpElem *> order(2);
  order[0] = parts[0], order[1] = unit;
  gp->MoveLyrElems(l, &order);
  ASSERT_EQ(gp->LyrKind(unit, nullptr), 4);
  gp->AutoPlace(l, 0.5, nullptr);
  EXPECT_TRUE(Where(parts[0]).IsZero(1e-12));
  EXPECT_FALSE(Where(u1).IsZero(1e-9)) << "the unit moves as a whole";
  EXPECT_TRUE(Where(u1).IsSame(Where(u2), 1e-9));
}

}  // namespace

namespace {

TEST_F(LyrPlaceTest, AutoPlaceOverAFlaggedSubLayerMovesItsPartsAndKeepsTheTree) {
  brLayer *l = Process(2);
  brGroup *s1 = nullptr, *s2 = nullptr;
  brLayer *sub = FlaggedSub(l, s1, s2);
  gp->AutoPlace(l, 0.5, nullptr);
  EXPECT_TRUE(Where(parts[0]).IsZero(1e-12));
  EXPECT_FALSE(Where(parts[1]).IsZero(1e-9));
  EXPECT_FALSE(Where(s1).IsZero(1e-9) && Where(s2).IsZero(1e-9));
  EXPECT_FALSE(Where(s1).IsSame(Where(s2), 1e-9));
  // The gathering into the flagged layer was a trial only.
  EXPECT_EQ(gp->LyrKind(sub, nullptr), 3);
  brArray<brTpElem *> now = l->AllLyrElem();
  ASSERT_EQ(now.Size(), 3);
  EXPECT_EQ(now[0], static_cast<brTpElem *>(parts[0]));
  EXPECT_EQ(now[1], static_cast<brTpElem *>(parts[1]));
  EXPECT_EQ(sub->AllLyrElem().Size(), 2);
}

}  // namespace
