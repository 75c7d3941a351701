// The element hash: double hashing over (kind, id).
#include "brElHash.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "brError.h"
#include "brPoison.h"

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

// ---- the table by id -----------------------------------------------------------------------

// One directory of pages per kind (kinds folded onto 64 cells as for the bounds above); a page
// holds the elements of 1024 consecutive ids and goes when its last element leaves. A few pages
// that went are kept, empty, for the next page made: an operator that makes an element and
// kills it again, one after the other, would otherwise allocate and clear a page each time. A second
// element under a key already taken, which a sound model never registers, waits in a list of its
// own and takes the slot when the first leaves, as it would be found after it in the hash. The
// first page of a kind starts with 16 slots and doubles as its ids need: every model read makes
// a table, and a small model with a full page for each of its kinds cleared 80 KiB for a few
// dozen elements. The directory reaches only as far as the pages a kind has made warrant; a page
// of an id beyond it (a file may number an element 1 << 30) sits in an ordered map of far pages,
// which move into the directory when it grows past them.
//
// A slot takes four bytes, not eight: elements of a kind made one after another come from the
// same pool slabs, so a page keeps a base address and each slot the element's distance from it in
// 8-byte steps, plus one (0 is empty); the base is 16 GiB below the page's first element, so its
// slots reach 16 GiB either side of it. An element out of that reach (or not 8-byte aligned)
// turns its page wide for good: plain addresses, eight bytes a slot. The directory keeps each
// page's base (1 for a wide page) beside its address, so that a lookup reads the directory entry
// and the slot, and not the page's header, a cache line away from most slots.
struct brElHash::IdIndex {
  static constexpr int kPageBits = 10;
  static constexpr int kPage = 1 << kPageBits;
  static constexpr int kSpares = 16;
  static constexpr std::uintptr_t kReach = std::uintptr_t(1) << 34;

  struct Page {
    std::uintptr_t base;  // 0 until the first element enters
    int wide;
    int cap;              // slots
    std::uint32_t *Narrow() { return reinterpret_cast<std::uint32_t *>(this + 1); }
    brElem **Wide() { return reinterpret_cast<brElem **>(this + 1); }
    static std::size_t Bytes(int cap, bool wide) {
      return sizeof(Page) + static_cast<std::size_t>(cap) * (wide ? sizeof(brElem *) : sizeof(std::uint32_t));
    }
    brElem *Get(int i) {
      if (wide) return Wide()[i];
      std::uint32_t v = Narrow()[i];
      return v ? reinterpret_cast<brElem *>(base + (static_cast<std::uintptr_t>(v - 1) << 3)) : nullptr;
    }
    // The narrow slot word of e, 0 when e is out of reach.
    std::uint32_t Word(brElem const *e) {
      std::uintptr_t a = reinterpret_cast<std::uintptr_t>(e);
      if (a & 7u) return 0;
      if (!base) base = a > kReach ? a - kReach : 8;
      if (a < base || ((a - base) >> 3) >= 0xFFFFFFFFu) return 0;
      return static_cast<std::uint32_t>((a - base) >> 3) + 1u;
    }
  };
  static_assert(sizeof(Page) % sizeof(void *) == 0, "slots follow the header aligned");

  // A directory entry: the page and, as of its last change, its base (1: wide; 0: no element yet).
  struct Dir {
    Page *pg;
    std::uintptr_t base;
    void Put(Page *p) {
      pg = p;
      base = !p ? 0 : p->wide ? 1 : p->base;
    }
    brElem *Get(int i) const {
      if (base & 1) return pg->Wide()[i];
      std::uint32_t v = pg->Narrow()[i];
      return v ? reinterpret_cast<brElem *>(base + (static_cast<std::uintptr_t>(v - 1) << 3)) : nullptr;
    }
  };

  // A slot: the page (through the entry that holds it, since a page turning wide moves) and the
  // index in it.
  struct Ref {
    Dir *at = nullptr;
    int i = 0;
    explicit operator bool() const { return at != nullptr; }
    brElem *Get() const { return at->Get(i); }
  };

  struct Kind {
    Dir *pages = nullptr;
    int *count = nullptr;  // live slots per page
    int npages = 0;
    int first = 0;         // slots of page 0: 0 while it is missing, kPage once full size
    int made = 0;          // pages of the kind, in the directory and far
    struct Far {
      Dir page;
      int count;
    };
    std::map<int, Far> far;  // pages past the directory, by page number
  };
  static constexpr int kDenseMin = 64;  // the directory may always reach this many pages
  Kind kinds[64];
  brElem **spill = nullptr;
  int nspill = 0;
  int spillCap = 0;
  int live = 0;
  int slots = 0;  // slots of all pages made
  Page *spares[kSpares] = {};  // emptied narrow pages of full size, every slot 0
  int nspares = 0;

