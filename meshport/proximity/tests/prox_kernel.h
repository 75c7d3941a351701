// A started kernel and an empty model for the proximity tests that measure faces: faces are
// tessellated inside their boundaries only with the kernel's libraries installed.
#ifndef PROX_KERNEL_H
#define PROX_KERNEL_H

#include <gtest/gtest.h>

#include "brBasic.h"
#include "brKernelObj.h"
#include "brWorld.h"

class ProxKernelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    world = brCurWorld;
    model = world->BasicCell.InUse->NewMdl(0);
  }
  void TearDown() override {
    brWorld::Cleanup(world);
    brWorld::Close();
  }
  brWorld *world = nullptr;
  brModel *model = nullptr;
};

#endif
