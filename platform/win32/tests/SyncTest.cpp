/*
 * Tests mutexes inside one process and between two, where the second process is a small probe
 * program that reports through its exit status. Named tests build a name of their own, so runs do
 * not meet each other's mutexes. The steps within a test depend on their order, because a name
 * lives as long as some handle to it is open and ownership changes with each wait and release.
 */
#include "windows.h"
#include "win32TestSupport.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// A name no other test run uses.
std::string uniqueName(const char* base)
{
    // The process id keeps runs going on at the same time apart; the tick count covers a later run
    // that is given the same id.
    return std::string(base) + "-" + std::to_string(getpid()) + "-" + std::to_string(GetTickCount64());
}

// Puts the program's path in front of the arguments, as runProgram executes the first entry. The
// results are 0 for created or acquired, 10 for already existing and 11 for a timeout.
int probe(const std::vector<std::string>& args)
{
    std::vector<std::string> all{KAX_WIN32_PROBE};
    all.insert(all.end(), args.begin(), args.end());
    return kaxtest::runProgram(all);
}

TEST(Win32NamedMutex, SecondProcessSeesItExists)
{
    const std::string name = uniqueName("Lulospin.exe");
    // Nobody holds it yet: a second process creates it anew, and it is gone again when it ends.
    EXPECT_EQ(probe({"create", name}), 0);
    HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(h, nullptr);
    // A successful create also sets the last error, which is the one way to tell a new mutex from
    // an existing one, so it is read before any other call.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(probe({"create", name}), 10);
    // In this process too, a second create answers the existing mutex.
    HANDLE again = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_EQ(probe({"create", name}), 10);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(probe({"create", name}), 0);
}

// Where the lock files of named mutexes live.
std::filesystem::path lockFolder()
{
    const char* xdg = getenv("XDG_RUNTIME_DIR");
    // This choice must match the folder the mutex code uses. Otherwise the checks that files are
    // gone would pass while looking in the wrong place.
    if (xdg && *xdg && std::filesystem::is_directory(xdg) && access(xdg, W_OK) == 0)
        return xdg;
    return "/tmp/kax-" + std::to_string(getuid());
}

TEST(Win32NamedMutex, LastHolderRemovesItsFiles)
{
    const std::string name = uniqueName("tidy");
    const auto lock = lockFolder() / ("kax-mutex-" + name + ".lock");
    const auto own = lockFolder() / ("kax-mutex-" + name + ".own");
    HANDLE a = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(a, nullptr);
    HANDLE b = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_TRUE(std::filesystem::exists(lock));
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(std::filesystem::exists(lock)); // b still holds it
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_EQ(probe({"create", name}), 0);
    EXPECT_FALSE(std::filesystem::exists(lock));
    // A failed open must not leave a lock file behind either.
    EXPECT_EQ(OpenMutexA(0, FALSE, name.c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(Win32NamedMutex, OwnershipAcrossProcesses)
{
    // The slash and backslash matter because a slash cannot be part of a file name, and named
    // mutexes are backed by files.
    const std::string name = uniqueName("kax\\owned/name with spaces");
    HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(probe({"wait", name, "50"}), 11); // owned here
    EXPECT_TRUE(ReleaseMutex(h));
    // The probe releases the mutex before it ends, so the wait below can take it again.
    EXPECT_EQ(probe({"wait", name, "2000"}), 0);
    EXPECT_EQ(WaitForSingleObject(h, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(probe({"wait", name, "0"}), 11);
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST(Win32NamedMutex, OpenOnlyFindsExisting)
{
    const std::string name = uniqueName("open-only");
    EXPECT_EQ(OpenMutexA(0, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    HANDLE o = OpenMutexA(0, FALSE, name.c_str());
    EXPECT_NE(o, nullptr);
    CloseHandle(o);
    CloseHandle(h);
}

TEST(Win32Mutex, RecursiveOwnershipAndReleaseRules)
{
    HANDLE h = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    // The owner may wait again without blocking, but each wait needs its own release. After two
    // waits and one release the other thread still times out; after the second release it
    // succeeds.
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    std::thread other([&] { EXPECT_EQ(WaitForSingleObject(h, 20), static_cast<DWORD>(WAIT_TIMEOUT)); });
    other.join();
    EXPECT_TRUE(ReleaseMutex(h));
    std::thread still([&] { EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT)); });
    still.join();
    EXPECT_TRUE(ReleaseMutex(h));
    std::thread now([&] {
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_TRUE(ReleaseMutex(h));
    });
    now.join();
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Win32Mutex, ExcludesThreads)
{
    const std::string name = uniqueName("threads");
    HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(h, nullptr);
    // A plain int, guarded by the mutex alone. The atomic beside it detects two threads inside
    // even when the mutex fails to keep them apart.
    int counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                ASSERT_EQ(WaitForSingleObject(h, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
                if (++inside > 1)
                    overlap = true;
                ++counter;
                --inside;
                ReleaseMutex(h);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_FALSE(overlap);
    // Four threads with 200 rounds each.
    EXPECT_EQ(counter, 800);
    CloseHandle(h);
}

} // namespace
