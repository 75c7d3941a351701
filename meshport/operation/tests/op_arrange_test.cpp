// Arrangement of group trees: normalising loose and mixed shells, instances of equal groups,
// merged and dissolved assemblies, unsharing, and axis-drawing groups kept in place.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "op_fixture.h"

// A failing allocator for this program: once armed with a size, the next request of exactly that
// many bytes is refused. Unarmed it is the heap as it stands.
namespace {
std::atomic<std::size_t> gRefuseSize{0};
}  // namespace

void *operator new(std::size_t n) {
  std::size_t want = n;
  if (n != 0 && gRefuseSize.compare_exchange_strong(want, 0)) throw std::bad_alloc();
  if (void *p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line: the compiler would otherwise see the heap's free meet the pointer of an operator new.
[[gnu::noinline]] void operator delete(void *p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void *p, std::size_t) noexcept { std::free(p); }
// The non-throwing forms take the same heap, so that what they give is freed by the delete above.
void *operator new(std::size_t n, std::nothrow_t const &) noexcept {
  try {
    return ::operator new(n);
  } catch (std::bad_alloc const &) {
    return nullptr;
  }
}
[[gnu::noinline]] void operator delete(void *p, std::nothrow_t const &) noexcept { std::free(p); }

namespace {

class ArrangeTest : public OpTest {
protected:
  void SetUp() override {
    OpTest::SetUp();
    w->RegAttr(brPtr<brAtData>(new brAtChar("_@UserID")));
  }
  brShell *Shell() {
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    return ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1}), 0.0, 0, brNoPoints, nullptr)[0]->SsShl();
  }
  brGroup *Named(char const *t) {
    brGroup *g = gp->GenGrp();
    brGrpOp0::SetUserID(g, t);
    return g;
  }
  std::string Text(brGroup *g) {
    char const *t = brGrpOp0::GetUserID(g);
    return t ? t : "";
  }
  // An assembly "d" (stored type 1) under "top", with two children holding a shell each.
  struct Assembly {
    brGroup *top, *d, *c1, *c2;
  };
  Assembly MakeAssembly() {
    Assembly a{Named("top"), Named("d"), gp->GenGrp(), gp->GenGrp()};
    gp->AddGrp(a.top, a.d, nullptr);
    gp->AddGrp(a.d, a.c1, nullptr);
    gp->AddGrp(a.d, a.c2, nullptr);
    gp->AddShl(a.c1, Shell(), nullptr);
    gp->AddShl(a.c2, Shell(), nullptr);
    gp->ChgGrp(a.d, 1);
    return a;
  }
};

TEST_F(ArrangeTest, NormaliseGathersLooseShellsUnderARootOfParts) {
  Shell();
  Shell();
  gp->ArrangeGrps(0);
  brGroup *root = m->TopGrp();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->PrGrpNum(), 0);
  ASSERT_EQ(root->ChGrpNum(), 1);
  brGroup *part = root->TopChGrp();
  EXPECT_EQ(part->ShlNum(), 2);
  EXPECT_EQ(gp->GrpKind(root), 3);
  EXPECT_EQ(gp->GrpKind(part), 4);
}

TEST_F(ArrangeTest, NormaliseMovesShellsOfAMixedGroupBesideItsChildren) {
  brGroup *root = gp->GenGrp(), *a = gp->GenGrp(), *b = gp->GenGrp();
  gp->AddGrp(root, a, nullptr);
  gp->AddGrp(root, b, nullptr);
  gp->AddShl(a, Shell(), nullptr);
  gp->AddShl(root, Shell(), nullptr);
  gp->ArrangeGrps(0);
  EXPECT_EQ(root->ShlNum(), 0);
  EXPECT_EQ(root->ChGrpNum(), 3);
  brGroup *moved = root->EndChGrp();
  EXPECT_EQ(moved->ShlNum(), 1);
}

