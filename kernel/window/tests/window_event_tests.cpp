// Win32 messages into kernel events: kinds, mouse status bits, coordinates and the pick ray.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <set>
#include <string>

#include "kaxCommonSceneBox.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWin32EventGenerator.h"
#include "kaxWindow.h"
#include "kaxAllocFail.h"

namespace {

// A window of fixed size without a host window behind it. Conversion asks a window only for its
// scene and its rectangle, so refusing every attach does no harm. The 200 by 200 size matches the
// projection set in SetUp, which makes (100, 100) the centre pixel.
struct SizedWindow : kaxWindow {
protected:
    bool onSetWindowHandle(void *) override { return true; }
    void onGetWindowRect(kaxRect &r) const override { r.Set(0, 0, 200, 200); }
    bool onAttach(void *, bool) override { return false; }
    bool onDetach() override { return false; }
    bool onSwap() override { return false; }
    void *onRefWindowHandle() const override { return nullptr; }
};

class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The click kind is static and outlives the generator, so a test that stopped between
        // press and release would otherwise pass its bits on to the next one.
        kaxEventGenerator::_cur_mouse_clk = 0;
        scene = new kaxCommonSceneBox(&kernel);
        scene->Initialize();
        kernel.SetRoot(scene);
        scene->SetProjectionMatrix(kaxSceneCamera::Projection(200, 200, 0.1, 1000.0));
        window.SetScene(scene);
    }
    // Converts one message on the fixture's window, or on the one given, and takes ownership of
    // the event. The fixed time lets a test check that it is carried over.
    std::unique_ptr<kaxEvent> Convert(UINT id, WPARAM w = 0, LPARAM l = 0, kaxWindow *on = nullptr)
    {
        MSG m{};
        m.message = id;
        m.wParam = w;
        m.lParam = l;
        m.time = 1234;
        return std::unique_ptr<kaxEvent>(generator.ConvertToInternalEvent(&m, on ? on : &window));
    }
    // A missing event reads as -1, which no expected status equals, so it shows up as a failed
    // comparison and not as a null dereference.
    int Status(UINT id, WPARAM keys, int x = 10, int y = 20)
    {
        auto e = Convert(id, keys, MAKELPARAM(x, y));
        return e ? e->GetStatus() : -1;
    }

    kaxWin32CoreKernel kernel;
    kaxCommonSceneBox *scene = nullptr;
    SizedWindow window;
    kaxWin32EventGenerator generator;
};

} // namespace

// The steps depend on their order, because each move and release reports the click kind its press
// left behind. A status is a sum of bits: 0x1431 is 0x1000 and 0x400 for the held middle and right
// buttons, 0x20 for a press, 0x10 for a double click and 0x01 for the right button. After a
// release the kind is gone, so the next plain move is just 0x40.
TEST_F(Events, MouseStatusFollowsPressMoveAndRelease)
{
    struct Step {
        UINT message;
        WPARAM keys;
        int status;
    } const steps[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 0x82A},
        {WM_MOUSEMOVE, MK_LBUTTON, 0x84A},
        {WM_LBUTTONUP, 0, 0x8A},
        {WM_MOUSEMOVE, 0, 0x40},
        // A double click: the second press is a double click, and its release says so.
        {WM_LBUTTONDOWN, MK_LBUTTON, 0x82A},
        {WM_LBUTTONUP, 0, 0x8A},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 0x832},
        {WM_LBUTTONUP, 0, 0x92},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 0x629},
        {WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, 0x549},
        {WM_RBUTTONUP, MK_CONTROL, 0x189},
        {WM_RBUTTONDBLCLK, MK_RBUTTON | MK_MBUTTON, 0x1431},
        {WM_RBUTTONUP, 0, 0x91},
    };
    for (Step const &s : steps)
        EXPECT_EQ(Status(s.message, s.keys), s.status) << std::hex << s.message;
    // This message has a case of its own that returns null; without it the default branch would
    // make a system event.
    EXPECT_EQ(Convert(WM_MOUSELEAVE), nullptr);
}

