// apx_core_test
#include <gtest/gtest.h>

#include "op_fixture.h"