  ~IdIndex() { Clear(); }

  void Clear() {
    for (Kind &k : kinds) {
      for (int p = 0; p < k.npages; p++) std::free(k.pages[p].pg);
      for (auto &f : k.far) std::free(f.second.page.pg);
      std::free(k.pages);
      std::free(k.count);
      k = Kind();
    }
    std::free(spill);
    spill = nullptr;
    nspill = spillCap = live = slots = 0;
    while (nspares > 0) std::free(spares[--nspares]);
  }

  static Kind &Cell(Kind *kinds, int kind) { return kinds[static_cast<unsigned>(kind) & 63u]; }

  // A narrow page of n slots, all empty: a spare when one of full size is asked and held.
  Page *NewPage(int n) {
    Page *pg;
    if (n == kPage && nspares > 0) {
      pg = spares[--nspares];
      brUnpoison(pg, Page::Bytes(kPage, false));
    } else {
      pg = static_cast<Page *>(brCalloc(1, Page::Bytes(n, false)));
      if (!pg) throw brErrNoMemory(kSrc, kLineNoMem);
    }
    pg->base = 0;
    pg->wide = 0;
    pg->cap = n;
    return pg;
  }

  // An emptied page: kept as a spare when it is narrow and of full size, else freed.
  void DropPage(Page *pg) {
    if (!pg->wide && pg->cap == kPage && nspares < kSpares) {
      spares[nspares++] = pg;
      brPoison(pg, Page::Bytes(kPage, false));
    } else {
      std::free(pg);
    }
  }

  // Page 0 of a kind grown to n slots in place of its cap.
  static Page *GrowPage(Page *pg, int n) {
    int had = pg->cap;
    bool wide = pg->wide != 0;
    auto *grown = static_cast<Page *>(brRealloc(pg, Page::Bytes(n, wide)));
    if (!grown) throw brErrNoMemory(kSrc, kLineNoMem);
    if (wide)
      std::memset(grown->Wide() + had, 0, sizeof(brElem *) * (n - had));
    else
      std::memset(grown->Narrow() + had, 0, sizeof(std::uint32_t) * (n - had));
    grown->cap = n;
    return grown;
  }

  static void Set(Ref r, brElem *e) {
    Page *pg = r.at->pg;
    if (pg->wide) {
      pg->Wide()[r.i] = e;
      return;
    }
    if (!e) {
      pg->Narrow()[r.i] = 0;
      return;
    }
    if (std::uint32_t w = pg->Word(e)) {
      pg->Narrow()[r.i] = w;
      r.at->base = pg->base;  // set by the first element
      return;
    }
    auto *wide = static_cast<Page *>(brCalloc(1, Page::Bytes(pg->cap, true)));
    if (!wide) throw brErrNoMemory(kSrc, kLineNoMem);
    wide->base = pg->base;
    wide->wide = 1;
    wide->cap = pg->cap;
    for (int i = 0; i < pg->cap; i++) wide->Wide()[i] = pg->Get(i);
    wide->Wide()[r.i] = e;
    std::free(pg);
    r.at->Put(wide);
  }

  Ref SlotOf(int kind, int id) const {
    Kind const &k = kinds[static_cast<unsigned>(kind) & 63u];
    unsigned p = static_cast<unsigned>(id) >> kPageBits;
    int i = id & (kPage - 1);
    if (p >= static_cast<unsigned>(k.npages)) return FarSlot(k, static_cast<int>(p), i);
    if (!k.pages[p].pg) return Ref();
    if (p == 0 && i >= k.first) return Ref();
    return Ref{&k.pages[p], i};
  }

  // Past the directory: the pages kept by number, out of line (a tree walk would otherwise have
  // its registers saved around every look-up).
  [[gnu::noinline]] static Ref FarSlot(Kind const &k, int p, int i) {
    auto f = k.far.find(p);
    if (f == k.far.end()) return Ref();
    return Ref{const_cast<Dir *>(&f->second.page), i};
  }

