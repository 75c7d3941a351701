/*
 * Checks the environment, clock, C runtime and type definitions behind windows.h against fixed
 * results. The tests share no fixture. Those that change the process environment put it back at
 * their end, since it belongs to the whole process and child programs inherit it.
 */
#include "windows.h"
#include "win32TestSupport.h"

#include <string>

namespace {

TEST(Win32Environment, GetAndSetFollowBufferRules)
{
    ASSERT_TRUE(SetEnvironmentVariableA("KAX_TEST_VAR", "value"));
    char buf[16];
    EXPECT_EQ(GetEnvironmentVariableA("KAX_TEST_VAR", buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "value");
    // The two results count differently: a successful copy returns 5 without the terminator, while
    // a missing or short buffer gets 6 with it.
    EXPECT_EQ(GetEnvironmentVariableA("KAX_TEST_VAR", nullptr, 0), 6u); // size needed
    char tiny[3] = {'x', 'x', 'x'};
    EXPECT_EQ(GetEnvironmentVariableA("KAX_TEST_VAR", tiny, sizeof tiny), 6u);
    EXPECT_EQ(tiny[0], 'x');
    ASSERT_TRUE(SetEnvironmentVariableA("KAX_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("KAX_TEST_VAR", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    // An equals sign separates name from value in the environment, so it cannot be part of a name.
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
}

// The kernel appends ";" + folder + "\Lib" to PATH; PATH must stay a usable search path.
TEST(Win32Environment, PathAppendStaysPosix)
{
    const std::string old = getenv("PATH") ? getenv("PATH") : "";
    DWORD n = GetEnvironmentVariableA("PATH", nullptr, 0);
    std::string path(n, '\0');
    GetEnvironmentVariableA("PATH", path.data(), n);
    // n counts the terminator. Left in, that zero byte would end the string before the appended
    // folder when c_str() is passed on.
    path.resize(n - 1);
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", (path + ";/opt/stellarix\\Lib").c_str()));
    EXPECT_EQ(std::string(getenv("PATH")), old + ":/opt/stellarix/Lib");
    setenv("PATH", old.c_str(), 1);
}

TEST(Win32Clock, CountersAdvance)
{
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(f.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    DWORD t0 = GetTickCount();
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    DWORD t1 = GetTickCount();
    // f ticks make one second, so f / 50 is 20 ms.
    EXPECT_GE(b.QuadPart - a.QuadPart, f.QuadPart / 50); // at least the 20 ms slept
    // Leaves one millisecond of slack for a counter of whole milliseconds.
    EXPECT_GE(t1 - t0, 19u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Win32CRuntime, CaseInsensitiveComparisons)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"ClassName", "CLASSNAME", 0},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"", "", 0},
        {"a", "", 1},
        {"_", "A", -1},              // letters fold to lower case: '_' (95) before 'a' (97)
        {"\xc3\xa9", "\xc3\x89", 1}, // only ASCII letters fold; bytes compare unsigned
    };
    // Comparison functions promise the sign of their result, not its size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases)
        EXPECT_EQ(sign(_stricmp(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    // The first seven characters, "BoxLib/", match without regard to case; the eighth differs.
    EXPECT_EQ(_strnicmp("BoxLib/x", "boxlib/y", 7), 0);
    EXPECT_NE(_strnicmp("BoxLib/x", "boxlib/y", 8), 0);
    // The comparison has to go on past the zero byte to reach the last letter.
    EXPECT_EQ(_memicmp("A\0b", "a\0B", 3), 0);
    // An array and not a pointer to a literal, because both calls change the text in place.
    char s[] = "MiXeD.Dll";
    EXPECT_STREQ(_strlwr(s), "mixed.dll");
    EXPECT_STREQ(_strupr(s), "MIXED.DLL");
}

TEST(Win32CRuntime, SplitAndMakePath)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    // Both kinds of slash separate folders, and the last dot starts the extension, so "Stage.v1"
    // keeps its own dot.
    _splitpath("/opt/x\\BoxLib\\Stage.v1.dll", drive, dir, fname, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, "/opt/x\\BoxLib\\");
    EXPECT_STREQ(fname, "Stage.v1");
    EXPECT_STREQ(ext, ".dll");
    _splitpath("noext", nullptr, dir, fname, ext);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(fname, "noext");
    EXPECT_STREQ(ext, "");
    char path[_MAX_PATH];
    _makepath(path, nullptr, "/opt/x", "scene", "kac");
    EXPECT_STREQ(path, "/opt/x/scene.kac");
}

TEST(Win32CRuntime, TempnamGivesFreshName)
{
    const auto dir = kaxtest::freshFolder();
    char* a = _tempnam(dir.c_str(), "br");
    char* b = _tempnam(dir.c_str(), "br");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(std::string(a).rfind(dir.string() + "/br", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(a));
    // The caller owns the returned names and releases them with free.
    free(a);
    free(b);
}

TEST(Win32Types, SizesMatchTheirRoles)
{
    // LONG has to be 4 bytes even where the compiler's own long has 8.
    static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2 && sizeof(BOOL) == 4);
    static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*) &&
                  sizeof(LRESULT) == sizeof(void*));
    static_assert(WM_PAINT == 15 && WM_KEYDOWN == 256 && WM_KEYUP == 257 && WM_CHAR == 258 && WM_TIMER == 275);
    static_assert(WM_MOUSEMOVE == 512 && WM_RBUTTONDBLCLK == 518 && WM_MOUSELEAVE == 675);
    static_assert(ERROR_ALREADY_EXISTS == 183 && MAX_PATH == 260);
    // Negative coordinates must be sign-extended from 16 bits; read as unsigned, -5 would come out
    // as 65531.
    LPARAM lp = MAKELPARAM(-5, -7);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), -7);
    // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

} // namespace
