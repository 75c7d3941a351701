// Element roots: attribute operations with the journal rule, whole-table operations and the
// size-class pools of every element and datum.
#include "brElem.h"
#include "brElemPools.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "brAtData.h"
#include "brAtHash.h"
#include "brError.h"
#include "brModel.h"
#include "brSideMap.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brElem";
constexpr int kLineHeap = 311;
constexpr int kClasses = 160;  // 4 to 640 bytes

// Settings of the pool for objects of the given size (a multiple of 4 up to 640): slots per
// chunk and the cap of the cached free list.
constexpr brMemPool PoolFor(int size) {
  if (size <= 64) return brMemPool(128, 4096);
  if (size == 152) return brMemPool(16, 16);
  if (size <= 256) return brMemPool(128, 1024);
  return brMemPool(128, 512);
}

constexpr brMemPool MakePool(int k) { return PoolFor(4 * (k + 1)); }

template <std::size_t... I>
constexpr std::array<brMemPool, kClasses> MakePools(std::index_sequence<I...>) {
  return {{MakePool(static_cast<int>(I))...}};
}

std::array<brMemPool, kClasses> gPools = MakePools(std::make_index_sequence<kClasses>{});

// A kind's pool takes the settings of its size class when the kind's size is first known.
template <std::size_t... I>
constexpr std::array<brMemPool, sizeof...(I)> MakeKindPools(std::index_sequence<I...>) {
  return {{brMemPool((static_cast<void>(I), 128), 4096)...}};
}

brEuler *CurEuler() { return brCurWorld ? brCurWorld->EulerCell.InUse : nullptr; }

constexpr int kLineTables = 120;  // no room for the table of tables

// The attribute tables of the elements that have one, by element address, with a count of
// those the Euler operators' hooks can reach. Each value is the table's address with bit 0 set
// when the element is neither a layer, a group, a model nor the world (tables come from a pool
// of 8-byte aligned slots): a slot is two words, which matters when every face has a table.
using TableVal = std::uintptr_t;
constexpr TableVal kInShell = 1;

struct TableMap {
  brSideMap<TableVal> Map;
  std::size_t InShell;

  brAtHash *Find(brElem const *e) const {
    TableVal *v = Map.Find(e);
    return v ? reinterpret_cast<brAtHash *>(*v & ~kInShell) : nullptr;
  }

  // Enters a table for an element without one; throws brErrNoMemory before any change.
  void Put(brElem const *e, brAtHash *t, bool inShell) {
    if (!Map.Put(e, reinterpret_cast<TableVal>(t) | (inShell ? kInShell : 0))) throw brErrNoMemory(kSrc, kLineTables);
    if (inShell) ++InShell;
  }

  brAtHash *Take(brElem const *e) {
    TableVal v = 0;
    if (!Map.Take(e, &v)) return nullptr;
    if (v & kInShell) --InShell;
    return reinterpret_cast<brAtHash *>(v & ~kInShell);
  }
};

TableMap gTables = {{nullptr, 0, 0}, 0};

// The chain links of the geometry elements that have any.
struct ChainVal {
  brGmElem *Owner;
  brGmElem *Dep;
};
brSideMap<ChainVal> gChains = {nullptr, 0, 0};
constexpr int kLineChains = 125;

// Sets one link of e's entry (owner or next member); an entry left with neither is dropped.
void SetChain(brGmElem const *e, bool owner, brGmElem *to) {
  ChainVal *v = gChains.Find(e);
  if (!v) {
    if (!to) return;
    v = gChains.Put(e, ChainVal{nullptr, nullptr});
    if (!v) throw brErrNoMemory(kSrc, kLineChains);
  }
  (owner ? v->Owner : v->Dep) = to;
  if (!v->Owner && !v->Dep) gChains.Take(e, nullptr);
}

brElem::HstRecording gHstRecording = nullptr;

brMemPool *PoolOfSize(std::size_t size) {
  std::size_t s = (size + 3) / 4 * 4;
  return s >= 4 && s <= 640 ? &gPools[s / 4 - 1] : nullptr;
}

}  // namespace

brMemPool const *brElemSizePool(std::size_t size) { return PoolOfSize(size); }

