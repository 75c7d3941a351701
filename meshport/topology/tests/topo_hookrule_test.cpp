// What the attribute hooks do to a model through the operators: corner values follow edges
// hung into a face and rings joined; edges whose curves have data of their own are split at a
// point on the curve and joined again, keeping their values, and a join that cannot be made is
// refused before any hook has touched an attribute.
#include <cmath>
#include <functional>
#include <string>

#include "brAtValue.h"
#include "brPropAttr.h"
#include "topo_fixture.h"

namespace {

brPtr<brAtData> Dbl(char const *name, double d) {
  brPtr<brAtData> a(new brAtDouble(name));
  a->SetData(&d, 1);
  return a;
}

bool Near(brVector const &a, brVector const &b, double tol = 1e-9) { return (a - b).Length() <= tol; }

using HookRuleTest = TopoTest;

// A face with two holes whose every corner holds the texture coordinate of its vertex's
// position; an edge hung from a corner into the face and an edge from the outer ring to a hole
// leave every corner at an old vertex with its coordinate. The tip of the hung edge is no
// corner of the old face and gets none.
TEST_F(HookRuleTest, CornerValuesFollowMevAndMekr) {
  w->RegAttr(brPtr<brAtData>(new brAtCrnVec("H@TxtCrd")));
  std::vector<brVertex *> v;
  brFace *f = HoledFace(v);
  auto tex = [](brVertex const *x) {
    brVector p = x->VxPt()->PosPrm();
    return brVector(p.X() / 4, p.Y() / 2, 0);
  };
  auto corners = [&](std::function<void(brHalf *)> visit) {
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      brHalf *h0 = l->LpHf(), *h = h0;
      do {
        visit(h);
        h = h->NextHf();
      } while (h != h0);
    }
  };
  corners([&](brHalf *h) {
    brPtr<brAtData> a(new brAtCrnVec("H@TxtCrd"));
    brVector t = tex(h->HfVx());
    a->SetData(&t, 1);
    h->SetAttr(a, 0);
  });
  brLoop *hole = nullptr;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp())
    if (l != f->OutLp()) hole = l;
  ASSERT_NE(hole, nullptr);

  brHalf *a = HfFromTo(f->OutLp(), v[0], nullptr);
  brPoint in = P(2, 0.25, 0);
  eu->MEV(a, &in, nullptr);
  brVertex *tip = a->PrevHf()->HfVx();
  eu->MEKR(HfFromTo(f->OutLp(), v[2], nullptr), hole->LpHf(), nullptr);
  EXPECT_EQ(Invariants(), "");

  int checked = 0;
  corners([&](brHalf *h) {
    brPtr<brAtData> t = h->FindAttr("H@TxtCrd");
    SCOPED_TRACE(h->ElID());
    if (h->HfVx() == tip) {
      EXPECT_EQ(t, nullptr);
      return;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Near(*static_cast<brVector const *>(t->AtData()), tex(h->HfVx())));
    checked++;
  });
  // 4 + 3 + 3 corners before, one more at v[0], two more where the rings were joined.
  EXPECT_EQ(checked, 13);
}

class CurveEdgeTest : public TopoTest {
protected:
  void SetUp() override {
    TopoTest::SetUp();
    w->RegAttr(brPtr<brAtData>(new brAtDouble("E@RndFact")));
    w->RegAttr(brPtr<brAtData>(new brAtDouble("V@RndFact")));
    Cube(v);
    // Curves with data of their own need a shell whose set takes them.
    eu->ChgSetType(v[0]->VxShl(), -1, 1, 0, 0);
  }
  // A cubic along e's left half-edge, bulging sideways.
  brCurve Bulge(brEdge *e) const {
    brVector s = e->LfHf()->HfVx()->VxPt()->PosPrm(), t = e->RtHf()->HfVx()->VxPt()->PosPrm();
    brVector side(0, 0.4, 0);
    brVector q[4] = {s, s + (t - s) * 0.3 + side, s + (t - s) * 0.7 + side, t};
    brCurve c;
    c.SetBez3(q, m->MdlTol());
    return c;
  }
  static brVector At(brCurve const &c, double t) {
    brVector p;
    c.Eval(t, &p, nullptr, nullptr);
    return p;
  }
  std::vector<brVertex *> v;
};

