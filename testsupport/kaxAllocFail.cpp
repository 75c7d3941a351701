// The refusing allocators of kaxAllocFail.h: Meshport's hook, and operator new and delete over
// malloc and free, counting only on a thread with a KaxFailNth alive.
#include "kaxAllocFail.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Meshport's hook, when Meshport is linked into the program.
extern bool (*brAllocFailHook)(int kind) __attribute__((weak));

namespace {

// The innermost refusal armed on this thread. Constant-initialised: operator new may ask for it
// before anything else of the thread has run.
constinit thread_local KaxFailNth *tArmed = nullptr;
// Counts live KaxFailNth objects across all threads, unlike tArmed, because Meshport's hook is one
// pointer for the whole process: the first object installs it and the last one clears it.
std::atomic<int> gArmedCount{0};

bool LibraryHook(int kind) {
  switch (kind) {
  case 0:
    return KaxFailNth::Refuse(KaxAlloc::Pool);
  case 1:
    return KaxFailNth::Refuse(KaxAlloc::Array);
  case 2:
    return KaxFailNth::Refuse(KaxAlloc::Attr);
  case 3:
    return KaxFailNth::Refuse(KaxAlloc::Heap);
  }
  // A kind without a case above is let through and counted nowhere.
  return false;
}

}  // namespace

KaxFailNth::KaxFailNth(KaxAlloc which, long n, bool onward)
    : m_which(which), m_n(n), m_onward(onward), m_outer(tArmed) {
  // m_outer has already taken the previous tArmed in the initialiser list, so nested refusals form
  // a stack linked through m_outer.
  tArmed = this;
  // The hook is a weak symbol whose address is null when Meshport is not linked; storing to it
  // without this test would crash.
  if (gArmedCount.fetch_add(1) == 0 && &brAllocFailHook) brAllocFailHook = LibraryHook;
}

KaxFailNth::~KaxFailNth() {
  // Pops the stack, so objects must end in reverse order of construction and on the thread that
  // made them.
  tArmed = m_outer;
  if (gArmedCount.fetch_sub(1) == 1 && &brAllocFailHook) brAllocFailHook = nullptr;
}

bool KaxFailNth::Refuse(KaxAlloc which) {
  for (KaxFailNth *a = tArmed; a; a = a->m_outer) {
    // A request passes over refusals of other allocators and is counted by the innermost match
    // alone: with Heap outside and Pool inside, a Heap request counts on the outer one.
    if (a->m_which != which) continue;
    long k = ++a->m_asked;
    // Counting starts at 1: with m_n 3, requests 1 and 2 pass and 3 is refused; 4 passes again
    // unless m_onward is set.
    if (k == a->m_n || (a->m_onward && k > a->m_n)) {
      ++a->m_refused;
      return true;
    }
    return false;
  }
  return false;
}

namespace {

void *Take(std::size_t n) noexcept {
  if (tArmed && KaxFailNth::Refuse(KaxAlloc::Heap)) return nullptr;
  // malloc(0) may return null, which callers would take for a failure, so zero bytes become one.
  return std::malloc(n ? n : 1);
}

void *TakeAligned(std::size_t n, std::align_val_t al) noexcept {
  if (tArmed && KaxFailNth::Refuse(KaxAlloc::Heap)) return nullptr;
  std::size_t a = static_cast<std::size_t>(al);
  // posix_memalign rejects alignments below the size of a pointer, so with 8-byte pointers a
  // request for 4 becomes 8.
  if (a < sizeof(void *)) a = sizeof(void *);
  void *p = nullptr;
  if (posix_memalign(&p, a, n ? n : 1) != 0) return nullptr;
  return p;
}

void *TakeOrThrow(std::size_t n) {
  void *p = Take(n);
  if (!p) throw std::bad_alloc();  // its exception object does not come from operator new
  return p;
}

void *TakeAlignedOrThrow(std::size_t n, std::align_val_t al) {
  void *p = TakeAligned(n, al);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void *operator new(std::size_t n) { return TakeOrThrow(n); }
void *operator new[](std::size_t n) { return TakeOrThrow(n); }
// The nothrow forms hand a refusal back as null instead of std::bad_alloc.
void *operator new(std::size_t n, std::nothrow_t const &) noexcept { return Take(n); }
void *operator new[](std::size_t n, std::nothrow_t const &) noexcept { return Take(n); }
void *operator new(std::size_t n, std::align_val_t al) { return TakeAlignedOrThrow(n, al); }
void *operator new[](std::size_t n, std::align_val_t al) { return TakeAlignedOrThrow(n, al); }
void *operator new(std::size_t n, std::align_val_t al, std::nothrow_t const &) noexcept {
  return TakeAligned(n, al);
}
void *operator new[](std::size_t n, std::align_val_t al, std::nothrow_t const &) noexcept {
  return TakeAligned(n, al);
}

// Memory from both malloc and posix_memalign goes back through free, so every delete form ignores
// its size and alignment.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::nothrow_t const &) noexcept { std::free(p); }
void operator delete[](void *p, std::nothrow_t const &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, std::nothrow_t const &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, std::nothrow_t const &) noexcept { std::free(p); }
