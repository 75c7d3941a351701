// Interpolators (key search, arithmetic, outside the keys, short keyValue lists) and the audio clip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SgAudioClip.h"
#include "SgColorInterpolator.h"
#include "SgCoordinateInterpolator.h"
#include "SgNormalInterpolator.h"
#include "SgOrientationInterpolator.h"
#include "SgPositionInterpolator.h"
#include "SgScalarInterpolator.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {
// An interpolator with its value routed to a member of a probe.
template <class I>
struct Rig {
    // The target names the Probe member that receives the value, and its type must fit what the
    // interpolator sends: "f" for a float, "x" for a vector, "r" for a rotation, "v" for a list of
    // vectors.
    explicit Rig(const char* target)
    {
        // The route is needed for more than reading the result: an interpolator that is the source
        // of no route computes nothing.
        router.AddRoute(&interp, "value_changed", &sink, target);
    }
    // Sends one fraction; the result of the event.
    int Fraction(float f)
    {
        SgSFFloat field;
        field.Set(f);
        return interp.AcceptEvent("set_fraction", &field, nullptr);
    }
    // Members are destroyed in reverse order, so the router goes first, while both ends of its
    // route still exist.
    I interp;
    Probe sink;
    SgRouter router;
};
}

TEST(Interpolators, ScalarInsideAndOutsideTheKeys)
{
    Rig<SgScalarInterpolator> r("f");
    float keys[] = {0, 1};
    float values[] = {10, 20};
    r.interp.key.Set(2, keys);
    r.interp.keyValue.Set(2, values);
    // A segment includes its first key but not its last: 0 gives 10, while 1 sends nothing. NAN
    // compares false with every key and so falls in no segment.
    struct Case {
        float fraction;
        bool sent;
        float value;
    } cases[] = {{0.5f, true, 15}, {0.0f, true, 10}, {1.0f, false, 0}, {-0.1f, false, 0}, {NAN, false, 0}};
    for (const Case& c : cases) {
        r.sink.changes.clear();
        r.sink.f.Set(-1.0f);
        // Setting f is itself recorded as a change, so the list has to be emptied again before the
        // event is sent.
        r.sink.changes.clear();
        // A fraction outside the keys is no error for the scalar interpolator: the result is 0 and
        // nothing goes out.
        EXPECT_EQ(r.Fraction(c.fraction), 0);
        EXPECT_EQ(r.sink.changes.size(), c.sent ? 1u : 0u) << c.fraction;
        if (c.sent) {
            EXPECT_FLOAT_EQ(*r.sink.f.Get(), c.value);
        }
    }
    // SFTime carries a fraction as well.
    SgSFTime t;
    t.Set(0.25f);
    EXPECT_EQ(r.interp.AcceptEvent("fraction", &t, nullptr), 0);
    // A quarter of the way from 10 to 20.
    EXPECT_FLOAT_EQ(*r.sink.f.Get(), 12.5f);
}

TEST(Interpolators, AliasesShareTheFieldAndAreNotWritten)
{
    SgScalarInterpolator s;
    // Both names must lead to the same field object. With a copy, values read under one name would
    // be missing under the other.
    EXPECT_EQ(s.LookUpMember("keys"), &s.key);
    EXPECT_EQ(s.LookUpMember("values"), &s.keyValue);
    ASSERT_EQ(s.EventInCount(), 1);
    EXPECT_STREQ(s.EventIn(0)->name, "fraction");
    StringStream out;
    s.Write(&out, nullptr);
    // The aliases do not appear in the output, and empty lists are still written with their
    // brackets.
    EXPECT_EQ(out.Text(), "ScalarInterpolator\n{\nkey [\n]\n\nkeyValue [\n]\n\n}\n");
    // Read through either name.
    Scene scene("ScalarInterpolator { keys [ 0 0.5 ] values [ 1 2 ] }\n");
    auto* r = scene.Root<SgScalarInterpolator>(0);
    EXPECT_EQ(r->key.GetCount(), 2);
    EXPECT_EQ(r->keyValue.GetCount(), 2);
}