void *brElem::operator new(std::size_t size) {
  std::size_t s = (size + 3) / 4 * 4;
  if (brMemPool *pool = PoolOfSize(size)) return PoolNew(s, *pool);
  void *p = brMalloc(s ? s : 1);
  if (!p) throw brErrNoMemory(kSrc, kLineHeap);
  return p;
}

void brElem::operator delete(void *p, std::size_t size) {
  if (!p || size == 0) return;
  if (brMemPool *pool = PoolOfSize(size))
    PoolDelete(p, *pool);
  else
    std::free(p);
}

namespace {

// The pools of the kinds made by the million, and the size each was first asked for: another
// size (a class derived from the kind) takes the size-class pools.
std::array<brMemPool, brElem::kKindPools> gKindPools =
    MakeKindPools(std::make_index_sequence<brElem::kKindPools>{});
std::array<std::size_t, brElem::kKindPools> gKindSize = {};

}  // namespace

void *brElem::KindNew(std::size_t size, KindPool kind) {
  std::size_t &own = gKindSize[kind];
  if (own == 0) {
    own = size;
    std::size_t s = (size + 3) / 4 * 4;
    if (s >= 4 && s <= 640) {
      brMemPool const set = PoolFor(static_cast<int>(s));
      gKindPools[kind].PerChunk = set.PerChunk;
      gKindPools[kind].CacheCap = set.CacheCap;
    }
  }
  if (size != own) return brElem::operator new(size);
  return PoolNew(size, gKindPools[kind]);
}

void brElem::KindDelete(void *p, std::size_t size, KindPool kind) {
  if (!p) return;
  if (size != gKindSize[kind])
    brElem::operator delete(p, size);
  else
    PoolDelete(p, gKindPools[kind]);
}

void brElem::FlushPools() {
  for (auto &p : gPools) PoolFlush(p);
  for (auto &p : gKindPools) PoolFlush(p);
}

brElem::~brElem() {
  if (m_id & kHasTable) DropTable();
}

brGmElem::~brGmElem() { gChains.Take(this, nullptr); }

brGmElem *brGmElem::ChainOwner() const {
  ChainVal *v = gChains.Find(this);
  return v ? v->Owner : nullptr;
}

brGmElem *brGmElem::ChainDep() const {
  ChainVal *v = gChains.Find(this);
  return v ? v->Dep : nullptr;
}

void brGmElem::SetChainOwner(brGmElem *owner) { SetChain(this, true, owner); }
void brGmElem::SetChainDep(brGmElem *dep) { SetChain(this, false, dep); }

brAtHash *brElem::KeptTable() const { return gTables.Find(this); }

bool brElem::AnyShellAttr() { return gTables.InShell != 0; }

brAtHash *brElem::MakeTable() {
  brAtHash *t = new brAtHash;
  try {
    brElType k = ElType();
    gTables.Put(this, t, k != EL_LAYER && k < EL_GROUP);
  } catch (...) {
    delete t;
    throw;
  }
  m_id |= kHasTable;
  return t;
}

// A change goes through the journal unless mode bit 0 asks for the table: names of kind 1
// always, other names registered with the world on a topological element whose model records
// its history. Until an operator set is installed the table takes every change.
bool brElem::Journalled(char const *name, int flags) const {
  if (flags & 1) return false;
  if (!CurEuler()) return false;
  if (brAtData::AtType(name) == 1) return true;
  if (!gHstRecording || !IsTopo()) return false;
  // The model's recording first: the registry's look-up by name costs more, and a model that
  // records nothing needs no answer from it.
  brModel *m = PrMdl();
  if (!m || !m->LcHst() || !gHstRecording(m->LcHst())) return false;
  return brCurWorld->FindAttr(name) != nullptr;
}

void brElem::SetHstRecording(HstRecording rule) { gHstRecording = rule; }

void brElem::DropTable() {
  m_id &= ~kHasTable;
  delete gTables.Take(this);
}

brPtr<brAtData> brElem::FindAttr(char const *name) const {
  brAtHash *t = AtTab();
  if (!t || !name) return brPtr<brAtData>();
  return t->FindAttr(name);
}

brArray<brPtr<brAtData>> brElem::AllAttr() const {
  brAtHash *t = AtTab();
  if (!t) return brArray<brPtr<brAtData>>();
  return t->AllAttr();
}