// A part moves its shells into a child of its own when any parent of it also holds an
// assembly; parts whose parents hold only parts keep theirs. "shared" has two parents, only one
// of which holds an assembly.
TEST_F(ArrangeTest, NormaliseMovesDownThePartsBesideAnAssembly) {
  brGroup *root = gp->GenGrp(), *flat = gp->GenGrp();
  brGroup *part = gp->GenGrp(), *asmb = gp->GenGrp(), *inner = gp->GenGrp();
  brGroup *shared = gp->GenGrp(), *q1 = gp->GenGrp(), *q2 = gp->GenGrp();
  for (auto [parent, child] : {std::pair{root, part}, {root, asmb}, {asmb, inner}, {root, shared},
                               {flat, q1}, {flat, q2}, {flat, shared}})
    gp->AddGrp(parent, child, nullptr);
  for (brGroup *g : {part, inner, shared, q1, q2}) gp->AddShl(g, Shell(), nullptr);
  gp->ArrangeGrps(0);
  struct Row {
    char const *name;
    brGroup *g;
    bool moved;
  };
  for (Row r : {Row{"part", part, true}, {"shared", shared, true}, {"inner", inner, false},
                {"q1", q1, false}, {"q2", q2, false}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.g->ShlNum(), r.moved ? 0 : 1);
    ASSERT_EQ(r.g->ChGrpNum(), r.moved ? 1 : 0);
    if (r.moved) EXPECT_EQ(r.g->TopChGrp()->ShlNum(), 1);
  }
}

TEST_F(ArrangeTest, EqualGroupsBecomeInstancesOfOneNewChild) {
  brGroup *top = gp->GenGrp(), *p1 = Named("Wheel"), *p2 = Named("Wheel %2"), *leaf = gp->GenGrp();
  gp->AddGrp(top, p1, nullptr);
  gp->AddGrp(top, p2, nullptr);
  gp->AddGrp(p1, leaf, nullptr);
  gp->AddGrp(p2, leaf, nullptr);
  gp->AddShl(leaf, Shell(), nullptr);
  gp->ArrangeGrps(1);
  EXPECT_EQ(p1->GrpType(), 2);
  EXPECT_EQ(p2->GrpType(), 2);
  ASSERT_EQ(p1->ChGrpNum(), 1);
  brGroup *shared = p1->TopChGrp();
  EXPECT_EQ(shared, p2->TopChGrp());
  EXPECT_EQ(Text(shared), "Wheel");
  EXPECT_TRUE(shared->IsChGrp(leaf));
  EXPECT_EQ(Text(p1), "");
}

TEST_F(ArrangeTest, GroupsWithoutTextAreNeverEqual) {
  brGroup *a = gp->GenGrp(), *b = gp->GenGrp();
  EXPECT_FALSE(brGrpOp0::SameGrp(a, b, 0));
  brGrpOp0::SetUserID(a, "X");
  brGrpOp0::SetUserID(b, "Y");
  EXPECT_FALSE(brGrpOp0::SameGrp(a, b, 0));
  brGrpOp0::SetUserID(b, "X %3");
  EXPECT_TRUE(brGrpOp0::SameGrp(a, b, 0));
}

TEST_F(ArrangeTest, UnshareCopiesSharedAssembliesButNotParts) {
  brGroup *r1 = gp->GenGrp(), *r2 = gp->GenGrp(), *asmb = gp->GenGrp(), *part = gp->GenGrp();
  gp->AddGrp(r1, asmb, nullptr);
  gp->AddGrp(r2, asmb, nullptr);
  gp->AddGrp(asmb, part, nullptr);
  gp->AddShl(part, Shell(), nullptr);
  gp->ArrangeGrps(4);
  ASSERT_EQ(r1->ChGrpNum(), 1);
  ASSERT_EQ(r2->ChGrpNum(), 1);
  EXPECT_NE(r1->TopChGrp(), r2->TopChGrp());
  EXPECT_EQ(r1->TopChGrp()->TopChGrp(), part);
  EXPECT_EQ(r2->TopChGrp()->TopChGrp(), part);
  EXPECT_EQ(part->PrGrpNum(), 2);
}

