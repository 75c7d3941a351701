// Registration of a module file that carries no type data: the type library is found in the file
// beside it with the extension ".tlb" (built next to this program as lulopane_typelib_tests.tlb).
#include "LulopaneApp.h"
#include "kaxOle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default value of a key below HKEY_CLASSES_ROOT, or "(none)" when the key is missing.
std::string valueOf(const std::string& path)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "(none)";
    char data[1024];
    DWORD size = sizeof data, type = 0;
    std::string out;
    if (RegQueryValueExA(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS)
        out.assign(data, size);
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    RegCloseKey(k);
    return out;
}

TEST(TypeLibraryFile, RegistrationLoadsTheTypeLibraryFromTheTlbBesideTheModule)
{
    const std::string lib = "TypeLib\\{2B7E4C90-51D3-4A8F-861C-3E950D47A26B}\\2.5";
    const std::string itf = "Interface\\{2B7E4C91-51D3-4A8F-861C-3E950D47A26B}";
    ASSERT_EQ(valueOf(lib), "(none)");

    ASSERT_EQ(DllRegisterServer(), S_OK);
    // The file's own library, registered for the module file, beside the module's built-in keys.
    EXPECT_EQ(valueOf(lib), "Lulopane type library file");
    const std::string module = valueOf(lib + "\\0\\linux64");
    EXPECT_NE(module.find("lulopane_typelib_tests"), std::string::npos) << module;
    EXPECT_EQ(module.find(".tlb"), std::string::npos) << module;
    EXPECT_EQ(valueOf(itf), "_DFileLib");
    EXPECT_EQ(valueOf(itf + "\\TypeLib"), "{2B7E4C90-51D3-4A8F-861C-3E950D47A26B}");

    // Unregistration finds the same file and takes its keys away.
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(valueOf(lib), "(none)");
}

} // namespace
