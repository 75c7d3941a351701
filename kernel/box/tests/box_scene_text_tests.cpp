// Box trees written as scene text and read back: BOX, MODEL, SLOT and VIEW elements.
#include "box_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "kaxCommand.h"
#include "kaxDictionary.h"
#include "kaxFont.h"
#include "kaxLight.h"
#include "kaxList.h"
#include "kaxMaterial.h"
#include "kaxMatrix44.h"
#include "kaxPoint.h"
#include "kaxPosition.h"
#include "kaxQuaternion.h"
#include "kaxTuple4.h"
#include "kaxVector3.h"

using namespace boxtest;

namespace {

// Compares all sixteen elements with an absolute tolerance, because a rotation passes through the
// text as an axis and an angle and does not return bit for bit.
bool Near(kadMatrix44 const &a, kadMatrix44 const &b)
{
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            if (std::fabs(a(i, j) - b(i, j)) > 1e-4f)
                return false;
    return true;
}

// The position of a box in its tree, as child indices from the top.
std::vector<unsigned> PathOf(kaxSimpleBox const *b, kaxSimpleBox const *top)
{
    std::vector<unsigned> path;
    // Climbs from the box to the top and puts each index in front, so the path reads downwards:
    // the second child of the top's first child gives 0, 1, and the top itself gives an empty
    // path. The top must be the box or one of its ancestors, since the loop reads the parent's
    // children without testing the parent.
    for (; b && b != top; b = b->RefParent()) {
        auto const &siblings = b->RefParent()->RefChildren();
        for (unsigned i = 0; i < siblings.GetLength(); ++i)
            if (siblings[i] == b)
                path.insert(path.begin(), i);
    }
    return path;
}

// Compares two trees; models shared in one must be shared the same way in the other.
void ExpectSameTree(kaxSimpleBox const *a, kaxSimpleBox const *b, kaxSimpleBox const *topA, kaxSimpleBox const *topB,
                    std::map<kaxSimpleModel const *, kaxSimpleModel const *> &models)
{
    // A failed ASSERT leaves only this call. The caller goes on with the next sibling, so one run
    // can report differences in several branches.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->GetBoxName().data(), b->GetBoxName().data());
    EXPECT_EQ(a->GetShowHide(), b->GetShowHide());
    EXPECT_STREQ(a->RefPrimarySlotName().data(), b->RefPrimarySlotName().data());
    EXPECT_STREQ(a->RefDatalinkSlotName().data(), b->RefDatalinkSlotName().data());
    EXPECT_EQ(a->GetDatalinkParent() != nullptr, b->GetDatalinkParent() != nullptr);
    // Boxes of the two trees have different addresses, so a link is compared by where its parent
    // stands under each top.
    if (a->GetDatalinkParent() && b->GetDatalinkParent()) {
        EXPECT_EQ(PathOf(a->GetDatalinkParent(), topA), PathOf(b->GetDatalinkParent(), topB));
    }
    EXPECT_EQ(a->GetFont() != nullptr, b->GetFont() != nullptr);
    if (a->GetFont() && b->GetFont()) {
        EXPECT_TRUE(*a->GetFont() == *b->GetFont());
    }
    EXPECT_EQ(a->GetFontColor() != nullptr, b->GetFontColor() != nullptr);
    if (a->GetFontColor() && b->GetFontColor()) {
        EXPECT_EQ(*a->GetFontColor(), *b->GetFontColor());
    }
    EXPECT_TRUE(a->RefBoxInfo() == b->RefBoxInfo());

    // This must stop the call when only one side has a view, because both are dereferenced below.
    ASSERT_EQ(a->RefView() != nullptr, b->RefView() != nullptr);
    if (a->RefView()) {
        kaxSimpleView const *va = a->RefView(), *vb = b->RefView();
        EXPECT_TRUE(Near(va->GetMatrix(), vb->GetMatrix()));
        EXPECT_TRUE(Near(va->GetScaleMatrix(), vb->GetScaleMatrix()));
        EXPECT_EQ(va->GetVisible(), vb->GetVisible());
        EXPECT_EQ(va->GetSensible(), vb->GetSensible());
        EXPECT_EQ(va->GetWireFrame(), vb->GetWireFrame());
    }

    ASSERT_EQ(a->RefModel() != nullptr, b->RefModel() != nullptr);
    if (kaxSimpleModel const *ma = a->RefModel()) {
        kaxSimpleModel const *mb = b->RefModel();
        // The first meeting with a model records its partner in the other tree; each later meeting
        // must find the same partner. If two boxes shared a model when written but came back with
        // one each, the second box fails here.
        auto seen = models.find(ma);
        if (seen == models.end())
            models[ma] = mb;
        else
            EXPECT_EQ(seen->second, mb);
        ASSERT_EQ(ma->GetSlotCount(), mb->GetSlotCount());
        for (unsigned i = 0; i < ma->GetSlotCount(); ++i) {
            kaxSlot const *sa = ma->RefSlotAt(i), *sb = mb->RefSlotAt(i);
            EXPECT_STREQ(sa->RefSlotName().data(), sb->RefSlotName().data());
            EXPECT_STREQ(sa->RefNickName().data(), sb->RefNickName().data());
            EXPECT_EQ(sa->IsDefault(), sb->IsDefault());
            // The value is dereferenced on the next line, so a slot that came back empty has to
            // end the comparison here.
            ASSERT_NE(sb->RefSlotValue(), nullptr) << sa->RefSlotName().data();
            EXPECT_TRUE(*sa->RefSlotValue() == *sb->RefSlotValue()) << sa->RefSlotName().data();
        }
    }
    // Equal lengths are required first, as the loop indexes both child lists with the same number.
    ASSERT_EQ(a->RefChildren().GetLength(), b->RefChildren().GetLength());
    // The tops and the map go down unchanged, so links and shared models are matched across the
    // whole tree and not just among siblings.
    for (unsigned i = 0; i < a->RefChildren().GetLength(); ++i)
        ExpectSameTree(a->RefChildren()[i], b->RefChildren()[i], topA, topB, models);
}

// Adds the write, read and compare cycle to the box fixture. RoundTrip reports differences as test
// failures and returns the copy for further checks, or null when nothing could be read.
class SceneTextTest : public BoxTest {
protected:
    // Writes the tree, reads it back, compares, and hands the copy to the fixture.
    kaxSimpleBox *RoundTrip(kaxSimpleBox *tree)
    {
        std::string text = WriteTree(*tree, kernel.get());
        kaxSimpleBox *back = ReadTree(text, kernel.get());
        EXPECT_NE(back, nullptr) << text;
        // An ASSERT cannot be used in a function that returns a value, so the null case leaves by
        // hand.
        if (!back)
            return nullptr;
        // Handed over before the comparison, so the copy is on the free list whatever the
        // comparison reports.
        free.push_back(back);
        std::map<kaxSimpleModel const *, kaxSimpleModel const *> models;
        // Each tree is its own top, and the map starts empty for each round trip.
        ExpectSameTree(tree, back, tree, back, models);
        return back;
    }
};

} // namespace

