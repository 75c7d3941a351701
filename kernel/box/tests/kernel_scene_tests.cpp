// Whole scenes through the kernel's Save and Load, plain and enciphered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kaxAllocFail.h"
#include "kaxCipher.h"
#include "kaxCipherFile.h"
#include "kaxNumber.h"
#include "kaxString.h"
#include "kaxStringTable.h"
#include "kaxTestFolder.h"
#include "kernel_test_support.h"

using namespace kt;

namespace {

std::string DataPath(char const *name)
{
    return kaxtest::TestPath(name);
}

void WriteText(std::string const &path, char const *text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace fs = std::filesystem;

std::vector<std::string> Listing(fs::path const &folder)
{
    std::vector<std::string> names;
    for (auto const &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process and answers its exit code (-1 when it ended by a signal).
template <class Body> int InChild(Body body)
{
    std::fflush(nullptr);
    pid_t const pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Scenes : public ::testing::Test {
protected:
    // root "top" with a number slot, children "one" and "two"; "one" has a string slot.
    kaxSimpleBox *MakeTree()
    {
        kaxSimpleBox *root = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
        root->SetBoxName(StrPtr("top"));
        kaxNumber n(42);
        root->AddSlot(StrPtr("Count"), &n, StrPtr("count"));
        for (char const *name : {"one", "two"}) {
            kaxSimpleBox *child = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
            child->SetBoxName(StrPtr(name));
            EXPECT_TRUE(child->Compose(root));
        }
        kaxString s(StrPtr("hello world"));
        root->RefChildren()[0]->AddSlot(StrPtr("Label"), &s, StrPtr("label"));
        return root;
    }
    void ExpectTree(kaxSimpleBox *box)
    {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetBoxName(), StrPtr("top"));
        ASSERT_EQ(box->RefChildren().GetLength(), 2u);
        EXPECT_EQ(box->RefChildren()[0]->GetBoxName(), StrPtr("one"));
        EXPECT_EQ(box->RefChildren()[1]->GetBoxName(), StrPtr("two"));
        auto const *n = dynamic_cast<kaxNumber const *>(box->Gimme(StrPtr("Count")));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(static_cast<int>(*n), 42);
        auto const *s = dynamic_cast<kaxString const *>(box->RefChildren()[0]->Gimme(StrPtr("Label")));
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(*s == StrPtr("hello world"));
    }
    TestKernel kernel;
};

} // namespace

TEST_F(Scenes, PlainSaveAndLoadRoundTrip)
{
    std::string const path = DataPath("plain.kac");
    kaxSimpleBox *tree = MakeTree();
    ASSERT_TRUE(kernel.Save(tree, path.c_str(), false, nullptr));
    kaxSimpleBox *loaded = kernel.Load(path.c_str(), nullptr, nullptr);
    ExpectTree(loaded);
    EXPECT_NE(kernel.RefRoot(), loaded); // Load does not make it the root
    // Written again and read back, the tree is still the same.
    std::string const again = DataPath("plain_again.kac");
    ASSERT_TRUE(kernel.Save(loaded, again.c_str(), false, nullptr));
    kaxSimpleBox *reloaded = kernel.Load(again.c_str(), nullptr, nullptr);
    ExpectTree(reloaded);
    if (reloaded)
        reloaded->Destroy();
    tree->Destroy();
    loaded->Destroy();
}

TEST_F(Scenes, SaveFailsForAFileThatCannotBeOpened)
{
    kaxSimpleBox *tree = MakeTree();
    EXPECT_FALSE(kernel.Save(tree, DataPath("no/such/folder/x.kac").c_str(), false, nullptr));
    tree->Destroy();
}

TEST_F(Scenes, LoadAnswersNullForWhatIsNoBoxTree)
{
    unsigned const before = kaxSimpleBox::GetCount();
    struct Case {
        char const *name;
        char const *text;
    };
    Case const cases[] = {
        {"number.kac", "<NUM>5</NUM>"},
        {"empty.kac", ""},
        {"words.kac", "no tags at all"},
        {"unknown.kac", "<NOSUCHTAG>1</NOSUCHTAG>"},
    };
    for (Case const &c : cases) {
        std::string const path = DataPath(c.name);
        WriteText(path, c.text);
        EXPECT_EQ(kernel.Load(path.c_str(), nullptr, nullptr), nullptr) << c.name;
    }
    EXPECT_EQ(kernel.Load(DataPath("missing.kac").c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(kaxSimpleBox::GetCount(), before);
}

TEST_F(Scenes, UnknownClassesBecomePlainBoxes)
{
    std::string const path = DataPath("unknown_class.kac");
    WriteText(path, "<BOX ClassName=\"NoSuchStage\"><BOX ClassName=\"AlsoUnknown\"></BOX></BOX>");
    kaxSimpleBox *box = kernel.Load(path.c_str(), nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetClassName(), StrPtr("SimpleBox"));
    ASSERT_EQ(box->RefChildren().GetLength(), 1u);
    box->Destroy();
}

TEST_F(Scenes, NameEndingInKaxWithoutCipherIsReadAsPlainText)
{
    std::string const path = DataPath("plain.KAX");
    kaxSimpleBox *tree = MakeTree();
    ASSERT_TRUE(kernel.Save(tree, path.c_str(), false, nullptr));
    ExpectTree(kernel.Load(path.c_str(), nullptr, nullptr));
    tree->Destroy();
    // The loaded tree is owned by the caller: destroy it through the kernel's root.
    kernel.Initialize();
}

TEST_F(Scenes, EncipheredSaveAndLoadRoundTrip)
{
    std::string const path = DataPath("secret.kax");
    void *record = gCreateChipherObj();
    kaxSimpleBox *tree = MakeTree();
    ASSERT_TRUE(kernel.Save(tree, path.c_str(), true, record));
    // Nothing of the scene text is readable in the file.
    EXPECT_EQ(ReadText(path).find("hello"), std::string::npos);
    StrPtr message("");
    kaxSimpleBox *loaded = kernel.Load(path.c_str(), record, &message);
    ExpectTree(loaded);
    EXPECT_EQ(message, StrPtr(""));
    tree->Destroy();
    if (loaded)
        loaded->Destroy();
    gDeleteChipherObj();
}

TEST_F(Scenes, DamagedEncipheredFileGivesTheUnprotectMessage)
{
    std::string const path = DataPath("damaged.kax");
    WriteText(path, "this is not an enciphered scene file at all, just words");
    void *record = gCreateChipherObj();
    StrPtr message("");
    EXPECT_EQ(kernel.Load(path.c_str(), record, &message), nullptr);
    EXPECT_EQ(message, LoadResString(20));
    EXPECT_GT(message.StrLen(), 0u);
    EXPECT_EQ(kernel.Load(DataPath("missing.kax").c_str(), record, nullptr), nullptr);
    gDeleteChipherObj();
}

// A save that fails part-way (here at a file-size limit, as on a full disk) leaves the earlier
// file whole and nothing beside it; the plain and the enciphered saves alike.
TEST_F(Scenes, FailedSaveKeepsTheEarlierFile)
{
    fs::path const folder = kaxtest::TestFolder();
    for (bool encipher : {false, true}) {
        std::string const name = encipher ? "scene.kax" : "scene.kac";
        std::string const path = (folder / name).string();
        kaxSimpleBox *tree = MakeTree();
        // Make the scene large enough that it cannot fit under the limit.
        std::string noise(64 * 1024, 'x');
        unsigned seed = 12345;
        for (char &c : noise)
            c = static_cast<char>('a' + (seed = seed * 1103515245u + 12345u) % 26);
        kaxString big(StrPtr(noise.c_str()));
        tree->AddSlot(StrPtr("Big"), &big, StrPtr("big"));
        void *record = encipher ? gCreateChipherObj() : nullptr;
        WriteText(path, "<BOX></BOX>");
        std::string const before = ReadText(path);
        int const code = InChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{8 * 1024, 8 * 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 3;
            return kernel.Save(tree, path.c_str(), true, record) ? 1 : 0;
        });
        EXPECT_EQ(code, 0) << name;
        EXPECT_EQ(ReadText(path), before) << name;
        EXPECT_EQ(Listing(folder), (std::vector<std::string>{name})) << name;
        // Without the limit the same save replaces the file.
        ASSERT_TRUE(kernel.Save(tree, path.c_str(), true, record)) << name;
        EXPECT_NE(ReadText(path), before) << name;
        EXPECT_EQ(Listing(folder), (std::vector<std::string>{name})) << name;
        fs::remove(path);
        tree->Destroy();
        if (record)
            gDeleteChipherObj();
    }
}

// A plain scene file cut anywhere: what was read is returned, and the text out says the file
// ended before its root was closed; the whole file says nothing.
TEST_F(Scenes, CutShortFileIsReportedInTheTextOut)
{
    fs::path const folder = kaxtest::TestFolder();
    std::string const whole = (folder / "whole.kac").string();
    kaxSimpleBox *tree = MakeTree();
    ASSERT_TRUE(kernel.Save(tree, whole.c_str(), false, nullptr));
    tree->Destroy();
    std::string const text = ReadText(whole);
    unsigned const before = kaxSimpleBox::GetCount();

    StrPtr message("");
    kaxSimpleBox *box = kernel.Load(whole.c_str(), nullptr, &message);
    ExpectTree(box);
    EXPECT_EQ(message, StrPtr(""));
    if (box)
        box->Destroy();

    std::string const cut = (folder / "cut.kac").string();
    int partial = 0;
    for (std::size_t n = 1; n < text.size(); ++n) {
        WriteText(cut, text.substr(0, n).c_str());
        StrPtr said("");
        kaxSimpleBox *read = kernel.Load(cut.c_str(), nullptr, &said);
        if (read) {
            ++partial;
            EXPECT_EQ(said, LoadResString(48)) << "cut at " << n;
            read->Destroy();
        } else {
            EXPECT_EQ(said, StrPtr("")) << "cut at " << n;
        }
        // No text out given: the partial tree alone.
        if (kaxSimpleBox *quiet = kernel.Load(cut.c_str(), nullptr, nullptr))
            quiet->Destroy();
    }
    EXPECT_GT(partial, 0);
    EXPECT_EQ(kaxSimpleBox::GetCount(), before);
    EXPECT_GT(LoadResString(48).StrLen(), 0u);
}

namespace {

// Scene text of `boxes` empty boxes under one root, about 11 bytes each; the root is not closed.
void WriteManyBoxes(std::string const &path, std::size_t boxes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("<BOX>", f);
    std::string chunk;
    for (int i = 0; i < 100000; ++i)
        chunk += "<BOX></BOX>";
    for (std::size_t done = 0; done < boxes; done += 100000)
        std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
}

// Virtual memory in use by this process, in bytes.
std::size_t AddressSpace()
{
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0;
    in >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

// Files that would take more memory than there is (a 125-byte enciphered file that thaws to
// 200 MB of boxes, and the same 200 MB as plain text): the load fails, frees what it read, and
// the kernel goes on. Run in a child under a small address-space limit.
TEST_F(Scenes, RunningOutOfMemoryFailsTheLoadAlone)
{
    fs::path const folder = kaxtest::TestFolder();
    std::string const plain = (folder / "boxes.kac").string();
    std::string const packed = (folder / "boxes.kax").string();
    std::string const small = (folder / "small.kac").string();
    std::size_t const boxes = 18200000; // 200 MB of text
    WriteManyBoxes(plain, boxes);
    {
        std::ifstream in(plain, std::ios::binary);
        std::vector<uint8_t> text((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(kaxCipherFile::Save(packed.c_str(), text.data(), text.size()), kaxCipherStatus::Ok);
    }
    EXPECT_LT(fs::file_size(packed), 200u);
    kaxSimpleBox *tree = MakeTree();
    ASSERT_TRUE(kernel.Save(tree, small.c_str(), false, nullptr));
    tree->Destroy();

    for (std::string const &path : {plain, packed}) {
        int const code = InChild([&] {
            void *record = gCreateChipherObj();
            unsigned const before = kaxSimpleBox::GetCount();
            std::size_t const room = AddressSpace() + (512u << 20);
            rlimit limit{room, room};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return 3;
            StrPtr message("");
            if (kernel.Load(path.c_str(), record, &message) != nullptr)
                return 4;
            if (kaxSimpleBox::GetCount() != before)
                return 5;
            // The kernel goes on: a sound file loads as before.
            kaxSimpleBox *box = kernel.Load(small.c_str(), nullptr, nullptr);
            if (!box || box->RefChildren().GetLength() != 2u)
                return 6;
            box->Destroy();
            return 0;
        });
        EXPECT_EQ(code, 0) << path;
    }
    fs::remove(plain);
}

// Out of memory anywhere in a load (the file, the text, the boxes and their slots): the load
// answers null or the whole tree; nothing escapes, nothing half-read is handed back.
TEST_F(Scenes, RunningOutOfMemoryFailsTheLoadOrReadsTheWholeTree)
{
    std::string const path = DataPath("tree.kac"), again = DataPath("again.kac");
    kaxSimpleBox *tree = MakeTree();
    ASSERT_TRUE(kernel.Save(tree, path.c_str(), false, nullptr));
    // The text without the ID attributes, which are addresses.
    auto text = [](std::string const &file) { return std::regex_replace(ReadText(file), std::regex(" ID=\"[^\"]*\""), ""); };
    std::string const whole = text(path);
    std::set<std::string> seen;
    std::string last;
    kaxSimpleBox *loaded = nullptr;
    KaxSweep(
        KaxAlloc::Heap, [&] { loaded = nullptr; },
        [&] {
            try {
                loaded = kernel.Load(path.c_str(), nullptr, nullptr);
                last = "null";
            } catch (std::bad_alloc const &) {
                last = "std::bad_alloc";
            } catch (...) {
                last = "another error";
            }
        },
        [&](long n) {
            if (loaded) {
                last = kernel.Save(loaded, again.c_str(), false, nullptr) && text(again) == whole ? "whole" : "part";
                loaded->Destroy();
            }
            if (n)
                seen.insert(last);
        });
    std::string r;
    for (auto const &x : seen)
        r += (r.empty() ? "" : "; ") + x;
    EXPECT_EQ(r, "null; whole");
    tree->Destroy();
}
