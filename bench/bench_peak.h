#pragma once
// Peak resident memory of one call, from the kernel's high-water mark: "VmHWM" is reset to the
// present resident size first (clear_refs 5), so the growth it shows belongs to the call alone.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

// A "Vm...:" line of /proc/self/status in kB.
inline long StatusKb(char const *field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == field) {
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return 0;
}

template <class F>
long PeakGrowthKb(F const &f)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    long const base = StatusKb("VmRSS:");
    f();
    return StatusKb("VmHWM:") - base;
}

// Peak growth of one call in a child process forked for it: memory an earlier run freed into this
// process's heap would otherwise hide the growth of whatever runs after it. -1 when the child fails.
template <class F>
long ForkedPeakKb(F const &f)
{
    int fd[2];
    if (pipe(fd) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        long kb = PeakGrowthKb(f);
        if (write(fd[1], &kb, sizeof kb) != sizeof kb)
            _exit(1);
        _exit(0);
    }
    close(fd[1]);
    long kb = -1;
    if (pid < 0 || read(fd[0], &kb, sizeof kb) != sizeof kb)
        kb = -1;
    close(fd[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return kb;
}
