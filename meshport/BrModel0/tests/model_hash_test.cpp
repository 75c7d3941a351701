// The element hash and the membership sets.
#include <sys/mman.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "brElHash.h"
#include "brGrpHash.h"
#include "model_test_env.h"

namespace {

// Plain elements of a chosen kind and id, owned by the test.
class KindElem : public brTpElem {
public:
  KindElem(brElType t, int id) : m_t(t) { brTpBuild::SetID(this, id); }
  brElType ElType() const override { return m_t; }

private:
  brElType m_t;
};

struct Elems {
  std::vector<std::unique_ptr<KindElem>> all;
  KindElem *Make(brElType t, int id) {
    all.push_back(std::make_unique<KindElem>(t, id));
    return all.back().get();
  }
};

}  // namespace

TEST(ElemHash, HomeSlotsAndSteps) {
  EXPECT_EQ(brElHash::KeyNum(19, 1, 4095), 332);
  EXPECT_EQ(brElHash::Step(332, 4095), 4);
  EXPECT_EQ(brElHash::KeyNum(36, 10, 4095), 2704);
  EXPECT_EQ(brElHash::Step(2704, 4095), 8);
  int const expect4095[] = {8, 8, 4, 2, 4, 1, 2, 1};
  int const expect8191[] = {8, 7, 6, 5, 4, 3, 2, 1};
  for (int r = 0; r < 8; r++) {
    EXPECT_EQ(brElHash::Step(r, 4095), expect4095[r]);
    EXPECT_EQ(brElHash::Step(r, 8191), expect8191[r]);
  }
}

TEST(ElemHash, GrowShrinkAndReuse) {
  Elems es;
  brElHash *h = new brElHash;
  EXPECT_EQ(h->Capacity(), 4095);
  EXPECT_EQ(h->Find(EL_FACE, 1), nullptr);
  std::vector<KindElem *> faces;
  for (int i = 1; i <= 2729; i++) {
    faces.push_back(es.Make(EL_FACE, i));
    ASSERT_EQ(h->Insert(faces.back()), 1);
  }
  EXPECT_EQ(h->Capacity(), 4095);
  faces.push_back(es.Make(EL_FACE, 2730));
  h->Insert(faces.back());
  EXPECT_EQ(h->Capacity(), 8191);
  for (int i = 1; i <= 2730; i++) ASSERT_EQ(h->Find(EL_FACE, i), faces[i - 1]) << i;
  EXPECT_EQ(h->Insert(faces[5]), 0);
  for (int i = 2730; i > 1366; i--) ASSERT_EQ(h->Remove(faces[i - 1]), 1);
  EXPECT_EQ(h->Capacity(), 8191);
  h->Remove(faces[1365]);
  EXPECT_EQ(h->Capacity(), 4095);
  EXPECT_EQ(h->Remove(faces[1365]), 0);
  // A removal leaves a deleted mark that the next insertion on its path reuses; an element
  // sitting past that mark is not entered twice.
  Elems few;
  brElHash *g = new brElHash;
  KindElem *a = few.Make(EL_EDGE, 10), *b = few.Make(EL_EDGE, 10 + 4095 * 64);
  g->Insert(a);
  g->Insert(b);
  g->Remove(a);
  EXPECT_EQ(g->Deleted(), 1);
  EXPECT_EQ(g->Insert(b), 0);
  EXPECT_EQ(g->Live(), 1);
  g->Insert(a);
  EXPECT_EQ(g->Deleted(), 0);
  EXPECT_EQ(g->Find(EL_EDGE, 10), a);
  // Collecting the largest ids per kind.
  int geo[16], other[16];
  g->Insert(few.Make(EL_POINT, 7));
  EXPECT_EQ(g->Rehash(0, geo, other, 0), 0);
  EXPECT_EQ(geo[EL_POINT & 15], 7);
  EXPECT_EQ(other[EL_EDGE & 15], 10 + 4095 * 64);
  EXPECT_EQ(g->AllElem(EL_EDGE).Size(), 2);
  brElHash *big = new brElHash;
  EXPECT_EQ(big->Rehash(0, nullptr, nullptr, 3000), 1);
  EXPECT_EQ(big->Capacity(), 16383);
  // Room made ahead for a bulk of registrations stays while they are entered raw; an ordinary
  // insertion lets the table shrink to its load again.
  Elems bulk;
  for (int i = 1; i <= 10; i++) big->InsertRaw(bulk.Make(EL_VERTEX, i));
  EXPECT_EQ(big->Capacity(), 16383);
  EXPECT_EQ(big->Live(), 10);
  ASSERT_EQ(big->Insert(bulk.Make(EL_VERTEX, 11)), 1);
  EXPECT_EQ(big->Capacity(), 4095);
  for (int i = 1; i <= 11; i++) EXPECT_EQ(big->Find(EL_VERTEX, i), bulk.all[i - 1].get()) << i;
  delete big;
  delete g;
  delete h;
}

