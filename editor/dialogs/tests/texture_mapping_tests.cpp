// The texture-mapping record in a material's dictionary: written whole, read group by group, and
// values from a scene file bounded before they index the tables of the mapping controls and guide.
#include <gtest/gtest.h>

#include "StrPtr.h"
#include "TextureMapping.h"
#include "kaxBoolean.h"
#include "kaxMaterial.h"
#include "kaxNumber.h"

namespace {

MappingParameters Sample()
{
    // The numbers differ from one another and from what ResetMapping gives, so a value stored
    // under the wrong key or not read at all shows. 0.1f has no exact binary form and tests that a
    // float comes back unchanged.
    MappingParameters m;
    m.mappingType = 5;
    m.position[0] = 1.5f;
    m.position[1] = -2.0f;
    m.position[2] = 0.25f;
    m.size[0] = 3.0f;
    m.size[1] = 4.0f;
    m.size[2] = 0.1f;
    m.U1 = 10;
    m.U2 = 90;
    m.V1 = 20;
    m.V2 = 80;
    m.startU = 33;
    m.flipLR = true;
    m.flipTB = false;
    m.rotation = 270;
    return m;
}

// Floats are compared exactly on purpose: the record must not lose precision. A field added to
// MappingParameters has to be added here too, or its loss goes unnoticed.
void ExpectSame(MappingParameters const &a, MappingParameters const &b)
{
    EXPECT_EQ(a.mappingType, b.mappingType);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.position[i], b.position[i]);
        EXPECT_EQ(a.size[i], b.size[i]);
    }
    EXPECT_EQ(a.U1, b.U1);
    EXPECT_EQ(a.U2, b.U2);
    EXPECT_EQ(a.V1, b.V1);
    EXPECT_EQ(a.V2, b.V2);
    EXPECT_EQ(a.startU, b.startU);
    EXPECT_EQ(a.flipLR, b.flipLR);
    EXPECT_EQ(a.flipTB, b.flipTB);
    EXPECT_EQ(a.rotation, b.rotation);
}

TEST(MappingRecord, WrittenTwiceReadsBackWithOneEntryPerKey)
{
    kaxMaterial mat;
    MappingParameters const m = Sample();
    WriteMappingRecord(mat.TexInfo(), m);
    WriteMappingRecord(mat.TexInfo(), m);
    // One type, three adjust, three position, three size and five range entries make 15; a second
    // write that appended instead of replacing would leave 30.
    EXPECT_EQ(mat.TexInfo().GetLength(), 15u);
    auto *type = dynamic_cast<kaxNumber *>(mat.TexInfo().At(StrPtr("Type")));
    ASSERT_TRUE(type);
    // The type is stored as a whole number and the position as a decimal one, and the flags have a
    // class of their own. The reader depends on these classes, as the next test shows.
    EXPECT_FALSE(type->IsDECimal());
    auto *x = dynamic_cast<kaxNumber *>(mat.TexInfo().At(StrPtr("Position\\X")));
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->IsDECimal());
    EXPECT_TRUE(dynamic_cast<kaxBoolean *>(mat.TexInfo().At(StrPtr("Adjust\\LR"))));

    // A copied material carries the record.
    kaxMaterial copy(mat);
    MappingParameters back;
    MappingRecordRead got = ReadMappingRecord(copy.TexInfo(), back);
    EXPECT_TRUE(got.type && got.adjust && got.position && got.size && got.range);
    ExpectSame(back, m);
}

TEST(MappingRecord, IncompleteOrMistypedGroupsAreAbsent)
{
    kaxMaterial mat;
    WriteMappingRecord(mat.TexInfo(), Sample());
    kadDictionary &info = mat.TexInfo();
    info.Remove(StrPtr("Position\\Z"));
    info.Set(StrPtr("Type"), kaxBoolean(true));         // wrong class: no type
    info.Set(StrPtr("Adjust\\Rotation"), kaxBoolean(false)); // wrong class: no adjust group
    info.Remove(StrPtr("Range\\ST"));

    MappingParameters m;
    // Gives the absent groups known values to keep. The turn and mirroring are set afterwards,
    // because the reset leaves them alone, and to values other than the stored 270 and false, so
    // that kept and read values can be told apart.
    ResetMapping(m);
    m.flipTB = true;
    m.rotation = 90;
    // A group is taken whole or not at all: Position\X still holds 1.5 and the stored TB entry is
    // still valid, yet neither reaches m.
    MappingRecordRead got = ReadMappingRecord(info, m);
    EXPECT_FALSE(got.type);
    EXPECT_FALSE(got.adjust);
    EXPECT_FALSE(got.position);
    EXPECT_TRUE(got.size);
    EXPECT_FALSE(got.range);
    EXPECT_EQ(m.mappingType, 0);
    EXPECT_EQ(m.position[0], 0.0f); // two of three position entries are not taken
    EXPECT_EQ(m.size[1], 4.0f);
    EXPECT_EQ(m.U2, 100u);
    EXPECT_TRUE(m.flipTB); // the adjust group keeps the dialog's earlier values
    EXPECT_EQ(m.rotation, 90);
}

