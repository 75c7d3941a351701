// Fixed-size pools, the counter pool and the array block pools.
#include "brMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Throw sites of this module.
constexpr char kSrc[] = "brMemory.cpp";
constexpr int kLineChunk = 148;   // a new chunk refused by the heap
constexpr int kLineObject = 292;  // a plain heap object refused

// Slots keep pointer alignment whatever the first request's size.
constexpr std::size_t kSlotAlign = alignof(void *);

}  // namespace

// Trailer that follows the slots of a chunk. Free slots are linked through their
// header words by index + 1 (0 ends the list): 64-bit addresses do not fit the word.
struct brMemChunk {
  int FreeCnt;
  unsigned FirstFree;
  brMemChunk *Prev;
  brMemChunk *Next;
};

void *brMemory::FreeNextHigh(void *obj) {
  void *next;
  std::memcpy(&next, obj, sizeof next);
  return next;
}

void brMemory::SetFreeNextHigh(void *obj, void *next) { std::memcpy(obj, &next, sizeof next); }

unsigned brMemory::FreeNextLow(void *obj) {
  unsigned v;
  std::memcpy(&v, static_cast<char *>(obj) + kHdrOffset, sizeof v);
  return v;
}

void brMemory::SetFreeNextLow(void *obj, unsigned next) {
  std::memcpy(static_cast<char *>(obj) + kHdrOffset, &next, sizeof next);
}

unsigned brMemory::MemIndexLow(void const *obj) {
  unsigned v;
  std::memcpy(&v, static_cast<char const *>(obj) + kHdrOffset, sizeof v);
  return v >> 24;
}

void brMemory::SetMemIndexLow(void *obj, unsigned index) {
  unsigned v = FreeNextLow(obj);
  v = (v & 0x00FFFFFFu) | (index << 24);
  SetFreeNextLow(obj, v);
}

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
    c->FirstFree = idx + 1;
    ++c->FreeCnt;
    if (c->FreeCnt == pool.PerChunk) {
      Unlink(c, pool);
      std::free(base);
    }
  }

  static brMemChunk *NewChunk(brMemPool &pool) {
    std::size_t slot = static_cast<std::size_t>(pool.SlotSize);
    std::size_t n = static_cast<std::size_t>(pool.PerChunk);
    char *base = static_cast<char *>(std::malloc(n * slot + sizeof(brMemChunk)));
    if (!base) throw brErrNoMemory(kSrc, kLineChunk);
    for (std::size_t i = 0; i < n; ++i)
      brMemory::SetFreeNextLow(base + i * slot, i + 1 < n ? static_cast<unsigned>(i + 2) : 0u);
    brMemChunk *c = reinterpret_cast<brMemChunk *>(base + n * slot);
    c->FreeCnt = pool.PerChunk;
    c->FirstFree = 1;
    c->Prev = c->Next = nullptr;
    return c;
  }
};

void *brMemory::PoolNew(std::size_t size, brMemPool &pool) {
  if (pool.CacheCap > 0 && pool.CacheHead) {
    void *obj = pool.CacheHead;
    pool.CacheHead = FreeNextHigh(obj);
    --pool.Cached;
    ++pool.Live;
    return obj;
  }
  if (pool.PerChunk == 0) {
    void *obj = std::malloc(size ? size : 1);
    if (!obj) throw brErrNoMemory(kSrc, kLineObject);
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
  unsigned idx = c->FirstFree - 1;
  char *slot = brMemPoolOps::ChunkBase(c, pool) + static_cast<std::size_t>(idx) * pool.SlotSize;
  c->FirstFree = FreeNextLow(slot);
  SetFreeNextLow(slot, 0u);
  SetMemIndexLow(slot, idx);
  if (--c->FreeCnt == 0) brMemPoolOps::Unlink(c, pool);
  ++pool.Live;
  return slot;
}

void brMemory::PoolDelete(void *obj, brMemPool &pool) {
  if (!obj) return;
  if (pool.CacheCap > 0 && pool.Cached < pool.CacheCap) {
    SetFreeNextHigh(obj, pool.CacheHead);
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
    pool.CacheHead = FreeNextHigh(obj);
    --pool.Cached;
    if (pool.PerChunk == 0)
      std::free(obj);
    else
      brMemPoolOps::ToChunk(obj, pool);
  }
  pool.Cached = 0;
}

// ---- counter pool --------------------------------------------------------------

brMemPool brCounter::MemPool(128, 1024);

void *brCounter::operator new(std::size_t size) { return PoolNew(size, MemPool); }

void brCounter::operator delete(void *obj) { PoolDelete(obj, MemPool); }

void brCounter::FlushPool() { PoolFlush(MemPool); }

// ---- capacity classes ------------------------------------------------------------

int brAllocSize(int n) {
  if (n < 1) return 0;
  if (n <= 4) return 4;
  if (n <= 65536) {
    int c = 8;
    while (c < n) c <<= 1;
    return c;
  }
  // The next multiple would not fit an int: the largest int is still >= n.
  if (n > 0x7FFFFFFF - 65536) return 0x7FFFFFFF;
  return (n / 65536 + 1) * 65536;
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
    std::size_t n = bytes / elem;
    int li = ListOf(n);
    if (li >= 0 && lists.Head[li]) {
      char *block = static_cast<char *>(lists.Head[li]);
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

char const *brFileName(char * /*work*/, char const *name, int /*use*/) { return name; }
