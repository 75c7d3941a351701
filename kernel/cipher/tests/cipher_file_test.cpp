// Whole enciphered scene files: round trips in memory and on disk, the exported file steps,
// hostile files, and saves that fail without touching the target or leaving files behind.
#include "kaxBlowfish.h"
#include "kaxCipher.h"
#include "kaxCompressor.h"

#include "cipher_scene_text.h"
#include "kaxTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A file that cannot be opened comes back as an empty vector, just like an empty file, so a test
// that must tell the two apart also checks the folder listing.
std::vector<uint8_t> ReadFile(const fs::path &path)
{
    // Binary mode keeps line ends as they are, so the bytes compare exactly on every platform.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream closes when `out` leaves scope, so the caller can read the file, or save over it, as
// soon as this returns. An existing file is replaced, not appended to.
void WriteFile(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Fixture()
{
    return ReadFile(fs::path(CIPHER_TEST_DATA_DIR) / "cube_scene.txt");
}

// Names only, without the folder. They are sorted because a directory iterator promises no order,
// and the tests compare the result with a fixed list.
std::vector<std::string> FolderListing(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder per test, so listings show exactly what a step left behind.
class CipherFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = kaxtest::TestFolder();
    }
    // The write function and the options record are shared by the whole process. Resetting both
    // here also covers a test that an ASSERT ends early, which would otherwise leave `ShortWrite`
    // or a changed record to the next test.
    void TearDown() override
    {
        kaxCipherFile::SetWriteFunction(nullptr);
        gDeleteChipherObj();
    }
    // Returns a temporary string: `Path(...).c_str()` is good only until the end of the statement
    // that calls it, so a path used for longer has to be kept in a string first.
    std::string Path(const char *name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// Writes half of what it is given, as a full disk would.
size_t ShortWrite(const void *data, size_t size, size_t count, std::FILE *f)
{
    // Integer halving makes the result smaller than any count above zero: 100 items become 50, and
    // a single item becomes none. The caller can see the failure only by comparing the returned
    // count with the one it asked for.
    return std::fwrite(data, size, count / 2, f);
}

// Puts the value together byte by byte, so it needs neither an aligned address nor a little-endian
// host: 40 00 00 00 gives 64.
uint32_t ReadLE(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// A file with the given header fields over `body` (the bytes after the header), the header
// enciphered as a file holds it.
std::vector<uint8_t> CraftFile(uint32_t textSize, uint8_t flags, uint32_t p, uint32_t material,
                               const std::vector<uint8_t> &body)
{
    // The layout is 4 bytes of text size, 25 of header, then the body. In the file the flags are
    // at 4, the burial offset at 5, the material length at 9, and the remaining header bytes stay
    // zero.
    std::vector<uint8_t> file(4 + 25 + body.size(), 0);
    std::memcpy(file.data(), &textSize, 4);
    file[4] = flags;
    std::memcpy(file.data() + 5, &p, 4);
    std::memcpy(file.data() + 9, &material, 4);
    std::copy(body.begin(), body.end(), file.begin() + 29);
    // The header's key is the first 56 bytes of the body, so the body must be copied in before
    // this and must hold at least 56 bytes. The text size in front stays readable.
    const kaxBlowfish cipher(file.data() + 29, 56);
    // Three blocks of 8 cover header bytes 0 to 23; the 25th byte is left as it is.
    for (int at = 0; at < 24; at += 8)
        cipher.EncipherBlock(file.data() + 4 + at, file.data() + 4 + at);
    return file;
}

// Compresses each text a second time to work out what size the file must have, then checks the
// size, the stated text size and the deciphered text.
TEST(CipherFileMemory, RoundTripAndSize)
{
    const std::vector<uint8_t> texts[] = {Bytes("<"), Fixture(), Bytes(MakeSceneText(300000, 5))};
    for (const auto &text : texts) {
        SCOPED_TRACE(text.size());
        std::vector<uint8_t> file, back;
        ASSERT_EQ(kaxCipherFile::Encipher(text.data(), text.size(), file), kaxCipherStatus::Ok);
        std::vector<uint8_t> compressed;
        kaxCompressor::Compress(text.data(), text.size(), compressed);
        // At least 10 zero bytes follow the stream, then as many as fill the last 8-byte block. A
        // stream of 102 bytes gives 119 / 8 * 8 = 112, with 10 zeros; one of 103 gives 120, with
        // 17.
        const size_t e = (compressed.size() + 10 + 7) / 8 * 8;
        // The 93 extra bytes are 4 of text size, 25 of header and 64 of key material.
        EXPECT_EQ(file.size(), e + 93);
        EXPECT_EQ(ReadLE(file.data()), text.size());
        ASSERT_EQ(kaxCipherFile::Decipher(file.data(), file.size(), back), kaxCipherStatus::Ok);
        EXPECT_TRUE(back == text);
    }
}

TEST(CipherFileMemory, FreshKeyMaterialEveryTime)
{
    const std::vector<uint8_t> text = Fixture();
    std::vector<uint8_t> first, second, back;
    ASSERT_EQ(kaxCipherFile::Encipher(text.data(), text.size(), first), kaxCipherStatus::Ok);
    ASSERT_EQ(kaxCipherFile::Encipher(text.data(), text.size(), second), kaxCipherStatus::Ok);
    // The size follows from the text alone: the compressed stream is the same both times and the
    // material has a fixed length, so only the contents may differ.
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    // No key is passed in, because the file carries its own material.
    ASSERT_EQ(kaxCipherFile::Decipher(second.data(), second.size(), back), kaxCipherStatus::Ok);
    EXPECT_TRUE(back == text);

    // The same material gives the same file.
    const std::vector<uint8_t> material(64, 0x3C);
    // This overload takes the 64 bytes of material from the caller, which leaves nothing random in
    // the result.
    std::vector<uint8_t> a, b;
    kaxCipherFile::Encipher(text.data(), text.size(), material.data(), a);
    kaxCipherFile::Encipher(text.data(), text.size(), material.data(), b);
    EXPECT_EQ(a, b);
    // The text does not show through.
    const std::string plainWord = "StdPerspectiveSceneBox";
    // The search tells something only while the fixture contains this word, so keep the two in
    // step when the fixture changes.
    EXPECT_EQ(std::search(a.begin(), a.end(), plainWord.begin(), plainWord.end()), a.end());
}

TEST(CipherFileMemory, EmptyTextSavesNothing)
{
    // Starts with a byte in it, so the check below shows that a refused call empties the output.
    std::vector<uint8_t> file{1};
    EXPECT_EQ(kaxCipherFile::Encipher(nullptr, 0, file), kaxCipherStatus::EmptyText);
    EXPECT_TRUE(file.empty());
}

// Every prefix of a sound file fails cleanly or (cut only in its zero padding) still gives the
// text; every single-byte change fails cleanly or yields a text of exactly the stated size.
TEST(CipherFileMemory, TruncatedAndBentFilesFailCleanly)
{
    const std::vector<uint8_t> text = Fixture();
    std::vector<uint8_t> file, back;
    ASSERT_EQ(kaxCipherFile::Encipher(text.data(), text.size(), file), kaxCipherStatus::Ok);
    // Starts at 0 and stops one byte before the full size, so every proper prefix is tried,
    // including those that end inside the size field or the header.
    for (size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        if (kaxCipherFile::Decipher(file.data(), n, back) == kaxCipherStatus::Ok) {
            // The data ends in 10 to 17 zero bytes and has to stay a whole number of blocks, so
            // dropping the last 8 bytes can still leave a complete stream. Dropping 16 or more
            // must not succeed.
            EXPECT_GT(n, file.size() - 16);
            EXPECT_TRUE(back == text);
        } else {
            EXPECT_TRUE(back.empty());
        }
    }
    for (size_t at = 0; at < file.size(); ++at) {
        std::vector<uint8_t> bent = file;
        // Flips the highest and the lowest bit of one byte, in turn for the size field, the
        // header, the data and the material.
        bent[at] ^= 0x81;
        if (kaxCipherFile::Decipher(bent.data(), bent.size(), back) == kaxCipherStatus::Ok) {
            // The expected size comes from the bent file, not from the fixture, because a change
            // in the first four bytes changes the stated size itself.
            EXPECT_EQ(back.size(), ReadLE(bent.data())) << at;
        }
    }
}

TEST(CipherFileMemory, HostileHeadersAndSizes)
{
    const std::vector<uint8_t> text = Fixture();
    std::vector<uint8_t> sound, back;
    ASSERT_EQ(kaxCipherFile::Encipher(text.data(), text.size(), sound), kaxCipherStatus::Ok);
    // Takes the 93 fixed bytes off again to get the length of the enciphered data, from which the
    // cases derive the burial offset.
    const uint32_t e = static_cast<uint32_t>(sound.size() - 93);
    const std::vector<uint8_t> body(sound.begin() + 29, sound.end());   // data and material after the header

    // The first case rebuilds the sound file from its own parts and must decipher. It shows that
    // `CraftFile` matches the real layout, so the other cases fail for what they change. The
    // material sits in `body` at 2 * (e / 3), so a case that is not about the offset has to pass
    // that value, unless it fails anyway. The last case is 84 bytes, one less than 4 + 25 + 56.
    struct {
        const char *name;
        std::vector<uint8_t> file;
        kaxCipherStatus expected;
    } const cases[] = {
        {"sound, as crafted", CraftFile(ReadLE(sound.data()), 0x80, 2 * (e / 3), 64, body), kaxCipherStatus::Ok},
        {"flags 132", CraftFile(ReadLE(sound.data()), 132, 2 * (e / 3), 64, body), kaxCipherStatus::NotCipherFile},
        {"burial past the data", CraftFile(ReadLE(sound.data()), 0x80, e + 1, 64, body), kaxCipherStatus::Damaged},
        {"burial offset negative", CraftFile(ReadLE(sound.data()), 0x80, 0x80000000u, 64, body),
         kaxCipherStatus::Damaged},
        {"material length 63", CraftFile(ReadLE(sound.data()), 0x80, 2 * (e / 3), 63, body),
         kaxCipherStatus::Damaged},
        {"material length past the file", CraftFile(ReadLE(sound.data()), 0x80, 0, 0x7FFFFFFF, body),
         kaxCipherStatus::Damaged},
        {"text size zero", CraftFile(0, 0x80, 2 * (e / 3), 64, body), kaxCipherStatus::Damaged},
        {"text size above the bound", CraftFile(0x7FFFFFFF, 0x80, 2 * (e / 3), 64, body),
         kaxCipherStatus::Damaged},
        {"text size all bits", CraftFile(0xFFFFFFFF, 0x80, 2 * (e / 3), 64, body), kaxCipherStatus::Damaged},
        {"text size larger than the stream", CraftFile(ReadLE(sound.data()) + 100000, 0x80, 2 * (e / 3), 64, body),
         kaxCipherStatus::Damaged},
        {"data not whole blocks", CraftFile(ReadLE(sound.data()), 0x80, 0, 64,
                                            std::vector<uint8_t>(body.begin(), body.end() - 3)),
         kaxCipherStatus::Damaged},
        {"no data at all", CraftFile(ReadLE(sound.data()), 0x80, 0, 64, std::vector<uint8_t>(64, 1)),
         kaxCipherStatus::Damaged},
        {"shorter than a header key", std::vector<uint8_t>(84, 0), kaxCipherStatus::NotCipherFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kaxCipherFile::Decipher(c.file.data(), c.file.size(), back), c.expected);
        if (c.expected == kaxCipherStatus::Ok) {
            EXPECT_TRUE(back == text);
        }
    }
}

// A plain scene or any other file is not taken for an enciphered one.
TEST(CipherFileMemory, ForeignFilesFail)
{
    std::vector<uint8_t> back;
    const std::vector<uint8_t> scene = Bytes(MakeSceneText(5000, 2));
    EXPECT_NE(kaxCipherFile::Decipher(scene.data(), scene.size(), back), kaxCipherStatus::Ok);
    std::mt19937 rng(11);
    // The fixed seed gives the same 200 files on every run. Their sizes run from 85 to 484 bytes,
    // so none is refused merely for being too short to hold a header and its key.
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> junk(85 + rng() % 400);
        for (auto &b : junk)
            b = static_cast<uint8_t>(rng());
        EXPECT_NE(kaxCipherFile::Decipher(junk.data(), junk.size(), back), kaxCipherStatus::Ok);
    }
}

TEST_F(CipherFileTest, SaveAndLoad)
{
    const std::vector<uint8_t> text = Bytes(MakeSceneText(100000, 8));
    const std::string target = Path("scene.kax");
    ASSERT_EQ(kaxCipherFile::Save(target.c_str(), text.data(), text.size()), kaxCipherStatus::Ok);
    std::vector<uint8_t> back;
    ASSERT_EQ(kaxCipherFile::Load(target.c_str(), back), kaxCipherStatus::Ok);
    EXPECT_TRUE(back == text);

    // Saving again replaces the file.
    const std::vector<uint8_t> other = Fixture();
    ASSERT_EQ(kaxCipherFile::Save(target.c_str(), other.data(), other.size()), kaxCipherStatus::Ok);
    ASSERT_EQ(kaxCipherFile::Load(target.c_str(), back), kaxCipherStatus::Ok);
    EXPECT_TRUE(back == other);
    // One entry after two saves: the replacement left no second file behind.
    EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"scene.kax"});
}

// The new file beside the target has a short name of its own: every name the folder takes (255
// bytes at most) is saved, a Korean one of 85 characters (255 bytes) too, and replaced again.
TEST_F(CipherFileTest, AnyNameTheFolderTakesIsSaved)
{
    std::string korean;
    for (int i = 0; i < 85; ++i)
        korean += "\xEA\xB0\x80"; // U+AC00
    std::vector<std::string> names = {korean};
    // These are full lengths in bytes, the extension included. At 252, a temporary name made by
    // adding four more characters to the target would come to 256 and no longer fit.
    for (size_t length : {233u, 234u, 252u, 254u, 255u})
        names.push_back(std::string(length - 4, 'n') + ".kax");
    const std::vector<uint8_t> text = Fixture();
    const std::vector<uint8_t> other = Bytes(MakeSceneText(1000, 3));
    for (const std::string &name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), 255u);
        const std::string target = Path(name.c_str());
        // The first pass creates the file and the second replaces it, so both ways of saving meet
        // every name.
        for (const std::vector<uint8_t> *saved : {&text, &other}) {
            ASSERT_EQ(kaxCipherFile::Save(target.c_str(), saved->data(), saved->size()), kaxCipherStatus::Ok);
            std::vector<uint8_t> back;
            ASSERT_EQ(kaxCipherFile::Load(target.c_str(), back), kaxCipherStatus::Ok);
            EXPECT_TRUE(back == *saved);
        }
        EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{name});
        // Removed so that the next listing again holds one name only.
        fs::remove(folder_ / name);
    }
}

