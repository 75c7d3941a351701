// The rules by which registered prototypes move, share and drop their attributes around the
// Euler operators, exercised on fixture elements.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "brAtValue.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

// The attribute is handed to a brPtr before SetData fills it, so a counted owner holds it from the
// start and callers never delete it. The first letter of the name says which kind of element a
// prototype acts on; the prototypes in these tests carry the value 0, and the values that matter
// are set on the elements themselves.
brPtr<brAtData> IntAttr(char const *name, int v) {
  brAtInt *a = new brAtInt(name);
  brPtr<brAtData> p(a);
  a->SetData(&v, 1);
  return p;
}

}  // namespace

class HookTest : public ModelTest {};

// No Euler operator runs in this test. The hooks are called directly on two neighbouring faces of
// a finished cube, as if those faces had just been split or were about to be joined, so only
// attributes change and the same half-edges can serve for every step.
TEST_F(HookTest, FaceSplitsShareAndJoinsKeepEqualValues) {
  brShell *s = ModelFixture::Cube(model);
  // h1 and h2 are the two sides of one edge, so f1 is the top face and f2 the face across that
  // edge. The hooks treat the face of h1 as the one that exists before and after, and the face of
  // h2 as the new or killed one.
  brHalf *h1 = s->TopFc()->OutLp()->LpHf(), *h2 = h1->MateHf();
  brFace *f1 = h1->HfLp()->LpFc(), *f2 = h2->HfLp()->LpFc();
  brPtr<brAtData> proto = IntAttr("F@MtlIdx", 0);
  brPtr<brAtData> v = IntAttr("F@MtlIdx", 3);
  f1->SetAttr(v, 1);
  // Both flags are 0, meaning neither face is degenerate, so the value is shared instead of moved.
  // The value comes from f1, not from the prototype, whose own 0 never shows up on f2.
  proto->PostMEF(h1, h2, 0, 0);
  EXPECT_EQ(f2->FindAttr("F@MtlIdx"), v);  // one object on both faces
  // Joining faces with the same value keeps it; the killed face, its loop and edge lose theirs.
  brPtr<brAtData> ep = IntAttr("E@Round", 0), lp = IntAttr("L@Tag", 0);
  // The loop of h2 and the edge go away in a KEF, so both get a value first; without one the later
  // checks for a missing attribute would pass even if the hook did nothing.
  h2->HfLp()->SetAttr(IntAttr("L@Tag", 1), 1);
  h1->HfEd()->SetAttr(IntAttr("E@Round", 2), 1);
  // A prototype handles only the elements of its own owner letter, so face, loop and edge each
  // need their own call. Both faces still hold v from the split above, which is the equal case: f1
  // keeps 3 and f2 loses it.
  proto->PreKEF(h1, h2, 0, 0);
  lp->PreKEF(h1, h2, 0, 0);
  ep->PreKEF(h1, h2, 0, 0);
  EXPECT_TRUE(f1->FindAttr("F@MtlIdx"));
  EXPECT_FALSE(f2->FindAttr("F@MtlIdx"));
  EXPECT_FALSE(h2->HfLp()->FindAttr("L@Tag"));
  EXPECT_FALSE(h1->HfEd()->FindAttr("E@Round"));
  // Different values are dropped.
  f2->SetAttr(IntAttr("F@MtlIdx", 4), 1);
  // f1 still has 3 from the first join while f2 now has 4. With no flag set, neither value wins
  // and the surviving face ends without one.
  proto->PreKEF(h1, h2, 0, 0);
  EXPECT_FALSE(f1->FindAttr("F@MtlIdx"));
}