// A registered prototype of the first hook list that notes every stored-type change it is told
// of, as group id and new type.
std::vector<std::pair<int, int>> gTypeHooks;
class TypeHookNote : public brAtInt {
public:
  explicit TypeHookNote(char const *n) : brAtInt(n) {}
  brAtClass AtClass() const override { return -1; }
  brAtData *Instance() const override { return new TypeHookNote(AtName()); }
  void PreCHGGRP(brGroup *g, int type) override { gTypeHooks.push_back({g->ElID(), type}); }
};

// An assembly (stored type 1) under a named parent: the parent takes its text and its children,
// the assembly goes, and every group left is given stored type 0, also those that have it.
TEST_F(ArrangeTest, DissolvedAssemblyHandsTextAndChildrenToItsParent) {
  Assembly a = MakeAssembly();
  brGroup *top = a.top, *d = a.d, *c1 = a.c1, *c2 = a.c2;
  gp->ChgGrp(c1, 4);
  int dId = d->ElID();
  w->RegAttr(brPtr<brAtData>(new TypeHookNote("G@TypeNote")));
  gTypeHooks.clear();
  gp->ArrangeGrps(3);
  EXPECT_EQ(m->FindElem(dId, EL_GROUP), nullptr);
  EXPECT_EQ(Text(top), "d");
  ASSERT_EQ(top->ChGrpNum(), 2);
  EXPECT_EQ(top->TopChGrp(), c1);
  EXPECT_EQ(top->NextChGrp(c1), c2);
  std::vector<std::pair<int, int>> last;
  for (auto const &h : gTypeHooks)
    if (h.second == 0 && h.first != dId) last.push_back(h);
  std::vector<std::pair<int, int>> want;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
    EXPECT_EQ(g->GrpType(), 0);
    want.push_back({g->ElID(), 0});
  }
  EXPECT_EQ(last, want);
  gTypeHooks.clear();
}

// A registered prototype of the first hook list that, the first time it is told of a stored-type
// change, deletes the group with the id in gDoomed; it notes every group it is told of.
int gDoomed = 0;
std::vector<int> gTold;
class DeletingTypeHook : public brAtInt {
public:
  explicit DeletingTypeHook(char const *n) : brAtInt(n) {}
  brAtClass AtClass() const override { return -1; }
  brAtData *Instance() const override { return new DeletingTypeHook(AtName()); }
  void PreCHGGRP(brGroup *g, int) override {
    gTold.push_back(g->ElID());
    if (gTold.size() > 1) return;
    brModel *m = brCurWorld->CurMdl();
    if (auto *d = static_cast<brGroup *>(m->FindElem(gDoomed, EL_GROUP)))
      brCurWorld->GrpOpCell.InUse->DelGrp(d, 0);
  }
};

// The steps that tell every group of its type walk the groups as they are when their turn comes:
// a group that a hook deleted on the way is not told (it used to be, through a stale pointer),
// and every other group still is.
TEST_F(ArrangeTest, GroupDeletedByATypeHookIsNotToldLater) {
  struct Case {
    char const *name;
    int mode;
  };
  for (Case c : {Case{"dissolve assemblies", 3}, Case{"make instances", 1}}) {
    SCOPED_TRACE(c.name);
    MakeAssembly();
    brGroup *last = gp->GenGrp();
    gp->AddShl(last, Shell(), nullptr);
    gDoomed = last->ElID();
    gTold.clear();
    ASSERT_EQ(w->RegAttr(brPtr<brAtData>(new DeletingTypeHook("G@DelNote"))), 1);
    gp->ArrangeGrps(c.mode);
    w->UnregAttr("G@DelNote");
    EXPECT_EQ(m->FindElem(gDoomed, EL_GROUP), nullptr);
    EXPECT_EQ(std::count(gTold.begin() + 1, gTold.end(), gDoomed), 0);
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
      EXPECT_GE(std::count(gTold.begin(), gTold.end(), g->ElID()), 1) << g->ElID();
    while (m->TopGrp()) gp->DelGrp(m->TopGrp(), 0);
  }
}

