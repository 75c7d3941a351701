// The ".verinfo" section of an ELF image and the strings of its version block. Plain byte
// arithmetic only, so that the fuzzer can take this file on its own.
#include "win32VersionInfo.h"

#include "kaxVersionBlock.h"

#include <cstring>
#include <vector>

namespace kaxw32 {

bool MemorySource::read(uint64_t offset, void* out, size_t length) const
{
    if (offset > size_ || length > size_ - offset)
        return false;
    if (length > 0) // an empty read may come with no buffer at all
        memcpy(out, data_ + offset, length);
    return true;
}

namespace {

constexpr char kSectionName[] = ".verinfo";
constexpr uint32_t kShtNobits = 8;
constexpr uint16_t kShnXindex = 0xffff;
constexpr size_t kEhdrSize = 64;
constexpr size_t kShdrSize = 64;
// Bounds for the section and name tables; real libraries stay far below.
constexpr uint64_t kMaxTableBytes = 16u << 20;

template <class T>
T field(const unsigned char* p)
{
    T v;
    memcpy(&v, p, sizeof v); // ELF data is little-endian, as is this host
    return v;
}

struct Section {
    uint32_t name;
    uint32_t type;
    uint64_t offset;
    uint64_t size;
    uint32_t link;
};

bool readSection(const ByteSource& image, uint64_t tableOffset, uint64_t entrySize, uint64_t index, Section& s)
{
    unsigned char h[kShdrSize];
    // index < count and count * entrySize fits the image (checked by the caller): no overflow.
    if (!image.read(tableOffset + index * entrySize, h, sizeof h))
        return false;
    s.name = field<uint32_t>(h + 0);
    s.type = field<uint32_t>(h + 4);
    s.offset = field<uint64_t>(h + 24);
    s.size = field<uint64_t>(h + 32);
    s.link = field<uint32_t>(h + 40);
    return true;
}

bool inside(const ByteSource& image, uint64_t offset, uint64_t size)
{
    return offset <= image.size() && size <= image.size() - offset;
}

} // namespace

size_t versionBlockLength(const char* bytes, size_t size)
{
    if (size < sizeof kaxver::kMagic || memcmp(bytes, kaxver::kMagic, sizeof kaxver::kMagic) != 0)
        return 0;
    size_t pos = sizeof kaxver::kMagic;
    for (;;) {
        if (pos >= size)
            return 0;
        if (bytes[pos] == '\0')
            return pos + 1;
        for (int part = 0; part < 2; ++part) { // name, then text
            const void* end = memchr(bytes + pos, '\0', size - pos);
            if (!end)
                return 0;
            pos = static_cast<size_t>(static_cast<const char*>(end) - bytes) + 1;
        }
    }
}

bool readVersionBlock(const ByteSource& image, std::string& block)
{
    unsigned char e[kEhdrSize];
    if (!image.read(0, e, sizeof e))
        return false;
    if (e[0] != 0x7f || e[1] != 'E' || e[2] != 'L' || e[3] != 'F' || e[4] != 2 /* 64-bit */ ||
        e[5] != 1 /* little-endian */)
        return false;
    uint64_t shoff = field<uint64_t>(e + 40);
    uint16_t shentsize = field<uint16_t>(e + 58);
    uint64_t shnum = field<uint16_t>(e + 60);
    uint32_t shstrndx = field<uint16_t>(e + 62);
    if (shoff == 0 || shentsize < kShdrSize || shoff > image.size())
        return false;
    if (shnum == 0 || shstrndx == kShnXindex) {
        // Large section counts live in the first section header.
        Section first{};
        if (!readSection(image, shoff, shentsize, 0, first))
            return false;
        if (shnum == 0)
            shnum = first.size;
        if (shstrndx == kShnXindex)
            shstrndx = first.link;
    }
    if (shnum == 0 || shnum > (image.size() - shoff) / shentsize || shstrndx >= shnum)
        return false;

    // The section table and the name table are read whole: two reads instead of two per section.
    if (shnum * shentsize > kMaxTableBytes)
        return false;
    std::vector<unsigned char> table(static_cast<size_t>(shnum * shentsize));
    if (!image.read(shoff, table.data(), table.size()))
        return false;
    auto sectionAt = [&](uint64_t index) {
        const unsigned char* h = table.data() + index * shentsize;
        return Section{field<uint32_t>(h + 0), field<uint32_t>(h + 4), field<uint64_t>(h + 24),
                       field<uint64_t>(h + 32), field<uint32_t>(h + 40)};
    };
    Section names = sectionAt(shstrndx);
    // An empty name table names no section, so none can be the version block.
    if (names.type == kShtNobits || names.size == 0 || names.size > kMaxTableBytes ||
        !inside(image, names.offset, names.size))
        return false;
    std::vector<char> nameBytes(static_cast<size_t>(names.size));
    if (!image.read(names.offset, nameBytes.data(), nameBytes.size()))
        return false;

    for (uint64_t i = 0; i < shnum; ++i) {
        Section s = sectionAt(i);
        if (s.name >= names.size || names.size - s.name < sizeof kSectionName ||
            memcmp(nameBytes.data() + s.name, kSectionName, sizeof kSectionName) != 0)
            continue;
        if (s.type == kShtNobits || s.size == 0 || s.size > kMaxVersionBlock || !inside(image, s.offset, s.size))
            return false;
        std::string bytes(static_cast<size_t>(s.size), '\0');
        if (!image.read(s.offset, bytes.data(), bytes.size()))
            return false;
        size_t length = versionBlockLength(bytes.data(), bytes.size());
        if (length == 0)
            return false;
        bytes.resize(length); // drop alignment padding
        block = std::move(bytes);
        return true;
    }
    return false;
}


namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameNoCase(const char* a, const std::string& b)
{
    size_t n = strlen(a);
    if (n != b.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

const char kStringTable[] = "\\stringfileinfo\\041104b0\\";
const char kTranslation[] = "\\varfileinfo\\translation";
// Language 0x0411, code page 1200: the one string table a block carries.
const uint16_t kTranslationPair[2] = {0x0411, 0x04B0};

} // namespace

bool queryVersionValue(const char* block, size_t size, const std::string& subBlock, const void** value,
                       unsigned* length)
{
    if (versionBlockLength(block, size) == 0)
        return false;
    std::string key;
    for (char c : subBlock)
        key += c == '/' ? '\\' : lower(c);
    if (key == kTranslation) {
        *value = kTranslationPair;
        *length = sizeof kTranslationPair;
        return true;
    }
    size_t prefix = sizeof kStringTable - 1;
    if (key.compare(0, prefix, kStringTable) != 0)
        return false;
    std::string wanted = key.substr(prefix);
    size_t pos = sizeof kaxver::kMagic;
    // The block is sound (checked above): every name and text ends inside it.
    while (block[pos] != '\0') {
        const char* name = block + pos;
        const char* text = name + strlen(name) + 1;
        if (sameNoCase(name, wanted)) {
            *value = text;
            *length = static_cast<unsigned>(strlen(text) + 1);
            return true;
        }
        pos = static_cast<size_t>(text - block) + strlen(text) + 1;
    }
    return false;
}

} // namespace kaxw32
