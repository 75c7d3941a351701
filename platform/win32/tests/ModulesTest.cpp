/*
 * Checks how plug-in libraries are found, described and loaded through the Win32 calls on files
 * that are really ELF shared objects. The fixture builds a small library folder for each test;
 * scan() lists names by pattern and className() reads a name from a version block. The tests then
 * follow the order a host would use: find files, read their version strings without loading them,
 * load one, look up its exports and free it. Failures are told apart by the last error, so it is
 * read before another call can change it.
 */
#include "windows.h"
#include "win32TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// BoxLib/
//   TestStage.so        the plug-in (version block, factory)
//   Scenes/Other.SO     the same plug-in in a category folder, upper-case suffix
//   NoBlock.so          a library without a version block
//   Readme.txt
class Win32Modules : public ::testing::Test {
protected:
    void SetUp() override
    {
        boxlib_ = kaxtest::freshFolder() / "BoxLib";
        fs::create_directories(boxlib_ / "Scenes");
        fs::copy_file(KAX_TEST_PLUGIN, boxlib_ / "TestStage.so");
        fs::copy_file(KAX_TEST_PLUGIN, boxlib_ / "Scenes" / "Other.SO");
        // The platform library itself serves as a valid shared object that carries no version
        // block.
        fs::copy_file(KAX_PLATFORM_LIBRARY, boxlib_ / "NoBlock.so");
        kaxtest::writeBytes(boxlib_ / "Readme.txt", "not a library");
    }

