// Fixed-size pools, the counter pool and the array block pools.
#include "brMemory.h"
#include "brPoison.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace {

// Throw sites of this module.
constexpr char kSrc[] = "brMemory.cpp";
constexpr int kLineChunk = 148;   // a new chunk refused by the heap
constexpr int kLineObject = 292;  // a plain heap object refused

// Slots keep pointer alignment whatever the first request's size.
constexpr std::size_t kSlotAlign = alignof(void *);

// Bytes of an object handed out: the pool writes the header word of even the smallest.
std::size_t Span(std::size_t size) {
  std::size_t least = brMemory::kHdrOffset + sizeof(unsigned);
  return size < least ? least : size;
}

}  // namespace

// Trailer that follows the slots of a chunk. Freed slots are linked through their
// header words by index + 1 (0 ends the list): 64-bit addresses do not fit the word.
// Slots from Fresh on were never handed out; they are taken in order, so a new chunk
// costs no pass over its storage and its pages are only touched when used.
struct brMemChunk {
  int FreeCnt;
  unsigned FirstFree;
  unsigned Fresh;
  brMemChunk *Prev;
  brMemChunk *Next;
  brMemSlab *Slab;  // the slab the chunk was carved from, null for a heap block of its own
};

// A slab: one heap block cut into chunks of one pool. Chunks are carved in order; a chunk
// given back waits on the slab's list for the pool's next one; the slab goes back to the heap
// with its last chunk. A pool takes slabs once it holds kSlabAfter chunks, so small pools keep
// a heap block per chunk. Each new slab has room for about as many chunks as the pool already
// holds (up to kSlabBytes), so a pool at most doubles what it holds at a step: a job of a few
// hundred kilobytes takes no slab of megabytes.
struct brMemSlab {
  int Live;          // chunks handed to the pool
  int Carved;        // chunk places cut so far
  int Room;          // chunk places in the slab
  void *FreeChunks;  // bases of chunks given back, linked through their first word
  brMemSlab *Prev;   // the pool's list of slabs with room
  brMemSlab *Next;
  bool Listed;
};

namespace {

constexpr int kSlabAfter = 16;
constexpr std::size_t kSlabBytes = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t SlabHeader() { return (sizeof(brMemSlab) + 63) / 64 * 64; }

// Large pages for the whole-page interior of a slab: a model of a million faces otherwise
// spends much of its build in page faults. Only advice: refused, nothing changes.
void AdviseHuge(char *p, std::size_t n) {
#ifdef MADV_HUGEPAGE
  std::uintptr_t lo = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  std::uintptr_t hi = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kHugePage - 1);
  if (hi > lo) madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace

struct brMemPoolOps {
  static char *ChunkBase(brMemChunk *c, brMemPool const &pool) {
    return reinterpret_cast<char *>(c) - static_cast<std::size_t>(pool.PerChunk) * pool.SlotSize;
  }

  static void Unlink(brMemChunk *c, brMemPool &pool) {
    if (c->Prev)
      c->Prev->Next = c->Next;
    else if (pool.CurChunk == c)
      pool.CurChunk = c->Next;
    if (c->Next) c->Next->Prev = c->Prev;
    c->Prev = c->Next = nullptr;
  }

  // Gives a slot back to its chunk; a chunk whose slots are all free goes to the heap.
  static void ToChunk(void *obj, brMemPool &pool) {
    unsigned idx = brMemory::MemIndexLow(obj);
    char *base = static_cast<char *>(obj) - static_cast<std::size_t>(idx) * pool.SlotSize;
    brMemChunk *c = reinterpret_cast<brMemChunk *>(base + static_cast<std::size_t>(pool.PerChunk) *
                                                              pool.SlotSize);
    if (c->FreeCnt == 0) {
      c->Prev = nullptr;
      c->Next = pool.CurChunk;
      if (pool.CurChunk) pool.CurChunk->Prev = c;
      pool.CurChunk = c;
    }
    brMemory::SetFreeNextLow(obj, c->FirstFree);
    brPoison(obj, static_cast<std::size_t>(pool.SlotSize));
    c->FirstFree = idx + 1;
    ++c->FreeCnt;
    if (c->FreeCnt == pool.PerChunk) {
      Unlink(c, pool);
      ReleaseChunk(base, c->Slab, pool);
    }
  }

