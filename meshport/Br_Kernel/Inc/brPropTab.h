// brAtPropTab<T>: one property table of a model, kept as a single attribute value (header record
// at position 0, records at stable positions, free positions chained from the header), and
// brPropTabOp<T>: the short-lived operation object through which tables and the index
// attributes of elements are edited.
#ifndef BR_PROP_TAB_H
#define BR_PROP_TAB_H

#include "brArray.h"
#include "brAtData.h"
#include "brPropData.h"
#include "brPtr.h"

class brElem;
class brModel;

template <class T> class brAtPropTab : public brAtData {
public:
  explicit brAtPropTab(char const *name) : brAtData(name) {}

  brAtClass AtClass() const override { return -1; }
  void const *AtData() const override { return m_recs.Size() > 0 ? m_recs.Data() : nullptr; }
  int AtSize() const override { return m_recs.Size(); }
  brBool IsSame(brAtData const *) const override { return 0; }
  // A new buffer (freed with std::free) holding the count item and every record.
  char *Encode(brBool text, int *length) const override;
  brAtData *Instance() const override { return new brAtPropTab(AtName()); }
  brAtData *Copy() const override;
  // Null when the bytes do not hold a whole table with at least one byte after it.
  brAtData *Decode(brBool text, char const *buf, int length, int *used) const override;
  void SetData(void const *recs, int count) override;
  // Positions outside the table throw brErrInvFormat; nothing is written then.
  brAtData *ChgData(void const *recs, int count, int pos) override;
  int ChgSize(int size) override { return m_recs.Resize(size); }

  T const *Recs() const { return m_recs.Size() > 0 ? m_recs.Data() : nullptr; }

private:
  brArray<T> m_recs;
};

extern template class brAtPropTab<brXmlLink>;
extern template class brAtPropTab<brMaterial>;
extern template class brAtPropTab<brTexture>;
extern template class brAtPropTab<brCamera>;
extern template class brAtPropTab<brLight>;
extern template class brAtPropTab<brPosition>;

// The index word of an element's index attribute: position in bits 0-23, flag byte above.
class brPropTabOpBase {
public:
  brPropTabOpBase(char const *tab, char const *idx, brModel *model)
      : TabName(tab), IdxName(idx), Model(model) {}
  brPropTabOpBase &operator=(brPropTabOpBase const &) = default;

  int GetPropNum(int *next) const;
  char const *GetPropStr() const;
  brPtr<brAtData> MakeIdxAttr(int pos, int flag) const;
  void SetPropIdx(brElem *e, int pos, int flag) const;
  // SetPropIdx with an index attribute made beforehand by MakeIdxAttr of this name (null: the
  // element's index attribute goes). Index attributes are replaced, never changed in place, so
  // the elements of a run may all hold the one made for them.
  void SetPropIdx(brElem *e, brPtr<brAtData> const &made) const;
  int ClrPropIdx(brElem *e, int *flag) const;
  int GetPropIdx(brElem *e, int *flag) const;

  char const *TabName;
  char const *IdxName;
  brModel *Model;

protected:
  brPtr<brAtData> Table() const;
  // The header record (position 0) of a table of any record class, or null.
  static brPropData const *Head(brAtData const *tab);
};

// Positions given to these operations are checked: an index outside the table, naming the
// header or a free record throws brErrInvNumber (source "brPropTabOp") before anything changes.
template <class T> class brPropTabOp : public brPropTabOpBase {
public:
  brPropTabOp(char const *tab, char const *idx, brModel *model) : brPropTabOpBase(tab, idx, model) {}

  int SetPropTab(T const &rec, int index) const;
  T ClrPropTab(int index) const;
  T const *GetPropPtr(int *size) const;
  T GetPropTab(int index) const;
  void SetPropStr(char const *text) const;

private:
  brPtr<brAtData> One(T const &rec) const;
  void Change(brPtr<brAtData> part, int pos, int grow) const;
};

extern template class brPropTabOp<brXmlLink>;
extern template class brPropTabOp<brMaterial>;
extern template class brPropTabOp<brTexture>;
extern template class brPropTabOp<brCamera>;
extern template class brPropTabOp<brLight>;
extern template class brPropTabOp<brPosition>;

#endif