// Elements whose kinds and low id bits agree share the key bits a probe compares first: each
// is still told apart by its full id and kind, across growth, removals and a rebuild.
TEST(ElemHash, SameKeyBitsToldApart) {
  Elems es;
  brElHash *h = new brElHash;
  std::vector<KindElem *> faces, edges;
  for (int t = 0; t < 2000; t++) {
    faces.push_back(es.Make(EL_FACE, 5 + 1024 * t));
    edges.push_back(es.Make(EL_EDGE, 5 + 1024 * t));
    ASSERT_EQ(h->Insert(faces.back()), 1);
    ASSERT_EQ(h->Insert(edges.back()), 1);
  }
  auto check = [&](int from) {
    for (int t = from; t < 2000; t++) {
      ASSERT_EQ(h->Find(EL_FACE, 5 + 1024 * t), faces[t]) << t;
      ASSERT_EQ(h->Find(EL_EDGE, 5 + 1024 * t), edges[t]) << t;
    }
    EXPECT_EQ(h->Find(EL_FACE, 5 + 1024 * 2000), nullptr);
    EXPECT_EQ(h->Find(EL_LOOP, 5), nullptr);
    EXPECT_EQ(h->AllElem(EL_FACE).Size(), 2000 - from);
    EXPECT_EQ(h->AllElem(EL_EDGE).Size(), 2000 - from);
  };
  check(0);
  for (int t = 0; t < 1000; t++) ASSERT_EQ(h->Remove(faces[t]), 1);
  for (int t = 0; t < 1000; t++) {
    ASSERT_EQ(h->Find(EL_FACE, 5 + 1024 * t), nullptr) << t;
    ASSERT_EQ(h->Remove(edges[t]), 1);
  }
  check(1000);
  EXPECT_EQ(h->Rehash(0, nullptr, nullptr, 20000), 1);
  check(1000);
  delete h;
}

// Lookups above the largest id a kind ever had end at once; removing that element does not
// lower the bound, and kinds keep bounds of their own through a resize.
TEST(ElemHash, IdsAboveTheLargestAreMissing) {
  Elems es;
  brElHash *h = new brElHash;
  KindElem *top = es.Make(EL_FACE, 7000);
  ASSERT_EQ(h->Insert(top), 1);
  std::vector<KindElem *> low;
  for (int id = 1; id <= 6000; id++) {
    low.push_back(es.Make(EL_FACE, id));
    ASSERT_EQ(h->Insert(low.back()), 1);
  }
  KindElem *edge = es.Make(EL_EDGE, 3);
  ASSERT_EQ(h->Insert(edge), 1);
  EXPECT_EQ(h->Find(EL_FACE, 7000), top);
  EXPECT_EQ(h->Find(EL_FACE, 7001), nullptr);
  EXPECT_EQ(h->Find(EL_EDGE, 3), edge);
  EXPECT_EQ(h->Find(EL_EDGE, 4), nullptr);
  ASSERT_EQ(h->Remove(top), 1);
  EXPECT_EQ(h->Find(EL_FACE, 7000), nullptr);
  KindElem *again = es.Make(EL_FACE, 6500);  // below the old top: found after the removal
  ASSERT_EQ(h->Insert(again), 1);
  EXPECT_EQ(h->Find(EL_FACE, 6500), again);
  EXPECT_EQ(h->Rehash(0, nullptr, nullptr, 40000), 1);
  for (int id = 1; id <= 6000; id += 599) EXPECT_EQ(h->Find(EL_FACE, id), low[id - 1]) << id;
  EXPECT_EQ(h->Find(EL_FACE, 6500), again);
  EXPECT_EQ(h->Find(EL_EDGE, 3), edge);
  delete h;
}

