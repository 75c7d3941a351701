// The refusing allocators of the test support: each refuses exactly the allocation it was armed
// for, on the thread that armed it, and answers as the heap does when it gives nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <new>
#include <string>
#include <thread>

#include "brArray.h"
#include "brEps.h"
#include "brError.h"
#include "brFcSet.h"
#include "brMemory.h"
#include "kaxAllocFail.h"
#include "kaxErrorSite.h"

namespace {

TEST(AllocFail, HeapRefusesTheNthAndOnlyIt) {
  for (long n = 1; n <= 3; ++n) {
    KaxFailNth fail(KaxAlloc::Heap, n);
    int *got[4] = {};
    for (int i = 0; i < 4; ++i) got[i] = new (std::nothrow) int(i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i] == nullptr, i + 1 == n) << n << " " << i;
    EXPECT_EQ(fail.Asked(), 4);
    EXPECT_EQ(fail.Refused(), 1);
    for (int *p : got) delete p;
  }
  KaxFailNth fail(KaxAlloc::Heap, 1);
  EXPECT_THROW((void)new int(1), std::bad_alloc);
  EXPECT_TRUE(fail.Fired());
}

TEST(AllocFail, OnwardRefusesEveryOneAfter) {
  KaxFailNth fail(KaxAlloc::Heap, 2, true);
  int *a = new (std::nothrow) int(1);
  int *b = new (std::nothrow) int[8];
  int *c = new (std::nothrow) int(3);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(fail.Refused(), 2);
  delete a;
}

// Nothing is counted before arming, after it, or on another thread.
TEST(AllocFail, CountsOnlyWhileArmedOnItsThread) {
  for (KaxAlloc kind : {KaxAlloc::Heap, KaxAlloc::Pool}) {
    std::atomic<int> stage{0};
    bool served = false;
    // The thread is made before arming: making it takes storage of the arming thread.
    std::thread t([&] {
      while (stage.load() == 0) std::this_thread::yield();
      int *p = new (std::nothrow) int(1);
      brCounter *c = new brCounter(1);
      served = p != nullptr;
      delete p;
      delete c;
      stage.store(2);
    });
    {
      KaxFailNth fail(kind, 1);
      stage.store(1);
      while (stage.load() != 2) std::this_thread::yield();
      EXPECT_FALSE(fail.Fired());
      EXPECT_EQ(fail.Asked(), 0);
    }
    t.join();
    EXPECT_TRUE(served);
  }
  int *p = new (std::nothrow) int(1);
  EXPECT_NE(p, nullptr);
  delete p;
}

// A refused pool object leaves the pool as it was; the next request is served.
TEST(AllocFail, PoolThrowsFromItsChunkSite) {
  int live = brCounter::MemPool.Live;
  {
    KaxFailNth fail(KaxAlloc::Pool, 2);
    brCounter *first = new brCounter(1);
    EXPECT_EQ(ErrorSite<brErrNoMemory>([] { delete new brCounter(1); }), "brMemory.cpp:148");
    EXPECT_EQ(brCounter::MemPool.Live, live + 1);
    delete first;
    EXPECT_EQ(fail.Asked(), 2);
  }
  EXPECT_EQ(brCounter::MemPool.Live, live);
  brMemPool plain(0, 0);
  KaxFailNth fail(KaxAlloc::Pool, 1);
  EXPECT_EQ(ErrorSite<brErrNoMemory>([&] { brMemory::PoolNew(16, plain); }), "brMemory.cpp:292");
  EXPECT_EQ(plain.Live, 0);
}

struct Named {
  std::string s;
};

