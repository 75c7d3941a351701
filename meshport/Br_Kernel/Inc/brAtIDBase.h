// brAtIDBase: a model's hash table of element keys by user identifier text.
// Texts that differ only by a numbering suffix (" %<digits>") have the same name.
#ifndef BR_AT_ID_BASE_H
#define BR_AT_ID_BASE_H

#include <string>

#include "brArray.h"
#include "brAtValue.h"

class brModel;

// Table layout of the value: slot 0 zero, slot 1 live entries, slot 2 deleted
// entries, slots 3 to n-1 entries (0 empty, -1 deleted, else an element key:
// element type in bits 24-31, id in bits 0-23).
//
// The table is the attribute's own integer array; UserID reads each element's "_@UserID" text
// from the model, and a subclass may supply the texts from elsewhere.
class brAtIDBase : public brAtInt {
public:
  explicit brAtIDBase(char const *name);
  ~brAtIDBase() override;

  brAtClass AtClass() const override { return -1; }
  brAtData *Instance() const override { return new brAtIDBase(AtName()); }

  // Identifier text of the element with that key, or null.
  virtual char const *UserID(brModel *model, int key) const;
  // A new numbered variant of t for the element k when its name clashes (heap
  // text the caller releases with std::free), or null.
  virtual char *UniqueName(brModel *model, int key, char const *t, int next) const;

  // A naming pass over the table: while one is open, UniqueName keeps what it learns of the names
  // from one call to the next, on the caller's word that the texts change only by taking the
  // names it hands out (each at once, or all after the last answer), as the group operation names
  // a model's elements. Outside a pass each answer is made from the texts as they are.
  class NamingPass {
  public:
    explicit NamingPass(brAtIDBase const &table);
    ~NamingPass();
    NamingPass(NamingPass const &) = delete;
    NamingPass &operator=(NamingPass const &) = delete;

  private:
    brAtIDBase const &m_table;
  };

  int HashNum(char const *t, int n = 0) const;
  static int BaseEnd(char const *t);
  static int BaseCmp(char const *a, char const *b);

  int Find(brModel *model, char const *t, int *cursor, int type) const;
  int Add(brModel *model, int key);
  int Remove(brModel *model, int key);
  int Resize(brModel *model);

  char const *Name() const { return AtName(); }
  brArray<int> const &Table() const { return m_val; }

private:
  // What UniqueName has learnt of the names in the table, kept between its calls while a naming
  // pass is open, so that naming every element of a model reads each name a bounded number of
  // times. It holds while the texts of the elements change only by taking the names UniqueName
  // hands out; Add, Remove and Resize drop it, so does the end of the pass, a copy starts
  // without it.
  struct NameCache;
  class NameCacheHold {
  public:
    NameCacheHold() = default;
    NameCacheHold(NameCacheHold const &) {}
    NameCacheHold &operator=(NameCacheHold const &) {
      Reset();
      return *this;
    }
    ~NameCacheHold() { Reset(); }
    void Reset();
    NameCache *p = nullptr;
    // Naming passes open on the table.
    int passes = 0;
  };
  mutable NameCacheHold m_names;

  NameCache *Names(brModel *model) const;
  char *NewName(char const *t, long num) const;
  static std::string GroupOf(int type, char const *t);
};

#endif
