// Fuzz target for the kernel's fixed-size pools and array block lists: the input is a run of
// makes and deletes over pools of several shapes (small chunks that soon take slabs, a cache,
// heap objects with a cache), the three array families and the curve arrays. A live object keeps what was written
// into it; under the address sanitizer a live object is addressable and a freed one poisoned,
// whether its pool keeps it, caches it or gives it back.
// Input: one byte per step: low two bits the step (make, delete, make a block, free a block),
// the rest picks the pool, family, size or victim (54 to 63: a curve array).
// Curve arrays (family 3) are real curves: nothing is written into them, they are only checked
// to be addressable while live and poisoned once deleted.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brGeomElem.h"
#include "brMemory.h"
#include "brPoison.h"

namespace {

#ifdef BR_ADDRESS_SANITIZER
bool Poisoned(void const *p) { return __asan_address_is_poisoned(p) != 0; }
bool Addressable(void const *p, std::size_t n) { return __asan_region_is_poisoned(const_cast<void *>(p), n) == nullptr; }
#else
bool Poisoned(void const *) { return true; }
bool Addressable(void const *, std::size_t) { return true; }
#endif

void Require(bool ok, char const *what) {
  if (ok) return;
  std::fprintf(stderr, "pool fault: %s\n", what);
  std::abort();
}

brMemPool gPools[4] = {brMemPool(2, 0), brMemPool(4, 3), brMemPool(256, 64), brMemPool(0, 4)};

class AnyProbe : public brMemory {
public:
  ~AnyProbe() override {}
};

// A pooled object of N payload bytes in pool P.
template <int P, int N> class Probe : public AnyProbe {
public:
  unsigned char payload[N];
  static void *operator new(std::size_t s) { return PoolNew(s, gPools[P]); }
  static void operator delete(void *p) { PoolDelete(p, gPools[P]); }
};

struct Live {
  AnyProbe *obj;        // a probe, or null for an array block
  void *bytes;          // where the pattern lies
  std::size_t n;        // its length
  int family;           // array family of a block (0 int, 1 double, 2 vector, 3 curves)
  unsigned char mark;
};

AnyProbe *MakeProbe(int kind, void **bytes, std::size_t *n) {
  switch (kind) {
    case 0: { auto *p = new Probe<0, 4>; *bytes = p->payload; *n = sizeof p->payload; return p; }
    case 1: { auto *p = new Probe<1, 40>; *bytes = p->payload; *n = sizeof p->payload; return p; }
    case 2: { auto *p = new Probe<2, 9>; *bytes = p->payload; *n = sizeof p->payload; return p; }
    default: { auto *p = new Probe<3, 24>; *bytes = p->payload; *n = sizeof p->payload; return p; }
  }
}

constexpr int kCurves = 3;

void *BlockAlloc(int family, std::size_t bytes) {
  if (family == kCurves) return new brCurve[bytes / sizeof(brCurve)];
  return family == 0 ? brIntAlloc(bytes) : family == 1 ? brDblAlloc(bytes) : brVecAlloc(bytes);
}
void BlockFree(int family, void *p) {
  if (family == 0) brIntFree(p);
  else if (family == 1) brDblFree(p);
  else if (family == 2) brVecFree(p);
  else delete[] static_cast<brCurve *>(p);
}

void Check(Live const &l) {
  if (l.family == kCurves) {
    Require(Addressable(l.bytes, l.n), "a live curve array is not addressable");
    return;
  }
  unsigned char const *b = static_cast<unsigned char const *>(l.bytes);
  for (std::size_t i = 0; i < l.n; ++i) Require(b[i] == l.mark, "a live object changed");
}

void Release(Live const &l) {
  Check(l);
  if (l.obj) {
    void *where = l.obj;
    delete l.obj;
    Require(Poisoned(where), "a freed pooled object is still addressable");
  } else {
    BlockFree(l.family, l.bytes);
    Require(Poisoned(l.bytes), "a freed array block is still addressable");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The case the pools exist for: a point of the model, deleted, must not be readable.
  brPoint *pt = new brPoint;
  Require(Addressable(pt, sizeof *pt), "a new point is not addressable");
  void *where = pt;
  delete pt;
  Require(Poisoned(where), "a freed point is still addressable");
  // The same for a curve array held by its pool, and the pool hands it out whole again.
  brCurve *cs = new brCurve[4];
  Require(Addressable(cs, 4 * sizeof(brCurve)), "a new curve array is not addressable");
  delete[] cs;
  Require(Poisoned(cs) && Poisoned(cs + 3), "a freed curve array is still addressable");
  brCurve *again = new brCurve[4];
  Require(again != cs || Addressable(cs, 4 * sizeof(brCurve)), "a reused curve array is not addressable");
  delete[] again;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::size_t kCounts[] = {1, 3, 4, 5, 8, 16, 100, 1024, 8192, 9000};
  // Curve arrays: the pooled counts (4 to 8192) and counts beside them.
  static const std::size_t kCurveCounts[] = {1, 3, 4, 5, 8, 16, 100, 512, 8192, 9000};
  std::vector<Live> live;
  unsigned char mark = 1;
  for (size_t i = 0; i < size && i < 4096; ++i) {
    unsigned step = data[i] & 3u, arg = data[i] >> 2;
    if ((step == 1 || step == 3) && !live.empty()) {
      std::size_t at = arg % live.size();
      Release(live[at]);
      live[at] = live.back();
      live.pop_back();
      continue;
    }
    if (live.size() >= 512) continue;
    Live l{};
    l.mark = mark++;
    if (mark == 0) mark = 1;
    if (step == 0 || step == 1) {
      l.obj = MakeProbe(static_cast<int>(arg & 3u), &l.bytes, &l.n);
      Require(Addressable(l.obj, sizeof(brMemory)), "a new pooled object is not addressable");
    } else {
      // The top ten values of arg pick a curve array, the rest a block as before.
      l.family = arg >= 54 ? kCurves : static_cast<int>(arg % 3);
      if (l.family == kCurves)
        l.n = kCurveCounts[arg - 54] * sizeof(brCurve);
      else
        l.n = kCounts[(arg / 3) % 10] * (l.family == 0 ? 4 : l.family == 1 ? 8 : 24);
      l.bytes = BlockAlloc(l.family, l.n);
      Require(l.bytes != nullptr, "an array block refused");
    }
    Require(Addressable(l.bytes, l.n), "new storage is not addressable");
    for (auto const &o : live) Require(o.bytes != l.bytes, "storage handed out twice");
    if (l.family != kCurves) std::memset(l.bytes, l.mark, l.n);
    live.push_back(l);
  }
  for (Live const &l : live) Release(l);
  if (size > 0 && (data[0] & 0x80u)) {
    for (brMemPool &p : gPools) brMemory::PoolFlush(p);
    brIntFlush();
    brDblFlush();
    brVecFlush();
    brCurve::ArrayPoolFlush();
  }
  return 0;
}
