// Version blocks of plug-in libraries.
//
// A library declares its version strings once, in one of its sources, at namespace scope:
//
//   KAX_VERSION_BLOCK({"ClassName", "ParallelStage"}, {"BoxCategory", "LegacyScene"});
//
// The strings are placed in the ELF section ".verinfo" of the library, where
// GetFileVersionInfoA finds them without loading the library; VerQueryValueA then answers
// "\StringFileInfo\041104B0\ClassName" and so on.
//
// Section layout: the 8 bytes "KAXVER1\0", then for each string its name and its text, each
// NUL-terminated, then one empty name (a single NUL). Names are unique without regard to case;
// the first one wins.
#ifndef KAX_PLATFORM_VERSIONBLOCK_H
#define KAX_PLATFORM_VERSIONBLOCK_H

#ifdef __cplusplus
#include <stddef.h>

namespace kaxver {

constexpr char kMagic[8] = {'K', 'A', 'X', 'V', 'E', 'R', '1', '\0'};

struct Entry {
    const char* name;
    const char* text;
};

template <size_t S>
struct Block {
    char bytes[S];
};

constexpr size_t length(const char* s)
{
    size_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

template <size_t N>
constexpr size_t blockSize(const Entry (&entries)[N])
{
    size_t n = sizeof kMagic + 1;
    for (const Entry& e : entries)
        n += length(e.name) + 1 + length(e.text) + 1;
    return n;
}

template <size_t S, size_t N>
constexpr Block<S> makeBlock(const Entry (&entries)[N])
{
    Block<S> b{};
    size_t at = 0;
    for (char c : kMagic)
        b.bytes[at++] = c;
    for (const Entry& e : entries) {
        for (const char* p = e.name; *p; ++p)
            b.bytes[at++] = *p;
        b.bytes[at++] = '\0';
        for (const char* p = e.text; *p; ++p)
            b.bytes[at++] = *p;
        b.bytes[at++] = '\0';
    }
    b.bytes[at] = '\0';
    return b;
}

} // namespace kaxver

#define KAX_VERSION_BLOCK(...)                                                                      \
    namespace {                                                                                    \
    constexpr ::kaxver::Entry kaxVersionEntries_[] = {__VA_ARGS__};                                \
    [[gnu::used, gnu::section(".verinfo")]] constexpr ::kaxver::Block<::kaxver::blockSize(        \
        kaxVersionEntries_)> kaxVersionBlock_ =                                                    \
        ::kaxver::makeBlock<::kaxver::blockSize(kaxVersionEntries_)>(kaxVersionEntries_);          \
    }                                                                                              \
    static_assert(sizeof(kaxVersionBlock_) > sizeof(::kaxver::kMagic), "empty version block")

#endif
#endif