TEST_F(Events, CoordinatesAreSignedAndTheRayRunsIntoTheScene)
{
    // The low word holds -5 as 0xFFFB; read unsigned it would come out as 65531.
    auto e = Convert(WM_MOUSEMOVE, 0, MAKELPARAM(-5, 7));
    ASSERT_NE(e, nullptr);
    auto const &m = static_cast<kaxMouseEvent const &>(*e);
    EXPECT_EQ(m.X(), -5);
    EXPECT_EQ(m.Y(), 7);
    EXPECT_EQ(m.Time(), 1234);
    EXPECT_EQ(m.GetType(), kaxEvent::MOUSE);

    // The centre pixel of a camera 40 in front of the origin: the ray starts at the origin and
    // runs 40 units along -z.
    auto c = Convert(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    auto const &centre = static_cast<kaxMouseEvent const &>(*c);
    EXPECT_NEAR(centre.PickPosition()[0], 0.0f, 1e-3f);
    EXPECT_NEAR(centre.PickPosition()[2], 0.0f, 1e-3f);
    // The direction is the difference of the two points and is not normalised, so its length of 40
    // can be checked directly.
    EXPECT_NEAR(centre.PickDirection().Z(), -40.0f, 1e-3f);
    EXPECT_NEAR(centre.PickDirection().X(), 0.0f, 1e-3f);

    SizedWindow empty;
    EXPECT_EQ(Convert(WM_MOUSEMOVE, 0, 0, &empty), nullptr); // no scene, no ray, no event
}

TEST_F(Events, OtherMessagesBecomeTheirEvents)
{
    auto paint = Convert(WM_PAINT, 0x77);
    EXPECT_EQ(paint->GetType(), kaxEvent::REDRAW);
    EXPECT_EQ(static_cast<kaxRedrawEvent &>(*paint).GetDC(), reinterpret_cast<void *>(0x77));
    auto down = Convert(WM_KEYDOWN, 'Q');
    EXPECT_EQ(down->GetType(), kaxEvent::KEY);
    EXPECT_EQ(down->GetStatus(), 1);
    EXPECT_EQ(static_cast<kaxKeyEvent &>(*down).GetCode(), 'Q');
    EXPECT_EQ(Convert(WM_KEYUP, 'Q')->GetStatus(), 2);
    auto ch = Convert(WM_CHAR, 'a');
    EXPECT_EQ(ch->GetStatus(), 3);
    // A key press carries a code and a character message a character; the other field stays zero
    // in each.
    EXPECT_EQ(static_cast<kaxKeyEvent &>(*ch).GetCode(), 0);
    EXPECT_EQ(static_cast<kaxKeyEvent &>(*ch).GetChar(), 'a');
    auto tick = Convert(WM_TIMER, 5);
    EXPECT_EQ(static_cast<kaxTimerEvent &>(*tick).GetTimerID(), 5u);
    // WM_APP carries bare addresses in both parameters, so the box and this info have to stay
    // alive while the event is used.
    kaxBoxMessageInfo info(1, nullptr);
    auto box = Convert(WM_APP, reinterpret_cast<WPARAM>(scene), reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(box->GetType(), kaxEvent::BOX_MSG);
    EXPECT_EQ(static_cast<kaxBoxMSGEvent &>(*box).Box(), scene);
    // 0x207 is the first id past the range treated as mouse input. Index 1 of the parameters is
    // lParam, hence 4 and not the 3 passed as wParam.
    for (UINT id : {0x207u /* middle button */, 0x20Au /* wheel */, 0x0005u /* size */}) {
        auto e = Convert(id, 3, 4);
        ASSERT_EQ(e->GetType(), kaxEvent::SYSTEM) << id;
        auto const &sys = static_cast<kaxSystemEvent const &>(*e);
        EXPECT_EQ(sys.GetMessageID(), id);
        EXPECT_EQ(static_cast<LPARAM const *>(sys.GetParams())[1], 4);
    }
}

namespace {

// The kernel's creators, reachable from a test.
struct OpenKernel : kaxWin32CoreKernel {
    using kaxWin32CoreKernel::createEventGenerator;
    using kaxWin32CoreKernel::createWindow;
};

// Every outcome of `make` with the first, second, ... heap allocation refused: "null", "made"
// (the object is deleted again) or what escaped.
template <class Make> std::string Outcomes(Make make)
{
    // A set keeps each distinct outcome once, so a result of just "null" means that every counted
    // run ended that way; mixed outcomes would read "made; null".
    std::set<std::string> seen;
    std::string last;
    KaxSweep(
        KaxAlloc::Heap, [] {},
        [&] {
            // Catching inside the run turns an escaping exception into a recorded outcome, so the
            // sweep can go on to the next allocation.
            try {
                auto *made = make();
                last = made ? "made" : "null";
                delete made;
            } catch (std::bad_alloc const &) {
                last = "std::bad_alloc";
            } catch (...) {
                last = "another error";
            }
        },
        [&](long n) {
            // Runs reported with zero are not counted. The insertion allocates too, so it is kept
            // out of the run itself, where it could be the allocation refused.
            if (n)
                seen.insert(last);
        });
    std::string r;
    for (auto const &x : seen)
        r += (r.empty() ? "" : "; ") + x;
    return r;
}

} // namespace

// Out of memory, a window, an event generator or an event is null: nothing escapes.
TEST_F(Events, CreatorsAnswerNullWhenMemoryRunsOut)
{
    OpenKernel open;
    EXPECT_EQ(Outcomes([&] { return open.createWindow(); }), "null");
    EXPECT_EQ(Outcomes([&] { return open.createEventGenerator(); }), "null");
    kaxBoxMessageInfo info(1, nullptr);
    // Between them the messages reach each event class the generator creates. The mouse move goes
    // to the fixture's window, which has a scene, so a null there comes from the refused memory
    // and not from a missing scene.
    struct Message {
        UINT id;
        WPARAM w;
        LPARAM l;
    } const messages[] = {{WM_PAINT, 0, 0},         {WM_KEYDOWN, 'Q', 0}, {WM_KEYUP, 'Q', 0},
                          {WM_CHAR, 'a', 0},        {WM_TIMER, 5, 0},
                          {WM_APP, reinterpret_cast<WPARAM>(scene), reinterpret_cast<LPARAM>(&info)},
                          {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}, {0x0005u, 3, 4}};
    // release() hands over the bare pointer because Outcomes deletes what was made; leaving it
    // owned here would delete it twice.
    for (Message const &m : messages)
        EXPECT_EQ(Outcomes([&] { return Convert(m.id, m.w, m.l).release(); }), "null") << m.id;
}
