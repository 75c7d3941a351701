// A second process for the tests: answers what it sees of a named mutex through its exit status.
//   win32_probe create NAME        0 created, 10 already existed, 1 failed
//   win32_probe wait NAME MS       0 acquired, 11 timed out, 1 failed
#include "windows.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::string cmd = argv[1];
    if (cmd == "create") {
        HANDLE h = CreateMutexA(nullptr, TRUE, argv[2]);
        if (!h)
            return 1;
        return GetLastError() == ERROR_ALREADY_EXISTS ? 10 : 0;
    }
    if (cmd == "wait" && argc == 4) {
        HANDLE h = CreateMutexA(nullptr, FALSE, argv[2]);
        if (!h)
            return 1;
        DWORD r = WaitForSingleObject(h, static_cast<DWORD>(strtoul(argv[3], nullptr, 10)));
        if (r == WAIT_OBJECT_0)
            return ReleaseMutex(h) ? 0 : 1;
        return r == WAIT_TIMEOUT ? 11 : 1;
    }
    return 2;
}
