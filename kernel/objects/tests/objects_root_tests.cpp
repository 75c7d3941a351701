// The object root: type objects, the class pattern, tag conversion, the keyword constants and
// the kernel's string table.
#include <gtest/gtest.h>

#include <memory>

#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCommand.h"
#include "kaxDictionary.h"
#include "kaxFont.h"
#include "kaxKeywords.h"
#include "kaxLight.h"
#include "kaxList.h"
#include "kaxMaterial.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxObject.h"
#include "kaxPoint.h"
#include "kaxPosition.h"
#include "kaxQuaternion.h"
#include "kaxString.h"
#include "kaxStringTable.h"
#include "kaxTuple4.h"
#include "kaxVector3.h"

namespace {

// A two-level family of the test: Derived's base is Base, Base's is the root.
class Base : public kaxObject {
    // The declaring macro goes inside the class and KAX_DEFINE_TYPE after it. The second argument
    // of the latter names the base class, which GetSuperType then reports, so it must match the
    // real base.
    KAX_DECLARE_TYPE(Base)
public:
    // Declaring a copy constructor suppresses the implicit default constructor, so it has to be
    // asked for; the tests create plain Base objects.
    Base() = default;
    // The source is passed on to the root explicitly; without the initialiser the root part would
    // be default-constructed instead of copied.
    Base(Base const &o) : kaxObject(o) {}
};
KAX_DEFINE_TYPE(Base, kaxObject, "Base")

class Derived : public Base {
    KAX_DECLARE_TYPE(Derived)
public:
    Derived() = default;
    Derived(Derived const &o) : Base(o) {}
};
KAX_DEFINE_TYPE(Derived, Base, "Derived")

TEST(ObjectRoot, SameClassSameTypeObject)
{
    kaxNumber a(1), b(2.5);
    // Type objects are compared by address: an integer and a real number share one, since the mode
    // belongs to the value and not to the class.
    EXPECT_EQ(a.GetType(), b.GetType());
    kaxObject o1, o2;
    EXPECT_EQ(o1.GetType(), o2.GetType());
    EXPECT_TRUE(o1 == o2);
    EXPECT_FALSE(o1 == a);
    EXPECT_TRUE(o1 != a);
    EXPECT_NE(a.GetType(), kaxBoolean().GetType());
    // The order of type objects is total and fixed.
    EXPECT_NE(o1 < a, o1 > a);
    // Which of the two comes first is left open; the test requires just that one of them does, and
    // that <= and >= are the negations of > and <.
    EXPECT_EQ(o1 <= a, !(o1 > a));
    EXPECT_EQ(o1 >= a, !(o1 < a));
    // The point and vector classes show their type objects to callers.
    EXPECT_EQ(kaxPosition(1, 2, 3).GetType(), &kaxPosition::_type);
    EXPECT_EQ(kaxVector3().GetType(), &kaxVector3::_type);
}

TEST(ObjectRoot, SuperTypeChainEndsInItself)
{
    kaxObject root;
    kaxTypeObject const *rootType = root.GetType();
    // The root class still has a super type, a separate end object that is its own super type. The
    // chain from Derived runs Base, kaxObject, end, end, so a walk upwards has to stop when the
    // type repeats; waiting for null would loop for good.
    kaxTypeObject const *end = rootType->GetSuperType();
    EXPECT_NE(end, rootType);
    EXPECT_EQ(end->GetSuperType(), end);
    // The end object stands for no class that can be created, so callers of GetInstance and
    // RefInstance must expect null from it.
    EXPECT_EQ(end->GetInstance(), nullptr);
    EXPECT_EQ(end->RefInstance(), nullptr);
    EXPECT_EQ(kaxNumber().GetSuperType(), rootType);
    EXPECT_EQ(Derived().GetSuperType(), Base().GetType());
    EXPECT_EQ(Base().GetSuperType(), rootType);
}

TEST(ObjectRoot, InstancesAreNewCopiesOfOnePrototype)
{
    // The string is a temporary that dies at the end of this line, but its type object outlives
    // it, so the pointer stays usable.
    kaxTypeObject const *t = kaxString().GetType();
    // GetInstance hands out a new object that the caller owns, hence the unique_ptr. RefInstance
    // answers the same address each time, so its result is shared and must not be deleted by a
    // caller.
    std::unique_ptr<kaxObject> a(t->GetInstance()), b(t->GetInstance());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetType(), t);
    EXPECT_EQ(t->RefInstance(), t->RefInstance());
    EXPECT_NE(t->RefInstance(), a.get());
}

