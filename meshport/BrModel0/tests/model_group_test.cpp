// Groups and their paths, the group-cycle test, layers and their member order.
#include "brAtValue.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

brGroup *NewGroup(brModel *m) {
  brGroup *g = new brGroup(m);
  brTpBuild::Register(m, g);
  return g;
}

brLayer *NewLayer(brModel *m) {
  brLayer *l = new brLayer(m);
  brTpBuild::Register(m, l);
  return l;
}

// Copies a path into a vector so that one comparison checks its length, its groups and their
// order.
std::vector<brGroup *> Groups(brGrpPath const &p) {
  std::vector<brGroup *> r;
  for (int i = 0; i < p.Size(); i++) r.push_back(p[i]);
  return r;
}

}  // namespace

class GroupTest : public ModelTest {};

TEST_F(GroupTest, PathsInDepthFirstOrderBothWays) {
  brGroup *r1 = NewGroup(model), *r2 = NewGroup(model), *p1 = NewGroup(model), *p2 = NewGroup(model),
          *g = NewGroup(model), *x = NewGroup(model);
  // The first argument is the parent. g lies in p1 and p2, p1 lies in r1 and r2, and x lies in g,
  // which gives three ways from a root down to g. The order of these calls matters: p1 is linked
  // before p2 and r1 before r2, and the expected paths follow that order.
  brTpBuild::AddGrp(p1, g);
  brTpBuild::AddGrp(p2, g);
  brTpBuild::AddGrp(r1, p1);
  brTpBuild::AddGrp(r2, p1);
  brTpBuild::AddGrp(g, x);
  std::vector<std::vector<brGroup *>> expect = {{r1, p1, g}, {r2, p1, g}, {p2, g}};
  brGrpPath p;
  // With 0 as last argument the paths lead from the roots to g and leave out x below it; with 1,
  // as used further down, they lead from the group to the leaves.
  g->TopGrpPath(p, nullptr, nullptr, 0);
  for (auto const &e : expect) {
    EXPECT_EQ(Groups(p), e);
    brGrpPath q;
    // The next path is found from the current one, so it goes into a separate q first. After the
    // last path the result is empty, which is how a walk ends.
    g->NextGrpPath(q, p, nullptr, nullptr);
    p = q;
  }
  EXPECT_EQ(p.Size(), 0);
  // From the other end: the same paths in reverse order.
  g->EndGrpPath(p, nullptr, nullptr, 0);
  for (int i = 2; i >= 0; i--) {
    EXPECT_EQ(Groups(p), expect[i]);
    brGrpPath q;
    g->PrevGrpPath(q, p, nullptr, nullptr);
    p = q;
  }
  EXPECT_EQ(g->GrpPathAt(p, 3, 0).Size(), 0);
  EXPECT_EQ(Groups(g->GrpPathAt(p, 1, 0)), expect[1]);
  brGrpPath probe(3);
  probe[0] = r2;
  probe[1] = p1;
  probe[2] = g;
  EXPECT_EQ(g->GrpPathIdx(probe, 0), 1);
  brGrpPath longer(4);
  for (int i = 0; i < 3; i++) longer[i] = probe[i];
  longer[3] = x;
  // The probe goes on below g to x, but the part down to g is still path 1, so the extra group
  // does not change the index.
  EXPECT_EQ(g->GrpPathIdx(longer, 0), 1);
  EXPECT_EQ(g->GrpPathIdx(brGrpPath(), 0), -1);
  // Downward from a root: to every leaf.
  r1->TopGrpPath(p, nullptr, nullptr, 1);
  EXPECT_EQ(Groups(p), (std::vector<brGroup *>{r1, p1, g, x}));
  EXPECT_EQ(model->ChkGrpCycle(), 0);
  EXPECT_EQ(model->Check(), 0);
}

