// Placement of property records in the model's tables, shared by the property element
// handlers: gap fillers, reuse of equal numbered records, renaming and reading records back.
#ifndef BR_SAX_PROP_TAB_H
#define BR_SAX_PROP_TAB_H

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "brError.h"
#include "brModel.h"
#include "brPropTab.h"
#include "brSaxElems.h"
#include "brWorld.h"

namespace brSaxProp {

// A file's numbers place records in a table: no table grows beyond this, and no default number
// may leave more free places than the gap limit.
constexpr long kMaxIndex = 1L << 24;
constexpr int kMaxGap = 1 << 16;

inline bool AllDigits(char const *s) {
  if (!*s) return false;
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

inline long Number(char const *s) {
  errno = 0;
  long v = std::strtol(s, nullptr, 10);
  if (errno == ERANGE) return LONG_MAX;
  return v;
}

inline brModel *CurModel() { return brCurWorld ? brCurWorld->CurMdl() : nullptr; }

// Stores rec at index with empty records filling the places before it, which are freed again.
template <class T> int StoreRecord(brModel *m, char const *tab, char const *idx, T const &rec,
                                   int index) {
  brPropTabOp<T> op(tab, idx, m);
  int g = op.GetPropNum(nullptr) + 1;
  if (index - g > kMaxGap) throw brErrInvFormat("brSaxElemProp", 300);
  T empty;
  for (int i = g; i < index; i++) op.SetPropTab(empty, i);
  int used = op.SetPropTab(rec, index);
  for (int i = index - 1; i >= g; i--) op.ClrPropTab(i);
  return used;
}

template <class T> T const *RecordOf(brModel *m, char const *tab, int i) {
  if (!m) return nullptr;
  brPtr<brAtData> t = m->FindAttr(tab);
  if (!t || i <= 0 || i >= t->AtSize()) return nullptr;
  return &static_cast<T const *>(t->AtData())[i];
}

// Mode 1 reuses an equal record of the model that a linked document numbered; mode 0 stores.
template <class T> int PlaceRecord(brSaxElemProp &e, T const &rec, int index, int mode) {
  if (mode == 1) {
    T const *o = RecordOf<T>(CurModel(), e.TabName(), index);
    if (!o || !o->IsAlive() || !brSaxElemProp::NumberedName(o->PropName()) || !o->IsEqual(rec) ||
        index <= e.MergeCount() || index > e.Count(false))
      return 0;
    e.SetRecordName(index, rec.PropName());
    return index;
  }
  return StoreRecord(CurModel(), e.TabName(), e.IdxName(), rec, index);
}

// Record i changed by f (a copy is read, changed and stored back); false when it is not in use.
template <class T, class F> bool ChangeRecord(brSaxElemProp const &e, int i, F f) {
  T const *o = RecordOf<T>(CurModel(), e.TabName(), i);
  if (!o || !o->IsAlive()) return false;
  brPropTabOp<T> op(e.TabName(), e.IdxName(), CurModel());
  T r = op.GetPropTab(i);
  f(r);
  op.SetPropTab(r, i);
  return true;
}

template <class T> void RenameRecord(brSaxElemProp &e, int i, char const *name) {
  ChangeRecord<T>(e, i, [name](T &r) { r.SetPropName(name); });
}

// A record's "_Bin" texts take the bytes of the data blocks they name; false when a block
// is not there (yet).
inline bool BlockText(brArray<char> const &t, std::string *out) {
  int n = 0;
  while (n < t.Size() && t[n]) n++;
  *out = std::string(t.Data() ? t.Data() : "", static_cast<size_t>(n));
  return out->compare(0, 4, "_Bin") == 0;
}

inline bool ResolveBlocks(brTexture &r, brSaxElemXVL3 *root) {
  if (!r.IsAlive()) return false;
  std::string id;
  if (!BlockText(r.TxtData_(), &id)) return true;
  brSaxElemXVL3::Block const *b = root ? root->FindBlock(id.c_str()) : nullptr;
  if (!b || b->format < 0) return false;  // none, or a text block: no image
  r.SetTxtType(r.TxtType() | b->format);
  r.TxtData_() = b->data;
  return true;
}

inline bool ResolveBlocks(brXmlLink &r, brSaxElemXVL3 *root) {
  if (!r.IsAlive()) return false;
  bool result = true;
  std::string id;
  if (BlockText(r.LnkStrData_(), &id)) {
    brSaxElemXVL3::Block const *b = root ? root->FindBlock(id.c_str()) : nullptr;
    if (b) r.LnkStrData_() = b->data;
    result = b != nullptr;
  }
  if ((r.LnkType() >> 12 & 15) == 1) return result;
  if (BlockText(r.LnkImgData_(), &id)) {
    brSaxElemXVL3::Block const *b = root ? root->FindBlock(id.c_str()) : nullptr;
    if (!b || b->format < 0) return false;
    r.SetLnkType(r.LnkType() | b->format << 4);
    r.LnkImgData_() = b->data;
    return true;
  }
  return result;
}

// The records stored before their blocks were read, completed now.
template <class T> void ResolvePending(brSaxElemProp &e, brSaxElemXVL3 *root) {
  if (!root) return;
  for (int i = 0; i < root->Unresolved.Size(); i++) {
    int key = root->Unresolved[i];
    if ((key >> 24 & 0xFF) != e.PropKind()) continue;
    ChangeRecord<T>(e, key & 0xFFFFFF, [root](T &r) { ResolveBlocks(r, root); });
  }
}

// In merge mode with a link target, a record this read added that equals the numbered record a
// linked document placed at the same relative position gives way to that record.
template <class T> void DropEqualAdded(brSaxElemProp &e, brSaxElemXVL3 *root) {
  brSaxReadCtx *c = e.Ctx();
  brModel *m = CurModel();
  if (!root || !m || c->MergeMode() != 0x40 || !c->LinkTarget()) return;
  int base = e.MergeCount(), c0 = e.Count(false), added = e.Count(true) - c0;
  brPropTabOp<T> op(e.TabName(), e.IdxName(), m);
  for (int j = 1; j <= added && base + j <= c0; j++) {
    T const *old = RecordOf<T>(m, e.TabName(), base + j);
    T const *now = RecordOf<T>(m, e.TabName(), c0 + j);
    if (!old || !old->IsAlive() || !brSaxElemProp::NumberedName(old->PropName())) continue;
    if (!now || !now->IsAlive() || !e.IsDefaultName(now->PropName()) || !old->IsEqual(*now)) continue;
    std::string name = now->PropName();
    root->IDs()->Remove(m, e.PropKind() << 24 | (c0 + j));
    op.ClrPropTab(c0 + j);
    e.SetRecordName(base + j, name.c_str());
    root->IDs()->Add(m, e.PropKind() << 24 | (base + j));
  }
}

}  // namespace brSaxProp

#endif
