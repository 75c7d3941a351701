/*
 * Checks the exception classes through a table that BR_ERROR_LEAVES expands, one row per leaf
 * class. Each row holds function pointers to template instances, so plain loops can throw, catch
 * and name classes of different types. Further tests cover copying and rethrowing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brError.h"

namespace {

struct Leaf {
  char const *name;
  char const *severity;
  bool (*throwAndCatch)(int which);  // which: 0 root, 1 fatal, 2 prog, 3 norm
  char const *(*nameOf)();
};

template <class E, class S> bool CaughtAs(int which) {
  try {
    throw E("brTest.cpp", 7);
  } catch (brErrFatal &) {
    return which == 1;
  } catch (brErrProg &) {
    return which == 2;
  } catch (brErrNorm &) {
    return which == 3;
  } catch (brError &) {
    return which == 0;
  }
}

template <class E> char const *NameOf() {
  E e("brTest.cpp", 7);
  // The call goes through the root type, so the leaf's name appears only if ErrName is virtual.
  brError &r = e;
  return r.ErrName();
}

#define LEAF_ROW(name, base) {#name, #base, &CaughtAs<name, base>, &NameOf<name>},
const Leaf kLeaves[] = {BR_ERROR_LEAVES(LEAF_ROW)};
#undef LEAF_ROW

// The results match the codes that CaughtAs takes; any other name counts as 3.
int SeverityIndex(char const *s) {
  if (!std::strcmp(s, "brErrFatal")) return 1;
  if (!std::strcmp(s, "brErrProg")) return 2;
  return 3;
}

TEST(BaseError, LeafTableHasEveryClassOnce) {
  int counts[4] = {0, 0, 0, 0};
  std::vector<std::string> seen;
  for (Leaf const &l : kLeaves) {
    ++counts[SeverityIndex(l.severity)];
    for (auto const &s : seen) EXPECT_NE(s, l.name);
    seen.push_back(l.name);
  }
  // The total is 2 + 5 + 66, so a new leaf class needs two of these numbers changed.
  EXPECT_EQ(seen.size(), 73u);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(counts[2], 5);
  EXPECT_EQ(counts[3], 66);
}

TEST(BaseError, EveryLeafNamesItselfAndIsCaughtByItsSeverityOnly) {
  for (Leaf const &l : kLeaves) {
    SCOPED_TRACE(l.name);
    EXPECT_STREQ(l.nameOf(), l.name);
    int sev = SeverityIndex(l.severity);
    for (int which = 0; which < 4; ++which) EXPECT_EQ(l.throwAndCatch(which), which == sev);
  }
}

TEST(BaseError, RootAndSeverityClassesHaveNoName) {
  EXPECT_EQ(brError("a", 1).ErrName(), nullptr);
  EXPECT_EQ(brErrFatal("a", 1).ErrName(), nullptr);
  EXPECT_EQ(brErrProg("a", 1).ErrName(), nullptr);
  EXPECT_EQ(brErrNorm("a", 1).ErrName(), nullptr);
  EXPECT_EQ(brErrWarn("a", 1).ErrName(), nullptr);
}

TEST(BaseError, CopyKeepsFileLineAndElementId) {
  static char const kFile[] = "brEps.cpp";
  brErrInvEps e(kFile, 187);
  e.SetElID(42);
  brErrInvEps c(e);
  // This compares pointers, not text: the copy must carry the same file pointer.
  EXPECT_EQ(c.File(), kFile);
  EXPECT_EQ(c.Line(), 187);
  EXPECT_EQ(c.ElID(), 42);
  brErrInvEps d("x", 1);
  d = e;
  EXPECT_EQ(d.File(), kFile);
  EXPECT_EQ(d.Line(), 187);
  EXPECT_EQ(d.ElID(), 42);
}

TEST(BaseError, RethrowFromCleanUpDeliversTheSameLeaf) {
  static char const kFile[] = "brStr.cpp";
  try {
    try {
      throw brErrInvFormat(kFile, 325);
    } catch (brError &) {
      // A bare throw passes on the original object; throwing the caught reference by value would
      // slice it to brError.
      throw;
    }
  } catch (brError &e) {
    EXPECT_STREQ(e.ErrName(), "brErrInvFormat");
    EXPECT_NE(dynamic_cast<brErrInvFormat *>(&e), nullptr);
    EXPECT_EQ(e.File(), kFile);
    EXPECT_EQ(e.Line(), 325);
  }
}

}  // namespace
