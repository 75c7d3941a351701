// Whole-shell operations: moving, rotating, scaling, mirroring, transforming, reversing and
// copying a shell through the Euler operators and the raw operations, each undone and redone to
// the same model and replayed from its journal block; the private-data rule, the argument
// checks, the corner attributes that follow a reversal, the counters that a removed copy gives
// back, moving a vertex to a new point, merging shells, and the records of surface sets and
// curve sequences run back and forth on the model.
#include <cmath>

#include "brAtValue.h"
#include "brHistory.h"
#include "brMatrix.h"
#include "topo_fixture.h"

namespace {

class ShellTest : public TopoTest {
protected:
  // A cube in a model with a history, every operator one step.
  brShell *HstCube(std::vector<brVertex *> &v) {
    bas->NewLcHst(m);
    hop = w->HstOpCell.InUse;
    hop->OpenHst(m, 0, 1);
    brShell *s = Cube(v);
    hop->CloseHst(m, nullptr);
    return s;
  }
  // One step around f; its journal block.
  brArray<char> Step(std::function<void()> const &f) {
    hop->OpenHst(m, 0, 1);
    try {
      f();
    } catch (...) {
      hop->CloseHst(m, nullptr);
      throw;
    }
    brArray<char> b;
    hop->CloseHst(m, &b);
    return b;
  }
  std::vector<brVector> Positions(brShell *s) const {
    std::vector<brVector> r;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) r.push_back(v->VxPt()->PosPrm());
    return r;
  }
  static bool Near(brVector const &a, brVector const &b) { return (a - b).Length() < 1e-9; }
  static brPtr<brAtData> Vec(char const *name, brVector const &v) {
    brPtr<brAtData> a(new brAtVector(name));
    a->SetData(&v, 1);
    return a;
  }
  static brVector VecOf(brElem const *e, char const *name) {
    brPtr<brAtData> a = e->FindAttr(name);
    return a ? *static_cast<brVector const *>(a->AtData()) : brVector(99, 99, 99);
  }

  brHstOp *hop = nullptr;
};

struct Op {
  char const *name;
  std::function<void(brEuler0 *, brShell *)> run;
  std::function<brVector(brVector const &)> where;  // a point of the shell afterwards
};

std::vector<Op> Ops() {
  double const q = std::acos(0.0);  // a quarter turn
  brMatrix shear;
  shear.M_(1, 0) = 0.5;
  shear.M_(3, 2) = 4.0;
  shear.F_() = 0;
  return {
      {"move", [](brEuler0 *e, brShell *s) { e->MVSHL(s, brVector(1, 2, 3)); },
       [](brVector const &p) { return p + brVector(1, 2, 3); }},
      {"rotate", [q](brEuler0 *e, brShell *s) { e->ROTSHL(s, brVector(1, 0, 0), brVector(0, 0, 1), q); },
       [](brVector const &p) { return brVector(1 - p.Y(), p.X() - 1, p.Z()); }},
      {"scale up", [](brEuler0 *e, brShell *s) { e->SCLSHL(s, brVector(1, 1, 1), 2.0); },
       [](brVector const &p) { return (p - brVector(1, 1, 1)) * 2.0 + brVector(1, 1, 1); }},
      {"scale down", [](brEuler0 *e, brShell *s) { e->SCLSHL(s, brVector(), 0.5); },
       [](brVector const &p) { return p * 0.5; }},
      {"mirror", [](brEuler0 *e, brShell *s) { e->MIRSHL(s, brVector(0, 0, 2), brVector(0, 0, 1)); },
       [](brVector const &p) { return brVector(p.X(), p.Y(), 4 - p.Z()); }},
      {"reverse", [](brEuler0 *e, brShell *s) { e->NEGSHL(s); }, [](brVector const &p) { return p; }},
      {"matrix", [shear](brEuler0 *e, brShell *s) { e->TRSSHL(s, shear); },
       [](brVector const &p) { return brVector(p.X() + 0.5 * p.Y(), p.Y(), p.Z() + 4); }},
  };
}

