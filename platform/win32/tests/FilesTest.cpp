/*
 * Exercises the Win32 file calls as this platform layer provides them: temporary names, reading,
 * writing and mapping, create dispositions, attributes, copying, moving, deleting and path
 * handling. Each test drives the calls through the Win32 interface and checks many of the effects
 * independently through std::filesystem or the byte helpers of kaxtest. Tests that need files of
 * their own work in a folder from kaxtest::freshFolder(). Error codes are compared straight after
 * the call that failed, because a later call may replace the last error.
 */
#include "windows.h"
#include "win32TestSupport.h"

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Number 0 asks the call to pick a number itself and create the file, so 200 calls in one folder
// must give 200 different names, each an empty file.
TEST(Win32TempFiles, NamesAreUniqueAndFilesCreated)
{
    const fs::path dir = kaxtest::freshFolder();
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        char name[MAX_PATH];
        UINT n = GetTempFileNameA(dir.c_str(), "SXTextra", 0, name);
        ASSERT_NE(n, 0u);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
        EXPECT_EQ(fs::file_size(name), 0u);
        const std::string leaf = fs::path(name).filename().string();
        EXPECT_EQ(leaf.substr(0, 3), "SXT"); // only three characters of the prefix
        EXPECT_EQ(leaf.substr(leaf.size() - 4), ".TMP");
        // The return value is the number used in the name, in upper-case hexadecimal without
        // padding: 0x1F would give "SXT1F.TMP".
        char hex[16];
        snprintf(hex, sizeof hex, "%X", n);
        EXPECT_EQ(leaf, std::string("SXT") + hex + ".TMP");
    }
}

