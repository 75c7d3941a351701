// Filling the world's library cells from a geometry kernel object's factories.
#include <gtest/gtest.h>

#include "brLibCell.h"

namespace {

struct PtLib {
  int level;
};
struct CvLib {
  int level;
};
struct Cross {
  int level;
};

// Factories of a kernel object; each answers null for a level it lacks.
struct Kernel {
  PtLib pt[2] = {{0}, {1}};
  CvLib cv[2] = {{0}, {1}};
  Cross cr[2] = {{0}, {1}};
  bool crossLevel1 = true;
  bool crossLevel0 = true;
  bool cvLevel0 = true;
  PtLib *NewPtLib(int l) { return &pt[l]; }
  CvLib *NewCvLib(int l) { return (l == 0 && !cvLevel0) ? nullptr : &cv[l]; }
  Cross *NewCross(int l) { return (l == 1 ? crossLevel1 : crossLevel0) ? &cr[l] : nullptr; }
};

struct Cells {
  brLibCell<PtLib> pt;
  brLibCell<CvLib> cv;
  brLibCell<Cross> cr;
  int Fill(Kernel &k) {
    return brFillCells(brCellFill{pt, [&](int l) { return k.NewPtLib(l); }},
                       brCellFill{cv, [&](int l) { return k.NewCvLib(l); }},
                       brCellFill{cr, [&](int l) { return k.NewCross(l); }});
  }
};

TEST(LibCellTest, CompleteLevelOneIsUsed) {
  Kernel k;
  Cells c;
  EXPECT_EQ(c.Fill(k), 1);
  EXPECT_EQ(c.pt.InUse->level, 1);
  EXPECT_EQ(c.cr.InUse->level, 1);
  EXPECT_EQ(c.pt.Level0, &k.pt[0]);
}

// Each cell by itself: level 1 where the cell has one, else level 0; a cell with neither
// leaves the filling incomplete.
TEST(LibCellTest, EachCellTakesItsOwnHighestLevel) {
  struct Case {
    char const *name;
    bool crossLevel1, cvLevel0;
    int result, pt, cv, cr;
  } const cases[] = {
      {"crossing without level 1", false, true, 1, 1, 1, 0},
      {"curve without level 0", true, false, 1, 1, 1, 1},
      {"both gaps", false, false, 1, 1, 1, 0},
  };
  for (Case const &t : cases) {
    SCOPED_TRACE(t.name);
    Kernel k;
    k.crossLevel1 = t.crossLevel1;
    k.cvLevel0 = t.cvLevel0;
    Cells c;
    EXPECT_EQ(c.Fill(k), t.result);
    EXPECT_EQ(c.pt.InUse->level, t.pt);
    EXPECT_EQ(c.cv.InUse->level, t.cv);
    EXPECT_EQ(c.cr.InUse->level, t.cr);
    EXPECT_EQ(c.pt.Level0, &k.pt[0]);
    EXPECT_EQ(c.cr.Level1, t.crossLevel1 ? &k.cr[1] : nullptr);
  }
}

TEST(LibCellTest, ACellWithNeitherLevelLeavesTheFillingIncomplete) {
  Kernel k;
  k.crossLevel1 = false;
  k.crossLevel0 = false;
  Cells c;
  EXPECT_EQ(c.Fill(k), 0);
  EXPECT_EQ(c.cr.InUse, nullptr);
  EXPECT_EQ(c.pt.InUse, &k.pt[1]);
  EXPECT_EQ(c.cv.InUse, &k.cv[1]);
}

}  // namespace