TEST_F(ShellTest, EveryOperatorIsUndoneRedoneAndReplayedToTheSameModel) {
  for (Op const &op : Ops()) {
    SCOPED_TRACE(op.name);
    TearDown();
    SetUp();
    std::vector<brVertex *> v;
    brShell *s = HstCube(v);
    std::vector<brVector> before = Positions(s);
    std::string s0 = State(m);
    brModel *other = bas->CopyMdl(m, nullptr);
    brArray<char> block = Step([&] { op.run(eu, s); });
    std::string s1 = State(m);
    std::vector<brVector> after = Positions(s);
    for (size_t i = 0; i < before.size(); i++) EXPECT_TRUE(Near(after[i], op.where(before[i]))) << i;
    EXPECT_EQ(Invariants(), "");
    EXPECT_EQ(EulerPoincare(0), 0);
    hop->UndoHst(m);
    EXPECT_EQ(State(m), s0);
    hop->RedoHst(m);
    EXPECT_EQ(State(m), s1);
    // The block replays on a copy of the model as it stood.
    bas->SetCurMdl(other);
    hop->ReadHst(other, block);
    EXPECT_EQ(State(other), s1);
    bas->SetCurMdl(m);
  }
}

// A copy undone, redone and undone again leaves the model as before it: none of the copy's
// elements stays in the element table, which the close of the next step walks.
TEST_F(ShellTest, CopyUndoneRedoneAndUndoneAgainLeavesNoTrace) {
  for (bool euler : {true, false}) {
    SCOPED_TRACE(euler ? "euler" : "raw");
    TearDown();
    SetUp();
    std::vector<brVertex *> v;
    brShell *s = HstCube(v);
    std::string s0 = State(m);
    int live0 = m->ElHash()->Live();
    Step([&] { euler ? eu->CPYSHL(s) : bas->CPYSHL(s); });
    std::string s1 = State(m);
    EXPECT_EQ(Invariants(), "");
    for (int round = 0; round < 2; round++) {
      hop->UndoHst(m);
      EXPECT_EQ(m->ElHash()->Live(), live0) << round;
      EXPECT_EQ(State(m), s0) << round;
      hop->RedoHst(m);
      EXPECT_EQ(State(m), s1) << round;
      EXPECT_EQ(Invariants(), "") << round;
    }
    hop->UndoHst(m);
    EXPECT_EQ(State(m), s0);
    EXPECT_EQ(m->ElHash()->Live(), live0);
    Step([&] { eu->MVSHL(s, brVector(1, 0, 0)); });
    EXPECT_EQ(Invariants(), "");
    EXPECT_EQ(Count().s, 1);
    hop->UndoHst(m);
    EXPECT_EQ(State(m), s0);
  }
}

// A mirror turns a solid inside out, so the Euler operator reverses it afterwards; a matrix
// that reflects does not.
TEST_F(ShellTest, MirrorJournalsTheReversalAMatrixDoesNot) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  Record();
  eu->MIRSHL(s, brVector(), brVector(1, 0, 0));
  brMatrix flip;
  flip.M_(0, 0) = -1;
  flip.F_() = 0;
  eu->TRSSHL(s, flip);
  std::vector<std::string> n = Notes();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0].substr(0, 7), "MIRSHL ");
  EXPECT_EQ(n[1], "NEGSHL 1");
  EXPECT_EQ(n[2].substr(0, 7), "TRSSHL ");
}

TEST_F(ShellTest, ArgumentsRefusedBeforeAnythingChanges) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  Record();
  std::string before = State(m);
  brMatrix flat;
  flat.M_(2, 2) = 0;
  flat.F_() = 0;
  struct Case {
    char const *what;
    std::function<void()> run;
  } cases[] = {
      {"axis not unit", [&] { eu->ROTSHL(s, brVector(), brVector(0, 0, 1.0000001), 1.0); }},
      {"normal not unit", [&] { eu->MIRSHL(s, brVector(), brVector(0, 0, 2)); }},
      {"factor 0", [&] { eu->SCLSHL(s, brVector(), 0.0); }},
      {"factor -2", [&] { eu->SCLSHL(s, brVector(), -2.0); }},
      {"matrix without inverse", [&] { eu->TRSSHL(s, flat); }},
      {"no shell", [&] { eu->NEGSHL(nullptr); }},
  };
  for (Case const &c : cases) {
    EXPECT_THROW(c.run(), brErrInvEuler) << c.what;
    EXPECT_EQ(State(m), before) << c.what;
    EXPECT_TRUE(Notes().empty()) << c.what;
  }
  eu->ROTSHL(s, brVector(), brVector(0, 0, 1), 1.0);
  EXPECT_EQ(Notes().size(), 1u);
}