TEST_F(CipherFileTest, BackslashesSeparateFolders)
{
    fs::create_directories(folder_ / "sub");
    const std::vector<uint8_t> text = Fixture();
    // A backslash is an ordinary name character on POSIX systems. Unless the path is converted,
    // the save would create a file called `sub\scene.KAX` in the parent folder, which the `exists`
    // check below would notice.
    std::string windowsName = Path("sub") + "\\scene.KAX";
    ASSERT_EQ(kaxCipherFile::Save(windowsName.c_str(), text.data(), text.size()), kaxCipherStatus::Ok);
    EXPECT_TRUE(fs::exists(folder_ / "sub" / "scene.KAX"));
    std::vector<uint8_t> back;
    EXPECT_EQ(kaxCipherFile::Load(windowsName.c_str(), back), kaxCipherStatus::Ok);
    // The probe has to convert the path too, and it works without an options record.
    EXPECT_TRUE(gGetCipherInfo(windowsName.c_str(), nullptr));
}

// A file called like the old temporary name beside the scene is the user's own: left alone.
TEST_F(CipherFileTest, NeighbourTmpFileIsUntouched)
{
    const std::vector<uint8_t> mine = Bytes("the user's own notes");
    WriteFile(folder_ / "scene.tmp", mine);
    const std::vector<uint8_t> text = Fixture();
    ASSERT_EQ(kaxCipherFile::Save(Path("scene.kax").c_str(), text.data(), text.size()), kaxCipherStatus::Ok);
    std::vector<uint8_t> back;
    ASSERT_EQ(kaxCipherFile::Load(Path("scene.kax").c_str(), back), kaxCipherStatus::Ok);
    EXPECT_EQ(ReadFile(folder_ / "scene.tmp"), mine);
    // The listing shows that the neighbour is still there and that the save added nothing but its
    // target.
    EXPECT_EQ(FolderListing(folder_), (std::vector<std::string>{"scene.kax", "scene.tmp"}));
}

