// The Win32 kernel's first initialisation: install folder, PATH, box classes and default font
// from the registry, and boxes made by class name through the plug-in libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kaxClassManager.h"
#include "kaxSimpleBox.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWin32EventGenerator.h"
#include "windows.h"

namespace {

void SetValue(char const *key, char const *name, char const *text)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<BYTE const *>(text),
                             static_cast<DWORD>(strlen(text) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

// A value of another type than REG_SZ holding the text's bytes (without terminator).
void SetTyped(char const *key, char const *name, DWORD type, char const *text)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, reinterpret_cast<BYTE const *>(text), static_cast<DWORD>(strlen(text))),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

void DeleteValue(char const *key, char const *name)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
        RegDeleteValueA(h, name);
        RegCloseKey(h);
    }
}

char const kKey[] = "SOFTWARE\\Orvel\\Stellarix+2.5";
char const kFont[] = "SOFTWARE\\Orvel\\Stellarix+2.5\\Font";

} // namespace

// One test: the catalogue is process-wide and, once initialised, stays so.
TEST(Win32KernelInit, ReadsTheRegistryAndBindsThePlugIns)
{
    kaxWin32CoreKernel kernel;
    EXPECT_NE(dynamic_cast<kaxWin32EventGenerator *>(kernel.RefEventGenerator()), nullptr);

    // Without the install folder nothing is catalogued and only plain boxes are made.
    DeleteValue(kKey, "INSTALLDIR");
    EXPECT_FALSE(kernel.Initialize());
    EXPECT_FALSE(kaxCoreKernel::RefClassManager().IsInitialized());
    kaxSimpleBox *plain = kernel.CreateBoxInstance(StrPtr("TestSphereBox"));
    EXPECT_EQ(plain->GetBoxName(), StrPtr(""));
    plain->Destroy();

    // The longest install folder holds 259 characters (260 bytes with its terminator): it is
    // taken and added to PATH (the scan of its missing plug-in folder then fails); one more
    // character and it is refused, PATH untouched.
    for (size_t length : {260u, 259u}) {
        std::string folder = "/no-such-install-" + std::to_string(length) + "/";
        folder.append(length - folder.size(), 'd');
        ASSERT_EQ(folder.size(), length);
        SetValue(kKey, "INSTALLDIR", folder.c_str());
        EXPECT_FALSE(kernel.Initialize()) << length;
        EXPECT_FALSE(kaxCoreKernel::RefClassManager().IsInitialized()) << length;
        std::string const path = std::getenv("PATH");
        EXPECT_EQ(path.find(folder + "/Lib") != std::string::npos, length == 259u) << length;
    }

    // The install folder's box-name map names "cube" for TestCubeBox.
    SetValue(kKey, "INSTALLDIR", KERNEL_TEST_INSTALL);
    SetValue(kFont, "Name", "Gulim");
    SetValue(kFont, "Property", "14,0,1,0");
    SetValue(kFont, "Color", "0.5,0.25,1,1");
    kernel.SetRoot(new kaxSimpleBox(&kernel));
    EXPECT_TRUE(kernel.Initialize());
    EXPECT_EQ(kernel.RefRoot(), nullptr); // the base initialisation destroyed the old root
    ASSERT_TRUE(kaxCoreKernel::RefClassManager().IsInitialized());
    EXPECT_EQ(kaxCoreKernel::RefClassManager().GetClassCount(), 4u);
    EXPECT_EQ(kaxCoreKernel::RefClassManager().val_to_key(StrPtr("TestCubeBox")), StrPtr("cube"));
    std::string const path = std::getenv("PATH");
    EXPECT_NE(path.find(KERNEL_TEST_INSTALL "/Lib"), std::string::npos);

    EXPECT_EQ(kernel.GetDefaultFontName(), StrPtr("Gulim"));
    EXPECT_EQ(kernel.GetDefaultFontSize(), 14.0f);
    EXPECT_TRUE(kernel.GetDefaultBold());
    EXPECT_FALSE(kernel.GetDefaultItalic());
    EXPECT_EQ(kernel.RefDefaultFontColor().GetR(), 0.5f);
    EXPECT_EQ(kernel.RefDefaultFontColor().GetG(), 0.25f);

    kaxSimpleBox *other = kernel.CreateBoxInstance(StrPtr("testspherebox"));
    EXPECT_EQ(other->GetBoxName(), StrPtr("")); // found, but the export is spelt otherwise
    other->Destroy();
    kaxSimpleBox *sphere = kernel.CreateBoxInstance(StrPtr("TestSphereBox"));
    EXPECT_EQ(sphere->GetBoxName(), StrPtr("TestSphereBox"));
    EXPECT_EQ(sphere->RefKernel(), &kernel);
    sphere->Destroy();

    // The plug-in's own string table and bitmap, through the windowing layer: a string is read
    // into 256 bytes (255 characters and the terminator); an id the library does not hold, the
    // built-in class and an unknown class give nothing and leave the text as it was.
    kaxClassManager &classes = kaxCoreKernel::RefClassManager();
    std::string digits;
    for (int i = 0; i < 255; ++i)
        digits += static_cast<char>('0' + i % 10);
    struct StringCase {
        char const *className;
        unsigned id;
        bool found;
        std::string text;
    } const strings[] = {
        {"TestSphereBox", 7, true, "hello from the library"},
        {"testspherebox", 7, true, "hello from the library"},
        {"TestSphereBox", 8, true, digits},
        {"TestSphereBox", 9, false, "before"},
        {"SimpleBox", 7, false, "before"},
        {"NoSuchBox", 7, false, "before"},
    };
    for (StringCase const &c : strings) {
        StrPtr text("before");
        EXPECT_EQ(classes.GetSTRResource(StrPtr(c.className), text, c.id), c.found) << c.className << " " << c.id;
        EXPECT_EQ(std::string(text.data()), c.text) << c.className << " " << c.id;
    }
    HBITMAP const bitmap = classes.GetBMPResource(StrPtr("TestSphereBox"), 3);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 2);
    EXPECT_EQ(dib.dsBm.bmHeight, 1);
    ASSERT_NE(dib.dsBm.bmBits, nullptr);
    EXPECT_EQ(static_cast<DWORD const *>(dib.dsBm.bmBits)[0], 0x00FF8000u);
    EXPECT_EQ(static_cast<DWORD const *>(dib.dsBm.bmBits)[1], 0x000000FFu);
    DeleteObject(bitmap);
    EXPECT_EQ(classes.GetBMPResource(StrPtr("TestSphereBox"), 4), nullptr);
    EXPECT_EQ(classes.GetBMPResource(StrPtr("SimpleBox"), 3), nullptr);
    EXPECT_EQ(classes.GetBMPResource(StrPtr("NoSuchBox"), 3), nullptr);

    // A font property that is not four numbers ends the start at once: the name before it is
    // taken, the colour after it is not read, and the root stays.
    SetValue(kFont, "Name", "Dotum");
    SetValue(kFont, "Color", "0,1,0,1");
    kaxSimpleBox *root = new kaxSimpleBox(&kernel);
    kernel.SetRoot(root);
    for (char const *bad : {"big", "12,0,0", ""}) {
        SetValue(kFont, "Property", bad);
        EXPECT_FALSE(kernel.Initialize()) << bad;
        EXPECT_EQ(kernel.GetDefaultFontName(), StrPtr("Dotum"));
        EXPECT_EQ(kernel.RefDefaultFontColor().GetR(), 0.5f) << bad;
        EXPECT_EQ(kernel.RefRoot(), root) << bad;
    }
    kernel.SetRoot(nullptr);
    root->Destroy();

    // The font values are read as text whatever their type: a property of another type that
    // does not give four numbers still stops the start, and a name or colour of another type is
    // taken.
    SetTyped(kFont, "Property", REG_BINARY, "12,0,0");
    EXPECT_FALSE(kernel.Initialize());
    SetValue(kFont, "Property", "12,0,0,0");
    SetTyped(kFont, "Name", REG_EXPAND_SZ, "Batang");
    SetTyped(kFont, "Color", REG_BINARY, "0,0,1,1");
    EXPECT_TRUE(kernel.Initialize());
    EXPECT_EQ(kernel.GetDefaultFontName(), StrPtr("Batang"));
    EXPECT_EQ(kernel.RefDefaultFontColor().GetB(), 1.0f);
    EXPECT_EQ(kernel.RefDefaultFontColor().GetR(), 0.0f);
    SetValue(kFont, "Color", "0,1,0,1");

    // The size is read as an unsigned number.
    SetValue(kFont, "Property", "-1,0,0,0");
    EXPECT_TRUE(kernel.Initialize());
    EXPECT_EQ(kernel.GetDefaultFontSize(), 4294967295.0f);

    // A kernel initialised later finds the catalogue built.
    SetValue(kFont, "Property", "10,0,0,1");
    kaxWin32CoreKernel second;
    DeleteValue(kKey, "INSTALLDIR");
    EXPECT_TRUE(second.Initialize());
    EXPECT_TRUE(second.GetDefaultItalic());
}
