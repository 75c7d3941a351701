// Lights, script, info, the time sensor, the pointing and drag sensors, the clock.
#include <gtest/gtest.h>

#include <string>

#include "SgClock.h"
#include "SgCylinderSensor.h"
#include "SgDirectionalLight.h"
#include "SgDragSensor.h"
#include "SgGroup.h"
#include "SgPlaneSensor.h"
#include "SgProximitySensor.h"
#include "SgScript.h"
#include "SgSphereSensor.h"
#include "SgSpotLight.h"
#include "SgTimeSensor.h"
#include "SgTouchSensor.h"
#include "SgViewpoint.h"
#include "SgVisibilitySensor.h"
#include "SgWorldInfo.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {
// A time sensor whose isActive, cycleTime and fraction go to a probe's b, t and f.
struct TimeRig {
    // The routes hold the addresses of this rig's own members, so a rig must stay where it was
    // built and must not be copied.
    TimeRig()
    {
        router.AddRoute(&sensor, "isActive", &sink, "b");
        router.AddRoute(&sensor, "cycleTime_changed", &sink, "t");
        router.AddRoute(&sensor, "fraction_changed", &sink, "f");
    }
    std::vector<std::string> Tick(float now)
    {
        // Clearing first means the returned list holds only the events of this tick, in the order
        // they arrived.
        sink.changes.clear();
        EXPECT_EQ(sensor.Tick(now), 0);
        return sink.changes;
    }
    // Members are destroyed in reverse order of declaration, so the router with its routes goes
    // before the two nodes it connects.
    SgTimeSensor sensor;
    Probe sink;
    SgRouter router;
};
using Events = std::vector<std::string>;
}

TEST(TimeSensor, OneCycleWithoutLoop)
{
    TimeRig r;
    // A last tick of -1 marks a sensor that is not running.
    EXPECT_EQ(r.sensor.LastTick(), -1.0f);
    // The first tick inside the cycle starts the sensor: active first, then the cycle time, then
    // the fraction. The cycle time carries the current time, 0.25, not the start time.
    EXPECT_EQ(r.Tick(0.25f), (Events{"b", "t", "f"}));
    EXPECT_EQ(*r.sink.b.Get(), SG_TRUE);
    EXPECT_EQ(*r.sink.t.Get(), 0.25f);
    EXPECT_EQ(*r.sink.f.Get(), 0.25f);
    EXPECT_EQ(r.Tick(0.5f), (Events{"f"}));
    EXPECT_EQ(*r.sink.f.Get(), 0.5f);
    // The probe receives no event from the tick that ends the run; the end shows only in the last
    // tick going back to -1.
    EXPECT_EQ(r.Tick(1.25f), Events{});   // past start + cycleInterval
    EXPECT_EQ(r.sensor.LastTick(), -1.0f);
}

TEST(TimeSensor, LoopAndRepeatedTimes)
{
    TimeRig r;
    r.sensor.cycleInterval.Set(2.0f);
    r.sensor.loop.Set(SG_TRUE);
    // With an interval of 2, time 3 is 1.5 cycles after the start, so the fraction is 0.5 although
    // the sensor is only now starting.
    EXPECT_EQ(r.Tick(3.0f), (Events{"b", "t", "f"}));
    EXPECT_EQ(*r.sink.f.Get(), 0.5f);
    EXPECT_EQ(r.Tick(3.5f), (Events{"f"}));
    // 4.5 / 2 = 2.25 lies in the next cycle after 3.5 / 2 = 1.75. The cycle time is sent again,
    // but the active event is not, since the sensor kept running.
    EXPECT_EQ(r.Tick(4.5f), (Events{"t", "f"}));   // a new cycle
    // The same time twice: the second tick makes the sensor inactive, the third starts it again.
    EXPECT_EQ(r.Tick(4.5f), Events{});
    EXPECT_EQ(r.Tick(4.6f), (Events{"b", "t", "f"}));

    // With a stop time after the start, the loop ends there.
    r.sensor.stopTime.Set(5.0f);
    // The loop setting is still on, so it is the stop time of 5 that silences this tick.
    EXPECT_EQ(r.Tick(5.5f), Events{});
    r.sensor.enabled.Set(SG_FALSE);
    // A stop time of 0 is not after the start and has no effect, which leaves the disabled state
    // as the one reason for the silence that follows.
    r.sensor.stopTime.Set(0.0f);
    EXPECT_EQ(r.Tick(6.0f), Events{});
    r.sensor.enabled.Set(SG_TRUE);
    // A cycle length of 0 has no fraction to compute, and an enabled, looping sensor stays silent
    // with it.
    r.sensor.cycleInterval.Set(0.0f);
    EXPECT_EQ(r.Tick(7.0f), Events{});
}