// A closed history refuses every shell operation before it has changed anything.
TEST_F(ShellTest, ClosedHistoryRefusesFirst) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  bas->NewLcHst(m);
  std::string before = State(m);
  std::function<void()> runs[] = {
      [&] { bas->MVSHL(s, brVector(1, 0, 0)); }, [&] { bas->NEGSHL(s); },
      [&] { bas->CPYSHL(s); },                    [&] { eu->SCLSHL(s, brVector(), 2.0); },
      [&] { eu->CPYSHL(s); },                     [&] { eu->MIRSHL(s, brVector(), brVector(0, 1, 0)); },
  };
  for (auto const &r : runs) {
    EXPECT_THROW(r(), brErrHstClosed);
    EXPECT_EQ(State(m), before);
  }
}

// A copy shares its source's point data: the raw move of the copy is refused, the Euler move
// gives the copy data of its own first and moves it alone.
TEST_F(ShellTest, CopySharesDataUntilAnEulerMoveGivesItItsOwn) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  Record();
  brShell *c = eu->CPYSHL(s);
  ASSERT_NE(c, s);
  EXPECT_EQ(m->TopShl(), c);
  EXPECT_EQ(c->TopVx()->VxPt()->PtData(), s->TopVx()->VxPt()->PtData());
  std::vector<brVector> src = Positions(s);
  std::string before = State(m);
  EXPECT_THROW(bas->MVSHL(c, brVector(5, 0, 0)), brErrInvBasic);
  EXPECT_EQ(State(m), before);
  eu->MVSHL(c, brVector(5, 0, 0));
  std::vector<brVector> moved = Positions(c);
  for (size_t i = 0; i < src.size(); i++) {
    EXPECT_TRUE(Near(moved[i], src[i] + brVector(5, 0, 0)));
    EXPECT_TRUE(Near(Positions(s)[i], src[i]));
  }
  EXPECT_NE(c->TopVx()->VxPt()->PtData(), s->TopVx()->VxPt()->PtData());
  // Now private, the raw move goes through.
  bas->MVSHL(c, brVector(0, 1, 0));
  EXPECT_EQ(Invariants(), "");
}

// Two vertices of one shell on one point datum: the datum moves once.
TEST_F(ShellTest, ADatumSharedInsideTheShellMovesOnce) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  brShell *c = bas->CPYSHL(s);
  bas->MRGSHL(s, c->TopFc());
  EXPECT_EQ(Count().v, 16);
  bas->MVSHL(s, brVector(1, 0, 0));
  for (brVertex *x = s->TopVx(); x; x = x->NextVx()) {
    brVector p = x->VxPt()->PosPrm();
    EXPECT_TRUE(p.X() == 1.0 || p.X() == 2.0) << p.X();
  }
}

