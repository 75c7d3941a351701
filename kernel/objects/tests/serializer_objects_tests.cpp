// Making objects while reading: boxes and models through the box layer's makers, the ID record,
// the root, and the texture names of one text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kaxKernelLink.h"
#include "kaxSerializer.h"
#include "kaxStream.h"
#include "kaxString.h"
#include "kaxTextBufferIO.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"

namespace {

// Collects what the layer's callbacks and the test boxes see, for the assertions to read
// afterwards. SetUp assigns a fresh one, so counts start at zero in each BoxLayer test.
struct Log {
    int made = 0, discarded = 0, created = 0;
    std::vector<kaxSimpleBox *> rootAtCreate;
    kaxSimpleBox *rootWhileWriting = nullptr;
};
Log g_log;

// A box of the test: reads child boxes and models, keeps them, writes its children.
class TestBox : public kaxObject {
    KAX_DECLARE_TYPE(TestBox)
public:
    TestBox() = default;
    // Copies the base part only. The copy starts with no children and no model, so two boxes never
    // delete the same child.
    TestBox(TestBox const &o) : kaxObject(o) {}
    // Deletes the whole tree below this box, since each child box does the same. The model is left
    // alone because several boxes may point at the same one.
    ~TestBox() override
    {
        for (kaxObject *c : children)
            delete c;
    }
    std::vector<kaxObject *> children;
    kaxObject *model = nullptr;

protected:
    // An element's opening tag carries a positive ID and its closing tag the same number negated:
    // 100 starts a box, -100 ends it.
    bool ReadStart(kaxSerializer &s) override { return s.GetCurrentID() == 100; }
    bool ReadEnd(kaxSerializer &s) override { return s.GetCurrentID() == -100; }
    bool ReadInternal(kaxSerializer &s) override
    {
        // Taken before CreateObject, which reads the child's element and so moves the current tag
        // on.
        int id = s.GetCurrentID();
        kaxObject *o = s.CreateObject();
        // Nothing was made for this tag, so reading steps to the next one, and the answer of
        // ReadTag becomes the answer here.
        if (!o)
            return s.ReadTag();
        if (id == 102)
            model = o; // models belong to the test's model list
        else
            children.push_back(o);
        return true;
    }
    bool WriteStart(kaxSerializer &s) const override { return s.WriteStartTag(100, *this); }
    bool WriteInternal(kaxSerializer &s) const override
    {
        // Each box overwrites this as it is written. After a nested write it holds what the last
        // box saw, so the test also proves that an inner box still sees the outermost one as root.
        g_log.rootWhileWriting = s.RefRoot();
        for (kaxObject *c : children)
            if (!s.Write(c))
                return false;
        return true;
    }
    bool WriteEnd(kaxSerializer &s) const override { return s.WriteEndTag(100, *this); }
};
KAX_DEFINE_TYPE(TestBox, kaxObject, "TestBox")

class TestModel : public kaxObject {
    KAX_DECLARE_TYPE(TestModel)
public:
    TestModel() = default;
    TestModel(TestModel const &o) : kaxObject(o) {}

protected:
    bool ReadStart(kaxSerializer &s) override { return s.GetCurrentID() == 102; }
    bool ReadEnd(kaxSerializer &s) override { return s.GetCurrentID() == -102; }
    bool WriteStart(kaxSerializer &s) const override { return s.WriteStartTag(102, *this); }
    bool WriteEnd(kaxSerializer &s) const override { return s.WriteEndTag(102, *this); }
};
KAX_DEFINE_TYPE(TestModel, kaxObject, "TestModel")

class TestSlot : public kaxObject {
    // Used for writing only, so it has no ReadStart or ReadEnd. Its attributes come from the
    // layer's slot_attributes callback.
    KAX_DECLARE_TYPE(TestSlot)
public:
    TestSlot() = default;
    TestSlot(TestSlot const &o) : kaxObject(o) {}

protected:
    bool WriteStart(kaxSerializer &s) const override { return s.WriteStartTag(103, *this); }
    bool WriteEnd(kaxSerializer &s) const override { return s.WriteEndTag(103, *this); }
};
KAX_DEFINE_TYPE(TestSlot, kaxObject, "TestSlot")

std::vector<TestModel *> g_models;

// Installs a box layer made of small callbacks. The layer is static to kaxSerializer and would
// outlive the test, so TearDown puts an empty one back.
struct BoxLayer : ::testing::Test {
    void SetUp() override
    {
        g_log = Log();
        kaxSerializer::kaxBoxLayer layer;
        layer.make = [](kaxSerializer &s, int id, bool &owned) -> kaxObject * {
            // Counts calls, not objects: a call that ends in null or in a shared model counts too.
            ++g_log.made;
            if (id == 100)
                return new TestBox();
            if (id == 102) {
                // A model is made only while a box is being read; with no box open the tag yields
                // no object.
                if (!s.ref_first_instance(100))
                    return nullptr;
                // A model whose ID is already on record is handed out again. Clearing owned tells
                // the serializer that this object was not made for the present tag.
                if (kaxObject *shared = s.GetSharedObject(s.GetCurrentAttr(201))) {
                    owned = false;
                    return shared;
                }
                // Kept in g_models as well, so that TearDown frees each model once, however many
                // boxes point at it.
                g_models.push_back(new TestModel());
                return g_models.back();
            }
            return nullptr;
        };
        // Takes back an object whose reading did not succeed; the test with the unclosed box
        // counts one such call.
        layer.discard = [](kaxObject *o, int) {
            ++g_log.discarded;
            delete o;
        };
        // Gives null for a null object and for types other than TestBox, so a model or slot is not
        // taken for a box.
        layer.as_box = [](kaxObject const *o) -> kaxSimpleBox * {
            // The test's boxes stand in for the kernel's; the pointer is only compared.
            return o && o->GetType() == TestBox().GetType()
                       ? reinterpret_cast<kaxSimpleBox *>(const_cast<kaxObject *>(o))
                       : nullptr;
        };
        layer.read_created = [](kaxSerializer &s, kaxObject *) {
            ++g_log.created;
            // The root has to be noted during the callback, because RefRoot is null again once the
            // outermost box is done.
            g_log.rootAtCreate.push_back(s.RefRoot());
        };
        // Each string is entered twice: in attrs under its attribute ID, and in made, which lists
        // the objects created by this call. The writing test expects 203, 204 and 205 to appear as
        // SlotName, NickName and DefaultSlot.
        layer.slot_attributes = [](kaxObject const &, katRecord<int, kaxObject *> &attrs, katArray<kaxObject *> &made) {
            kaxObject *name = new kaxString(StrPtr("Color")), *nick = new kaxString(StrPtr("색 이름"));
            kaxObject *def = new kaxString(StrPtr("false"));
            made.Append(name);
            made.Append(nick);
            made.Append(def);
            attrs.Insert(203, name);
            attrs.Insert(204, nick);
            attrs.Insert(205, def);
        };
        kaxSerializer::SetBoxLayer(layer);
    }
    void TearDown() override
    {
        kaxSerializer::SetBoxLayer(kaxSerializer::kaxBoxLayer());
        for (TestModel *m : g_models)
            delete m;
        // Emptied so that the next test does not delete the same models again.
        g_models.clear();
    }