TEST(Sensors, PointingAndDragTests)
{
    SgTouchSensor touch;
    SgDragSensor drag;
    SgPlaneSensor plane;
    SgGroup group;
    // These tests answer 0 for yes and 1 for no, the reverse of a C++ truth value. A touch sensor
    // is a pointing sensor but not a drag sensor, a drag sensor is both, and a group is neither.
    EXPECT_EQ(touch.PointingSensorTest(), 0);
    EXPECT_EQ(touch.DragSensorTest(), 1);
    EXPECT_EQ(drag.PointingSensorTest(), 0);
    EXPECT_EQ(drag.DragSensorTest(), 0);
    EXPECT_EQ(plane.PointingSensorTest(), 0);
    EXPECT_EQ(plane.DragSensorTest(), 0);
    EXPECT_EQ(group.PointingSensorTest(), 1);
    EXPECT_EQ(group.DragSensorTest(), 1);
    EXPECT_EQ(touch.ExecTraverse(nullptr), 0);
    EXPECT_EQ(*touch.enabled.Get(), SG_TRUE);
}

TEST(Sensors, DragBeginsAndEnds)
{
    SgDragSensor drag;
    Probe sink;
    SgRouter router;
    router.AddRoute(&drag, "isActive", &sink, "b");
    // Starting from FALSE makes sure that the TRUE seen after BeginDrag came through the route.
    sink.b.Set(SG_FALSE);
    EXPECT_EQ(drag.BeginDrag(SgMatrix(), 3, 4), 0);
    // The active drag sensor is static, shared by all sensors, so a test has to end its drag or
    // delete the sensor before the next one begins.
    EXPECT_EQ(SgDragSensor::ActiveDragSensor(), &drag);
    EXPECT_EQ(*sink.b.Get(), SG_TRUE);
    EXPECT_EQ(drag.Drag(5, 6), 0);
    EXPECT_EQ(drag.EndDrag(), 0);
    EXPECT_EQ(SgDragSensor::ActiveDragSensor(), nullptr);
    EXPECT_EQ(*sink.b.Get(), SG_FALSE);

    // A sensor deleted during a drag is no longer the active one.
    auto* doomed = new SgDragSensor();
    // This drag is never ended; deleting the sensor must clear the shared pointer, which would
    // otherwise refer to freed memory.
    doomed->BeginDrag(SgMatrix(), 0, 0);
    delete doomed;
    EXPECT_EQ(SgDragSensor::ActiveDragSensor(), nullptr);
}

namespace {
int SquareView(float* fov, float* aspect, int* w, int* h)
{
    *fov = 90.0f;
    *aspect = 1.0f;
    *w = 100;
    *h = 100;
    // Zero reports success. With 90 degrees across 100 pixels, the view is 5 units wide on each
    // side at distance 5, so pixel 50 is x = 0 and pixel 100 is x = 5.
    return 0;
}
}

