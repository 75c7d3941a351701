// A type library file of its own: the type data a registration finds beside a module file that
// carries none (the module's name with the extension ".tlb").
#include "kaxComRegister.h"

namespace {

const kaxcom::TypeLibrary& fileTypeLibrary()
{
    static const kaxcom::TypeLibrary lib{
        {0x2B7E4C90, 0x51D3, 0x4A8F, {0x86, 0x1C, 0x3E, 0x95, 0x0D, 0x47, 0xA2, 0x6B}},
        2,
        5,
        "LulopaneFileLib",
        "",
        "Lulopane type library file",
        {{{0x2B7E4C91, 0x51D3, 0x4A8F, {0x86, 0x1C, 0x3E, 0x95, 0x0D, 0x47, 0xA2, 0x6B}}, "_DFileLib", "", {}}},
        {},
    };
    return lib;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const kaxcom::TypeLibrary* KaxTypeLibraryData()
{
    return &fileTypeLibrary();
}