// Puts one value of each listed class into its own slot and sends the box through RoundTrip, which
// compares the slots by name, nickname, default flag and value.
TEST_F(SceneTextTest, EveryValueKindRoundTrips)
{
    kaxSimpleBox *box = Root();
    kadDictionary dict;
    dict.Set("n", kaxNumber(3));
    kaxList list;
    // The angle brackets are markup characters in the scene text, so they must be escaped on
    // writing and restored on reading, here inside a nested list.
    list.Add(kaxString(StrPtr("a b<c>")));
    list.Add(kaxNumber(2.5));
    kadMatrix44 m(1.0f);
    m.SetRotation(kadVector3(0, 0, 1), 0.5f);
    m.SetTranslation(kadVector3(1, 2, 3));
    // Each value is deleted right after it is added, so the slot has to hold a copy of its own for
    // the later comparison to read.
    kaxObject *values[] = {new kaxNumber(42),
                           new kaxNumber(0.125),
                           new kaxString(StrPtr("text with spaces & <tags>")),
                           new kaxBoolean(true),
                           new kaxDictionary(dict),
                           new kaxList(list),
                           new kaxMaterial(kadColor(0.1f, 0.2f, 0.3f, 1), kadColor(1, 1, 1, 1), kadColor(0, 0, 0, 1), 5.0f),
                           new kaxLight(kadColor(0.3f, 0.3f, 0.3f, 1)),
                           new kaxTuple4(kadTuple4(1, 2, 3, 4)),
                           new kaxVector3(1.5f, -2, 3),
                           new kaxPoint(kadPoint(0.25f, 0.75f)),
                           new kaxMatrix44(m),
                           new kaxColor(0.5f, 0.25f, 1, 0.5f),
                           new kaxPosition(7, 8, 9),
                           new kaxQuaternion(kadQuaternion(0, 0, 0.6f, 0.8f)),
                           new kaxFont(StrPtr("Some Face"), 11.0f, true, false),
                           new kaxCommand()};
    int i = 0;
    for (kaxObject *v : values) {
        std::string name = "Slot" + std::to_string(i++);
        // The counter has already moved on in the line above: Slot0 is added with i at 1 and gets
        // false, Slot1 with i at 2 and gets true. Both settings of the flag therefore occur among
        // the slots.
        EXPECT_TRUE(box->AddSlot(StrPtr(name.c_str()), v, StrPtr(("Nick " + name).c_str()), nullptr, nullptr, i % 2 == 0));
        delete v;
    }
    RoundTrip(box);
}

