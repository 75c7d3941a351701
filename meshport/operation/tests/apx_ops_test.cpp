// apx_ops_test
#include <gtest/gtest.h>

#include "op_fixture.h"
