// kaxreg: reads and writes the registry from the shell (the install step uses it).
//   kaxreg set ROOT KEY NAME TEXT    writes a string value, creating the key
//   kaxreg get ROOT KEY NAME         prints a string or number value
// ROOT is HKLM, HKCU, HKCR, HKU or the full HKEY_... name. Exit status 0 on success.
#include "windows.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct RootName {
    const char* shortName;
    const char* longName;
    HKEY key;
};

const RootName kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKU", "HKEY_USERS", HKEY_USERS},
};

bool rootOf(const char* name, HKEY& key)
{
    for (const RootName& r : kRoots)
        if (_stricmp(name, r.shortName) == 0 || _stricmp(name, r.longName) == 0) {
            key = r.key;
            return true;
        }
    return false;
}

int usage()
{
    std::fprintf(stderr, "usage: kaxreg set ROOT KEY NAME TEXT\n       kaxreg get ROOT KEY NAME\n");
    return 2;
}

int setValue(HKEY root, const char* key, const char* name, const char* text)
{
    HKEY k = nullptr;
    LONG rc = RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>(strlen(text) + 1));
        RegCloseKey(k);
    }
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "kaxreg: cannot write %s\\%s (error %ld)\n", key, name, static_cast<long>(rc));
        return 1;
    }
    return 0;
}

int getValue(HKEY root, const char* key, const char* name)
{
    HKEY k = nullptr;
    LONG rc = RegOpenKeyExA(root, key, 0, KEY_READ, &k);
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    if (rc == ERROR_SUCCESS) {
        rc = RegQueryValueExA(k, name, nullptr, &type, nullptr, &size);
        if (rc == ERROR_SUCCESS) {
            data.resize(size + 1);
            rc = RegQueryValueExA(k, name, nullptr, &type, data.data(), &size);
        }
        RegCloseKey(k);
    }
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "kaxreg: no value %s\\%s\n", key, name);
        return 1;
    }
    if (type == REG_DWORD && size == 4) {
        DWORD v;
        memcpy(&v, data.data(), 4);
        std::printf("%u\n", v);
    } else {
        data[size] = 0;
        std::printf("%s\n", reinterpret_cast<const char*>(data.data()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string cmd = argv[1];
    HKEY root;
    if (cmd == "set" && argc == 6 && rootOf(argv[2], root))
        return setValue(root, argv[3], argv[4], argv[5]);
    if (cmd == "get" && argc == 5 && rootOf(argv[2], root))
        return getValue(root, argv[3], argv[4]);
    return usage();
}
