// brMemory: header word and fixed-size pools of the kernel's small objects;
// brCounter: the storage counter of shared array buffers; the array block pools.
#ifndef BR_MEMORY_H
#define BR_MEMORY_H

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "brBase.h"
#include "brError.h"

struct brMemChunk;
struct brMemSlab;

// Refusals on demand, for tests that run what happens when the heap gives nothing. Each
// allocator asks the hook, when one is set, before it takes storage; true makes it answer as it
// does when the heap refuses. Unset (every program but such a test) it costs a load and a branch.
// brAllocHeap is asked by the places that take C heap storage of their own (malloc and its kin).
enum brAllocKind { brAllocPool = 0, brAllocArray = 1, brAllocAttr = 2, brAllocHeap = 3 };
extern bool (*brAllocFailHook)(int kind);
inline bool brAllocFails(int kind) {
  return __builtin_expect(brAllocFailHook != nullptr, 0) && brAllocFailHook(kind);
}
// The C heap as the kernel takes it for storage of its own (free it with std::free).
inline void *brMalloc(std::size_t n) { return brAllocFails(brAllocHeap) ? nullptr : std::malloc(n); }
inline void *brCalloc(std::size_t n, std::size_t size) {
  return brAllocFails(brAllocHeap) ? nullptr : std::calloc(n, size);
}
inline void *brRealloc(void *p, std::size_t n) {
  return brAllocFails(brAllocHeap) ? nullptr : std::realloc(p, n);
}

// Descriptor of one fixed-size pool: static data of its class (or size class).
// PerChunk 0 takes every object from the heap; CacheCap 0 keeps no freed objects.
// A pool that holds many chunks carves further ones out of large slabs.
struct brMemPool {
  constexpr brMemPool(int perChunk, int cacheCap, int kind = brAllocPool)
      : Live(0), PerChunk(perChunk), SlotSize(0), CurChunk(nullptr), CacheCap(cacheCap),
        Cached(0), CacheHead(nullptr), Chunks(0), Slabs(nullptr), Kind(kind) {}
  int Live;              // objects handed out and not returned
  int PerChunk;          // slots per chunk, at most 256
  int SlotSize;          // 0 until the first request, then that request's size
  brMemChunk *CurChunk;  // head of the chunks that have a free slot
  int CacheCap;
  int Cached;
  void *CacheHead;       // freed objects, linked through their first word
  int Chunks;            // chunks held, from slabs or the heap
  brMemSlab *Slabs;      // slabs with room for another chunk
  int Kind;              // brAllocKind the refusal hook is asked with
};

// Root of every pooled kernel object. One 32-bit header word:
// bits 0-22 a count (or bits 0-15 work flags and 16-23 a flag byte), bit 23 a mark
// of the class's own, bits 24-31 the slot index the pool wrote before construction.
// A class uses either the count or the work and flag bits, never both.
class brMemory {
public:
  brMemory(brMemory const &src) { m_hdr = (m_hdr & kSlotMask) | (src.m_hdr & kValueMask); }
  brMemory &operator=(brMemory const &src) {
    m_hdr = (m_hdr & kSlotMask) | (src.m_hdr & kValueMask);
    return *this;
  }

  unsigned TstWork(unsigned mask) const { return m_hdr & 0xFFFFu & mask; }
  void SetWork(unsigned mask) { m_hdr |= mask & 0xFFFFu; }
  void ClrWork(unsigned mask) { m_hdr &= ~(mask & 0xFFFFu); }
  int TstBit() const { return static_cast<int>((m_hdr >> 23) & 1u); }
  void SetBit() { m_hdr |= kMarkBit; }
  void ClrBit() { m_hdr &= ~kMarkBit; }

  // The fixed-size pools behind the class-specific allocation operators.
  static void *PoolNew(std::size_t size, brMemPool &pool);
  static void PoolDelete(void *obj, brMemPool &pool);
  static void PoolFlush(brMemPool &pool);

  // Byte offset of the header word inside a pooled object (after the table word).
  static constexpr std::size_t kHdrOffset = sizeof(void *);

protected:
  // Clears bits 0-23; the slot index written by the pool stays.
  brMemory() { m_hdr &= kSlotMask; }
  virtual ~brMemory() {}

