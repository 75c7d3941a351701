// Field model: change protocol, copying, reading and writing every field type as text.
#include <gtest/gtest.h>

#include <string>

#include "SgMField.h"
#include "SgNodeDuplicator.h"
#include "SgNode.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgSField.h"
#include "core_test_util.h"
#include "kaxTestFolder.h"

namespace {
// A node with one plain and one exposed member that counts the hooks the fields call.
class ProbeNode : public SgNode {
public:
    SgSFInt plain;
    SgSFInt exposed;
    int clears = 0;
    int changes = 0;
    // Returned by OwnerMemberChanged; a test sets it to 1 to play an owner that reports an error.
    int answer = 0;

    // The last argument decides the kind of member: 1 makes it plain, 0 exposed, and the event
    // tests below depend on that difference.
    ProbeNode()
    {
        RegisterMember("plain", &plain, 1);
        RegisterMember("exposed", &exposed, 0);
        RegisterDone();
    }
    // Called here because the two fields are destroyed before the base destructor runs.
    ~ProbeNode() override { ReleaseMemberNodes(); }
    const char* ClassName() const override { return "ProbeNode"; }
    int ClearCache() override
    {
        ++clears;
        return 0;
    }
    // Counts each notice before answering, so a change that the owner answers with an error is
    // counted as well.
    int OwnerMemberChanged(const char*, SgField*) override
    {
        ++changes;
        return answer;
    }
};

// A plain node counted by its holders; deletion is recorded.
class CountedNode : public SgNode {
public:
    // The counter belongs to the caller and is written when the node dies, so it must outlive the
    // node; null means that nothing is recorded.
    explicit CountedNode(int* deleted = nullptr) : deleted_(deleted) { RegisterDone(); }
    ~CountedNode() override
    {
        if (deleted_)
            ++*deleted_;
    }
    const char* ClassName() const override { return "CountedNode"; }

private:
    int* deleted_;
};

// Collects the written text in memory, so that a test can compare it to the last blank and line
// break.
template <class F>
std::string Written(F& field)
{
    StringStream out;
    field.Write(&out, 0);
    return out.Text();
}

// For texts that must fail: checks that Realize returns SG_ERR and leaves the cursor on the first
// token, then hands back what was printed to stderr, for the caller to compare.
template <class F>
std::string ReadError(F& field, const char* text)
{
    Tokens t(text);
    // A copy of the head, since Realize may advance the pointer it is given and the original is
    // needed for the comparison.
    SgToken* c = t.head;
    testing::internal::CaptureStderr();
    int r = field.Realize(nullptr, &c);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, SG_ERR) << text;
    EXPECT_EQ(c, t.head) << "cursor must not move: " << text;
    return err;
}
}

// This field was neither registered with a node nor given an owner through Init, so a change has
// nobody to notify but must still store the value.
TEST(CoreFieldModel, ChangesWithoutOwnerAreSilent)
{
    SgSFInt f;
    EXPECT_EQ(f.ValueChanged(), 0);
    f.Set(4);
    EXPECT_EQ(*f.Get(), 4);
}

TEST(CoreFieldModel, PlainAndExposedMembersNotifyTheirOwner)
{
    ProbeNode a, b;
    SgRouter router;
    // Both members of a lead to the same target, so the value found in b.exposed tells which of
    // the two routes has carried an event.
    router.AddRoute(&a, "plain", &b, "exposed");
    router.AddRoute(&a, "exposed", &b, "exposed");

    // The owner is told once and its cache cleared once, but the route from "plain" stays silent
    // and b keeps its 0.
    a.plain.Set(7);
    EXPECT_EQ(a.clears, 1);
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(*b.exposed.Get(), 0) << "a plain field sends no event";

    // The 9 reaches b, where it counts as a change of b's own member: a has now seen two changes
    // and b its first.
    a.exposed.Set(9);
    EXPECT_EQ(a.changes, 2);
    EXPECT_EQ(*b.exposed.Get(), 9);
    EXPECT_EQ(b.changes, 1);

    // From here the owner answers every change with an error. The field only warns: the 11 is kept
    // and is still sent along the route.
    a.answer = 1;
    testing::internal::CaptureStderr();
    a.exposed.Set(11);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning   SgField::ValueChanged()\n  OwnerMemberChanged returned SG_ERR.\n");
    EXPECT_EQ(*b.exposed.Get(), 11) << "the change stands and the event still goes out";

    // Turns the plain member into one that sends, so the route added at the start begins to carry
    // its values and the 3 arrives. The answer goes back to 0 first, so that this change raises no
    // warning.
    a.plain.SetPlain(0);
    a.answer = 0;
    a.plain.Set(3);
    EXPECT_EQ(*b.exposed.Get(), 3);
}

