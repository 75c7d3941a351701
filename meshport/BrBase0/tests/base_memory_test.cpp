#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "brMemory.h"

namespace {

unsigned HeaderOf(void const *obj) {
  unsigned v;
  std::memcpy(&v, static_cast<char const *>(obj) + brMemory::kHdrOffset, sizeof v);
  return v;
}

// A pooled class whose pool the test sets up per case.
brMemPool gProbePool(2, 0);

class Probe : public brMemory {
public:
  Probe() {}
  Probe(Probe const &p) : brMemory(p) {}
  Probe &operator=(Probe const &p) {
    brMemory::operator=(p);
    return *this;
  }
  ~Probe() override {}
  using brMemory::ClrFlag;
  using brMemory::DecCnt;
  using brMemory::GetCnt;
  using brMemory::IncCnt;
  using brMemory::SetCnt;
  using brMemory::SetFlag;
  using brMemory::TstFlag;
  unsigned Header() const { return HeaderOf(this); }
  static void *operator new(std::size_t s) { return PoolNew(s, gProbePool); }
  static void operator delete(void *p) { PoolDelete(p, gProbePool); }
};

TEST(BaseMemory, AllocSizeClasses) {
  const struct {
    int n, cap;
  } rows[] = {{-3, 0},         {0, 0},          {1, 4},           {4, 4},
              {5, 8},          {8, 8},          {9, 16},          {4096, 4096},
              {4097, 8192},    {32769, 65536},  {65536, 65536},   {65537, 98304},
              {98304, 98304},  {98305, 131072}, {131072, 131072}, {131073, 196608},
              {1 << 30, 1 << 30}, {(1 << 30) + 1, 3 << 29}, {3 << 29, 3 << 29},
              {(3 << 29) + 1, 0x7FFFFFFF}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (auto const &r : rows) EXPECT_EQ(brAllocSize(r.n), r.cap) << r.n;
}

// An array appended to one element at a time is copied each time its class changes: above 64 K
// every class is at least a third larger than the one before, so four million appends copy a few
// dozen times, not once per 65,536 elements.
TEST(BaseMemory, AllocSizeGrowsGeometrically) {
  int changes = 0;
  for (int n = 65537, cap = 65536; n <= (1 << 22);) {
    int next = brAllocSize(n);
    ASSERT_GE(next, n);
    ASSERT_GE(static_cast<long long>(next) * 3, static_cast<long long>(cap) * 4) << n;
    ++changes;
    cap = next;
    n = next + 1;
  }
  EXPECT_LE(changes, 14);
}

TEST(BaseMemory, HeaderViewsOverlap) {
  gProbePool = brMemPool(0, 0);
  Probe *p = new Probe;
  EXPECT_EQ(p->GetCnt(), 0);
  p->SetFlag(0x80);  // the flag byte's top bit is bit 23
  EXPECT_EQ(p->TstBit(), 1);
  p->ClrBit();
  EXPECT_EQ(p->TstFlag(0xFF), 0u);
  p->SetWork(0x1FFFF);  // only the low 16 bits are work bits
  EXPECT_EQ(p->TstWork(0xFFFFFFFF), 0xFFFFu);
  EXPECT_EQ(p->TstFlag(0xFF), 0u);
  p->ClrWork(0xFFFF);
  p->SetCnt(0x7FFFFF);
  EXPECT_EQ(p->IncCnt(), 0);  // carries into bit 23: outside the contract, but defined here
  EXPECT_EQ(p->TstBit(), 1);
  p->SetCnt(5);
  EXPECT_EQ(p->TstBit(), 1);  // SetCnt keeps bits 23-31
  EXPECT_EQ(p->DecCnt(), 4);
  delete p;
}

TEST(BaseMemory, ChunkSlotsCarryTheirIndexAndEmptyChunksGoBack) {
  gProbePool = brMemPool(2, 0);
  Probe *a0 = new Probe, *a1 = new Probe;
  EXPECT_EQ(a0->Header() >> 24, 0u);
  EXPECT_EQ(a1->Header() >> 24, 1u);
  EXPECT_EQ(reinterpret_cast<char *>(a1) - reinterpret_cast<char *>(a0), gProbePool.SlotSize);
  EXPECT_EQ(gProbePool.CurChunk, nullptr);  // the full chunk leaves the list
  Probe *b0 = new Probe;
  brMemChunk *chunkB = gProbePool.CurChunk;
  ASSERT_NE(chunkB, nullptr);
  EXPECT_EQ(b0->Header() >> 24, 0u);
  EXPECT_EQ(gProbePool.Live, 3);

  delete a0;  // chunk A has a free slot again: it heads the list
  EXPECT_NE(gProbePool.CurChunk, chunkB);
  delete a1;  // chunk A is all free: back to the heap, B current again
  EXPECT_EQ(gProbePool.CurChunk, chunkB);
  EXPECT_EQ(gProbePool.Live, 1);
  delete b0;
  EXPECT_EQ(gProbePool.CurChunk, nullptr);
  EXPECT_EQ(gProbePool.Live, 0);
}

// A pool with many chunks carves them out of slabs: chunks given back are reused in place,
// slots are handed out in order, and the last chunk given back takes its slab with it.
TEST(BaseMemory, LargePoolsCarveChunksFromSlabsAndGiveThemBack) {
  gProbePool = brMemPool(4, 0);
  // Chunks 1-16 are heap blocks of their own, 17-32 the first slab, 33-64 the second, which
  // still has room after chunk 48.
  constexpr int kChunks = 48;
  std::vector<Probe *> objs;
  for (int i = 0; i < 4 * kChunks; i++) objs.push_back(new Probe);
  EXPECT_EQ(gProbePool.Chunks, kChunks);
  EXPECT_NE(gProbePool.Slabs, nullptr);  // the slab still has room
  for (int i = 0; i < 4 * kChunks; i++) {
    EXPECT_EQ(objs[i]->Header() >> 24, static_cast<unsigned>(i % 4)) << i;
    if (i % 4) {
      EXPECT_EQ(reinterpret_cast<char *>(objs[i]) - reinterpret_cast<char *>(objs[i - 1]), gProbePool.SlotSize);
    }
  }
  // Give back one chunk from inside a slab; the next chunk takes its place.
  Probe *inSlab = objs[4 * 40];
  for (int i = 4 * 40; i < 4 * 41; i++) delete objs[i];
  EXPECT_EQ(gProbePool.Chunks, kChunks - 1);
  for (int i = 4 * 40; i < 4 * 41; i++) objs[i] = new Probe;
  EXPECT_EQ(objs[4 * 40], inSlab);
  EXPECT_EQ(gProbePool.Chunks, kChunks);
  // Freed in an order other than the carving one: every slot comes back out again.
  for (int i = 4 * kChunks - 1; i >= 0; i -= 2) delete objs[i];
  for (int i = 0; i < 4 * kChunks; i += 2) delete objs[i];
  EXPECT_EQ(gProbePool.Live, 0);
  EXPECT_EQ(gProbePool.Chunks, 0);
  EXPECT_EQ(gProbePool.Slabs, nullptr);
  EXPECT_EQ(gProbePool.CurChunk, nullptr);
}

// A growing pool takes its slabs in steps of about what it already holds: the heap it uses
// stays within twice what its chunks need, from the first slab on (not a slab of megabytes as
// soon as it passes sixteen chunks).
TEST(BaseMemory, SlabsGrowWithThePool) {
  gProbePool = brMemPool(256, 0);
  std::vector<Probe *> objs;
  objs.reserve(256 * 600);
  std::size_t base = mallinfo2().uordblks;
  Probe *first = new Probe;
  objs.push_back(first);
  std::size_t chunk = mallinfo2().uordblks - base;  // one chunk as a heap block of its own
  for (int n = 1; n <= 600; n++) {
    while (static_cast<int>(objs.size()) < 256 * n) objs.push_back(new Probe);
    EXPECT_EQ(gProbePool.Chunks, n);
    if (chunk == 0) continue;  // a heap that does not tell its use
    std::size_t used = mallinfo2().uordblks - base;
    ASSERT_LE(used, 2 * static_cast<std::size_t>(n) * chunk + 4096) << n << " chunks";
  }
  for (Probe *p : objs) delete p;
  EXPECT_EQ(gProbePool.Chunks, 0);
  EXPECT_EQ(gProbePool.Slabs, nullptr);
}

TEST(BaseMemory, CacheKeepsFreedObjectsUpToItsCap) {
  gProbePool = brMemPool(4, 2);
  Probe *p[3] = {new Probe, new Probe, new Probe};
  p[1]->SetFlag(0x80);
  unsigned slot1 = p[1]->Header() >> 24;
  delete p[0];
  delete p[1];
  delete p[2];  // the cache is full: back to its chunk
  EXPECT_EQ(gProbePool.Cached, 2);
  EXPECT_EQ(gProbePool.Live, 0);
  ASSERT_NE(gProbePool.CurChunk, nullptr);

  Probe *q = new Probe;  // the last cached object comes first
  EXPECT_EQ(q, p[1]);
  EXPECT_EQ(q->Header() >> 24, slot1);
  EXPECT_EQ(q->TstBit(), 0);  // the constructor cleared bits 0-23, not the slot
  EXPECT_EQ(q->GetCnt(), 0);
  delete q;

  brMemory::PoolFlush(gProbePool);
  EXPECT_EQ(gProbePool.Cached, 0);
  EXPECT_EQ(gProbePool.CacheHead, nullptr);
  EXPECT_EQ(gProbePool.CurChunk, nullptr);  // every slot free: the chunk is gone
}

TEST(BaseMemory, PlainHeapPoolAndNullDelete) {
  gProbePool = brMemPool(0, 0);
  Probe *p = new Probe;
  EXPECT_EQ(gProbePool.Live, 1);
  EXPECT_EQ(gProbePool.CurChunk, nullptr);
  delete p;
  EXPECT_EQ(gProbePool.Live, 0);
  brMemory::PoolDelete(nullptr, gProbePool);
  EXPECT_EQ(gProbePool.Live, 0);
}

TEST(BaseMemory, CopyKeepsTheTargetsSlot) {
  gProbePool = brMemPool(4, 0);
  Probe *a = new Probe, *b = new Probe;
  a->SetCnt(9);
  a->SetBit();
  *b = *a;
  EXPECT_EQ(b->Header() >> 24, 1u);
  EXPECT_EQ(b->GetCnt(), 9);
  EXPECT_EQ(b->TstBit(), 1);
  delete a;
  delete b;
}

TEST(BaseMemory, CounterFromTheCacheKeepsItsSlotAndStartsClean) {
  brCounter::FlushPool();
  brCounter *c = new brCounter(3);
  EXPECT_EQ(c->RefCnt(), 3);
  c->SetBit();
  unsigned slot = HeaderOf(c) >> 24;
  int cached = brCounter::MemPool.Cached;
  delete c;
  EXPECT_EQ(brCounter::MemPool.Cached, cached + 1);
  brCounter *d = new brCounter(1);
  EXPECT_EQ(d, c);
  EXPECT_EQ(HeaderOf(d) >> 24, slot);
  EXPECT_EQ(d->TstBit(), 0);
  EXPECT_EQ(d->RefCnt(), 1);
  EXPECT_EQ(d->IncRefCnt(), 2);
  EXPECT_EQ(d->DecRefCnt(), 1);
  delete d;
  EXPECT_EQ(brCounter::MemPool.PerChunk, 128);
  EXPECT_EQ(brCounter::MemPool.CacheCap, 1024);
}

TEST(BaseMemory, CounterAssignmentKeepsBit23CopyStartsWithout) {
  brCounter a(5), b(2);
  a.SetBit();
  b.SetBit();
  b = a;
  EXPECT_EQ(b.RefCnt(), 5);
  EXPECT_EQ(b.TstBit(), 1);
  brCounter c(a);
  EXPECT_EQ(c.RefCnt(), 5);
  EXPECT_EQ(c.TstBit(), 0);
}

TEST(BaseMemory, IntBlocksReturnToTheirListUpTo8192Elements) {
  brIntFlush();
  void *big = brIntAlloc(8192 * 4);
  ASSERT_NE(big, nullptr);
  brIntFree(big);
  EXPECT_EQ(brIntLists.Held[11], 1);
  EXPECT_EQ(brIntAlloc(8192 * 4), big);  // reused from the list
  EXPECT_EQ(brIntLists.Held[11], 0);
  brIntFree(big);

  void *huge = brIntAlloc(16384 * 4);
  ASSERT_NE(huge, nullptr);
  static_cast<int *>(huge)[16383] = 1;
  brIntFree(huge);
  int held = 0;
  for (int h : brIntLists.Held) held += h;
  EXPECT_EQ(held, 1);  // only the 8192 block
  brIntFlush();
  EXPECT_EQ(brIntLists.Held[11], 0);
  EXPECT_EQ(brIntLists.Head[11], nullptr);
}

TEST(BaseMemory, ListHoldsAtMost64Blocks) {
  brDblFlush();
  void *blocks[65];
  for (void *&b : blocks) {
    b = brDblAlloc(4 * 8);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, 0u);
  }
  for (void *b : blocks) brDblFree(b);
  EXPECT_EQ(brDblLists.Held[0], 64);
  brDblFlush();
  EXPECT_EQ(brDblLists.Held[0], 0);
}

TEST(BaseMemory, VectorBlocksAreKeyedByElementCountWithOrWithoutCookie) {
  brVecFlush();
  void *a = brVecAlloc(24 * 16 + 8);  // sixteen vectors behind an 8-byte count
  ASSERT_NE(a, nullptr);
  std::memset(a, 0x5A, 24 * 16 + 8);
  brVecFree(a);
  EXPECT_EQ(brVecLists.Held[2], 1);
  void *b = brVecAlloc(24 * 16);  // same count, no cookie: served by the same block
  EXPECT_EQ(b, a);
  std::memset(b, 0x5A, 24 * 16);
  brVecFree(b);
  brVecFlush();
}

TEST(BaseMemory, TempNameCreatesDistinctFiles) {
  char a[260], b[260];
  ASSERT_EQ(brTempName(a, "br", 0), a);
  ASSERT_EQ(brTempName(b, "br", 0), b);
  EXPECT_STRNE(a, b);
  struct stat st;
  EXPECT_EQ(::stat(a, &st), 0);
  EXPECT_EQ(::stat(b, &st), 0);
  std::string base = std::string(a).substr(std::string(a).rfind('/') + 1);
  EXPECT_EQ(base.rfind("br", 0), 0u);
  ::unlink(a);
  ::unlink(b);
  EXPECT_EQ(brTempName(nullptr, "br", 0), nullptr);
}

TEST(BaseMemory, FileNameHookReturnsTheName) {
  char work[16];
  char const *name = "model.xv3";
  for (int use : {0, 1, 2}) EXPECT_EQ(brFileName(work, name, use), name);
}

}  // namespace
