// Solids built through the Euler operators: cube, torus, face with holes; invariants,
// Euler-Poincare, exact reversal of each make operator by its kill operator, and dismantling.
#include <functional>

#include "brAtValue.h"
#include "topo_fixture.h"

namespace {

TEST_F(TopoTest, CubeHasTheCountsAndLinksOfAClosedSolid) {
  std::vector<brVertex *> v;
  Cube(v);
  Counts c = Count();
  EXPECT_EQ(c.s, 1);
  EXPECT_EQ(c.v, 8);
  EXPECT_EQ(c.e, 12);
  EXPECT_EQ(c.f, 6);
  EXPECT_EQ(c.l, 6);
  EXPECT_EQ(c.h, 24);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(EulerPoincare(0), 0);
  // Every vertex keeps its point, every edge an automatic curve.
  for (brVertex *x = v[0]->VxShl()->TopVx(); x; x = x->NextVx()) ASSERT_NE(x->VxPt(), nullptr);
  for (brEdge *e = v[0]->VxShl()->TopEd(); e; e = e->NextEd()) {
    ASSERT_NE(e->EdCv(), nullptr);
    EXPECT_TRUE(e->EdCv()->TstAuto());
  }
  EXPECT_EQ(v[6]->VxPt()->PosPrm().X(), 1.0);
  EXPECT_EQ(v[6]->VxPt()->PosPrm().Z(), 1.0);
  EXPECT_EQ(m->Check(), 0);
}

TEST_F(TopoTest, TorusHasGenusOne) {
  std::vector<brVertex *> v;
  brFace *topF = Torus(v);
  int topLoops = 0;
  for (brLoop *l = topF->TopLp(); l; l = l->NextLp()) topLoops++;
  EXPECT_EQ(topLoops, 2);
  Counts c = Count();
  EXPECT_EQ(c.v, 16);
  EXPECT_EQ(c.e, 24);
  EXPECT_EQ(c.f, 10);
  EXPECT_EQ(c.l, 12);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(EulerPoincare(1), 0);
}

TEST_F(TopoTest, FaceWithTwoHoles) {
  std::vector<brVertex *> v;
  brFace *outer = HoledFace(v);
  int loops = 0;
  for (brLoop *l = outer->TopLp(); l; l = l->NextLp()) loops++;
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(outer->OutLp(), LoopWith(v[0], v[1]));
  Counts c = Count();
  EXPECT_EQ(c.v, 10);
  EXPECT_EQ(c.e, 10);
  EXPECT_EQ(c.f, 4);
  EXPECT_EQ(c.l, 6);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(EulerPoincare(0), 0);
}

// Each make operator followed by its kill operator gives back the same elements, numbers and
// links; the counters keep their raised values.
TEST_F(TopoTest, KillOperatorsUndoTheirMakeOperatorsExactly) {
  std::vector<brVertex *> v;
  Cube(v);
  std::string before = Signature();
  struct Case {
    char const *name;
    std::function<void()> run;
  };
  brPoint mid = P(0.5, 0, 0);
  std::vector<Case> cases = {
      {"MEV/KEV",
       [&] {
         brHalf *h = Hf(v[0], v[1]);
         eu->MEV(h, &mid, nullptr);
         EXPECT_EQ(EulerPoincare(0), 0);
         eu->KEV(h->PrevHf(), nullptr, nullptr);
       }},
      {"MVE/KVE",
       [&] {
         brHalf *h = Hf(v[0], v[1]);
         eu->MVE(h, &mid);
         EXPECT_EQ(Count().e, 13);
         eu->KVE(h->MateHf()->NextHf(), nullptr);
       }},
      {"MEF/KEF",
       [&] {
         brHalf *h1 = Hf(v[1], v[0]), *h2 = Hf(v[3], v[2]);
         ASSERT_EQ(h1->HfLp(), h2->HfLp());
         eu->MEF(h1, h2, nullptr);
         EXPECT_EQ(Count().f, 7);
         brHalf *hA = h2->PrevHf();
         eu->KEF(hA, hA->MateHf(), nullptr);
       }},
      {"SVME/JVKE",
       [&] {
         brHalf *h1 = v[0]->VxHf();
         brHalf *h2 = h1->MateHf()->NextHf();
         eu->SVME(h1, h2);
         EXPECT_EQ(Count().v, 9);
         brHalf *a = h2->PrevHf();
         eu->JVKE(a, a->MateHf());
       }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_EQ(Invariants(), "");
    EXPECT_EQ(Signature(), before);
  }
}

// The operators pass over the attribute hooks only while no shell part holds an attribute: once
// a face holds one, splitting it gives the new face the same value.
TEST_F(TopoTest, FaceSplitCarriesTheFaceValueThroughTheHooks) {
  std::vector<brVertex *> v;
  Cube(v);
  brHalf *h1 = Hf(v[1], v[0]), *h2 = Hf(v[3], v[2]);
  brFace *f = h1->HfLp()->LpFc();
  brAtInt *a = new brAtInt("F@PmdIdx");
  int seven = 7;
  a->SetData(&seven, 1);
  brPtr<brAtData> val(a);
  f->SetAttr(val, 1);
  eu->MEF(h1, h2, nullptr);
  brFace *nf = h2->PrevHf()->MateHf()->HfLp()->LpFc();
  ASSERT_NE(nf, f);
  EXPECT_EQ(f->FindAttr("F@PmdIdx"), val);
  EXPECT_EQ(nf->FindAttr("F@PmdIdx"), val);
  f->DelAttr("F@PmdIdx", 1);
  nf->DelAttr("F@PmdIdx", 1);
  EXPECT_FALSE(brElem::AnyShellAttr());
}

TEST_F(TopoTest, KillShlTakesCubeAndTorusApartToAnEmptyModel) {
  std::vector<brVertex *> v, u;
  brShell *a = Cube(v);
  brShell *b = Cube(u, 3.0);
  ASSERT_NE(a, b);
  eu->KillShl(b);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(Count().s, 1);
  eu->KillShl(a);
  EXPECT_EQ(m->TopShl(), nullptr);
  EXPECT_EQ(m->TopSf(), nullptr);
  EXPECT_EQ(m->TopCv(), nullptr);
  EXPECT_EQ(m->TopPt(), nullptr);
  // Numbers are never given twice: the next shell continues the counters.
  int maxVx = m->MaxVxID();
  brPoint p = P(0, 0, 0);
  brHalf *h = eu->MVFSS(0, &p, nullptr);
  EXPECT_EQ(h->HfVx()->ElID(), maxVx + 1);
}

}  // namespace

namespace {

TEST_F(TopoTest, CopyOfAModelIsIdForIdAndCopyOfASelectionTakesOnlyIt) {
  std::vector<brVertex *> v, u;
  brShell *a = Cube(v);
  brShell *b = Cube(u, 3.0);
  brGroup *g = bas->GENGRP(m);
  bas->ADDSHL(g, b, nullptr);
  std::string whole = Signature();
  brModel *src = m;
  brModel *n = bas->CopyMdl(m, nullptr);
  m = n;
  EXPECT_EQ(Signature(), whole);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(m->MaxVxID(), src->MaxVxID());
  ASSERT_NE(m->TopGrp(), nullptr);
  EXPECT_EQ(m->FindShl(b->ElID())->ShlGrp(), m->TopGrp());
  EXPECT_EQ(m->FindVx(v[6]->ElID())->VxPt()->PosPrm().Z(), 1.0);
  m = src;
  brArray<brShell *> one;
  one.Insert(a, -1);
  brModel *p = bas->CopyMdl(m, &one);
  m = p;
  Counts c = Count();
  EXPECT_EQ(c.s, 1);
  EXPECT_EQ(c.v, 8);
  EXPECT_EQ(m->TopShl()->ElID(), a->ElID());
  EXPECT_EQ(m->TopGrp(), nullptr);
  EXPECT_EQ(Invariants(), "");
  m = src;
  // The source keeps no flags of the selection.
  EXPECT_FALSE(a->TstWork(1u));
  EXPECT_FALSE(a->TopFc()->TstWork(1u));
  bas->DelMdl(n);
  bas->DelMdl(p);
}

// Every membership set, in its own order: a group's parents, children, shells and layers, a
// layer's groups and shells, a shell's layers ("G<id>:parents|children|shells|layers").
std::string SetOrders(brModel *m) {
  auto ids = [](auto const &a) {
    std::string r;
    for (int i = 0; i < a.Size(); i++) r += (i ? " " : "") + std::to_string(a[i]->ElID());
    return r;
  };
  std::string o;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    o += " G" + std::to_string(g->ElID()) + ":" + ids(g->AllPrGrp()) + "|" + ids(g->AllChGrp()) + "|" +
         ids(g->AllShl()) + "|" + ids(g->AllGrpLyr());
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr())
    o += " Y" + std::to_string(l->ElID()) + ":" + ids(l->AllLyrGrp()) + "|" + ids(l->AllLyrShl());
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) o += " S" + std::to_string(s->ElID()) + ":" + ids(s->AllShlLyr());
  return o;
}

