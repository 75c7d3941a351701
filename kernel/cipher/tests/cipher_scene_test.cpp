// Whole scenes saved enciphered and loaded back through the serializer, and the loader's
// failure message. Value objects stand in for boxes: the serializer makes them without a kernel.
#include "kaxCipher.h"
#include "kaxCipherScene.h"
#include "kaxAllocFail.h"
#include "kaxList.h"
#include "kaxNumber.h"
#include "kaxString.h"
#include "kaxStringTable.h"
#include "kaxTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CipherSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = kaxtest::TestFolder();
        scene_.Add(kaxNumber(42));
        scene_.Add(kaxString(StrPtr("a box & its <slots>")));
        scene_.Add(kaxNumber(2.5));
        kaxList inner;
        inner.Add(kaxNumber(-7));
        scene_.Add(inner);
    }
    void TearDown() override { gDeleteChipherObj(); }

    std::string Path(const char *name) const { return (folder_ / name).string(); }
    std::vector<uint8_t> ReadFile(const char *name) const
    {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WriteFile(const char *name, const std::vector<uint8_t> &bytes) const
    {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path folder_;
    kaxList scene_;
};

TEST_F(CipherSceneTest, SavedSceneLoadsBackEqual)
{
    void *record = gCreateChipherObj();
    ASSERT_TRUE(gSaveByCipher(nullptr, &scene_, Path("scene.kax").c_str(), true, record));
    EXPECT_TRUE(gGetCipherInfo(Path("scene.kax").c_str(), record));

    StrPtr message("");
    std::unique_ptr<kaxObject> loaded(gLoadByCipher(nullptr, Path("scene.kax").c_str(), record, &message));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == scene_);
    EXPECT_EQ(message.StrLen(), 0u);

    // Saved again under new key material: another file, the same scene.
    const std::vector<uint8_t> first = ReadFile("scene.kax");
    ASSERT_TRUE(gSaveByCipher(nullptr, &scene_, Path("scene.kax").c_str(), true, record));
    EXPECT_NE(ReadFile("scene.kax"), first);
    loaded.reset(gLoadByCipher(nullptr, Path("scene.kax").c_str(), record, nullptr));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == scene_);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(CipherSceneTest, EmptySceneSavesNothing)
{
    const kaxObject silent;   // writes no text at all
    EXPECT_FALSE(gSaveByCipher(nullptr, &silent, Path("scene.kax").c_str(), true, gCreateChipherObj()));
    EXPECT_FALSE(gSaveByCipher(nullptr, nullptr, Path("scene.kax").c_str(), true, gCreateChipherObj()));
    EXPECT_FALSE(fs::exists(folder_ / "scene.kax"));
}

TEST_F(CipherSceneTest, FailedLoadsSetTheMessage)
{
    const StrPtr expected = LoadResString(20);
    ASSERT_GT(expected.StrLen(), 0u);
    void *record = gCreateChipherObj();

    // Unreadable or not enciphered: the message is set whatever it held.
    WriteFile("plain.kax", std::vector<uint8_t>(200, '<'));
    for (const char *name : {"absent.kax", "plain.kax"}) {
        SCOPED_TRACE(name);
        StrPtr message("earlier text");
        EXPECT_EQ(gLoadByCipher(nullptr, Path(name).c_str(), record, &message), nullptr);
        EXPECT_TRUE(message == expected);
        EXPECT_EQ(gLoadByCipher(nullptr, Path(name).c_str(), record, nullptr), nullptr);
    }

    // A sound file whose text names no object: only an empty message is set.
    const std::string notATag = "no tag in here";
    std::vector<uint8_t> file;
    ASSERT_EQ(kaxCipherFile::Encipher(reinterpret_cast<const uint8_t *>(notATag.data()), notATag.size(), file),
              kaxCipherStatus::Ok);
    WriteFile("empty.kax", file);
    StrPtr empty("");
    EXPECT_EQ(gLoadByCipher(nullptr, Path("empty.kax").c_str(), record, &empty), nullptr);
    EXPECT_TRUE(empty == expected);
    StrPtr kept("earlier text");
    EXPECT_EQ(gLoadByCipher(nullptr, Path("empty.kax").c_str(), record, &kept), nullptr);
    EXPECT_TRUE(kept == "earlier text");
}