TEST_F(HookTest, EdgeSplitsAndOwnerLetters) {
  brShell *s = ModelFixture::Cube(model);
  brHalf *h = s->TopFc()->OutLp()->LpHf();
  // PostMVE takes the edge before h as the part that keeps the old edge object and the edge of h
  // as the new part. Here they are simply two adjacent edges of the cube.
  brEdge *e0 = h->PrevHf()->HfEd(), *e1 = h->HfEd();
  brPtr<brAtData> proto = IntAttr("E@Round", 0);
  brPtr<brAtData> v = IntAttr("E@Round", 5);
  e0->SetAttr(v, 1);
  proto->PostMVE(h, 0, 0);  // neither part a point: shared
  EXPECT_EQ(e1->FindAttr("E@Round"), v);
  // The value shared by the first call has to go, or the next check on e1 would pass without the
  // second call moving anything.
  e1->DelAttr("E@Round", 1);
  proto->PostMVE(h, 1, 0);  // the kept part is a point: the value moves
  EXPECT_EQ(e1->FindAttr("E@Round"), v);
  EXPECT_FALSE(e0->FindAttr("E@Round"));
  // A model prototype meets none of the rules.
  brPtr<brAtData> m = IntAttr("M@Whole", 0);
  model->SetAttr(IntAttr("M@Whole", 1), 1);
  // Both calls name elements that these operators would kill, yet the owner letter M matches none
  // of them, so the value on the model must survive. OnKillShl changes attributes only; s is still
  // used below.
  m->PreKEF(h, h->MateHf(), 0, 0);
  m->OnKillShl(s);
  EXPECT_TRUE(model->FindAttr("M@Whole"));
  // An "any element" prototype clears the minimal shell of its half-edge.
  brPtr<brAtData> any = IntAttr("_@Any", 0);
  // The casts give the braced list one element type, which the loop needs because shell, face,
  // loop, half-edge and vertex are different classes. The edge of h is neither set nor checked
  // here.
  for (brElem *e : {static_cast<brElem *>(s), static_cast<brElem *>(h->HfLp()->LpFc()),
                    static_cast<brElem *>(h->HfLp()), static_cast<brElem *>(h), static_cast<brElem *>(h->HfVx())})
    e->SetAttr(IntAttr("_@Any", 1), 1);
  // The hook gets only the half-edge and has to reach the vertex, loop, face and shell from it, so
  // a value left on one of them shows a link that was not followed.
  any->OnKVFSS(h);
  for (brElem *e : {static_cast<brElem *>(s), static_cast<brElem *>(h->HfLp()->LpFc()),
                    static_cast<brElem *>(h->HfLp()), static_cast<brElem *>(h), static_cast<brElem *>(h->HfVx())})
    EXPECT_FALSE(e->FindAttr("_@Any"));
}

namespace {

// The elements a rule names, around one half-edge h of a cube (m its mate) and a second cube.
enum Role { H, M, NH, PH, NM, E0, E1, ENH, ENM, V, VM, F1, F2, L1, L2, S, S2, F3, L3, G, Y, kRoles };
// The order must follow Role entry by entry, because failure messages index this table by role. A
// name missing from the end would compile and leave a null pointer there.
char const *const kRoleNames[kRoles] = {"h",  "m",  "next(h)", "prev(h)", "next(m)", "e0", "e1",
                                        "edge(next(h))", "edge(next(m))", "vertex(h)", "vertex(m)",
                                        "f1", "f2", "l1", "l2", "shell", "other shell", "other face",
                                        "other loop", "group", "layer"};

// The typed members are what the hook calls need, while e holds the elements by Role so that
// values can be set and read in one loop. The pointers own nothing; the model's elements must
// outlive the scene.
struct Scene {
  brHalf *h, *m;
  brShell *s, *s2;
  brFace *f3;
  brLoop *l3;
  brElem *e[kRoles];
};

// Values must be non-zero, since the check reads a missing attribute as 0 and could not tell the
// two apart.
typedef std::vector<std::pair<Role, int>> Values;

struct RuleRow {
  char const *what;
  char const *name;  // the owner letter decides which elements the prototype acts on
  Values before;
  std::function<void(brAtData &, Scene const &)> call;
  Values after;  // every role not listed ends without the attribute
};

}  // namespace