// A model's table finds elements through arrays by id: no probing, no rebuild, pages that come
// and go with their ids; a second element under a taken key waits behind the first.
TEST(ElemIdTable, FindInsertRemoveAndCollect) {
  Elems es;
  brElHash *h = brElHash::NewIdTable();
  EXPECT_EQ(h->Find(EL_FACE, 1), nullptr);
  EXPECT_EQ(h->AllElem(EL_FACE).Size(), 0);
  std::vector<KindElem *> faces;
  for (int id = 1; id <= 5000; id++) {
    faces.push_back(es.Make(EL_FACE, id));
    ASSERT_EQ(h->Insert(faces.back()), 1);
  }
  KindElem *edge = es.Make(EL_EDGE, 70000), *pt = es.Make(EL_POINT, 3);
  h->InsertRaw(edge);
  ASSERT_EQ(h->Insert(pt), 1);
  EXPECT_EQ(h->Insert(faces[9]), 0);
  EXPECT_EQ(h->Live(), 5002);
  EXPECT_EQ(h->Deleted(), 0);
  for (int id = 1; id <= 5000; id += 97) ASSERT_EQ(h->Find(EL_FACE, id), faces[id - 1]) << id;
  EXPECT_EQ(h->Find(EL_FACE, 5001), nullptr);
  EXPECT_EQ(h->Find(EL_FACE, 1 << 30), nullptr);
  EXPECT_EQ(h->Find(EL_FACE, 0), nullptr);
  EXPECT_EQ(h->Find(EL_EDGE, 70000), edge);
  EXPECT_EQ(h->Find(EL_LOOP, 70000), nullptr);
  // Listing in id order.
  brArray<brElem *> all = h->AllElem(EL_FACE);
  ASSERT_EQ(all.Size(), 5000);
  EXPECT_EQ(all[0], faces[0]);
  EXPECT_EQ(all[4999], faces[4999]);
  // The largest id per kind, temporary attributes cleared on the way.
  int geo[16], other[16];
  EXPECT_EQ(h->Rehash(1, geo, other, 0), 0);
  EXPECT_EQ(other[EL_FACE & 15], 5000);
  EXPECT_EQ(other[EL_EDGE & 15], 70000);
  EXPECT_EQ(geo[EL_POINT & 15], 3);
  EXPECT_EQ(geo[EL_CURVE & 15], 0);
  // Removal: a whole page of ids empties and goes; absent elements are refused.
  int slots = h->Capacity();
  for (int id = 1; id <= 1023; id++) ASSERT_EQ(h->Remove(faces[id - 1]), 1);
  EXPECT_LT(h->Capacity(), slots);
  EXPECT_EQ(h->Remove(faces[0]), 0);
  EXPECT_EQ(h->Find(EL_FACE, 1), nullptr);
  EXPECT_EQ(h->Find(EL_FACE, 1024), faces[1023]);
  EXPECT_EQ(h->Live(), 5002 - 1023);
  // A second element under a taken key is found once the first has gone.
  KindElem *twin = es.Make(EL_FACE, 2000);
  ASSERT_EQ(h->Insert(twin), 1);
  EXPECT_EQ(h->Insert(twin), 0);
  EXPECT_EQ(h->Find(EL_FACE, 2000), faces[1999]);
  ASSERT_EQ(h->Remove(faces[1999]), 1);
  EXPECT_EQ(h->Find(EL_FACE, 2000), twin);
  ASSERT_EQ(h->Remove(twin), 1);
  EXPECT_EQ(h->Find(EL_FACE, 2000), nullptr);
  // Emptied whole, without reading an element: those destroyed already are never met.
  KindElem *gone = es.Make(EL_LOOP, 8);
  h->Insert(gone);
  es.all.erase(std::find_if(es.all.begin(), es.all.end(), [&](auto &p) { return p.get() == gone; }));
  h->Clear();
  EXPECT_EQ(h->Live(), 0);
  EXPECT_EQ(h->Find(EL_FACE, 1024), nullptr);
  EXPECT_EQ(h->Remove(faces[2000]), 0);
  EXPECT_EQ(h->Insert(faces[2000]), 1);
  EXPECT_EQ(h->Find(EL_FACE, 2001), faces[2000]);
  brElHash *fresh = h->NewElHash();
  EXPECT_EQ(fresh->Insert(faces[0]), 1);
  EXPECT_EQ(fresh->Find(EL_FACE, 1), faces[0]);
  delete fresh;
  delete h;
}

