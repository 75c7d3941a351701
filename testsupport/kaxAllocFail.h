// Allocation failures on demand. While a KaxFailNth lives, the allocations of one allocator made
// on this thread are counted, and the Nth (and with `onward` every one after it) is refused just as
// when the heap gives nothing:
//   Pool   Meshport's fixed-size pools (brMemory::PoolNew): brErrNoMemory from brMemory.cpp
//   Array  Meshport's array storage (brIntAlloc, brDblAlloc, brVecAlloc, brZeroAlloc and the
//          element storage of every brArray): null, which the array turns into brErrNoMemory
//   Attr   the attribute values' allocator (brAtData, pooled or from the heap)
//   Heap   the general heap: every operator new and new[] of the program, throwing or nothrow
//          (std::bad_alloc, or null), and Meshport's own requests to malloc and its kin where
//          they ask the hook (brAllocHeap)
// A test program that uses it adds testsupport/kaxAllocFail.cpp to its sources, which replaces
// operator new and delete; Pool, Array and Attr need Meshport linked. The usual form runs an
// operation with the first, second, ... allocation refused until one runs through:
//   for (long n = 1;; ++n) {
//     KaxFailNth fail(KaxAlloc::Heap, n);
//     ... the operation, and what it must leave ...
//     if (!fail.Fired()) break;
//   }
#ifndef KAX_ALLOC_FAIL_H
#define KAX_ALLOC_FAIL_H

enum class KaxAlloc { Pool, Array, Attr, Heap };

class KaxFailNth {
public:
  KaxFailNth(KaxAlloc which, long n, bool onward = false);
  ~KaxFailNth();
  KaxFailNth(KaxFailNth const &) = delete;
  KaxFailNth &operator=(KaxFailNth const &) = delete;

  long Asked() const { return m_asked; }  // allocations of the allocator asked so far
  bool Fired() const { return m_refused > 0; }
  long Refused() const { return m_refused; }

  // Whether this allocation of `which` on this thread is refused (the allocators' side).
  static bool Refuse(KaxAlloc which);

private:
  KaxAlloc m_which;
  long m_n;
  bool m_onward;
  long m_asked = 0;
  long m_refused = 0;
  KaxFailNth *m_outer;
};

// Runs op with the first, second, ... allocation of `which` refused, until a run refuses none.
// Each run: setup() unarmed, op() armed, then after(n) unarmed (n the refused allocation, 0 for
// the last run, which refused nothing). Answers the number of refused runs.
template <class Setup, class Op, class After>
long KaxSweep(KaxAlloc which, Setup setup, Op op, After after, long limit = 100000) {
  for (long n = 1; n <= limit; ++n) {
    setup();
    bool fired;
    {
      KaxFailNth fail(which, n);
      op();
      fired = fail.Fired();
    }
    after(fired ? n : 0);
    if (!fired) return n - 1;
  }
  return limit;
}

#endif