// A registered prototype of the first hook list that, the first time a shell is put into a group,
// deletes the shell with the id in gDoomed; it notes every shell it is told of.
class DeletingShellHook : public brAtInt {
public:
  explicit DeletingShellHook(char const *n) : brAtInt(n) {}
  brAtClass AtClass() const override { return -1; }
  brAtData *Instance() const override { return new DeletingShellHook(AtName()); }
  void PreADDSHL(brGroup *, brShell *s, brShell *) override {
    gTold.push_back(s->ElID());
    if (gTold.size() > 1) return;
    brShell *d = brCurWorld->CurMdl()->FindShl(gDoomed);
    if (d && d != s) brCurWorld->SsOpCell.InUse->KillSS(d->ShlSs());
  }
};

// Loose shells are gathered by id: the last one, deleted by a hook when the first is put into
// the new group, is passed over (it used to be put in through a stale pointer).
TEST_F(ArrangeTest, LooseShellDeletedByAHookIsNotGathered) {
  struct Case {
    char const *name;
    std::function<void()> gather;
    bool leafGroups;  // the shells end in leaf groups (the placement's root goes again)
  };
  std::vector<Case> cases = {{"normalise", [&] { gp->ArrangeGrps(0); }, true},
                             {"whole model placement", [&] { gp->AutoPlaceGrp(nullptr, 0, 0.5, nullptr); }, false}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    Shell();
    Shell();
    Shell();
    brShell *last = m->TopShl();
    while (last->NextShl()) last = last->NextShl();
    gDoomed = last->ElID();
    gTold.clear();
    ASSERT_EQ(w->RegAttr(brPtr<brAtData>(new DeletingShellHook("S@DelNote"))), 1);
    c.gather();
    w->UnregAttr("S@DelNote");
    EXPECT_EQ(m->FindShl(gDoomed), nullptr);
    EXPECT_EQ(std::count(gTold.begin(), gTold.end(), gDoomed), 0);
    int shells = 0;
    for (brShell *s = m->TopShl(); s; s = s->NextShl(), shells++) {
      if (!c.leafGroups) continue;
      ASSERT_NE(s->ShlGrp(), nullptr);
      EXPECT_EQ(s->ShlGrp()->ChGrpNum(), 0);
    }
    EXPECT_EQ(shells, 2);
  }
}

// A registered prototype of the first hook list that, when the operator of kind gFireOn is told
// for the (gFireSkip+1)-th time, deletes the group with the id in gDoomed; from then on it notes
// every group it is told of in gTold (not those its own deletion tells of).
enum FireOn { kOnADDGRP, kOnRELGRP, kOnTRSGRP, kOnCPYSHL, kOnTRSSHL };
FireOn gFireOn = kOnADDGRP;
int gFireSkip = 0;
bool gFired = false;
class DeletingGrpHook : public brAtInt {
public:
  explicit DeletingGrpHook(char const *n) : brAtInt(n) {}
  brAtClass AtClass() const override { return -1; }
  brAtData *Instance() const override { return new DeletingGrpHook(AtName()); }
  void PreADDGRP(brGroup *p, brGroup *c, brGroup *) override { Told(kOnADDGRP, {p, c}); }
  void PreRELGRP(brGroup *p, brGroup *c, brGroup *) override { Told(kOnRELGRP, {p, c}); }
  void PreTRSGRP(brGroup *g, brMatrix const &) override { Told(kOnTRSGRP, {g}); }
  void PreCHGGRP(brGroup *g, int) override { Told(kOnTRSGRP, {g}, false); }
  void PreCPYSHL(brShell *) override { Told(kOnCPYSHL, {}); }
  void PreTRSSHL(brShell *, brMatrix const &) override { Told(kOnTRSSHL, {}); }

private:
  static void Told(FireOn k, std::initializer_list<brGroup *> gs, bool counts = true) {
    static bool deleting = false;
    if (deleting) return;
    if (gFired) {
      for (brGroup *g : gs) gTold.push_back(g->ElID());
      return;
    }
    if (!counts || k != gFireOn || gFireSkip-- > 0) return;
    gFired = deleting = true;
    brModel *m = brCurWorld->CurMdl();
    if (auto *d = static_cast<brGroup *>(m->FindElem(gDoomed, EL_GROUP)))
      brCurWorld->GrpOpCell.InUse->DelGrp(d, 0);
    deleting = false;
  }
};