// Builds one tree that combines a link, a model shared by three boxes, a link across several
// levels, view settings, box info and fonts. After the comparison it changes a value in the copy,
// because equal values alone would not prove that the links and the sharing work again.
TEST_F(SceneTextTest, TreeWithSharedModelsLinksViewsInfoAndFontsRoundTrips)
{
    kaxSimpleBox *root = Root();
    kaxNumber size(5);
    root->AddSlot("Size", &size, "Size");
    root->SetBoxName("root name");
    root->SetFont(kaxFont(StrPtr("Face"), 10.0f, false, true));
    root->SetFontColor(kadColor(1, 0, 0, 1));
    root->SetBoxInfo("A\\B\\C", kaxNumber(9));
    root->SetBoxInfo("Top", kaxString(StrPtr("t")));

    kaxSimpleBox *a = Child(root);
    kaxNumber other(1);
    a->AddSlot("Mine", &other, "Mine");
    a->SetPrimarySlot("Mine");
    // The link ties the primary slot of this box, chosen just above, to Size on the root, so the
    // primary slot is set first.
    ASSERT_TRUE(a->Connect(root, "Size"));
    a->GlobalMove(kadVector3(1, 2, 3));
    a->GlobalRotate(kadVector3(0, 1, 0), 0.7f);
    // Unequal factors along turned axes make the scale's own rotation matter, so both parts have
    // to survive the trip.
    a->SingleLocalScale(2, 1, 1, kadQuaternion(kadVector3(0, 0, 1), 1.5707964f));
    a->SetWireFrame(true);
    a->SetVisible(false);
    a->SetSensible(false);
    a->Hide();

    // The shared copies use the model of a rather than a duplicate. One stands beside a and the
    // other below that copy, so the same model turns up at two depths of the text.
    auto *s1 = static_cast<kaxSimpleBox *>(a->SharedCopy(true));
    ASSERT_TRUE(s1->Compose(root));
    auto *s2 = static_cast<kaxSimpleBox *>(s1->SharedCopy(true));
    ASSERT_TRUE(s2->Compose(s1));
    // A box with a model of its own, three levels below the root and linked straight to it, so the
    // reader has to find the link parent well above the direct parent.
    kaxSimpleBox *deep = Child(s2);
    kaxNumber d(4);
    deep->AddSlot("D", &d, "D");
    deep->SetPrimarySlot("D");
    ASSERT_TRUE(deep->Connect(root, "Size"));

    kaxSimpleBox *back = RoundTrip(root);
    ASSERT_NE(back, nullptr);
    // Read back shared and linked, so a Set still reaches every box that shares the value.
    kaxSimpleBox *ba = back->RefChildren()[0u];
    kaxSimpleBox *bs1 = back->RefChildren()[1u];
    EXPECT_EQ(ba->RefModel(), bs1->RefModel());
    kaxNumber eleven(11);
    // The new number has to arrive by different routes: at a through its link, at its shared copy
    // through the common model, and at the deep box through a link of its own.
    back->Set("Size", &eleven);
    EXPECT_EQ(Num(ba->Gimme("Mine")), 11.0f);
    EXPECT_EQ(Num(bs1->Gimme("Mine")), 11.0f);
    EXPECT_EQ(Num(bs1->RefChildren()[0u]->RefChildren()[0u]->Gimme("D")), 11.0f);
}

