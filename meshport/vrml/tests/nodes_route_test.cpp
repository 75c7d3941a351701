// Routes: reading ROUTE statements, base names, delivery depth first, cycles, and the field factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SgCoordinate.h"
#include "SgGroup.h"
#include "SgMField.h"
#include "SgRouter.h"
#include "SgSField.h"
#include "SgTransform.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {
// Holds one route as GetRoute reports it. The status starts at -1, so it reads as success only
// once GetRoute has returned 0.
struct RouteParts {
    SgNode* source = nullptr;
    SgNode* target = nullptr;
    char sourceEvent[256] = {};
    char targetEvent[256] = {};
    int status = -1;
};

// The event names are written into buffers that the caller provides, here the arrays of the
// result. An index outside the list shows up as SG_ERR in the status.
RouteParts Route(const SgRouter* router, int index)
{
    RouteParts r;
    r.status = router->GetRoute(&r.source, r.sourceEvent, &r.target, r.targetEvent, index);
    return r;
}
}

TEST(RouteNames, BaseNameRule)
{
    // At most one affix is removed, and the prefix wins: "set_x_changed" keeps its suffix. "set_"
    // counts only at the start and "_changed" only at the end. A name that is nothing but an affix
    // becomes empty.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"set_translation", "translation"}, {"translation_changed", "translation"}, {"translation", "translation"},
        {"set_x_changed", "x_changed"},     {"reset_x", "reset_x"},                 {"a_changed_b", "a_changed_b"},
        {"set_", ""},                       {"_changed", ""},                       {"", ""},
    };
    for (const Case& c : cases) {
        char buf[256];
        // The name is shortened in place, so the literal is first copied into a writable buffer.
        std::strcpy(buf, c.in);
        EXPECT_EQ(SgEventBaseName(buf), 0);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(RouteNames, SeparateEventString)
{
    char node[256], event[256];
    // The split is at the first dot, and the rest, further dots included, stays in the event name.
    EXPECT_EQ(SgSeparateEventString(node, event, "Arm.rotation.x"), 0);
    EXPECT_STREQ(node, "Arm");
    EXPECT_STREQ(event, "rotation.x");
    // Without a dot there is no event part, and the call fails with the whole text in its message.
    std::string err = Stderr([&] { EXPECT_EQ(SgSeparateEventString(node, event, "Arm"), SG_ERR); });
    EXPECT_EQ(err, "SgSeparateEventString()\n  Error in ROUTE definition.\n    Arm\n");
}

TEST(RouteFactory, CreateFieldByTypeName)
{
    // The int types are known under two names each: SFInt and SFInt32 both give SgSFInt, and MFInt
    // and MFInt32 both give SgMFInt.
    struct Case {
        const char* type;
        const char* cls;
    } cases[] = {
        {"SFInt", "SgSFInt"},       {"SFInt32", "SgSFInt"},       {"MFInt32", "SgMFInt"},
        {"SFFloat", "SgSFFloat"},   {"MFFloat", "SgMFFloat"},     {"SFVec2f", "SgSFVec2f"},
        {"MFVec2f", "SgMFVec2f"},   {"SFVec3f", "SgSFVec3f"},     {"MFVec3f", "SgMFVec3f"},
        {"SFRotation", "SgSFRotation"}, {"MFRotation", "SgMFRotation"}, {"SFString", "SgSFString"},
        {"MFString", "SgMFString"}, {"SFTime", "SgSFTime"},       {"MFTime", "SgMFTime"},
        {"SFColor", "SgSFColor"},   {"MFColor", "SgMFColor"},     {"SFBool", "SgSFBool"},
        {"MFBool", "SgMFBool"},     {"SFImage", "SgSFImage"},     {"MFImage", "SgMFImage"},
        {"SFNode", "SgSFNode"},     {"MFNode", "SgMFNode"},       {"MFInt", "SgMFInt"},
    };
    for (const Case& c : cases) {
        // The new field belongs to the caller and has no owner node, so the unique_ptr has to
        // delete it.
        std::unique_ptr<SgField> f(SgCreateField(c.type));
        ASSERT_NE(f, nullptr) << c.type;
        EXPECT_STREQ(f->ClassName(), c.cls);
        EXPECT_EQ(f->Owner(), nullptr);
    }
    std::unique_ptr<SgSFBool> b(static_cast<SgSFBool*>(SgCreateField("SFBool")));
    // A fresh SFBool holds TRUE. Tests elsewhere that send an unset SgSFBool as a "yes" rely on
    // this.
    EXPECT_EQ(*b->Get(), SG_TRUE);
    // Type names are compared with case, so the lower-case spelling is unknown.
    std::string err = Stderr([] { EXPECT_EQ(SgCreateField("sfint"), nullptr); });
    EXPECT_EQ(err, "SgCreateField()\n  Unknown Field Type sfint\n");

    // The table ends with a null pointer, which stops the search for a name that is not in it.
    const char* const table[] = {"a", "b", nullptr};
    EXPECT_EQ(SgNameIndex("b", table), 1);
    EXPECT_EQ(SgNameIndex("B", table), -1);
}

TEST(RouteReading, StoredInBaseFormAndInOrder)
{
    Scene s("DEF T TimeSensor {}\nDEF I ScalarInterpolator {}\nDEF X Transform {}\n"
            "ROUTE T.fraction_changed TO I.set_fraction\n"
            "ROUTE X.translation_changed TO X.set_center\n");
    EXPECT_EQ(s.err, "");
    SgRouter* r = s.partition.Router();
    // Asserted before the routes are fetched by index.
    ASSERT_EQ(r->RouteCount(), 2);
    RouteParts a = Route(r, 0);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.source, s.partition.FindLabel("T"));
    // The affixes are already gone in the stored route: fraction_changed and set_fraction both
    // became fraction, which is the form that events are matched by.
    EXPECT_STREQ(a.sourceEvent, "fraction");
    EXPECT_EQ(a.target, s.partition.FindLabel("I"));
    EXPECT_STREQ(a.targetEvent, "fraction");
    RouteParts b = Route(r, 1);
    EXPECT_STREQ(b.sourceEvent, "translation");
    EXPECT_STREQ(b.targetEvent, "center");
    // The index equal to the count and the negative one are both refused.
    EXPECT_EQ(Route(r, 2).status, SG_ERR);
    EXPECT_EQ(Route(r, -1).status, SG_ERR);
    // The source node knows the router from then on.
    EXPECT_EQ(s.partition.FindLabel("T")->Router(), r);
    // Only the sending side needs a router to pass events to, so a node that is only a target gets
    // none.
    EXPECT_EQ(s.partition.FindLabel("I")->Router(), nullptr);
    // The sense is that of a status, not a truth value: 0 means that the node is at an end of some
    // route, even as target only, and 1 that it is in none.
    EXPECT_EQ(r->IsRouted(s.partition.FindLabel("I")), 0);
    SgGroup loose;
    EXPECT_EQ(r->IsRouted(&loose), 1);
}