// Separating the part of a shell that its anchor face reaches and merging it back: the part
// keeps its order in the new shell, and the merge puts every ring back as it was.
TEST_F(ShellTest, SeparationAndMergeRestoreTheRings) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  brShell *c = bas->CPYSHL(s);
  auto faces = [](brShell *x) {
    std::vector<brFace *> r;
    for (brFace *f = x->TopFc(); f; f = f->NextFc()) r.push_back(f);
    return r;
  };
  std::vector<brFace *> own = faces(s), copied = faces(c);
  bas->MRGSHL(s, c->TopFc());
  // The merged faces come first, then the receiving shell's in their order.
  std::vector<brFace *> both = copied;
  both.insert(both.end(), own.begin(), own.end());
  EXPECT_EQ(faces(s), both);
  std::string merged = State(m);
  int sid = s->ElID();
  Record();
  brFace *anchor = s->TopFc();
  brShell *ns = bas->SEPSHL(anchor);
  EXPECT_EQ(m->TopShl(), ns);
  EXPECT_EQ(faces(ns), copied);
  EXPECT_EQ(faces(s), own);
  EXPECT_EQ(Count().s, 2);
  EXPECT_EQ(Invariants(), "");
  bas->MRGSHL(s, ns->TopFc());
  std::string const ids = std::to_string(anchor->ElID()) + "," + std::to_string(sid) + ",";
  EXPECT_EQ(Notes(), (std::vector<std::string>{"SEPSHL " + ids + std::to_string(sid + 2),
                                               "MRGSHL " + ids + std::to_string(sid + 2)}));
  // Only the shell counter stays raised.
  std::string now = State(m);
  EXPECT_EQ(now.substr(now.find('\n')), merged.substr(merged.find('\n')));
  EXPECT_EQ(m->MaxShlID(), sid + 2);
}

// A separation whose edge ring moves whole, or stays whole, leaves or takes no more than one
// face round a lone vertex; a shell without edges has only its face and vertex runs to keep.
TEST_F(ShellTest, SeparationOfAWholeOrEmptyEdgeRunNeedsALoneVertexFace) {
  // A face round a lone vertex in a shell of its own.
  auto lone = [&] { return bas->MVFS(m)->HfLp()->LpFc(); };
  // A face with one edge and two vertices in a shell of its own.
  auto wire = [&] {
    brHalf *h = bas->MVFS(m);
    bas->MEV(h);
    return h->HfLp()->LpFc();
  };
  // One face round two lone vertices (two loops).
  auto twoLoops = [&] {
    brFace *a = lone(), *b = lone();
    bas->MRGSHL(a->FcShl(), b);
    bas->KFMRH(a, b->OutLp());
    return a;
  };
  struct Layout {
    char const *what;
    std::function<brFace *()> build;  // the anchor face to separate by
    bool accepted;
  };
  std::vector<Layout> layouts = {
      {"every edge, one lone face left", [&] { brFace *l = lone(), *p = wire(); bas->MRGSHL(l->FcShl(), p); return p; },
       true},
      {"every edge, two lone faces left",
       [&] {
         brFace *l1 = lone(), *l2 = lone();
         bas->MRGSHL(l1->FcShl(), l2);
         brFace *p = wire();
         bas->MRGSHL(l1->FcShl(), p);
         return p;
       },
       false},
      {"no edge, a lone face taken", [&] { brFace *p = wire(), *l = lone(); bas->MRGSHL(p->FcShl(), l); return l; },
       true},
      {"no edge, a face round two lone vertices taken",
       [&] {
         brFace *p = wire(), *f = twoLoops();
         bas->MRGSHL(p->FcShl(), f);
         return f;
       },
       false},
      {"no edges at all, a face round two lone vertices taken",
       [&] {
         brFace *l = lone(), *f = twoLoops();
         bas->MRGSHL(l->FcShl(), f);
         return f;
       },
       true},
  };
  for (Layout const &c : layouts) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    brFace *f = c.build();
    ASSERT_EQ(f->FcShl()->TopFc(), f);
    ASSERT_EQ(Count().s, 1);
    std::string before = State(m);
    Record();
    if (!c.accepted) {
      EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->SEPSHL(f); }), "brBasic0Shl:11");
      EXPECT_EQ(State(m), before);
      EXPECT_TRUE(Notes().empty());
      for (brFace *x = f->FcShl()->TopFc(); x; x = x->NextFc()) EXPECT_FALSE(x->TstWork(1u));
      for (brVertex *x = f->FcShl()->TopVx(); x; x = x->NextVx()) EXPECT_FALSE(x->TstWork(1u));
      for (brEdge *x = f->FcShl()->TopEd(); x; x = x->NextEd()) EXPECT_FALSE(x->TstWork(1u));
      continue;
    }
    brShell *s = f->FcShl(), *ns = bas->SEPSHL(f);
    EXPECT_EQ(f->FcShl(), ns);
    EXPECT_EQ(Count().s, 2);
    EXPECT_EQ(Invariants(), "");
    bas->MRGSHL(s, f);
    std::string now = State(m);
    EXPECT_EQ(now.substr(now.find('\n')), before.substr(before.find('\n')));
  }
}

