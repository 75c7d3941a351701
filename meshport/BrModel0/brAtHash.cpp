// The attribute table: open addressing by name with linear probing.
#include "brAtHash.h"

#include <cstdint>
#include <cstring>

#include "brError.h"

namespace {

constexpr char kSrc[] = "brAtHash.cpp";
constexpr int kLineOverflow = 120;
constexpr int kLineNoMem = 140;

brAtData *DeletedMark() { return brPtr<brAtData>::Reserved(); }

bool IsUserName(char const *n) {
  char f = n[0] ? n[1] : '\0';
  return f == '#' || f == '$' || f == '*' || f == '+';
}

int Target(int x) {
  int n = brAllocSize(x) - 1;
  return n < 7 ? 7 : n;
}

brMemPool gPool(128, 4096);

}  // namespace

void *brAtHash::operator new(std::size_t size) { return PoolNew(size, gPool); }
void brAtHash::operator delete(void *p) { PoolDelete(p, gPool); }
void brAtHash::FlushPool() { PoolFlush(gPool); }

brAtHash::brAtHash() : m_sig(0), m_slots(m_inl), m_live(0), m_del(0) { SetCnt(7); }

// The signature takes no room of its own: an element's table stays in its 88-byte pool size.
static_assert(sizeof(brAtHash) <= 88);

brAtHash::~brAtHash() {
  if (m_slots != m_inl) delete[] m_slots;
}

int brAtHash::KeyNum(char const *name, int m) {
  unsigned um = static_cast<unsigned>(m);
  if (IsUserName(name)) {
    unsigned h = 0;
    for (unsigned char const *p = reinterpret_cast<unsigned char const *>(name); *p; ++p)
      h = (h * 256u + *p) % um;
    return static_cast<int>(h);
  }
  // Eight bytes, NUL-padded when the name is shorter: nothing past its end is read.
  char b[8] = {};
  for (int i = 0; i < 8 && name[i]; i++) b[i] = name[i];
  std::uint32_t w0, w1;
  std::memcpy(&w0, b, 4);
  std::memcpy(&w1, b + 4, 4);
  std::uint32_t h = (w0 % um) * 65536u + w1;
  return static_cast<int>(h % um);
}

brPtr<brAtData> brAtHash::FindAttr(char const *name) const {
  if (!MayHold(name)) return brPtr<brAtData>();
  int m = Capacity();
  int s = KeyNum(name, m);
  for (int k = 0; k < m; k++) {
    brAtData *a = m_slots[s];
    if (!a) return brPtr<brAtData>();
    if (a != DeletedMark() && brAtData::SameName(a->AtName(), name)) return brPtr<brAtData>(a);
    s = (s + 1) % m;
  }
  throw brErrOverflow(kSrc, kLineOverflow);
}

int brAtHash::SlotOf(char const *name) const {
  if (!MayHold(name)) return -1;
  int m = Capacity();
  int s = KeyNum(name, m);
  for (int k = 0; k < m; k++) {
    brAtData *a = m_slots[s];
    if (!a) return -1;
    if (a != DeletedMark() && brAtData::SameName(a->AtName(), name)) return s;
    s = (s + 1) % m;
  }
  return -1;
}

// A name may sit past a deleted mark on its probe path: the probe runs to the end of the chain
// before it reuses the first deleted slot, so that one name never gets two entries.
brPtr<brAtData> brAtHash::SetAttr(brPtr<brAtData> attr) {
  int m = Capacity();
  char const *name = attr->AtName();
  int s = KeyNum(name, m), firstDel = -1, empty = -1;
  for (int k = 0; k < m; k++) {
    brAtData *a = m_slots[s];
    if (!a) {
      empty = s;
      break;
    }
    if (a == DeletedMark()) {
      if (firstDel < 0) firstDel = s;
    } else if (brAtData::SameName(a->AtName(), name)) {
      brPtr<brAtData> old(a);
      m_slots[s] = attr;
      return old;
    }
    s = (s + 1) % m;
  }
  Sign(name);
  if (firstDel >= 0) {
    m_slots[firstDel] = attr;
    ++m_live;
    --m_del;
    return brPtr<brAtData>();
  }
  if (empty < 0) throw brErrOverflow(kSrc, kLineOverflow);
  m_slots[empty] = attr;
  ++m_live;
  Rehash();
  return brPtr<brAtData>();
}

brPtr<brAtData> brAtHash::DelAttr(char const *name) {
  if (!MayHold(name)) return brPtr<brAtData>();
  int m = Capacity();
  int s = KeyNum(name, m);
  for (int k = 0; k < m; k++) {
    brAtData *a = m_slots[s];
    if (!a) return brPtr<brAtData>();
    if (a != DeletedMark() && brAtData::SameName(a->AtName(), name)) {
      brPtr<brAtData> old(m_slots[s]);
      m_slots[s] = brPtr<brAtData>(DeletedMark());
      --m_live;
      ++m_del;
      Rehash();
      return old;
    }
    s = (s + 1) % m;
  }
  throw brErrOverflow(kSrc, kLineOverflow);
}

brArray<brPtr<brAtData>> brAtHash::AllAttr() const {
  brArray<brPtr<brAtData>> r(m_live);
  int k = 0;
  int m = Capacity();
  for (int i = 0; i < m && k < m_live; i++) {
    brAtData *a = m_slots[i];
    if (a && a != DeletedMark()) r[k++] = m_slots[i];
  }
  return r;
}

int brAtHash::Rehash() {
  int m = Capacity(), n;
  if (3 * (m_live + m_del) >= 2 * m) {
    n = Target(3 * m_live);
    if (n == m && m_del == 0) return 0;
  } else if (6 * m_live >= m) {
    return 0;
  } else {
    n = Target(3 * m_live);
    if (n == m) return 0;
  }
  brPtr<brAtData> tmp[7];
  brPtr<brAtData> *fresh;
  if (n > 7) {
    fresh = new (std::nothrow) brPtr<brAtData>[n];
    if (!fresh) throw brErrNoMemory(kSrc, kLineNoMem);
  } else {
    fresh = tmp;
  }
  int placed = 0;
  unsigned sig = 0;
  for (int i = 0; i < m; i++) {
    brAtData *a = m_slots[i];
    if (!a || a == DeletedMark()) continue;
    sig |= a->AtName()[0] ? SigBit(a->AtName()) : ~0u;
    int s = KeyNum(a->AtName(), n);
    while (fresh[s]) s = (s + 1) % n;
    fresh[s] = m_slots[i];
    ++placed;
  }
  // Let go of the old slots: the heap array whole, the inline ones emptied.
  if (m_slots != m_inl) {
    delete[] m_slots;
  } else {
    for (auto &p : m_inl) p = brPtr<brAtData>();
  }
  if (fresh == tmp) {
    for (int i = 0; i < 7; i++) m_inl[i] = tmp[i];
    m_slots = m_inl;
  } else {
    m_slots = fresh;
  }
  SetCnt(n);
  m_sig = sig;  // the bits of names deleted since the last rebuild go
  m_live = placed;
  m_del = 0;
  return 1;
}