TEST(RouteReading, Failures)
{
    // Each expected text is just the start of what is printed. The line number is that of the
    // ROUTE statement, as the blank line in the second case shows by moving it to 3.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"DEF A Transform {}\nROUTE A.translation TO Nobody.translation\n",
         "SgRouter::Realize()\n  Failed to look up Nobody\n  LineNumber 2\n"},
        {"DEF A Transform {}\n\nROUTE Ghost.translation TO A.translation\n",
         "SgRouter::Realize()\n  Failed to look up Ghost\n  LineNumber 3\n"},
        {"DEF A Transform {}\nROUTE A TO A.translation\n",
         "SgSeparateEventString()\n  Error in ROUTE definition.\n    A\nSgRouter::Realize()\n  LineNumber 2\n"},
        {"DEF A Transform {}\nROUTE A.x TO\n",
         "SgRouter::Realize()\n  Unexpected End Of File. (or End of block.)\n  line 2\n"},
    };
    for (const Case& c : cases) {
        Scene s(c.text);
        // A statement that fails must not leave a half-made route in the list.
        EXPECT_EQ(s.partition.Router()->RouteCount(), 0) << c.text;
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(s.err.rfind(c.expected, 0), 0u) << s.err;
        EXPECT_NE(s.err.find("Failed to realize route."), std::string::npos);
    }
    SgRouter router;
    SgToken* none = nullptr;
    // A null token means that there is no statement to read at all, which has a message of its
    // own.
    std::string err = Stderr([&] { EXPECT_EQ(router.Realize(&none, nullptr), SG_ERR); });
    EXPECT_EQ(err, "SgRouter::Realize()\n  No Routing Data.\n");
}

