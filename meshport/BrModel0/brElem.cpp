// Element roots: attribute operations with the journal rule, whole-table operations and the
// size-class pools of every element and datum.
#include "brElem.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "brAtData.h"
#include "brAtHash.h"
#include "brError.h"
#include "brModel.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brElem.cpp";
constexpr int kLineHeap = 311;
constexpr int kClasses = 160;  // 4 to 640 bytes

// Chunks of the full 256 slots: a model of a million faces takes its elements from a few
// tens of thousands of heap blocks rather than per element.
constexpr brMemPool MakePool(int k) {
  int size = 4 * (k + 1);
  if (size <= 64) return brMemPool(256, 4096);
  if (size == 152) return brMemPool(16, 16);
  if (size <= 256) return brMemPool(256, 1024);
  return brMemPool(128, 512);
}

template <std::size_t... I>
constexpr std::array<brMemPool, kClasses> MakePools(std::index_sequence<I...>) {
  return {{MakePool(static_cast<int>(I))...}};
}

std::array<brMemPool, kClasses> gPools = MakePools(std::make_index_sequence<kClasses>{});

brEuler *CurEuler() { return brCurWorld ? brCurWorld->EulerCell.InUse : nullptr; }

constexpr int kLineTables = 120;  // no room for the table of tables

// The attribute tables of the elements that have one, by element address: open addressing
// with linear probes, between an eighth and seven tenths full; empty, it holds no storage.
// Plain data, so that elements destroyed late still find it in place.
struct TableSlot {
  brElem const *Elem;
  brAtHash *Table;
  bool InShell;  // the element is neither a layer, a group, a model nor the world
};

struct TableMap {
  TableSlot *Slots;
  std::size_t Cap;  // a power of two, or 0
  std::size_t Live;
  std::size_t InShell;  // tables of the elements the Euler operators' hooks can reach

  std::size_t Home(brElem const *e) const {
    std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(e));
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 32) & (Cap - 1);
  }

  std::size_t Slot(brElem const *e) const {
    std::size_t i = Home(e);
    while (Slots[i].Elem && Slots[i].Elem != e) i = (i + 1) & (Cap - 1);
    return i;
  }

  brAtHash *Find(brElem const *e) const {
    if (!Cap) return nullptr;
    return Slots[Slot(e)].Table;
  }

  // To cap slots (a power of two above Live); false when the heap refuses, the map unchanged.
  bool Resize(std::size_t cap) {
    TableSlot *fresh = nullptr;
    if (cap) {
      fresh = static_cast<TableSlot *>(std::calloc(cap, sizeof(TableSlot)));
      if (!fresh) return false;
    }
    TableSlot *old = Slots;
    std::size_t oldCap = Cap;
    Slots = fresh;
    Cap = cap;
    for (std::size_t i = 0; i < oldCap; i++)
      if (old[i].Elem) Slots[Slot(old[i].Elem)] = old[i];
    std::free(old);
    return true;
  }

  // Enters a table for an element without one; throws brErrNoMemory before any change.
  void Put(brElem const *e, brAtHash *t, bool inShell) {
    if (10 * (Live + 1) > 7 * Cap) {
      std::size_t cap = Cap ? 2 * Cap : 16;
      if (cap <= Cap || !Resize(cap)) throw brErrNoMemory(kSrc, kLineTables);
    }
    Slots[Slot(e)] = TableSlot{e, t, inShell};
    ++Live;
    if (inShell) ++InShell;
  }

  brAtHash *Take(brElem const *e) {
    if (!Cap) return nullptr;
    std::size_t i = Slot(e);
    brAtHash *t = Slots[i].Table;
    if (!Slots[i].Elem) return nullptr;
    if (Slots[i].InShell) --InShell;
    // Backward shift: later members of the run move up where their home allows.
    std::size_t j = i;
    for (;;) {
      j = (j + 1) & (Cap - 1);
      if (!Slots[j].Elem) break;
      std::size_t h = Home(Slots[j].Elem);
      bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (between) continue;
      Slots[i] = Slots[j];
      i = j;
    }
    Slots[i] = TableSlot{nullptr, nullptr, false};
    --Live;
    if (Live == 0)
      Resize(0);
    else if (Cap > 16 && 8 * Live < Cap)
      Resize(Cap / 2);  // refused: the map stays as large as it is
    return t;
  }
};

TableMap gTables = {nullptr, 0, 0, 0};

brElem::HstRecording gHstRecording = nullptr;

}  // namespace

void *brElem::operator new(std::size_t size) {
  std::size_t s = (size + 3) / 4 * 4;
  if (s >= 4 && s <= 640) return PoolNew(s, gPools[s / 4 - 1]);
  void *p = std::malloc(s ? s : 1);
  if (!p) throw brErrNoMemory(kSrc, kLineHeap);
  return p;
}

void brElem::operator delete(void *p, std::size_t size) {
  if (!p || size == 0) return;
  std::size_t s = (size + 3) / 4 * 4;
  if (s <= 640)
    PoolDelete(p, gPools[s / 4 - 1]);
  else
    std::free(p);
}

void brElem::FlushPools() {
  for (auto &p : gPools) PoolFlush(p);
}

brElem::~brElem() {
  if (m_id & kHasTable) DropTable();
}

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
  if (!gHstRecording || !IsTopo() || !brCurWorld->FindAttr(name)) return false;
  brModel *m = PrMdl();
  return m && m->LcHst() && gHstRecording(m->LcHst());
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
