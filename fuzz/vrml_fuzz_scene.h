// Shared by the VRML fuzz targets: hands the input bytes to a partition as a scene file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include "SgPartition.h"

namespace vrml_fuzz {
// Bytes the runtime wrote to stderr since the last load began.
inline size_t& MessageBytes()
{
    static size_t bytes = 0;
    return bytes;
}

inline ssize_t CountMessage(void*, const char*, size_t n)
{
    MessageBytes() += n;
    return static_cast<ssize_t>(n);
}
} // namespace vrml_fuzz

// Loads `data` into `partition` through an in-memory file; false when the file could not be made.
// `clean`, when given, tells whether the load went without a single diagnostic, printed or kept
// (a bracket or string the file leaves open is kept in the partition's load error).
inline bool LoadFuzzScene(SgPartition& partition, const uint8_t* data, size_t size, bool* clean = nullptr)
{
    static int fd = [] {
        // The runtime reports every refused statement on stderr: only counted, which keeps the
        // fuzzer's own output readable and shows whether a load said anything. The count has no
        // descriptor, so a scene cannot name it and read the messages back as a scene.
        cookie_io_functions_t counter = {nullptr, vrml_fuzz::CountMessage, nullptr, nullptr};
        if (std::FILE* sink = fopencookie(nullptr, "w", counter))
            stderr = sink;
        return memfd_create("vrml_fuzz_scene", 0);
    }();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return false;
    if (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    std::fflush(stderr);
    vrml_fuzz::MessageBytes() = 0;
    partition.Load(path);
    std::fflush(stderr);
    if (clean)
        *clean = vrml_fuzz::MessageBytes() == 0 && !*partition.LoadError();
    return true;
}