TEST(RouteReading, MissingToIsWarnedAndTheNextTokenIsTheTarget)
{
    Scene s("DEF A Transform {}\nDEF B Transform {}\nROUTE A.translation B.center B.translation\n");
    // B.center stands where TO belongs. It is dropped with the warning, and B.translation after it
    // becomes the target, so the route is still made.
    EXPECT_EQ(s.err, "SgRouter::Realize()\n  Warning : ROUTE xx TO yy.\n  Unexpected \"B.center\" is detected.\n"
                     "  \"TO\" is expected.\n");
    ASSERT_EQ(s.partition.Router()->RouteCount(), 1);
    EXPECT_STREQ(Route(s.partition.Router(), 0).targetEvent, "translation");
}

TEST(RouteReading, RouteInsideANodeBody)
{
    // The node's own label is made after its body: the route names an earlier node.
    Scene s("DEF A Transform {}\nDEF B Transform { ROUTE A.translation TO A.center scale 2 2 2 }\n");
    EXPECT_EQ(s.err, "");
    EXPECT_EQ(s.partition.Router()->RouteCount(), 1);
    // The ROUTE statement does not end the body: the scale after it is still read into B.
    ExpectVec(*s.Def<SgTransform>("B")->scale.Get(), 2, 2, 2);
}

TEST(RouteDelivery, CascadeIsDepthFirstAndSynchronous)
{
    Scene s("DEF A Transform {}\nDEF B Transform {}\nDEF C Transform {}\n"
            "ROUTE A.translation_changed TO B.set_translation\n"
            "ROUTE B.translation_changed TO C.set_translation\n");
    auto* a = s.Def<SgTransform>("A");
    // This one call runs the whole chain. B and then C have their new values by the time Set
    // returns, with no queue to empty afterwards.
    a->translation.Set(SgVec3f(1, 2, 3));
    ExpectVec(*s.Def<SgTransform>("B")->translation.Get(), 1, 2, 3);
    ExpectVec(*s.Def<SgTransform>("C")->translation.Get(), 1, 2, 3);
}

TEST(RouteDelivery, DuplicateRoutesDeliverTwice)
{
    Probe source, target;
    SgRouter router;
    // Both calls reduce to the same names, f to f, so the second route repeats the first.
    // Duplicates are kept, and each one delivers.
    ASSERT_EQ(router.AddRoute(&source, "f_changed", &target, "set_f"), 0);
    ASSERT_EQ(router.AddRoute(&source, "f", &target, "f"), 0);
    source.f.Set(5.0f);
    EXPECT_EQ(*target.f.Get(), 5.0f);
    EXPECT_EQ(target.changes, (std::vector<std::string>{"f", "f"}));
}

TEST(RouteDelivery, NamesReducedTwiceInAddRoute)
{
    Probe source, target;
    SgRouter router;
    // One reduction would leave "set_f" and "x_changed". The bare names below show that a second
    // one follows.
    ASSERT_EQ(router.AddRoute(&source, "set_set_f", &target, "x_changed_changed"), 0);
    RouteParts r = Route(&router, 0);
    EXPECT_STREQ(r.sourceEvent, "f");
    EXPECT_STREQ(r.targetEvent, "x");
}

TEST(RouteDelivery, CycleEndsWithOneEventPerRoute)
{
    Probe a, b;
    SgRouter router;
    router.AddRoute(&a, "f", &b, "f");
    router.AddRoute(&b, "f", &a, "f");
    // The change goes from a to b and from b back to a. The first route has by then carried its
    // event in this cascade and does not carry another, which ends the cycle.
    a.f.Set(3.0f);
    EXPECT_EQ(*b.f.Get(), 3.0f);
    // a changed once by the caller and once by the route back; b once.
    EXPECT_EQ(a.changes.size(), 2u);
    EXPECT_EQ(b.changes.size(), 1u);
    // A later change is a new cascade and travels again.
    a.f.Set(4.0f);
    EXPECT_EQ(*b.f.Get(), 4.0f);
    EXPECT_EQ(b.changes.size(), 2u);
}

