// What the model level does when the heap, a pool or the array storage gives nothing: the site
// each failure is raised from and what it leaves behind.
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "brAtHash.h"
#include "brAtIDBase.h"
#include "brAtValue.h"
#include "brEdSeq.h"
#include "brElHash.h"
#include "brError.h"
#include "brGrpHash.h"
#include "kaxAllocFail.h"
#include "kaxErrorSite.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

// A world that cannot be made leaves the current one as it was, whichever allocation fails; the
// allocation of the world object itself is refused by the world's own site.
TEST(NoMemory, OpenOfANewWorldAnswersMinusOneAndChangesNothing) {
  for (KaxAlloc kind : {KaxAlloc::Heap, KaxAlloc::Pool}) {
    for (bool another : {true, false}) {
      if (another) ASSERT_EQ(brWorld::Open(nullptr), 0);
      brWorld *before = brCurWorld;
      brEps *eps = brCurEps;
      brStr *str = brCurStr;
      int r = 0;
      long refused = KaxSweep(
          kind, [] {}, [&] { r = brWorld::Open(nullptr); },
          [&](long n) {
            if (n == 0) {
              ASSERT_EQ(r, 0);
              ASSERT_NE(brCurWorld, before);
              brWorld::Close();  // the world made goes
              brCurWorld = before;
              brCurEps = eps;
              brCurStr = str;
              return;
            }
            EXPECT_EQ(r, -1) << n;
            EXPECT_EQ(brCurWorld, before) << n;
            EXPECT_EQ(brCurEps, eps) << n;
            EXPECT_EQ(brCurStr, str) << n;
          });
      EXPECT_GT(refused, 0);
      if (another) brWorld::Close();
      EXPECT_EQ(brCurWorld, nullptr);
    }
  }
  KaxFailNth fail(KaxAlloc::Heap, 1);
  EXPECT_EQ(ErrorSite<brErrNoMemory>([] { delete new brWorld; }), "brWorld.cpp:90");
}

class NoMemoryTest : public ModelTest {};

// Each row: the operation run with the chosen allocation refused, and what it prints afterwards:
// the error's site, then the state the failure left.
struct Site {
  char const *what;
  std::function<std::string()> run;
  char const *expect;
};

// Identifier texts from a plain map in place of a model.
struct Ids : brAtIDBase {
  explicit Ids(std::map<int, std::string> m) : brAtIDBase("M%IDHash"), ids(std::move(m)) {}
  char const *UserID(brModel *, int key) const override {
    auto it = ids.find(key);
    return it == ids.end() ? nullptr : it->second.c_str();
  }
  std::map<int, std::string> ids;
};

std::string Num(char const *k, long v) { return std::string(" ") + k + " " + std::to_string(v); }