TEST_F(GroupTest, MatricesAlongPathsAndPlacedShells) {
  brGroup *a = NewGroup(model), *b = NewGroup(model), *g = NewGroup(model);
  brTpBuild::AddGrp(a, g);
  brTpBuild::AddGrp(b, g);
  brMatrix ma, mb, mg;
  ma.Move(brVector(10, 0, 0));
  mb.Move(brVector(0, 20, 0));
  mg.Scale(2.0);
  brTpBuild::TrsGrp(a, ma);
  brTpBuild::TrsGrp(b, mb);
  brTpBuild::TrsGrp(g, mg);
  brGrpPath p;
  brMatrix cp, pc;
  g->TopGrpPath(p, &cp, &pc, 0);
  brVector v = brTransPnt(brVector(1, 1, 1), cp);
  // The matrix of the inner group acts first: g scales (1,1,1) to (2,2,2), then a moves it to
  // (12,2,2). The other order would give x = 22.
  EXPECT_VEC_NEAR(v, 12, 2, 2, 1e-12);
  EXPECT_TRUE((cp * pc).IsUnit(1e-9));
  brShell *s = ModelFixture::Cube(model);
  brTpBuild::AddShl(g, s);
  brBox shl, grp;
  model->BndBox(&shl, &grp, nullptr, nullptr, 0);
  EXPECT_VEC_NEAR(shl.MaxPnt(), 1, 1, 1, 1e-12);
  EXPECT_VEC_NEAR(grp.MinPnt(), 0, 0, 0, 1e-9);
  // The unit cube is placed twice: through a it spans x 10 to 12, through b it spans y 20 to 22.
  // The group box covers both, while the shell box above stays in the shell's own coordinates.
  EXPECT_VEC_NEAR(grp.MaxPnt(), 12, 22, 2, 1e-9);
  EXPECT_EQ(model->GrpBndBox(b, &shl, &grp, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_VEC_NEAR(grp.MinPnt(), 0, 20, 0, 1e-9);
  // Undoing the transform drops the pair.
  brMatrix back = ma;
  back.Inverse();
  brTpBuild::TrsGrp(a, back);
  EXPECT_EQ(a->MatCP(), nullptr);
  EXPECT_EQ(a->MatPC(), nullptr);
  EXPECT_EQ(model->Check(), -2);
  // A shell that is hidden still counts but stays out of the visible box.
  s->SetAttr(brPtr<brAtData>(new brAtInt("_!VisOff")), 0);
  brBox vis;
  model->BndBox(&shl, &grp, &vis, nullptr, nullptr, 0);
  // The tolerance is 0 because nothing may have entered the visible box.
  EXPECT_VEC_NEAR(vis.MaxPnt(), 0, 0, 0, 0);
}

TEST_F(GroupTest, CyclesAreFound) {
  brGroup *a = NewGroup(model), *b = NewGroup(model), *c = NewGroup(model);
  brTpBuild::AddGrp(a, b);
  brTpBuild::AddGrp(b, c);
  // Each test takes one temporary name of the world, as a marking walk does.
  int serial = world->TmpSerial();
  EXPECT_EQ(model->ChkGrpCycle(), 0);
  EXPECT_EQ(world->TmpSerial(), serial + 1);
  brTpBuild::AddGrp(c, a);
  EXPECT_EQ(model->ChkGrpCycle(), -1);
  // The cycle test only reports a loop by returning -1, but the full check throws on it.
  EXPECT_THROW(model->Check(), brErrDestroyed);
  brTpBuild::RelGrp(c, a);
  EXPECT_EQ(model->ChkGrpCycle(), 0);
  // A long chain is walked without recursion.
  brGroup *prev = c;
  for (int i = 0; i < 20000; i++) {
    brGroup *n = NewGroup(model);
    brTpBuild::AddGrp(prev, n);
    prev = n;
  }
  EXPECT_EQ(model->ChkGrpCycle(), 0);
  prev->SetWork(0x40);
  a->SetWork(0x40);
  model->SpreadGrpFlag(0x40);
  // c was not marked itself; it lies on the chain between the two marked groups and gets the flag
  // by spreading.
  EXPECT_TRUE(c->TstWork(0x40));
  model->ClrGrpFlag(0x40);
  EXPECT_FALSE(c->TstWork(0x40));
}

TEST_F(GroupTest, LayersListTheirMembersInOrder) {
  brLayer *y = NewLayer(model), *l1 = NewLayer(model), *l2 = NewLayer(model);
  brGroup *g1 = NewGroup(model);
  brShell *s1 = ModelFixture::Tetrahedron(model);
  brTpBuild::AddChLyr(y, l1, nullptr);
  brTpBuild::AddChLyr(y, l2, nullptr);
  brTpBuild::AddLyrGrp(y, g1);
  brTpBuild::AddLyrShl(y, s1);
  brArray<brTpElem *> all = y->AllLyrElem();
  ASSERT_EQ(all.Size(), 4);
  // Without an order attribute the members come by kind: child layers, then groups, then shells.
  EXPECT_EQ(all[0], l1);
  EXPECT_EQ(all[1], l2);
  EXPECT_EQ(all[2], g1);
  EXPECT_EQ(all[3], s1);
  // Each entry names a kind, not an index: 0 takes the next child layer, 1 the next group, 2 the
  // next shell. So 2, 0, 1, 0 gives s1, l1, g1, l2.
  int order[] = {2, 0, 1, 0};
  brAtInt *o = new brAtInt("Y@LyrOdr");
  brPtr<brAtData> keep(o);
  o->SetData(order, 4);
  y->SetAttr(keep, 1);
  all = y->AllLyrElem();
  EXPECT_EQ(all[0], s1);
  EXPECT_EQ(all[1], l1);
  EXPECT_EQ(all[2], g1);
  EXPECT_EQ(all[3], l2);
  EXPECT_EQ(y->TopLyrElem(), s1);
  // An order that does not match the members is refused, not followed.
  int wrong[] = {1, 1, 0, 0};
  brAtInt *w = new brAtInt("Y@LyrOdr");
  brPtr<brAtData> keep2(w);
  w->SetData(wrong, 4);
  y->SetAttr(keep2, 1);
  EXPECT_THROW(y->AllLyrElem(), brErrInvFormat);
  brAtInt *e = new brAtInt("Y@LyrOdr");
  y->SetAttr(brPtr<brAtData>(e), 1);
  // An order attribute without data lists nothing, unlike a missing one, while the access by kind
  // below still finds g1.
  EXPECT_EQ(y->TopLyrElem(), nullptr);
  EXPECT_EQ(y->OneLyrGrp(0), g1);
  EXPECT_EQ(y->OneLyrGrp(1), nullptr);
  EXPECT_EQ(s1->ShlLyrNum(), 1);
  // Index 5 is past the shell's single layer and still gives y, whereas OneLyrGrp returns null
  // past its end.
  EXPECT_EQ(s1->OneShlLyr(5), y);
  EXPECT_EQ(y->Check(), 0);
  // The layers were made as y, l1, l2, so the model's list does not run in creation order.
  EXPECT_EQ(model->TopLyr(), l2);
  EXPECT_EQ(l2->NextLyr(), y);
  // Hidden layers hide their shells only when no layer of the shell shows them.
  int hidden = -1, shown = 0;
  brAtInt *h = new brAtInt("_!VisOff");
  brPtr<brAtData> hk(h);
  h->SetData(&hidden, 1);
  y->SetAttr(hk, 0);
  EXPECT_EQ(model->IsShlVisible(s1), 0);
  // s1 now lies in y, hidden by -1, and in l1, whose value 0 shows it; one showing layer is
  // enough.
  brTpBuild::AddLyrShl(l1, s1);
  brAtInt *sh = new brAtInt("_!VisOff");
  brPtr<brAtData> sk(sh);
  sh->SetData(&shown, 1);
  l1->SetAttr(sk, 0);
  EXPECT_EQ(model->IsShlVisible(s1), 1);
}
