// Fuzzes the version-block reader: an ELF image in, its ".verinfo" block and strings out.
#include "win32VersionInfo.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kaxw32::MemorySource image(data, size);
    std::string block;
    if (kaxw32::readVersionBlock(image, block)) {
        const void* value = nullptr;
        unsigned length = 0;
        for (const char* key : {"\\StringFileInfo\\041104B0\\ClassName", "\\StringFileInfo\\041104B0\\BoxCategory",
                                "\\VarFileInfo\\Translation", "\\"}) {
            if (kaxw32::queryVersionValue(block.data(), block.size(), key, &value, &length) &&
                key[1] == 'S' && strlen(static_cast<const char*>(value)) + 1 != length)
                __builtin_trap();
        }
    }
    // The block checker on raw bytes as well.
    kaxw32::versionBlockLength(reinterpret_cast<const char*>(data), size);
    return 0;
}