TEST_F(CipherFileTest, FailedSaveKeepsTheTarget)
{
    const std::vector<uint8_t> old = Bytes("previous contents");
    WriteFile(folder_ / "scene.kax", old);
    const std::vector<uint8_t> text = Fixture();

    // Covers the failure that comes after writing has begun; the two calls further down fail for
    // an empty text and for a folder that does not exist.
    kaxCipherFile::SetWriteFunction(&ShortWrite);
    EXPECT_EQ(kaxCipherFile::Save(Path("scene.kax").c_str(), text.data(), text.size()),
              kaxCipherStatus::WriteFailed);
    // Put back before the next calls, so that their results come from their own arguments and not
    // from the short write.
    kaxCipherFile::SetWriteFunction(nullptr);
    EXPECT_EQ(kaxCipherFile::Save(Path("scene.kax").c_str(), nullptr, 0), kaxCipherStatus::EmptyText);
    EXPECT_EQ(kaxCipherFile::Save(Path("missing/scene.kax").c_str(), text.data(), text.size()),
              kaxCipherStatus::WriteFailed);

    // One check after all three failures is enough: damage done by any of them would still show
    // here.
    EXPECT_EQ(ReadFile(folder_ / "scene.kax"), old);
    EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"scene.kax"});
}

TEST_F(CipherFileTest, LoadFailures)
{
    std::vector<uint8_t> back;
    EXPECT_EQ(kaxCipherFile::Load(Path("absent.kax").c_str(), back), kaxCipherStatus::ReadFailed);
    fs::create_directories(folder_ / "folder.kax");
    // A folder with the right extension has to be reported like a missing file, even on systems
    // that let a folder be opened for reading.
    EXPECT_EQ(kaxCipherFile::Load(Path("folder.kax").c_str(), back), kaxCipherStatus::ReadFailed);
    WriteFile(folder_ / "empty.kax", {});
    // An empty file can be read, so the refusal is about its contents and not about the reading.
    EXPECT_EQ(kaxCipherFile::Load(Path("empty.kax").c_str(), back), kaxCipherStatus::NotCipherFile);
    WriteFile(folder_ / "plain.kax", Fixture());
    // Only success is ruled out: which error comes back depends on the flags that the plain text
    // happens to give when its bytes are deciphered as a header.
    EXPECT_NE(kaxCipherFile::Load(Path("plain.kax").c_str(), back), kaxCipherStatus::Ok);
    EXPECT_TRUE(back.empty());
}

