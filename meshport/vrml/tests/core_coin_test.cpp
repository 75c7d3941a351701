// Second reader: the fixtures this runtime accepts are VRML 97 for Coin3D as well, and the ones it
// refuses are refused by Coin3D too.
#include <gtest/gtest.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoSeparator.h>

#include <string>

#include "SgPartition.h"

namespace {
void Quiet(const SoError*, void*) {}

std::string Fixture(const char* name)
{
    return std::string(VRML_TEST_DATA) + "/" + name;
}

bool CoinReads(const std::string& path)
{
    SoInput in;
    if (!in.openFile(path.c_str()))
        return false;
    SoSeparator* root = SoDB::readAll(&in);
    if (!root)
        return false;
    root->ref();
    root->unref();
    return true;
}

// Our verdict: the file loads and no statement of it was refused.
bool WeAccept(const std::string& path)
{
    SgPartition p;
    testing::internal::CaptureStderr();
    int status = p.Load(path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    return status == 0 && err.empty() && p.NumRootNodes() > 0;
}
}

TEST(CoreSecondReader, AcceptedAndRefusedAgree)
{
    SoDB::init();
    // Coin reports its read errors itself; the verdict is what counts here.
    SoReadError::setHandlerCallback(Quiet, nullptr);
    SoDebugError::setHandlerCallback(Quiet, nullptr);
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
