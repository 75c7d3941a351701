#pragma once
// Peak resident memory of one call, from the kernel's high-water mark: "VmHWM" is reset to the
// present resident size first (clear_refs 5), so the growth it shows belongs to the call alone.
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
