// Helpers of the runtime tests: the canonical scene text of vrml_tree_text.h and the node test helpers.
#pragma once

#include "nodes_test_util.h"
#include "vrml_tree_text.h"

namespace runtime_test {
using nodes_test::StringStream;
using vrml_tree::Describe;
using vrml_tree::WriteText;
}  // namespace runtime_test