  unsigned TstFlag(unsigned mask) const { return (m_hdr >> 16) & 0xFFu & mask; }
  void SetFlag(unsigned mask) { m_hdr |= (mask & 0xFFu) << 16; }
  void ClrFlag(unsigned mask) { m_hdr &= ~((mask & 0xFFu) << 16); }
  int GetCnt() const { return static_cast<int>(m_hdr & kCountMask); }
  void SetCnt(int n) { m_hdr = (m_hdr & ~kCountMask) | (static_cast<unsigned>(n) & kCountMask); }
  // Whole-word arithmetic: beyond 8,388,607 the count carries into bit 23.
  int IncCnt() { return static_cast<int>(++m_hdr & kCountMask); }
  int DecCnt() { return static_cast<int>(--m_hdr & kCountMask); }

  static constexpr unsigned kCountMask = 0x007FFFFFu;
  static constexpr unsigned kMarkBit = 0x00800000u;
  static constexpr unsigned kValueMask = 0x00FFFFFFu;
  static constexpr unsigned kSlotMask = 0xFF000000u;

private:
  // While storage sits free in a pool its table word and header word are links.
  static void *FreeNextHigh(void *obj) {
    void *next;
    std::memcpy(&next, obj, sizeof next);
    return next;
  }
  static void SetFreeNextHigh(void *obj, void *next) { std::memcpy(obj, &next, sizeof next); }
  static unsigned FreeNextLow(void const *obj) {
    unsigned v;
    std::memcpy(&v, static_cast<char const *>(obj) + kHdrOffset, sizeof v);
    return v;
  }
  static void SetFreeNextLow(void *obj, unsigned next) {
    std::memcpy(static_cast<char *>(obj) + kHdrOffset, &next, sizeof next);
  }
  static unsigned MemIndexLow(void const *obj) { return FreeNextLow(obj) >> 24; }
  // The whole header word: no free link left, the slot index in the top byte.
  static void SetMemIndexLow(void *obj, unsigned idx) { SetFreeNextLow(obj, idx << 24); }
  friend struct brMemPoolOps;

  unsigned m_hdr;
};

// Intrusive reference count: the shared storage header of every brArray.
// Bit 23 marks a buffer that has been handed out and must not be freed.
class brCounter : public brMemory {
public:
  brCounter() {}
  explicit brCounter(unsigned int n) { SetCnt(static_cast<int>(n)); }
  brCounter(brCounter const &src) : brMemory() { SetCnt(src.GetCnt()); }
  brCounter &operator=(brCounter const &src) {
    if (this != &src) SetCnt(src.GetCnt());
    return *this;
  }
  ~brCounter() override {}

  int RefCnt() const { return GetCnt(); }
  int IncRefCnt() { return IncCnt(); }
  int DecRefCnt() { return DecCnt(); }

  static void *operator new(std::size_t size);
  static void operator delete(void *obj);
  static void FlushPool();

  // 128 slots per chunk, up to 1024 cached counters.
  static brMemPool MemPool;
};

// Capacity class of n, the least that holds n: 0 below 1, 4 up to 4, powers of two up to 65536,
// then powers of two and the midpoints 1.5 * 2^k in turn (the largest int above 3 * 2^29).
int brAllocSize(int n);

// Array element storage: twelve cached lists (4 to 8192 elements) per family,
// at most 64 blocks each. Allocation answers null when the heap refuses.
struct brBlockLists {
  static constexpr int kLists = 12;
  static constexpr int kMaxHeld = 64;
  void *Head[kLists];
  int Held[kLists];
};
extern brBlockLists brIntLists, brDblLists, brVecLists;

void *brIntAlloc(std::size_t bytes);  // 4-byte elements
void brIntFree(void *elems);
void brIntFlush();
void *brDblAlloc(std::size_t bytes);  // 8-byte elements, 8-byte aligned
void brDblFree(void *elems);
void brDblFlush();
void *brVecAlloc(std::size_t bytes);  // array storage of brVector (24-byte elements)
void brVecFree(void *block);
void brVecFlush();

// Zeroed heap storage for large tables (free it with std::free); null when the heap refuses.
// Blocks of several megabytes are advised onto large pages.
void *brZeroAlloc(std::size_t count, std::size_t size);

// Name of a new temporary file, created atomically, into buf (room for 260
// characters); returns buf, or null on failure. The flag has no effect.
char *brTempName(char *buf, char const *prefix, int flag);
// Hook every file name passes before use (1 open, 2 remove, 0 other); returns name.
char const *brFileName(char *work, char const *name, int use);

// Plain value classes the library exports.
class brCommon {};
class brInt {
public:
  int Val;
};
class brDouble {
public:
  double Val;
};

#endif