// The save steps run one by one: compress a written text, then thaw it back into an object.
TEST_F(CipherSceneTest, ThawReadsACompressedText)
{
    ASSERT_TRUE(gSaveByCipher(nullptr, &scene_, Path("scene.kax").c_str(), true, nullptr));
    std::vector<uint8_t> text;
    ASSERT_EQ(kaxCipherFile::Load(Path("scene.kax").c_str(), text), kaxCipherStatus::Ok);
    WriteFile("work.bin", text);
    const long size = gDoCompress(Path("work.bin").c_str());
    ASSERT_EQ(size, static_cast<long>(text.size()));

    std::unique_ptr<kaxObject> thawed(gDoThaw(nullptr, size, Path("work.bin").c_str()));
    ASSERT_TRUE(thawed);
    EXPECT_TRUE(*thawed == scene_);
    EXPECT_EQ(gDoThaw(nullptr, size + 100000, Path("work.bin").c_str()), nullptr);
    EXPECT_EQ(gDoThaw(nullptr, -1, Path("work.bin").c_str()), nullptr);
    EXPECT_EQ(gDoThaw(nullptr, size, Path("absent.bin").c_str()), nullptr);
}

} // namespace

// Out of memory part-way: a save fails and leaves the earlier file as it was (no stray file), and
// an enciphered read fails whole (null) or reads the whole scene; nothing escapes.
TEST_F(CipherSceneTest, RunningOutOfMemoryKeepsFilesAndReadsWhole)
{
    kaxList other;
    other.Add(kaxString(StrPtr("another scene")));
    for (bool cipher : {false, true}) {
        SCOPED_TRACE(cipher ? "enciphered" : "plain");
        char const *name = cipher ? "scene.kax" : "scene.txt";
        const std::string path = Path(name);
        ASSERT_TRUE(kaxSaveScene(nullptr, &other, Path("new").c_str(), cipher));
        ASSERT_TRUE(kaxSaveScene(nullptr, &scene_, Path(name).c_str(), cipher));
        const std::vector<uint8_t> before = ReadFile(name);
        const auto files = std::distance(fs::directory_iterator(folder_), fs::directory_iterator());
        std::set<std::string> saves, reads;
        bool saved = false;
        KaxSweep(
            KaxAlloc::Heap, [] {},
            [&] {
                try {
                    saved = kaxSaveScene(nullptr, &other, path.c_str(), cipher);
                } catch (...) {
                    saved = false;
                    saves.insert("escaped");
                }
            },
            [&](long n) {
                if (!n)
                    return;
                std::vector<uint8_t> now = ReadFile(name);
                // An enciphered file differs on every save: its length tells the scene.
                bool old = cipher ? now.size() == before.size() : now == before;
                bool fresh = cipher ? now.size() == ReadFile("new").size() : now == ReadFile("new");
                saves.insert(std::string(saved ? "true " : "false ") + (old ? "old" : fresh ? "new" : "broken"));
                if (!old)
                    ASSERT_TRUE(kaxSaveScene(nullptr, &scene_, Path(name).c_str(), cipher));
                EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), files) << n;
            });
        std::string w;
        for (auto const &x : saves)
            w += (w.empty() ? "" : "; ") + x;
        EXPECT_EQ(w, "false old");
        ASSERT_TRUE(kaxSaveScene(nullptr, &scene_, path.c_str(), cipher)); // the last run saved the other

        if (!cipher)
            continue; // the plain read is the kernel's Load, run with the kernel's scene tests
        kaxObject *read = nullptr;
        void *record = gCreateChipherObj();
        KaxSweep(
            KaxAlloc::Heap, [&] { read = nullptr; },
            [&] {
                try {
                    read = gLoadByCipher(nullptr, path.c_str(), record, nullptr);
                } catch (...) {
                    reads.insert("escaped");
                }
            },
            [&](long n) {
                if (n)
                    reads.insert(!read ? "null" : *read == scene_ ? "whole" : "part");
                delete read;
            });
        std::string r;
        for (auto const &x : reads)
            r += (r.empty() ? "" : "; ") + x;
        EXPECT_EQ(r, "null; whole");
    }
}