    std::vector<std::string> scan(const std::string& pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(pattern.c_str(), &data);
        // Returns at once so that the last error of FindFirstFileA is still there for the caller
        // to check.
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        // The order of a folder listing isn't fixed, so names are sorted before they are compared
        // with the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // What the class manager does for one file: the "ClassName" of its version block.
    bool className(const std::string& file, std::string& name)
    {
        // Starts at 1 so that the check below proves the size call sets it to 0, even for files
        // where that call fails.
        DWORD handle = 1;
        DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
        EXPECT_EQ(handle, 0u);
        if (size == 0)
            return false;
        std::vector<char> block(size);
        if (!GetFileVersionInfoA(file.c_str(), 0, size, block.data()))
            return false;
        char key[64];
        snprintf(key, sizeof key, "\\StringFileInfo\\041104B0\\%s", "ClassName");
        void* text = nullptr;
        UINT len = 0;
        if (!VerQueryValueA(block.data(), key, &text, &len))
            return false;
        // The only place where name is written, so a file without a class name leaves the caller's
        // string as it was. The length includes the NUL: "TestStage" gives 10.
        name = static_cast<const char*>(text);
        EXPECT_EQ(len, name.size() + 1);
        return true;
    }

    fs::path boxlib_;
};

TEST_F(Win32Modules, FolderScanFindsLibrariesByDllPattern)
{
    const std::string folder = boxlib_.string();
    // A ".DLL" pattern must find ".so" files in either case, and only in the folder itself:
    // Other.SO in Scenes is not listed.
    EXPECT_EQ(scan(folder + "\\*.DLL"), (std::vector<std::string>{"NoBlock.so", "TestStage.so"}));
    EXPECT_EQ(scan(folder + "/Scenes/*.dll"), (std::vector<std::string>{"Other.SO"}));
    EXPECT_EQ(scan(folder + "/*"),
              (std::vector<std::string>{".", "..", "NoBlock.so", "Readme.txt", "Scenes", "TestStage.so"}));
    // The "?" stands for the single "S" in "TestStage", and letters match without regard to case.
    EXPECT_EQ(scan(folder + "/test?tage.*"), (std::vector<std::string>{"TestStage.so"}));
    // An existing folder without a match and a missing folder both give an empty list; only the
    // last error tells them apart.
    EXPECT_TRUE(scan(folder + "/*.bmp").empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(scan(folder + "/Missing/*").empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    WIN32_FIND_DATAA data;
    // Without a wildcard the search describes the named item itself, not the contents of the
    // folder.
    HANDLE h = FindFirstFileA((folder + "/Scenes").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFileA((folder + "/Readme.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The text "not a library" written in SetUp is 13 bytes long.
    EXPECT_EQ(data.nFileSizeLow, 13u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
}

TEST_F(Win32Modules, VersionStringsReadWithoutLoading)
{
    std::string name;
    ASSERT_TRUE(className((boxlib_ / "TestStage.so").string(), name));
    EXPECT_EQ(name, "TestStage");
    // Reading the block did not load the library.
    EXPECT_EQ(GetModuleHandleA((boxlib_ / "TestStage.so").c_str()), nullptr);

    // Three ways to have no class name: a library without the block, a file that isn't a library,
    // and no file at all. Only the last gives ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(className((boxlib_ / "NoBlock.so").string(), name));
    EXPECT_FALSE(className((boxlib_ / "Readme.txt").string(), name));
    EXPECT_FALSE(className((boxlib_ / "Absent.so").string(), name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The ".dll" spelling reaches the ".so" file.
    ASSERT_TRUE(className((boxlib_ / "TestStage.dll").string(), name));
}

TEST_F(Win32Modules, VersionQueriesByName)
{
    const std::string file = (boxlib_ / "TestStage.so").string();
    DWORD size = GetFileVersionInfoSizeA(file.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    // One byte too few must be refused, not filled with a cut-off block.
    EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size - 1, block.data()));
    ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));

    // Keys match without regard to case and with either kind of slash. A missing name, another
    // language code, an empty name and the bare root must all come back as not found.
    struct Case {
        const char* key;
        const char* text; // null: no such value
    } cases[] = {
        {"\\StringFileInfo\\041104B0\\BoxCategory", "LegacyScene"},
        {"\\stringfileinfo\\041104b0\\boxcategory", "LegacyScene"},
        {"/StringFileInfo/041104B0/Comment", "for the loader tests"},
        {"\\StringFileInfo\\041104B0\\FilterExtension", nullptr},
        {"\\StringFileInfo\\040904B0\\ClassName", nullptr},
        {"\\StringFileInfo\\041104B0\\", nullptr},
        {"\\", nullptr},
    };
    for (const Case& c : cases) {
        void* text = reinterpret_cast<void*>(1);
        UINT len = 99;
        BOOL found = VerQueryValueA(block.data(), c.key, &text, &len);
        if (c.text) {
            ASSERT_TRUE(found) << c.key;
            EXPECT_STREQ(static_cast<const char*>(text), c.text);
        } else {
            EXPECT_FALSE(found) << c.key;
        }
    }
    void* pair = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &pair, &len));
    // The pair is two 16-bit words, language then code page. They are the same numbers that form
    // the "041104B0" part of the string keys.
    ASSERT_EQ(len, 4u);
    EXPECT_EQ(static_cast<WORD*>(pair)[0], 0x0411);
    EXPECT_EQ(static_cast<WORD*>(pair)[1], 0x04B0);
}

// The class manager's path: scan, read the class name, load by the ".dll" name, call the
// factory found under the computed export name.
TEST_F(Win32Modules, PluginLoadedAndFactoryCalledByComputedName)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((boxlib_.string() + "\\*.DLL").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string found, cls;
    // The listing may give NoBlock.so before or after TestStage.so. Either order works, because a
    // failed className() leaves cls unchanged and found is set only on success.
    do {
        std::string path = boxlib_.string() + "\\" + data.cFileName;
        if (className(path, cls))
            found = path;
    } while (FindNextFileA(h, &data));
    FindClose(h);
    ASSERT_EQ(cls, "TestStage");
    ASSERT_FALSE(found.empty());

    // Cuts the three characters of ".so" and adds ".DLL", so loading has to map the Windows
    // spelling back to the real file.
    std::string dllName = found.substr(0, found.size() - 3) + ".DLL";
    HMODULE module = LoadLibraryA(dllName.c_str());
    ASSERT_NE(module, nullptr);
    using Factory = void* (*)(void*);
    auto factory = reinterpret_cast<Factory>(GetProcAddress(module, ("CreateInstanceOf" + cls).c_str()));
    ASSERT_NE(factory, nullptr);
    int kernel = 0;
    // The test plug-in's factory is expected to hand back its argument, so an equal pointer shows
    // that the right function ran and received it.
    EXPECT_EQ(factory(&kernel), &kernel);
    auto count = reinterpret_cast<int (*)()>(GetProcAddress(module, "TestStageCreatedCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);

    // Export lookup keeps case.
    EXPECT_EQ(GetProcAddress(module, "CreateInstanceOfteststage"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(fs::path(path), fs::canonical(boxlib_ / "TestStage.so"));
    char tiny[4];
    // A buffer that is too small returns its own size, 4, and holds a shortened path that still
    // ends in a NUL.
    EXPECT_EQ(GetModuleFileNameA(module, tiny, sizeof tiny), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(tiny[3], '\0');

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module)); // a stale handle is refused, not passed to the loader
    EXPECT_EQ(GetProcAddress(module, "TestStageCreatedCount"), nullptr);
}

TEST_F(Win32Modules, LoadFailures)
{
    EXPECT_EQ(LoadLibraryA((boxlib_ / "Absent.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The file exists but isn't a library, which must give a different error from a file that
    // can't be found.
    EXPECT_EQ(LoadLibraryA((boxlib_ / "Readme.txt").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x12345)));
}

// Three spellings or repeats of one path must give the same handle, with each load counted. After
// two of the three frees the library must still answer export lookups, and the third free must
// still succeed.
TEST_F(Win32Modules, LoadCountsBalance)
{
    const std::string path = (boxlib_ / "TestStage.so").string();
    HMODULE a = LoadLibraryA(path.c_str());
    HMODULE b = LoadLibraryA(path.c_str());
    HMODULE c = LoadLibraryA((boxlib_.string() + "\\TestStage").c_str()); // no extension: ".so"
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_TRUE(FreeLibrary(c));
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_NE(GetProcAddress(b, "TestStageCreatedCount"), nullptr);
    EXPECT_TRUE(FreeLibrary(b));
}

} // namespace
