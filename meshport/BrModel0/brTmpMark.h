// Transient marks on elements: temporary integer attributes under a name that the world makes
// unique for each walk. A mark is empty or holds one integer.
#ifndef BR_TMP_MARK_H
#define BR_TMP_MARK_H

#include <cstdio>
#include <cstring>

#include "brAtValue.h"
#include "brElem.h"
#include "brWorld.h"

struct brTmpTag {
  char name[16];
};

inline brTmpTag brNewTmpTag(char const *prefix) {
  brTmpTag t{};
  if (brCurWorld) {
    brCurWorld->MakeTmpName(prefix, t.name);
  } else {
    static int serial = 0;
    std::snprintf(t.name, sizeof t.name, "%c%c%6X", prefix[0], prefix[1], (serial++) & 0xFFFFFF);
    for (int i = 2; i < 8; i++)
      if (t.name[i] == ' ') t.name[i] = '+';
  }
  return t;
}

// -1 no mark, 0 an empty mark, 1 a mark with a value (through *value).
inline int brFindMark(brElem const *e, brTmpTag const &t, int *value = nullptr) {
  brPtr<brAtData> a = e->FindAttr(t.name);
  if (!a) return -1;
  if (a->AtSize() < 1) return 0;
  if (value) *value = *static_cast<int const *>(a->AtData());
  return 1;
}

inline void brSetMark(brElem *e, brTmpTag const &t, bool withValue, int value = 0) {
  brAtInt *a = new brAtInt(t.name);
  brPtr<brAtData> keep(a);
  if (withValue) a->SetData(&value, 1);
  e->SetAttr(keep, 3);
}

// The removed mark's kind as brFindMark tells it.
inline int brDelMark(brElem *e, brTmpTag const &t, int *value = nullptr) {
  brPtr<brAtData> a = e->DelAttr(t.name, 3);
  if (!a) return -1;
  if (a->AtSize() < 1) return 0;
  if (value) *value = *static_cast<int const *>(a->AtData());
  return 1;
}

#endif
