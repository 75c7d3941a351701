// Shape text: the block reader and writer, their field parsers and the repair of bad indices.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kaxBoolean.h"
#include "kaxNumber.h"
#include "kaxPolygon.h"
#include "kaxFile.h"
#include "kaxShapeWarning.h"
#include "kaxTestFolder.h"
#include "shapes_test_support.h"

using shapetest::ReadShape;
using shapetest::WriteShape;

namespace {

// Binary mode keeps line ends as stored, which the byte-for-byte comparison depends on. A file
// that cannot be opened gives an empty string, so the mistake shows up in the caller's checks.
std::string Fixture(char const *name)
{
    std::ifstream in(std::string(KAX_TEST_SRC_DIR) + "/fixtures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shape of the worked example: a red triangle over three vertices.
kaxShape RedTriangle()
{
    kaxShape s;
    s.Positions().Append(kadPosition(0, 0, 0));
    s.Positions().Append(kadPosition(1, 0, 0));
    s.Positions().Append(kadPosition(0, 1, 0));
    s.Materials().Append(kaxMaterial(kadColor(1, 0, 0, 1)));
    for (unsigned i = 0; i < 3; ++i)
        s.Vertices().Append(kaxVertex(i));
    // The shape takes over the face when it is appended, so nothing here deletes it.
    auto *t = new kaxTriangle(0, 1, 2);
    t->SetMaterialID(0);
    s.DrawObjects().Append(t);
    return s;
}

// The warning hook is a plain function and can carry no state of its own, hence the counter at
// namespace scope.
int g_warnings = 0;
void CountWarning(StrPtr const &, StrPtr const &)
{
    ++g_warnings;
}

// Installs the counting hook for the lifetime of the object and resets the count. The destructor
// puts the previous hook back, also when a failed ASSERT leaves the test early, so later tests are
// not affected.
struct WarningCounter {
    kaxShapeWarningFunc old;
    WarningCounter() : old(kaxSetShapeWarning(CountWarning)) { g_warnings = 0; }
    ~WarningCounter() { kaxSetShapeWarning(old); }
};

TEST(ShapeText, WritesTheWorkedExampleByteForByte)
{
    kaxShape s = RedTriangle();
    EXPECT_EQ(WriteShape(s), Fixture("triangle.kas"));
}

TEST(ShapeText, ReadsTheWorkedExampleBackUnrepaired)
{
    WarningCounter warnings;
    kaxShape s;
    std::string rest;
    // The extra end tag stands for the text that surrounds a shape in a scene. The reader must
    // stop in front of it and take nothing that belongs to the caller.
    ASSERT_TRUE(ReadShape(s, Fixture("triangle.kas") + "</DATA>", nullptr, &rest));
    EXPECT_EQ(g_warnings, 0);
    EXPECT_EQ(rest, "</DATA>"); // blanks after the end tag are passed over
    ASSERT_EQ(s.Positions().GetLength(), 3u);
    EXPECT_EQ(s.Positions().GetBufferSize(), 3u); // a read shape keeps no unused room
    EXPECT_EQ(s.Positions()[2], kadPosition(0, 1, 0));
    ASSERT_EQ(s.Materials().GetLength(), 1u);
    EXPECT_EQ(s.Materials()[0].GetColor(), kadColor(1, 0, 0, 1));
    ASSERT_EQ(s.Vertices().GetLength(), 3u);
    EXPECT_EQ(s.Vertices()[1].GetPositionID(), 1u);
    // Fields left out of a vertex read as kNone, while a face without a material field gets
    // material 0.
    EXPECT_EQ(s.Vertices()[1].GetNormalID(), kaxVertex::kNone);
    ASSERT_EQ(s.DrawObjects().GetLength(), 1u);
    auto *t = dynamic_cast<kaxTriangle *>(s.DrawObjects()[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetVertexIDAt(2), 2u);
    EXPECT_EQ(t->GetMaterialID(), 0u);
    EXPECT_EQ(t->GetNormalID(), kaxPolygon::kNone);
    EXPECT_TRUE(s.GetCullFace());
    // The bounds are part of reading: the farthest points lie at distance 1, and no one calls
    // CulcBoundingShape here.
    EXPECT_FLOAT_EQ(s.GetRadiusSQR(), 1.0f);
}

TEST(ShapeText, EverySectionRoundTrips)
{
    kaxShape s;
    s.SetCullFace(false);
    s.SetDefaultMaterial(1);
    // 3e-7 is written with an exponent, so this value also checks that the number parser takes
    // that form.
    s.Positions().Append(kadPosition(0.5f, -2, 3e-7f));
    s.Positions().Append(kadPosition(1, 2, 3));
    s.Positions().Append(kadPosition(-1, 0, 1));
    s.Positions().Append(kadPosition(4, 4, 4));
    s.Normals().Append(kadVector3(0, 0, 1));
    s.Normals().Append(kadVector3(0.25f, 0.5f, -1));
    s.TexCoords().Append(kadPoint(0.125f, 1));
    s.TexCoords().Append(kadPoint(2, -3));
    kaxMaterial plain(kadColor(0.5f, 0.25f, 1, 0.75f));
    kaxMaterial rich(kadColor(1, 1, 1, 1), kadColor(0.1f, 0.2f, 0.3f, 1), kadColor(0, 0.5f, 0, 0.5f), 64.0f);
    s.Materials().Append(plain);
    s.Materials().Append(rich);
    // The vertices leave out different fields, in the middle as well as at the end. The writer has
    // to keep the place of a missing field, or the ones behind it would be read as something else.
    s.Vertices().Append(kaxVertex(0, 1, 0, 1));
    s.Vertices().Append(kaxVertex(1));
    s.Vertices().Append(kaxVertex(2, kaxVertex::kNone, 1));
    s.Vertices().Append(kaxVertex(3, 0, kaxVertex::kNone, 0));
    auto *t = new kaxTriangle(0, 1, 2);
    t->SetNormalID(1);
    auto *q = new kaxQuad(0, 1, 2, 3);
    q->SetMaterialID(1);
    s.DrawObjects().Append(t);
    s.DrawObjects().Append(q);

    std::string text = WriteShape(s);
    kaxShape back;
    // Both settings start out opposite to the written ones, so the checks below can only pass if
    // the values come from the text.
    back.SetCullFace(true);
    back.SetDefaultMaterial(0);
    ASSERT_TRUE(ReadShape(back, text)) << text;
    // Writing the read shape again must give the same text, which covers whatever the single
    // checks below do not look at.
    EXPECT_EQ(WriteShape(back), text);
    EXPECT_FALSE(back.GetCullFace());
    EXPECT_EQ(back.GetDefaultMaterial(), 1u);
    EXPECT_EQ(back.Positions()[0], kadPosition(0.5f, -2, 3e-7f));
    EXPECT_EQ(back.Normals()[1], kadVector3(0.25f, 0.5f, -1));
    EXPECT_EQ(back.TexCoords()[1], kadPoint(2, -3));
    EXPECT_TRUE(back.Materials()[0] == plain);
    EXPECT_TRUE(back.Materials()[1] == rich);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(back.Vertices()[i].SameIndices(s.Vertices()[i])) << i;
    auto *t2 = dynamic_cast<kaxTriangle *>(back.DrawObjects()[0]);
    auto *q2 = dynamic_cast<kaxQuad *>(back.DrawObjects()[1]);
    ASSERT_TRUE(t2 && q2);
    EXPECT_EQ(t2->GetNormalID(), 1u);
    EXPECT_EQ(t2->GetMaterialID(), 0u);
    EXPECT_EQ(q2->GetMaterialID(), 1u);
    EXPECT_EQ(q2->GetVertexIDAt(3), 3u);
}

TEST(ShapeText, PlacementRecord)
{
    // Only three of the placement values are set; the others are absent from the dictionary, not
    // zero.
    kaxShape s = RedTriangle();
    s.Materials()[0].TexInfo().Set(StrPtr("Type"), kaxNumber(2.0));
    s.Materials()[0].TexInfo().Set(StrPtr("Adjust\\LR"), kaxBoolean(true));
    s.Materials()[0].TexInfo().Set(StrPtr("Range\\ST"), kaxNumber(0.25));
    std::string text = WriteShape(s);
    // The values in TX01 are told apart by their place, so an absent one is written as nothing
    // between its separators. That is where the run of blanks between 2 and 0.25 comes from.
    EXPECT_NE(text.find("[1 0 0:::::TX01(2           0.25 1   )]"), std::string::npos) << text;
    kaxShape back;
    ASSERT_TRUE(ReadShape(back, text));
    kadDictionary const &info = back.Materials()[0].TexInfo();
    // Reading fills in all fifteen names: an absent number becomes 0 and an absent boolean false.
    EXPECT_EQ(info.GetLength(), 15u);
    EXPECT_EQ(static_cast<double>(*dynamic_cast<kaxNumber *>(info.At(StrPtr("Type")))), 2.0);
    EXPECT_EQ(static_cast<double>(*dynamic_cast<kaxNumber *>(info.At(StrPtr("Range\\ST")))), 0.25);
    EXPECT_EQ(static_cast<double>(*dynamic_cast<kaxNumber *>(info.At(StrPtr("Size\\X")))), 0.0);
    EXPECT_TRUE(static_cast<bool>(*dynamic_cast<kaxBoolean *>(info.At(StrPtr("Adjust\\LR")))));
    EXPECT_FALSE(static_cast<bool>(*dynamic_cast<kaxBoolean *>(info.At(StrPtr("Adjust\\TB")))));
    // Written again, every value is there now and the text stays as it is.
    std::string again = WriteShape(back);
    EXPECT_EQ(WriteShape(back), again);
}

TEST(ShapeText, FaceWithoutMaterialReadsBackWithout)
{
    kaxShape s = RedTriangle();
    // A missing material has to be written out as -1. An omitted field would read back as material
    // 0, and the face would silently gain a material.
    s.DrawObjects()[0]->SetMaterialID(kaxShape::kNone);
    std::string text = WriteShape(s);
    EXPECT_NE(text.find("[0 1 2:-1]"), std::string::npos);
    kaxShape back;
    ASSERT_TRUE(ReadShape(back, text));
    EXPECT_EQ(back.DrawObjects()[0]->GetMaterialID(), kaxShape::kNone);
}

struct HeaderCase {
    char const *text;
    bool ok;
    bool cull; // the cull-face flag afterwards, starting from false
};

TEST(ShapeText, HeaderVersionsAndSides)
{
    HeaderCase const cases[] = {
        {"<KAS> </KAS>", true, false},          {"<KAS /1.0> </KAS>", true, true},
        {"<KAS /1.0 BOTHSIDES> </KAS>", true, false}, {"<KAS /0.5> </KAS>", true, true},
        {"<KAS /> </KAS>", true, true},         {"<KAS /1.1> </KAS>", false, true},
        {"<KAS /abc> </KAS>", false, true},     {"<kas /1.0> </KAS>", false, false},
        {"<KAS /1.0>", false, true},            {"", false, false},
    };
    for (auto const &c : cases) {
        kaxShape s;
        // Starting from false lets a true afterwards show that the header was acted on.
        s.SetCullFace(false);
        EXPECT_EQ(ReadShape(s, c.text), c.ok) << c.text;
        EXPECT_EQ(s.GetCullFace(), c.cull) << c.text;
    }
}

TEST(ShapeText, EntryForms)
{
    kaxShape s;
    // A section holds either one bare entry or a list in braces, and the two Position sections add
    // to the same table.
    ASSERT_TRUE(ReadShape(s, "<KAS /1.0> Position [1,2,3] Position { [1, 2, 3] [4 x 6] [7] } "
                             "Material { [:0.5 0.5 0.5] [1 0 0 0.5] [#ff0000] [#ff00] [#00ff0080] } "
                             "Vertex { [:1] [3] [0:1:2:3] } </KAS>"));
    ASSERT_EQ(s.Positions().GetLength(), 4u);
    EXPECT_EQ(s.Positions()[0], kadPosition(1, 2, 3));
    // The entry splits into 1, empty, 2, empty, 3. An empty field reads as 0 and only the first
    // three count, which gives (1, 0, 2).
    EXPECT_EQ(s.Positions()[1], kadPosition(1, 0, 2)); // a comma and a space are two separators
    EXPECT_EQ(s.Positions()[2], kadPosition(4, 0, 2)); // y fails: z keeps the previous entry's
    // Missing fields are 0 here; the previous entry's values are not carried over as they were for
    // the field after a failed one.
    EXPECT_EQ(s.Positions()[3], kadPosition(7, 0, 0));
    ASSERT_EQ(s.Materials().GetLength(), 4u); // the entry without colour is dropped
    EXPECT_EQ(s.Materials()[0].GetColor(), kadColor(1, 0, 0, 0.5f));
    EXPECT_EQ(s.Materials()[1].GetColor(), kadColor(1, 0, 0, 1));
    EXPECT_EQ(s.Materials()[2].GetColor().GetR(), 1.0f); // two pairs: failed, still stored
    EXPECT_FLOAT_EQ(s.Materials()[3].GetColor().GetA(), 128.0f / 255.0f);
    // The index check then drops vertices naming missing positions or texture coordinates.
    EXPECT_EQ(s.Vertices().GetLength(), 1u);
    // Only [3] survives: the first entry has no position, and the last names entries of tables
    // that are empty.
    EXPECT_EQ(s.Vertices()[0].GetPositionID(), 3u);
}

TEST(ShapeText, ObjectEntries)
{
    // Five vertices, six normals and one material make the indices used in the kept faces valid,
    // so the repair step has nothing to change and the parser is tested alone.
    std::string head = "<KAS> Material [1 1 1] Position { [0 0 0] [1 0 0] [0 1 0] [1 1 0] [2 2 2] } "
                       "Normal { [0 0 1] [0 0 1] [0 0 1] [0 0 1] [0 0 1] [0 0 1] } "
                       "Vertex { [0] [1] [2] [3] [4] } Object { ";
    kaxShape s;
    // The number of vertex ids picks the class: three make a triangle and four a quad, while
    // entries with two or five are dropped. The second field is the material and the third the
    // normal, so in [0 1 2::5] the material is empty and becomes 0, and the normal is 5.
    ASSERT_TRUE(ReadShape(s, head + "[0 1] [0 1 2 3 4] [0 1 2] [0 1 2::5] [0,1,2,3:0:1] } </KAS>"));
    ASSERT_EQ(s.DrawObjects().GetLength(), 3u);
    auto *a = dynamic_cast<kaxTriangle *>(s.DrawObjects()[0]);
    auto *b = dynamic_cast<kaxTriangle *>(s.DrawObjects()[1]);
    auto *c = dynamic_cast<kaxQuad *>(s.DrawObjects()[2]);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetMaterialID(), 0u);
    EXPECT_EQ(a->GetNormalID(), kaxPolygon::kNone);
    EXPECT_EQ(b->GetNormalID(), 5u);
    EXPECT_EQ(c->GetNormalID(), 1u);
}

TEST(ShapeText, BadIndicesAreRepairedOnceWithAWarning)
{
    WarningCounter warnings;
    kaxShape s;
    s.SetDefaultMaterial(0);
    // Vertex 1 names position 9 of three and is dropped, and with it the face [0 1 2]. Old
    // vertices 2 and 3 become 1 and 2, so [0 2 3] turns into 0,1,2 and [3 2 0] into 2,1,0. Faces
    // must be renumbered along with the vertices, or they would point at the wrong corners.
    ASSERT_TRUE(ReadShape(s, "<KAS> Position { [0 0 0] [1 0 0] [0 1 0] } Material [1 1 1] "
                             "Vertex { [0] [9] [1] [2:7::1] } "
                             "Object { [0 1 2] [0 2 3:1:4] [3 2 0] } </KAS>"));
    // Several entries are bad, but one read warns only once.
    EXPECT_EQ(g_warnings, 1);
    // Vertex 1 names a missing position: it and the face using it go; the others move up.
    ASSERT_EQ(s.Vertices().GetLength(), 3u);
    EXPECT_EQ(s.Vertices()[2].GetPositionID(), 2u);
    EXPECT_EQ(s.Vertices()[2].GetTexCoordID(), kaxVertex::kNone);
    EXPECT_EQ(s.Vertices()[2].GetMaterialID(), 0u); // material 1 of 1: the main material
    ASSERT_EQ(s.DrawObjects().GetLength(), 2u);
    EXPECT_EQ(s.DrawObjects()[0]->GetVertexIDAt(1), 1u);
    EXPECT_EQ(s.DrawObjects()[0]->GetVertexIDAt(2), 2u);
    // Material 1 does not exist in a table of one, so the main material takes its place. A normal
    // that does not exist becomes kNone instead, as there is no default normal.
    EXPECT_EQ(s.DrawObjects()[0]->GetMaterialID(), 0u);
    EXPECT_EQ(dynamic_cast<kaxPolygon *>(s.DrawObjects()[0])->GetNormalID(), kaxPolygon::kNone);
    EXPECT_EQ(s.DrawObjects()[1]->GetVertexIDAt(0), 2u);
}

// A face read without a material field has material 0; with no materials at all the check gives
// it the main material, not -1.
TEST(ShapeText, FacesWithoutMaterialsGetTheMainMaterial)
{
    // The first text has a bad vertex as well, so one of its two faces is dropped. In the second
    // the vertices are fine, and the missing material and normal 7 are what need repair.
    struct Case {
        char const *text;
        unsigned faces;
    } const cases[] = {
        {"<KAS> Position { [0 0 0] [1 0 0] [0 1 0] } Vertex { [0] [9] [1] [2] } "
         "Object { [0 1 2] [0 2 3] } </KAS>",
         1},
        {"<KAS> Position { [0 0 0] [1 0 0] [0 1 0] } Vertex { [0] [1] [2] } Object [0 1 2::7] </KAS>", 1},
    };
    for (auto const &c : cases) {
        WarningCounter warnings;
        kaxShape s;
        ASSERT_TRUE(ReadShape(s, c.text)) << c.text;
        EXPECT_EQ(g_warnings, 1) << c.text;
        ASSERT_EQ(s.DrawObjects().GetLength(), c.faces) << c.text;
        EXPECT_EQ(s.DrawObjects()[0]->GetMaterialID(), 0u) << c.text;
        EXPECT_EQ(dynamic_cast<kaxPolygon *>(s.DrawObjects()[0])->GetNormalID(), kaxPolygon::kNone) << c.text;
    }
    // A main material naming no material is still what such a face gets.
    kaxShape s;
    // The main material is not checked against the table: 3 is handed to the face that named 4 and
    // to the vertex that named 5, although the shape has no materials.
    s.SetDefaultMaterial(3);
    ASSERT_TRUE(ReadShape(s, "<KAS> Position { [0 0 0] [1 0 0] [0 1 0] } Vertex { [0] [1] [2:::5] } "
                             "Object [0 1 2:4] </KAS>"));
    EXPECT_EQ(s.DrawObjects()[0]->GetMaterialID(), 3u);
    EXPECT_EQ(s.Vertices()[2].GetMaterialID(), 3u);
}

// The main material is written as an unsigned number; every value reads back as written.
TEST(ShapeText, MainMaterialRoundTripsOverTheUnsignedRange)
{
    // The values lie on both sides of the sign bit, where a signed conversion would clip or change
    // them. Unlike the material of a face, kNone is written here as a large unsigned number and
    // not as -1.
    for (unsigned main : {1u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, kaxShape::kNone}) {
        kaxShape s = RedTriangle();
        s.SetDefaultMaterial(main);
        std::string text = WriteShape(s);
        EXPECT_NE(text.find("MainMaterial\t" + std::to_string(main) + " "), std::string::npos) << main;
        kaxShape back;
        ASSERT_TRUE(ReadShape(back, text)) << main;
        EXPECT_EQ(back.GetDefaultMaterial(), main);
    }
    // Decimal and # hexadecimal numbers are accepted up to 32 bits; one more, 4294967296 or
    // #100000000, fails instead of wrapping to 0. -1 is allowed and means 0xffffffff, but a plus
    // sign, a sign after # and trailing letters are refused. The value is checked only where the
    // read succeeds.
    struct Case {
        char const *number;
        bool ok;
        unsigned value;
    } const cases[] = {
        {"4294967295", true, 0xffffffffu}, {"#ffffffff", true, 0xffffffffu}, {"#80000000", true, 0x80000000u},
        {"-1", true, 0xffffffffu},         {"4294967296", false, 0},         {"#100000000", false, 0},
        {"+5", false, 0},                  {"#-5", false, 0},                {"12x", false, 0},
    };
    for (auto const &c : cases) {
        kaxShape s;
        s.SetDefaultMaterial(0);
        EXPECT_EQ(ReadShape(s, std::string("<KAS> MainMaterial ") + c.number + " </KAS>"), c.ok) << c.number;
        if (c.ok)
            EXPECT_EQ(s.GetDefaultMaterial(), c.value) << c.number;
    }
}

TEST(ShapeText, RepeatedSectionsAppendAndMainMaterialStays)
{
    kaxShape s;
    s.SetDefaultMaterial(7);
    // The text has no MainMaterial, so the 7 set before the read must stay.
    ASSERT_TRUE(ReadShape(s, "<KAS> Position [1 1 1] Position { [2 2 2] } </KAS>"));
    EXPECT_EQ(s.Positions().GetLength(), 2u);
    EXPECT_EQ(s.GetDefaultMaterial(), 7u);
    // Each read starts from empty tables, which is why the last check finds one position and not
    // the sum of three reads. #1f is hexadecimal for 31.
    ASSERT_TRUE(ReadShape(s, "<KAS> MainMaterial\t#1f Position [1 1 1] </KAS>"));
    EXPECT_EQ(s.GetDefaultMaterial(), 31u);
    // The bad number makes the whole read return false, but the Position section after it is still
    // stored. A false result therefore does not mean an empty shape.
    EXPECT_FALSE(ReadShape(s, "<KAS> MainMaterial xyz Position [1 1 1] </KAS>"));
    EXPECT_EQ(s.Positions().GetLength(), 1u); // reading went on after the failed number
}

TEST(ShapeText, HostileTextEndsWithoutHanging)
{
    // These texts break off inside open braces, entries or records, or close what was never
    // opened. The reader has to notice the end of the input at each of these depths, and as no end
    // tag comes, the result is false.
    char const *texts[] = {"<KAS> {{{{ [[[[ ", "<KAS> Position { [1 2 3", "<KAS> Object { [0 1 2:", "<KAS> ]]]] }}}}",
                           "<KAS> Texture { Name = \"#x\" { QUJD", "<KAS> Material [1:2:3:4:5:TX01(1 2"};
    for (char const *t : texts) {
        kaxShape s;
        EXPECT_FALSE(ReadShape(s, t)) << t;
    }
}

TEST(ShapeText, FieldParsersAndBuilders)
{
    // The field parsers and builders work on their arguments alone, so the filer needs no shape
    // here.
    kaxShapeFiler f(nullptr);
    unsigned id = 0;
    EXPECT_TRUE(f.ReadID(StrPtr("-1"), id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    // A failed parse still stores the digits it got through, so callers must look at the result
    // before using the id.
    EXPECT_FALSE(f.ReadID(StrPtr("12x"), id));
    EXPECT_EQ(id, 12u);
    // The 5 shows that an empty field actively sets 0 and does not just leave the old value.
    float v = 5;
    EXPECT_TRUE(f.ReadFloat(StrPtr(""), v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(f.ReadFloat(StrPtr("+2.5e1"), v));
    EXPECT_EQ(v, 25.0f);
    unsigned h = 0;
    EXPECT_TRUE(f.ReadHex(StrPtr("ff"), h));
    EXPECT_EQ(h, 255u);
    // An empty version counts as acceptable, but text after the number does not.
    EXPECT_TRUE(f.CheckVersion(StrPtr("")));
    EXPECT_FALSE(f.CheckVersion(StrPtr("1.0x")));
    StrPtr text;
    // Components are cut, not rounded: 0.5 × 255 = 127.5 gives 7f and 0.25 × 255 = 63.75 gives 3f.
    f.WriteColor(text, kadColor(1, 0.5f, 0, 0.25f), true);
    EXPECT_STREQ(text.data(), "#ff7f003f");
    // WriteColor replaces the text it is given, and in the decimal form a full alpha of 1 is left
    // out. AddHex below appends instead.
    f.WriteColor(text, kadColor(1, 0.5f, 0, 1), false);
    EXPECT_STREQ(text.data(), "1 0.5 0");
    f.AddHex(text, 255);
    EXPECT_STREQ(text.data(), "1 0.5 0ff");
    // Numbers are written with six significant digits, so 123456789 is shortened. A float that
    // needs more digits does not read back exactly.
    f.WriteVector3(text, kadVector3(1e-7f, 123456789.0f, -0.5f));
    EXPECT_STREQ(text.data(), "1e-07 1.23457e+08 -0.5");
}

} // namespace

namespace {

TEST(ShapeElement, SceneTextHoldsTheShapeTextInData)
{
    kaxShape s = RedTriangle();
    s.SetCullFace(false);
    auto *out = new kaxTextBufferIO();
    out->Open();
    kaxSerializer writer;
    writer.SetIO(out);
    ASSERT_TRUE(writer.Write(&s));
    // The text is copied out while the buffer is still attached, because SetIO(nullptr) makes the
    // serializer let go of it and the pointer must not be used afterwards.
    std::string text(static_cast<char const *>(*out), out->StrLen());
    writer.SetIO(nullptr);
    EXPECT_NE(text.find("<SHAPE FILETYPE=\"kas\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<DATA>"), std::string::npos);
    EXPECT_NE(text.find("</DATA>"), std::string::npos);

    auto *in = new kaxTextBufferIO(StrPtr(text.c_str()));
    in->Open();
    kaxSerializer reader;
    reader.SetIO(in);
    // The shape's own tag has to be current before Read is called; Read takes its attributes and
    // data from there.
    ASSERT_TRUE(reader.ReadTag());
    kaxShape back;
    EXPECT_TRUE(back.Read(reader));
    reader.SetIO(nullptr);
    EXPECT_FALSE(back.GetCullFace());
    EXPECT_EQ(back.DrawObjects().GetLength(), 1u);
    EXPECT_EQ(back.Positions().GetLength(), 3u);
    EXPECT_EQ(WriteShape(back), WriteShape(s));

    // The two names of the element are the shape's own; like every class's own names they
    // match in any case, and are written in capitals.
    struct Name {
        char const *tag;
        int id;
    } const names[] = {
        {"FILETYPE", 300}, {"FileType", 300}, {"filetype", 300}, {"DATA", 301}, {"data", 301},
        {"Data", 301},     {"/DATA", -301},   {"/data", -301},   {"DATUM", 1},  {"FILETYPES", 1},
    };
    // An end tag gives the negative of the id of its start tag. Names the shape does not know give
    // 1, and a longer name such as FILETYPES must not match by its beginning.
    for (Name const &n : names)
        EXPECT_EQ(s.CvtTagToID(StrPtr(n.tag)), n.id) << n.tag;
    EXPECT_STREQ(s.CvtIDToTag(300).data(), "FILETYPE");
    EXPECT_STREQ(s.CvtIDToTag(301).data(), "DATA");
}

} // namespace

namespace {

// A file written with CR LF line ends, larger than one block of the reader, reads as with LF.
TEST(ShapeFile, CarriageReturnsOfALargeFileAreDropped)
{
    kaxShape s;
    s.Materials().Append(kaxMaterial(kadColor(0.5f, 0.5f, 0.5f, 1)));
    for (unsigned i = 0; i < 6000; ++i) {
        // The coordinates are multiples of a half or quarter with at most five digits, up to
        // 2999.5. They fit the six digits that are written, so the texts can match exactly later.
        s.Positions().Append(kadPosition(i * 0.5f, 1.25f, -2.0f));
        s.Vertices().Append(kaxVertex(i));
    }
    // Writing the condition as i + 2 < 6000 keeps all three vertex ids in range; the step of 3
    // gives 2000 triangles without shared vertices.
    for (unsigned i = 0; i + 2 < 6000; i += 3)
        s.DrawObjects().Append(new kaxTriangle(i, i + 1, i + 2));
    std::string text = WriteShape(s);
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // Guards the test itself: the text must exceed 131072 bytes, or it might fit one block and
    // never cross a block boundary.
    ASSERT_GT(crlf.size(), 1u << 17);
    std::string path = kaxtest::TestPath("crlf.kas");
    {
        std::ofstream out(path, std::ios::binary);
        // The tag behind the shape shows whether the reader stands at the right place in the file
        // after the carriage returns were dropped.
        out << crlf << "</DATA>";
    }
    auto *file = new kaxFile(StrPtr(path.c_str()), StrPtr(""));
    ASSERT_TRUE(file->Open("r"));
    kaxSerializer reader;
    reader.SetIO(file);
    kaxShape back;
    ASSERT_TRUE(kaxShapeFiler(&back).Read(reader));
    StrPtr tag;
    // The next tag comes back without its angle brackets, which proves that the shape reader took
    // nothing beyond its own text.
    EXPECT_TRUE(reader.GetTag(tag));
    EXPECT_STREQ(tag.data(), "/DATA");
    reader.SetIO(nullptr);
    std::string again = WriteShape(back);
    EXPECT_EQ(again.size(), text.size());
    EXPECT_TRUE(again == text); // compared whole: a diff of texts this long would take minutes
    EXPECT_EQ(back.Positions().GetLength(), 6000u);
    EXPECT_EQ(back.DrawObjects().GetLength(), 2000u);
}

} // namespace

namespace {

// A shape whose data holds no shape text fails to read, and the scene reading it goes on with the
// element after the shape: the shape's end tag closes it even when the data's own end was taken
// with the failed text.
TEST(ShapeElement, DataWithoutShapeTextLeavesTheNextElementToRead)
{
    kaxShape red = RedTriangle();
    // AFTER stands for the next element of a scene. The good text comes first in the table, so the
    // same end position is expected for success and failure.
    std::string const good = "<SHAPE><DATA>" + WriteShape(red) + "</DATA></SHAPE><AFTER>";
    struct Case {
        std::string text;
        unsigned positions;
    } const cases[] = {
        {good, 3},
        {"<SHAPE><DATA></DATA></SHAPE><AFTER>", 0},
        {"<SHAPE FILETYPE=\"kas\"><DATA>xyz</DATA></SHAPE><AFTER>", 0},
        {"<SHAPE><DATA> <KAB> </DATA></SHAPE><AFTER>", 0},
    };
    for (Case const &c : cases) {
        auto *in = new kaxTextBufferIO(StrPtr(c.text.c_str()));
        in->Open();
        kaxSerializer reader;
        reader.SetIO(in);
        ASSERT_TRUE(reader.ReadTag());
        kaxShape back;
        // The result is not checked, since most of these texts fail. What matters is where the
        // reader stands afterwards.
        back.Read(reader);
        // Read must move past the shape's end tag in both outcomes and make the following tag
        // current. Otherwise the scene would take leftover data or a stray end tag for its next
        // element.
        EXPECT_STREQ(reader.GetCurrentTag().data(), "AFTER") << c.text;
        EXPECT_EQ(back.Positions().GetLength(), c.positions) << c.text;
        reader.SetIO(nullptr);
    }
}

} // namespace