  // The slot of a positive id, its page made when missing.
  Ref Make(Kind &k, int id, int **count) {
    int p = id >> kPageBits;
    int i = id & (kPage - 1);
    if (p >= k.npages && p >= kDenseMin && p > 4 * (k.made + 16)) {
      // Far from the pages made so far: a page of its own, no directory up to it.
      auto f = k.far.find(p);
      if (f == k.far.end()) {
        Page *pg = NewPage(kPage);
        try {
          f = k.far.emplace(p, Kind::Far{Dir{pg, 0}, 0}).first;
        } catch (std::bad_alloc const &) {
          std::free(pg);
          throw brErrNoMemory(kSrc, kLineNoMem);
        }
        slots += kPage;
        ++k.made;
      }
      *count = &f->second.count;
      return Ref{&f->second.page, i};
    }
    if (p >= k.npages) {
      int n = k.npages ? k.npages : 16;
      while (n <= p) n *= 2;
      auto *pg = static_cast<Dir *>(brRealloc(k.pages, sizeof(Dir) * n));
      if (!pg) throw brErrNoMemory(kSrc, kLineNoMem);
      k.pages = pg;
      auto *ct = static_cast<int *>(brRealloc(k.count, sizeof(int) * n));
      if (!ct) throw brErrNoMemory(kSrc, kLineNoMem);
      k.count = ct;
      std::memset(k.pages + k.npages, 0, sizeof(Dir) * (n - k.npages));
      std::memset(k.count + k.npages, 0, sizeof(int) * (n - k.npages));
      k.npages = n;
      // Far pages the directory now reaches move into it.
      for (auto f = k.far.begin(); f != k.far.end() && f->first < n; f = k.far.erase(f)) {
        k.pages[f->first] = f->second.page;
        k.count[f->first] = f->second.count;
      }
    }
    if (p == 0 && k.pages[0].pg && i >= k.first) {
      int n = k.first;
      while (n <= i) n *= 2;
      if (n > kPage) n = kPage;
      k.pages[0].Put(GrowPage(k.pages[0].pg, n));
      slots += n - k.first;
      k.first = n;
    }
    if (!k.pages[p].pg) {
      int n = kPage;
      if (p == 0 && nspares == 0) {
        n = 16;
        while (n <= i) n *= 2;
        if (n > kPage) n = kPage;
      }
      k.pages[p].Put(NewPage(n));
      if (p == 0) k.first = n;
      slots += n;
      ++k.made;
    }
    *count = &k.count[p];
    return Ref{&k.pages[p], i};
  }

  int SpillAt(brElem const *e) const {
    for (int i = 0; i < nspill; i++)
      if (spill[i] == e) return i;
    return -1;
  }

  brElem *Find(int kind, int id) const {
    if (id > 0)
      if (Ref s = SlotOf(kind, id))
        if (brElem *e = s.Get())
          if (e->ElID() == id) return e;
    return nspill ? FindSpilled(kind, id) : nullptr;
  }

  [[gnu::noinline]] brElem *FindSpilled(int kind, int id) const {
    for (int i = 0; i < nspill; i++)
      if (spill[i]->ElID() == id && spill[i]->ElType() == kind) return spill[i];
    return nullptr;
  }

  int Insert(brElem *e) {
    int kind = e->ElType(), id = e->ElID();
    if (id > 0) {
      Kind &k = Cell(kinds, kind);
      // The usual case, a new element into an empty slot of a narrow page already based (a
      // kernel operator registers a handful per call): the slot word straight from the
      // directory entry, without the page's growth checks.
      unsigned p = static_cast<unsigned>(id) >> kPageBits;
      int i = id & (kPage - 1);
      if (p < static_cast<unsigned>(k.npages) && (p != 0 || i < k.first)) {
        Dir &d = k.pages[p];
        std::uintptr_t a = reinterpret_cast<std::uintptr_t>(e);
        if (d.pg && d.base > 1 && !(a & 7u) && a >= d.base && ((a - d.base) >> 3) < 0xFFFFFFFFu) {
          std::uint32_t &w = d.pg->Narrow()[i];
          if (!w) {
            w = static_cast<std::uint32_t>((a - d.base) >> 3) + 1u;
            ++k.count[p];
            ++live;
            return 1;
          }
        }
      }
    }
    return InsertSlow(e, kind, id);
  }

