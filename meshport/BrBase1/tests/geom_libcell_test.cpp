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
  bool cvLevel0 = true;
  PtLib *NewPtLib(int l) { return &pt[l]; }
  CvLib *NewCvLib(int l) { return (l == 0 && !cvLevel0) ? nullptr : &cv[l]; }
  Cross *NewCross(int l) { return (l == 1 && !crossLevel1) ? nullptr : &cr[l]; }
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

TEST(LibCellTest, LevelIsChosenAsAWhole) {
  Kernel k;
  k.crossLevel1 = false;
  Cells c;
  EXPECT_EQ(c.Fill(k), 1);
  EXPECT_EQ(c.pt.InUse, &k.pt[0]);
  EXPECT_EQ(c.cv.InUse, &k.cv[0]);
  EXPECT_EQ(c.cr.InUse, &k.cr[0]);
  EXPECT_EQ(c.cr.Level1, nullptr);
}

TEST(LibCellTest, NoCompleteLevelKeepsTheCurrentOnes) {
  Kernel k;
  k.crossLevel1 = false;
  k.cvLevel0 = false;
  Cells c;
  EXPECT_EQ(c.Fill(k), 0);
  EXPECT_EQ(c.pt.InUse, nullptr);
  EXPECT_EQ(c.pt.Level1, &k.pt[1]);
}

}  // namespace
