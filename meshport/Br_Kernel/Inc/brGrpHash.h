// brGrpHash: the membership sets of groups, layers and shells. A sorted set keeps ascending
// ids and searches by bisection; an ordered set keeps the order of addition and, from five
// members on, an id index beside the array.
#ifndef BR_GRP_HASH_H
#define BR_GRP_HASH_H

#include "brArray.h"
#include "brElem.h"
#include "brMemory.h"

class brGroup;
class brShell;
class brLayer;

// Header word: bits 0-22 the index size, bit 23 the sorted flag.
class brGrpHash : public brMemory {
public:
  explicit brGrpHash(brBool sorted);
  ~brGrpHash() override;
  brGrpHash(brGrpHash const &) = delete;
  brGrpHash &operator=(brGrpHash const &) = delete;

  brBool IsSorted() const { return TstBit(); }
  int IndexSize() const { return GetCnt(); }
  int GrpNum() const { return m_tab ? m_live : m_mem.Size(); }
  int ShlNum() const { return GrpNum(); }
  int LyrNum() const { return GrpNum(); }
  int ArraySize() const { return m_mem.Size(); }
  static int KeyNum(int id, int size) {
    return static_cast<int>((4u * static_cast<unsigned>(id)) % static_cast<unsigned>(size));
  }

  brTpElem *FirstElem(int *pos) const;
  brTpElem *EndElem(int *pos) const;
  brTpElem *NextElem(int from, int *pos) const;
  brTpElem *PrevElem(int from, int *pos) const;
  template <class T> T *First(int *pos) const { return static_cast<T *>(FirstElem(pos)); }
  template <class T> T *End(int *pos) const { return static_cast<T *>(EndElem(pos)); }
  template <class T> T *Next(int from, int *pos) const { return static_cast<T *>(NextElem(from, pos)); }
  template <class T> T *Prev(int from, int *pos) const { return static_cast<T *>(PrevElem(from, pos)); }

  brArray<brGroup *> AllGrp() const;
  brArray<brShell *> AllShl() const;
  brArray<brLayer *> AllLyr() const;

  brTpElem *FindID(int id, int *pos) const;
  int AddElem(brTpElem *elem, brTpElem *before);
  int RelElem(brTpElem *elem, brTpElem **next);
  int ReHash();

  static void *operator new(std::size_t size);
  static void operator delete(void *p);
  static void FlushPool();

private:
  template <class T> brArray<T *> All() const {
    brArray<T *> r(GrpNum());
    int k = 0;
    for (int i = 0; i < m_mem.Size() && k < r.Size(); i++)
      if (m_mem[i]) r[k++] = static_cast<T *>(m_mem[i]);
    return r;
  }
  void DropIndex();
  void Compact();
  int Build(int size);

  int *m_tab;
  int m_live;
  int m_del;
  brArray<brTpElem *> m_mem;
};

#endif
