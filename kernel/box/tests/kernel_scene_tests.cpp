// Whole scenes through the kernel's Save and Load, plain and enciphered.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kaxCipher.h"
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