    // Only the address is used, as a kernel pointer that is not null. There is no kernel behind
    // it, so nothing may be called through it.
    int kernelToken = 0;
    kaxCoreKernel *kernel() { return reinterpret_cast<kaxCoreKernel *>(&kernelToken); }
};

// Opens the text and reads its first tag, so a test can call CreateObject at once. The stream is
// declared before the serializer and is therefore destroyed after it, which matters because the
// serializer holds a pointer to it.
struct ReadSession {
    kaxStream io;
    kaxSerializer s;
    ReadSession(std::string const &text, kaxCoreKernel *kernel)
        : io(reinterpret_cast<unsigned char const *>(text.data()), static_cast<unsigned>(text.size())), s(kernel)
    {
        io.Open();
        s.SetIO(&io);
        s.ReadTag();
    }
};

TEST_F(BoxLayer, BoxesAreMadeAndEnteredUnderTheirIds)
{
    // The maker chooses the type by tag ID alone, so the unknown ClassName does not matter. The
    // lookups below use B1 for b1 because IDs are matched without regard to case.
    ReadSession r("<BOX ID=\"b1\" ClassName=\"Whatever\"><BOX ID=\"b2\"></BOX></BOX>", kernel());
    std::unique_ptr<kaxObject> root(r.s.CreateObject());
    ASSERT_TRUE(root);
    auto *box = static_cast<TestBox *>(root.get());
    ASSERT_EQ(box->children.size(), 1u);
    EXPECT_EQ(r.s.GetSharedObject(StrPtr("B1")), root.get());
    EXPECT_EQ(r.s.GetSharedObject(StrPtr("b2")), box->children[0]);
    EXPECT_EQ(r.s.GetSharedObject(StrPtr("")), nullptr);
    // Each box was reported with the outermost box as the root; afterwards there is none.
    ASSERT_EQ(g_log.created, 2);
    EXPECT_EQ(g_log.rootAtCreate[0], reinterpret_cast<kaxSimpleBox *>(root.get()));
    EXPECT_EQ(g_log.rootAtCreate[1], reinterpret_cast<kaxSimpleBox *>(root.get()));
    EXPECT_EQ(r.s.RefRoot(), nullptr);
}

TEST_F(BoxLayer, NoKernelNoBox)
{
    ReadSession r("<BOX ID=\"b1\"></BOX>", nullptr);
    // Without a kernel the maker is not even asked, which the zero count shows.
    EXPECT_EQ(r.s.CreateObject(), nullptr);
    EXPECT_EQ(g_log.made, 0);
}

TEST_F(BoxLayer, DiscardedBoxLeavesTheIdRecordAndTheRoot)
{
    // The closing tag is left out, so the box never completes and is discarded. An ID entry or
    // root left behind would point at a deleted object.
    ReadSession r("<BOX ID=\"gone\">", kernel());
    EXPECT_EQ(r.s.CreateObject(), nullptr);
    EXPECT_EQ(g_log.discarded, 1);
    EXPECT_EQ(r.s.GetSharedObject(StrPtr("gone")), nullptr);
    EXPECT_EQ(r.s.RefRoot(), nullptr);
}

TEST_F(BoxLayer, SharedModelsAreFoundByTheirId)
{
    // The second model differs from the first in the case of both tag and ID, yet must resolve to
    // the same object, leaving one entry in g_models.
    ReadSession r("<BOX ID=\"r\"><BOX ID=\"a\"><MODEL ID=\"m1\"></MODEL></BOX><BOX ID=\"b\"><model id=\"M1\"></model></BOX>"
                  "</BOX>",
                  kernel());
    std::unique_ptr<kaxObject> root(r.s.CreateObject());
    ASSERT_TRUE(root);
    auto *box = static_cast<TestBox *>(root.get());
    ASSERT_EQ(box->children.size(), 2u);
    auto *a = static_cast<TestBox *>(box->children[0]);
    auto *b = static_cast<TestBox *>(box->children[1]);
    ASSERT_NE(a->model, nullptr);
    EXPECT_EQ(a->model, b->model);
    EXPECT_EQ(g_models.size(), 1u);
    // A MODEL outside any BOX makes nothing.
    ReadSession lone("<MODEL ID=\"m9\"></MODEL>", kernel());
    EXPECT_EQ(lone.s.CreateObject(), nullptr);
}

TEST_F(BoxLayer, ManyIdsAreAllFoundAndTheFirstOfADuplicateWins)
{
    // Enough boxes to make the ID record grow several times while it is being filled.
    constexpr int kBoxes = 1000;
    std::string text = "<BOX ID=\"root\">";
    for (int k = 0; k < kBoxes; ++k)
        text += "<BOX ID=\"Box" + std::to_string(k) + "\"></BOX>";
    // Matches Box7 apart from case. It is still made, hence kBoxes + 1 children, but the loop
    // below expects BOX7 to give children[7], the earlier box.
    text += "<BOX ID=\"box7\"></BOX></BOX>";
    ReadSession r(text.c_str(), kernel());
    std::unique_ptr<kaxObject> root(r.s.CreateObject());
    ASSERT_TRUE(root);
    auto *box = static_cast<TestBox *>(root.get());
    ASSERT_EQ(box->children.size(), static_cast<std::size_t>(kBoxes + 1));
    for (int k = 0; k < kBoxes; ++k)
        EXPECT_EQ(r.s.GetSharedObject(StrPtr(("BOX" + std::to_string(k)).c_str())), box->children[k]) << k;
    EXPECT_EQ(r.s.GetSharedObject(StrPtr("ROOT")), root.get());
    // One past the last name, since the loop made Box0 to Box999.
    EXPECT_EQ(r.s.GetSharedObject(StrPtr("box1000")), nullptr);
}

TEST_F(BoxLayer, WritingAddsTheIdentifyingAttributes)
{
    TestBox outer;
    // Children come from new because the destructor of outer deletes them; outer itself can live
    // on the stack.
    auto *inner = new TestBox();
    outer.children.push_back(inner);
    outer.children.push_back(new TestSlot());
    kaxTextBufferIO io;
    io.Open();
    kaxSerializer s(kernel());
    s.SetIO(&io);
    ASSERT_TRUE(s.Write(&outer));
    EXPECT_EQ(s.RefRoot(), nullptr);
    EXPECT_EQ(g_log.rootWhileWriting, reinterpret_cast<kaxSimpleBox *>(&outer)); // the outermost box
    char id[32];
    // The written ID is the box's address in hexadecimal without a prefix, so the expected text
    // has to be built at run time.
    std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(inner)));
    std::string text(static_cast<char const *>(io));
    EXPECT_NE(text.find(std::string("\n\t<BOX ID=\"") + id + "\" ClassName=\"TestBox\">"), std::string::npos) << text;
    // The space inside the nickname is written as &nbsp, and the single tab is the depth of a
    // child of the outermost box.
    EXPECT_NE(text.find("\n\t<SLOT SlotName=\"Color\" NickName=\"색&nbsp이름\" DefaultSlot=\"false\">\n\t</SLOT>"),
              std::string::npos)
        << text;
}