// Elements made and killed one after the other, each alone on its page, as an operator's
// short-lived loops and edges are: the page that emptied serves again, and whatever kind or
// place it serves next, it holds none of the elements it held before.
TEST(ElemIdTable, PagesEmptiedAndMadeAgainHoldNothingOld) {
  Elems es;
  brElHash *h = brElHash::NewIdTable();
  KindElem *keep = es.Make(EL_FACE, 1);
  ASSERT_EQ(h->Insert(keep), 1);
  std::vector<KindElem *> gone;
  brElType const kinds[] = {EL_LOOP, EL_EDGE, EL_LOOP, EL_VERTEX};
  for (int i = 0; i < 40; i++) {
    brElType kind = kinds[i % 4];
    int id = 5000 + i * 700;  // pages of their own, now and then the page just emptied
    KindElem *e = es.Make(kind, id);
    ASSERT_EQ(h->Insert(e), 1) << i;
    EXPECT_EQ(h->Find(kind, id), e) << i;
    for (KindElem *g : gone) ASSERT_EQ(h->Find(g->ElType(), g->ElID()), nullptr) << i << " " << g->ElID();
    EXPECT_EQ(h->AllElem(kind).Size(), 1) << i;
    ASSERT_EQ(h->Remove(e), 1) << i;
    gone.push_back(e);
    EXPECT_EQ(h->Live(), 1);
  }
  // Several pages emptied at once, more than are kept, then made again.
  std::vector<KindElem *> many;
  for (int p = 0; p < 20; p++) {
    many.push_back(es.Make(EL_EDGE, 100000 + p * 1024 + p));
    ASSERT_EQ(h->Insert(many.back()), 1);
  }
  for (KindElem *e : many) ASSERT_EQ(h->Remove(e), 1);
  for (int p = 0; p < 20; p++) {
    KindElem *e = es.Make(EL_VERTEX, 100000 + p * 1024 + 1023 - p);
    ASSERT_EQ(h->Insert(e), 1);
    EXPECT_EQ(h->AllElem(EL_VERTEX).Size(), p + 1);
  }
  EXPECT_EQ(h->AllElem(EL_EDGE).Size(), 0);
  for (KindElem *e : many) EXPECT_EQ(h->Find(EL_EDGE, e->ElID()), nullptr);
  EXPECT_EQ(h->Find(EL_FACE, 1), keep);
  EXPECT_EQ(h->Live(), 21);
  delete h;
}