TEST_F(CipherFileTest, OptionsRecord)
{
    void *record = gCreateChipherObj();
    ASSERT_NE(record, nullptr);
    // There is one record at a time: a second call returns the same pointer until the record is
    // deleted.
    EXPECT_EQ(gCreateChipherObj(), record);
    EXPECT_TRUE(static_cast<kaxCipherOperator::CipherCode *>(record)->isNew);
    gSetIsNew(record, false);
    EXPECT_FALSE(static_cast<kaxCipherOperator::CipherCode *>(record)->isNew);
    // A null record is accepted and ignored.
    gSetIsNew(nullptr, true);
    // `record` dangles from here on. The second delete shows that deleting with no record present
    // does no harm.
    gDeleteChipherObj();
    gDeleteChipherObj();
    // `isNew` was set to false above, so reading true here shows that the delete dropped the old
    // state and a new record starts with its defaults.
    EXPECT_TRUE(static_cast<kaxCipherOperator::CipherCode *>(gCreateChipherObj())->isNew);
}

TEST_F(CipherFileTest, CipherInfoProbe)
{
    const std::vector<uint8_t> text = Fixture();
    std::vector<uint8_t> file;
    ASSERT_EQ(kaxCipherFile::Encipher(text.data(), text.size(), file), kaxCipherStatus::Ok);
    WriteFile(folder_ / "a.kax", file);
    WriteFile(folder_ / "b.KAX", file);
    // Holds the same bytes as `a.kax`, so it is the extension alone that makes the probe refuse
    // it. `b.KAX` shows that the case of the extension does not matter.
    WriteFile(folder_ / "c.txt", file);
    // 70 bytes end inside the header's key, which reaches up to byte 85.
    WriteFile(folder_ / "short.kax", std::vector<uint8_t>(file.begin(), file.begin() + 70));
    WriteFile(folder_ / "plain.kax", std::vector<uint8_t>(200, '<'));
    void *record = gCreateChipherObj();
    EXPECT_TRUE(gGetCipherInfo(Path("a.kax").c_str(), record));
    EXPECT_TRUE(gGetCipherInfo(Path("b.KAX").c_str(), record));
    EXPECT_FALSE(gGetCipherInfo(Path("c.txt").c_str(), record));
    EXPECT_FALSE(gGetCipherInfo(Path("short.kax").c_str(), record));
    EXPECT_FALSE(gGetCipherInfo(Path("absent.kax").c_str(), record));
    EXPECT_FALSE(gGetCipherInfo(nullptr, record));

    uint8_t header[25];
    // The header starts after the 4-byte text size. In the deciphered copy the flags are at 0, the
    // burial offset at 1 and the material length at 5.
    EXPECT_TRUE(gGetHeader(record, file.data() + 4, header));
    EXPECT_EQ(header[0], 0x80);
    EXPECT_EQ(ReadLE(header + 5), 64u);
}

