// Second reader: the node fixtures this runtime accepts are VRML 97 for Coin3D as well, and the ones it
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

std::string Path(const char* name)
{
    return std::string(VRML_NODES_DATA) + "/" + name;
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

// Our verdict: the file loads, has nodes, and nothing in it was refused.
bool WeAccept(const std::string& path)
{
    SgPartition p;
    testing::internal::CaptureStderr();
    int status = p.Load(path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    return status == 0 && err.empty() && p.NumRootNodes() > 0;
}
}

TEST(NodesSecondReader, AcceptedAndRefusedAgree)
{
    SoDB::init();
    SoReadError::setHandlerCallback(Quiet, nullptr);
    SoDebugError::setHandlerCallback(Quiet, nullptr);
    for (const char* name : {"nodes_animation.wrl", "nodes_world.wrl", "nodes_geometry.wrl", "nodes_sensors.wrl"}) {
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