// Checks the exact text of the start tags: which attributes appear, in which order, and which are
// left out when nothing was set.
TEST_F(SceneTextTest, BoxStartTagCarriesItsAttributesInIdOrder)
{
    kaxSimpleBox *root = Root();
    kaxNumber n(1);
    root->AddSlot("S", &n, "S");
    kaxSimpleBox *b = Child(root);
    b->AddSlot("P", &n, "P");
    b->SetPrimarySlot("P");
    ASSERT_TRUE(b->Connect(root, "S"));
    b->SetBoxName("name");
    // Called last, yet IsShow is expected right after ClassName: the order in the tag does not
    // follow the order of the calls.
    b->Hide();
    std::string text = WriteTree(*root, kernel.get());
    char id[32];
    // A box's ID is its address in lowercase hexadecimal without a prefix. The link names its
    // parent by the same text, which lets the reader match the two.
    std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(root)));
    // The expected text begins after the child's own ID and ends with the closing bracket, so an
    // extra attribute in between or at the end would fail the search.
    std::string want = std::string("ClassName=\"SimpleBox\" IsShow=\"false\" PrimarySlotName=\"P\" DatalinkParent=\"") +
                       id + "\" DatalinkSlotName=\"S\" BOXNAME=\"name\">";
    EXPECT_NE(text.find(want), std::string::npos) << text;
    // The root has no name, link or primary slot and is not hidden, so its tag carries the ID and
    // the class only.
    EXPECT_NE(text.find(std::string("<BOX ID=\"") + id + "\" ClassName=\"SimpleBox\">"), std::string::npos);
    EXPECT_EQ(text.find("FONTCOLOR"), std::string::npos);
    EXPECT_EQ(text.find("BOXINFO"), std::string::npos);
}

// Sends long names through the text and looks the slots up again by the full names, so a name that
// lost its end would not be found.
TEST_F(SceneTextTest, LongNamesComeBackWhole)
{
    // Names longer than 256 characters: box name, primary slot, link slot, slot name and nickname.
    std::string const slot = std::string(300, 's') + "1", other = std::string(300, 's') + "2";
    // The two slot names differ only in their 301st character; cut at 256 they would be the same
    // name. The nickname and the box name end in a mark that a cut would lose.
    std::string const nick = std::string(280, 'k') + "!", name = std::string(290, 'n') + "?";
    kaxSimpleBox *root = Root();
    kaxNumber n(5), m(6);
    root->AddSlot(slot.c_str(), &n, nick.c_str());
    root->AddSlot(other.c_str(), &m, "");
    kaxSimpleBox *b = Child(root);
    b->AddSlot(slot.c_str(), &m, "");
    b->SetPrimarySlot(slot.c_str());
    // Linked to the second slot on purpose, since its name is the one that a shortened lookup
    // would confuse with the first.
    ASSERT_TRUE(b->Connect(root, other.c_str()));
    b->SetBoxName(name.c_str());
    kaxSimpleBox *back = ReadTree(WriteTree(*root, kernel.get()), kernel.get());
    ASSERT_NE(back, nullptr);
    free.push_back(back);
    ASSERT_NE(back->RefSlot(slot.c_str()), nullptr);
    EXPECT_EQ(Num(back->Gimme(slot.c_str())), 5.0f);
    EXPECT_STREQ(back->RefSlot(slot.c_str())->RefNickName().data(), nick.c_str());
    ASSERT_EQ(back->RefChildren().GetLength(), 1u);
    kaxSimpleBox *bb = back->RefChildren()[0u];
    EXPECT_STREQ(bb->GetBoxName().data(), name.c_str());
    EXPECT_STREQ(bb->RefPrimarySlotName().data(), slot.c_str());
    EXPECT_STREQ(bb->RefDatalinkSlotName().data(), other.c_str());
    EXPECT_EQ(bb->RefDatalinkParent(), back);
    // The linked slot of the root holds 6 and its other slot 5, so the value tells which of the
    // two long names the link belongs to.
    EXPECT_EQ(Num(bb->Gimme(slot.c_str())), 6.0f);
}