brPtr<brAtData> brElem::SetAttr(brPtr<brAtData> attr, int flags) {
  if (!attr) return brPtr<brAtData>();
  char const *name = attr->AtName();
  if (Journalled(name, flags)) return CurEuler()->SetAttr(this, attr);
  if (!(flags & 2) && attr->AtType() == 1) attr->OnSetAttr(this);
  brAtHash *t = AtTab();
  if (!t) t = MakeTable();
  if (brAtData::IsTemp(name)) t->SetTemp();
  return t->SetAttr(attr);
}

brPtr<brAtData> brElem::DelAttr(char const *name, int flags) {
  brAtHash *t = AtTab();
  if (!t || !name) return brPtr<brAtData>();
  if (Journalled(name, flags)) return CurEuler()->DelAttr(this, name);
  brPtr<brAtData> old = t->DelAttr(name);
  if (t->AtNum() < 1) DropTable();
  if (old && !(flags & 2) && old->AtType() == 1) old->OnDelAttr(this);
  return old;
}

brPtr<brAtData> brElem::ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) {
  if (!attr) return brPtr<brAtData>();
  if (attr->AtSize() == 0 && n == 0) return attr;
  char const *name = attr->AtName();
  if (Journalled(name, flags)) {
    brEuler *eu = CurEuler();
    if (n < 0) {
      brPtr<brAtData> cur = FindAttr(name);
      brPtr<brAtData> cut = attr->Instance();
      cut->ChgSize(-n);
      if (cur) eu->ChgAttr(this, cut, cur->AtSize() + n, 0);
    }
    return eu->ChgAttr(this, attr, pos, n);
  }
  brAtHash *t = AtTab();
  if (!t) return brPtr<brAtData>();
  brPtr<brAtData> cur = t->FindAttr(name);
  if (!cur) return brPtr<brAtData>();
  if (!(flags & 2) && attr->AtType() == 1) attr->OnChgAttr(this, pos, n);
  bool copied = false;
  if (cur->RefCnt() > 2) {
    cur = cur->Copy();
    copied = true;
  }
  if (n > 0) cur->ChgSize(cur->AtSize() + n);
  brPtr<brAtData> result = attr;
  if (attr->AtData()) result = cur->ChgData(attr->AtData(), attr->AtSize(), pos);
  if (n < 0) cur->ChgSize(cur->AtSize() + n);
  if (copied) {
    // The notification may have changed this element's attributes: look the table up again.
    if (brAtHash *now = AtTab()) now->SetAttr(cur);
  }
  return result;
}

void brElem::CopyAttr(brElem const *src, int kind, int flags) {
  brAtHash *from = src ? src->AtTab() : nullptr;
  if (!from) return;
  brArray<brPtr<brAtData>> all = from->AllAttr();
  for (int i = 0; i < all.Size(); i++) {
    brAtData *a = all[i];
    if (kind != -1 && a->AtType() != kind) continue;
    if ((flags & 1) && !a->CopyOk()) continue;
    brAtHash *t = AtTab();
    if (!t) t = MakeTable();
    if (a->IsTemp()) t->SetTemp();
    t->SetAttr(brPtr<brAtData>(a->Copy()));
  }
}

void brElem::ClrAttr(int kind, int flags) {
  brAtHash *t = AtTab();
  if (!t) return;
  if ((flags & 1) && !t->HasTemp()) return;
  if (!(flags & 2)) t->ClrTemp();
  brArray<brPtr<brAtData>> all = t->AllAttr();
  for (int i = 0; i < all.Size(); i++) {
    brAtData *a = all[i];
    if ((flags & 1) && !a->IsTemp()) continue;
    if ((flags & 2) && a->AtClass() == -1) continue;
    if (kind != -1 && a->AtType() != kind) continue;
    brElem::DelAttr(a->AtName(), 0);
  }
}

void brElem::TrsAttr(brMatrix const &m, int kind) {
  brAtHash *t = AtTab();
  if (!t) return;
  brArray<brPtr<brAtData>> all = t->AllAttr();
  for (int i = 0; i < all.Size(); i++) {
    brAtData *a = all[i];
    if (kind != -1 && a->AtType() != kind) continue;
    brPtr<brAtData> t(a->Transform(m));
    if (!t) continue;
    brElem::DelAttr(a->AtName(), 3);
    brElem::SetAttr(t, 3);
  }
}