TEST(ObjectRoot, SubclassesAndCommonSuperTypes)
{
    Base base;
    Derived derived;
    kaxObject root;
    // A class counts as a sub of its base and also of itself; the relation does not hold the other
    // way round.
    EXPECT_TRUE(derived.IsSub(base));
    EXPECT_TRUE(derived.IsSub(derived));
    EXPECT_FALSE(base.IsSub(derived));
    EXPECT_FALSE(derived.IsSub(root)); // not a sub of a plain object
    EXPECT_TRUE(root.IsSub(root));
    EXPECT_EQ(derived.GetCommonSuperType(derived), derived.GetType());
    EXPECT_EQ(derived.GetCommonSuperType(base), base.GetType());
    EXPECT_EQ(base.GetCommonSuperType(derived), base.GetType());
    // Derived and kaxNumber have just the root in common, and then the answer is the receiver's
    // own type and not the root's. The result is therefore not proof that the argument belongs to
    // that type.
    EXPECT_EQ(derived.GetCommonSuperType(kaxNumber()), derived.GetType());
}

TEST(ObjectRoot, EveryClassNegatesEndTags)
{
    std::unique_ptr<kaxObject> objects[] = {
        std::make_unique<kaxObject>(), std::make_unique<kaxNumber>(),  std::make_unique<kaxString>(),
        std::make_unique<kaxBoolean>(), std::make_unique<kaxCommand>(), std::make_unique<kaxList>(),
        std::make_unique<kaxDictionary>(), std::make_unique<kaxFont>(), std::make_unique<kaxMaterial>(),
        std::make_unique<kaxLight>(), std::make_unique<kaxColor>(),     std::make_unique<kaxMatrix44>(),
    };
    // An end tag must convert to the negative of its start tag's id, so one number identifies an
    // element and the sign tells start from end. The list mixes upper, lower and mixed case with a
    // name that is no tag, because the rule has to hold for unrecognised names as well.
    for (char const *tag : {"MODE", "key", "DictNode", "SIZE", "texinfo", "Ambient", "unknown", "BOX"})
        for (auto const &o : objects)
            EXPECT_EQ(o->CvtTagToID(StrPtr((std::string("/") + tag).c_str())), -o->CvtTagToID(StrPtr(tag)))
                << tag << " " << o->GetClassName().data();
    kaxObject root;
    // The root tells start tags from end tags but not one name from another, and the ids below
    // give no text back, so its conversion cannot be reversed.
    EXPECT_EQ(root.CvtTagToID(StrPtr("anything")), 1);
    EXPECT_EQ(root.CvtTagToID(StrPtr("/anything")), -1);
    for (int id : {0, 1, 100, 201, 301, 1001})
        EXPECT_STREQ(root.CvtIDToTag(id).data(), "");
    EXPECT_STREQ(root.Print().data(), "kaxObject");
    EXPECT_STREQ(root.GetSlotCaption().data(), "kaxObject");
}