TEST(CoreFieldModel, CopyToComparesClassNames)
{
    // Two type names, one field class: both results are used as SgSFInt, and a copy between them
    // is accepted.
    SgField* int32 = SgCreateField("SFInt32");
    SgField* sfint = SgCreateField("SFInt");
    ASSERT_NE(int32, nullptr);
    ASSERT_NE(sfint, nullptr);
    static_cast<SgSFInt*>(int32)->Set(5);
    EXPECT_EQ(int32->CopyTo(sfint), 0);
    EXPECT_EQ(*static_cast<SgSFInt*>(sfint)->Get(), 5);

    // Both types hold a single float, yet the copy is refused because the classes differ, and the
    // target keeps its 2.5.
    SgSFFloat f;
    SgSFTime t;
    f.Set(1.5f);
    t.Set(2.5f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(f.CopyTo(&t), SG_ERR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SgField::CopyTo()\n  Attempted to copy between different types.\n  Original : SgSFFloat\n"
              "  Target   : SgSFTime\n");
    EXPECT_EQ(*t.Get(), 2.5f);
    // Fields from SgCreateField are freed by the caller.
    delete int32;
    delete sfint;

    // The base class has no value of its own: its ExecCopyTo and Realize do nothing but report and
    // fail, so a field type has to supply both. The Realize report quotes the token under the
    // cursor, here "word".
    SgField base;
    testing::internal::CaptureStderr();
    EXPECT_EQ(base.ExecCopyTo(&base), SG_ERR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SgField::ExecCopyTo() is called.\n  This must not be called.\n");
    Tokens tk("word");
    SgToken* c = tk.head;
    testing::internal::CaptureStderr();
    EXPECT_EQ(base.Realize(nullptr, &c), SG_ERR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SgField::Realize is called.\nThis function must not called.\nOwner class = SgField\nString = word\n");
}

TEST(CoreFieldModel, TimeKeepsSinglePrecision)
{
    SgSFTime t;
    // Between 2^30 and 2^31 neighbouring floats are 128 apart, so 1234567890.123 is rounded to the
    // nearest multiple, 9645062 * 128 = 1234567936.
    t.Set(static_cast<float>(1234567890.123));
    EXPECT_EQ(*t.Get(), 1234567936.0f);
}

TEST(CoreFieldText, SingleValuesRead)
{
    SgSFVec3f v;
    // The vector takes exactly three tokens and leaves the cursor on the fourth, where the next
    // reader goes on.
    Tokens t("1 2 3 rest");
    SgToken* c = t.head;
    EXPECT_EQ(v.Realize(nullptr, &c), 0);
    EXPECT_EQ(v.Get()->x, 1.0f);
    EXPECT_EQ(v.Get()->z, 3.0f);
    EXPECT_STREQ(c->text, "rest");

    SgSFRotation r;
    Tokens tr("0 1 0 3.14");
    c = tr.head;
    EXPECT_EQ(r.Realize(nullptr, &c), 0);
    EXPECT_EQ(r.Get()->axis.y, 1.0f);
    EXPECT_FLOAT_EQ(r.Get()->angle, 3.14f);

    SgSFString s;
    // The quoted text is one group in the token list, blank included, so nothing is left after it
    // and the cursor ends as null.
    Tokens ts("\"a b\"");
    c = ts.head;
    EXPECT_EQ(s.Realize(nullptr, &c), 0);
    EXPECT_STREQ(s.Get()->Get(), "a b");
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(Written(s), "\"a b\" ");

    SgSFInt i;
    // A sign may stand before a hexadecimal number, and reading stops at the first character that
    // does not fit: "12abc" gives 12. The same field is used for each text, so each read must
    // replace the value before it.
    for (auto [text, value] : {std::pair{"0x1F", 31}, {"-0x10", -16}, {"+12", 12}, {"12abc", 12}}) {
        Tokens ti(text);
        c = ti.head;
        i.Realize(nullptr, &c);
        EXPECT_EQ(*i.Get(), value) << text;
    }
}

TEST(CoreFieldText, BooleanTexts)
{
    struct Case {
        const char* text;
        SGBOOL value;
        // The expected stderr output; a known word prints nothing.
        const char* err;
    } cases[] = {{"true", SG_TRUE, ""}, {"False", SG_FALSE, ""}, {"yes", SG_FALSE, "Unknown SGBOOL specifier YES\n"}};
    // Upper and lower case do not matter. An unknown word stores FALSE and is reported in
    // capitals, as "yes" turns into YES.
    for (const Case& k : cases) {
        SgSFBool b;
        Tokens t(k.text);
        SgToken* c = t.head;
        testing::internal::CaptureStderr();
        b.Realize(nullptr, &c);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.err);
        EXPECT_EQ(*b.Get(), k.value) << k.text;
    }
    SgSFBool d;
    EXPECT_EQ(*d.Get(), SG_TRUE) << "a new SFBool is TRUE (stored 0)";
}

TEST(CoreFieldText, MissingTokensLeaveFieldAndCursor)
{
    SgSFInt i;
    SgSFFloat f;
    SgSFTime t;
    SgSFVec2f v2;
    SgSFVec3f v3;
    SgSFRotation r;
    SgSFColor col;
    SgSFBool b;
    SgSFImage img;
    // A value that is easy to recognise: had the failing read of "1 2" below stored its first
    // number, x would be 1 and no longer 9.
    v3.Set(SgVec3f(9, 9, 9));
    EXPECT_EQ(ReadError(i, ""), "Error RealizeSFInt\n");
    EXPECT_EQ(ReadError(f, ""), "Error RealizeSFFlaot\n");
    EXPECT_EQ(ReadError(t, ""), "Error RealizeSFTime\n");
    // From here the texts with numbers are one short of what the type needs: one of two, two of
    // three, three of four.
    EXPECT_EQ(ReadError(v2, "1"), "Error RealizeSFVec2f\n");
    EXPECT_EQ(ReadError(v3, "1 2"), "Error RealizeSFVec3f\n");
    EXPECT_EQ(v3.Get()->x, 9.0f);
    EXPECT_EQ(ReadError(r, "1 2 3"), "Error RealizeSFRotation\n");
    // The comma counts as white space, so this is two numbers where a colour needs three.
    EXPECT_EQ(ReadError(col, "1, 2"), "Error RealizeSFColor\n");
    EXPECT_EQ(ReadError(b, ""), "Error RealizeSFBool(2)\n");
    EXPECT_EQ(ReadError(img, ""), "Error RealizeSFImage\n");
    SgSFString s;
    EXPECT_EQ(ReadError(s, ""), "Error RealizeSFString\n");
}

// The trailing blank depends on the type: integers, colours, booleans, strings and nodes end with
// one; floats, vectors and rotations do not. Code that writes something after a value has to allow
// for both.
TEST(CoreFieldText, SingleValuesWritten)
{
    SgSFInt i;
    i.Set(-3);
    EXPECT_EQ(Written(i), "-3 ");
    SgSFFloat f;
    f.Set(0.1f);
    EXPECT_EQ(Written(f), "0.1");
    SgSFVec2f v2;
    v2.Set(SgVec2f(1, 2.5f));
    EXPECT_EQ(Written(v2), "1 2.5");
    SgSFVec3f v3;
    v3.Set(SgVec3f(1, 2, 3));
    EXPECT_EQ(Written(v3), "1 2 3");
    SgSFRotation r;
    EXPECT_EQ(Written(r), "0 0 1 0");
    SgSFColor c;
    c.Set(SgCol(1, 0.5f, 0));
    EXPECT_EQ(Written(c), "1 0.5 0 ");
    SgSFBool b;
    EXPECT_EQ(Written(b), "TRUE ");
    b.Set(SG_FALSE);
    EXPECT_EQ(Written(b), "FALSE ");
    SgSFString s;
    EXPECT_EQ(Written(s), "\"\" ");
    // A text that already carries its quotes is written with that one pair, not with a second pair
    // around it.
    s.Set(SgString("\"quoted\""));
    EXPECT_EQ(Written(s), "\"quoted\" ");
    // The percent sign must come out unchanged, so the value cannot be passed on as a format
    // string.
    s.Set(SgString("50%"));
    EXPECT_EQ(Written(s), "\"50%\" ");
    SgSFNode n;
    EXPECT_EQ(Written(n), "NULL ");
}

// Valid indices run from 0 to count - 1. Anything else gives null and a report whose "Maximum" is
// the count, here 3, and not the last index, 2.
TEST(CoreMField, GetIsBoundsChecked)
{
    SgMFInt m;
    int v[] = {4, 5, 6};
    ASSERT_EQ(m.Set(3, v), 0);
    EXPECT_EQ(*m.Get(2), 6);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.Get(-1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SgMFInt::Get()\n  Index Out Of Range.\n  Requested -1\n  Maximum   3\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.Get(3), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SgMFInt::Get()\n  Index Out Of Range.\n  Requested 3\n  Maximum   3\n");
    // GetAll writes into the caller's array, which therefore needs room for the whole list.
    int out[3] = {};
    int count = 0;
    m.GetAll(&count, out);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[1], 5);
}

TEST(CoreMField, SetAndListEditsRunOneChangeEach)
{
    ProbeNode owner;
    SgMFFloat m;
    // Init ties a field to an owner and a name without registering it as a member, which is enough
    // for the owner to be notified.
    m.Init(&owner, 1, "values");
    float v[] = {1, 2};
    m.Set(2, v);
    EXPECT_EQ(owner.changes, 1);
    m.Set(0, v);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(owner.changes, 2);
    // A null array empties the field whatever the count says, and this counts as a change even
    // though the field was empty already.
    m.Set(2, nullptr);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(owner.changes, 3);

    m.Set(2, v);
    const float* before = m.GetArray();
    // The edits below work on a list beside the array: 1, 2 becomes 1, 2, 3, then 2, 3, then 5, 3.
    // Removing 7 finds nothing and returns 1. ListToArray stores the result as one change and
    // drops the list.
    m.ArrayToList();
    EXPECT_EQ(m.GetArray(), before) << "the array stays valid during the edit";
    EXPECT_EQ(m.Append(3.0f), 0);
    EXPECT_EQ(m.Remove(1.0f), 0);
    EXPECT_EQ(m.Remove(7.0f), 1);
    EXPECT_EQ(m.Replace(2.0f, 5.0f), 0);
    // Taken after the edits, so that the comparison below measures ListToArray alone.
    int changes = owner.changes;
    EXPECT_EQ(m.ListToArray(), 0);
    EXPECT_EQ(owner.changes, changes + 1);
    ASSERT_EQ(m.GetCount(), 2);
    EXPECT_EQ(m.GetArray()[0], 5.0f);
    EXPECT_EQ(m.GetArray()[1], 3.0f);
    EXPECT_EQ(m.WorkingList(), nullptr);

    // A route from a member to itself copies a field onto itself.
    EXPECT_EQ(m.CopyTo(&m), 0);
    ASSERT_EQ(m.GetCount(), 2);
    EXPECT_EQ(m.GetArray()[0], 5.0f);

    // Drops the array as well as the count, so a pointer taken from GetArray earlier must not be
    // used afterwards.
    m.Free();
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(m.GetArray(), nullptr);
}

// A value read from text goes through the change protocol: a bracket group empties the field (one
// change) and stores what it held (a second one, also when it held nothing); a value without brackets
// is one change; an url field adds its base location with a third.
TEST(CoreMField, ReadingRunsOneChangePerStep)
{
    SgPartition part;
    part.SetBasePath("/models/a.wrl");
    // In the url rows the base location is an element of its own: one quoted string gives a count
    // of 2, and an empty group still gives 1.
    struct Case {
        const char* text;
        const char* name;
        int changes;
        int count;
    } cases[] = {
        {"[ 1, 2 ]", "values", 2, 2}, {"[]", "values", 2, 0},   {"[ ]", "values", 2, 0},
        {"3", "values", 1, 1},        {"[ \"a\" ]", "url", 3, 2}, {"[]", "url", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        // One owner for each field, made anew for each row, so that the change counts cannot mix.
        ProbeNode fOwner, vOwner, sOwner;
        SgMFFloat f;
        SgMFVec3f v;
        SgMFString s;
        f.Init(&fOwner, 1, c.name);
        v.Init(&vOwner, 1, c.name);
        s.Init(&sOwner, 1, c.name);
        // Rows with quoted text or the url name are left to the string list; the float and vector
        // lists take the purely numeric ones.
        const bool text = std::string(c.text).find('"') != std::string::npos;
        if (!text && std::string(c.name) != "url") {
            Tokens tf(c.text);
            SgToken* cf = tf.head;
            EXPECT_EQ(f.Realize(&part, &cf), 0);
            EXPECT_EQ(fOwner.changes, c.changes) << "float";
            EXPECT_EQ(f.GetCount(), c.count);
            // Vectors take three numbers each: a lone number is no vector but still one change.
            Tokens tv(c.text);
            SgToken* cv = tv.head;
            EXPECT_EQ(v.Realize(&part, &cv), 0);
            EXPECT_EQ(vOwner.changes, c.changes) << "vector";
        }
        // The string list takes every row, the bare 3 included, which it stores as one string.
        Tokens ts(c.text);
        SgToken* cs = ts.head;
        EXPECT_EQ(s.Realize(&part, &cs), 0);
        EXPECT_EQ(sOwner.changes, c.changes) << "string";
        EXPECT_EQ(s.GetCount(), c.count);
    }
}

TEST(CoreMField, BracketsCommasAndSingleValues)
{
    SgMFInt m;
    // A comma before the closing bracket adds no element, and the cursor moves past the whole
    // group to "after".
    Tokens t("[ 1, 2 3, ] after");
    SgToken* c = t.head;
    EXPECT_EQ(m.Realize(nullptr, &c), 0);
    ASSERT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m.GetArray()[2], 3);
    EXPECT_STREQ(c->text, "after");

    Tokens empty("[]");
    c = empty.head;
    m.Realize(nullptr, &c);
    EXPECT_EQ(m.GetCount(), 0);

    // Three old values first, to show that a single value without brackets replaces the list and
    // is not appended to it.
    int old[] = {1, 2, 3};
    m.Set(3, old);
    Tokens single("5");
    c = single.head;
    m.Realize(nullptr, &c);
    ASSERT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetArray()[0], 5);

    // With no token at all the read fails, unlike an empty group, which is a valid empty list.
    SgToken* none = nullptr;
    EXPECT_EQ(m.Realize(nullptr, &none), SG_ERR);

    // Commas between vectors and inside them are white space.
    SgMFVec3f v;
    Tokens vt("[ 1 2 3, 4, 5, 6 ]");
    c = vt.head;
    v.Realize(nullptr, &c);
    ASSERT_EQ(v.GetCount(), 2);
    EXPECT_EQ(v.GetArray()[1].y, 5.0f);

    SgMFBool b;
    Tokens bt("[ TRUE FALSE true ]");
    c = bt.head;
    b.Realize(nullptr, &c);
    ASSERT_EQ(b.GetCount(), 3);
    EXPECT_EQ(b.GetArray()[1], SG_FALSE);

    SgMFImage im;
    // Each image is width, height and number of components, followed by one number per pixel: a 1
    // x 1 image with 0xFF, an empty one that takes no pixels, and a 2 x 1 image with pixels 1 and
    // 2.
    Tokens it("[ 1 1 1 0xFF 0 0 0 2 1 1 1 2 ]");
    c = it.head;
    im.Realize(nullptr, &c);
    ASSERT_EQ(im.GetCount(), 3);
    EXPECT_EQ(im.GetArray()[0].Pixels()[0], 0xFF);
    EXPECT_EQ(im.GetArray()[1].ByteSize(), 0u);
    EXPECT_EQ(im.GetArray()[2].Width(), 2);
}

TEST(CoreMField, WrittenLayout)
{
    SgMFInt m;
    // Nine values are one more than fits on a line: the break comes after the eighth, with its
    // comma kept, and the last value has no comma. Vectors, colours, rotations and strings take
    // one line each.
    int v[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    m.Set(9, v);
    EXPECT_EQ(Written(m), "[\n0,1,2,3,4,5,6,7,\n8\n]\n");
    SgMFFloat empty;
    EXPECT_EQ(Written(empty), "[\n]\n");
    SgMFVec2f v2;
    SgVec2f pts[] = {{1, 2}, {3, 4}};
    v2.Set(2, pts);
    EXPECT_EQ(Written(v2), "[\n1 2,\n3 4\n]\n");
    SgMFBool b;
    SGBOOL bs[] = {SG_TRUE, SG_FALSE};
    b.Set(2, bs);
    EXPECT_EQ(Written(b), "[\nTRUE,FALSE\n]\n");
    SgMFString s;
    SgString ss[] = {SgString("a"), SgString("b c")};
    s.Set(2, ss);
    EXPECT_EQ(Written(s), "[\n\"a\",\n\"b c\"\n]\n");
    SgMFColor col;
    SgCol cs[] = {SgCol(1, 0, 0)};
    col.Set(1, cs);
    EXPECT_EQ(Written(col), "[\n1 0 0\n]\n");
    SgMFRotation r;
    SgRotation rs[] = {SgRotation(0, 1, 0, 2)};
    r.Set(1, rs);
    EXPECT_EQ(Written(r), "[\n0 1 0 2\n]\n");
}

TEST(CoreMField, UrlKeepsItsBaseLocation)
{
    SgPartition p;
    p.SetBasePath("/models/cars/a.wrl");
    SgMFString url;
    // No owner is needed here; it is the name "url" that makes the field store a base location.
    url.Init(nullptr, 0, "url");
    Tokens t("[ \"tex/b.png\" ]");
    SgToken* c = t.head;
    url.Realize(&p, &c);
    // The location read plus the base, which stands last. UrlCount leaves the base out, and so
    // asking for location 1 below gives null.
    ASSERT_EQ(url.GetCount(), 2);
    EXPECT_STREQ(url.GetArray()[1].Get(), "/models/cars/a.wrl");
    EXPECT_EQ(url.UrlCount(), 1);
    // Resolved against the folder of the base file: /models/cars/ and tex/b.png are joined, while
    // mode 0 below returns the text as it was read.
    EXPECT_STREQ(url.GetUrl(2, 0), "/models/cars/tex/b.png");
    EXPECT_STREQ(url.GetUrl(0, 0), "tex/b.png");
    EXPECT_EQ(url.GetUrl(2, 1), nullptr);

    StringStream out;
    // The stream's name decides how locations are written: seen from /models/out, the file
    // /models/cars/tex/b.png is ../cars/tex/b.png. The base itself is not written.
    out.SetName("/models/out/scene.wrl");
    url.Write(&out, 0);
    EXPECT_EQ(out.Text(), "[\n\"../cars/tex/b.png\"\n]\n");

    Tokens e("[]");
    c = e.head;
    url.Realize(&p, &c);
    ASSERT_EQ(url.GetCount(), 1);
    EXPECT_EQ(url.GetUrl(2, 0), nullptr);
    // The base is no location of the field: an empty url stays empty when written.
    EXPECT_EQ(Written(url), "[\n]\n");

    SgMFString plain;
    Tokens pt("[ \"x\" ]");
    c = pt.head;
    plain.Realize(&p, &c);
    EXPECT_EQ(plain.GetCount(), 1) << "only fields named url get the base";

    // Replaces the whole list, again as one location followed by its base, hence the count of 2.
    EXPECT_EQ(url.SetUrl("/abs/t.png"), 0);
    ASSERT_EQ(url.GetCount(), 2);
    EXPECT_STREQ(url.GetArray()[1].Get(), "");
}

TEST(CoreNodeFields, ReferencesFollowTheValue)
{
    int deleted = 0;
    CountedNode* a = new CountedNode(&deleted);
    CountedNode* b = new CountedNode(&deleted);
    {
        SgSFNode f;
        f.Set(a);
        EXPECT_EQ(SgNode::RefCount(a), 1);
        // Setting the node that is already held must leave the count at 1, neither adding a
        // reference nor deleting the node on the way.
        f.Set(a);
        EXPECT_EQ(SgNode::RefCount(a), 1);
        SgSFNode g;
        EXPECT_EQ(f.CopyTo(&g), 0);
        EXPECT_EQ(SgNode::RefCount(a), 2);
        g.ReleaseNodes();
        EXPECT_EQ(SgNode::RefCount(a), 1);
        // Only f still holds the node at this point, so clearing the field deletes it; a must not
        // be used after this line.
        f.Set(nullptr);
        EXPECT_EQ(deleted, 1) << "the last reference deletes the node";
    }
    {
        SgMFNode m;
        // A node is counted once for each place it stands in, so b gets 2 references here and 4
        // after the copy; the null entry is allowed and counts nothing.
        SgNode* list[] = {b, nullptr, b};
        m.Set(3, list);
        EXPECT_EQ(SgNode::RefCount(b), 2);
        SgMFNode other;
        m.CopyTo(&other);
        EXPECT_EQ(SgNode::RefCount(b), 4);
        other.ReleaseNodes();
        EXPECT_EQ(SgNode::RefCount(b), 2);
        // Emptying the list gives back both references to b, and the second one deletes it, which
        // brings the shared counter to 2.
        m.Set(0, nullptr);
        EXPECT_EQ(deleted, 2);
    }
    SgSFNode empty;
    // An empty field has nothing to redirect, so it succeeds even without any records.
    EXPECT_EQ(empty.ApplyDuplicate(nullptr), 0);
}

TEST(CoreNodeFields, DuplicateRecordsRedirectNodeFields)
{
    CountedNode* a = new CountedNode();
    CountedNode* copy = new CountedNode();
    SgNode::AddRef(a);   // kept by the test while the field moves to the copy
    SgMFNode m;
    SgNode* list[] = {a, nullptr};
    m.Set(2, list);
    // Null starts a new list of records. The record for a counts one use, and its duplicate is
    // filled in by the test before ApplyDuplicate can redirect the field.
    SgNodeDuplicator* records = m.CollectUses(nullptr);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->source, a);
    EXPECT_EQ(records->refCount, 1);
    records->duplicate = copy;
    // Swaps a for copy in the array, gives the copy its reference and counts the use as applied;
    // the null entry passes without an error.
    EXPECT_EQ(m.ApplyDuplicate(records), 0);
    EXPECT_EQ(m.GetArray()[0], copy);
    EXPECT_EQ(SgNode::RefCount(copy), 1);
    EXPECT_EQ(records->applied, 1);

    // A node without a record cannot be redirected: the call fails with a report from both levels,
    // and the field keeps the node it had.
    CountedNode* stranger = new CountedNode();
    SgSFNode single;
    single.Set(stranger);
    testing::internal::CaptureStderr();
    EXPECT_EQ(single.ApplyDuplicate(records), SG_ERR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SgApplyDuplicate()\n  Node not found.\nSgSFNode::ApplyDuplicate()\n  Duplicate Failed.\n");
    EXPECT_EQ(*single.Get(), stranger);
    // The records are freed by the test. The nodes go by their references: clearing single lets go
    // of stranger, Release gives up the test's hold on a, and emptying m lets go of the copy.
    SgNodeDuplicator::FreeList(records);
    single.Set(nullptr);
    SgNode::Release(a);
    m.Set(0, nullptr);
}

TEST(CoreStream, FileStreamIndentsGroups)
{
    std::string path = kaxtest::TestPath("core_stream.wrl");
    {
        SgFileOutStream out;
        // Printing before Open returns 1 and is harmless to the file opened next, whose text
        // starts with Transform.
        EXPECT_EQ(Printf(&out, "x"), 1) << "no file yet";
        ASSERT_EQ(out.Open(path.c_str()), 0);
        EXPECT_STREQ(out.Name(), path.c_str());
        Printf(&out, "Transform {\n");
        Printf(&out, "children [\n");
        // Each open brace or bracket indents what follows by two blanks, and eight blanks are
        // written as a tab: the third Group, at level 4, starts with a tab, the fourth with a tab
        // and two blanks.
        for (int i = 0; i < 4; ++i)
            Printf(&out, "Group {\n");
        // The percent sign arrives as an argument and has to reach the file unchanged.
        Printf(&out, "%s\n", "50%");
        for (int i = 0; i < 4; ++i)
            Printf(&out, "}\n");
        Printf(&out, "]\n");
        Printf(&out, "}\n");
        // At 10000 characters this shows that a single call is not cut to some smaller size.
        std::string big(10000, 'a');
        Printf(&out, "%s\n", big.c_str());
        EXPECT_EQ(out.Close(), 0);
        // A second Close finds no open file and returns 1.
        EXPECT_EQ(out.Close(), 1);
    }
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    // The last 10001 characters are the long text and its line break, so the part before them is
    // the indented groups alone.
    EXPECT_EQ(text.substr(0, text.size() - 10001),
              "Transform {\n  children [\n    Group {\n      Group {\n\tGroup {\n\t  Group {\n\t    50%\n\t  }\n"
              "\t}\n      }\n    }\n  ]\n}\n");
    EXPECT_EQ(text.substr(text.size() - 10001), std::string(10000, 'a') + "\n") << "long texts are written whole";
}
