// brElHash: a model's registered elements (or the world's models) by (kind, id): open
// addressing with double hashing, deleted marks, a load between 1/6 and 2/3, 4095 slots
// inside the object. The table never owns its elements.
#ifndef BR_EL_HASH_H
#define BR_EL_HASH_H

#include "brArray.h"
#include "brElem.h"
#include "brMemory.h"

class brElHash : public brMemory {
public:
  static constexpr int kInline = 4095;

  brElHash();
  ~brElHash() override;
  brElHash(brElHash const &) = delete;
  brElHash &operator=(brElHash const &) = delete;

  virtual brElHash *NewElHash() const { return new brElHash; }

  int Capacity() const { return m_cap; }
  int Live() const { return m_live; }
  int Deleted() const { return m_del; }

  brElem *Find(brElType kind, int id) const;
  brArray<brElem *> AllElem(brElType kind) const;
  // 1 entered, 0 when this very element is already present.
  int Insert(brElem *e);
  // Bulk registration after Rehash(0, null, null, n) made room.
  void InsertRaw(brElem *e);
  int Remove(brElem *e);
  // Adjusts the capacity for live + adding entries; with geo and other (16 ints each) also
  // collects the largest id per kind, and with flag clears the elements' temporary attributes.
  int Rehash(int flag, int *geo, int *other, int adding);

  static int KeyNum(int kind, int id, int m);
  static int Step(int home, int m);

  static void *operator new(std::size_t size);
  static void operator delete(void *p);
  static void FlushPool();

private:
  int Probe(brElem *e, bool raw);
  void FetchAhead(int home) const;
  static brElem *Deleted_() { return reinterpret_cast<brElem *>(~std::uintptr_t(0)); }

  int m_cap;
  brElem **m_slots;
  int m_live;
  int m_del;
  brElem *m_inl[kInline];
};

#endif
