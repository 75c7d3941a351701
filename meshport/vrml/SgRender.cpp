// The renderer's shared pieces: the base drawing of nodes without one, the texture-loader hook and
// the projection parameters.
#include <cstdio>

#include "SgNode.h"
#include "SgPartition.h"
#include "SgTraverse.h"
#include "SgViewpoint.h"

namespace {
int g_warningBudget = 5;
}

int SgNode::ExecTraverse(SgMatrix*)
{
    if (g_warningBudget > 0) {
        std::fprintf(stderr, "Warning!!  SgNode::ExecTraverse is called.\n");
        std::fprintf(stderr, "   Owner = %s\n", ClassName());
        --g_warningBudget;
    }
    return 0;
}

int SgPartition::Pick(int, int)
{
    return -1;
}
