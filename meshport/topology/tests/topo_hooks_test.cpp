// The attribute hooks of the geometry, group and layer operators: two registered prototypes
// record every hook they receive; Pre hooks come in registration order before the change, Post
// hooks and the hooks of creating operators in reverse order after it, each with the operator's
// arguments (a releasing operator's last one the member it returns).
#include <algorithm>
#include <functional>

#include "brAtValue.h"
#include "brSfLib0.h"
#include "topo_fixture.h"

namespace {

std::vector<std::string> gCalls;

int Id(brElem const *e) { return e ? e->ElID() : 0; }

class Recorder : public brAtInt {
public:
  explicit Recorder(char const *n) : brAtInt(n), m_tag(n + 2) {}
  brAtData *Instance() const override { return new Recorder(AtName()); }

  void PreMkFcSf(brFace *f) override { Note("PreMkFcSf", {f}); }
  void PostMkFcSf(brFace *f) override { Note("PostMkFcSf", {f}); }
  void PreSetFcSfData(brFace *f) override { Note("PreSetFcSfData", {f}); }
  void PostSetFcSfData(brFace *f) override { Note("PostSetFcSfData", {f}); }
  void PreChgSfData(brFace *f) override { Note("PreChgSfData", {f}); }
  void PostChgSfData(brFace *f) override { Note("PostChgSfData", {f}); }
  void PreChgCvData2(brEdge *e) override { Note("PreChgCvData2", {e}); }
  void PostChgCvData2(brEdge *e) override { Note("PostChgCvData2", {e}); }
  void PreChgPtData(brVertex *v) override { Note("PreChgPtData", {v}); }
  void PostChgPtData(brVertex *v) override { Note("PostChgPtData", {v}); }
  void OnGENGRP(brGroup *g) override { Note("OnGENGRP", {g}); }
  void OnDELGRP(brGroup *g) override { Note("OnDELGRP", {g}); }
  void PreADDGRP(brGroup *p, brGroup *c, brGroup *n) override { Note("PreADDGRP", {p, c, n}); }
  void PostADDGRP(brGroup *p, brGroup *c, brGroup *n) override { Note("PostADDGRP", {p, c, n}); }
  void PreRELGRP(brGroup *p, brGroup *c, brGroup *n) override { Note("PreRELGRP", {p, c, n}); }
  void PostRELGRP(brGroup *p, brGroup *c, brGroup *n) override { Note("PostRELGRP", {p, c, n}); }
  void PreADDSHL(brGroup *g, brShell *s, brShell *n) override { Note("PreADDSHL", {g, s, n}); }
  void PostADDSHL(brGroup *g, brShell *s, brShell *n) override { Note("PostADDSHL", {g, s, n}); }
  void PreRELSHL(brGroup *g, brShell *s, brShell *n) override { Note("PreRELSHL", {g, s, n}); }
  void PostRELSHL(brGroup *g, brShell *s, brShell *n) override { Note("PostRELSHL", {g, s, n}); }
  void PreTRSGRP(brGroup *g, brMatrix const &) override { Note("PreTRSGRP", {g}); }
  void PostTRSGRP(brGroup *g, brMatrix const &) override { Note("PostTRSGRP", {g}); }
  void PreCHGGRP(brGroup *g, int t) override { Note("PreCHGGRP", {g}, t); }
  void PostCHGGRP(brGroup *g, int t) override { Note("PostCHGGRP", {g}, t); }
  void OnGENLYR(brLayer *l) override { Note("OnGENLYR", {l}); }
  void OnDELLYR(brLayer *l) override { Note("OnDELLYR", {l}); }
  void PreADDLYR(brLayer *p, brLayer *c, brLayer *n) override { Note("PreADDLYR", {p, c, n}); }
  void PostADDLYR(brLayer *p, brLayer *c, brLayer *n) override { Note("PostADDLYR", {p, c, n}); }
  void PreRELLYR(brLayer *p, brLayer *c, brLayer *n) override { Note("PreRELLYR", {p, c, n}); }
  void PostRELLYR(brLayer *p, brLayer *c, brLayer *n) override { Note("PostRELLYR", {p, c, n}); }
  void PreADDLGRP(brLayer *l, brGroup *g, brGroup *n) override { Note("PreADDLGRP", {l, g, n}); }
  void PostADDLGRP(brLayer *l, brGroup *g, brGroup *n) override { Note("PostADDLGRP", {l, g, n}); }
  void PreRELLGRP(brLayer *l, brGroup *g, brGroup *n) override { Note("PreRELLGRP", {l, g, n}); }
  void PostRELLGRP(brLayer *l, brGroup *g, brGroup *n) override { Note("PostRELLGRP", {l, g, n}); }
  void PreADDLSHL(brLayer *l, brShell *s, brShell *n) override { Note("PreADDLSHL", {l, s, n}); }
  void PostADDLSHL(brLayer *l, brShell *s, brShell *n) override { Note("PostADDLSHL", {l, s, n}); }
  void PreRELLSHL(brLayer *l, brShell *s, brShell *n) override { Note("PreRELLSHL", {l, s, n}); }
  void PostRELLSHL(brLayer *l, brShell *s, brShell *n) override { Note("PostRELLSHL", {l, s, n}); }

private:
  // "A PreADDGRP 3,4,0": the prototype, the hook and the arguments' numbers.
  void Note(char const *hook, std::initializer_list<brElem const *> args, int extra = -1) {
    std::string s = m_tag + " " + hook + " ";
    bool first = true;
    for (brElem const *e : args) {
      s += (first ? "" : ",") + std::to_string(Id(e));
      first = false;
    }
    if (extra >= 0) s += "," + std::to_string(extra);
    gCalls.push_back(s);
  }
  std::string m_tag;
};

// The hooks of one operator on prototypes A and B: the Pre hook in registration order, then
// the Post hook in reverse order, with the same arguments.
std::vector<std::string> PrePost(std::string const &op, std::string const &args) {
  return {"A Pre" + op + " " + args, "B Pre" + op + " " + args, "B Post" + op + " " + args,
          "A Post" + op + " " + args};
}

class HookTest : public TopoTest {
protected:
  void SetUp() override {
    TopoTest::SetUp();
    gCalls.clear();
    w->RegAttr(brPtr<brAtData>(new Recorder("S@A")));
    w->RegAttr(brPtr<brAtData>(new Recorder("S@B")));
  }
  void TearDown() override {
    gCalls.clear();
    TopoTest::TearDown();
  }
};

TEST_F(HookTest, OperatorsCallTheirHooksInOrderWithTheirArguments) {
  std::vector<brVertex *> v;
  brShell *s1 = Cube(v);
  std::vector<brVertex *> u;
  brShell *s2 = Cube(u, 3.0);
  brFace *f = v[0]->VxHf()->HfLp()->LpFc();
  brEdge *e = Hf(v[0], v[1]) ? Hf(v[0], v[1])->HfEd() : nullptr;
  ASSERT_NE(e, nullptr);
  brGroup *g1 = eu->GENGRP(), *g2 = eu->GENGRP(), *g3 = eu->GENGRP();
  brLayer *l1 = eu->GENLYR(), *l2 = eu->GENLYR(), *l3 = eu->GENLYR();
  brGroup *g4 = nullptr;
  brLayer *l4 = nullptr;
  std::string sF = std::to_string(f->ElID()), sE = std::to_string(e->ElID());
  std::string sV = std::to_string(v[0]->ElID());
  auto n = [](brElem const *x) { return std::to_string(Id(x)); };
  brEuler1 level1;
  brPoint moved;
  moved.SetPnt(brVector(-0.5, 0, 0), m->MdlTol());
  brMatrix shift;
  shift.Move(brVector(1, 2, 3));

  struct Case {
    char const *name;
    std::function<void()> run;
    std::vector<std::string> want;
  };
  std::vector<Case> cases = {
      {"MkFcSf", [&] { eu->MkFcSf(f, nullptr); }, PrePost("MkFcSf", sF)},
      {"ChgSfData of level 1",
       [&] {
         brSurface automatic;
         level1.ChgSfData(f, &automatic);
       },
       PrePost("ChgSfData", sF)},
      {"ChgSfData of the face's own surface", [&] { level1.ChgSfData(f, f->FcSf()); }, {}},
      {"SetFcSfData", [&] { eu->SetFcSfData(f); }, PrePost("SetFcSfData", sF)},
      {"ChgCvData",
       [&] {
         brCurve automatic;
         eu->ChgCvData(e, &automatic);
       },
       PrePost("ChgCvData2", sE)},
      {"ChgCvData of the edge's own curve", [&] { eu->ChgCvData(e, e->EdCv()); }, {}},
      {"ChgPtData", [&] { eu->ChgPtData(v[0], &moved); }, PrePost("ChgPtData", sV)},
      {"GENGRP", [&] { g4 = eu->GENGRP(); }, {}},  // the new group's number is known after
      {"ADDGRP", [&] { eu->ADDGRP(g1, g2, nullptr); }, PrePost("ADDGRP", n(g1) + "," + n(g2) + ",0")},
      {"ADDGRP before a neighbour",
       [&] { eu->ADDGRP(g1, g3, g2); },
       PrePost("ADDGRP", n(g1) + "," + n(g3) + "," + n(g2))},
      {"RELGRP", [&] { eu->RELGRP(g1, g3); }, PrePost("RELGRP", n(g1) + "," + n(g3) + "," + n(g2))},
      {"ADDSHL", [&] { eu->ADDSHL(g1, s1, nullptr); }, PrePost("ADDSHL", n(g1) + "," + n(s1) + ",0")},
      {"ADDSHL before a neighbour",
       [&] { eu->ADDSHL(g1, s2, s1); },
       PrePost("ADDSHL", n(g1) + "," + n(s2) + "," + n(s1))},
      {"RELSHL", [&] { eu->RELSHL(g1, s2); }, PrePost("RELSHL", n(g1) + "," + n(s2) + "," + n(s1))},
      {"TRSGRP", [&] { eu->TRSGRP(g1, shift); }, PrePost("TRSGRP", n(g1))},
      {"CHGGRP", [&] { eu->CHGGRP(g1, 5); }, PrePost("CHGGRP", n(g1) + ",5")},
      {"ADDLYR", [&] { eu->ADDLYR(l1, l2, nullptr); }, PrePost("ADDLYR", n(l1) + "," + n(l2) + ",0")},
      {"ADDLYR before a neighbour",
       [&] { eu->ADDLYR(l1, l3, l2); },
       PrePost("ADDLYR", n(l1) + "," + n(l3) + "," + n(l2))},
      {"RELLYR", [&] { eu->RELLYR(l1, l3); }, PrePost("RELLYR", n(l1) + "," + n(l3) + "," + n(l2))},
      {"ADDLGRP", [&] { eu->ADDLGRP(l1, g2, nullptr); }, PrePost("ADDLGRP", n(l1) + "," + n(g2) + ",0")},
      {"ADDLGRP before a neighbour",
       [&] { eu->ADDLGRP(l1, g3, g2); },
       PrePost("ADDLGRP", n(l1) + "," + n(g3) + "," + n(g2))},
      {"RELLGRP", [&] { eu->RELLGRP(l1, g3); }, PrePost("RELLGRP", n(l1) + "," + n(g3) + "," + n(g2))},
      {"ADDLSHL", [&] { eu->ADDLSHL(l1, s1, nullptr); }, PrePost("ADDLSHL", n(l1) + "," + n(s1) + ",0")},
      {"ADDLSHL before a neighbour",
       [&] { eu->ADDLSHL(l1, s2, s1); },
       PrePost("ADDLSHL", n(l1) + "," + n(s2) + "," + n(s1))},
      {"RELLSHL", [&] { eu->RELLSHL(l1, s2); }, PrePost("RELLSHL", n(l1) + "," + n(s2) + "," + n(s1))},
      // The last member released: no neighbour to return.
      {"RELGRP of the last child", [&] { eu->RELGRP(g1, g2); }, PrePost("RELGRP", n(g1) + "," + n(g2) + ",0")},
      {"GENLYR", [&] { l4 = eu->GENLYR(); }, {}},
      // A refused operator calls no hook.
      {"ADDGRP refused (already a parent)",
       [&] {
         eu->ADDGRP(g1, g2, nullptr);
         gCalls.clear();
         EXPECT_THROW(eu->ADDGRP(g1, g2, nullptr), brErrInvEuler);
       },
       {}},
      {"ADDLSHL refused (already a member)", [&] { EXPECT_THROW(eu->ADDLSHL(l1, s1, nullptr), brErrInvEuler); }, {}},
      {"DELGRP", [&] { eu->DELGRP(g4); }, {}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    gCalls.clear();
    int deleted = Id(g4);
    c.run();
    std::vector<std::string> want = c.want;
    if (std::string(c.name) == "GENGRP") {
      ASSERT_NE(g4, nullptr);
      want = {"B OnGENGRP " + n(g4), "A OnGENGRP " + n(g4)};
    } else if (std::string(c.name) == "GENLYR") {
      ASSERT_NE(l4, nullptr);
      want = {"B OnGENLYR " + n(l4), "A OnGENLYR " + n(l4)};
    } else if (std::string(c.name) == "DELGRP") {
      want = {"A OnDELGRP " + std::to_string(deleted), "B OnDELGRP " + std::to_string(deleted)};
    }
    EXPECT_EQ(gCalls, want);
  }
  EXPECT_EQ(Invariants(), "");
}

// A face whose outer loop is one of its holes when it gets its surface: the loop of greatest
// area becomes the outer loop again.
TEST_F(HookTest, NewSurfaceMakesTheLargestLoopOuter) {
  std::vector<brVertex *> v;
  brFace *f = HoledFace(v);
  brLoop *big = f->OutLp(), *hole = nullptr;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp())
    if (l != big) hole = l;
  ASSERT_NE(hole, nullptr);
  eu->RINGMV(big, hole);
  ASSERT_EQ(f->OutLp(), hole);
  eu->MkFcSf(f, nullptr);
  EXPECT_EQ(f->OutLp(), big);
  EXPECT_NE(f->FcSf(), nullptr);
  EXPECT_EQ(Invariants(), "");
}

// Loops the 3-D areas misjudge: on a surface curled like a C whose ends nearly meet, a hole
// near the curl's start encloses more area in 3-D than the outer loop and runs along it. In
// the surface's parameters the outer loop is the largest and the hole runs against it: the
// outer loop stays outer. A second loop that runs along the outer one in the parameters too
// is refused, after the surface has been attached.
TEST_F(HookTest, LoopsAlongTheOuterOneAreJudgedInTheSurfacesParameters) {
  brVector const ctl[4] = {brVector(1, -0.1, 0), brVector(-1.5, -2, 0), brVector(-1.5, 2, 0), brVector(1, 0.1, 0)};
  brVector net[16];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) net[r * 4 + c] = ctl[c] + brVector(0, 0, 2.0 * r / 3.0);
  double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  brSurface curl = brSfLib0::InUse().CompoIdx(4, 4, knots, knots, net, 0.0);
  auto at = [&](double u, double v) {
    brVector p;
    curl.Eval(u, v, &p, nullptr, nullptr, nullptr);
    return p;
  };
  // The border of the parameter square, finely sampled along the curl (counter-clockwise in
  // the parameters), and an inner ring from u0: listed counter-clockwise, so that the loop it
  // leaves in the face runs clockwise (a hole), unless along.
  std::vector<brVector> ring;
  for (int i = 0; i <= 16; i++) ring.push_back(at(i / 16.0, 0));
  for (int i = 16; i >= 0; i--) ring.push_back(at(i / 16.0, 1));
  auto inner = [&](double u0, bool along) {
    std::vector<brVector> h{at(u0, 0.1), at(u0, 0.9)};
    for (int i = 1; i <= 4; i++) h.push_back(at(u0 + 0.025 * i, 0.9));
    for (int i = 4; i >= 1; i--) h.push_back(at(u0 + 0.025 * i, 0.1));
    if (!along) std::reverse(h.begin(), h.end());
    return h;
  };
  // Near u = 0 the curl runs back against its chord, so a hole there runs along the outer loop
  // in 3-D; near u = 0.5 a counter-clockwise loop runs along it in both.
  struct Case {
    char const *what;
    double u0;
    bool along;
  } const cases[] = {{"a hole larger in 3-D", 0.02, false}, {"a second loop along the outer one", 0.45, true}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<brVertex *> v;
    brFace *f = FaceWithHoles(ring, {inner(c.u0, c.along)}, v);
    brLoop *outer = LoopWith(v[0], v[1]), *in = nullptr;
    ASSERT_EQ(f->OutLp(), outer);
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      if (l != outer) in = l;
    ASSERT_NE(in, nullptr);
    brVector no, ni;
    double ao = 0.0, ai = 0.0;
    outer->LpNrm(no, &ao, nullptr);
    in->LpNrm(ni, &ai, nullptr);
    ASSERT_GT(no * ni, 0.0) << "the inner loop must run along the outer one in 3-D";
    if (!c.along) {
      ASSERT_GT(ai, ao) << "the hole must enclose more area in 3-D";
    }
    // The refusal comes after the attachment and after the outer loop has been chosen.
    if (c.along)
      EXPECT_THROW(eu->AttachFcSf(f, &curl), brErrInvEuler);
    else
      eu->AttachFcSf(f, &curl);
    EXPECT_NE(f->FcSf(), nullptr);
    EXPECT_EQ(f->OutLp(), outer);
  }
}

}  // namespace