TEST(ObjectRoot, ClassNames)
{
    struct Case {
        std::unique_ptr<kaxObject> object;
        char const *name;
    } cases[] = {
        {std::make_unique<kaxNumber>(), "kaxNumber"},       {std::make_unique<kaxBoolean>(), "kaxBoolean"},
        {std::make_unique<kaxString>(), "kaxString"},       {std::make_unique<kaxCommand>(), "kaxCommand"},
        {std::make_unique<kaxTuple4>(), "kaxTuple4"},       {std::make_unique<kaxColor>(), "kaxColor"},
        {std::make_unique<kaxPoint>(), "kaxPoint"},         {std::make_unique<kaxPosition>(), "kaxPosition"},
        {std::make_unique<kaxQuaternion>(), "kaxQuaternion"}, {std::make_unique<kaxVector3>(), "kaxVector3"},
        {std::make_unique<kaxMatrix44>(), "kaxMatrix44"},   {std::make_unique<kaxList>(), "kaxList"},
        {std::make_unique<kaxDictionary>(), "kaxDictionay"}, {std::make_unique<kaxFont>(), "kaxFont"},
        {std::make_unique<kaxMaterial>(), "kaxMaterial"},   {std::make_unique<kaxLight>(), "kaxLight"},
    };
    // The cases hold unique_ptr members, which cannot be copied, so the loop has to take them by
    // reference.
    for (auto const &c : cases) {
        EXPECT_STREQ(c.object->GetClassName().data(), c.name);
        // Copy is called through the root pointer and must still give the full class; a copy cut
        // down to the root would fail the type check. The caller owns the result.
        std::unique_ptr<kaxObject> copy(c.object->Copy());
        EXPECT_EQ(copy->GetType(), c.object->GetType());
        EXPECT_TRUE(*copy == *c.object) << c.name;
    }
}

TEST(Keywords, TextsAsWritten)
{
    // The two arrays run in parallel, so a tag added here needs its text at the same position
    // below and the loop bound of 20 raised. Pointers are stored so that the constants themselves
    // are checked.
    StrPtr const *tags[] = {&TAG_BOX,      &TAG_VIEW,  &TAG_MODEL,  &TAG_SLOT,    &TAG_NUM,      &TAG_STR,
                            &TAG_BOOL,     &TAG_DICT,  &TAG_LIST,   &TAG_SHAPE,   &TAG_MATERIAL, &TAG_LIGHT,
                            &TAG_TUPLE4,   &TAG_VECTOR3, &TAG_POINT, &TAG_MATRIX44, &TAG_COLOR,   &TAG_POSITION,
                            &TAG_QUATERNION, &TAG_FONT};
    char const *texts[] = {"BOX",    "VIEW",    "MODEL", "SLOT",     "NUM",   "STR",      "BOOL",
                           "DICT",   "LIST",    "SHAPE", "MATERIAL", "LIGHT", "TUPLE4",   "VECTOR3",
                           "POINT",  "MATRIX44", "COLOR", "POSITION", "QUATERNION", "FONT"};
    for (int i = 0; i < 20; ++i)
        EXPECT_STREQ(tags[i]->data(), texts[i]);
    // EXPECT_STREQ respects case, so the mixed case of the attribute names is part of what is
    // fixed here.
    EXPECT_STREQ(ATTR_ID.data(), "ID");
    EXPECT_STREQ(ATTR_CLASSNAME.data(), "ClassName");
    EXPECT_STREQ(ATTR_SLOTNAME.data(), "SlotName");
    EXPECT_STREQ(ATTR_NICKNAME.data(), "NickName");
    EXPECT_STREQ(ATTR_DEFAULTSLOT.data(), "DefaultSlot");
}

TEST(StringTable, TextsById)
{
    // An id without a text answers an empty string and not a null pointer, so the result can be
    // used without a check.
    EXPECT_STREQ(LoadResString(21).data(), "");
    EXPECT_STREQ(LoadResString(0).data(), "");
    // The comparison is byte by byte, so the table and this source must be kept in the same
    // encoding, and the line break is part of the text.
    EXPECT_STREQ(LoadResString(46).data(), "올바르지 않은 데이터입니다.\n안전한 형상으로 가공했습니다.");
    EXPECT_STREQ(LoadResString(44).data(), "MS PGothic");
    EXPECT_STREQ(LoadResString(20).data(), "파일 프로텍트를 해제하지 못했습니다.");
    EXPECT_STREQ(LoadResString(47).data(), "오류");
    EXPECT_STREQ(LoadResString(38).data(), "Near");
}

} // namespace