// Every step that calls the Euler operators while working through groups it collected earlier
// looks each one up again when its turn comes: a group an attribute hook deleted on the way is
// passed over (it used to be reached through a stale pointer: told again, or a crash).
TEST_F(ArrangeTest, GroupDeletedByAHookMidStepIsPassedOver) {
  auto part = [&](brGroup *parent) {
    brGroup *g = gp->GenGrp();
    if (parent) gp->AddGrp(parent, g, nullptr);
    gp->AddShl(g, Shell(), nullptr);
    return g;
  };
  auto axis = [&](brGroup *parent) {
    brGroup *g = gp->GenGrp();
    brPtr<brAtData> at(new brAtChar("G@AxsDrw"));
    at->SetData("1", 2);
    g->SetAttr(at, 0);
    gp->AddGrp(parent, g, nullptr);
    return g;
  };
  struct Case {
    char const *name;
    FireOn on;
    int skip;
    std::function<brGroup *()> build;  // the model; gives the group the hook deletes
    std::function<void()> run;
  };
  std::vector<Case> cases = {
      {"instances: a later head", kOnADDGRP, 0,
       [&] {
         brGroup *top = gp->GenGrp(), *next = gp->GenGrp();
         part(next);
         brGroup *p1 = Named("Wheel"), *p2 = Named("Wheel %2");
         gp->AddGrp(top, p1, nullptr);
         gp->AddGrp(top, p2, nullptr);
         brGroup *leaf = part(p1);
         gp->AddGrp(p2, leaf, nullptr);
         return next;
       },
       [&] { gp->ArrangeGrps(1); }},
      {"instances: a later member", kOnRELGRP, 0,
       [&] {
         brGroup *p1 = Named("Wheel"), *p2 = Named("Wheel %2"), *p3 = Named("Wheel %3");
         brGroup *leaf = part(p1);
         gp->AddGrp(p2, leaf, nullptr);
         gp->AddGrp(p3, leaf, nullptr);
         brGroup *top = gp->GenGrp();
         for (brGroup *p : {p1, p2, p3}) gp->AddGrp(top, p, nullptr);
         return p3;
       },
       [&] { gp->ArrangeGrps(1); }},
      {"merge: a later child of the second assembly", kOnRELGRP, 1,
       [&] {
         brGroup *top = gp->GenGrp(), *a1 = Named("A"), *a2 = Named("A %2");
         brGroup *x = part(nullptr), *y = part(nullptr);
         brGroup *kids[2][2];
         for (int i = 0; i < 2; i++) {
           brGroup *a = i ? a2 : a1;
           gp->AddGrp(top, a, nullptr);
           for (int k = 0; k < 2; k++) {
             kids[i][k] = gp->GenGrp();
             gp->AddGrp(a, kids[i][k], nullptr);
             gp->AddGrp(kids[i][k], k ? y : x, nullptr);
           }
           gp->ChgGrp(a, 1);
         }
         return kids[1][1];
       },
       [&] { gp->ArrangeGrps(2); }},
      {"dissolve: a later parent", kOnRELGRP, 0,
       [&] {
         brGroup *t1 = gp->GenGrp(), *t2 = gp->GenGrp(), *d = Named("d");
         gp->AddGrp(t1, d, nullptr);
         gp->AddGrp(t2, d, nullptr);
         part(d);
         part(d);
         gp->ChgGrp(d, 1);
         return t2;
       },
       [&] { gp->ArrangeGrps(3); }},
      {"dissolve: a later child", kOnRELGRP, 1,
       [&] {
         Assembly a = MakeAssembly();
         return a.c2;
       },
       [&] { gp->ArrangeGrps(3); }},
      {"unshare: a later root", kOnADDGRP, 0,
       [&] {
         brGroup *r1 = gp->GenGrp(), *r2 = gp->GenGrp(), *asmb = gp->GenGrp();
         gp->AddGrp(r1, asmb, nullptr);
         gp->AddGrp(r2, asmb, nullptr);
         part(asmb);
         brGroup *r3 = gp->GenGrp();
         part(r3);
         return r3;
       },
       [&] { gp->ArrangeGrps(4); }},
      {"unshare: a later parent", kOnRELGRP, 0,
       [&] {
         brGroup *top = gp->GenGrp(), *r1 = gp->GenGrp(), *r2 = gp->GenGrp(), *r3 = gp->GenGrp();
         brGroup *asmb = gp->GenGrp();
         for (brGroup *r : {r1, r2, r3}) {
           gp->AddGrp(top, r, nullptr);
           gp->AddGrp(r, asmb, nullptr);
         }
         part(asmb);
         return r3;
       },
       [&] { gp->ArrangeGrps(4); }},
      {"placement moved up: a later placement", kOnTRSGRP, 0,
       [&] {
         brGroup *top = gp->GenGrp(), *pl1 = gp->GenGrp();
         gp->AddGrp(top, pl1, nullptr);
         part(pl1);
         brGroup *pl2 = gp->GenGrp();
         gp->AddGrp(top, pl2, nullptr);
         part(pl2);
         return pl2;
       },
       [&] { gp->ReduceGrps(1); }},
      {"assemblies collapsed: a later placement", kOnRELGRP, 0,
       [&] {
         brGroup *top = gp->GenGrp(), *asmb = gp->GenGrp(), *pl1 = gp->GenGrp(), *pl2 = gp->GenGrp();
         gp->AddGrp(top, asmb, nullptr);
         gp->AddGrp(asmb, pl1, nullptr);
         gp->AddGrp(asmb, pl2, nullptr);
         part(pl1);
         part(pl2);
         gp->ChgGrp(asmb, 1);
         return pl2;
       },
       [&] { gp->ReduceGrps(2); }},
      {"parts unshared: a later parent", kOnCPYSHL, 0,
       [&] {
         brGroup *a = gp->GenGrp(), *b = gp->GenGrp(), *c = gp->GenGrp();
         brGroup *p = part(a);
         gp->AddGrp(b, p, nullptr);
         gp->AddGrp(c, p, nullptr);
         return c;
       },
       [&] { gp->ReduceGrps(5); }},
      {"parts baked: a later part", kOnTRSSHL, 0,
       [&] {
         brGroup *top = gp->GenGrp();
         part(top);
         return part(top);
       },
       [&] { gp->ReduceGrps(4); }},
      {"axis groups: a later one", kOnRELGRP, 0,
       [&] {
         brGroup *top = gp->GenGrp();
         axis(top);
         return axis(top);
       },
       [&] { gp->ArrangeGrps(-1); }},
      {"placement: a later sibling", kOnTRSGRP, 0,
       [&] {
         brGroup *root = gp->GenGrp();
         part(root);
         part(root);
         return part(root);
       },
       [&] { gp->AutoPlaceGrp(m->TopGrp(), 0, 0.5, nullptr); }},
      {"placement: a group still waiting", kOnTRSGRP, 0,
       [&] {
         brGroup *root = gp->GenGrp(), *a = gp->GenGrp(), *b = gp->GenGrp();
         gp->AddGrp(root, a, nullptr);
         gp->AddGrp(root, b, nullptr);
         part(a);
         part(a);
         part(b);
         part(b);
         return b;
       },
       [&] { gp->AutoPlaceGrp(m->TopGrp(), 0, 0.5, nullptr); }},
  };
  w->RegAttr(brPtr<brAtData>(new brAtChar("G@AxsDrw")));
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    gDoomed = c.build()->ElID();
    gFireOn = c.on;
    gFireSkip = c.skip;
    gFired = false;
    gTold.clear();
    ASSERT_EQ(w->RegAttr(brPtr<brAtData>(new DeletingGrpHook("G@DelMid"))), 1);
    c.run();
    w->UnregAttr("G@DelMid");
    EXPECT_TRUE(gFired);
    EXPECT_EQ(m->FindElem(gDoomed, EL_GROUP), nullptr);
    EXPECT_EQ(std::count(gTold.begin(), gTold.end(), gDoomed), 0);
  }
}