TEST(Interpolators, WithoutRouteNothingIsComputed)
{
    SgColorInterpolator c;   // source of no route
    SgSFFloat f;
    f.Set(0.5f);
    std::string err = Stderr([&] { EXPECT_EQ(c.AcceptEvent("set_fraction", &f, nullptr), 0); });
    EXPECT_EQ(err, "");
    SgOrientationInterpolator o;   // would complain with a route: one key
    float k = 0;
    o.key.Set(1, &k);
    // The check for a route comes before the key search, so the single key brings no error and no
    // message.
    err = Stderr([&] { EXPECT_EQ(o.AcceptEvent("set_fraction", &f, nullptr), 0); });
    EXPECT_EQ(err, "");
}

TEST(Interpolators, PositionAndColour)
{
    Rig<SgPositionInterpolator> p("x");
    float keys[] = {0, 0.5f, 1};
    SgVec3f values[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    p.interp.key.Set(3, keys);
    p.interp.keyValue.Set(3, values);
    // 0.75 lies halfway between the keys 0.5 and 1, so y goes halfway from 0 to 1 while x stays at
    // 1.
    EXPECT_EQ(p.Fraction(0.75f), 0);
    ExpectVec(*p.sink.x.Get(), 1, 0.5f, 0);

    Probe sink;
    SgColorInterpolator c;
    SgRouter router;
    SgCol cols[] = {{1, 0, 0}, {0, 0, 1}};
    // Only the first two keys are taken, 0 and 0.5, so the fraction 0.25 below lies halfway and
    // mixes red and blue equally.
    c.key.Set(2, keys);
    c.keyValue.Set(2, cols);
    // The colour goes to a Color-typed member: route it to a Material-like sink through a field of ours.
    struct ColourSink : Probe {
        ColourSink()
        {
            // Inside the struct, c is its own colour field and hides the interpolator of the same
            // name outside.
            RegisterMember("c", &c, 0);
            RegisterDone();
        }
        // The call belongs in this destructor because c still exists here. It is already destroyed
        // when the Probe destructor runs.
        ~ColourSink() override { ReleaseMemberNodes(); }
        SgSFColor c;
    } colours;
    router.AddRoute(&c, "value", &colours, "c");
    SgSFFloat f;
    f.Set(0.25f);
    EXPECT_EQ(c.AcceptEvent("set_fraction", &f, nullptr), 0);
    EXPECT_FLOAT_EQ(colours.c.Get()->r, 0.5f);
    EXPECT_FLOAT_EQ(colours.c.Get()->b, 0.5f);
}

TEST(Interpolators, OrientationTakesTheShortWayRound)
{
    Rig<SgOrientationInterpolator> o("r");
    float keys[] = {0, 1};
    // The plain average of 3 and -3 would be 0. The two differ by 6, more than half a turn, so -3
    // is taken as 3.2832, the same direction, and the middle is 3.1416.
    SgRotation values[] = {SgRotation(0, 1, 0, 3.0f), SgRotation(0, 1, 0, -3.0f)};
    o.interp.key.Set(2, keys);
    o.interp.keyValue.Set(2, values);
    EXPECT_EQ(o.Fraction(0.5f), 0);
    EXPECT_NEAR(o.sink.r.Get()->angle, 3.1415927f, 1e-5f);
    ExpectVec(o.sink.r.Get()->axis, 0, 1, 0);

    // Angles far apart, as a hostile file may give them, still end.
    SgRotation wild[] = {SgRotation(0, 1, 0, -1e30f), SgRotation(0, 1, 0, 1e30f)};
    // At this size, adding or taking away a single turn no longer changes a float, so a loop that
    // corrects by one turn at a time would never finish. Only the return is checked, not the
    // angle.
    o.interp.keyValue.Set(2, wild);
    EXPECT_EQ(o.Fraction(0.5f), 0);

    // One key: every fraction is out of range.
    o.interp.key.Set(1, keys);
    // One key makes no segment. Unlike the scalar interpolator, this one answers a fraction
    // outside its keys with SG_ERR and a message.
    std::string err = Stderr([&] { EXPECT_EQ(o.Fraction(0.0f), SG_ERR); });
    EXPECT_EQ(err, "SgOrientationInterpolator::ExecSpecialEvent()\n Fraction seems to be out of range : 0.000000\n");
}

TEST(Interpolators, CoordinateSendsNVectorsPerKey)
{
    Rig<SgCoordinateInterpolator> c("v");
    float keys[] = {0, 1};
    SgVec3f six[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}};
    c.interp.key.Set(2, keys);
    c.interp.keyValue.Set(6, six);
    // Six values over two keys make three vectors per key. Values 0 to 2 belong to the first key
    // and 3 to 5 to the second, so the first result is halfway between 0 and 10 and the last
    // halfway between 2 and 12.
    EXPECT_EQ(c.Fraction(0.5f), 0);
    ASSERT_EQ(c.sink.v.GetCount(), 3);
    ExpectVec(c.sink.v.GetArray()[0], 5, 0, 0);
    ExpectVec(c.sink.v.GetArray()[2], 7, 0, 0);

    // Five values: two vectors, from values 0, 1 and 2, 3.
    c.interp.keyValue.Set(5, six);
    // 5 / 2 rounds down to 2 vectors per key, and the last value goes unused. The results lie
    // halfway between values 0 and 2 (x 0 and 2) and between values 1 and 3 (x 1 and 10).
    EXPECT_EQ(c.Fraction(0.5f), 0);
    ASSERT_EQ(c.sink.v.GetCount(), 2);
    ExpectVec(c.sink.v.GetArray()[0], 1, 0, 0);
    ExpectVec(c.sink.v.GetArray()[1], 5.5f, 0, 0);

    // Fewer values than keys: an empty list goes out.
    c.interp.keyValue.Set(1, six);
    EXPECT_EQ(c.Fraction(0.5f), 0);
    EXPECT_EQ(c.sink.v.GetCount(), 0);

    std::string err = Stderr([&] { EXPECT_EQ(c.Fraction(2.0f), SG_ERR); });
    EXPECT_EQ(err, "SgCoordinateInterpolator::ExecSpecialEvent()\n Fraction seems be out of range : 2.000000\n");
    Rig<SgNormalInterpolator> n("v");
    // With no keys set, the fraction has no segment to fall in.
    err = Stderr([&] { EXPECT_EQ(n.Fraction(0.5f), SG_ERR); });
    EXPECT_EQ(err, "SgNormalInterpolator::ExecSpecialEvent()\n Fraction seems be out of range : 0.500000\n");
}