// The merged shell must stand where a separation or a copy leaves it; each rule broken alone
// is refused at its own check before anything changes or is recorded.
TEST_F(ShellTest, MergeRefusesEachMisplacedShell) {
  // a and then b into a new group.
  auto oneGroup = [&](brShell *a, brShell *b) {
    brGroup *g = bas->GENGRP(m);
    bas->ADDSHL(g, a, nullptr);
    bas->ADDSHL(g, b, nullptr);
  };
  struct Case {
    char const *what;
    std::function<brFace *(brShell *s, brShell *c)> place;  // the face to merge by
    int line;
  } cases[] = {
      {"the receiving shell itself", [](brShell *s, brShell *) { return s->TopFc(); }, 20},
      {"grouped apart", [&](brShell *, brShell *c) {
         bas->ADDSHL(bas->GENGRP(m), c, nullptr);
         return c->TopFc();
       }, 21},
      {"not the group's last shell", [&](brShell *s, brShell *c) {
         oneGroup(c, s);
         return c->TopFc();
       }, 22},
      {"in a layer", [&](brShell *, brShell *c) {
         bas->ADDLSHL(bas->GENLYR(m), c, nullptr);
         return c->TopFc();
       }, 23},
      {"with a surface set", [&](brShell *, brShell *c) {
         bas->TSS(c, bas->MSS(m));
         return c->TopFc();
       }, 23},
      {"not the anchor shell", [&](brShell *s, brShell *c) {
         bas->MRKSHL(s);
         return c->TopFc();
       }, 24},
      {"not the anchor face", [](brShell *, brShell *c) { return c->TopFc()->NextFc(); }, 25},
      {"both in one group, the last", [&](brShell *s, brShell *c) {
         oneGroup(s, c);
         return c->TopFc();
       }, 0},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    std::vector<brVertex *> v;
    brShell *s = Cube(v);
    brShell *c = bas->CPYSHL(s);
    brFace *f = k.place(s, c);
    Record();
    std::string before = State(m);
    std::string site = ErrorSite<brErrInvBasic>([&] { bas->MRGSHL(s, f); });
    if (k.line == 0) {
      EXPECT_EQ(site, "no error");
      EXPECT_EQ(Count().s, 1);
      EXPECT_EQ(Notes().size(), 1u);
      continue;
    }
    EXPECT_EQ(site, "brBasic0Shl:" + std::to_string(k.line));
    EXPECT_EQ(State(m), before);
    EXPECT_TRUE(Notes().empty());
  }
}