// A route asked on its own, with no cascade running, carries each event: it is a cascade of its own,
// and a cycle it sets off still ends.
TEST(RouteDelivery, ARouteDrivenOnItsOwnDeliversEachEvent)
{
    Probe x, y;
    SgRoute route;
    // This route stands in no router's list, so it is asked through EventOut directly.
    ASSERT_EQ(route.Set(nullptr, &x, "f_changed", &y, "set_f"), 0);
    SgSFFloat value;
    for (float v : {4.0f, 5.0f, 6.0f}) {
        value.Set(v);
        // The event is handed over by value. The field of x is not touched, and y receives what is
        // in the argument.
        EXPECT_EQ(route.EventOut(&x, "f", &value), 0);
        EXPECT_EQ(*y.f.Get(), v);
    }
    EXPECT_EQ(y.changes.size(), 3u);
    // Another node or event is not this route's.
    value.Set(7.0f);
    // An event that is not the route's own is no failure: the result is 0 and y keeps its value.
    EXPECT_EQ(route.EventOut(&y, "f", &value), 0);
    EXPECT_EQ(route.EventOut(&x, "x", &value), 0);
    EXPECT_EQ(*y.f.Get(), 6.0f);

    // A cycle set off by it ends: y -> x -> y comes back to a route that has carried its event.
    Probe a, b;
    SgRouter ring;
    ring.AddRoute(&b, "f", &a, "f");
    ring.AddRoute(&a, "f", &b, "f");
    SgRoute into;
    ASSERT_EQ(into.Set(&ring, &a, "f", &b, "f"), 0);
    value.Set(8.0f);
    // The event goes to b by this route, to a by the ring, and to b again by the ring's other
    // route. The next step would be b to a a second time, and that route has already carried its
    // event.
    EXPECT_EQ(into.EventOut(&a, "f", &value), 0);
    EXPECT_EQ(*a.f.Get(), 8.0f);
    EXPECT_EQ(b.changes.size(), 2u);   // by this route, then by the ring's a -> b
    EXPECT_EQ(a.changes.size(), 1u);

    // Without a target, the owner lines say which link is missing.
    SgRoute lone;
    // With no target node the event is meant to leave through an owner node. Without a router
    // either, the search for an owner ends at the route itself, and the last line of the message
    // says so.
    ASSERT_EQ(lone.Set(nullptr, &x, "f", nullptr, "out"), 0);
    int status = -1;
    std::string err = Stderr([&] { status = lone.EventOut(&x, "f", &value); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "SgRoute::EventOut()\n  Outbound event is launched.\n  But it does not have owner node.\n"
                   "  SgRoute does not have an owner.\n");
}

TEST(RouteDelivery, FailedTargetDoesNotStopOtherRoutes)
{
    Probe source, wrong, right;
    SgRouter router;
    router.AddRoute(&source, "f", &wrong, "x");   // float into a vector: refused
    router.AddRoute(&source, "f", &right, "f");
    // The refused route was added first, so the second target gets its value only if delivery goes
    // on past the failure.
    std::string err = Stderr([&] { source.f.Set(1.5f); });
    EXPECT_NE(err.find("Attempted to copy between different types."), std::string::npos);
    EXPECT_EQ(*right.f.Get(), 1.5f);
}

TEST(RouteDelivery, SpecialEventsAndInterfaceEventsWithoutOwner)
{
    Probe source, target;
    SgRouter router;
    // "ping" is not a field of the target. It arrives as a special event instead, recorded under
    // its base name.
    router.AddRoute(&source, "f", &target, "set_ping");
    // A null target sends the event out of the body. This router belongs to no partition, so the
    // chain of owners ends at the router and the message names it.
    router.AddRoute(&source, "f", nullptr, "out");
    std::string err = Stderr([&] { source.f.Set(1.0f); });
    EXPECT_EQ(target.specials, (std::vector<std::string>{"ping"}));
    EXPECT_EQ(err, "SgRoute::EventOut()\n  Outbound event is launched.\n  But it does not have owner node.\n"
                   "  SgRouter does not have an owner.\n");
}

TEST(RouteDelivery, RouteFromAMemberToItself)
{
    Scene s("DEF C Coordinate { point [ 1 2 3 ] }\nROUTE C.point_changed TO C.set_point\n");
    auto* c = static_cast<SgCoordinate*>(s.partition.FindLabel("C"));
    ASSERT_NE(c, nullptr);
    SgVec3f pts[] = {{4, 5, 6}, {7, 8, 9}};
    // The event carries the very field it is delivered to. Copying the list onto itself must not
    // free or empty the array before it has been read.
    c->point.Set(2, pts);
    ASSERT_EQ(c->point.GetCount(), 2);
    ExpectVec(c->point.GetArray()[1], 7, 8, 9);
}

TEST(RouteDelivery, InterfaceEventsEnterAndLeaveABody)
{
    // An event of no node enters the body along its route.
    Probe target;
    SgPartition body;
    SgRouter* router = body.Router();
    // A null source stands for an event that comes in from outside the body. The stored name is
    // "size", which is the name EventOut has to use below.
    router->AddRoute(nullptr, "set_size", &target, "f");
    SgSFFloat size;
    size.Set(2.5f);
    EXPECT_EQ(router->EventOut(nullptr, "size", &size), 0);
    EXPECT_EQ(*target.f.Get(), 2.5f);

    // An event leaving the body goes out as an event of the body's owner node.
    Probe inside, owner, outside;
    router->AddRoute(&inside, "f", nullptr, "speed_changed");
    // No owner node has been set yet, so the event cannot leave. The router does have its
    // partition, and that is where the chain now breaks.
    std::string err = Stderr([&] { inside.f.Set(1.0f); });
    EXPECT_EQ(err, "SgRoute::EventOut()\n  Outbound event is launched.\n  But it does not have owner node.\n"
                   "  SgPartition does not have an owner.\n");
    // From here on, an event that leaves the body is sent on as an event of this node.
    body.SetOwnerNode(&owner);
    SgRouter outer;
    outer.AddRoute(&owner, "speed", &outside, "f");
    // The value passes from inside to the owner as "speed", the base form of speed_changed, and
    // from there along the outer route to outside.
    inside.f.Set(4.0f);
    EXPECT_EQ(*outside.f.Get(), 4.0f);
}

// A target that lets go of the sending node (the node was held only by the field the route
// replaces): the node lives until every route of the event was told, and the later routes still
// get its value; then it goes.
TEST(RouteDelivery, ASenderLetGoByItsFirstTargetStillReachesTheOthers)
{
    // Static because the destructor of a local struct cannot use an automatic variable of the
    // function around it.
    static bool deleted;
    struct Held : SgTransform {
        ~Held() override { deleted = true; }
    };
    // A static keeps its value if the test runs again in the same process, so it is reset here.
    deleted = false;
    SgPartition scene;
    auto* first = new SgGroup;
    auto* second = new SgGroup;
    SgNode::AddRef(first);
    SgNode::AddRef(second);
    auto* sender = new Held;
    SgNode* held[] = {sender};
    // The children field of first becomes the only holder of the sender, as the count of 1 below
    // confirms.
    first->children.Set(1, held);
    ASSERT_EQ(SgNode::RefCount(sender), 1);
    // The order matters: the route to first has to come before the one to second, so that the
    // sender loses its last holder while a route is still waiting for its value.
    scene.Router()->AddRoute(sender, "children", first, "children");
    scene.Router()->AddRoute(sender, "children", second, "children");
    auto* child = new SgTransform;
    SgNode* sent[] = {child};
    // Delivery to first replaces its children with the new child and so drops the sender. The
    // sender still has to last until second has received the same list.
    sender->children.Set(1, sent);
    // The sender is kept only for the length of the event: it is gone by the time Set returns.
    EXPECT_TRUE(deleted);
    ASSERT_EQ(first->children.GetCount(), 1);
    EXPECT_EQ(first->children.GetArray()[0], child);
    ASSERT_EQ(second->children.GetCount(), 1);
    EXPECT_EQ(second->children.GetArray()[0], child);
    SgNode::Release(first);
    SgNode::Release(second);
}