// The world's Euler operators, refusing every shell put into a group.
class RefusingEuler : public brEuler1 {
public:
  void ADDSHL(brGroup *, brShell *, brShell *) override { throw brErrInvEuler("RefusingEuler", 1); }
};

// A loose shell makes the arrangement gather it into a group; that step is refused after the
// axis-drawing group has left the tree, and the group still comes back to both its parents.
TEST_F(ArrangeTest, AxisGroupsComeBackAlsoWhenAStepThrows) {
  w->RegAttr(brPtr<brAtData>(new brAtChar("G@AxsDrw")));
  brGroup *a = gp->GenGrp(), *b = gp->GenGrp(), *axis = gp->GenGrp();
  brPtr<brAtData> at(new brAtChar("G@AxsDrw"));
  at->SetData("1", 2);
  axis->SetAttr(at, 0);
  gp->AddGrp(a, axis, nullptr);
  gp->AddGrp(b, axis, nullptr);
  brShell *loose = Shell();
  RefusingEuler refusing;
  brEuler *real = w->EulerCell.InUse;
  w->EulerCell.InUse = &refusing;
  EXPECT_THROW(gp->ArrangeGrps(0), brErrInvEuler);
  EXPECT_TRUE(axis->IsPrGrp(a));
  EXPECT_TRUE(axis->IsPrGrp(b));
  EXPECT_EQ(axis->PrGrpNum(), 2);
  EXPECT_THROW(gp->ReduceGrps(2), brErrInvEuler);
  w->EulerCell.InUse = real;
  EXPECT_EQ(loose->ShlGrp(), nullptr);
  EXPECT_TRUE(axis->IsPrGrp(a));
  EXPECT_TRUE(axis->IsPrGrp(b));
  EXPECT_EQ(axis->PrGrpNum(), 2);
  // Unrefused, the arrangement runs through and the group keeps its parents.
  gp->ArrangeGrps(0);
  EXPECT_NE(loose->ShlGrp(), nullptr);
  EXPECT_TRUE(axis->IsPrGrp(a));
  EXPECT_TRUE(axis->IsPrGrp(b));
}