TEST(Sensors, PlaneSensorTranslatesClampsAndKeepsOffset)
{
    SgViewpoint* view = new SgViewpoint();
    // The test keeps a reference of its own for as long as the view is in use and gives it up in
    // the last line.
    SgNode::AddRef(view);
    // The identity puts the camera at the origin, so the pick matrix alone decides where the
    // sensor's plane lies.
    view->viewMatrix.Identity();
    view->Bind();
    SgPlaneSensor::SetViewQuery(SquareView);

    SgPlaneSensor plane;
    Probe sink;
    SgRouter router;
    router.AddRoute(&plane, "translation_changed", &sink, "x");
    // The sensor's coordinates sit 5 units in front of the camera: the pick matrix takes them there.
    SgMatrix pick;
    pick.Translate(0, 0, -5);
    // The same drag, from x = 0 to x = 5, runs under each pair of limits. In the second case the
    // empty y range also leaves x unclamped, although x has a valid range of 0 to 1.
    struct Case {
        SgVec2f min, max;
        float expectX;
    } cases[] = {
        {SgVec2f(0, 0), SgVec2f(-1, -1), 5.0f},   // default limits: never clamped
        {SgVec2f(0, 0), SgVec2f(1, 0), 5.0f},     // empty y range: not clamped
        {SgVec2f(0, -1), SgVec2f(1, 1), 1.0f},    // clamped into x 0 .. 1
    };
    for (const Case& c : cases) {
        // One sensor serves all cases, so the offset is reset to keep one drag from adding to the
        // next.
        plane.offset.Set(SgVec3f());
        plane.minPosition.Set(c.min);
        plane.maxPosition.Set(c.max);
        plane.autoOffset.Set(SG_FALSE);
        plane.BeginDrag(pick, 50, 50);
        EXPECT_EQ(plane.Drag(100, 50), 0);
        ExpectVec(*sink.x.Get(), c.expectX, 0, 0, 1e-4f);
        // The sensor's own record must agree with the value the route delivered, so it holds the
        // clamped result too.
        ExpectVec(plane.LastTranslation(), c.expectX, 0, 0, 1e-4f);
        plane.EndDrag();
        ExpectVec(*plane.offset.Get(), 0, 0, 0);   // autoOffset FALSE keeps the offset
    }
    // The limits of the last case still apply. The offset stored at the end of the drag is
    // therefore the clamped 1 and not the raw 5.
    plane.autoOffset.Set(SG_TRUE);
    plane.BeginDrag(pick, 50, 50);
    plane.Drag(100, 50);
    plane.EndDrag();
    ExpectVec(*plane.offset.Get(), 1, 0, 0, 1e-4f);

    // Without a view there is no projection and no output.
    SgPlaneSensor::SetViewQuery(nullptr);
    // Earlier drags filled the list, so it is emptied to let the check below see this drag alone.
    sink.changes.clear();
    plane.BeginDrag(pick, 50, 50);
    // A drag without a projection still returns 0, so the result cannot tell that nothing was
    // sent; only the empty list does.
    EXPECT_EQ(plane.Drag(100, 50), 0);
    EXPECT_TRUE(sink.changes.empty());
    plane.EndDrag();
    SgNode::Release(view);
}

TEST(Sensors, ClockAndDefaultViewpoint)
{
    // The clock is static and may carry a time from an earlier test. Setting an absolute time
    // first makes the sum 2 + 0.5 = 2.5 dependable.
    SgClock::SetTime(2.0f);
    SgClock::Advance(0.5f);
    EXPECT_EQ(SgClock::Now(), 2.5f);
    // Marking raises the frame flag and stamping lowers it again.
    SgClock::MarkFrame();
    EXPECT_EQ(SgClock::FrameFlag(), 1);
    SgClock::Stamp();
    EXPECT_EQ(SgClock::FrameFlag(), 0);
    // Two calls must give the same object, not a new viewpoint each time.
    EXPECT_EQ(DefaultViewpoint(), DefaultViewpoint());
    SgClock clock;
    EXPECT_STREQ(clock.ClassName(), "SgClock");
    EXPECT_NE(clock.ClassInfo(), nullptr);
}

TEST(Sensors, FieldOnlyClassesAndTheirDefaults)
{
    SgSpotLight spot;
    // The comparison is exact, so the default has to be the same float as the literal, with no
    // tolerance for another rounding of pi / 2.
    EXPECT_EQ(*spot.beamWidth.Get(), 1.570796f);
    EXPECT_EQ(*spot.cutOffAngle.Get(), 0.785398f);
    ExpectVec(*spot.direction.Get(), 0, 0, -1);
    EXPECT_EQ(spot.MemberCount(), 10);
    SgDirectionalLight dir;
    EXPECT_EQ(*dir.on.Get(), SG_TRUE);
    SgScript script;
    EXPECT_EQ(*script.directOutput.Get(), SG_FALSE);
    // Members are found by position here, so these checks also fix the order in which the classes
    // register them.
    EXPECT_EQ(script.Member(1)->noEventOut, 1);
    SgWorldInfo info;
    EXPECT_EQ(info.Member(0)->noEventIn, 1);
    SgCylinderSensor cyl;
    EXPECT_EQ(*cyl.diskAngle.Get(), 0.262f);
    // The default maximum lies below a minimum angle of 0, which in VRML means the rotation is not
    // clamped.
    EXPECT_EQ(*cyl.maxAngle.Get(), -1.0f);
    SgSphereSensor sphere;
    ExpectVec(sphere.offset.Get()->axis, 1, 0, 0);
    SgProximitySensor prox;
    EXPECT_STREQ(prox.Member(2)->name, "enabled");
    SgVisibilitySensor vis;
    EXPECT_STREQ(vis.Member(1)->name, "enabled");
}