TEST(Interpolators, KeyValueShorterThanKeysSendsNothing)
{
    Rig<SgScalarInterpolator> r("f");
    float keys[] = {0, 1, 2};
    float values[] = {10, 20};
    r.interp.key.Set(3, keys);
    r.interp.keyValue.Set(2, values);
    r.sink.changes.clear();
    // 1.5 lies between keys 1 and 2 and needs value 2, but only values 0 and 1 exist. The failed
    // read must stop the event before anything is sent.
    std::string err = Stderr([&] { EXPECT_EQ(r.Fraction(1.5f), SG_ERR); });
    EXPECT_EQ(err, "SgMFFloat::Get()\n  Index Out Of Range.\n  Requested 2\n  Maximum   2\n");
    EXPECT_TRUE(r.sink.changes.empty());
    EXPECT_EQ(r.Fraction(0.5f), 0);   // the segment that has its values still works
    EXPECT_FLOAT_EQ(*r.sink.f.Get(), 15.0f);
}

TEST(Interpolators, UnsortedKeysTakeTheFirstEnclosingSegment)
{
    Rig<SgScalarInterpolator> r("f");
    float keys[] = {0.5f, 0.0f, 1.0f};
    float values[] = {1, 2, 3};
    r.interp.key.Set(3, keys);
    r.interp.keyValue.Set(3, values);
    // Segment 0 runs from 0.5 down to 0 and does not enclose 0.25, since its first key is already
    // larger. In segment 1 the result is 2 + 0.25 * (3 - 2) = 2.25.
    EXPECT_EQ(r.Fraction(0.25f), 0);   // segment 1 (0 .. 1)
    EXPECT_FLOAT_EQ(*r.sink.f.Get(), 2.25f);
}

TEST(AudioClip, Defaults)
{
    SgAudioClip a;
    EXPECT_EQ(*a.loop.Get(), SG_FALSE);
    EXPECT_EQ(*a.pitch.Get(), 1.0f);
    EXPECT_STREQ(a.startTime.ClassName(), "SgSFTime");
    // The count is asserted first because the loop below indexes the members up to it.
    ASSERT_EQ(a.MemberCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a.Member(i)->noEventIn, 0);
    SgNode* copy = a.NewInstance();
    ASSERT_NE(copy, nullptr);
    // No one else holds the new instance, so it is deleted directly.
    delete copy;
}