  // Insert's other cases: a page to make or grow, a page turning wide, a key already taken.
  [[gnu::noinline]] int InsertSlow(brElem *e, int kind, int id) {
    if (id > 0) {
      Kind &k = Cell(kinds, kind);
      int *count = nullptr;
      Ref s = Make(k, id, &count);
      brElem *there = s.Get();
      if (there == e) return 0;
      if (!there) {
        Set(s, e);
        ++*count;
        ++live;
        return 1;
      }
    }
    if (SpillAt(e) >= 0) return 0;
    if (nspill == spillCap) {
      int n = spillCap ? 2 * spillCap : 8;
      auto **sp = static_cast<brElem **>(brRealloc(spill, sizeof(brElem *) * n));
      if (!sp) throw brErrNoMemory(kSrc, kLineNoMem);
      spill = sp;
      spillCap = n;
    }
    spill[nspill++] = e;
    ++live;
    return 1;
  }

  int Remove(brElem *e) {
    int kind = e->ElType(), id = e->ElID();
    if (id > 0)
      if (Ref s = SlotOf(kind, id))
        if (s.Get() == e) {
          --live;
          for (int i = 0; i < nspill; i++)
            if (spill[i]->ElID() == id && spill[i]->ElType() == kind) {
              // Taking the slot may turn the page wide; should the heap refuse, nothing changed.
              brElem *next = spill[i];
              spill[i] = spill[--nspill];
              try {
                Set(s, next);
              } catch (...) {
                spill[nspill++] = next;
                ++live;
                throw;
              }
              return 1;
            }
          Set(s, nullptr);
          Kind &k = Cell(kinds, kind);
          int p = id >> kPageBits;
          if (p >= k.npages) {
            auto f = k.far.find(p);
            if (--f->second.count == 0) {
              DropPage(f->second.page.pg);
              k.far.erase(f);
              slots -= kPage;
              --k.made;
            }
            return 1;
          }
          if (--k.count[p] == 0) {
            int n = p == 0 ? k.first : kPage;
            DropPage(k.pages[p].pg);
            k.pages[p].Put(nullptr);
            if (p == 0) k.first = 0;
            slots -= n;
            --k.made;
          }
          return 1;
        }
    int i = SpillAt(e);
    if (i < 0) return 0;
    spill[i] = spill[--nspill];
    --live;
    return 1;
  }

  // The element in the slot of the least id from id on (id > 0), with that id.
  brElem *Next(int kind, int *id) const {
    Kind const &k = kinds[static_cast<unsigned>(kind) & 63u];
    int from = *id < 1 ? 1 : *id;
    auto scan = [&](Dir const &d, int p, int n) -> brElem * {
      int i = p == from >> kPageBits ? from & (kPage - 1) : 0;
      for (; i < n; i++)
        if (brElem *e = d.Get(i)) {
          *id = (p << kPageBits) | i;
          return e;
        }
      return nullptr;
    };
    for (int p = from >> kPageBits; p < k.npages; p++)
      if (k.pages[p].pg)
        if (brElem *e = scan(k.pages[p], p, p == 0 ? k.first : kPage)) return e;
    for (auto f = k.far.lower_bound(from >> kPageBits); f != k.far.end(); ++f)
      if (brElem *e = scan(f->second.page, f->first, kPage)) return e;
    return nullptr;
  }

  // Every element of a kind (-1: of every kind, kind by kind) in id order, then those waiting.
  template <class F> void Each(int kind, F f) const {
    for (int c = 0; c < 64; c++) {
      if (kind >= 0 && c != (kind & 63)) continue;
      Kind const &k = kinds[c];
      for (int p = 0; p < k.npages; p++)
        if (k.pages[p].pg)
          for (int i = 0, n = p == 0 ? k.first : kPage; i < n; i++)
            if (brElem *e = k.pages[p].Get(i)) f(e);
      for (auto const &far : k.far)
        for (int i = 0; i < kPage; i++)
          if (brElem *e = far.second.page.Get(i)) f(e);
    }
    for (int i = 0; i < nspill; i++)
      if (kind < 0 || spill[i]->ElType() == kind) f(spill[i]);
  }
};

void *brElHash::operator new(std::size_t size) { return PoolNew(size, gPool); }
void brElHash::operator delete(void *p) { PoolDelete(p, gPool); }
void brElHash::FlushPool() { PoolFlush(gPool); }

brElHash::brElHash()
    : m_cap(kInline), m_slots(m_inl), m_live(0), m_del(0), m_addr((Slot(1) << kTagShift) - 1) {
  std::memset(m_inl, 0, sizeof m_inl);
  std::memset(m_top, 0, sizeof m_top);
}

brElHash::~brElHash() {
  if (m_slots != m_inl) std::free(m_slots);
  delete m_ids;
}