// A copy fills each ordered set from its owner in the owner's order, whatever the rings' order;
// packing renumbers the members and keeps every set's order (the sorted ones sorted by the new
// numbers), without one group's rebuild moving another group's children.
TEST_F(TopoTest, CopyAndPackKeepTheOrderOfEveryMembershipSet) {
  std::vector<brVertex *> v;
  brShell *a = Cube(v), *b = Cube(v, 3.0), *c = Cube(v, 6.0);
  brGroup *g1 = bas->GENGRP(m), *g2 = bas->GENGRP(m), *g3 = bas->GENGRP(m), *g4 = bas->GENGRP(m);
  bas->ADDGRP(g1, g2, nullptr);
  bas->ADDGRP(g1, g3, g2);
  bas->ADDSHL(g4, b, nullptr);
  bas->ADDSHL(g4, a, nullptr);
  brLayer *y1 = bas->GENLYR(m), *y2 = bas->GENLYR(m), *y3 = bas->GENLYR(m);
  bas->ADDLGRP(y1, g3, nullptr);
  bas->ADDLGRP(y1, g2, nullptr);
  bas->ADDLGRP(y2, g2, nullptr);
  bas->ADDLGRP(y3, g2, nullptr);
  bas->ADDLSHL(y1, b, nullptr);
  bas->ADDLSHL(y1, c, nullptr);
  std::string const source = " G4:||2 1| G1:|3 2|| G2:1|||1 2 3 G3:1|||1 Y3:2| Y1:3 2|2 3 Y2:2| S3:1 S1: S2:1";
  ASSERT_EQ(SetOrders(m), source);
  brModel *copy = bas->CopyMdl(m, nullptr);
  EXPECT_EQ(SetOrders(copy), source);
  bas->DelMdl(copy);
  // New numbers follow the rings: shells c, a, b; groups g4, g1, g2, g3; layers y3, y1, y2.
  bas->PackMdl(m);
  EXPECT_EQ(SetOrders(m), " G1:||3 2| G2:|4 3|| G3:2|||1 2 3 G4:2|||2 Y1:3| Y2:4 3|3 1 Y3:3| S1:2 S2: S3:2");
  EXPECT_EQ(m->Check(), 0);
}

// The local histories that the model operations make are numbered 2; a copy's history takes
// the number of its source's.
TEST_F(TopoTest, ModelHistoriesAreNumberedTwo) {
  brModel *h = bas->NewMdl(1);
  ASSERT_NE(h->LcHst(), nullptr);
  EXPECT_EQ(h->LcHst()->ElID(), 2);
  bas->NewLcHst(m);
  EXPECT_EQ(m->LcHst()->ElID(), 2);
  brTpBuild::SetID(h->LcHst(), 7);
  brModel *c = bas->CopyMdl(h, nullptr);
  ASSERT_NE(c->LcHst(), nullptr);
  EXPECT_EQ(c->LcHst()->ElID(), 7);
  bas->DelMdl(c);
  bas->DelMdl(h);
}

}  // namespace
