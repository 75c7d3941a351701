// Feeds arbitrary bytes to the VRML text reader and scene partition as a file.
#include "SgNode.h"
#include "vrml_fuzz_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SgPartition partition;
    if (!LoadFuzzScene(partition, data, size))
        return 0;
    for (int i = 0; i < partition.NumRootNodes(); ++i)
        (void)partition.RootNode(i)->ClassName();
    return 0;
}
