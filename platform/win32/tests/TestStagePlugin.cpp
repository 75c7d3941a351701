// A scene-box plug-in in miniature: a version block naming its class and the factory export.
#include "windows.h"

KAX_VERSION_BLOCK({"ClassName", "TestStage"}, {"BoxCategory", "LegacyScene"}, {"Comment", "for the loader tests"});

namespace {
int gCreated = 0;
}

// The factory hands back what it was given so the caller can see the call arrived.
extern "C" __attribute__((visibility("default"))) void* CreateInstanceOfTestStage(void* kernel)
{
    ++gCreated;
    return kernel;
}

extern "C" __attribute__((visibility("default"))) int TestStageCreatedCount()
{
    return gCreated;
}
