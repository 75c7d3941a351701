// Second reader: the node fixtures this runtime accepts are VRML 97 for Coin3D as well, and the ones it
// refuses are refused by Coin3D too.
#include <string>

#include "coin_test_util.h"

using namespace coin_test;

namespace {
std::string Path(const char* name)
{
    return std::string(VRML_NODES_DATA) + "/" + name;
}
}

TEST(NodesSecondReader, AcceptedAndRefusedAgree)
{
    InitQuietly();
    for (const char* name : {"nodes_animation.wrl", "nodes_world.wrl", "nodes_geometry.wrl", "nodes_sensors.wrl",
                             "nodes_def_self.wrl"}) {
        EXPECT_TRUE(WeAccept(Path(name))) << name;
        EXPECT_TRUE(CoinReads(Path(name))) << name;
    }
    // (A ROUTE to a node that was never defined is refused here; Coin3D lets it pass with a warning, so
    // nodes_bad_route.wrl is not part of this comparison.)
    for (const char* name : {"nodes_bad_field.wrl", "nodes_bad_node.wrl"}) {
        EXPECT_FALSE(WeAccept(Path(name))) << name;
        EXPECT_FALSE(CoinReads(Path(name))) << name;
    }
}