// Four threads ask for names in the same folder at once, with the same prefix, so a gap between
// choosing a name and claiming it would show up as a duplicate.
TEST(Win32TempFiles, ThreadsNeverShareAName)
{
    const fs::path dir = kaxtest::freshFolder();
    constexpr int kThreads = 4, kEach = 150;
    // Sized before the threads start and never resized after that. Each thread appends only to its
    // own element, so no lock is needed.
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                char name[MAX_PATH];
                if (GetTempFileNameA(dir.c_str(), "br", 0, name))
                    got[t].push_back(name);
            }
        });
    for (auto& th : threads)
        th.join();
    // The set drops duplicates: 4 threads with 150 names each must leave 600, and a name given out
    // twice would leave fewer.
    std::set<std::string> all;
    for (const auto& v : got) {
        EXPECT_EQ(v.size(), static_cast<size_t>(kEach));
        all.insert(v.begin(), v.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

// A number other than 0 is returned as given and no file is made. Here 0x1f with prefix "ab" gives
// "ab1F.TMP", and the trailing backslash of the folder becomes a single slash.
TEST(Win32TempFiles, GivenNumberOnlyFormsTheName)
{
    const fs::path dir = kaxtest::freshFolder();
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA((dir.string() + "\\").c_str(), "ab", 0x1f, name), 0x1fu);
    EXPECT_EQ(std::string(name), dir.string() + "/ab1F.TMP");
    EXPECT_FALSE(fs::exists(name));
    // With number 0 a file would have to be created, so a missing folder makes the call fail.
    EXPECT_EQ(GetTempFileNameA((dir / "missing").c_str(), "br", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(Win32TempFiles, TempPathEndsWithSeparator)
{
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    // On success the result leaves out the terminator, so it must be below the buffer size. A
    // buffer that is too small gets the needed size instead, which is one more than that.
    ASSERT_LT(n, sizeof buf);
    EXPECT_EQ(strlen(buf), n);
    EXPECT_EQ(buf[n - 1], '/');
    EXPECT_TRUE(fs::is_directory(buf));
    char tiny[2];
    EXPECT_EQ(GetTempPathA(sizeof tiny, tiny), n + 1); // size needed, terminator included
}

TEST(Win32Files, MappingReadsTheWholeFile)
{
    const fs::path file = kaxtest::freshFolder() / "scene.kac";
    std::string bytes;
    // Since 7 is odd, the low byte of i * 7 runs through all 256 values, NUL and line ends
    // included. A view that stopped at a NUL or translated line ends would not compare equal.
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>(i * 7);
    kaxtest::writeBytes(file, bytes);

    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at a value other than 0 to show that the call really writes the high half of the
    // size.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), bytes.size());
    EXPECT_EQ(high, 0u);
    HANDLE map = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    // Length 0 asks for everything from the offset to the end of the mapping.
    const void* view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    // The mapping stays valid after the handles are closed, until it is unmapped.
    EXPECT_TRUE(CloseHandle(map));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(std::string(static_cast<const char*>(view), bytes.size()), bytes);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The first call ended the view, so the same address is no longer known. The closed file
    // handle below is likewise refused.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Mapping requests that must fail with a null result: nothing to map, a range past the end, or
// more access than the handle was opened with.
TEST(Win32Files, MappingRefusals)
{
    const fs::path dir = kaxtest::freshFolder();
    kaxtest::writeBytes(dir / "empty", "");
    kaxtest::writeBytes(dir / "small", "abc");
    HANDLE e = CreateFileA((dir / "empty").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(e, INVALID_HANDLE_VALUE);
    // Size 0 means "as large as the file", which leaves nothing to map when the file is empty.
    EXPECT_EQ(CreateFileMappingA(e, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    CloseHandle(e);

    HANDLE s = CreateFileA((dir / "small").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(s, nullptr, PAGE_READONLY, 0, 4096, nullptr), nullptr); // beyond the file
    // The file was opened with GENERIC_READ only, so a writable mapping is refused.
    EXPECT_EQ(CreateFileMappingA(s, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    HANDLE map = CreateFileMappingA(s, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    // The file holds 3 bytes, so a view of 4 goes past the end, as does the view below that starts
    // at offset 4096.
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 4), nullptr);
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_READ, 0, 4096, 0), nullptr);
    EXPECT_EQ(MapViewOfFile(s, FILE_MAP_READ, 0, 0, 0), nullptr); // a file is not a mapping
    CloseHandle(map);
    CloseHandle(s);
    // In Win32 this handle value asks for memory not backed by a named file; this layer is
    // expected to refuse it.
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 16, nullptr), nullptr);
}

TEST(Win32Files, CreateDispositions)
{
    const fs::path dir = kaxtest::freshFolder();
    const std::string path = (dir / "f.txt").string();
    auto create = [&](DWORD disposition) {
        return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
    };
    // The file isn't there yet, so OPEN_EXISTING must fail without creating it; otherwise
    // CREATE_NEW below would fail too.
    EXPECT_EQ(create(OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE h = create(CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    CloseHandle(h);
    EXPECT_EQ(create(CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    // OPEN_ALWAYS succeeds on an existing file and keeps its contents, but still sets
    // ERROR_ALREADY_EXISTS. The last error therefore tells opened from created, not success from
    // failure.
    h = create(OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    char buf[16] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "hello");
    // Reading at the end of the file is a success with 0 bytes, not an error, so callers must look
    // at the count.
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(got, 0u); // end of file
    // From position 1 of "hello", two bytes are "el".
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
    EXPECT_TRUE(ReadFile(h, buf, 2, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "el");
    CloseHandle(h);

    // CREATE_ALWAYS reports the existing file in the same way as OPEN_ALWAYS but empties it, hence
    // the size of 0.
    h = create(CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);
    EXPECT_EQ(CreateFileA(dir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

// The file must exist while its handle is open and be gone as soon as that handle is closed,
// without a call to DeleteFileA.
TEST(Win32Files, DeleteOnClose)
{
    const fs::path file = kaxtest::freshFolder() / "scratch";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(file));
    CloseHandle(h);
    EXPECT_FALSE(fs::exists(file));
}

// Hidden and temporary attributes given at creation or set later come back.
TEST(Win32Files, AttributesRoundTrip)
{
    const fs::path dir = kaxtest::freshFolder();
    const std::string path = (dir / "scene.tmp").string();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Compared as a whole value, not bit by bit, so an extra attribute in the result would fail
    // the test.
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY));

    EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // Setting no attributes at all clears the earlier ones, and the file then reads back as
    // FILE_ATTRIBUTE_NORMAL, not as 0.
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), 0));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    // Re-created with CREATE_ALWAYS, the file takes the new attributes.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    EXPECT_EQ(GetFileAttributesA(dir.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA((dir / "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Files, CopyMoveDelete)
{
    const fs::path dir = kaxtest::freshFolder();
    const std::string a = (dir / "a").string(), b = (dir / "b").string(), c = (dir / "c").string();
    kaxtest::writeBytes(a, "alpha");
    SetFileAttributesA(a.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // TRUE as the last argument means "fail if the target exists". The first copy finds no target
    // and must carry over the hidden attribute with the contents.
    EXPECT_TRUE(CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(kaxtest::readBytes(b), "alpha");
    EXPECT_EQ(GetFileAttributesA(b.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    // A different text makes it visible whether b was left alone by the refused copy or replaced
    // by the next one.
    kaxtest::writeBytes(a, "longer alpha");
    EXPECT_FALSE(CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFileA(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(kaxtest::readBytes(b), "longer alpha");
    // Copying a file onto itself must not truncate it.
    EXPECT_FALSE(CopyFileA(a.c_str(), (dir.string() + "\\.\\a").c_str(), FALSE));
    EXPECT_EQ(kaxtest::readBytes(a), "longer alpha");
    EXPECT_FALSE(CopyFileA((dir / "none").c_str(), c.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_FALSE(MoveFileA(a.c_str(), b.c_str())); // does not replace
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileA(a.c_str(), c.c_str()));
    EXPECT_FALSE(fs::exists(a));
    // Unlike plain MoveFileA above, the flag lets the move replace b, which must then hold the
    // text that came from a by way of c.
    EXPECT_TRUE(MoveFileExA(c.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(kaxtest::readBytes(b), "longer alpha");

    EXPECT_TRUE(DeleteFileA(b.c_str()));
    EXPECT_FALSE(DeleteFileA(b.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // DeleteFileA is for files only; a folder gives ERROR_ACCESS_DENIED and needs
    // RemoveDirectoryA.
    EXPECT_FALSE(DeleteFileA(dir.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Win32Files, BackslashPathsAndFullPaths)
{
    const fs::path dir = kaxtest::freshFolder();
    ASSERT_TRUE(CreateDirectoryA((dir.string() + "\\Lib").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir.string() + "\\Lib").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    kaxtest::writeBytes(dir / "Lib" / "x.txt", "x");
    EXPECT_EQ(GetFileAttributesA((dir.string() + "\\Lib\\x.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    char full[MAX_PATH];
    char* leaf = nullptr;
    // The ".." cancels the first "Lib" and the "." drops out, leaving Lib/x.txt under dir with
    // forward slashes. leaf is set to the last part of the result.
    DWORD n = GetFullPathNameA((dir.string() + "\\Lib\\..\\Lib\\.\\x.txt").c_str(), sizeof full, full, &leaf);
    EXPECT_EQ(n, strlen(full));
    EXPECT_EQ(std::string(full), (dir / "Lib" / "x.txt").string());
    ASSERT_NE(leaf, nullptr);
    EXPECT_STREQ(leaf, "x.txt");

    // The current directory belongs to the whole process, so it is saved here and put back below
    // to keep other tests unaffected.
    char cwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    n = GetFullPathNameA("Lib\\x.txt", sizeof full, full, nullptr);
    // The system reports the current directory with symbolic links resolved, so the expected path
    // is built from the canonical form of dir.
    EXPECT_EQ(std::string(full), (fs::canonical(dir) / "Lib" / "x.txt").string());
    SetCurrentDirectoryA(cwd);
    // The file goes first because a folder must be empty before RemoveDirectoryA can remove it.
    EXPECT_TRUE(DeleteFileA((dir.string() + "\\Lib\\x.txt").c_str()));
    EXPECT_TRUE(RemoveDirectoryA((dir.string() + "\\Lib").c_str()));
}

} // namespace