// Records the notifications of one write and one read of a parent with a linked child, and checks
// their order and the target they carry.
TEST_F(SceneTextTest, WritingSendsWriteEndChildrenFirstAndReadingLinksAtEachEndTag)
{
    kaxSimpleBox *root = Root();
    kaxNumber n(1);
    root->AddSlot("S", &n, "S");
    kaxSimpleBox *b = Child(root);
    b->AddSlot("P", &n, "P");
    b->SetPrimarySlot("P");
    ASSERT_TRUE(b->Connect(root, "S"));
    // Drops the notes from building the tree, so that only those sent by the writer remain.
    Notes().clear();
    std::string text = WriteTree(*root, kernel.get());
    auto written = Of(KAX_OP_WRITE_END);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].box, b);
    EXPECT_EQ(written[1].box, root);
    // The target is the box the writing began at, even in the note about the child.
    EXPECT_EQ(written[0].target, root);

    Notes().clear();
    kaxSimpleBox *back = ReadTree(text, kernel.get());
    ASSERT_NE(back, nullptr);
    free.push_back(back);
    kaxSimpleBox *bb = back->RefChildren()[0u];
    // 12 at each start tag, the link and 8 at the child's end tag, 8 for the root last.
    std::vector<std::pair<int, kaxSimpleBox *>> seen;
    // Reading sends other notes as well. Only these three kinds are compared, so the check depends
    // on their relative order alone.
    for (Note const &note : Notes())
        if (note.op == KAX_OP_READ_CREATED || note.op == KAX_OP_READ_END || note.op == KAX_OP_CONNECT)
            seen.emplace_back(note.op, note.box);
    // The root is created at its start tag, before the child is met, so the parent named by the
    // link already exists when the child's end tag is reached. The link is made before the child's
    // end note, so whoever receives that note finds the box connected.
    std::vector<std::pair<int, kaxSimpleBox *>> want = {{KAX_OP_READ_CREATED, back}, {KAX_OP_READ_CREATED, bb},
                                                        {KAX_OP_CONNECT, bb},        {KAX_OP_READ_END, bb},
                                                        {KAX_OP_READ_END, back}};
    EXPECT_EQ(seen, want);
    // The target of the first creation note is the root itself, as it is the box the reading began
    // at.
    EXPECT_EQ(Of(KAX_OP_READ_CREATED)[0].target, back);
}

