// Property tables as attribute values, and the operations that keep their header and free
// chain consistent while records are stored, removed and read.
#include "brPropTab.h"

#include <climits>
#include <cstdlib>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brModel.h"
#include "brPropAttr.h"

namespace {

// Holds property tables as attribute values and edits them in the model. Position 0 of a table is
// a header that carries the table's name and, in its flag, the first free position or -1; each
// free position's flag leads to the next, and records start at 1. brPropTabOp fetches the table
// from the model on each call, works out the new header and records, and hands one-record pieces
// to ChgAttr. Positions stay fixed when a record is removed, since elements refer to records by
// position in an index attribute.
constexpr char kTabSrc[] = "brAtPropTab";
constexpr int kLineEncMem = 197;
constexpr int kLineShared = 313;
constexpr int kLineRange = 330;
constexpr char kOpSrc[] = "brPropTabOp";
constexpr int kLineIndex = 120;

}  // namespace

// ---- the table value --------------------------------------------------------------------

template <class T> brAtData *brAtPropTab<T>::Copy() const {
  auto *r = new brAtPropTab(AtName());
  try {
    int n = m_recs.Size();
    if (n > 0) {
      brArray<T> recs(n);
      // Records are assigned one by one into a new array, so each record's own assignment
      // duplicates what it holds.
      for (int i = 0; i < n; i++) recs[i] = m_recs[i];
      r->m_recs = recs;
    }
  } catch (...) {
    delete r;
    throw;
  }
  return r;
}

template <class T> void brAtPropTab<T>::SetData(void const *recs, int count) {
  // A value with more than one holder must not change under the others, so it is refused here.
  if (RefCnt() > 1) throw brErrInvAttr(kTabSrc, kLineShared);
  if (!recs || count <= 0) {
    m_recs.Clear();
    return;
  }
  T const *src = static_cast<T const *>(recs);
  if (count == m_recs.Size()) {
    for (int i = 0; i < count; i++) m_recs[i] = src[i];
    return;
  }
  // The new array is filled before it replaces the old one, so a copy that throws leaves the table
  // as it was.
  brArray<T> v(count);
  for (int i = 0; i < count; i++) v[i] = src[i];
  m_recs = v;
}

template <class T> brAtData *brAtPropTab<T>::ChgData(void const *recs, int count, int pos) {
  if (!recs || count <= 0) return nullptr;
  // Written as a subtraction so that pos + count cannot overflow. With 5 records and a count of 2,
  // positions 0 to 3 pass.
  if (pos < 0 || pos > m_recs.Size() - count) throw brErrInvFormat(kTabSrc, kLineRange);
  auto *old = new brAtPropTab(AtName());
  try {
    // The records about to be overwritten are saved first; they go back to the caller, who owns
    // the returned table value.
    old->SetData(m_recs.Data() + pos, count);
  } catch (...) {
    delete old;
    throw;
  }
  T const *src = static_cast<T const *>(recs);
  for (int i = 0; i < count; i++) m_recs[pos + i] = src[i];
  return old;
}

template <class T> char *brAtPropTab<T>::Encode(brBool text, int *length) const {
  // Summed in 64 bits so that many large records cannot wrap round before the INT_MAX test. The 32
  // bytes are for the count in front.
  long long room = 32;
  for (int i = 0; i < m_recs.Size(); i++) room += m_recs[i].EncodeSize();
  if (room > INT_MAX) throw brErrNoMemory(kTabSrc, kLineEncMem);
  char *buf = static_cast<char *>(brCalloc(static_cast<std::size_t>(room), 1));
  if (!buf) throw brErrNoMemory(kTabSrc, kLineEncMem);
  brIO::Writer w{text, buf, static_cast<int>(room)};
  bool ok = w.Int(m_recs.Size());
  for (int i = 0; ok && i < m_recs.Size(); i++) {
    // The record writes straight into the buffer behind the writer's back, so the position is
    // moved on by hand below.
    int k = m_recs[i].Encode(text, buf + w.pos, w.room - w.pos);
    ok = k > 0;
    w.pos += k;
  }
  if (!ok) {  // the records' own bounds were too small: a fault of the bounds, not of the data
    std::free(buf);
    throw brErrNoMemory(kTabSrc, kLineEncMem);
  }
  if (length) *length = w.pos;
  return buf;
}

template <class T>
brAtData *brAtPropTab<T>::Decode(brBool text, char const *buf, int length, int *used) const {
  if (used) *used = 0;
  if (!buf || length < 1) return nullptr;
  brIO::Reader rd{text, buf, length};
  int n = 0;
  // At least one byte must remain behind the count, and likewise behind each record below, as the
  // item reader also demands.
  if (!rd.Int(n) || rd.Left() < 1) return nullptr;
  // Every record takes several bytes: a count above the bytes left cannot be read, and is
  // refused before any storage is taken for it.
  if (n > rd.Left()) return nullptr;
  auto *r = new brAtPropTab(AtName());
  try {
    // A count of 0 or less gives an empty table, not a failure.
    if (n > 0) r->m_recs = brArray<T>(n);
    for (int i = 0; i < n; i++) {
      int k = r->m_recs[i].Decode(text, buf + rd.pos, rd.Left());
      if (k <= 0 || k >= rd.Left()) {
        delete r;
        return nullptr;
      }
      rd.pos += k;
    }
  } catch (...) {
    delete r;
    throw;
  }
  if (used) *used = rd.pos;
  return r;
}