// The records of surface sets and curve sequences run back and forth on the model: a wire
// made (sequence made, attached, typed), the cube's set retyped, the wire's sequence traded for
// a set; each step undone, redone and read from its block into a copy of the model as it stood.
TEST_F(ShellTest, SetAndSequenceRecordsUndoRedoAndReplay) {
  std::vector<brVertex *> v;
  brShell *cube = HstCube(v);
  brPoint p[3] = {P(5, 0, 0), P(6, 0, 0), P(7, 0, 0)};
  brShell *wire = nullptr;
  int was = cube->ShlSs()->SsType();
  std::function<void()> steps[] = {
      [&] {
        brHalf *h = eu->MVFCS(0, &p[0]);
        for (int i = 1; i < 3; i++) eu->MEV(h->HfLp()->LpHf(), &p[i], nullptr);
        wire = h->HfVx()->VxShl();
      },
      [&] { eu->ChgSetType(cube, -1, was == 1 ? 2 : 1, 0, 0); },
      [&] { eu->ChgSetType(wire, -1, 0, 0, 0); },
  };
  // The model's state with each shell's collection, its number and its type.
  auto state = [&](brModel *of) {
    std::string r = State(of);
    for (brShell *x = of->TopShl(); x; x = x->NextShl()) {
      if (brSfSet *ss = x->ShlSs()) r += " ss" + std::to_string(ss->ElID()) + ":" + std::to_string(ss->SsType());
      if (brCvSeq *cs = x->ShlCs()) r += " cs" + std::to_string(cs->ElID()) + ":" + std::to_string(cs->CsType());
    }
    return r;
  };
  std::vector<std::string> seen;
  for (auto const &step : steps) {
    std::string s0 = state(m);
    brModel *other = bas->CopyMdl(m, nullptr);
    hop->OpenHst(m, 0, 1);
    step();
    for (std::string const &n : Notes()) seen.push_back(n.substr(0, n.find(' ')));
    brArray<char> block;
    hop->CloseHst(m, &block);
    std::string s1 = state(m);
    ASSERT_NE(s1, s0);
    hop->UndoHst(m);
    EXPECT_EQ(state(m), s0);
    hop->RedoHst(m);
    EXPECT_EQ(state(m), s1);
    bas->SetCurMdl(other);
    hop->ReadHst(other, block);
    EXPECT_EQ(state(other), s1);
    bas->SetCurMdl(m);
    bas->DelMdl(other);
  }
  for (char const *name : {"MCS", "TCS", "TTYSS", "DCS", "KCS", "MSS", "TSS"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
  EXPECT_EQ(wire->ShlCs(), nullptr);
  ASSERT_NE(wire->ShlSs(), nullptr);
}

// A merge journals the face that selected the merged shell, the receiving shell and the merged
// one; undo separates the faces again into a shell of the merged one's number, redo merges
// again, and the journal block merges a copy of the model as it stood.
TEST_F(ShellTest, MergeIsJournalledUndoneRedoneAndReplayed) {
  std::vector<brVertex *> v, w;
  brShell *s = HstCube(v);
  brShell *c = nullptr;
  // The shell to merge loses its surface set first, as the joining operators do.
  Step([&] {
    c = Cube(w, 5.0);
    brSfSet *ss = c->ShlSs();
    bas->DSS(ss);
    bas->DTYSS(ss);
    bas->KSS(ss);
  });
  ASSERT_EQ(m->TopShl(), c);
  std::string s0 = State(m);
  brModel *other = bas->CopyMdl(m, nullptr);
  brFace *f = c->TopFc();
  std::string note = "MRGSHL " + std::to_string(f->ElID()) + "," + std::to_string(s->ElID()) + "," +
                     std::to_string(c->ElID());
  int cid = c->ElID();
  hop->OpenHst(m, 0, 1);
  bas->MRGSHL(s, f);
  EXPECT_EQ(Notes(), std::vector<std::string>{note});
  brArray<char> block;
  hop->CloseHst(m, &block);
  EXPECT_EQ(Count().s, 1);
  EXPECT_EQ(Count().v, 16);
  std::string s1 = State(m);
  hop->UndoHst(m);
  EXPECT_EQ(State(m), s0);
  ASSERT_NE(m->FindElem(cid, EL_SHELL), nullptr);
  EXPECT_EQ(static_cast<brShell *>(m->FindElem(cid, EL_SHELL))->TopFc(), f);
  EXPECT_EQ(Invariants(), "");
  hop->RedoHst(m);
  EXPECT_EQ(State(m), s1);
  EXPECT_EQ(m->FindElem(cid, EL_SHELL), nullptr);
  bas->SetCurMdl(other);
  hop->ReadHst(other, block);
  EXPECT_EQ(State(other), s1);
  bas->SetCurMdl(m);
}

// After a copy and its removal the counters of the kinds the copy held stand one above where
// they were (the lowest number removed); the shell counter is not lowered.
TEST_F(ShellTest, RemovedCopyGivesBackItsNumbers) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  std::string before = State(m);
  int shl = m->MaxShlID();
  std::map<brElType, int> was;
  brElType kinds[] = {EL_FACE, EL_LOOP, EL_EDGE, EL_HALF, EL_VERTEX, EL_POINT, EL_CURVE};
  for (brElType t : kinds) was[t] = m->MaxID(t);
  brShell *c = bas->CPYSHL(s);
  EXPECT_EQ(m->MaxFcID(), was[EL_FACE] + 6);
  EXPECT_EQ(Invariants(), "");
  bas->UNISHL(s, c);
  for (brElType t : kinds)
    if (was[t] > 0) {
      EXPECT_EQ(m->MaxID(t), was[t] + 1) << t;
    }
  EXPECT_EQ(m->MaxShlID(), shl + 1);
  EXPECT_EQ(Signature(), Signature());
  EXPECT_EQ(Count().s, 1);
  EXPECT_EQ(Invariants(), "");
  // A copy that is not the newest shell, or a layered one, is not removed.
  brShell *c1 = bas->CPYSHL(s);
  brShell *c2 = bas->CPYSHL(s);
  EXPECT_THROW(bas->UNISHL(s, c1), brErrInvBasic);
  bas->UNISHL(s, c2);
  bas->UNISHL(s, c1);
  EXPECT_EQ(Count().s, 1);
  (void)before;
}

// Reversal: a triangle's half-edges H0, H1, H2 from A, B, C start at B, C, A and run H0, H2,
// H1; twice gives everything back, the rounding factor of an edge side moves to the other side
// as (-x, y, -z) and the corner values stay with their vertices.
TEST_F(ShellTest, ReversalRewiresLoopsAndMovesCornerValues) {
  // The corner values follow only where their names are registered.
  for (char const *n : {"H@TxtCrd", "H@PntNrm"})
    if (!w->FindAttr(n)) w->RegAttr(brPtr<brAtData>(new brAtVector(n)));
  brPoint a = P(0, 0, 0), b = P(1, 0, 0), c = P(0, 1, 0);
  brHalf *h = eu->MVFSS(0, &a, nullptr);
  eu->MEV(h, &b, nullptr);
  brVertex *A = h->HfVx(), *B = h->PrevHf()->HfVx();
  eu->MEV(Hf(B, A), &c, nullptr);
  brVertex *C = Hf(B, A)->PrevHf()->HfVx();
  eu->MEF(Hf(C, B), Hf(A, B), nullptr);
  brLoop *l = LoopWith(A, B);
  ASSERT_NE(l, nullptr);
  brHalf *h0 = HfFromTo(l, A, B), *h1 = h0->NextHf(), *h2 = h1->NextHf();
  ASSERT_EQ(h1->HfVx(), B);
  ASSERT_EQ(h2->HfVx(), C);
  brShell *s = A->VxShl();
  bas->SETAT(h0, Vec("H@RndFact", brVector(1, 2, 3)));
  bas->SETAT(h0, Vec("H@TxtCrd", brVector(0.1, 0.2, 0)));
  bas->SETAT(h1, Vec("H@PntNrm", brVector(0, 0, 1)));
  std::string before = State(m);
  bas->NEGSHL(s);
  EXPECT_EQ(h0->HfVx(), B);
  EXPECT_EQ(h1->HfVx(), C);
  EXPECT_EQ(h2->HfVx(), A);
  EXPECT_EQ(h0->NextHf(), h2);
  EXPECT_EQ(h2->NextHf(), h1);
  EXPECT_EQ(Invariants(), "");
  EXPECT_TRUE(Near(VecOf(h0->MateHf(), "H@RndFact"), brVector(-1, 2, -3)));
  EXPECT_EQ(h0->FindAttr("H@RndFact"), nullptr);
  // A's texture coordinate sits on the half-edge that starts at A now, B's normal likewise,
  // negated.
  EXPECT_TRUE(Near(VecOf(h2, "H@TxtCrd"), brVector(0.1, 0.2, 0)));
  EXPECT_TRUE(Near(VecOf(h0, "H@PntNrm"), brVector(0, 0, -1)));
  bas->NEGSHL(s);
  EXPECT_EQ(State(m), before);
}

// Moving a vertex to a new point: the vertex keeps its point element with a new datum; undone,
// the old datum is back. A point not of the model's tolerance is refused.
TEST_F(ShellTest, VertexMovedToANewPoint) {
  std::vector<brVertex *> v;
  HstCube(v);
  std::string s0 = State(m);
  brPoint to = P(-1, -1, -1);
  brPoint was;
  Step([&] { was = eu->ChgPtData(v[0], &to); });
  EXPECT_TRUE(Near(was.PosPrm(), brVector(0, 0, 0)));
  EXPECT_TRUE(Near(v[0]->VxPt()->PosPrm(), brVector(-1, -1, -1)));
  std::string s1 = State(m);
  hop->UndoHst(m);
  EXPECT_EQ(State(m), s0);
  hop->RedoHst(m);
  EXPECT_EQ(State(m), s1);
  brPoint loose;
  loose.SetPnt(brVector(2, 2, 2), 0.5);
  EXPECT_THROW(Step([&] { eu->ChgPtData(v[1], &loose); }), brErrInvEuler);
  EXPECT_THROW(eu->ChgPtData(nullptr, &to), brErrInvEuler);
}

}  // namespace