// Reads a handwritten text with an unknown class, odd flag texts, an empty slot and the TEXTCOLOR
// element, and checks what the reader falls back to in each case.
TEST_F(SceneTextTest, UnknownClassesBecomePlainBoxesAndTextColorReadsAsFontColor)
{
    std::string text = "<BOX ID=\"1\" ClassName=\"NoSuchClass\" IsShow=\"yes\">"
                       "<MODEL ID=\"2\"><SLOT SlotName=\"X\" NickName=\"x\" DefaultSlot=\"FALSE\"><NUM>3 </NUM></SLOT>"
                       "<SLOT SlotName=\"Empty\" NickName=\"e\" DefaultSlot=\"false\"></SLOT></MODEL>"
                       "<TEXTCOLOR><COLOR>1 0 0 1 </COLOR></TEXTCOLOR>"
                       "<BOX ID=\"3\" ClassName=\"SimpleBox\"><MODEL ID=\"2\"></MODEL></BOX></BOX>";
    kaxSimpleBox *box = ReadTree(text, kernel.get());
    ASSERT_NE(box, nullptr);
    free.push_back(box);
    EXPECT_STREQ(box->GetClassName().data(), "SimpleBox");
    // The text "yes" hides the box too, so IsShow does not need the exact word "false" to have its
    // effect.
    EXPECT_FALSE(box->GetShowHide());
    EXPECT_EQ(Num(box->Gimme("X")), 3.0f);
    EXPECT_TRUE(box->IsDefSlot("X")); // only the exact text "false" clears the flag
    EXPECT_FALSE(box->IsDefSlot("Empty"));
    // A slot element without a value receives a command, so asking for the slot still gives an
    // object and not null.
    EXPECT_NE(dynamic_cast<kaxCommand const *>(box->Gimme("Empty")), nullptr);
    ASSERT_NE(box->GetFontColor(), nullptr);
    EXPECT_EQ(*box->GetFontColor(), kadColor(1, 0, 0, 1));
    ASSERT_EQ(box->RefChildren().GetLength(), 1u);
    // The second MODEL element is empty and repeats ID 2, which makes it a reference: the child
    // gets the very model read for its parent, not a new one.
    EXPECT_EQ(box->RefChildren()[0u]->RefModel(), box->RefModel());
}

// Feeds the reader damaged texts and then takes apart whatever it returns. The results are not
// compared with anything; the test passes when reading and destroying run through.
TEST_F(SceneTextTest, BrokenLinksAndCyclesInAFileDoNotCrash)
{
    std::string cases[] = {
        // A link parent that names no box, one that names the box itself, and one naming a child.
        "<BOX ID=\"1\" PrimarySlotName=\"X\" DatalinkParent=\"99\" DatalinkSlotName=\"X\"><MODEL ID=\"m\"><SLOT "
        "SlotName=\"X\"><NUM>1 </NUM></SLOT></MODEL></BOX>",
        "<BOX ID=\"1\" PrimarySlotName=\"X\" DatalinkParent=\"1\" DatalinkSlotName=\"X\"><MODEL ID=\"m\"><SLOT "
        "SlotName=\"X\"><NUM>1 </NUM></SLOT></MODEL></BOX>",
        "<BOX ID=\"1\" PrimarySlotName=\"X\" DatalinkParent=\"2\" DatalinkSlotName=\"X\"><MODEL ID=\"m\"><SLOT "
        "SlotName=\"X\"><NUM>1 </NUM></SLOT></MODEL><BOX ID=\"2\"><MODEL ID=\"m\"></MODEL></BOX></BOX>",
        // A model ID reused by a box, and a model named before it is complete.
        "<BOX ID=\"1\"><MODEL ID=\"1\"></MODEL><BOX ID=\"2\"><MODEL ID=\"1\"></MODEL></BOX></BOX>",
        // Elements in the wrong places.
        "<BOX ID=\"1\"><VIEW><ROTATION>1 2 </ROTATION><TRANSLATE>1 2 3 </SCALE_VAL></VIEW><SLOT SlotName=\"q\"/>"
        "<FONT><NUM>1 </NUM></FONT><BOXINFO><COLOR>1 1 1 1 </COLOR></BOXINFO></BOX>",
        "<VIEW><MODEL></MODEL></VIEW>",
        // A box inside a slot value naming the model that is still being read.
        "<BOX ID=\"1\"><MODEL ID=\"m\"><SLOT SlotName=\"S\"><BOX ID=\"3\"><MODEL ID=\"m\"></MODEL></BOX>"
        "</SLOT></MODEL></BOX>",
        "<BOX><BOX><BOX>",
        // A link between two slots of one model shared by parent and child.
        "<BOX ID=\"1\"><MODEL ID=\"m\"><SLOT SlotName=\"S\"><NUM>1 </NUM></SLOT></MODEL><BOX ID=\"2\" "
        "PrimarySlotName=\"M\" DatalinkParent=\"1\" DatalinkSlotName=\"S\"><MODEL ID=\"m\"><SLOT "
        "SlotName=\"M\"><NUM>2 </NUM></SLOT></MODEL></BOX></BOX>",
        // A link to a sibling, in a text that ends before the outer end tag.
        "<BOX ID=\"1\"><BOX ID=\"2\"><MODEL ID=\"a\"><SLOT SlotName=\"S\"><NUM>1 </NUM></SLOT></MODEL></BOX>"
        "<BOX ID=\"3\" PrimarySlotName=\"S\" DatalinkParent=\"2\" DatalinkSlotName=\"S\"><MODEL ID=\"b\"><SLOT "
        "SlotName=\"S\"><NUM>1 </NUM></SLOT></MODEL></BOX>",
    };
    for (std::string const &text : cases) {
        kaxSimpleBox *box = ReadTree(text, kernel.get());
        // A null result is an accepted answer to a damaged text, and there is then nothing to
        // destroy.
        if (!box)
            continue;
        // Taking a child out and destroying it must leave no link pointing at it.
        if (box->RefChildren().GetLength() > 0) {
            // In some texts the first child is the link parent of another box: of its own parent
            // in the third case, of its sibling in the last. Destroying it first means that a link
            // left behind would be followed into freed memory when the rest of the tree goes.
            kaxSimpleBox *first = box->RefChildren()[0u];
            // After a successful Decompose the child no longer goes with its parent, so the test
            // destroys it. If Decompose refuses, the child stays in the tree and goes with the box
            // below.
            if (first->Decompose(false))
                first->Destroy();
        }
        box->Destroy();
    }
    SUCCEED();
}

