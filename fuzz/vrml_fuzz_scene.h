// Shared by the VRML fuzz targets: hands the input bytes to a partition as a scene file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

#include "SgPartition.h"

// Loads `data` into `partition` through an in-memory file; false when the file could not be made.
// `clean`, when given, tells whether the load went without a single diagnostic.
inline bool LoadFuzzScene(SgPartition& partition, const uint8_t* data, size_t size, bool* clean = nullptr)
{
    static int fd = [] {
        // The runtime reports every refused statement on stderr: into a scratch file, which keeps the
        // fuzzer's own output readable and shows whether a load said anything.
        if (std::FILE* sink = std::tmpfile())
            stderr = sink;
        return memfd_create("vrml_fuzz_scene", 0);
    }();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return false;
    if (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    std::rewind(stderr);
    partition.Load(path);
    std::fflush(stderr);
    if (clean)
        *clean = std::ftell(stderr) == 0;
    return true;
}
