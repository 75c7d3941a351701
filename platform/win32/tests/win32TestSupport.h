// Small helpers shared by the platform_win32 tests.
#ifndef KAX_PLATFORM_WIN32TESTSUPPORT_H
#define KAX_PLATFORM_WIN32TESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kaxTestFolder.h"

namespace kaxtest {

// An empty folder inside the running case's own; the tag tells several of one case apart.
inline std::filesystem::path freshFolder(const std::string& tag = "")
{
    std::filesystem::path dir = TestFolder() / ("win32" + tag);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program with arguments (no shell) and returns its exit status, -1 when it did not exit.
inline int runProgram(const std::vector<std::string>& args)
{
    // Everything the child needs is prepared before fork: it may only exec afterwards.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 2); // the programs' complaints are expected, not for the test log
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace kaxtest

#endif
