// Membership sets: sorted sets by bisection, ordered sets with an id index from five members.
#include "brGrpHash.h"

#include <cstdlib>

#include "brError.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brGrpHash.cpp";
// The overflow value is shared by FindID, AddElem and RelElem, so an error that carries it does
// not tell which probe loop ran through the whole index.
constexpr int kLineOverflow = 210;
constexpr int kLineNoMem = 230;

brMemPool gPool(128, 1024);

// Sizes the index from three slots per live member with a floor of 15. The surplus of empty slots
// keeps probe chains short, and Build needs at least one free slot for each member it places.
int IndexSizeFor(int live) {
  int n = brAllocSize(3 * live) - 1;
  return n < 15 ? 15 : n;
}

}  // namespace

void *brGrpHash::operator new(std::size_t size) { return PoolNew(size, gPool); }
void brGrpHash::operator delete(void *p) { PoolDelete(p, gPool); }
void brGrpHash::FlushPool() { PoolFlush(gPool); }

// A sorted set never gets an index, since ReHash returns at once for it and FindID bisects the
// array instead.
brGrpHash::brGrpHash(brBool sorted) : m_tab(nullptr), m_live(0), m_del(0) {
  if (sorted) SetBit();
}

// Frees the index alone; the set does not delete the elements it points to.
brGrpHash::~brGrpHash() { std::free(m_tab); }

brTpElem *brGrpHash::FirstElem(int *pos) const { return NextElem(-1, pos); }

brTpElem *brGrpHash::EndElem(int *pos) const { return PrevElem(m_mem.Size(), pos); }

// Skips the null holes that RelElem leaves in an indexed set, so positions can have gaps. Starting
// from -1 yields the first member.
brTpElem *brGrpHash::NextElem(int from, int *pos) const {
  for (int i = from + 1; i < m_mem.Size(); i++)
    if (m_mem[i]) {
      if (pos) *pos = i;
      return m_mem[i];
    }
  if (pos) *pos = -1;
  return nullptr;
}

brTpElem *brGrpHash::PrevElem(int from, int *pos) const {
  if (from > m_mem.Size()) from = m_mem.Size();
  for (int i = from - 1; i >= 0; i--)
    if (m_mem[i]) {
      if (pos) *pos = i;
      return m_mem[i];
    }
  if (pos) *pos = -1;
  return nullptr;
}

// On a miss in a sorted set, pos is still set, to the place where AddElem must insert: 0 for the
// front, -1 to append, otherwise the upper neighbour. With ids 2, 5, 9 and a search for 6, mid is
// 1, lo becomes 1, and the gap below 2 ends the search with pos 2. In an unsorted set a miss gives
// -1.
brTpElem *brGrpHash::FindID(int id, int *pos) const {
  int n = m_mem.Size();
  if (IsSorted()) {
    if (n == 0) {
      if (pos) *pos = -1;
      return nullptr;
    }
    if (id < m_mem[0]->ElID()) {
      if (pos) *pos = 0;
      return nullptr;
    }
    if (id > m_mem[n - 1]->ElID()) {
      if (pos) *pos = -1;
      return nullptr;
    }
    int lo = 0, hi = n - 1;
    for (;;) {
      if (m_mem[lo]->ElID() == id) {
        if (pos) *pos = lo;
        return m_mem[lo];
      }
      if (m_mem[hi]->ElID() == id) {
        if (pos) *pos = hi;
        return m_mem[hi];
      }
      if (hi - lo < 2) {
        if (pos) *pos = hi;
        return nullptr;
      }
      int mid = (lo + hi) / 2;
      int mv = m_mem[mid]->ElID();
      if (mv == id) {
        if (pos) *pos = mid;
        return m_mem[mid];
      }
      if (id < mv)
        hi = mid;
      else
        lo = mid;
    }
  }
  if (!m_tab) {
    for (int i = 0; i < n; i++)
      if (m_mem[i] && m_mem[i]->ElID() == id) {
        if (pos) *pos = i;
        return m_mem[i];
      }
    if (pos) *pos = -1;
    return nullptr;
  }
  int size = IndexSize();
  int s = KeyNum(id, size);
  for (int k = 0; k < size; k++) {
    // A slot holds 0 when never used, -1 after a removal, and otherwise the member position plus
    // one. Only 0 ends the probe; a removed slot must be stepped over because later members of the
    // chain may lie behind it.
    int e = m_tab[s];
    if (e == 0) break;
    if (e > 0 && m_mem[e - 1] && m_mem[e - 1]->ElID() == id) {
      if (pos) *pos = e - 1;
      return m_mem[e - 1];
    }
    s = (s + 1) % size;
    if (k == size - 1) throw brErrOverflow(kSrc, kLineOverflow);
  }
  if (pos) *pos = -1;
  return nullptr;
}

// Closes the holes, which shifts positions and makes index slots stale. Each caller therefore
// rebuilds or drops the index right afterwards.
void brGrpHash::Compact() {
  int n = m_mem.Size(), live = 0;
  for (int i = 0; i < n; i++)
    if (m_mem[i]) ++live;
  if (live == n) return;
  brArray<brTpElem *> c(live);
  int k = 0;
  for (int i = 0; i < n; i++)
    if (m_mem[i]) c[k++] = m_mem[i];
  m_mem = c;
}

void brGrpHash::DropIndex() {
  std::free(m_tab);
  m_tab = nullptr;
  SetCnt(0);
  m_live = 0;
  m_del = 0;
}