TEST_F(ArrangeTest, ReduceBakesPlacementsIntoShells) {
  brGroup *root = gp->GenGrp(), *asmb = gp->GenGrp(), *part = gp->GenGrp();
  gp->AddGrp(root, asmb, nullptr);
  gp->AddGrp(asmb, part, nullptr);
  brShell *s = Shell();
  gp->AddShl(part, s, nullptr);
  brMatrix t;
  t.Move(brVector(0, 0, 5));
  gp->TrsGrp(asmb, &t);
  gp->ReduceGrps(3);
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) EXPECT_EQ(g->MatCP(), nullptr);
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) EXPECT_NEAR(v->VxPt()->PosPrm().Z(), 5.0, 1e-9);
}

}  // namespace

namespace {

class PlaceTest : public ArrangeTest {};

TEST_F(PlaceTest, SecondOfTwoEqualPartsMovesAlongXByClearancePlusGap) {
  brGroup *root = gp->GenGrp(), *c1 = gp->GenGrp(), *c2 = gp->GenGrp();
  gp->AddGrp(root, c1, nullptr);
  gp->AddGrp(root, c2, nullptr);
  gp->AddShl(c1, Shell(), nullptr);
  gp->AddShl(c2, Shell(), nullptr);
  // Level limit 1 does not admit the given group (its depth is 1): nothing moves.
  gp->AutoPlaceGrp(root, 1, 0.5, nullptr);
  EXPECT_EQ(c2->MatCP(), nullptr);
  gp->AutoPlaceGrp(root, 0, 0.5, nullptr);
  EXPECT_EQ(c1->MatCP(), nullptr);
  ASSERT_NE(c2->MatCP(), nullptr);
  brVector p = brTransPnt(brVector(0, 0, 0), *c2->MatCP());
  EXPECT_TRUE(p.IsSame(brVector(1.5, 0, 0), 1e-9)) << p.X() << " " << p.Y() << " " << p.Z();
  // No attribute or work bit is left behind.
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) EXPECT_EQ(g->WorkBits() & 0x30u, 0u);
}