// A box met as a slot value is not made: copying it into the slot used to follow a model that a
// box nested in it had already freed. The fixture is a damaged scene whose slot never closes, so the
// boxes after it read as the slot's value, one of them naming the other's model.
TEST_F(SceneTextTest, BoxesInsideSlotValuesAreNotMade)
{
    // The second names the model by its ID inside a font wrapper, whose reader deletes what it reads.
    for (char const *name : {"box_in_slot_shares_model.kac", "model_in_font_wrapper.kac"}) {
        // Binary mode hands the reader the bytes as they are stored, without line end conversion.
        std::ifstream in(std::string(KAX_SOURCE_DIR "/kernel/box/tests/data/") + name, std::ios::binary);
        std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened also gives an empty string, and the test would then pass
        // without having read anything.
        ASSERT_FALSE(damaged.empty()) << name;
        if (kaxSimpleBox *box = ReadTree(damaged, kernel.get())) {
            // Writing the tree back walks every model it holds.
            EXPECT_FALSE(WriteTree(*box, kernel.get()).empty()) << name;
            box->Destroy();
        }
    }

    // The same situation in a small, well formed text: a box stands in the slot ahead of a number.
    kaxSimpleBox *box = ReadTree("<BOX ID=\"1\"><MODEL ID=\"m\"><SLOT SlotName=\"S\"><BOX ID=\"2\"></BOX>"
                                 "<NUM>3 </NUM></SLOT></MODEL></BOX>",
                                 kernel.get());
    ASSERT_NE(box, nullptr);
    // The nested box must not end up as a child of the outer box either.
    EXPECT_EQ(box->RefChildren().GetLength(), 0u);
    box->Destroy();
}