// The exported steps in the order a save and a load run them.
TEST_F(CipherFileTest, CompressEncodeDecodeSteps)
{
    const std::vector<uint8_t> text = Bytes(MakeSceneText(60000, 4));
    WriteFile(folder_ / "work.bin", text);
    // Compresses the file in place and returns the size of the text before compression. That
    // number has to be kept for `gDoEncode`, which writes it at the front of the file.
    ASSERT_EQ(gDoCompress(Path("work.bin").c_str()), static_cast<long>(text.size()));
    const std::vector<uint8_t> compressed = ReadFile(folder_ / "work.bin");
    EXPECT_LT(compressed.size(), text.size());

    void *record = gCreateChipherObj();
    gSetIsNew(record, false);
    ASSERT_TRUE(gDoEncode(Path("work.bin").c_str(), Path("scene.kax").c_str(), record,
                          static_cast<long>(text.size())));
    const std::vector<uint8_t> file = ReadFile(folder_ / "scene.kax");
    EXPECT_EQ(file.size(), (compressed.size() + 10 + 7) / 8 * 8 + 93);

    // Takes the whole file, text size included, and undoes only the burial and the encipherment:
    // what it writes is still compressed.
    ASSERT_TRUE(gDoDecode(static_cast<long>(file.size()), file.data(), record, Path("data.bin").c_str()));
    const std::vector<uint8_t> data = ReadFile(folder_ / "data.bin");
    // The padding stays in the output because nothing in the file states the exact length of the
    // stream.
    ASSERT_GE(data.size(), compressed.size() + 10);
    EXPECT_TRUE(std::equal(compressed.begin(), compressed.end(), data.begin()));
    EXPECT_TRUE(std::all_of(data.begin() + compressed.size(), data.end(), [](uint8_t b) { return b == 0; }));
    std::vector<uint8_t> back;
    // The decompressor stops after the stated number of text bytes, so the zeros behind the stream
    // do not matter.
    ASSERT_TRUE(kaxCompressor::Decompress(data.data(), data.size(), ReadLE(file.data()), back));
    EXPECT_TRUE(back == text);

    std::vector<uint8_t> loaded;
    // `Load` reads what the separate steps wrote, so both ways share one format.
    ASSERT_EQ(kaxCipherFile::Load(Path("scene.kax").c_str(), loaded), kaxCipherStatus::Ok);
    EXPECT_TRUE(loaded == text);
}

