// apx_support_test
#include <gtest/gtest.h>

#include "op_fixture.h"
