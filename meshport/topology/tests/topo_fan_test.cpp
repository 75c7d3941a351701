// Vertices where two fans meet (two cubes touching at a corner, as sewing leaves them): joining
// such a vertex into another takes every half-edge of both fans along, and the join undoes and
// redoes exactly; operators that would strand the other fan or never meet it refuse before
// changing anything.
#include <algorithm>

#include "brHistory.h"
#include "topo_fixture.h"

namespace {

class FanTest : public TopoTest {
protected:
  // Two unit cubes in one shell, the second one beside the first (its corner 0 at the first
  // one's corner 1).
  void TwoCubes(std::vector<brVertex *> &a, std::vector<brVertex *> &b) {
    brShell *sa = Cube(a);
    brShell *sb = Cube(b, 1.0);
    if (brSfSet *ss = sb->ShlSs()) {
      bas->DSS(ss);
      bas->DTYSS(ss);
      bas->MRKSS(ss);
      bas->KSS(ss);
    }
    bas->MRKSHL(sb);
    bas->MRKFC(sb->TopFc(), 0);
    bas->MRGSHL(sa, sb->TopFc());
  }
  // w's half-edges start at u from now on and w goes: u becomes a vertex of two fans.
  void Pinch(brVertex *u, brVertex *w) {
    for (brHalf *h : StartingAt(w)) brTpBuild::SetHfVx(h, u);
    brPoint *p = w->VxPt();
    bas->DPT3(p);
    bas->DelPt(p);
    brTpBuild::SetVxHf(w, nullptr);
    brTpBuild::Unregister(m, w);
    delete w;
  }
  static std::vector<brHalf *> StartingAt(brVertex *v) {
    std::vector<brHalf *> out;
    for (brFace *f = v->VxShl()->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *h0 = l->LpHf(), *h = h0;
        do {
          if (h->HfVx() == v) out.push_back(h);
          h = h->NextHf();
        } while (h != h0);
      }
    return out;
  }
  // A half-edge at v outside the fan of v's designated one.
  static brHalf *InOtherFan(brVertex *v) {
    std::vector<brHalf *> own = brBasic0::FanOf(v->VxHf());
    for (brHalf *h : StartingAt(v))
      if (std::find(own.begin(), own.end(), h) == own.end()) return h;
    return nullptr;
  }
  // One closed step of the model's history per call.
  void Step(std::function<void()> const &op) {
    hop->OpenHst(m, 0, 1);
    op();
    hop->CloseHst(m, nullptr);
  }
  brHstOp *hop = nullptr;
};

TEST_F(FanTest, JoiningAVertexOfTwoFansMovesBothAndUndoesExactly) {
  std::vector<brVertex *> a, b;
  TwoCubes(a, b);
  brVertex *u = a[1];
  Pinch(u, b[0]);
  ASSERT_EQ(Invariants(), "");
  ASSERT_EQ(u->VxHfNum(), 6);
  ASSERT_EQ(brBasic0::FanOf(u->VxHf()).size(), 3u);
  bas->NewLcHst(m);
  hop = w->HstOpCell.InUse;
  std::string pinched = State(m);
  // The corner is split off the first cube's fan, then joined into the vertex split off: the
  // corner goes, and the half-edges of both of its fans must follow.
  brHalf *h1 = u->VxHf(), *h2 = h1->MateHf()->NextHf();
  Step([&] { eu->SVME(h1, h2); });
  brHalf *hA = h1->PrevHf(), *hB = h2->PrevHf();
  brVertex *nv = hB->HfVx();
  ASSERT_EQ(hA->HfVx(), u);
  std::string split = State(m);
  int uId = u->ElID();
  Step([&] { eu->JVKE(hA, hB); });
  EXPECT_EQ(m->FindElem(uId, EL_VERTEX), nullptr);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(nv->VxHfNum(), 6);
  EXPECT_EQ(StartingAt(nv).size(), 6u);
  EXPECT_EQ(m->Check(), 0);
  std::string joined = State(m);

  hop->UndoHst(m);
  EXPECT_EQ(State(m), split);
  EXPECT_EQ(Invariants(), "");
  hop->UndoHst(m);
  EXPECT_EQ(State(m), pinched);
  EXPECT_EQ(Invariants(), "");
  hop->RedoHst(m);
  EXPECT_EQ(State(m), split);
  hop->RedoHst(m);
  EXPECT_EQ(State(m), joined);
  EXPECT_EQ(Invariants(), "");
}

// A strut's tip that is also a corner of the other cube: killing the strut with its tip would
// strand the cube's fan, and a split from the strut to a half-edge of the cube's fan would turn
// around the tip for ever. Both refuse and leave the model as it was.
TEST_F(FanTest, OperatorsThatWouldStrandOrMissTheOtherFanRefuse) {
  std::vector<brVertex *> a, b;
  TwoCubes(a, b);
  brPoint corner = P(1, 0, 0);
  brHalf *h = Hf(a[2], a[3]);
  eu->MEV(h, &corner, nullptr);
  brHalf *tip = h->PrevHf();
  brVertex *t = tip->HfVx();
  Pinch(t, b[0]);
  ASSERT_EQ(Invariants(), "");
  ASSERT_EQ(t->VxHfNum(), 4);
  std::string before = State(m);
  EXPECT_THROW(eu->KEV(tip, nullptr, nullptr), brErrInvEuler);
  EXPECT_EQ(State(m), before);
  ASSERT_EQ(tip->MateHf()->NextHf(), tip);
  EXPECT_EQ(eu->KillEdge(tip->MateHf(), tip, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(State(m), before);
  brHalf *other = InOtherFan(t);
  ASSERT_NE(other, nullptr);
  EXPECT_THROW(eu->SVME(t->VxHf(), other), brError);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(t->VxHfNum(), 4);
}

// The two cubes touch at one vertex only, yet they are one connected part of the shell: the
// flood that marks a part (and decides whether a shell falls apart) reaches the second cube
// through the shared corner, and clears it again the same way.
TEST_F(FanTest, APartReachesAcrossTheSharedCorner) {
  std::vector<brVertex *> a, b;
  TwoCubes(a, b);
  Pinch(a[1], b[0]);
  brShell *s = a[1]->VxShl();
  brFace *start = Hf(a[2], a[3])->HfLp()->LpFc();
  auto flagged = [&] {
    int n = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) n += f->TstWork(1u) ? 1 : 0;
    return n;
  };
  bas->SetFcFlag(start, 1);
  EXPECT_EQ(flagged(), 12);
  bas->SetFcFlag(start, 0);
  EXPECT_EQ(flagged(), 0);
}

}  // namespace