TEST_F(NoMemoryTest, SitesAndTheStateLeft) {
  Site const rows[] = {
      // A path of more than one group needs storage of its own; the next walk is whole.
      {"group path",
       [&] {
         brGroup *r = new brGroup(model), *p = new brGroup(model), *g = new brGroup(model);
         for (brGroup *x : {r, p, g}) brTpBuild::Register(model, x);
         brTpBuild::AddGrp(r, p);
         brTpBuild::AddGrp(p, g);
         brGrpPath path;
         std::string s;
         {
           KaxFailNth fail(KaxAlloc::Array, 1);
           s = ErrorSite<brErrNoMemory>([&] { g->TopGrpPath(path, nullptr, nullptr, 0); });
         }
         brGrpPath again = g->TopGrpPath(path, nullptr, nullptr, 0);
         return s + Num("path", again.Size()) + Num("check", model->Check());
       },
       "..\\BrBase0\\brArray.h:178 path 3 check 0"},
      // A long user name is copied to the heap; refused, nothing of the attribute is left.
      {"long attribute name",
       [] {
         KaxFailNth fail(KaxAlloc::Heap, 1);
         return ErrorSite<brErrNoMemory>([] { delete new brAtInt("M#AVeryLongUserName"); });
       },
       "brAtData:1741"},
      // Attribute values above 128 bytes come from the heap.
      {"large attribute value",
       [] {
         struct Big : brAtInt {
           Big() : brAtInt("M#Big") {}
           char room[256] = {};
         };
         KaxFailNth fail(KaxAlloc::Attr, 1);
         return ErrorSite<brErrNoMemory>([] { delete new Big; });
       },
       "brAtData:1790"},
      // The fifth attribute of an element outgrows the seven inline slots: the slots stay as they
      // were and the insertion stays done.
      {"attribute table rehash",
       [&] {
         brAtHash *t = new brAtHash;
         char const *names[] = {"M#A1", "M#A2", "M#A3", "M#A4", "M#A5"};
         for (int i = 0; i < 4; i++) t->SetAttr(brPtr<brAtData>(new brAtInt(names[i])));
         brPtr<brAtData> fifth(new brAtInt(names[4]));
         std::string s;
         {
           KaxFailNth fail(KaxAlloc::Heap, 1);
           s = ErrorSite<brErrNoMemory>([&] { t->SetAttr(fifth); });
         }
         s += Num("live", t->AtNum()) + Num("cap", t->Capacity()) +
              Num("found", static_cast<brAtData *>(t->FindAttr("M#A5")) == static_cast<brAtData *>(fifth)) +
              Num("first", static_cast<brAtData *>(t->FindAttr("M#A1")) != nullptr);
         delete t;
         return s;
       },
       "brAtHash.cpp:140 live 5 cap 7 found 1 first 1"},
      // The element table of the world's models: a rebuild whose slot array cannot be had leaves
      // the table as it was.
      {"element table rehash",
       [] {
         brElHash *h = new brElHash;
         std::string s;
         {
           KaxFailNth fail(KaxAlloc::Array, 1);
           s = ErrorSite<brErrNoMemory>([&] { h->Rehash(0, nullptr, nullptr, 3000); });
         }
         s += Num("cap", h->Capacity()) + Num("live", h->Live());
         delete h;
         return s;
       },
       "brElHash.cpp:180 cap 4095 live 0"},
      // The index of an ordered group set, built when the fifth member arrives: refused, the set
      // stays usable without it and builds it on the next change.
      {"member set index",
       [&] {
         brGrpHash *set = new brGrpHash(0);
         brGroup *g[6];
         for (auto &x : g) {
           x = new brGroup(model);
           brTpBuild::Register(model, x);
         }
         for (int i = 0; i < 4; i++) set->AddElem(g[i], nullptr);
         std::string s;
         {
           // The first request grows the member array; the second is the index.
           KaxFailNth fail(KaxAlloc::Heap, 2);
           s = ErrorSite<brErrNoMemory>([&] { set->AddElem(g[4], nullptr); });
         }
         int pos = 0;
         s += Num("members", set->GrpNum()) + Num("found", set->FindID(g[4]->ElID(), &pos) == g[4]);
         set->AddElem(g[5], nullptr);
         s += Num("index", set->IndexSize()) + Num("members", set->GrpNum()) +
              Num("found", set->FindID(g[2]->ElID(), &pos) == g[2]);
         delete set;
         return s;
       },
       "brGrpHash.cpp:230 members 5 found 1 index 31 members 6 found 1"},
      // The identifier table grows with its fourth key; refused, the key stays entered.
      {"identifier table resize",
       [] {
         Ids t({{1, "bolt"}, {2, "nut"}, {3, "washer"}, {4, "pin"}});
         for (int k = 1; k <= 3; k++) t.Add(nullptr, k);
         std::string s;
         {
           KaxFailNth fail(KaxAlloc::Array, 1);
           s = ErrorSite<brErrNoMemory>([&] { t.Add(nullptr, 4); });
         }
         return s + Num("size", t.Table().Size()) + Num("found", t.Find(nullptr, "pin", nullptr, 0));
       },
       "brAtIDBase.cpp:569 size 8 found 4"},
      // Every storage request of the call refused in turn, its name's among them.
      {"identifier unique name",
       [] {
         Ids t({{1 << 24 | 1, "bolt"}, {1 << 24 | 2, "bolt"}});
         t.Add(nullptr, 1 << 24 | 1);
         t.Add(nullptr, 1 << 24 | 2);
         std::set<std::string> seen;
         std::string site;
         long refused = KaxSweep(
             KaxAlloc::Heap, [] {},
             [&] { site = ErrorSite<brErrNoMemory>([&] { std::free(t.UniqueName(nullptr, 1 << 24 | 2, nullptr, 1)); }); },
             [&](long n) { seen.insert(n ? site : "then " + site); });
         std::string r = std::to_string(refused > 1);
         for (auto const &x : seen) r += " " + x;
         return r;
       },
       "1 brAtIDBase.cpp:341 then no error"},
      // Element storage above 640 bytes comes from the heap; up to it, from the pools.
      {"element storage",
       [] {
         std::string s;
         for (std::size_t size : {700, 64}) {
           KaxFailNth fail(size > 640 ? KaxAlloc::Heap : KaxAlloc::Pool, 1);
           s += ErrorSite<brErrNoMemory>([&] { brElem::operator delete(brElem::operator new(size), size); }) + " ";
         }
         return s;
       },
       "brElem:311 brMemory.cpp:148 "},
      // Edge sequences of two or more half-edges take storage; the sized constructor makes none.
      {"edge sequence",
       [] {
         KaxFailNth fail(KaxAlloc::Array, 1);
         return ErrorSite<brErrNoMemory>([] { brEdSeq s(3); });
       },
       "..\\BrBase0\\brArray.h:178"},
  };
  for (Site const &r : rows) EXPECT_EQ(r.run(), r.expect) << r.what;
}