// Each storage kind of the array refuses through its own throw site, and a refused array keeps
// nothing: neither its storage nor a counter.
TEST(AllocFail, ArrayStorageOfEachKind) {
  struct Row {
    char const *kind;
    std::function<void()> make;
    char const *site;
  } const rows[] = {
      {"int", [] { brArray<int> a(10); }, "..\\BrBase0\\brArray.h:112"},
      {"double", [] { brArray<double> a(10); }, "..\\BrBase0\\brArray.h:131"},
      {"plain", [] { brArray<char> a(10); }, "..\\BrBase0\\brArray.h:178"},
      {"other", [] { brArray<Named> a(10); }, "..\\BrBase0\\brArray.h:178"},
      {"face set", [] { brFcSet s(10); }, "..\\BrBase0\\brArray.h:178"},
      {"int block", [] { if (!brIntAlloc(64)) throw brErrNoMemory("brIntAlloc", 0); }, "brIntAlloc:0"},
      {"zeroed", [] { if (!brZeroAlloc(4, 8)) throw brErrNoMemory("brZeroAlloc", 0); }, "brZeroAlloc:0"},
  };
  for (auto const &r : rows) {
    int counters = brCounter::MemPool.Live;
    KaxFailNth fail(KaxAlloc::Array, 1);
    EXPECT_EQ(ErrorSite<brErrNoMemory>(r.make), r.site) << r.kind;
    EXPECT_EQ(fail.Asked(), 1) << r.kind;
    EXPECT_EQ(brCounter::MemPool.Live, counters) << r.kind;
  }
  // Storage granted, its counter refused: the storage goes back and the array's own site answers.
  KaxFailNth fail(KaxAlloc::Pool, 1);
  EXPECT_EQ(ErrorSite<brErrNoMemory>([] { brArray<int> a(10); }), "..\\BrBase0\\brArray.h:112");
}

// The sites of the base level, and what each leaves: the failing call changes nothing.
TEST(NoMemorySites, BaseLevel) {
  std::string seen;
  // An array that must reallocate to grow keeps its size, storage and elements.
  for (KaxAlloc kind : {KaxAlloc::Array, KaxAlloc::Pool}) {
    brArray<int> a(4);
    for (int i = 0; i < 4; i++) a[i] = i + 1;
    brArray<int> shared = a;
    int const *data = a.Data();
    {
      KaxFailNth fail(kind, 1);
      seen = ErrorSite<brErrNoMemory>([&] { a.Insert(9, -1); });
    }
    EXPECT_EQ(seen, "..\\BrBase0\\brArray.h:112");
    EXPECT_EQ(a.Size(), 4);
    EXPECT_EQ(a.Data(), data);
    for (int i = 0; i < 4; i++) EXPECT_EQ(a[i], i + 1);
    EXPECT_EQ(shared.Data(), data);
    // A copy that cannot be made produces no array.
    {
      KaxFailNth fail(kind, 1);
      seen = ErrorSite<brErrNoMemory>([&] { brArray<int> c = a.Copy(); });
    }
    EXPECT_EQ(seen, "..\\BrBase0\\brArray.h:112");
  }
  // The inverse's storage.
  brEps eps;
  double m[4] = {2, 0, 0, 4};
  {
    KaxFailNth fail(KaxAlloc::Heap, 1);
    seen = ErrorSite<brErrNoMemory>([&] { std::free(eps.InvMatrix(m, 2)); });
  }
  EXPECT_EQ(seen, "brEps.cpp:91");
  EXPECT_EQ(m[0], 2);
  EXPECT_EQ(m[3], 4);
}

}  // namespace

#include "brPoison.h"

namespace {

// Under the address sanitizer, storage a pool or block list holds free is poisoned: a read through
// a stale pointer is reported. Handed out again, it is readable.
TEST(AllocFail, FreedPoolStorageIsPoisoned) {
#ifdef BR_ADDRESS_SANITIZER
  brCounter *c = new brCounter(1);
  delete c;
  EXPECT_TRUE(__asan_address_is_poisoned(c));
  brCounter *again = new brCounter(1);
  EXPECT_EQ(again, c);  // from the cache
  EXPECT_FALSE(__asan_address_is_poisoned(again));
  delete again;
  void *block = brIntAlloc(64 * sizeof(int));
  brIntFree(block);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  brIntFlush();
#else
  GTEST_SKIP() << "built without the address sanitizer";
#endif
}

}  // namespace