// Covers the VIEW element from both sides: what the writer leaves out, how the reader takes flags
// and scale, and what happens to a VIEW that stands in a list or inside another view.
TEST_F(SceneTextTest, ViewElementDetails)
{
    kaxSimpleBox *box = Root();
    std::string text = WriteTree(*box, kernel.get());
    // An unrotated, unscaled view writes only ROTATION and TRANSLATE.
    EXPECT_NE(text.find("<ROTATION>1 0 0 0 "), std::string::npos) << text;
    EXPECT_EQ(text.find("SCALE_VAL"), std::string::npos);
    EXPECT_EQ(text.find("SCALE_ROT"), std::string::npos);

    // TRANSLATE comes before ROTATION here, and the result must not depend on that order: setting
    // the rotation may not disturb a position already read.
    std::string hand = "<BOX ID=\"1\"><VIEW SENSIBLE=\"true\" SCALE=\"2.5\"><TRANSLATE>4 5 6 </TRANSLATE>"
                       "<ROTATION>0 0 1 90 </ROTATION></VIEW></BOX>";
    kaxSimpleBox *back = ReadTree(hand, kernel.get());
    ASSERT_NE(back, nullptr);
    free.push_back(back);
    kaxSimpleView *v = back->RefView();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->GetSensible()); // presence counts, not the text
    // A single SCALE number applies to all axes; x and z stand for the three here.
    EXPECT_EQ(v->GetScaleX(), 2.5f);
    EXPECT_EQ(v->GetScaleZ(), 2.5f);
    kadMatrix44 want(1.0f);
    // ROTATION gives an axis and then an angle in degrees, so 0 0 1 90 equals half of pi about z
    // in this call, which takes radians.
    want.SetRotation(kadVector3(0, 0, 1), 3.1415927f / 2);
    want.SetTranslation(kadVector3(4, 5, 6));
    EXPECT_TRUE(Near(v->GetMatrix(), want));

    std::string bad = "<BOX ID=\"1\"><VIEW SCALE=\"2.5x\"></VIEW></BOX>";
    kaxSimpleBox *b2 = ReadTree(bad, kernel.get());
    ASSERT_NE(b2, nullptr);
    free.push_back(b2);
    // The number must fill the whole attribute. With the trailing letter the text is rejected
    // outright, and the scale stays 1 instead of becoming 2.5.
    EXPECT_EQ(b2->RefView()->GetScaleY(), 1.0f);

    // A VIEW deeper inside a box is made and read too: a list keeps it beside its other members,
    // and one nested in the box's view is read and dropped without its content reaching the outer
    // view.
    kaxSimpleBox *listed = ReadTree("<BOX ID=\"1\"><MODEL ID=\"m\"><SLOT SlotName=\"S\"><LIST><VIEW>"
                                    "<TRANSLATE>1 2 3 </TRANSLATE></VIEW><NUM>4 </NUM></LIST></SLOT></MODEL></BOX>",
                                    kernel.get());
    ASSERT_NE(listed, nullptr);
    free.push_back(listed);
    auto *list = const_cast<kaxList *>(dynamic_cast<kaxList const *>(listed->Gimme("S")));
    ASSERT_NE(list, nullptr);
    // Both members are kept in the order of the text, the view at 0 and the number at 1.
    ASSERT_EQ(list->GetLength(), 2u);
    auto const *member = dynamic_cast<kaxSimpleView const *>(list->At(0));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetPosition().Z(), 3.0f);
    EXPECT_EQ(Num(list->At(1)), 4.0f);

    kaxSimpleBox *nested = ReadTree("<BOX ID=\"1\"><VIEW><VIEW><TRANSLATE>1 2 3 </TRANSLATE></VIEW>"
                                    "<TRANSLATE>7 8 9 </TRANSLATE></VIEW></BOX>",
                                    kernel.get());
    ASSERT_NE(nested, nullptr);
    free.push_back(nested);
    // The outer TRANSLATE follows the inner end tag, so the reader has to be back in the outer
    // view by then for 7 8 9 to arrive.
    EXPECT_EQ(nested->RefView()->GetPosition().X(), 7.0f);
    EXPECT_EQ(nested->RefView()->GetPosition().Z(), 9.0f);
}

// Checks without any scene text that the quaternion given to SetScale turns the axes along which
// the factors act.
TEST_F(SceneTextTest, ViewScaleMatrixStretchesAlongTheTurnedAxis)
{
    kaxSimpleView view;
    // The factor 2 belongs to the x axis of the scale, and the quarter turn about z lays that axis
    // along the box's y.
    view.SetScale(kadQuaternion(kadVector3(0, 0, 1), 3.1415927f / 2), 2, 1, 1);
    kadPosition p(0, 1, 0);
    // Transform changes the point in place. The point (0, 1, 0) lies on the stretched axis and
    // becomes (0, 2, 0); with the turn ignored, y would stay 1.
    view.GetScaleMatrix().Transform(p);
    EXPECT_NEAR(p.Y(), 2.0f, 1e-5f);
    EXPECT_NEAR(p.X(), 0.0f, 1e-5f);
}
