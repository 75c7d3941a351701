// The element hash: double hashing over (kind, id).
#include "brElHash.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "brError.h"

namespace {

constexpr char kSrc[] = "brElHash.cpp";
constexpr int kLineOverflow = 160;
constexpr int kLineNoMem = 180;

int Target(long long x) {
  if (x > (1LL << 30)) throw brErrNoMemory(kSrc, kLineNoMem);
  int n = brAllocSize(static_cast<int>(x)) - 1;
  return n < brElHash::kInline ? brElHash::kInline : n;
}

brMemPool gPool(0, 4);

}  // namespace

void *brElHash::operator new(std::size_t size) { return PoolNew(size, gPool); }
void brElHash::operator delete(void *p) { PoolDelete(p, gPool); }
void brElHash::FlushPool() { PoolFlush(gPool); }

brElHash::brElHash() : m_cap(kInline), m_slots(m_inl), m_live(0), m_del(0) {
  std::memset(m_inl, 0, sizeof m_inl);
}

brElHash::~brElHash() {
  if (m_slots != m_inl) std::free(m_slots);
}

int brElHash::KeyNum(int kind, int id, int m) {
  unsigned k = ((static_cast<unsigned>(id) << 6) | static_cast<unsigned>(kind)) << 2;
  return static_cast<int>(k % static_cast<unsigned>(m));
}

int brElHash::Step(int home, int m) {
  int r = home % 8;
  switch (r) {
  case 1: return m % 7 == 0 ? 8 : 7;
  case 2: return m % 3 == 0 ? 4 : 6;
  case 3: return m % 5 == 0 ? 2 : 5;
  case 5: return m % 3 == 0 ? 1 : 3;
  default: return 8 - r;
  }
}

brElem *brElHash::Find(brElType kind, int id) const {
  int m = m_cap;
  int s = KeyNum(kind, id, m), step = Step(s, m);
  for (int k = 0; k < m; k++) {
    brElem *e = m_slots[s];
    if (!e) return nullptr;
    if (e != Deleted_() && e->ElType() == kind && e->ElID() == id) return e;
    s += step;
    if (s >= m) s -= m;
  }
  throw brErrOverflow(kSrc, kLineOverflow);
}

brArray<brElem *> brElHash::AllElem(brElType kind) const {
  brArray<brElem *> r;
  int n = 0;
  for (int i = 0; i < m_cap; i++) {
    brElem *e = m_slots[i];
    if (e && e != Deleted_() && e->ElType() == kind) ++n;
  }
  r.Resize(n);
  int k = 0;
  for (int i = 0; i < m_cap && k < n; i++) {
    brElem *e = m_slots[i];
    if (e && e != Deleted_() && e->ElType() == kind) r[k++] = e;
  }
  return r;
}

// Probes to the end of the chain (an element of the same kind and id may sit past a deleted
// mark) and then takes the first deleted slot met, else the empty one.
int brElHash::Probe(brElem *e, bool raw) {
  int m = m_cap;
  int kind = e->ElType(), id = e->ElID();
  int s = KeyNum(kind, id, m), step = Step(s, m), firstDel = -1, empty = -1;
  if (static_cast<unsigned>(id) < (1u << 24) - 4) FetchAhead(s);
  for (int k = 0; k < m; k++) {
    brElem *x = m_slots[s];
    if (!x) {
      empty = s;
      break;
    }
    if (x == Deleted_()) {
      if (firstDel < 0) firstDel = s;
    } else if (!raw && x == e) {
      return 0;
    }
    s += step;
    if (s >= m) s -= m;
  }
  if (firstDel >= 0) {
    m_slots[firstDel] = e;
    ++m_live;
    --m_del;
    return 1;
  }
  if (empty < 0) throw brErrOverflow(kSrc, kLineOverflow);
  m_slots[empty] = e;
  ++m_live;
  return 2;
}

// Ids of a kind are handed out in sequence: the home slot of an id a few ahead is fetched
// into the cache now, so that its registration does not wait on memory. Only a hint.
void brElHash::FetchAhead(int home) const {
  if (m_cap <= kInline) return;
  // Four ids on, the key is 1024 more (the capacity is larger than that).
  int s = home + 1024;
  if (s >= m_cap) s -= m_cap;
  __builtin_prefetch(m_slots + s, 1);
}

// An insertion only ever grows the table: room made ahead for a bulk of registrations stays.
int brElHash::Insert(brElem *e) {
  int r = Probe(e, false);
  if (r == 2 && 3LL * (m_live + m_del) >= 2LL * m_cap) Rehash(0, nullptr, nullptr, 0);
  return r ? 1 : 0;
}

void brElHash::InsertRaw(brElem *e) { Probe(e, true); }

int brElHash::Remove(brElem *e) {
  int m = m_cap;
  int s = KeyNum(e->ElType(), e->ElID(), m), step = Step(s, m);
  for (int k = 0; k < m; k++) {
    brElem *x = m_slots[s];
    if (!x) return 0;
    if (x == e) {
      m_slots[s] = Deleted_();
      --m_live;
      ++m_del;
      Rehash(0, nullptr, nullptr, 0);
      return 1;
    }
    s += step;
    if (s >= m) s -= m;
  }
  throw brErrOverflow(kSrc, kLineOverflow);
}

int brElHash::Rehash(int flag, int *geo, int *other, int adding) {
  long long m = m_cap, L = m_live, D = m_del, A = adding > 0 ? adding : 0;
  int n = m_cap;
  bool rebuild = false;
  if (3 * (L + A + D) >= 2 * m) {
    n = Target(3 * (L + A));
    rebuild = n != m_cap || D > 0;
  } else if (6 * (L + A) < m) {
    n = Target(3 * (L + A));
    rebuild = n != m_cap;
  }
  if (geo) {
    std::memset(geo, 0, 16 * sizeof(int));
    std::memset(other, 0, 16 * sizeof(int));
  }
  auto collect = [&](brElem *e) {
    int k = e->ElType();
    int *t = (k & 0x30) == 0x10 ? geo : other;
    if (e->ElID() > t[k & 15]) t[k & 15] = e->ElID();
    if (flag) e->ClrAttr(-1, 1);
  };
  if (!rebuild) {
    if (geo)
      for (int i = 0; i < m_cap; i++) {
        brElem *e = m_slots[i];
        if (e && e != Deleted_()) collect(e);
      }
    return 0;
  }
  brElem **fresh;
  brElem **tmp = nullptr;
  // Zeroed by the heap: a large table comes as fresh pages, cleared without a pass over them.
  std::size_t want = n > kInline ? static_cast<std::size_t>(n) : static_cast<std::size_t>(kInline);
  fresh = static_cast<brElem **>(brZeroAlloc(want, sizeof(brElem *)));
  if (!fresh) throw brErrNoMemory(kSrc, kLineNoMem);
  if (n <= kInline) tmp = fresh;
  int placed = 0;
  for (int i = 0; i < m_cap; i++) {
    brElem *e = m_slots[i];
    if (!e || e == Deleted_()) continue;
    if (geo) collect(e);
    int s = KeyNum(e->ElType(), e->ElID(), n), step = Step(s, n);
    while (fresh[s]) {
      s += step;
      if (s >= n) s -= n;
    }
    fresh[s] = e;
    ++placed;
  }
  if (m_slots != m_inl) std::free(m_slots);
  if (tmp) {
    std::memcpy(m_inl, tmp, sizeof m_inl);
    std::free(tmp);
    m_slots = m_inl;
  } else {
    m_slots = fresh;
  }
  m_cap = n;
  m_live = placed;
  m_del = 0;
  return 1;
}
