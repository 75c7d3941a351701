// The box-name map text read from the install folder: any bytes end in a map, never a hang.
#include <cstddef>
#include <cstdint>

#include "kaxClassManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kaxClassManager manager;
    manager.parse_boxname_map(reinterpret_cast<char const *>(data), static_cast<unsigned long>(size));
    auto const &map = manager.RefBoxNameMap();
    if (map.GetLength() > 0)
        manager.val_to_key(map.ValueAt(0));
    return 0;
}