brElHash *brElHash::NewIdTable() {
  brElHash *h = new brElHash;
  h->m_ids = new (std::nothrow) IdIndex;
  if (!h->m_ids) {
    delete h;
    throw brErrNoMemory(kSrc, kLineNoMem);
  }
  return h;
}

int brElHash::IdSlots() const {
  int n = m_ids->slots;  // page slots, and the directory entries that lead to them
  for (auto const &k : m_ids->kinds) n += k.npages;
  return n;
}
int brElHash::IdLive() const { return m_ids->live; }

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
  // The probing of a hashed table stays out of line: its registers would otherwise be saved and
  // restored around every look-up by id, which a model's generation makes some twenty per face.
  auto probed = [](brElHash const *h, brElType kind, int id) __attribute__((noinline)) -> brElem * {
    if (id > h->m_top[static_cast<unsigned>(kind) & 63u]) return nullptr;
    int m = h->m_cap;
    int s = KeyNum(kind, id, m), step = Step(s, m);
    Slot const want = h->Tag(kind, id), tags = ~h->m_addr;
    for (int k = 0; k < m; k++) {
      Slot w = h->m_slots[s];
      if (!w) return nullptr;
      if (w != kDeleted && (w & tags) == want) {
        brElem *e = h->Elem(w);
        if (e->ElID() == id && e->ElType() == kind) return e;
      }
      s += step;
      if (s >= m) s -= m;
    }
    throw brErrOverflow(kSrc, kLineOverflow);
  };
  if (m_ids) return m_ids->Find(kind, id);
  return probed(this, kind, id);
}

brArray<brElem *> brElHash::AllElem(brElType kind) const {
  brArray<brElem *> r;
  if (m_ids) {
    int n = 0;
    m_ids->Each(kind, [&](brElem *) { ++n; });
    r.Resize(n);
    int k = 0;
    m_ids->Each(kind, [&](brElem *e) { r[k++] = e; });
    return r;
  }
  // With tags, the kind is read from the slot word; an element is read only to confirm it.
  Slot const want = Tag(kind, 0) >> (kTagShift + 10), tagged = m_addr != ~Slot(0);
  auto of = [&](Slot w) -> brElem * {
    if (!w || w == kDeleted) return nullptr;
    if (tagged && (w >> (kTagShift + 10)) != want) return nullptr;
    brElem *e = Elem(w);
    return e->ElType() == kind ? e : nullptr;
  };
  int n = 0;
  for (int i = 0; i < m_cap; i++)
    if (of(m_slots[i])) ++n;
  r.Resize(n);
  int k = 0;
  for (int i = 0; i < m_cap && k < n; i++)
    if (brElem *e = of(m_slots[i])) r[k++] = e;
  return r;
}

brElem *brElHash::NextElem(brElType kind, int *id) const {
  if (m_ids) return m_ids->Next(kind, id);
  // The world's table of models: one pass over the slots.
  brElem *best = nullptr;
  for (int i = 0; i < m_cap; i++) {
    Slot w = m_slots[i];
    if (!w || w == kDeleted) continue;
    brElem *e = Elem(w);
    if (e->ElType() == kind && e->ElID() >= *id && (!best || e->ElID() < best->ElID())) best = e;
  }
  if (best) *id = best->ElID();
  return best;
}

brElHash::Slot brElHash::Word(brElem *e, int kind, int id) {
  Slot p = reinterpret_cast<Slot>(e);
  if ((p & ~m_addr) != 0) {
    // An address that reaches into the tag bits: every slot keeps its plain address from now.
    for (int i = 0; i < m_cap; i++)
      if (m_slots[i] && m_slots[i] != kDeleted) m_slots[i] &= m_addr;
    m_addr = ~Slot(0);
  }
  return p | Tag(kind, id);
}