// The member definitions stand in this file only, so a new record class needs its own line here
// and in the list at the end, or it will not link.
template class brAtPropTab<brXmlLink>;
template class brAtPropTab<brMaterial>;
template class brAtPropTab<brTexture>;
template class brAtPropTab<brCamera>;
template class brAtPropTab<brLight>;
template class brAtPropTab<brPosition>;

// ---- the operations ----------------------------------------------------------------------

brPtr<brAtData> brPropTabOpBase::Table() const {
  return Model && TabName ? Model->FindAttr(TabName) : brPtr<brAtData>();
}

// Every record class derives from brPropData alone, so position 0 of any table is one.
brPropData const *brPropTabOpBase::Head(brAtData const *tab) {
  if (!tab || tab->AtSize() < 1 || !tab->AtData()) return nullptr;
  // Good for position 0 only: stepping on from this pointer would use the size of brPropData
  // instead of the record's.
  return static_cast<brPropData const *>(tab->AtData());
}

int brPropTabOpBase::GetPropNum(int *next) const {
  brPtr<brAtData> t = Table();
  int n = t ? t->AtSize() : 0;
  if (n <= 1) {
    if (next) *next = 1;
    return 0;
  }
  // With 5 entries and a header flag of 2, next is 2; with -1 it is 5, one past the end. The
  // return value is 4 in both cases, because free positions are counted too.
  int f = Head(t)->PropFlag();
  if (next) *next = f >= 0 ? f : n;
  return n - 1;
}

char const *brPropTabOpBase::GetPropStr() const {
  brPtr<brAtData> t = Table();
  brPropData const *h = Head(t);
  return h ? h->PropName() : nullptr;
}

brPtr<brAtData> brPropTabOpBase::MakeIdxAttr(int pos, int flag) const {
  // The position takes the low 24 bits and the flag the high 8: position 5 with flag 1 gives
  // 0x01000005. Positions above 0xFFFFFF do not fit. Both zero means no attribute at all, which
  // the getters read back as 0 and 0.
  unsigned w = (static_cast<unsigned>(pos) & 0xFFFFFFu) | (static_cast<unsigned>(flag) & 0xFFu) << 24;
  if (w == 0) return brPtr<brAtData>();
  brPtr<brAtData> a(new brAtPropIdx(IdxName));
  int v = static_cast<int>(w);
  a->SetData(&v, 1);
  return a;
}

int brPropTabOpBase::ClrPropIdx(brElem *e, int *flag) const {
  brPtr<brAtData> a = e ? e->DelAttr(IdxName, 0) : brPtr<brAtData>();
  unsigned w = 0;
  if (a && a->AtSize() > 0 && a->AtData()) w = *static_cast<unsigned const *>(a->AtData());
  // The shift is done on an unsigned value, so a flag of 128 or more does not come back negative.
  if (flag) *flag = static_cast<int>(w >> 24);
  return static_cast<int>(w & 0xFFFFFFu);
}

int brPropTabOpBase::GetPropIdx(brElem *e, int *flag) const {
  brPtr<brAtData> a = e ? e->FindAttr(IdxName) : brPtr<brAtData>();
  unsigned w = 0;
  if (a && a->AtSize() > 0 && a->AtData()) w = *static_cast<unsigned const *>(a->AtData());
  if (flag) *flag = static_cast<int>(w >> 24);
  return static_cast<int>(w & 0xFFFFFFu);
}

void brPropTabOpBase::SetPropIdx(brElem *e, int pos, int flag) const {
  if (!e) return;
  SetPropIdx(e, MakeIdxAttr(pos, flag));
}

void brPropTabOpBase::SetPropIdx(brElem *e, brPtr<brAtData> const &made) const {
  if (!e) return;
  // A null value stands for position 0 with flag 0, which is expressed by removing the attribute.
  if (!made)
    ClrPropIdx(e, nullptr);
  else
    e->SetAttr(made, 0);
}

template <class T> brPtr<brAtData> brPropTabOp<T>::One(T const &rec) const {
  brPtr<brAtData> r(new brAtPropTab<T>(TabName));
  r->SetData(&rec, 1);
  return r;
}

template <class T> void brPropTabOp<T>::Change(brPtr<brAtData> part, int pos, int grow) const {
  // As used below, grow is 0 to replace the record at pos, 1 to add one at the end, and -1 with an
  // empty part to drop the last.
  Model->ChgAttr(part, pos, grow, 0);
}