// Rebuilds the index at size over the (compacted) member array.
int brGrpHash::Build(int size) {
  Compact();
  if (size == 0) {
    DropIndex();
    return 1;
  }
  if (size != IndexSize() || !m_tab) {
    std::free(m_tab);
    m_tab = nullptr;
    // The count is cleared before the allocation, so that a failure leaves neither a table nor a
    // size that claims one.
    SetCnt(0);
    m_tab = static_cast<int *>(brCalloc(static_cast<std::size_t>(size), sizeof(int)));
    if (!m_tab) {
      // The set stays usable as an ordered set without index.
      m_live = m_del = 0;
      throw brErrNoMemory(kSrc, kLineNoMem);
    }
    SetCnt(size);
  } else {
    for (int i = 0; i < size; i++) m_tab[i] = 0;
  }
  m_del = 0;
  m_live = m_mem.Size();
  for (int i = 0; i < m_mem.Size(); i++) {
    // Linear probing without a bound: it ends only because size exceeds the number of members.
    int s = KeyNum(m_mem[i]->ElID(), size);
    while (m_tab[s] != 0) s = (s + 1) % size;
    m_tab[s] = i + 1;
  }
  return 1;
}

// Keeps the index in proportion to the set. With 15 slots, the tenth live or removed entry
// triggers a resize, as 3 * 10 >= 2 * 15; with 47 slots, 7 live members do so from the other side,
// as 6 * 7 < 47. Below five live members the index is dropped.
int brGrpHash::ReHash() {
  if (IsSorted()) return 0;
  int n = m_mem.Size();
  if (!m_tab) {
    if (n < 5) return 0;
    return Build(brAllocSize(3 * n) - 1);
  }
  int size = IndexSize();
  if (m_live < 5) {
    Compact();
    DropIndex();
    return 1;
  }
  int ns;
  if (3 * (m_live + m_del) >= 2 * size) {
    ns = IndexSizeFor(m_live);
    if (ns == size && m_del == 0 && n < size) return 0;
  } else if (6 * m_live < size) {
    ns = IndexSizeFor(m_live);
    if (ns == size && n < size) return 0;
  } else {
    // The load is fine, but holes have made the array as long as the index, so a rebuild at the
    // same size is done just to compact it.
    if (n < size) return 0;
    ns = size;
  }
  return Build(ns);
}

int brGrpHash::AddElem(brTpElem *elem, brTpElem *before) {
  if (!elem) return 0;
  int id = elem->ElID();
  if (IsSorted()) {
    int p;
    if (FindID(id, &p)) return 0;
    m_mem.Insert(elem, p);
    return 1;
  }
  if (!m_tab) {
    int n = m_mem.Size(), at = n;
    for (int i = 0; i < n; i++)
      if (m_mem[i] == elem) return 0;
    if (before) {
      for (int i = 0; i < n; i++)
        if (m_mem[i] == before) {
          at = i;
          break;
        }
    }
    m_mem.Insert(elem, at == n ? -1 : at);
    ReHash();
    return 1;
  }
  // Inserting in the middle shifts the positions stored in the index, so it is dropped and built
  // anew. A hole just ahead of the target is reused, and an unknown before appends.
  if (before) {
    if (FindID(id, nullptr)) return 0;
    int p = -1;
    FindID(before->ElID(), &p);
    if (p > 0 && !m_mem[p - 1])
      m_mem[p - 1] = elem;
    else
      m_mem.Insert(elem, p);
    Compact();
    DropIndex();
    ReHash();
    return 1;
  }
  int size = IndexSize();
  int s = KeyNum(id, size), firstDel = -1, empty = -1;
  for (int k = 0; k < size; k++) {
    int e = m_tab[s];
    if (e == 0) {
      empty = s;
      break;
    }
    if (e < 0) {
      // The first removed slot is only remembered, because the same element may still turn up
      // further along the chain.
      if (firstDel < 0) firstDel = s;
    } else if (m_mem[e - 1] == elem) {
      return 0;
    }
    s = (s + 1) % size;
  }
  int slot = firstDel >= 0 ? firstDel : empty;
  if (slot < 0) throw brErrOverflow(kSrc, kLineOverflow);
  m_mem.Insert(elem, -1);
  m_tab[slot] = m_mem.Size();
  ++m_live;
  if (slot == firstDel) --m_del;
  ReHash();
  return 1;
}

// Fills next only for unsorted sets; a sorted set leaves it null.
int brGrpHash::RelElem(brTpElem *elem, brTpElem **next) {
  if (next) *next = nullptr;
  if (!elem) return 0;
  if (IsSorted()) {
    int p;
    if (!FindID(elem->ElID(), &p)) return 0;
    m_mem.Remove(1, p);
    return 1;
  }
  if (!m_tab) {
    for (int i = m_mem.Size() - 1; i >= 0; i--)
      if (m_mem[i] == elem) {
        if (next) *next = i + 1 < m_mem.Size() ? m_mem[i + 1] : nullptr;
        m_mem.Remove(1, i);
        return 1;
      }
    return 0;
  }
  int size = IndexSize();
  int s = KeyNum(elem->ElID(), size);
  for (int k = 0; k < size; k++) {
    int e = m_tab[s];
    if (e == 0) return 0;
    if (e > 0 && m_mem[e - 1] == elem) {
      if (next) {
        int p;
        *next = NextElem(e - 1, &p);
      }
      m_mem[e - 1] = nullptr;
      // Writing 0 here would cut the chain: if three members took slots 4, 5 and 6 from the same
      // start, clearing 5 would hide the one in 6.
      m_tab[s] = -1;
      --m_live;
      ++m_del;
      ReHash();
      return 1;
    }
    s = (s + 1) % size;
  }
  throw brErrOverflow(kSrc, kLineOverflow);
}

brArray<brGroup *> brGrpHash::AllGrp() const { return All<brGroup>(); }
brArray<brShell *> brGrpHash::AllShl() const { return All<brShell>(); }
brArray<brLayer *> brGrpHash::AllLyr() const { return All<brLayer>(); }