// Probes to the end of the chain (an element of the same kind and id may sit past a deleted
// mark) and then takes the first deleted slot met, else the empty one.
int brElHash::Probe(brElem *e, bool raw) {
  int m = m_cap;
  int kind = e->ElType(), id = e->ElID();
  Slot const word = Word(e, kind, id);
  int s = KeyNum(kind, id, m), step = Step(s, m), firstDel = -1, empty = -1;
  if (static_cast<unsigned>(id) < (1u << 24) - 4) FetchAhead(s);
  for (int k = 0; k < m; k++) {
    Slot x = m_slots[s];
    if (!x) {
      empty = s;
      break;
    }
    if (x == kDeleted) {
      if (firstDel < 0) firstDel = s;
    } else if (!raw && Elem(x) == e) {
      return 0;
    }
    s += step;
    if (s >= m) s -= m;
  }
  int &top = m_top[static_cast<unsigned>(kind) & 63u];
  if (id > top) top = id;
  if (firstDel >= 0) {
    m_slots[firstDel] = word;
    ++m_live;
    --m_del;
    return 1;
  }
  if (empty < 0) throw brErrOverflow(kSrc, kLineOverflow);
  m_slots[empty] = word;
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

// An insertion into an empty slot lets the table resize to its load; one into a deleted slot
// leaves the sum of live and deleted entries as it was. Room made ahead for a bulk of
// registrations is kept by entering them with InsertRaw.
int brElHash::Insert(brElem *e) {
  if (m_ids) return m_ids->Insert(e);
  int r = Probe(e, false);
  if (r == 2) Rehash(0, nullptr, nullptr, 0);
  return r ? 1 : 0;
}

void brElHash::InsertRaw(brElem *e) {
  if (m_ids)
    m_ids->Insert(e);
  else
    Probe(e, true);
}

int brElHash::Remove(brElem *e) {
  if (m_ids) return m_ids->Remove(e);
  int m = m_cap;
  int s = KeyNum(e->ElType(), e->ElID(), m), step = Step(s, m);
  for (int k = 0; k < m; k++) {
    Slot x = m_slots[s];
    if (!x) return 0;
    if (x != kDeleted && Elem(x) == e) {
      m_slots[s] = kDeleted;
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

bool brElHash::ExchangeSlots(brElem *a, brElem *b) {
  if (!m_ids || !a || !b || a == b || a->ElType() != b->ElType()) return false;
  int ia = a->ElID(), ib = b->ElID();
  if (ia < 1 || ib < 1) return false;
  IdIndex::Ref sa = m_ids->SlotOf(a->ElType(), ia), sb = m_ids->SlotOf(b->ElType(), ib);
  if (!sa || !sb || sa.Get() != a || sb.Get() != b) return false;
  // Either may turn its page wide; a refused heap leaves both where they were (a fits again
  // where it was).
  IdIndex::Set(sa, b);
  try {
    IdIndex::Set(sb, a);
  } catch (...) {
    IdIndex::Set(sa, a);
    throw;
  }
  return true;
}

void brElHash::Clear() {
  if (m_ids) {
    m_ids->Clear();
    return;
  }
  if (m_slots != m_inl) std::free(m_slots);
  std::memset(m_inl, 0, sizeof m_inl);
  m_slots = m_inl;
  m_cap = kInline;
  m_live = m_del = 0;
}

int brElHash::Rehash(int flag, int *geo, int *other, int adding) {
  auto collect = [&](brElem *e) {
    int k = e->ElType();
    int *t = (k & 0x30) == 0x10 ? geo : other;
    if (e->ElID() > t[k & 15]) t[k & 15] = e->ElID();
    if (flag) e->ClrAttr(-1, 1);
  };
  if (geo) {
    std::memset(geo, 0, 16 * sizeof(int));
    std::memset(other, 0, 16 * sizeof(int));
  }
  // By id nothing is ever rebuilt.
  if (m_ids) {
    if (geo) m_ids->Each(-1, collect);
    return 0;
  }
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
  if (!rebuild) {
    if (geo)
      for (int i = 0; i < m_cap; i++) {
        Slot w = m_slots[i];
        if (w && w != kDeleted) collect(Elem(w));
      }
    return 0;
  }
  Slot *fresh;
  Slot *tmp = nullptr;
  // Zeroed by the heap: a large table comes as fresh pages, cleared without a pass over them.
  std::size_t want = n > kInline ? static_cast<std::size_t>(n) : static_cast<std::size_t>(kInline);
  fresh = static_cast<Slot *>(brZeroAlloc(want, sizeof(Slot)));
  if (!fresh) throw brErrNoMemory(kSrc, kLineNoMem);
  if (n <= kInline) tmp = fresh;
  int placed = 0;
  for (int i = 0; i < m_cap; i++) {
    Slot w = m_slots[i];
    if (!w || w == kDeleted) continue;
    brElem *e = Elem(w);
    if (geo) collect(e);
    int kind = e->ElType(), id = e->ElID();
    int s = KeyNum(kind, id, n), step = Step(s, n);
    while (fresh[s]) {
      s += step;
      if (s >= n) s -= n;
    }
    fresh[s] = (w & m_addr) | Tag(kind, id);
    int &top = m_top[static_cast<unsigned>(kind) & 63u];
    if (id > top) top = id;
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
