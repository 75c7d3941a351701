// The version-block reader against damaged and hostile library files.
#include "win32VersionInfo.h"
#include "windows.h"
#include "win32TestSupport.h"

#include <elf.h>
#include <functional>
#include <string>

namespace {

using kaxw32::MemorySource;
using kaxw32::readVersionBlock;

// Reads the plug-in from disk once and returns a copy each time, so a test can damage its image
// without affecting the others.
std::string pluginBytes()
{
    static const std::string bytes = kaxtest::readBytes(KAX_TEST_PLUGIN);
    return bytes;
}

// Reports just whether a block was found and drops its contents. The source gets a pointer into
// image, which therefore has to stay unchanged during the call.
bool hasBlock(const std::string& image)
{
    std::string block;
    MemorySource source(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    return readVersionBlock(source, block);
}

// Points into the string itself, so writing through it patches the image. The pointer ends with
// the next resize, and the string must be at least one ELF header long because nothing is checked
// here.
Elf64_Ehdr* header(std::string& image)
{
    return reinterpret_cast<Elf64_Ehdr*>(image.data());
}

// Finds the table through the image's own e_shoff, so it can be used only while that field is
// still sound. A patch that spoils the field has to do so last.
Elf64_Shdr* sectionHeader(std::string& image, size_t index)
{
    return reinterpret_cast<Elf64_Shdr*>(image.data() + header(image)->e_shoff + index * sizeof(Elf64_Shdr));
}

// The header of the ".verinfo" section of the (sound) image.
Elf64_Shdr* versionSection(std::string& image)
{
    Elf64_Ehdr* e = header(image);
    // e_shstrndx is the index of the section that holds the names, and each sh_name is an offset
    // into that section.
    const char* names = image.data() + sectionHeader(image, e->e_shstrndx)->sh_offset;
    for (size_t i = 0; i < e->e_shnum; ++i)
        if (std::string(names + sectionHeader(image, i)->sh_name) == ".verinfo")
            return sectionHeader(image, i);
    // The patches use the result unchecked; SoundPluginHasBlock is the test that shows it is not
    // null for the plug-in.
    return nullptr;
}

TEST(Win32VersionBlock, SoundPluginHasBlock)
{
    std::string image = pluginBytes();
    // The tests below mostly expect no block, and would pass without meaning if the undamaged
    // plug-in had none.
    ASSERT_TRUE(hasBlock(image));
    ASSERT_NE(versionSection(image), nullptr);
    std::string block;
    MemorySource source(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ASSERT_TRUE(readVersionBlock(source, block));
    // Eight bytes are compared, so the zero after the seven visible characters is part of the
    // check.
    EXPECT_EQ(block.compare(0, 8, std::string("KAXVER1\0", 8)), 0);
    EXPECT_EQ(block.back(), '\0');
}

TEST(Win32VersionBlock, NonElfAndTruncatedInputsHaveNoBlock)
{
    const std::string image = pluginBytes();
    EXPECT_FALSE(hasBlock(""));
    EXPECT_FALSE(hasBlock("MZ\x90\x00 not an ELF file at all, just text that is long enough to read a header"));
    EXPECT_FALSE(hasBlock(std::string("\x7f" "ELF", 4)));
    // Every cut of the file loses the section table at its end.
    for (size_t cut = 0; cut < image.size(); cut += cut < 128 ? 1 : 97)
        EXPECT_FALSE(hasBlock(image.substr(0, cut))) << cut;
    // The loop moves in steps of 97 after the first 128 lengths and may step over this one, the
    // smallest possible cut.
    EXPECT_FALSE(hasBlock(image.substr(0, image.size() - 1)));
}

TEST(Win32VersionBlock, HostileHeadersHaveNoBlock)
{
    using Patch = std::function<void(std::string&)>;
    // Each entry spoils one aspect of a sound image and names it for the failure message. Offsets
    // close to 2^64 are there because offset plus size can wrap: 0xfffffffffffffff8 plus 16 is 8,
    // which would look as if it lay inside the file.
    struct Case {
        const char* what;
        Patch patch;
    } cases[] = {
        {"32-bit class", [](std::string& i) { i[EI_CLASS] = ELFCLASS32; }},
        {"big-endian", [](std::string& i) { i[EI_DATA] = ELFDATA2MSB; }},
        {"section table far away", [](std::string& i) { header(i)->e_shoff = 0xfffffffffffffff0ULL; }},
        {"section table just past the end", [](std::string& i) { header(i)->e_shoff = i.size(); }},
        {"no section table", [](std::string& i) { header(i)->e_shoff = 0; }},
        {"entry size zero", [](std::string& i) { header(i)->e_shentsize = 0; }},
        {"entry size too small", [](std::string& i) { header(i)->e_shentsize = 8; }},
        {"entry size huge", [](std::string& i) { header(i)->e_shentsize = 0xffff; }},
        {"too many sections", [](std::string& i) { header(i)->e_shnum = 0xfffe; }},
        {"name table index out of range",
         [](std::string& i) { header(i)->e_shstrndx = static_cast<Elf64_Half>(header(i)->e_shnum); }},
        {"extended count huge",
         [](std::string& i) {
             // In ELF a section count of zero means that the real count is in sh_size of section
             // 0, so the huge number takes effect through that second route.
             header(i)->e_shnum = 0;
             sectionHeader(i, 0)->sh_size = 0xffffffffffffULL;
         }},
        {"extended name index huge",
         [](std::string& i) {
             // SHN_XINDEX likewise sends the reader to sh_link of section 0 for the index of the
             // name table.
             header(i)->e_shstrndx = SHN_XINDEX;
             sectionHeader(i, 0)->sh_link = 0xffffffff;
         }},
        {"name table offset bogus",
         [](std::string& i) { sectionHeader(i, header(i)->e_shstrndx)->sh_offset = 0xffffffffffff0000ULL; }},
        {"name table size bogus",
         [](std::string& i) { sectionHeader(i, header(i)->e_shstrndx)->sh_size = 0x7fffffffffffffffULL; }},
        {"name table empty", [](std::string& i) { sectionHeader(i, header(i)->e_shstrndx)->sh_size = 0; }},
        {"name table without bits", [](std::string& i) { sectionHeader(i, header(i)->e_shstrndx)->sh_type = SHT_NOBITS; }},
        {"block size huge", [](std::string& i) { versionSection(i)->sh_size = 1ULL << 40; }},
        {"block size over the limit", [](std::string& i) { versionSection(i)->sh_size = kaxw32::kMaxVersionBlock + 1; }},
        {"block size zero", [](std::string& i) { versionSection(i)->sh_size = 0; }},
        {"block offset bogus", [](std::string& i) { versionSection(i)->sh_offset = 0xfffffffffffffff8ULL; }},
        {"block runs past the end", [](std::string& i) { versionSection(i)->sh_offset = i.size() - 4; }},
        {"block without bits", [](std::string& i) { versionSection(i)->sh_type = SHT_NOBITS; }},
        {"block magic wrong", [](std::string& i) { i[versionSection(i)->sh_offset] = 'Q'; }},
        {"block end mark missing",
         [](std::string& i) {
             Elf64_Shdr* s = versionSection(i);
             // Starts at 8 to leave the magic intact, so the refusal comes from the missing zero
             // bytes at the end and not from the start of the block.
             for (size_t k = 8; k < s->sh_size; ++k)
                 i[s->sh_offset + k] = 'A';
         }},
        {"block name at end of name table",
         [](std::string& i) { versionSection(i)->sh_name = static_cast<Elf64_Word>(sectionHeader(i, header(i)->e_shstrndx)->sh_size - 2); }},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps the damage of one from hiding that of the next.
        std::string image = pluginBytes();
        c.patch(image);
        EXPECT_FALSE(hasBlock(image)) << c.what;
    }
}

TEST(Win32VersionBlock, BlockLengthChecksEndMarks)
{
    using kaxw32::versionBlockLength;
    // The 19 bytes are 8 for the magic with its zero, 5 for "Name", 5 for "Text" and one more zero
    // that ends the list.
    const std::string sound("KAXVER1\0Name\0Text\0\0", 19);
    EXPECT_EQ(versionBlockLength(sound.data(), sound.size()), 19u);
    // The length comes from the end marks, so the three bytes that follow are not counted.
    EXPECT_EQ(versionBlockLength((sound + "pad").data(), sound.size() + 3), 19u);
    // Any shorter length cuts off at least the final zero, and the answer is then 0 instead of a
    // partial length.
    for (size_t cut = 0; cut < sound.size(); ++cut)
        EXPECT_EQ(versionBlockLength(sound.data(), cut), 0u) << cut;
    // A block without entries is valid: the magic with its zero and the closing zero make 9.
    const std::string empty("KAXVER1\0\0", 9);
    EXPECT_EQ(versionBlockLength(empty.data(), empty.size()), 9u);
}

TEST(Win32VersionBlock, DamagedFileThroughTheFileCalls)
{
    auto dir = kaxtest::freshFolder();
    std::string image = pluginBytes();
    // Claims a block of 2^40 bytes, far more than the file holds, so the size has to be refused
    // before memory is set aside for it.
    versionSection(image)->sh_size = 1ULL << 40;
    kaxtest::writeBytes(dir / "Hostile.so", image);
    // The section table stands at the end of the file, so the first half has none, although its
    // header still points to one.
    kaxtest::writeBytes(dir / "Half.so", pluginBytes().substr(0, pluginBytes().size() / 2));
    kaxtest::writeBytes(dir / "Empty.so", "");
    for (const char* name : {"Hostile.so", "Half.so", "Empty.so"}) {
        DWORD handle;
        EXPECT_EQ(GetFileVersionInfoSizeA((dir / name).c_str(), &handle), 0u) << name;
        // Read before the next file call, which may set an error of its own.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND)) << name;
        char buf[256];
        EXPECT_FALSE(GetFileVersionInfoA((dir / name).c_str(), 0, sizeof buf, buf)) << name;
    }
    // A folder is not a library.
    EXPECT_EQ(GetFileVersionInfoSizeA(dir.c_str(), nullptr), 0u);
}

} // namespace
