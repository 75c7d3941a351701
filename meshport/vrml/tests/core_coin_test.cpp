// Second reader: the fixtures this runtime accepts are VRML 97 for Coin3D as well, and the ones it
// refuses are refused by Coin3D too.
#include <string>

#include "coin_test_util.h"

using namespace coin_test;

namespace {
std::string Fixture(const char* name)
{
    return std::string(VRML_TEST_DATA) + "/" + name;
}
}

TEST(CoreSecondReader, AcceptedAndRefusedAgree)
{
    InitQuietly();
    const char* accepted[] = {"core_group_box.wrl", "core_def_use.wrl", "core_routes.wrl", "core_values.wrl",
                              "core_all_nodes.wrl"};
    for (const char* name : accepted) {
        EXPECT_TRUE(WeAccept(Fixture(name))) << name;
        EXPECT_TRUE(CoinReads(Fixture(name))) << name;
    }
    const char* refused[] = {"core_bad_member.wrl", "core_bad_use.wrl", "core_bad_unclosed.wrl"};
    for (const char* name : refused) {
        EXPECT_FALSE(WeAccept(Fixture(name))) << name;
        EXPECT_FALSE(CoinReads(Fixture(name))) << name;
    }
}