// A model of a few elements of many kinds, as every model read starts: its table holds slots for
// about the ids it has, not a page of 1024 for each kind; the first page grows as ids do.
TEST(ElemIdTable, SmallModelsTakeFewSlots) {
  Elems es;
  brElHash *h = brElHash::NewIdTable();
  brElType const kinds[] = {EL_SHELL, EL_FACE, EL_LOOP, EL_EDGE, EL_HALF, EL_VERTEX, EL_POINT, EL_CURVE};
  std::vector<KindElem *> made;
  for (brElType k : kinds)
    for (int id = 1; id <= 10; id++) {
      made.push_back(es.Make(k, id));
      ASSERT_EQ(h->Insert(made.back()), 1);
    }
  EXPECT_LE(h->Capacity(), 8 * (16 + 16));  // a short first page and a short directory
  // Growing through the first page and past it keeps every element.
  std::vector<KindElem *> faces;
  for (int id = 11; id <= 3000; id++) {
    faces.push_back(es.Make(EL_FACE, id));
    ASSERT_EQ(h->Insert(faces.back()), 1);
  }
  for (KindElem *e : made) ASSERT_EQ(h->Find(e->ElType(), e->ElID()), e);
  for (KindElem *e : faces) ASSERT_EQ(h->Find(EL_FACE, e->ElID()), e);
  EXPECT_EQ(h->AllElem(EL_FACE).Size(), 3000);
  EXPECT_EQ(h->Find(EL_EDGE, 11), nullptr);
  EXPECT_EQ(h->Find(EL_EDGE, 1000), nullptr);
  // A short first page that empties goes; made again it holds nothing old.
  for (KindElem *e : made)
    if (e->ElType() == EL_EDGE) ASSERT_EQ(h->Remove(e), 1);
  EXPECT_EQ(h->AllElem(EL_EDGE).Size(), 0);
  KindElem *again = es.Make(EL_EDGE, 900);
  ASSERT_EQ(h->Insert(again), 1);
  EXPECT_EQ(h->AllElem(EL_EDGE).Size(), 1);
  EXPECT_EQ(h->Find(EL_EDGE, 5), nullptr);
  EXPECT_EQ(h->Find(EL_EDGE, 900), again);
  EXPECT_EQ(h->Live(), 8 * 10 + 2990 - 10 + 1);
  delete h;
}

// Ids far apart, as a damaged or hand-made file may give: the table holds about a page for each,
// not a directory reaching up to the largest id, and still lists every kind in id order.
TEST(ElemIdTable, FarIdsTakeAPageEach) {
  Elems es;
  brElHash *h = brElHash::NewIdTable();
  brElType const kinds[] = {EL_SHELL, EL_FACE, EL_LOOP, EL_EDGE, EL_HALF, EL_VERTEX, EL_POINT, EL_CURVE};
  int const ids[] = {1, 7, 1 << 20, (1 << 30) - 5, (1 << 30) - 4, 3 << 27};
  for (brElType k : kinds)
    for (int id : ids) ASSERT_EQ(h->Insert(es.Make(k, id)), 1);
  EXPECT_LE(h->Capacity(), 8 * (16 + 3 * 1024 + 64));
  for (brElType k : kinds) {
    brArray<brElem *> all = h->AllElem(k);
    ASSERT_EQ(all.Size(), 6);
    std::vector<int> got;
    for (int i = 0; i < all.Size(); i++) got.push_back(all[i]->ElID());
    EXPECT_EQ(got, (std::vector<int>{1, 7, 1 << 20, 3 << 27, (1 << 30) - 5, (1 << 30) - 4}));
    for (int id : ids) {
      brElem *e = h->Find(k, id);
      ASSERT_TRUE(e) << id;
      EXPECT_EQ(e->ElID(), id);
    }
    EXPECT_EQ(h->Find(k, (1 << 30) - 6), nullptr);
  }
  // Dense ids of one kind up to a far one: the pages between are made and everything is found.
  std::vector<KindElem *> run;
  for (int id = 2; id < 70 * 1024; id += 3) {
    run.push_back(es.Make(EL_FACE, id));
    ASSERT_EQ(h->Insert(run.back()), 1);
  }
  for (KindElem *e : run) ASSERT_EQ(h->Find(EL_FACE, e->ElID()), e);
  EXPECT_EQ(h->AllElem(EL_FACE).Size(), 6 + static_cast<int>(run.size()));
  // Removing the far ones gives their pages back.
  int before = h->Capacity();
  for (brElType k : kinds)
    for (int id : {(1 << 30) - 5, (1 << 30) - 4, 3 << 27}) ASSERT_EQ(h->Remove(h->Find(k, id)), 1);
  EXPECT_LE(h->Capacity(), before - 8 * 2 * 1024);
  EXPECT_EQ(h->Find(EL_EDGE, (1 << 30) - 4), nullptr);
  delete h;
}