// MVE on an edge with a cubic of its own: the new vertex lies on the curve where the point
// projects, the two parts carry the two pieces of the curve and share the edge's value; KVE
// joins the pieces into the first curve again and the edge keeps its value. Undone, the model
// is the one before.
TEST_F(CurveEdgeTest, SplitAtAPointOnTheCurveAndJoinedAgain) {
  brEdge *e = Hf(v[0], v[1])->HfEd();
  brCurve bz = Bulge(e);
  eu->ChgCvData(e, &bz);
  brPtr<brAtData> fact = Dbl("E@RndFact", 0.25);
  e->SetAttr(fact, 0);
  std::string before = State(m);
  Record();

  brHalf *h = e->LfHf();
  brVector on = At(bz, 0.3);
  brPoint p;
  p.SetPnt(on, m->MdlTol());
  eu->MVE(h, &p);
  EXPECT_EQ(Invariants(), "");
  brHalf *k = h->MateHf()->NextHf();
  brEdge *e2 = k->HfEd();
  brVertex *nv = k->HfVx();
  ASSERT_NE(e2, e);
  EXPECT_TRUE(Near(nv->VxPt()->PosPrm(), on, 1e-7));
  // e keeps the part from the new vertex on, the new edge the part before it.
  brCurve c1 = h->HfCv(), c2 = e2->LfHf()->HfCv();
  EXPECT_EQ(c1.CvType(), 2);
  EXPECT_EQ(c2.CvType(), 2);
  EXPECT_TRUE(Near(c2.StrPnt(), At(bz, 0)));
  EXPECT_TRUE(Near(c2.EndPnt(), on, 1e-7));
  EXPECT_TRUE(Near(c1.StrPnt(), on, 1e-7));
  EXPECT_TRUE(Near(c1.EndPnt(), At(bz, 1)));
  EXPECT_TRUE(Near(At(c2, 0.5), At(bz, 0.15), 1e-7));
  EXPECT_TRUE(Near(At(c1, 0.5), At(bz, 0.65), 1e-7));
  EXPECT_EQ(e->FindAttr("E@RndFact"), fact);
  EXPECT_EQ(e2->FindAttr("E@RndFact"), fact);
  nv->SetAttr(Dbl("V@RndFact", 0.5), 0);

  int const e2Id = e2->ElID();
  eu->KVE(k, nullptr);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(m->FindElem(e2Id, EL_EDGE), nullptr);
  brCurve j = e->LfHf()->HfCv();
  ASSERT_EQ(j.CvType(), 2);
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) EXPECT_TRUE(Near(At(j, t), At(bz, t), 1e-7)) << t;
  EXPECT_EQ(e->FindAttr("E@RndFact"), fact);

  // Numbers are not handed out again: the running maxima stay (the first line).
  auto elems = [](std::string const &st) { return st.substr(st.find('\n')); };
  m->LcHst()->Close(0, nullptr);
  m->LcHst()->Undo();
  EXPECT_EQ(elems(State(m)), elems(before));
}

// The split at the curve's end gives the part from there on no curve; a point off the curve is
// refused before anything changes.
TEST_F(CurveEdgeTest, SplitAtTheEndAndOffTheCurve) {
  brEdge *e = Hf(v[0], v[1])->HfEd();
  brCurve bz = Bulge(e);
  eu->ChgCvData(e, &bz);
  std::string before = State(m);
  brPoint off;
  off.SetPnt(brVector(0.5, -3, 0), m->MdlTol());
  EXPECT_THROW(eu->MVE(e->LfHf(), &off), brErrInvEuler);
  EXPECT_THROW(eu->MVE(e->LfHf(), nullptr), brErrInvEuler);
  EXPECT_EQ(State(m), before);

  brHalf *h = e->LfHf();
  brPoint end;
  end.SetPnt(At(bz, 1), m->MdlTol());
  eu->MVE(h, &end);
  EXPECT_EQ(Invariants(), "");
  brEdge *e2 = h->MateHf()->NextHf()->HfEd();
  EXPECT_TRUE(e->EdCv()->TstAuto());
  EXPECT_TRUE(e->IsPoint());
  ASSERT_EQ(e2->LfHf()->HfCv().CvType(), 2);
  EXPECT_TRUE(Near(At(e2->LfHf()->HfCv(), 0.5), At(bz, 0.5), 1e-7));
}

