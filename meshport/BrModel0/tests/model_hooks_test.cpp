// The rules by which registered prototypes move, share and drop their attributes around the
// Euler operators, exercised on fixture elements.
#include "brAtValue.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

brPtr<brAtData> IntAttr(char const *name, int v) {
  brAtInt *a = new brAtInt(name);
  brPtr<brAtData> p(a);
  a->SetData(&v, 1);
  return p;
}

}  // namespace

class HookTest : public ModelTest {};

TEST_F(HookTest, FaceSplitsShareAndJoinsKeepEqualValues) {
  brShell *s = ModelFixture::Cube(model);
  brHalf *h1 = s->TopFc()->OutLp()->LpHf(), *h2 = h1->MateHf();
  brFace *f1 = h1->HfLp()->LpFc(), *f2 = h2->HfLp()->LpFc();
  brPtr<brAtData> proto = IntAttr("F@MtlIdx", 0);
  brPtr<brAtData> v = IntAttr("F@MtlIdx", 3);
  f1->SetAttr(v, 1);
  proto->PostMEF(h1, h2, 0, 0);
  EXPECT_EQ(f2->FindAttr("F@MtlIdx"), v);  // one object on both faces
  // Joining faces with the same value keeps it; the killed face, its loop and edge lose theirs.
  brPtr<brAtData> ep = IntAttr("E@Round", 0), lp = IntAttr("L@Tag", 0);
  h2->HfLp()->SetAttr(IntAttr("L@Tag", 1), 1);
  h1->HfEd()->SetAttr(IntAttr("E@Round", 2), 1);
  proto->PreKEF(h1, h2, 0, 0);
  lp->PreKEF(h1, h2, 0, 0);
  ep->PreKEF(h1, h2, 0, 0);
  EXPECT_TRUE(f1->FindAttr("F@MtlIdx"));
  EXPECT_FALSE(f2->FindAttr("F@MtlIdx"));
  EXPECT_FALSE(h2->HfLp()->FindAttr("L@Tag"));
  EXPECT_FALSE(h1->HfEd()->FindAttr("E@Round"));
  // Different values are dropped.
  f2->SetAttr(IntAttr("F@MtlIdx", 4), 1);
  proto->PreKEF(h1, h2, 0, 0);
  EXPECT_FALSE(f1->FindAttr("F@MtlIdx"));
}

TEST_F(HookTest, EdgeSplitsAndOwnerLetters) {
  brShell *s = ModelFixture::Cube(model);
  brHalf *h = s->TopFc()->OutLp()->LpHf();
  brEdge *e0 = h->PrevHf()->HfEd(), *e1 = h->HfEd();
  brPtr<brAtData> proto = IntAttr("E@Round", 0);
  brPtr<brAtData> v = IntAttr("E@Round", 5);
  e0->SetAttr(v, 1);
  proto->PostMVE(h, 0, 0);  // neither part a point: shared
  EXPECT_EQ(e1->FindAttr("E@Round"), v);
  e1->DelAttr("E@Round", 1);
  proto->PostMVE(h, 1, 0);  // the kept part is a point: the value moves
  EXPECT_EQ(e1->FindAttr("E@Round"), v);
  EXPECT_FALSE(e0->FindAttr("E@Round"));
  // A model prototype meets none of the rules.
  brPtr<brAtData> m = IntAttr("M@Whole", 0);
  model->SetAttr(IntAttr("M@Whole", 1), 1);
  m->PreKEF(h, h->MateHf(), 0, 0);
  m->OnKillShl(s);
  EXPECT_TRUE(model->FindAttr("M@Whole"));
  // An "any element" prototype clears the minimal shell of its half-edge.
  brPtr<brAtData> any = IntAttr("_@Any", 0);
  for (brElem *e : {static_cast<brElem *>(s), static_cast<brElem *>(h->HfLp()->LpFc()),
                    static_cast<brElem *>(h->HfLp()), static_cast<brElem *>(h), static_cast<brElem *>(h->HfVx())})
    e->SetAttr(IntAttr("_@Any", 1), 1);
  any->OnKVFSS(h);
  for (brElem *e : {static_cast<brElem *>(s), static_cast<brElem *>(h->HfLp()->LpFc()),
                    static_cast<brElem *>(h->HfLp()), static_cast<brElem *>(h), static_cast<brElem *>(h->HfVx())})
    EXPECT_FALSE(e->FindAttr("_@Any"));
}
