// Finding a window of another program of the same user by its property and handing it data
// with WM_COPYDATA.
#include "kaxTestFolder.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

bool waitFor(const std::string& path, int seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class HandOver : public testing::Test {
protected:
    void SetUp() override
    {
        // A private run-time folder: only this case's programs meet there. Socket names are
        // short, so it lives in /tmp rather than in the case's folder.
        char runtime[] = "/tmp/kaxrt-XXXXXX";
        ASSERT_NE(mkdtemp(runtime), nullptr);
        runtimeDir = runtime;
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        property = "KaxPeerProgram" + std::to_string(getpid());
    }
    void TearDown() override
    {
        if (peer > 0) {
            kill(peer, SIGTERM);
            waitpid(peer, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
    }
    void start(const std::string& mode = std::string())
    {
        ready = kaxtest::TestPath("ready");
        output = kaxtest::TestPath("received");
        std::string exe = std::string(KAX_PEER_PROGRAM);
        std::vector<std::string> args{exe, property, ready, output};
        if (!mode.empty())
            args.push_back(mode);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&peer, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(waitFor(ready, 60)) << "the other program did not start";
    }
    // The top-level window with the property, walked as a second instance walks.
    HWND find()
    {
        for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (GetPropA(h, property.c_str()))
                return h;
        return nullptr;
    }

    // A path handed over as the editor hands it: its bytes and the closing NUL, tagged 33882.
    static LRESULT handPath(HWND target, std::string path)
    {
        COPYDATASTRUCT cds{};
        cds.dwData = 33882;
        cds.cbData = DWORD(path.size() + 1);
        cds.lpData = path.data();
        return SendMessageA(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }

    std::string property, ready, output, runtimeDir;
    pid_t peer = 0;
};

TEST_F(HandOver, CopyDataReachesTheWindowFoundByProperty)
{
    ASSERT_NO_FATAL_FAILURE(start());
    HWND h = find();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(GetPropA(h, "NoSuchProperty"), nullptr);
    // The property's value is the window itself, usable here.
    HWND target = static_cast<HWND>(GetPropA(h, property.c_str()));
    EXPECT_EQ(target, h);
    EXPECT_FALSE(IsIconic(target));
    EXPECT_EQ(GetLastActivePopup(target), target);
    EXPECT_TRUE(SetForegroundWindow(target));
    // Messages with pointers other than WM_COPYDATA's do not cross.
    EXPECT_EQ(SendMessageA(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    std::string path = "/home/u/scenes/\xEC\x94\xAC.kac";
    EXPECT_EQ(handPath(target, path), 42);
    ASSERT_TRUE(waitFor(output, 30));
    std::ifstream in(output, std::ios::binary);
    std::string head;
    std::getline(in, head);
    EXPECT_EQ(head, "33882 0 " + std::to_string(path.size() + 1));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, path + std::string(1, '\0'));
    int status = 0;
    ASSERT_EQ(waitpid(peer, &status, 0), peer);
    peer = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The program is gone: its window is no more, and the walk no longer finds it.
    EXPECT_FALSE(IsWindow(target));
    EXPECT_EQ(find(), nullptr);
}

// A program may end the moment its window procedure has returned; the sender still gets the
// procedure's answer. Several rounds, since a lost answer depended on which thread ran first.
TEST_F(HandOver, TheAnswerOutlivesAProgramThatEndsAtOnce)
{
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(kaxtest::TestPath("received"));
        ASSERT_NO_FATAL_FAILURE(start("quick"));
        HWND target = find();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(handPath(target, "/home/u/scene" + std::to_string(round) + ".kac"), 42);
        ASSERT_TRUE(waitFor(output, 30));
        int status = 0;
        ASSERT_EQ(waitpid(peer, &status, 0), peer);
        peer = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::filesystem::remove(ready);
    }
}

TEST_F(HandOver, MinimisedWindowIsRestored)
{
    ASSERT_NO_FATAL_FAILURE(start("iconic"));
    HWND h = find();
    ASSERT_NE(h, nullptr);
    // A window manager may or may not honour the minimising; restoring must leave it shown.
    if (IsIconic(h))
        EXPECT_TRUE(ShowWindow(h, SW_RESTORE));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsIconic(h));
}

TEST(HandOverFolder, ForeignFolderIsRefused)
{
    // A run-time folder others can enter is not used: the walk finds nothing and sends nothing.
    std::string runtime = kaxtest::TestPath("open");
    std::filesystem::create_directories(runtime + "/kax-windows");
    ::chmod((runtime + "/kax-windows").c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), nullptr);
}

} // namespace

namespace {

TEST(Shell, OpeningReportsMissingFilesAndOtherVerbs)
{
    auto result = [](const char* verb, const char* file) {
        return reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL));
    };
    EXPECT_EQ(result("open", "/no/such/folder/vistadoc.pdf"), uintptr_t(SE_ERR_FNF));
    EXPECT_EQ(result("open", "\\Help\\vistadoc.pdf"), uintptr_t(SE_ERR_FNF));
    EXPECT_EQ(result(nullptr, ""), uintptr_t(SE_ERR_FNF));
    EXPECT_EQ(result("print", "/"), uintptr_t(SE_ERR_ACCESSDENIED));
}

// The desktop's opener decides: one that ends with a failure (no program for the document) is a
// failed opening, one that succeeds or is still busy after a while is a good one.
TEST(Shell, OpeningFollowsTheOpenersAnswer)
{
    std::string const folder = kaxtest::TestPath("opener");
    std::filesystem::create_directories(folder);
    std::string const document = kaxtest::TestPath("guide.pdf");
    std::ofstream(document) << "%PDF-1.4";
    std::string const path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    struct Case {
        char const *script;
        uintptr_t result;
    } const cases[] = {
        {"exit 3", uintptr_t(SE_ERR_NOASSOC)},
        {"exit 0", 42},
        {"sleep 5", 42},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.script);
        std::string const opener = folder + "/xdg-open";
        std::ofstream(opener, std::ios::trunc) << "#!/bin/sh\n" << c.script << "\n";
        ::chmod(opener.c_str(), 0755);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr,
                                                            SW_SHOWNORMAL)),
                  c.result);
    }
    setenv("PATH", path.c_str(), 1);
}

} // namespace