// Each flag branch of each rule, one row apiece, on elements that all start from the same values:
// the rows name where the values end, and every other element named by the rules holds none.
TEST_F(HookTest, EveryBranchOfEveryRule) {
  Scene c;
  c.s = ModelFixture::Cube(model);
  // The second cube supplies a shell, face and loop outside the first one. The rows marked "apart"
  // and the shell copy need two different shells.
  c.s2 = ModelFixture::Cube(model, brVector(2, 0, 0), brVector(3, 1, 1));
  c.h = c.s->TopFc()->OutLp()->LpHf();
  c.m = c.h->MateHf();
  c.f3 = c.s2->TopFc();
  c.l3 = c.f3->OutLp();
  brGroup *g = new brGroup(model);
  brLayer *y = new brLayer(model);
  brTpBuild::Register(model, g);
  brTpBuild::Register(model, y);
  brHalf *h = c.h, *m = c.m;
  // The entries must stand in the order of Role, since the rows reach them only by that index.
  brElem *e[kRoles] = {h, m, h->NextHf(), h->PrevHf(), m->NextHf(), h->PrevHf()->HfEd(), h->HfEd(),
                       h->NextHf()->HfEd(), m->NextHf()->HfEd(), h->HfVx(), m->HfVx(), h->HfLp()->LpFc(),
                       m->HfLp()->LpFc(), h->HfLp(), m->HfLp(), c.s, c.s2, c.f3, c.l3, g, y};
  std::copy(e, e + kRoles, c.e);
  // The rows rely on every role being a separate element; otherwise a value set for one role would
  // show up under another. A cube meets this at vertex(h), where three edges join: with only two,
  // e0 and edge(next(m)) would be the same edge.
  for (int i = 0; i < kRoles; i++)
    for (int j = 0; j < i; j++) ASSERT_NE(e[i], e[j]) << kRoleNames[i] << " is " << kRoleNames[j];

  // The outer lambda fixes the flags and returns the call to be stored in a row. The inner one
  // must capture them by value, because it runs long after the outer one has returned.
  auto mve = [](int p0, int p1) { return [=](brAtData &a, Scene const &s) { a.PostMVE(s.h, p0, p1); }; };
  auto kve = [](int p0, int p1) { return [=](brAtData &a, Scene const &s) { a.PreKVE(s.h, p0, p1); }; };
  auto mef = [](int d1, int d2) { return [=](brAtData &a, Scene const &s) { a.PostMEF(s.h, s.m, d1, d2); }; };
  // h is passed first and m second, so f1 and l1 are on the surviving side and f2 and l2 on the
  // killed side in all KEF rows.
  auto kef = [](int d1, int d2) { return [=](brAtData &a, Scene const &s) { a.PreKEF(s.h, s.m, d1, d2); }; };
  auto kev = [](brAtData &a, Scene const &s) { a.PreKEV(s.h); };
  auto svme = [](brAtData &a, Scene const &s) { a.PostSVME(s.h, s.m); };
  auto jvke = [](brAtData &a, Scene const &s) { a.PreJVKE(s.h, s.m); };
  auto kemr = [](brAtData &a, Scene const &s) { a.PreKEMR(s.h, s.m); };
  auto mekr = [](brAtData &a, Scene const &s) { a.PreMEKR(s.h, s.m); };
  auto kfmrh = [](brAtData &a, Scene const &s) { a.PreKFMRH(s.h->HfLp()->LpFc(), s.m->HfLp()); };
  // l3 belongs to the second cube, so killing its face into f1 also joins two shells and the shell
  // rule applies. With the loop of m, as in kfmrh, both sides lie in one shell and its value
  // stays.
  auto kfmrhApart = [](brAtData &a, Scene const &s) { a.PreKFMRH(s.h->HfLp()->LpFc(), s.l3); };
  auto mfkrh = [](brAtData &a, Scene const &s) { a.PostMFKRH(s.h->HfLp()->LpFc(), s.m->HfLp()); };
  auto mfkrhApart = [](brAtData &a, Scene const &s) { a.PostMFKRH(s.h->HfLp()->LpFc(), s.l3); };
  auto cpyshl = [](brAtData &a, Scene const &s) { a.PostCPYSHL(s.s, s.s2); };
  auto killShl = [](brAtData &a, Scene const &s) { a.OnKillShl(s.s); };
  auto delGrp = [](brAtData &a, Scene const &s) { a.OnDELGRP(static_cast<brGroup *>(s.e[G])); };
  auto delLyr = [](brAtData &a, Scene const &s) { a.OnDELLYR(static_cast<brLayer *>(s.e[Y])); };

  // A row reads as values before, call, values after. In "MVE half-edges, no point", next(m)
  // starts with 5 and prev(h) with 7; afterwards m has 5 and prev(h) still 7, so the first value
  // moved and next(m) must be empty. The matching KVE row sends 5 from m back to next(m) and drops
  // the 7 of h.
  RuleRow const rows[] = {
      // MVE: p0 = the part keeping the edge object is a point, p1 = the new part is.
      {"MVE edges, no point: shared", "E@X", {{E0, 5}}, mve(0, 0), {{E0, 5}, {E1, 5}}},
      {"MVE edges, both points: shared", "E@X", {{E0, 5}}, mve(1, 1), {{E0, 5}, {E1, 5}}},
      {"MVE edges, p0 only: moved", "E@X", {{E0, 5}}, mve(1, 0), {{E1, 5}}},
      {"MVE edges, p1 only: stays", "E@X", {{E0, 5}}, mve(0, 1), {{E0, 5}}},
      {"MVE half-edges, no point", "H@X", {{NM, 5}, {PH, 7}}, mve(0, 0), {{M, 5}, {PH, 7}}},
      {"MVE half-edges, both points", "H@X", {{NM, 5}, {PH, 7}}, mve(1, 1), {{M, 5}, {PH, 7}}},
      {"MVE half-edges, p0 only", "H@X", {{NM, 5}, {PH, 7}}, mve(1, 0), {{M, 5}, {H, 7}}},
      {"MVE half-edges, p1 only", "H@X", {{NM, 5}, {PH, 7}}, mve(0, 1), {{NM, 5}, {PH, 7}}},
      {"MVE, owner letter F leaves edges alone", "F@X", {{E0, 5}}, mve(0, 0), {{E0, 5}}},
      // KVE: e1 and vertex(h) go, e0 survives.
      {"KVE edges, no point, equal", "E@X", {{E0, 5}, {E1, 5}}, kve(0, 0), {{E0, 5}}},
      {"KVE edges, no point, unequal", "E@X", {{E0, 5}, {E1, 6}}, kve(0, 0), {}},
      {"KVE edges, both points, one side only", "E@X", {{E0, 5}}, kve(1, 1), {}},
      {"KVE edges, both points, equal", "E@X", {{E0, 5}, {E1, 5}}, kve(1, 1), {{E0, 5}}},
      {"KVE edges, p0 only: takes the killed value", "E@X", {{E0, 5}, {E1, 6}}, kve(1, 0), {{E0, 6}}},
      {"KVE edges, p0 only: clears without one", "E@X", {{E0, 5}}, kve(1, 0), {}},
      {"KVE edges, p1 only: survivor keeps", "E@X", {{E0, 5}, {E1, 6}}, kve(0, 1), {{E0, 5}}},
      {"KVE half-edges, no point", "H@X", {{M, 5}, {H, 7}}, kve(0, 0), {{NM, 5}}},
      {"KVE half-edges, both points", "H@X", {{M, 5}, {H, 7}}, kve(1, 1), {{NM, 5}}},
      {"KVE half-edges, p0 only", "H@X", {{M, 5}, {H, 7}}, kve(1, 0), {{NM, 5}, {PH, 7}}},
      {"KVE half-edges, p1 only", "H@X", {{M, 5}, {H, 7}}, kve(0, 1), {}},
      {"KVE vertices", "V@X", {{V, 5}, {VM, 6}}, kve(0, 1), {{VM, 6}}},
      // KEV, KEMR, MEKR: drops only.
      {"KEV edges", "E@X", {{E1, 5}, {E0, 6}}, kev, {{E0, 6}}},
      {"KEV half-edges", "H@X", {{H, 5}, {M, 6}, {NH, 7}}, kev, {{NH, 7}}},
      {"KEV vertices", "V@X", {{V, 5}, {VM, 6}}, kev, {{VM, 6}}},
      {"KEMR edges", "E@X", {{E1, 5}, {E0, 6}}, kemr, {{E0, 6}}},
      {"KEMR half-edges", "H@X", {{H, 5}, {M, 6}, {NH, 7}}, kemr, {{NH, 7}}},
      {"MEKR loops", "L@X", {{L1, 5}, {L2, 6}}, mekr, {{L1, 5}}},
      // SVME and JVKE: vertex(h1) is the new or killed vertex.
      {"SVME vertices", "V@X", {{VM, 5}}, svme, {{V, 5}, {VM, 5}}},
      {"JVKE edges", "E@X", {{E1, 5}, {E0, 6}}, jvke, {{E0, 6}}},
      {"JVKE half-edges", "H@X", {{H, 5}, {M, 6}, {NH, 7}}, jvke, {{NH, 7}}},
      {"JVKE vertices, equal", "V@X", {{V, 5}, {VM, 5}}, jvke, {{VM, 5}}},
      {"JVKE vertices, unequal", "V@X", {{V, 5}, {VM, 6}}, jvke, {}},
      {"JVKE vertices, survivor only", "V@X", {{VM, 6}}, jvke, {}},
      // MEF: d1 = the existing face is left degenerate, d2 = the new one is.
      {"MEF faces, none degenerate", "F@X", {{F1, 5}}, mef(0, 0), {{F1, 5}, {F2, 5}}},
      {"MEF faces, both degenerate", "F@X", {{F1, 5}}, mef(1, 1), {{F1, 5}, {F2, 5}}},
      {"MEF faces, d1 only: moved", "F@X", {{F1, 5}}, mef(1, 0), {{F2, 5}}},
      {"MEF faces, d2 only: stays", "F@X", {{F1, 5}}, mef(0, 1), {{F1, 5}}},
      {"MEF edges, none degenerate", "E@X", {{ENH, 5}, {ENM, 6}}, mef(0, 0), {{ENH, 5}, {ENM, 6}}},
      {"MEF edges, both degenerate", "E@X", {{ENH, 5}, {ENM, 6}}, mef(1, 1), {{ENH, 5}, {ENM, 6}}},
      {"MEF edges, d1 only", "E@X", {{ENH, 5}, {ENM, 6}}, mef(1, 0), {{ENH, 5}, {ENM, 6}, {E1, 5}}},
      {"MEF edges, d2 only", "E@X", {{ENH, 5}, {ENM, 6}}, mef(0, 1), {{ENH, 5}, {ENM, 6}, {E1, 6}}},
      {"MEF half-edges, none degenerate", "H@X", {{NH, 5}, {NM, 6}}, mef(0, 0), {{NH, 5}, {NM, 6}}},
      {"MEF half-edges, both degenerate", "H@X", {{NH, 5}, {NM, 6}}, mef(1, 1), {{NH, 5}, {NM, 6}}},
      {"MEF half-edges, d1 only", "H@X", {{NH, 5}, {NM, 6}}, mef(1, 0), {{M, 5}, {NM, 6}}},
      {"MEF half-edges, d2 only", "H@X", {{NH, 5}, {NM, 6}}, mef(0, 1), {{NH, 5}, {H, 6}}},
      // KEF: f2, loop(h2) and the edge go, f1 survives.
      {"KEF faces, none degenerate, equal", "F@X", {{F1, 5}, {F2, 5}}, kef(0, 0), {{F1, 5}}},
      {"KEF faces, none degenerate, unequal", "F@X", {{F1, 5}, {F2, 6}}, kef(0, 0), {}},
      {"KEF faces, both degenerate, one side only", "F@X", {{F1, 5}}, kef(1, 1), {}},
      {"KEF faces, d1 only: takes the killed value", "F@X", {{F1, 5}, {F2, 6}}, kef(1, 0), {{F1, 6}}},
      {"KEF faces, d1 only: clears without one", "F@X", {{F1, 5}}, kef(1, 0), {}},
      {"KEF faces, d2 only: survivor keeps", "F@X", {{F1, 5}, {F2, 6}}, kef(0, 1), {{F1, 5}}},
      {"KEF loops", "L@X", {{L1, 5}, {L2, 6}}, kef(0, 0), {{L1, 5}}},
      {"KEF edges, none degenerate", "E@X", {{ENH, 5}, {E1, 6}}, kef(0, 0), {{ENH, 5}}},
      {"KEF edges, d1 only, equal", "E@X", {{ENH, 5}, {E1, 5}}, kef(1, 0), {{ENH, 5}}},
      {"KEF edges, d1 only, unequal", "E@X", {{ENH, 5}, {E1, 6}}, kef(1, 0), {}},
      {"KEF edges, d2 only, equal", "E@X", {{ENM, 5}, {ENH, 7}, {E1, 5}}, kef(0, 1), {{ENM, 5}, {ENH, 7}}},
      {"KEF edges, d2 only, unequal", "E@X", {{ENM, 5}, {ENH, 7}, {E1, 6}}, kef(0, 1), {{ENH, 7}}},
      {"KEF half-edges, none degenerate", "H@X", {{H, 5}, {M, 6}, {NH, 7}, {NM, 8}}, kef(0, 0), {{NH, 7}, {NM, 8}}},
      {"KEF half-edges, d1 only: takes", "H@X", {{M, 6}, {NH, 7}}, kef(1, 0), {{NH, 6}}},
      {"KEF half-edges, d1 only: clears", "H@X", {{NH, 7}}, kef(1, 0), {}},
      {"KEF half-edges, d2 only: takes", "H@X", {{H, 5}, {NM, 8}}, kef(0, 1), {{NM, 5}}},
      {"KEF half-edges, d2 only: clears", "H@X", {{NM, 8}}, kef(0, 1), {}},
      // KFMRH: face(l2) is killed into f1.
      {"KFMRH faces, unequal", "F@X", {{F1, 6}, {F2, 5}}, kfmrh, {}},
      {"KFMRH faces, equal", "F@X", {{F1, 5}, {F2, 5}}, kfmrh, {{F1, 5}}},
      {"KFMRH faces, killed face without one", "F@X", {{F1, 6}}, kfmrh, {{F1, 6}}},
      {"KFMRH faces, killed face only", "F@X", {{F2, 5}}, kfmrh, {}},
      {"KFMRH shells, one shell", "S@X", {{S, 5}}, kfmrh, {{S, 5}}},
      {"KFMRH shells apart, unequal", "S@X", {{S, 6}, {S2, 5}}, kfmrhApart, {}},
      {"KFMRH shells apart, equal", "S@X", {{S, 5}, {S2, 5}}, kfmrhApart, {{S, 5}}},
      {"KFMRH shells apart, killed shell without one", "S@X", {{S, 6}}, kfmrhApart, {{S, 6}}},
      {"KFMRH shells apart, killed shell only", "S@X", {{S2, 5}}, kfmrhApart, {}},
      // MFKRH: the ring l2 became a face of its own.
      {"MFKRH faces", "F@X", {{F1, 5}}, mfkrh, {{F1, 5}, {F2, 5}}},
      {"MFKRH shells, one shell", "S@X", {{S, 5}}, mfkrh, {{S, 5}}},
      {"MFKRH shells apart", "S@X", {{S, 5}}, mfkrhApart, {{S, 5}, {S2, 5}}},
      {"MFKRH any element, shells and faces", "_@X", {{S, 5}, {F1, 6}}, mfkrhApart,
       {{S, 5}, {S2, 5}, {F1, 6}, {F3, 6}}},
      // Shell copies and deletions.
      {"CPYSHL shells", "S@X", {{S, 5}}, cpyshl, {{S, 5}, {S2, 5}}},
      {"CPYSHL, owner letter F leaves shells alone", "F@X", {{S, 5}}, cpyshl, {{S, 5}}},
      {"KillShl", "S@X", {{S, 5}, {S2, 6}}, killShl, {{S2, 6}}},
      {"DELGRP", "G@X", {{G, 5}}, delGrp, {}},
      {"DELLYR", "Y@X", {{Y, 5}}, delLyr, {}},
  };
  for (RuleRow const &r : rows) {
    SCOPED_TRACE(r.what);
    // Rows share names such as E@X and the same elements, so each row first removes what the one
    // before it left. This keeps the rows independent of their order.
    for (brElem *x : c.e) x->DelAttr(r.name, 3);
    // Each listed role gets an attribute object of its own, even where the numbers match. The
    // "equal" rows therefore pass only if the rules compare the stored values and not the
    // pointers.
    for (auto const &v : r.before) c.e[v.first]->SetAttr(IntAttr(r.name, v.second), 3);
    brPtr<brAtData> proto = IntAttr(r.name, 0);
    r.call(*proto, c);
    // Starting from all zeros makes every role not listed in after an expectation too: it must end
    // without the attribute, so a value that lands on the wrong element fails the row.
    int want[kRoles] = {};
    for (auto const &v : r.after) want[v.first] = v.second;
    for (int i = 0; i < kRoles; i++) {
      brPtr<brAtData> a = c.e[i]->FindAttr(r.name);
      int got = a ? static_cast<int const *>(a->AtData())[0] : 0;
      // EXPECT instead of ASSERT lets one broken rule report every role it got wrong, and the
      // remaining rows still run.
      EXPECT_EQ(got, want[i]) << kRoleNames[i];
    }
  }
  for (brElem *x : c.e) x->ClrAttr(-1, 0);
}
