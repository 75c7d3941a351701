// brElHash: a model's registered elements (or the world's models) by (kind, id): open
// addressing with double hashing, deleted marks, a load between 1/6 and 2/3, 4095 slots
// inside the object. The table never owns its elements.
//
// A slot is one word: 0 empty, all bits set deleted, else the element's address with its
// kind and the low ten bits of its id in the top 16 bits, so that a probe passes the other
// elements of its chain without reading them. Should an address ever need those bits, the
// table drops the tags for good and reads every element it meets.
//
// A model's table is made by id instead (NewIdTable): ids of a kind are handed out in rising
// order, so one array per kind indexed by id finds, enters and removes an element without
// probing, and grows a page at a time without a rebuild. It lists a kind in id order. Its slots
// take four bytes: an element's distance from an address its page keeps.
#ifndef BR_EL_HASH_H
#define BR_EL_HASH_H

#include <cstdint>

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

  // The table by id of a model's elements.
  static brElHash *NewIdTable();
  virtual brElHash *NewElHash() const { return m_ids ? NewIdTable() : new brElHash; }

  // By id: the slots of the pages held, the elements entered, no deleted marks.
  int Capacity() const { return m_ids ? IdSlots() : m_cap; }
  int Live() const { return m_ids ? IdLive() : m_live; }
  int Deleted() const { return m_ids ? 0 : m_del; }

  brElem *Find(brElType kind, int id) const;
  brArray<brElem *> AllElem(brElType kind) const;
  // The element of the kind with the least id from *id on, *id set to that id; null when none.
  // Asks for no storage: a model going away walks its elements with it, removing each as it goes.
  brElem *NextElem(brElType kind, int *id) const;
  // 1 entered, 0 when this very element is already present.
  int Insert(brElem *e);
  // Bulk registration after Rehash(0, null, null, n) made room.
  void InsertRaw(brElem *e);
  int Remove(brElem *e);
  // Two elements of one kind, each in its own slot of a table by id, exchange slots (the caller
  // then exchanges their ids); false, and nothing changed, when either is not held that way.
  bool ExchangeSlots(brElem *a, brElem *b);
  // Forgets every entry at once without reading an element: for a model taken down whole, whose
  // elements may already be destroyed.
  void Clear();
  // Adjusts the capacity for live + adding entries; with geo and other (16 ints each) also
  // collects the largest id per kind, and with flag clears the elements' temporary attributes.
  int Rehash(int flag, int *geo, int *other, int adding);

  static int KeyNum(int kind, int id, int m);
  static int Step(int home, int m);

  static void *operator new(std::size_t size);
  static void operator delete(void *p);
  static void FlushPool();

private:
  struct IdIndex;
  typedef std::uintptr_t Slot;
  static constexpr Slot kDeleted = ~Slot(0);
  static constexpr int kTagShift = 48;

  int IdSlots() const;
  int IdLive() const;
  int Probe(brElem *e, bool raw);
  void FetchAhead(int home) const;
  // The slot word of e, whose kind and id are given.
  Slot Word(brElem *e, int kind, int id);
  brElem *Elem(Slot s) const { return reinterpret_cast<brElem *>(s & m_addr); }
  Slot Tag(int kind, int id) const {
    return m_addr == ~Slot(0) ? 0
                              : static_cast<Slot>(((static_cast<unsigned>(kind) & 63u) << 10) |
                                                  (static_cast<unsigned>(id) & 1023u))
                                    << kTagShift;
  }

  int m_cap;
  Slot *m_slots;
  int m_live;
  int m_del;
  IdIndex *m_ids = nullptr;  // set in a table by id, which uses none of the slots
  Slot m_addr;  // the address bits of a slot word: all of them once tags are dropped
  // The largest id ever entered per kind (kinds folded onto 64 cells), never lowered: a lookup
  // above it, as replay makes when it checks that a new number is free, ends at once.
  int m_top[64];
  Slot m_inl[kInline];
};

#endif
