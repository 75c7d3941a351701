// Element roots: attribute operations with the journal rule, whole-table operations and the
// size-class pools of every element and datum.
#include "brElem.h"

#include <array>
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

brElem::~brElem() { delete m_tab; }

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
  delete m_tab;
  m_tab = nullptr;
}

brPtr<brAtData> brElem::FindAttr(char const *name) const {
  if (!m_tab || !name) return brPtr<brAtData>();
  return m_tab->FindAttr(name);
}

brArray<brPtr<brAtData>> brElem::AllAttr() const {
  if (!m_tab) return brArray<brPtr<brAtData>>();
  return m_tab->AllAttr();
}

brPtr<brAtData> brElem::SetAttr(brPtr<brAtData> attr, int flags) {
  if (!attr) return brPtr<brAtData>();
  char const *name = attr->AtName();
  if (Journalled(name, flags)) return CurEuler()->SetAttr(this, attr);
  if (!(flags & 2) && attr->AtType() == 1) attr->OnSetAttr(this);
  if (!m_tab) m_tab = new brAtHash;
  if (brAtData::IsTemp(name)) m_tab->SetTemp();
  return m_tab->SetAttr(attr);
}

brPtr<brAtData> brElem::DelAttr(char const *name, int flags) {
  if (!m_tab || !name) return brPtr<brAtData>();
  if (Journalled(name, flags)) return CurEuler()->DelAttr(this, name);
  brPtr<brAtData> old = m_tab->DelAttr(name);
  if (m_tab->AtNum() < 1) DropTable();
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
  if (!m_tab) return brPtr<brAtData>();
  brPtr<brAtData> cur = m_tab->FindAttr(name);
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
  if (copied) m_tab->SetAttr(cur);
  return result;
}

void brElem::CopyAttr(brElem const *src, int kind, int flags) {
  if (!src || !src->m_tab) return;
  brArray<brPtr<brAtData>> all = src->m_tab->AllAttr();
  for (int i = 0; i < all.Size(); i++) {
    brAtData *a = all[i];
    if (kind != -1 && a->AtType() != kind) continue;
    if ((flags & 1) && !a->CopyOk()) continue;
    if (!m_tab) m_tab = new brAtHash;
    if (a->IsTemp()) m_tab->SetTemp();
    m_tab->SetAttr(brPtr<brAtData>(a->Copy()));
  }
}

void brElem::ClrAttr(int kind, int flags) {
  if (!m_tab) return;
  if ((flags & 1) && !m_tab->HasTemp()) return;
  if (!(flags & 2)) m_tab->ClrTemp();
  brArray<brPtr<brAtData>> all = m_tab->AllAttr();
  for (int i = 0; i < all.Size(); i++) {
    brAtData *a = all[i];
    if ((flags & 1) && !a->IsTemp()) continue;
    if ((flags & 2) && a->AtClass() == -1) continue;
    if (kind != -1 && a->AtType() != kind) continue;
    brElem::DelAttr(a->AtName(), 0);
  }
}

void brElem::TrsAttr(brMatrix const &m, int kind) {
  if (!m_tab) return;
  brArray<brPtr<brAtData>> all = m_tab->AllAttr();
  for (int i = 0; i < all.Size(); i++) {
    brAtData *a = all[i];
    if (kind != -1 && a->AtType() != kind) continue;
    brPtr<brAtData> t(a->Transform(m));
    if (!t) continue;
    brElem::DelAttr(a->AtName(), 3);
    brElem::SetAttr(t, 3);
  }
}