TEST_F(PlaceTest, WholeModelPlacementUsesATemporaryRoot) {
  brGroup *a = gp->GenGrp(), *b = gp->GenGrp();
  gp->AddShl(a, Shell(), nullptr);
  gp->AddShl(b, Shell(), nullptr);
  int groups = 0;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) groups++;
  gp->AutoPlaceGrp(nullptr, 0, -0.5, nullptr);
  int after = 0;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) after++;
  EXPECT_EQ(after, groups) << "the temporary root is gone";
  EXPECT_EQ(a->PrGrpNum(), 0);
  ASSERT_NE(b->MatCP(), nullptr);
  // A relative gap of -0.5 is half the anchor's largest extent (1).
  brVector p = brTransPnt(brVector(0, 0, 0), *b->MatCP());
  EXPECT_TRUE(p.IsSame(brVector(1.5, 0, 0), 1e-9));
}

TEST_F(PlaceTest, ARecordArrayThatCannotBeHadIsOutOfMemory) {
  // Three children and the group's own shells: four records, refused by the allocator. The
  // error names the engine; the temporary attributes, work bits and root are gone again.
  auto tree = [&](brGroup *root) {
    for (int i = 0; i < 3; i++) {
      brGroup *c = gp->GenGrp();
      gp->AddShl(c, Shell(), nullptr);
      if (root) gp->AddGrp(root, c, nullptr);
    }
  };
  for (bool given : {true, false}) {
    SCOPED_TRACE(given ? "a given group" : "the whole model");
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brGroup *root = given ? gp->GenGrp() : nullptr;
    tree(root);
    int groups = 0;
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) groups++;
    gRefuseSize = 4 * sizeof(brPlaceRec);
    try {
      gp->AutoPlaceGrp(root, 0, 0.5, nullptr);
      ADD_FAILURE() << "placed without its records";
    } catch (brErrNoMemory const &e) {
      EXPECT_STREQ(e.File(), "brGrpOp0Auto");
      EXPECT_EQ(e.Line(), 71);
    }
    EXPECT_EQ(gRefuseSize.load(), 0u) << "the allocator was never asked";
    gRefuseSize = 0;
    int after = 0;
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
      after++;
      EXPECT_EQ(g->WorkBits() & 0x30u, 0u);
      EXPECT_EQ(g->MatCP(), nullptr);
      brArray<brPtr<brAtData>> attrs = g->AllAttr();
      for (int i = 0; i < attrs.Size(); i++) EXPECT_NE(std::strncmp(attrs[i]->AtName(), "_%", 2), 0);
    }
    EXPECT_EQ(after, groups);
  }
  // A count that no heap holds: the same error from the array's own allocation.
  EXPECT_THROW(brGrpOp0::NewPlaceRecs(std::vector<brPlaceRec>().max_size(), 71), brErrNoMemory);
  EXPECT_THROW(brGrpOp0::NewPlaceRecs(static_cast<std::size_t>(-1), 71), brErrNoMemory);
}

TEST_F(PlaceTest, AxisClassOfBoxes) {
  auto box = [](double x, double y, double z) { return brBox(brVector(0, 0, 0), brVector(x, y, z), 0, 1e-6); };
  EXPECT_EQ(brGrpOp0::AxisClass(box(1, 1, 5)), 3);
  EXPECT_EQ(brGrpOp0::AxisClass(box(5, 1, 1.1)), 1);
  EXPECT_EQ(brGrpOp0::AxisClass(box(1, 4, 1.2)), 2);
  EXPECT_EQ(brGrpOp0::AxisClass(box(1, 2, 4)), 0);
  EXPECT_EQ(brGrpOp0::AxisClass(box(1, 1, 0)), 0);
}

}  // namespace
