// The identifier hash table: open addressing over the base part of each text.
#include "brAtIDBase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brError.h"

namespace {

// Throw sites of this module.
constexpr char kSrc[] = "brAtIDBase.cpp";
constexpr int kLineUniqueNoMem = 341;
constexpr int kLineFind = 420;
constexpr int kLineAdd = 477;
constexpr int kLineRemove = 523;
constexpr int kLineResizeNoMem = 569;

constexpr int kFirst = 3;     // first entry slot
constexpr int kMinSize = 8;   // smallest table
constexpr int kEmpty = 0;
constexpr int kDeleted = -1;

bool IsLead(unsigned char b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

int Next(int s, int n) { return (s - 2) % (n - 3) + 3; }

int TypeOf(int key) { return (static_cast<unsigned>(key) >> 24) & 0xFF; }

// The number behind a text's suffix, 0 when it has none.
long SuffixNumber(char const *t) {
  int e = brAtIDBase::BaseEnd(t);
  if (!t[e]) return 0;
  long v = 0;
  for (char const *p = t + e + 2; *p; ++p) {
    if (v > (LONG_MAX - 9) / 10) return LONG_MAX / 2;  // absurdly long: keep room for + 1
    v = v * 10 + (*p - '0');
  }
  return v;
}

}  // namespace

brAtIDBase::brAtIDBase(char const *name) : brAtInt(name) {}

brAtIDBase::~brAtIDBase() {}

char const *brAtIDBase::UserID(brModel *, int) const { return nullptr; }

int brAtIDBase::BaseEnd(char const *t) {
  if (!t) return 0;
  unsigned char const *p = reinterpret_cast<unsigned char const *>(t);
  int i = 0;
  while (p[i]) {
    if (p[i] == ' ' && i > 0 && p[i + 1] == '%' && p[i + 2] >= '0' && p[i + 2] <= '9') {
      int j = i + 2;
      while (p[j] >= '0' && p[j] <= '9') ++j;
      if (!p[j]) return i;
    }
    if (IsLead(p[i])) {
      if (!p[i + 1]) return i + 1;
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

int brAtIDBase::BaseCmp(char const *a, char const *b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  int la = BaseEnd(a), lb = BaseEnd(b);
  if (la != lb) return la < lb ? -1 : 1;
  int c = std::memcmp(a, b, static_cast<std::size_t>(la));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int brAtIDBase::HashNum(char const *t, int n) const {
  if (n < 1) n = m_val.Size();
  if (n < 4 || !t) return kFirst;
  unsigned long long h = 0, m = static_cast<unsigned long long>(n - 3);
  int e = BaseEnd(t);
  for (int i = 0; i < e; ++i) h = (h * 256 + static_cast<unsigned char>(t[i])) % m;
  return static_cast<int>(h) + kFirst;
}

int brAtIDBase::Find(brModel *model, char const *t, int *cursor, int type) const {
  int n = m_val.Size();
  if (n == 0) {
    if (cursor) *cursor = 0;
    return 0;
  }
  if (n < 4) throw brErrOverflow(kSrc, kLineFind);
  int s = cursor && *cursor > 0 ? Next(*cursor, n) : HashNum(t, n);
  for (int probe = 0; probe < n - 3; ++probe, s = Next(s, n)) {
    int k = m_val[s];
    if (k == kEmpty) {
      if (cursor) *cursor = 0;
      return 0;
    }
    if (k == kDeleted) continue;
    char const *id = UserID(model, k);
    if (!id) continue;
    bool hit = type == 0 ? BaseCmp(t, id) == 0
                         : TypeOf(k) == type && t && std::strcmp(id, t) == 0;
    if (hit) {
      if (cursor) *cursor = s;
      return k;
    }
  }
  throw brErrOverflow(kSrc, kLineFind);
}

int brAtIDBase::Add(brModel *model, int key) {
  char const *id = UserID(model, key);
  if (!id) return 0;
  if (m_val.Size() == 0) {
    brArray<int> tab(kMinSize);
    for (int i = 0; i < kMinSize; ++i) tab[i] = 0;
    m_val = tab;
  }
  int n = m_val.Size();
  if (n < 4) throw brErrOverflow(kSrc, kLineAdd);
  int s = HashNum(id, n);
  for (int probe = 0; probe < n - 3; ++probe, s = Next(s, n)) {
    int k = m_val[s];
    if (k == kEmpty) {
      m_val[s] = key;
      ++m_val[1];
      Resize(model);
      return 1;
    }
    if (k == kDeleted) {
      m_val[s] = key;
      ++m_val[1];
      --m_val[2];
      return 1;
    }
    if (k == key) return 0;
  }
  throw brErrOverflow(kSrc, kLineAdd);
}

int brAtIDBase::Remove(brModel *model, int key) {
  int n = m_val.Size();
  if (n == 0) return 0;
  char const *id = UserID(model, key);
  if (!id) return 0;
  if (n < 4) throw brErrOverflow(kSrc, kLineRemove);
  int s = HashNum(id, n);
  for (int probe = 0; probe < n - 3; ++probe, s = Next(s, n)) {
    int k = m_val[s];
    if (k == kEmpty) return 0;
    if (k == key) {
      m_val[s] = kDeleted;
      --m_val[1];
      ++m_val[2];
      Resize(model);
      return 1;
    }
  }
  throw brErrOverflow(kSrc, kLineRemove);
}

int brAtIDBase::Resize(brModel *model) {
  int n = m_val.Size();
  if (n < 4) return 0;
  int live = m_val[1], del = m_val[2];
  if (live <= 0) {
    m_val.Clear();
    return 1;
  }
  int ns = brAllocSize(3 * live + 2);
  if (ns < kMinSize) ns = kMinSize;
  if (3 * (live + del) < 2 * n - 6) {
    if (6 * live >= n - 3) return 0;
    if (ns == n) return 0;
  } else if (ns == n && del == 0) {
    return 0;
  }

  brArray<int> tab;
  try {
    tab = brArray<int>(ns);
  } catch (brErrNoMemory const &) {
    throw brErrNoMemory(kSrc, kLineResizeNoMem);
  }
  for (int i = 0; i < ns; ++i) tab[i] = 0;
  int start = kFirst;
  for (int i = kFirst; i < n; ++i)
    if (m_val[i] == kEmpty) {
      start = i;
      break;
    }
  int inserted = 0;
  for (int step = 0, s = Next(start, n); step < n - 3; ++step, s = Next(s, n)) {
    int k = m_val[s];
    if (k <= 0) continue;
    char const *id = UserID(model, k);
    int d = HashNum(id ? id : "", ns);
    for (int probe = 0; tab[d] != kEmpty && probe < ns - 3; ++probe) d = Next(d, ns);
    if (tab[d] != kEmpty) throw brErrOverflow(kSrc, kLineAdd);
    tab[d] = k;
    ++inserted;
  }
  tab[0] = 0;
  tab[1] = inserted;
  tab[2] = 0;
  m_val = tab;
  return 1;
}

char *brAtIDBase::UniqueName(brModel *model, int key, char const *t, int next) const {
  if (!t) t = UserID(model, key);
  if (!t) return nullptr;
  int type = TypeOf(key);
  int cursor = 0, count = 0, ordinal = 0, smallest = key;
  bool clash = false;
  long maxNum = 0;
  // A sound table always has an empty slot; a damaged one must not loop forever.
  int budget = m_val.Size();
  for (int k = Find(model, t, &cursor, 0); k; k = Find(model, t, &cursor, 0)) {
    if (--budget < 0) throw brErrOverflow(kSrc, kLineFind);
    if (TypeOf(k) != type) continue;
    ++count;
    if (k == key) ordinal = count;
    char const *id = UserID(model, k);
    if (!id) continue;
    if (k != key && std::strcmp(id, t) == 0) {
      clash = true;
      if (k < smallest) smallest = k;
    }
    long num = SuffixNumber(id);
    if (num > maxNum) maxNum = num;
  }
  if (!clash || (next && smallest == key)) return nullptr;

  int e = BaseEnd(t);
  long num = next ? maxNum + 1 : maxNum + ordinal;
  char tail[32];
  int tn = std::snprintf(tail, sizeof tail, " %%%ld", num);
  char *out = static_cast<char *>(std::malloc(static_cast<std::size_t>(e) + tn + 1));
  if (!out) throw brErrNoMemory(kSrc, kLineUniqueNoMem);
  std::memcpy(out, t, static_cast<std::size_t>(e));
  std::memcpy(out + e, tail, static_cast<std::size_t>(tn) + 1);
  return out;
}
