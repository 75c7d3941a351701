// A world with one current model and its property library, for each test.
#ifndef PROP_TEST_ENV_H
#define PROP_TEST_ENV_H

#include "../../BrModel0/tests/model_test_env.h"
#include "brPropOp.h"

class PropLibTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    world->SetCurMdl(model);
    op = brPropOp::Cur();
    ASSERT_NE(op, nullptr);
  }

  brPropOp *op = nullptr;
};

#endif
