// Feeds arbitrary bytes to the VRML text reader and scene partition as a file.
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

#include "SgNode.h"
#include "SgPartition.h"

namespace {
int SceneFile()
{
    static int fd = memfd_create("vrml_reader_fuzz", 0);
    return fd;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        // The runtime reports every refused statement on stderr; keep the fuzzer's own output readable.
        std::FILE* sink = std::fopen("/dev/null", "w");
        if (sink)
            stderr = sink;
        return true;
    }();
    (void)quiet;
    int fd = SceneFile();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return 0;
    if (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    SgPartition partition;
    partition.Load(path);
    for (int i = 0; i < partition.NumRootNodes(); ++i)
        (void)partition.RootNode(i)->ClassName();
    return 0;
}