// KVE at a vertex between a curve with data and a straight edge of some length cannot join
// them: it refuses before any hook, so the values of the edges and the vertex stay; a straight
// part of no length is absorbed by the curve.
TEST_F(CurveEdgeTest, KveRefusesBeforeTheHooksAndAbsorbsAPointPart) {
  brHalf *h = Hf(v[0], v[1]);
  brPoint mid = P(0.5, 0, 0);
  eu->MVE(h, &mid);
  brHalf *k = h->MateHf()->NextHf();
  brEdge *e1 = h->HfEd(), *e2 = k->HfEd();
  brCurve bz = Bulge(e2);
  eu->ChgCvData(e2, &bz);
  e1->SetAttr(Dbl("E@RndFact", 0.5), 0);
  e2->SetAttr(Dbl("E@RndFact", 0.5), 0);
  k->HfVx()->SetAttr(Dbl("V@RndFact", 0.75), 0);
  std::string before = State(m);
  EXPECT_THROW(eu->KVE(k, nullptr), brErrInvEuler);
  EXPECT_THROW(eu->KVE(h, nullptr), brErrInvEuler);
  EXPECT_EQ(State(m), before);
  EXPECT_NE(e1->FindAttr("E@RndFact"), nullptr);
  EXPECT_NE(e2->FindAttr("E@RndFact"), nullptr);
  EXPECT_NE(k->HfVx()->FindAttr("V@RndFact"), nullptr);

  // The straight part shrunk to nothing: the curve takes over its far end.
  brPoint far = *h->NextHf()->HfVx()->VxPt();
  eu->ChgPtData(h->HfVx(), &far);
  brVector end = far.PosPrm();
  eu->KVE(h, nullptr);
  EXPECT_EQ(Invariants(), "");
  brCurve j = k->MateHf()->HfCv();
  ASSERT_EQ(j.CvType(), 2);
  EXPECT_TRUE(Near(j.StrPnt(), At(bz, 0)));
  EXPECT_TRUE(Near(j.EndPnt(), end));
}

}  // namespace

namespace {

bool LoopHas(brLoop *l, brVertex const *x) {
  brHalf *h0 = l->LpHf(), *h = h0;
  do {
    if (h->HfVx() == x) return true;
    h = h->NextHf();
  } while (h != h0);
  return false;
}

// A strip of two squares with a hole in each, cut in two by an edge across its middle:
//
//   v5 ---- v4 ---- v3
//   |  /\   |   /\  |
//   | /__\  |  /__\ |
//   v0 ---- v1 ---- v2
//
// each hole goes with the square it lies in, whichever of the two keeps the old face.
TEST_F(TopoTest, AnEdgeAcrossAFaceTakesTheHolesOnItsSide) {
  std::vector<brVertex *> v;
  std::vector<std::vector<brVector>> holes;
  for (double x : {1.0, 3.0})
    holes.push_back({brVector(x - 0.5, 0.5, 0), brVector(x + 0.5, 0.5, 0), brVector(x, 1.5, 0)});
  brFace *f = FaceWithHoles({brVector(0, 0, 0), brVector(2, 0, 0), brVector(4, 0, 0), brVector(4, 2, 0),
                             brVector(2, 2, 0), brVector(0, 2, 0)},
                            holes, v);
  eu->MkFcSf(f, nullptr);
  Done();
  ASSERT_NE(f->FcSf(), nullptr);
  std::vector<brLoop *> hole;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp())
    if (l != f->OutLp()) hole.push_back(l);
  ASSERT_EQ(hole.size(), 2u);
  // Which hole is which: the left one has a corner left of the cut.
  if (hole[0]->LpHf()->HfVx()->VxPt()->PosPrm().X() > 2) std::swap(hole[0], hole[1]);

  eu->MEF(HfFromTo(f->OutLp(), v[1], nullptr), HfFromTo(f->OutLp(), v[4], nullptr), nullptr);
  Done();
  EXPECT_EQ(Invariants(), "");
  brFace *left = hole[0]->LpFc(), *right = hole[1]->LpFc();
  EXPECT_NE(left, right);
  EXPECT_TRUE(LoopHas(left->OutLp(), v[0]));
  EXPECT_TRUE(LoopHas(right->OutLp(), v[2]));
}