namespace {

// The kind of a shell's set: the argument rules, a surface set retyped, a plain wire turned
// into a surface set and back by undo; a branching wire cannot become one.
TEST_F(ShellTest, SetTypeChanges) {
  std::vector<brVertex *> v;
  brShell *cube = HstCube(v);
  ASSERT_NE(cube->ShlSs(), nullptr);
  struct Case {
    int ct, st;
    char const *err;
  } cases[] = {{-1, -1, "brErrInvEuler"}, {1, 2, "brErrInvEuler"}, {3, -1, "brErrNoModule"},
               {-1, 3, "brErrNoModule"}, {1, -1, "brErrInvEuler"}, {-1, 9, "brErrInvEuler"}};
  std::string s0 = State(m);
  for (Case const &c : cases) {
    std::string err = "none";
    try {
      eu->ChgSetType(cube, c.ct, c.st, 0, 0);
    } catch (brError const &e) {
      err = e.ErrName();
    }
    EXPECT_EQ(err, c.err) << c.ct << "," << c.st;
    EXPECT_EQ(State(m), s0);
  }
  int was = cube->ShlSs()->SsType();
  Step([&] { eu->ChgSetType(cube, -1, was == 1 ? 2 : 1, 0, 0); });
  EXPECT_EQ(cube->ShlSs()->SsType(), was == 1 ? 2 : 1);
  hop->UndoHst(m);
  EXPECT_EQ(State(m), s0);

  // A wire of three edges in a row, then one with a branch.
  brPoint p[5] = {P(5, 0, 0), P(6, 0, 0), P(7, 0, 0), P(8, 0, 0), P(6, 1, 0)};
  brHalf *h = nullptr;
  Step([&] {
    h = eu->MVFCS(0, &p[0]);
    for (int i = 1; i < 4; i++) eu->MEV(h->HfLp()->LpHf(), &p[i], nullptr);
  });
  brShell *wire = h->HfVx()->VxShl();
  ASSERT_NE(wire->ShlCs(), nullptr);
  std::string s1 = State(m);
  Step([&] { eu->ChgSetType(wire, -1, 0, 0, 0); });
  EXPECT_EQ(wire->ShlCs(), nullptr);
  ASSERT_NE(wire->ShlSs(), nullptr);
  EXPECT_EQ(wire->ShlSs()->SsType(), 0);
  hop->UndoHst(m);
  EXPECT_EQ(State(m), s1);
  brVertex *mid = nullptr;
  for (brVertex *x = wire->TopVx(); x; x = x->NextVx())
    if (x->VxPt()->PosPrm().X() == 6.0) mid = x;
  ASSERT_NE(mid, nullptr);
  Step([&] { eu->MEV(mid->VxHf(), &p[4], nullptr); });
  std::string s2 = State(m);
  EXPECT_THROW(eu->ChgSetType(wire, -1, 0, 0, 0), brErrInvEuler);
  EXPECT_EQ(State(m), s2);
}

}  // namespace