// A model goes from destructors and from the clean-up after a failed read: its deletion asks for
// no storage, so no refusal can stop it half done. The model holds shells with geometry, a group
// and a layer with members, and loose geometry of every kind, reached only through its table.
TEST_F(NoMemoryTest, ModelDeletionAsksForNothing) {
  auto make = [&] {
    brModel *m = brTpBuild::NewModel(world);
    ModelFixture::Options opt;
    opt.curves = opt.surfaces = true;
    brShell *a = ModelFixture::Cube(m, brVector(0, 0, 0), brVector(1, 1, 1), opt);
    brShell *b = ModelFixture::Tetrahedron(m, opt);
    brGroup *g = new brGroup(m);
    brTpBuild::Register(m, g);
    brTpBuild::AddShl(g, a);
    brLayer *y = new brLayer(m);
    brTpBuild::Register(m, y);
    brTpBuild::AddLyrShl(y, b);
    brTpBuild::AddLyrGrp(y, g);
    // Geometry detached from its owners, and a surface set of no shell.
    auto loosen = [m](auto *x) {
      brGmBuild::SetGmFlag(x, 0x80u, 0);
      brGmBuild::LinkOf(x) = m;
      return x;
    };
    brVertex *v = a->TopVx(), *v2 = v->NextVx();
    brEdge *e = a->TopEd();
    brFace *f = b->TopFc();
    brPoint *p = v->VxPt(), *p2 = v2->VxPt();
    brCurve *c = e->EdCv();
    brSurface *sf = f->FcSf();
    brSfSet *ss = brGmBuild::NewSfSet(b, 0);
    brTpBuild::SetPoint(v, nullptr);
    brTpBuild::SetPoint(v2, nullptr);
    brTpBuild::SetCurve(e, nullptr);
    brTpBuild::SetSurface(f, nullptr);
    brTpBuild::SetShlGm(b, nullptr);
    loosen(p), loosen(p2), loosen(c), loosen(sf), loosen(ss);
    // One far beyond the ids in use, as a file may number it.
    brTpBuild::Unregister(m, p2);
    brTpBuild::SetID(p2, 1 << 20);
    m->ElHash()->Insert(p2);
    return m;
  };
  // Each allocator refusing everything: what the deletion asked of it, and what it threw.
  std::string r;
  for (KaxAlloc kind : {KaxAlloc::Pool, KaxAlloc::Array, KaxAlloc::Attr, KaxAlloc::Heap}) {
    brModel *m = make();
    int id = m->ElID();
    long asked;
    char const *threw = "";  // nothing of the test itself may ask while armed
    int line = 0;
    {
      KaxFailNth fail(kind, 1, true);
      try {
        brTpBuild::DelModel(m);
      } catch (brErrNoMemory const &e) {
        threw = e.File();
        line = e.Line();
      } catch (std::bad_alloc const &) {
        threw = "std::bad_alloc";
      }
      asked = fail.Asked();
    }
    r += Num("asked", asked) + (*threw ? std::string(" ") + threw + ":" + std::to_string(line) : "") +
         Num("gone", world->FindMdl(id) == nullptr);
  }
  EXPECT_EQ(r, " asked 0 gone 1 asked 0 gone 1 asked 0 gone 1 asked 0 gone 1");
  EXPECT_EQ(world->TopMdl(), model);
  EXPECT_EQ(world->Check(), 0);

  // The world's table of models, grown ahead, shrinks as a model leaves it; refused, the model
  // has left all the same and the table keeps its size.
  brModel *m = brTpBuild::NewModel(world);
  int id = m->ElID();
  brElHash *t = world->MdlHash();
  t->Rehash(0, nullptr, nullptr, 3000);
  int cap = t->Capacity();
  {
    KaxFailNth fail(KaxAlloc::Array, 1);
    EXPECT_EQ(ErrorSite<brErrNoMemory>([&] { brTpBuild::DelModel(m); }), "no error");
    EXPECT_TRUE(fail.Fired());
  }
  EXPECT_EQ(world->FindMdl(id), nullptr);
  EXPECT_EQ(world->TopMdl(), model);
  EXPECT_EQ(t->Capacity(), cap);
  EXPECT_EQ(t->Live(), 1);
  EXPECT_EQ(world->Check(), 0);
}

}  // namespace
