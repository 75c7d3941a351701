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
