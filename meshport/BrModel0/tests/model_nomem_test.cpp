// What the kernel does when the heap refuses: the allocations that ask for storage without an
// exception are made to fail on demand here.
#include <cstdlib>
#include <new>

#include "brError.h"
#include "model_test_env.h"

namespace {

// Failures armed: the next this many nothrow allocations answer null.
int gFailNext = 0;

void *Refusing(std::size_t n) noexcept {
  if (gFailNext > 0) {
    --gFailNext;
    return nullptr;
  }
  try {
    return ::operator new(n);
  } catch (std::bad_alloc const &) {
    return nullptr;
  }
}

}  // namespace

void *operator new(std::size_t n, std::nothrow_t const &) noexcept { return Refusing(n); }
void *operator new[](std::size_t n, std::nothrow_t const &) noexcept { return Refusing(n); }

// A world that cannot get its tolerance set is not made: the call answers -1 and the current
// world stays what it was.
TEST(NoMemory, OpenOfANewWorldAnswersMinusOneAndChangesNothing) {
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  brWorld *before = brCurWorld;
  brEps *eps = brCurEps;
  gFailNext = 1;
  EXPECT_EQ(brWorld::Open(nullptr), -1);
  EXPECT_EQ(gFailNext, 0);
  EXPECT_EQ(brCurWorld, before);
  EXPECT_EQ(brCurEps, eps);
  brWorld::Close();
  EXPECT_EQ(brCurWorld, nullptr);
  gFailNext = 1;
  EXPECT_EQ(brWorld::Open(nullptr), -1);
  EXPECT_EQ(brCurWorld, nullptr);
  EXPECT_EQ(brCurStr, nullptr);
  gFailNext = 0;
}

class NoMemoryTest : public ModelTest {};

// A path of more than one group needs storage of its own; without it the walk throws
// brErrNoMemory from the array, and the next walk is whole.
TEST_F(NoMemoryTest, PathBuildingThrowsAndLeavesTheGroupsSound) {
  brGroup *r = new brGroup(model), *p = new brGroup(model), *g = new brGroup(model);
  for (brGroup *x : {r, p, g}) brTpBuild::Register(model, x);
  brTpBuild::AddGrp(r, p);
  brTpBuild::AddGrp(p, g);
  brGrpPath path;
  gFailNext = 1;
  try {
    g->TopGrpPath(path, nullptr, nullptr, 0);
    ADD_FAILURE() << "no throw";
  } catch (brErrNoMemory const &e) {
    EXPECT_STREQ(e.File(), "..\\BrBase0\\brArray.h");
    EXPECT_EQ(e.Line(), 152);
  }
  gFailNext = 0;
  brGrpPath again = g->TopGrpPath(path, nullptr, nullptr, 0);
  ASSERT_EQ(again.Size(), 3);
  EXPECT_EQ(again[0], r);
  EXPECT_EQ(again[2], g);
  EXPECT_EQ(model->Check(), 0);
}