  static std::size_t ChunkBytes(brMemPool const &pool) {
    std::size_t n = static_cast<std::size_t>(pool.PerChunk) * static_cast<std::size_t>(pool.SlotSize);
    return (n + sizeof(brMemChunk) + 63) / 64 * 64;
  }

  static void ListSlab(brMemSlab *s, brMemPool &pool) {
    s->Prev = nullptr;
    s->Next = pool.Slabs;
    if (pool.Slabs) pool.Slabs->Prev = s;
    pool.Slabs = s;
    s->Listed = true;
  }

  static void UnlistSlab(brMemSlab *s, brMemPool &pool) {
    if (s->Prev)
      s->Prev->Next = s->Next;
    else
      pool.Slabs = s->Next;
    if (s->Next) s->Next->Prev = s->Prev;
    s->Prev = s->Next = nullptr;
    s->Listed = false;
  }

  // A chunk place from the pool's slabs, a new slab once the pool is large, else null.
  static char *FromSlab(brMemPool &pool, brMemSlab **from) {
    std::size_t bytes = ChunkBytes(pool);
    brMemSlab *s = pool.Slabs;
    if (!s) {
      if (pool.Chunks < kSlabAfter) return nullptr;
      std::size_t most = (kSlabBytes - SlabHeader()) / bytes;
      if (most < 8) return nullptr;
      std::size_t room = std::min(most, static_cast<std::size_t>(pool.Chunks));
      std::size_t slabBytes = SlabHeader() + room * bytes;
      char *block = static_cast<char *>(std::malloc(slabBytes));
      if (!block) throw brErrNoMemory(kSrc, kLineChunk);
      AdviseHuge(block, slabBytes);
      brPoison(block + SlabHeader(), slabBytes - SlabHeader());
      s = reinterpret_cast<brMemSlab *>(block);
      s->Live = 0;
      s->Carved = 0;
      s->Room = static_cast<int>(room);
      s->FreeChunks = nullptr;
      ListSlab(s, pool);
    }
    char *base;
    if (s->FreeChunks) {
      base = static_cast<char *>(s->FreeChunks);
      brUnpoison(base, sizeof(void *));
      std::memcpy(&s->FreeChunks, base, sizeof(void *));
    } else {
      base = reinterpret_cast<char *>(s) + SlabHeader() + static_cast<std::size_t>(s->Carved++) * bytes;
    }
    ++s->Live;
    if (!s->FreeChunks && s->Carved == s->Room) UnlistSlab(s, pool);
    *from = s;
    return base;
  }

  static void ReleaseChunk(char *base, brMemSlab *s, brMemPool &pool) {
    --pool.Chunks;
    if (!s) {
      std::free(base);
      return;
    }
    brUnpoison(base, sizeof(void *));
    std::memcpy(base, &s->FreeChunks, sizeof(void *));
    brPoison(base, ChunkBytes(pool));
    s->FreeChunks = base;
    if (--s->Live == 0) {
      if (s->Listed) UnlistSlab(s, pool);
      std::free(s);
      return;
    }
    if (!s->Listed) ListSlab(s, pool);
  }