TEST_F(CipherFileTest, CompressFailures)
{
    WriteFile(folder_ / "empty.txt", {});
    // Zero is the result for an empty file as well as for a failure, so a caller cannot tell the
    // two apart by it.
    EXPECT_EQ(gDoCompress(Path("empty.txt").c_str()), 0);
    EXPECT_TRUE(ReadFile(folder_ / "empty.txt").empty());
    EXPECT_EQ(gDoCompress(Path("absent.txt").c_str()), 0);

    // An output that cannot be written is a failure, and the input stays as it was.
    const std::vector<uint8_t> text = Fixture();
    WriteFile(folder_ / "scene.txt", text);
    kaxCipherFile::SetWriteFunction(&ShortWrite);
    EXPECT_EQ(gDoCompress(Path("scene.txt").c_str()), 0);
    kaxCipherFile::SetWriteFunction(nullptr);
    // The compressed bytes were meant to replace this very file, so the old contents must survive
    // until the new ones are completely written.
    EXPECT_EQ(ReadFile(folder_ / "scene.txt"), text);
    EXPECT_EQ(FolderListing(folder_), (std::vector<std::string>{"empty.txt", "scene.txt"}));
}

TEST_F(CipherFileTest, EncodeAndDecodeFailures)
{
    const std::vector<uint8_t> old = Bytes("previous contents");
    WriteFile(folder_ / "scene.kax", old);
    WriteFile(folder_ / "work.bin", Bytes("compressed bytes"));
    void *record = gCreateChipherObj();

    // Each of the first three calls has one bad argument: a missing input, then a text size of
    // zero, then a negative one. The fourth has good arguments and fails in the writing.
    EXPECT_FALSE(gDoEncode(Path("absent.bin").c_str(), Path("scene.kax").c_str(), record, 100));
    EXPECT_FALSE(gDoEncode(Path("work.bin").c_str(), Path("scene.kax").c_str(), record, 0));
    EXPECT_FALSE(gDoEncode(Path("work.bin").c_str(), Path("scene.kax").c_str(), record, -5));
    kaxCipherFile::SetWriteFunction(&ShortWrite);
    EXPECT_FALSE(gDoEncode(Path("work.bin").c_str(), Path("scene.kax").c_str(), record, 100));
    kaxCipherFile::SetWriteFunction(nullptr);
    EXPECT_EQ(ReadFile(folder_ / "scene.kax"), old);

    // Decoding: too short, invalid header, damaged offsets write nothing.
    const std::vector<uint8_t> tooShort(84, 0);
    // 84 is one byte short of the 4 + 25 + 56 needed to decipher a header. The length is signed,
    // so -1 must be refused as well and not be taken for a huge size.
    EXPECT_FALSE(gDoDecode(84, tooShort.data(), record, Path("out.bin").c_str()));
    EXPECT_FALSE(gDoDecode(-1, tooShort.data(), record, Path("out.bin").c_str()));
    // 100 bytes leave 36 of data beside the 64 of material, so the offset of 1000 used below lies
    // far beyond the data.
    const std::vector<uint8_t> body(100, 7);
    const std::vector<uint8_t> invalid = CraftFile(10, 200, 0, 64, body);
    EXPECT_FALSE(gDoDecode(static_cast<long>(invalid.size()), invalid.data(), record, Path("out.bin").c_str()));
    const std::vector<uint8_t> badOffset = CraftFile(10, 0x80, 1000, 64, body);
    EXPECT_FALSE(gDoDecode(static_cast<long>(badOffset.size()), badOffset.data(), record, Path("out.bin").c_str()));
    // A plain header: nothing to decipher, nothing written.
    const std::vector<uint8_t> plain = CraftFile(10, 0x05, 0, 64, body);
    // True here means that nothing went wrong, not that an output exists: the flags 0x05 lack the
    // top bit, so there is no `out.bin` afterwards.
    EXPECT_TRUE(gDoDecode(static_cast<long>(plain.size()), plain.data(), record, Path("out.bin").c_str()));
    EXPECT_EQ(FolderListing(folder_), (std::vector<std::string>{"scene.kax", "work.bin"}));
}

} // namespace
