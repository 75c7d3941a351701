// The identifier hash table: open addressing over the base part of each text.
#include "brAtIDBase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <new>
#include <unordered_map>

#include "brError.h"
#include "brModel.h"
#include "brStr.h"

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

// The text of the element's "_@UserID" attribute, the element found by the key's type and id.
char const *brAtIDBase::UserID(brModel *model, int key) const {
  brElem *e = model ? model->FindElem(key & 0xFFFFFF, static_cast<brElType>(TypeOf(key))) : nullptr;
  brPtr<brAtData> a = e ? e->FindAttr("_@UserID") : brPtr<brAtData>();
  if (!a || a->AtSize() < 1) return nullptr;
  return static_cast<char const *>(a->AtData());
}

int brAtIDBase::BaseEnd(char const *t) {
  if (!t) return 0;
  unsigned char const *p = reinterpret_cast<unsigned char const *>(t);
  // No byte of a UTF-8 character is ASCII: only Shift_JIS texts step over double-byte characters.
  bool utf8 = brStrIsUtf8(t);
  int i = 0;
  while (p[i]) {
    if (p[i] == ' ' && i > 0 && p[i + 1] == '%' && p[i + 2] >= '0' && p[i + 2] <= '9') {
      int j = i + 2;
      while (p[j] >= '0' && p[j] <= '9') ++j;
      if (!p[j]) return i;
    }
    if (!utf8 && IsLead(p[i])) {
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
  m_names.Reset();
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
  m_names.Reset();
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
  m_names.Reset();
  int n = m_val.Size();
  // No table counts as no live entry: nothing left, the value stays empty.
  int live = n > 1 ? m_val[1] : 0;
  if (live <= 0) {
    m_val.Clear();
    return 1;
  }
  if (n < 4) return 0;  // a damaged table without a slot to probe
  int del = m_val[2];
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

// The names of the table by group (one element type, one base part), learnt a group at a time
// by the walk UniqueName made for each call before.
struct brAtIDBase::NameCache {
  // The table they were learnt from.
  int const *buf = nullptr;
  int size = 0, live = 0, del = 0;
  // Type byte + base part: the largest suffix number of the group.
  std::unordered_map<std::string, long> groups;
  // Key: its place in its group in the order of the hash walk, counted from 1.
  std::unordered_map<int, int> ordinal;
  // Type byte + whole text: the keys that hold it.
  std::unordered_map<std::string, std::set<int>> holders;
  // The last name handed out, for the key that had the text old.
  bool pending = false;
  int lastKey = 0;
  std::string lastOld, lastNew;
};

void brAtIDBase::NameCacheHold::Reset() {
  delete p;
  p = nullptr;
}

brAtIDBase::NamingPass::NamingPass(brAtIDBase const &table) : m_table(table) { ++m_table.m_names.passes; }

brAtIDBase::NamingPass::~NamingPass() {
  if (--m_table.m_names.passes == 0) m_table.m_names.Reset();
}

namespace {

std::string Typed(int type, char const *text) { return std::string(1, static_cast<char>(type)) + text; }

}  // namespace

char *brAtIDBase::NewName(char const *t, long num) const {
  int e = BaseEnd(t);
  char tail[32];
  int tn = std::snprintf(tail, sizeof tail, " %%%ld", num);
  char *out = static_cast<char *>(brMalloc(static_cast<std::size_t>(e) + tn + 1));
  if (!out) throw brErrNoMemory(kSrc, kLineUniqueNoMem);
  std::memcpy(out, t, static_cast<std::size_t>(e));
  std::memcpy(out + e, tail, static_cast<std::size_t>(tn) + 1);
  return out;
}

// Type byte + the base part of a text: the group of names it belongs to.
std::string brAtIDBase::GroupOf(int type, char const *t) {
  std::string g(1, static_cast<char>(type));
  g.append(t, static_cast<std::size_t>(BaseEnd(t)));
  return g;
}

brAtIDBase::NameCache *brAtIDBase::Names(brModel *model) const {
  int const *buf = m_val.Size() ? &m_val[0] : nullptr;
  NameCache *c = m_names.p;
  if (c && (c->buf != buf || c->size != m_val.Size() ||
            (buf && (c->live != m_val[1] || c->del != m_val[2]))))
    m_names.Reset(), c = nullptr;
  if (c && c->pending) {
    // Taken, the last name moves its key from one text to the other in the same group; anything
    // else is not known.
    c->pending = false;
    char const *now = UserID(model, c->lastKey);
    if (now && c->lastNew == now && BaseCmp(now, c->lastOld.c_str()) == 0) {
      int type = TypeOf(c->lastKey);
      c->holders[Typed(type, c->lastOld.c_str())].erase(c->lastKey);
      c->holders[Typed(type, now)].insert(c->lastKey);
      auto g = c->groups.find(GroupOf(type, now));
      if (g == c->groups.end()) {
        m_names.Reset(), c = nullptr;
      } else if (SuffixNumber(now) > g->second) {
        g->second = SuffixNumber(now);
      }
    } else if (!now || c->lastOld != now) {
      m_names.Reset(), c = nullptr;
    }
  }
  if (!c) {
    c = m_names.p = new NameCache;
    c->buf = buf;
    c->size = m_val.Size();
    c->live = buf ? m_val[1] : 0;
    c->del = buf ? m_val[2] : 0;
  }
  return c;
}

// A key clashes when another key of its type has exactly its text. Then, naming the clashing keys
// one by one (next 1), every key but the smallest gets the group's largest suffix number + 1;
// renaming them all at once (next 0), each gets the largest number + its place in the group.
char *brAtIDBase::UniqueName(brModel *model, int key, char const *t, int next) const {
  // Outside a naming pass nothing learnt is kept from one call to the next: the texts may have
  // changed in any way since.
  struct Forget {
    NameCacheHold &hold;
    ~Forget() {
      if (hold.passes == 0) hold.Reset();
    }
  } forget{m_names};
  if (m_names.passes == 0) m_names.Reset();
  // Whatever storage the walk and its names need, refused, fails the call at the name's site;
  // what was learnt so far is dropped.
  try {
    char const *own = UserID(model, key);
    if (!t) t = own;
    if (!t) return nullptr;
    int type = TypeOf(key);
    bool mine = own && std::strcmp(own, t) == 0;
    bool ownGroup = own && BaseCmp(own, t) == 0;
    NameCache *c = nullptr;
    std::unordered_map<std::string, long>::iterator g;
    std::unordered_map<std::string, std::set<int>>::iterator h;
    for (int attempt = 0;; ++attempt) {
      c = Names(model);
      std::string group = GroupOf(type, t);
      g = c->groups.find(group);
      if (g == c->groups.end()) {
        int cursor = 0, count = 0;
        long maxNum = 0;
        // A sound table always has an empty slot; a damaged one must not loop forever.
        int budget = m_val.Size();
        for (int k = Find(model, t, &cursor, 0); k; k = Find(model, t, &cursor, 0)) {
          if (--budget < 0) throw brErrOverflow(kSrc, kLineFind);
          if (TypeOf(k) != type) continue;
          c->ordinal[k] = ++count;
          char const *id = UserID(model, k);
          if (!id) continue;
          c->holders[Typed(type, id)].insert(k);
          long num = SuffixNumber(id);
          if (num > maxNum) maxNum = num;
        }
        g = c->groups.emplace(group, maxNum).first;
      }
      h = c->holders.find(Typed(type, t));
      bool listed = h != c->holders.end() && h->second.count(key) != 0;
      bool seen = ownGroup && c->ordinal.count(key) != 0;
      // Known under another text than its own: what was learnt no longer holds.
      if (attempt == 0 && (listed != mine) && (listed || seen)) {
        m_names.Reset();
        continue;
      }
      break;
    }
    int others = h == c->holders.end() ? 0 : static_cast<int>(h->second.size());
    if (others > 0 && h->second.count(key)) --others;
    if (others == 0) return nullptr;
    int smallest = *h->second.begin();
    if (key < smallest) smallest = key;
    if (next && smallest == key) return nullptr;
    long place = 0;
    if (ownGroup) {
      auto o = c->ordinal.find(key);
      if (o != c->ordinal.end()) place = o->second;
    }
    char *out = NewName(t, next ? g->second + 1 : g->second + place);
    try {
      c->lastOld = own ? own : "";
      c->lastNew = out;
    } catch (std::bad_alloc const &) {
      std::free(out);
      throw;
    }
    c->pending = true;
    c->lastKey = key;
    return out;
  } catch (std::bad_alloc const &) {
    m_names.Reset();
    throw brErrNoMemory(kSrc, kLineUniqueNoMem);
  }
}