// Slots keep an element's distance from their page's base in four bytes, which reaches 16 GiB
// either side of the page's first element. Elements placed farther apart (here at both ends of
// a reserved 40 GiB range) turn their page wide: every element is still found, listed in id
// order, exchanged and removed, and a page of elements close together stays as it was.
TEST(ElemIdTable, ElementsFarApartInMemoryShareAPage) {
  constexpr std::size_t kGiB = std::size_t(1) << 30, kRange = 40 * kGiB, kAt[] = {20 * kGiB, 35 * kGiB, 0, kRange - 4096};
  void *range = mmap(nullptr, kRange, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) GTEST_SKIP() << "no 40 GiB of address space";
  std::vector<KindElem *> far;
  for (std::size_t at : kAt) {
    char *p = static_cast<char *>(range) + at;
    ASSERT_EQ(mprotect(p, 4096, PROT_READ | PROT_WRITE), 0);
    far.push_back(::new (p) KindElem(EL_EDGE, 0));
  }
  Elems es;
  brElHash *h = brElHash::NewIdTable();
  // Ids 1 and 2 within reach of each other, then 3 and 4 out of it; a run of near ones around.
  std::vector<KindElem *> near;
  for (int i = 0; i < 4; i++) {
    brTpBuild::SetID(far[i], i + 1);
    ASSERT_EQ(h->Insert(far[i]), 1) << i;
    for (int k = 0; k <= i; k++) ASSERT_EQ(h->Find(EL_EDGE, k + 1), far[k]) << i << " " << k;
  }
  for (int id = 5; id <= 3000; id++) {
    near.push_back(es.Make(EL_EDGE, id));
    ASSERT_EQ(h->Insert(near.back()), 1);
  }
  for (int i = 0; i < 4; i++) EXPECT_EQ(h->Find(EL_EDGE, i + 1), far[i]);
  for (KindElem *e : near) ASSERT_EQ(h->Find(EL_EDGE, e->ElID()), e);
  brArray<brElem *> all = h->AllElem(EL_EDGE);
  ASSERT_EQ(all.Size(), 3000);
  for (int i = 0; i < all.Size(); i++) ASSERT_EQ(all[i]->ElID(), i + 1);
  EXPECT_EQ(all[3], far[3]);
  // Exchange across pages, the far element into a page of near ones, and back.
  ASSERT_TRUE(h->ExchangeSlots(far[3], near[2000]));
  EXPECT_EQ(h->Find(EL_EDGE, 4), nullptr);  // the ids are the caller's to exchange
  int farId = far[3]->ElID(), nearId = near[2000]->ElID();
  brTpBuild::SetID(far[3], nearId);
  brTpBuild::SetID(near[2000], farId);
  EXPECT_EQ(h->Find(EL_EDGE, nearId), far[3]);
  EXPECT_EQ(h->Find(EL_EDGE, farId), near[2000]);
  ASSERT_TRUE(h->ExchangeSlots(far[3], near[2000]));
  brTpBuild::SetID(far[3], farId);
  brTpBuild::SetID(near[2000], nearId);
  EXPECT_EQ(h->Find(EL_EDGE, farId), far[3]);
  EXPECT_EQ(h->Find(EL_EDGE, nearId), near[2000]);
  for (KindElem *e : far) ASSERT_EQ(h->Remove(e), 1);
  for (KindElem *e : far) EXPECT_EQ(h->Find(EL_EDGE, e->ElID()), nullptr);
  for (KindElem *e : near) ASSERT_EQ(h->Find(EL_EDGE, e->ElID()), e);
  EXPECT_EQ(h->Live(), static_cast<int>(near.size()));
  delete h;
  for (KindElem *e : far) e->~KindElem();
  munmap(range, kRange);
}

