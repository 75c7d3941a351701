// One open world with one model for each test, closed again afterwards.
#ifndef MODEL_TEST_ENV_H
#define MODEL_TEST_ENV_H

#include <gtest/gtest.h>

#include "brTopo.h"
#include "brWorld.h"

// Opens a world and makes one model in it before each test, then cleans up and closes it.
class ModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed open returns here: both pointers stay null and the test body is skipped.
    ASSERT_EQ(brWorld::Open(nullptr), 0);
    world = brCurWorld;
    model = brTpBuild::NewModel(world);
  }
  void TearDown() override {
    brWorld::Cleanup(world);
    brWorld::Close();
  }

  brWorld *world = nullptr;
  brModel *model = nullptr;
};

// Evaluates v once; a tol of 0 demands equal coordinates.
#define EXPECT_VEC_NEAR(v, ex, ey, ez, tol) \
  do {                                      \
    brVector const vv_ = (v);               \
    EXPECT_NEAR(vv_.X(), (ex), (tol));      \
    EXPECT_NEAR(vv_.Y(), (ey), (tol));      \
    EXPECT_NEAR(vv_.Z(), (ez), (tol));      \
  } while (0)

#endif