// A kernel stand-in with a texture manager, for the texture names of a text.
struct Textures : ::testing::Test {
    // The link's callbacks capture nothing, so they reach the manager through this static, which
    // SetUp points at the current test's own manager.
    static kaxTextureManager *manager;
    kaxTextureManager own;
    int token = 0;
    void SetUp() override
    {
        manager = &own;
        kaxKernelLink link;
        static int *global = nullptr;
        // Assigned separately because a static's initializer runs only once; otherwise later tests
        // would get the address of the first fixture's token.
        global = &token;
        link.global = [] { return reinterpret_cast<kaxCoreKernel *>(global); };
        link.texture_manager = [](kaxCoreKernel *) { return manager; };
        kaxSetKernelLink(link);
    }
    // Without this the link would keep handing out pointers into a destroyed fixture.
    void TearDown() override { kaxSetKernelLink(kaxKernelLink()); }
    kaxCoreKernel *kernel() { return reinterpret_cast<kaxCoreKernel *>(&token); }
};
kaxTextureManager *Textures::manager = nullptr;

TEST_F(Textures, ATakenNameGetsDollarSigns)
{
    kaxSerializer s(kernel());
    auto *first = new kaxTextureData(), *second = new kaxTextureData(), *third = new kaxTextureData();
    EXPECT_EQ(s.AddTextureData(StrPtr("wood"), first), 0u);
    EXPECT_EQ(s.AddTextureData(StrPtr("wood"), first), 0u); // the same data: the same index
    // A second serializer stands for a second text. Its wood is different data, so the manager
    // stores it as wood$ at index 1, while this serializer goes on resolving the plain name wood
    // to it.
    kaxSerializer other(kernel());
    EXPECT_EQ(other.AddTextureData(StrPtr("wood"), second), 1u);
    EXPECT_STREQ(own.GetTextureName(1).data(), "wood$");
    EXPECT_STREQ(other.CvtToSystemTextureName(StrPtr("wood")).data(), "wood$");
    EXPECT_EQ(other.GetTextureID(StrPtr("wood")), 1u);
    EXPECT_TRUE(other.ExistTextureName(StrPtr("wood")));
    EXPECT_EQ(other.GetTextureID(StrPtr("unknown")), static_cast<unsigned>(-1));
    kaxSerializer noKernel;
    EXPECT_EQ(noKernel.AddTextureData(StrPtr("x"), third), static_cast<unsigned>(-1));
    EXPECT_EQ(s.AddTextureData(StrPtr("x"), nullptr), static_cast<unsigned>(-1));
    // Refused by the serializer without a kernel, so the test still owns it.
    delete third;
}

TEST(TextureNames, WrittenNamesAreRecordedOnce)
{
    kaxSerializer s;
    EXPECT_FALSE(s.ExistTextureName(StrPtr("a")));
    s.AddTextureName(StrPtr("a"));
    s.AddTextureName(StrPtr("a"));
    EXPECT_TRUE(s.ExistTextureName(StrPtr("a")));
    // Texture names are case-sensitive, unlike the IDs of boxes and models.
    EXPECT_FALSE(s.ExistTextureName(StrPtr("A")));
    EXPECT_EQ(s.CvtToSystemTextureName(StrPtr("a")).StrLen(), 0u);
    // Without a kernel no texture id resolves.
    EXPECT_EQ(s.GetTextureID(StrPtr("a")), static_cast<unsigned>(-1));
}

} // namespace