TEST(MemberSets, OrderedSetIndexHolesAndBefore) {
  Elems es;
  brGrpHash *s = new brGrpHash(0);
  std::vector<KindElem *> g;
  for (int i = 1; i <= 6; i++) g.push_back(es.Make(EL_GROUP, i * 3));
  for (int i = 0; i < 4; i++) s->AddElem(g[i], nullptr);
  EXPECT_EQ(s->IndexSize(), 0);
  s->AddElem(g[4], nullptr);
  EXPECT_EQ(s->IndexSize(), 15);
  EXPECT_EQ(s->AddElem(g[2], nullptr), 0);
  int pos = -1;
  EXPECT_EQ(s->FindID(g[3]->ElID(), &pos), g[3]);
  EXPECT_EQ(pos, 3);
  s->AddElem(g[5], nullptr);
  brTpElem *next = nullptr;
  EXPECT_EQ(s->RelElem(g[1], &next), 1);
  EXPECT_EQ(next, g[2]);
  EXPECT_EQ(s->GrpNum(), 5);
  EXPECT_EQ(s->ArraySize(), 6);  // a hole
  EXPECT_EQ(s->NextElem(0, &pos), g[2]);
  EXPECT_EQ(s->RelElem(g[1], &next), 0);
  EXPECT_EQ(next, nullptr);
  s->RelElem(g[0], nullptr);  // four left: index dropped, array compacted in order
  EXPECT_EQ(s->IndexSize(), 0);
  EXPECT_EQ(s->ArraySize(), 4);
  EXPECT_EQ(s->FirstElem(&pos), g[2]);
  s->RelElem(g[5], nullptr);
  s->AddElem(g[5], g[2]);
  EXPECT_EQ(s->FirstElem(&pos), g[5]);
  s->AddElem(g[0], es.Make(EL_GROUP, 999));
  EXPECT_EQ(s->EndElem(&pos), g[0]);
  delete s;

  brGrpHash *sorted = new brGrpHash(1);
  for (int i : {4, 1, 5, 0}) sorted->AddElem(g[i], nullptr);
  // Walked in array order (the order the typed copies take; these test elements are not groups,
  // so the typed copy itself is not asked for).
  std::vector<int> ids;
  for (brTpElem *e = sorted->FirstElem(&pos); e; e = sorted->NextElem(pos, &pos)) ids.push_back(e->ElID());
  EXPECT_EQ(ids, (std::vector<int>{3, 6, 15, 18}));
  EXPECT_EQ(sorted->FindID(1, &pos), nullptr);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(sorted->FindID(100, &pos), nullptr);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(sorted->FindID(10, &pos), nullptr);
  EXPECT_EQ(pos, 2);
  delete sorted;
}

// The walk by id that a model's deletion uses: in id order across the pages, the first page's
// growth and the far pages, other kinds skipped, on both forms of the table.
TEST(ElemHash, NextElemWalksIdsInOrder) {
  for (bool byId : {false, true}) {
    Elems es;
    brElHash *h = byId ? brElHash::NewIdTable() : new brElHash;
    for (int id : {1 << 20, 3, 2000, 1, 40})
      h->Insert(es.Make(EL_POINT, id));
    h->Insert(es.Make(EL_CURVE, 2));
    std::string walk;
    for (int id = 1; brElem *e = h->NextElem(EL_POINT, &id); ++id)
      walk += std::to_string(id) + "=" + std::to_string(e->ElID()) + " ";
    EXPECT_EQ(walk, "1=1 3=3 40=40 2000=2000 1048576=1048576 ") << byId;
    int from = 41;
    EXPECT_EQ(h->NextElem(EL_POINT, &from)->ElID(), 2000);
    from = (1 << 20) + 1;
    EXPECT_EQ(h->NextElem(EL_POINT, &from), nullptr);
    delete h;
  }
}