// A prototype whose hooks note its letter and, once, run an action: registering or
// unregistering prototypes while the operator or the step walks the registry.
std::string gTold;
struct NotingProto : brAtDouble {
  explicit NotingProto(char const *name) : brAtDouble(name) {}
  brAtClass AtClass() const override { return -1; }
  brAtData *Instance() const override { return new NotingProto(AtName()); }
  std::function<void()> act;
  void Note() {
    gTold += AtName()[2];
    if (!act) return;
    std::function<void()> a = std::move(act);
    act = nullptr;
    a();
  }
  void PostMEV(brHalf *) override { Note(); }
  void PreKEV(brHalf *h) override {
    Note();
    brAtDouble::PreKEV(h);
  }
  void OnCloseHst() override { Note(); }
};

// Every hook walk tells each prototype once, in its order, whatever the prototype told does to
// the registry: none skipped after one goes, none told twice, one registered meanwhile told too.
TEST_F(TopoTest, HookWalksTellEachPrototypeOnceWhileTheRegistryChanges) {
  enum Walk { PostMev, PreKev, CloseStep };
  struct Row {
    char const *name;
    Walk walk;
    int who;         // A, B, C: 0, 1, 2
    char const *go;  // unregistered by `who`, or null
    bool add;        // `who` registers "H@N"
    char const *want;
  } rows[] = {
      {"after MEV, last to first", PostMev, 0, nullptr, false, "CBA"},
      {"after MEV, C drops B", PostMev, 2, "H@B", false, "CA"},
      {"after MEV, B drops A", PostMev, 1, "H@A", false, "CB"},
      {"after MEV, C adds N", PostMev, 2, nullptr, true, "CNBA"},
      {"before KEV, first to last", PreKev, 0, nullptr, false, "ABC"},
      {"before KEV, A drops itself", PreKev, 0, "H@A", false, "ABC"},
      {"before KEV, B drops A", PreKev, 1, "H@A", false, "ABC"},
      {"before KEV, A adds N", PreKev, 0, nullptr, true, "ABCN"},
      {"step close, A drops itself", CloseStep, 0, "H@A", false, "ABC"},
      {"step close, B drops A", CloseStep, 1, "H@A", false, "ABC"},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.name);
    brWorld::Cleanup(brCurWorld);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::vector<brVertex *> v;
    Cube(v);
    brHalf *h = v[0]->VxHf();
    w->RegAttr(brPtr<brAtData>(new brAtDouble("H@Mark")));
    h->SetAttr(Dbl("H@Mark", 1.0), 0);  // hooks run only while a shell part holds an attribute
    std::vector<NotingProto *> p;
    for (char const *n : {"H@A", "H@B", "H@C"}) {
      p.push_back(new NotingProto(n));
      w->RegAttr(brPtr<brAtData>(p.back()));
    }
    auto arm = [&] {
      if (r.go) {
        std::string go = r.go;
        p[static_cast<size_t>(r.who)]->act = [go] { brCurWorld->UnregAttr(go.c_str()); };
      } else if (r.add) {
        p[static_cast<size_t>(r.who)]->act = [] { brCurWorld->RegAttr(brPtr<brAtData>(new NotingProto("H@N"))); };
      }
    };
    brPoint at;
    at.SetPnt(brVector(0.5, 0.5, 0.5), 0.0);
    if (r.walk == CloseStep) {
      w->HstOpCell.InUse->OpenHst(m, 0, 0);
      arm();
      gTold.clear();
      w->HstOpCell.InUse->CloseHst(m, nullptr);
    } else {
      if (r.walk == PostMev) arm();
      gTold.clear();
      eu->MEV(h, &at, nullptr);
      brHalf *spoke = h->PrevHf();
      if (r.walk == PreKev) {
        arm();
        gTold.clear();
        eu->KEV(spoke, nullptr, nullptr);
      }
    }
    EXPECT_EQ(gTold, r.want);
    for (char const *n : {"H@A", "H@B", "H@C", "H@N"}) w->UnregAttr(n);
  }
}

}  // namespace