  static brMemChunk *NewChunk(brMemPool &pool) {
    std::size_t n = static_cast<std::size_t>(pool.PerChunk);
    std::size_t slot = static_cast<std::size_t>(pool.SlotSize);
    brMemSlab *slab = nullptr;
    char *base = FromSlab(pool, &slab);
    if (!base) {
      base = static_cast<char *>(std::malloc(n * slot + sizeof(brMemChunk)));
      if (!base) throw brErrNoMemory(kSrc, kLineChunk);
    }
    // Slots stay poisoned until handed out; the trailer is the pool's own.
    brPoison(base, n * slot);
    brMemChunk *c = reinterpret_cast<brMemChunk *>(base + n * slot);
    brUnpoison(c, sizeof(brMemChunk));
    c->FreeCnt = pool.PerChunk;
    c->FirstFree = 0;
    c->Fresh = 0;
    c->Prev = c->Next = nullptr;
    c->Slab = slab;
    ++pool.Chunks;
    return c;
  }
};

bool (*brAllocFailHook)(int kind) = nullptr;

void *brMemory::PoolNew(std::size_t size, brMemPool &pool) {
  if (brAllocFails(pool.Kind)) throw brErrNoMemory(kSrc, pool.PerChunk == 0 ? kLineObject : kLineChunk);
  if (pool.CacheCap > 0 && pool.CacheHead) {
    void *obj = pool.CacheHead;
    brUnpoison(obj, Span(size));
    pool.CacheHead = FreeNextHigh(obj);
    --pool.Cached;
    ++pool.Live;
    return obj;
  }
  if (pool.PerChunk == 0) {
    void *obj = std::malloc(size ? size : 1);
    if (!obj) throw brErrNoMemory(kSrc, kLineObject);
    // Remembered for poisoning the object while it waits in the cache.
    if (pool.SlotSize == 0) pool.SlotSize = static_cast<int>(size ? size : 1);
    ++pool.Live;
    return obj;
  }
  if (pool.SlotSize == 0) {
    std::size_t s = size < kHdrOffset + sizeof(unsigned) ? kHdrOffset + sizeof(unsigned) : size;
    s = (s + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
    pool.SlotSize = static_cast<int>(s);
  }
  if (!pool.CurChunk) pool.CurChunk = brMemPoolOps::NewChunk(pool);
  brMemChunk *c = pool.CurChunk;
  unsigned idx;
  char *slot;
  if (c->FirstFree) {
    idx = c->FirstFree - 1;
    slot = brMemPoolOps::ChunkBase(c, pool) + static_cast<std::size_t>(idx) * pool.SlotSize;
    brUnpoison(slot, Span(size));
    c->FirstFree = FreeNextLow(slot);
  } else {
    idx = c->Fresh++;
    slot = brMemPoolOps::ChunkBase(c, pool) + static_cast<std::size_t>(idx) * pool.SlotSize;
    brUnpoison(slot, Span(size));
  }
  // One store: no free link, the slot index in the top byte.
  SetMemIndexLow(slot, idx);
  if (--c->FreeCnt == 0) brMemPoolOps::Unlink(c, pool);
  ++pool.Live;
  return slot;
}

void brMemory::PoolDelete(void *obj, brMemPool &pool) {
  if (!obj) return;
  if (pool.CacheCap > 0 && pool.Cached < pool.CacheCap) {
    SetFreeNextHigh(obj, pool.CacheHead);
    brPoison(obj, Span(static_cast<std::size_t>(pool.SlotSize)));
    pool.CacheHead = obj;
    ++pool.Cached;
    --pool.Live;
    return;
  }
  --pool.Live;
  if (pool.PerChunk == 0)
    std::free(obj);
  else
    brMemPoolOps::ToChunk(obj, pool);
}

void brMemory::PoolFlush(brMemPool &pool) {
  while (pool.CacheHead) {
    void *obj = pool.CacheHead;
    // The links, and the slot index ToChunk reads from the header word.
    brUnpoison(obj, Span(0));
    pool.CacheHead = FreeNextHigh(obj);
    --pool.Cached;
    if (pool.PerChunk == 0)
      std::free(obj);
    else
      brMemPoolOps::ToChunk(obj, pool);
  }
  pool.Cached = 0;
}

#ifdef BR_ADDRESS_SANITIZER
// The links of the free lists and caches lie in poisoned storage: the leak checker must read them,
// or every block that only such a link reaches would count as leaked.
extern "C" char const *__lsan_default_options() { return "use_poisoned=1"; }
#endif

// ---- counter pool --------------------------------------------------------------

brMemPool brCounter::MemPool(128, 1024);

void *brCounter::operator new(std::size_t size) { return PoolNew(size, MemPool); }

void brCounter::operator delete(void *obj) { PoolDelete(obj, MemPool); }

void brCounter::FlushPool() { PoolFlush(MemPool); }

// ---- capacity classes ------------------------------------------------------------

int brAllocSize(int n) {
  if (n < 1) return 0;
  if (n <= 4) return 4;
  // 2^k < n <= 2^(k+1).
  int k = 31 - __builtin_clz(static_cast<unsigned>(n - 1));
  // Large arrays grow by half and by a third in turn: an array appended to one element at a time
  // is copied a bounded number of times per element, and holds less idle room than by doubling.
  if (k >= 16 && n <= (3 << (k - 1))) return 3 << (k - 1);
  if (k >= 30) return 0x7FFFFFFF;  // 2^31 does not fit: the largest int is still >= n
  return 2 << k;
}

// ---- array block pools -----------------------------------------------------------

brBlockLists brIntLists = {};
brBlockLists brDblLists = {};
brBlockLists brVecLists = {};

namespace {

// List 0 to 11 for the element counts 4, 8, ..., 8192; -1 for any other count.
int ListOf(std::size_t n) {
  if (n < 4 || n > 8192 || (n & (n - 1)) != 0) return -1;
  int li = 0;
  for (std::size_t c = 4; c < n; c <<= 1) ++li;
  return li;
}

// One family: a header of hdr bytes holding the element count in its first word,
// then the payload. A block kept on a list is keyed by its count and can take any
// request with that key, so its payload is made large enough for all of them.
struct Family {
  brBlockLists &lists;
  std::size_t elem;
  std::size_t hdr;

  // Link of a listed block: pointer-aligned so that leak checkers see the chain.
  std::size_t Link() const { return (hdr + alignof(void *) - 1) / alignof(void *) * alignof(void *); }

  void *Alloc(std::size_t bytes) const {
    if (brAllocFails(brAllocArray)) return nullptr;
    std::size_t n = bytes / elem;
    int li = ListOf(n);
    if (li >= 0 && lists.Head[li]) {
      char *block = static_cast<char *>(lists.Head[li]);
      std::size_t used = hdr + bytes;
      brUnpoison(block, used < Link() + sizeof(void *) ? Link() + sizeof(void *) : used);
      void *next;
      std::memcpy(&next, block + Link(), sizeof next);
      lists.Head[li] = next;
      --lists.Held[li];
      return block + hdr;
    }
    std::size_t payload = bytes;
    if (li >= 0) payload = elem * (n + 1) - 1;
    if (hdr + payload < Link() + sizeof(void *)) payload = Link() + sizeof(void *) - hdr;
    if (payload > SIZE_MAX - hdr) return nullptr;
    char *block = static_cast<char *>(std::malloc(hdr + payload));
    if (!block) return nullptr;
    std::uint32_t key = n > 0xFFFFFFFFu ? 0u : static_cast<std::uint32_t>(n);
    std::memset(block, 0, hdr);
    std::memcpy(block, &key, sizeof key);
    return block + hdr;
  }

  void Free(void *p) const {
    if (!p) return;
    char *block = static_cast<char *>(p) - hdr;
    std::uint32_t key;
    std::memcpy(&key, block, sizeof key);
    int li = ListOf(key);
    if (li >= 0 && lists.Held[li] < brBlockLists::kMaxHeld) {
      void *head = lists.Head[li];
      std::memcpy(block + Link(), &head, sizeof head);
      brPoison(block, hdr + elem * (key + std::size_t(1)) - 1);
      lists.Head[li] = block;
      ++lists.Held[li];
      return;
    }
    std::free(block);
  }

  void Flush() const {
    for (int li = 0; li < brBlockLists::kLists; ++li) {
      while (lists.Head[li]) {
        char *block = static_cast<char *>(lists.Head[li]);
        brUnpoison(block + Link(), sizeof(void *));
        void *next;
        std::memcpy(&next, block + Link(), sizeof next);
        lists.Head[li] = next;
        std::free(block);
      }
      lists.Held[li] = 0;
    }
  }
};

// Int blocks: one 32-bit header word. Double blocks: two, keeping the doubles
// 8-byte aligned. Vector blocks: a 16-byte header of our own, so that the key
// does not depend on whether the compiler puts an array cookie in front.
const Family kInt{brIntLists, 4, 4};
const Family kDbl{brDblLists, 8, 8};
const Family kVec{brVecLists, 24, 16};

}  // namespace

void *brIntAlloc(std::size_t bytes) { return kInt.Alloc(bytes); }
void brIntFree(void *elems) { kInt.Free(elems); }
void brIntFlush() { kInt.Flush(); }
void *brDblAlloc(std::size_t bytes) { return kDbl.Alloc(bytes); }
void brDblFree(void *elems) { kDbl.Free(elems); }
void brDblFlush() { kDbl.Flush(); }
void *brVecAlloc(std::size_t bytes) { return kVec.Alloc(bytes); }
void brVecFree(void *block) { kVec.Free(block); }
void brVecFlush() { kVec.Flush(); }

void *brZeroAlloc(std::size_t count, std::size_t size) {
  if (brAllocFails(brAllocArray)) return nullptr;
  void *p = std::calloc(count, size);
  if (p && count * size >= 2 * kHugePage) AdviseHuge(static_cast<char *>(p), count * size);
  return p;
}

char const *brFileName(char * /*work*/, char const *name, int /*use*/) { return name; }