template <class T> int brPropTabOp<T>::SetPropTab(T const &rec, int index) const {
  brPtr<brAtData> t = Table();
  // The first record brings the table with it: a header with an empty free chain, then the record
  // at 1, whatever index was asked for.
  if (!t || t->AtSize() < 1) {
    T head;
    head.SetPropFlag(-1);
    T recs[2] = {head, rec};
    brPtr<brAtData> n(new brAtPropTab<T>(TabName));
    n->SetData(recs, 2);
    if (t) Model->DelAttr(TabName, 0);
    Model->SetAttr(n, 0);
    return 1;
  }
  int n = t->AtSize();
  T const *recs = static_cast<T const *>(t->AtData());
  // Index 0 asks for any position, n appends, and 1 to n - 1 replaces a live record. Free
  // positions are refused, since writing to one would break the chain.
  if (n > 1 && (index < 0 || index > n || (index > 0 && index < n && !recs[index].IsAlive())))
    throw brErrInvNumber(kOpSrc, kLineIndex);
  int f = recs[0].PropFlag();
  T head;
  if (n > 1 && index == 0 && f != -1) {
    if (f < 1 || f >= n) throw brErrInvNumber(kOpSrc, kLineIndex);  // a damaged free chain
    head.SetPropName(recs[0].PropName());
    // Takes the first free position off the chain. If the header says 3 and position 3 says 2, the
    // record goes to 3 and the header then says 2. This must be read before t is let go, as recs
    // points into the table.
    head.SetPropFlag(recs[f].PropFlag());
  }
  // The table is changed where it stands: a reference held here would make every change copy
  // all its records first.
  t = brPtr<brAtData>();
  if (n == 1) {
    Change(One(rec), 1, 1);
    return 1;
  }
  if (index != 0 && index != n) {
    Change(One(rec), index, 0);
    return index;
  }
  if (index == 0 && f != -1) {
    Change(One(head), 0, 0);
    Change(One(rec), f, 0);
    return f;
  }
  Change(One(rec), n, 1);
  return n;
}

template <class T> T brPropTabOp<T>::ClrPropTab(int index) const {
  brPtr<brAtData> t = Table();
  int n = t ? t->AtSize() : 0;
  T const *recs = n > 0 ? static_cast<T const *>(t->AtData()) : nullptr;
  if (index < 1 || index >= n || !recs[index].IsAlive()) throw brErrInvNumber(kOpSrc, kLineIndex);
  T old = recs[index];
  bool last = index == n - 1, named = recs[0].PropName() != nullptr;
  T head;
  head.SetPropName(recs[0].PropName());
  head.SetPropFlag(index);
  T gap;
  // The freed position takes over the old chain start and the header points to it, so the last
  // freed is reused first. Clearing 2 and then 1 gives header 1, then 2, then -1.
  gap.SetPropFlag(recs[0].PropFlag());
  t = brPtr<brAtData>();  // changed where it stands, as in SetPropTab
  if (last) {
    // Only the header would remain, and without a name it says nothing, so the whole table goes.
    // Otherwise the last record is cut off and never enters the free chain.
    if (index == 1 && !named)
      Model->DelAttr(TabName, 0);
    else
      Change(brPtr<brAtData>(new brAtPropTab<T>(TabName)), 0, -1);
    return old;
  }
  Change(One(head), 0, 0);
  Change(One(gap), index, 0);
  return old;
}

template <class T> T const *brPropTabOp<T>::GetPropPtr(int *size) const {
  brPtr<brAtData> t = Table();
  int n = t ? t->AtSize() : 0;
  if (size) *size = n;
  // Points into the table, header included at position 0, and can become invalid with the next
  // change to it.
  return n > 0 ? static_cast<T const *>(t->AtData()) : nullptr;
}

template <class T> T brPropTabOp<T>::GetPropTab(int index) const {
  brPtr<brAtData> t = Table();
  // Unlike ClrPropTab, an index out of range is no error: the caller gets a blank record with flag
  // -1. A free position is returned as it stands.
  if (t && index > 0 && index < t->AtSize()) return static_cast<T const *>(t->AtData())[index];
  T r;
  r.SetPropFlag(-1);
  return r;
}

template <class T> void brPropTabOp<T>::SetPropStr(char const *text) const {
  brPtr<brAtData> t = Table();
  int n = t ? t->AtSize() : 0;
  T head;
  head.SetPropName(text);
  // The header is replaced as a whole, so the start of the free chain must be carried over or the
  // free positions would be lost.
  head.SetPropFlag(n > 0 ? static_cast<T const *>(t->AtData())[0].PropFlag() : -1);
  if (text) {
    if (n > 0) {
      Change(One(head), 0, 0);
    } else {
      if (t) Model->DelAttr(TabName, 0);
      Model->SetAttr(One(head), 0);
    }
    return;
  }
  // Taking the name from a table that has only a header removes the table; with further positions
  // the header stays, without a name.
  if (n == 1)
    Model->DelAttr(TabName, 0);
  else if (n > 1)
    Change(One(head), 0, 0);
}

template class brPropTabOp<brXmlLink>;
template class brPropTabOp<brMaterial>;
template class brPropTabOp<brTexture>;
template class brPropTabOp<brCamera>;
template class brPropTabOp<brLight>;
template class brPropTabOp<brPosition>;
