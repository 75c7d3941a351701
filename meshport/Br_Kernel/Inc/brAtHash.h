// brAtHash: the attribute table of one element (or the world's prototype registry): open
// addressing by name with linear probing, deleted marks, a load between 1/6 and 2/3, and
// seven slots inside the object.
#ifndef BR_AT_HASH_H
#define BR_AT_HASH_H

#include "brArray.h"
#include "brAtData.h"
#include "brMemory.h"
#include "brPtr.h"

// Header word: bits 0-22 the capacity, bit 23 the temporary mark, bits 24-31 the pool slot.
class brAtHash : public brMemory {
public:
  brAtHash();
  ~brAtHash() override;
  brAtHash(brAtHash const &) = delete;
  brAtHash &operator=(brAtHash const &) = delete;

  int AtNum() const { return m_live; }
  int Capacity() const { return GetCnt(); }
  int Deleted() const { return m_del; }
  brBool HasTemp() const { return TstBit(); }
  void SetTemp() { SetBit(); }
  void ClrTemp() { ClrBit(); }

  brPtr<brAtData> FindAttr(char const *name) const;
  brPtr<brAtData> SetAttr(brPtr<brAtData> attr);
  brPtr<brAtData> DelAttr(char const *name);
  brArray<brPtr<brAtData>> AllAttr() const;
  // Slot of the attribute of that name, -1 when absent (for tests of the layout).
  int SlotOf(char const *name) const;

  static int KeyNum(char const *name, int m);

  static void *operator new(std::size_t size);
  static void operator delete(void *p);
  static void FlushPool();

private:
  int Rehash();
  brAtData *Slot(int i) const { return m_slots[i]; }
  // One bit of 32 per name, from its first and third bytes (the same for every name that
  // compares equal); the table's signature holds the bits of the names it holds, so a name
  // whose bit is clear is absent without hashing it or probing.
  static unsigned SigBit(char const *name) {
    return 1u << ((static_cast<unsigned char>(name[0]) * 7u + static_cast<unsigned char>(name[2])) & 31u);
  }
  // A full table (which only a damaged one is) still probes, and reports its overflow.
  bool MayHold(char const *name) const {
    return !name[0] || (m_sig & SigBit(name)) || m_live + m_del >= Capacity();
  }
  void Sign(char const *name) { m_sig |= name[0] ? SigBit(name) : ~0u; }

  unsigned m_sig;  // first: it fills the room the header word leaves before the slot pointer
  brPtr<brAtData> *m_slots;
  int m_live;
  int m_del;
  brPtr<brAtData> m_inl[7];
};

#endif
