// A tolerance set with its defaults made current for one test, as an open world would.
#ifndef GEOM_FIXTURE_H
#define GEOM_FIXTURE_H

#include <gtest/gtest.h>

#include "brEps.h"
#include "brVector.h"

class GeomTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = brCurEps;
    brCurEps = &eps;
  }
  void TearDown() override { brCurEps = saved; }

  brEps eps;

private:
  brEps *saved = nullptr;
};

#define EXPECT_VEC_NEAR(v, ex, ey, ez, tol) \
  do {                                      \
    brVector const vv_ = (v);               \
    EXPECT_NEAR(vv_.X(), (ex), (tol));      \
    EXPECT_NEAR(vv_.Y(), (ey), (tol));      \
    EXPECT_NEAR(vv_.Z(), (ez), (tol));      \
  } while (0)

#endif