TEST(MappingRecord, ResetKeepsTurnAndMirroring)
{
    MappingParameters m = Sample();
    ResetMapping(m);
    EXPECT_EQ(m.mappingType, 0);
    EXPECT_EQ(m.size[2], 0.0f);
    EXPECT_EQ(m.U1, 0u);
    // The reset range is the whole texture, 0 to 100, not an empty one.
    EXPECT_EQ(m.U2, 100u);
    EXPECT_EQ(m.V2, 100u);
    EXPECT_EQ(m.startU, 0u);
    EXPECT_TRUE(m.flipLR);
    EXPECT_EQ(m.rotation, 270);
}

// A scene file can hold any number in these entries; what is read must stay inside the tables of
// 361 (full turn) and 181 (half turn) entries that the mapping controls and the guide index.
TEST(MappingRecord, ValuesFromTheSceneAreBounded)
{
    // The bound has to come before the conversion to unsigned, which is undefined in C++ for a
    // double such as 1e30 or -5. Fractions are cut off, not rounded: 55.9 gives 55.
    struct Case {
        double stored;
        unsigned percent;
    } const ranges[] = {{-5, 0}, {250, 100}, {1e30, 100}, {-1e30, 0}, {55.9, 55}, {100, 100}};
    for (Case const &c : ranges) {
        kaxMaterial mat;
        WriteMappingRecord(mat.TexInfo(), Sample());
        // All five entries get the same number, so the range read is empty (U1 equals U2); the
        // group still counts as present.
        for (char const *key : {"Range\\U1", "Range\\U2", "Range\\V1", "Range\\V2", "Range\\ST"})
            mat.TexInfo().Set(StrPtr(key), kaxNumber(c.stored));
        MappingParameters m;
        ASSERT_TRUE(ReadMappingRecord(mat.TexInfo(), m).range);
        for (unsigned p : {m.U1, m.U2, m.V1, m.V2, m.startU}) {
            EXPECT_EQ(p, c.percent) << c.stored;
            EXPECT_LE(HorizontalDegrees(p), 360u);
            EXPECT_LE(VerticalDegrees(p), 180u);
        }
    }
    // The turn is wrapped into one full circle and then lowered to a quarter turn: 450 - 360 = 90,
    // and -1 becomes 359, then 270.
    struct Turn {
        int stored;
        int rotation;
    } const turns[] = {{0, 0}, {90, 90}, {450, 90}, {-90, 270}, {45, 0}, {359, 270}, {-1, 270}};
    for (Turn const &t : turns) {
        kaxMaterial mat;
        WriteMappingRecord(mat.TexInfo(), Sample());
        mat.TexInfo().Set(StrPtr("Adjust\\Rotation"), kaxNumber(t.stored));
        MappingParameters m;
        ASSERT_TRUE(ReadMappingRecord(mat.TexInfo(), m).adjust);
        EXPECT_EQ(m.rotation, t.rotation) << t.stored;
    }
    for (int type : {-1, 7, 1000}) {
        kaxMaterial mat;
        mat.TexInfo().Set(StrPtr("Type"), kaxNumber(type));
        MappingParameters m;
        // Set to a valid type first, so the 0 below must come from the read. An unknown type still
        // reports the entry as present.
        m.mappingType = 3;
        EXPECT_TRUE(ReadMappingRecord(mat.TexInfo(), m).type);
        EXPECT_EQ(m.mappingType, 0) << type;
    }
}

TEST(MappingRecord, PercentToDegreesTruncatesAndBounds)
{
    // 33 percent is 118.8 and 59.4 degrees, cut to 118 and 59. The wide type keeps -1 apart from
    // 4294967295, the value -1 takes as a 32-bit unsigned: the first is bounded to 0, the second
    // to 100 percent.
    struct Case {
        long long percent;
        unsigned h, v;
    } const cases[] = {{0, 0, 0}, {33, 118, 59}, {50, 180, 90}, {100, 360, 180}, {101, 360, 180},
                       {-1, 0, 0}, {4294967295LL, 360, 180}};
    for (Case const &c : cases) {
        EXPECT_EQ(HorizontalDegrees(c.percent), c.h) << c.percent;
        EXPECT_EQ(VerticalDegrees(c.percent), c.v) << c.percent;
    }
}

} // namespace
