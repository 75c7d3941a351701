// Routing of host messages, mouse input, popup menus, repaints, the message map and GoodBy.
#include <gtest/gtest.h>

#include <memory>

#include "kaxPolygon.h"
#include "kaxSelectManager.h"
#include "kaxShape.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kernel_test_support.h"

using namespace kt;

namespace {

// Gives each test a kernel with one window and a host that records what the kernel asks of it.
// Members are destroyed in reverse order, so the kernel goes while the host record and the log
// still exist; keep both declared before it.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = kernel.CreateIBWindow(hwnd);
        ASSERT_NE(window, nullptr);
    }
    // Sends a message to the fixture's window and returns the kernel's answer, true when it counts
    // the message as handled. The MSG lives only for this call.
    bool Send(UINT id, WPARAM w = 0, LPARAM l = 0)
    {
        MSG m = Message(hwnd, id, w, l);
        return kernel.SendSystemEvent(&m);
    }
    // All boxes made here write to the one log, so entries of several boxes appear in the order of
    // the calls. The test has to end each box with Destroy.
    LogBox *NewBox(char const *name) { return new LogBox(&kernel, &log, name); }

    RecordingHost host;
    std::vector<std::string> log;
    TestKernel kernel;
    void *hwnd = Handle(0x100);
    kaxWindow *window = nullptr;
};

// A handler that counts what reaches it and answers as told.
struct CountingHandler : kaxHandler {
    std::vector<int> statuses;
    // Set to false to let an event be seen and counted but refused.
    bool answer = true;

protected:
    bool onDispatch(kaxEvent const &e) override
    {
        statuses.push_back(e.GetStatus());
        return answer;
    }
};

} // namespace

TEST_F(Dispatch, MessagesForUnknownWindowsOrWithoutEventsAreNotHandled)
{
    // No window was created for this handle, so the kernel finds no receiver, although the key
    // message itself would be valid.
    MSG m = Message(Handle(0x999), WM_KEYDOWN, 65);
    EXPECT_FALSE(kernel.SendSystemEvent(&m));
    EXPECT_FALSE(Send(WM_NULL)); // the generator makes no event
    // This kernel does have the window but was built without a generator, so the refusal comes
    // from the missing event and not from an unknown handle.
    TestKernel noGenerator(false);
    noGenerator.CreateIBWindow(hwnd);
    m = Message(hwnd, WM_KEYDOWN, 65);
    EXPECT_FALSE(noGenerator.SendSystemEvent(&m));
}

TEST_F(Dispatch, KeysGoToTheKeyCaptureOnly)
{
    // With no key capture set there is no fallback receiver: the same message is refused here and
    // accepted once a capture is in place.
    EXPECT_FALSE(Send(WM_KEYDOWN, 65));
    CountingHandler keys;
    kernel.SetKeyCapture(&keys);
    EXPECT_TRUE(Send(WM_KEYDOWN, 65));
    EXPECT_EQ(keys.statuses, std::vector<int>{1});
    kernel.ResetKeyCapture();
    EXPECT_EQ(kernel.RefKeyCapture(), nullptr);
}

TEST_F(Dispatch, RepaintsAreCoalescedUntilThePaint)
{
    // The second window makes the count telling: two Redraw calls over two windows must give 2
    // requests, not 4.
    kernel.CreateIBWindow(Handle(0x200));
    kaxSimpleSceneBox scene(&kernel);
    window->SetScene(&scene);
    kernel.Redraw();
    kernel.Redraw();
    EXPECT_EQ(host.record.invalidated.size(), 2u); // each window once
    EXPECT_TRUE(kernel.IsRedrawPending());
    // The paint is carried out, as the checks below show, yet the answer is false. The first
    // message parameter is what the window is given to draw with.
    EXPECT_FALSE(Send(WM_PAINT, 0x77));
    EXPECT_FALSE(kernel.IsRedrawPending());
    // The cast relies on the test kernel making its windows as CountedWindow.
    auto *counted = static_cast<CountedWindow *>(window);
    ASSERT_EQ(counted->drawnWith.size(), 1u);
    EXPECT_EQ(counted->drawnWith[0], reinterpret_cast<void *>(0x77));
    EXPECT_EQ(counted->swaps, 1);
    EXPECT_EQ(counted->attached, nullptr); // detached again after the swap
    // The paint cleared the pending mark, so this call asks both windows again: 2 earlier requests
    // plus 2 make 4.
    kernel.Redraw();
    EXPECT_EQ(host.record.invalidated.size(), 4u);
    // The scene is a local object that ends before the fixture's window does, so the window has to
    // let go of it first.
    window->SetScene(nullptr);
}

TEST_F(Dispatch, SmoothAnimationLeavesRepaintsToTheTimer)
{
    kernel.SetSmoothAnimeMode(true);
    // Switching the mode on starts timer 1 at the host, the same number that the timer manager
    // keeps it under.
    ASSERT_EQ(host.record.timersSet, std::vector<unsigned>{1});
    EXPECT_TRUE(kernel.RefTimerManager().RefTimer(1)->IsRunning());
    // In this mode Redraw only leaves the repaint pending. The tick sent below turns it into one
    // request for the single window.
    kernel.Redraw();
    EXPECT_TRUE(host.record.invalidated.empty());
    // A tick with a repaint pending asks the windows for the paint.
    EXPECT_TRUE(Send(WM_TIMER, 1));
    EXPECT_EQ(host.record.invalidated.size(), 1u);
    kernel.SetSmoothAnimeMode(false);
    EXPECT_EQ(host.record.timersKilled, std::vector<unsigned>{1});
}

TEST_F(Dispatch, TimerTicksReachTheirTimerWithItsUserValue)
{
    CountingHandler handler;
    struct IdHandler : kaxHandler {
        unsigned seen = 0;

    protected:
        bool onDispatch(kaxEvent const &e) override
        {
            // What the event carries as its timer ID on arrival is the value given to Start, not
            // the number under which the timer is registered: the test sends id 2 and sees 42.
            seen = static_cast<kaxTimerEvent const &>(e).GetTimerID();
            return true;
        }
    } idHandler;
    kaxTimer timer(&kernel, &idHandler, 50);
    unsigned const id = timer.GetTimerID();
    // Entry 0 is empty and 1 belongs to the smooth animation, so the first timer a test makes gets
    // 2.
    EXPECT_EQ(id, 2u);
    EXPECT_TRUE(timer.Start(42));
    // A refused second Start leaves the first user value in place; the tick below still delivers
    // 42, not 43.
    EXPECT_FALSE(timer.Start(43)); // running already
    EXPECT_TRUE(Send(WM_TIMER, id));
    EXPECT_EQ(idHandler.seen, 42u);
    EXPECT_TRUE(Send(WM_TIMER, 99)); // no such timer: handled, nothing called
    // Asked directly, the timer manager returns false for an entry beyond its list, whereas the
    // kernel reports the same stray tick as handled.
    kaxTimerEvent beyond(99, window, 0, nullptr, nullptr);
    EXPECT_FALSE(kernel.RefTimerManager().Dispatch(beyond));
    kaxTimerEvent gone(0, window, 0, nullptr, nullptr);
    EXPECT_TRUE(kernel.RefTimerManager().Dispatch(gone)); // the empty first entry
    // A zero as the third argument makes Start fail, though the kernel has a window and the
    // handler is valid.
    kaxTimer zero(&kernel, &handler, 0);
    EXPECT_FALSE(zero.Start(0));
}

TEST_F(Dispatch, TimerWithoutWindowDoesNotStart)
{
    // A separate kernel is needed because the fixture's own already has a window from SetUp.
    TestKernel k;
    CountingHandler handler;
    kaxTimer timer(&k, &handler, 10);
    EXPECT_FALSE(timer.Start(0));
    // Stopping a timer that never started counts as success, so callers need not track whether
    // Start worked.
    EXPECT_TRUE(timer.Stop());
}

TEST_F(Dispatch, BoxMessagesReachTheBoxAndThrowsAreCaught)
{
    LogBox *box = NewBox("b");
    // The message carries the addresses of the box and of this local object. Both must stay alive
    // until Send returns, by which time the box has recorded the contents.
    kaxBoxMessageInfo info(7, Handle(0x5));
    EXPECT_TRUE(Send(0x8000, reinterpret_cast<WPARAM>(box), reinterpret_cast<LPARAM>(&info)));
    ASSERT_EQ(box->messages.size(), 1u);
    EXPECT_EQ(box->messages[0].first, 7u);
    EXPECT_EQ(box->messages[0].second, Handle(0x5));
    box->throwOnMessage = true;
    // The exception must not leave SendSystemEvent. It is turned into a false answer, and the box
    // stays usable enough to be destroyed normally.
    EXPECT_FALSE(Send(0x8000, reinterpret_cast<WPARAM>(box), reinterpret_cast<LPARAM>(&info)));
    box->Destroy();
}

TEST_F(Dispatch, MessageMapHandsSystemEventsToRegisteredBoxes)
{
    LogBox *a = NewBox("a");
    LogBox *b = NewBox("b");
    // One message has two receivers and one receiver has two messages, so that the removals below
    // can be told apart by message and by box.
    EXPECT_TRUE(kernel.AddToMessageMap(WM_SIZE, a));
    EXPECT_TRUE(kernel.AddToMessageMap(WM_SIZE, b));
    EXPECT_TRUE(kernel.AddToMessageMap(WM_MOVE, a));
    // The host still processes the message itself.
    EXPECT_FALSE(Send(WM_SIZE));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(Send(WM_CLOSE)); // nobody asked for it
    EXPECT_EQ(log.size(), 2u);

    // The pair of message and box must match: removing it a second time fails, and so does a
    // message that has no entry at all.
    EXPECT_TRUE(kernel.RemoveFromMessageMap(WM_SIZE, b));
    EXPECT_FALSE(kernel.RemoveFromMessageMap(WM_SIZE, b));
    EXPECT_FALSE(kernel.RemoveFromMessageMap(WM_CLOSE, b));
    // GoodBy drops the box everywhere and removes entries that become empty.
    a->Destroy();
    // After b was taken out, a was the only receiver of both WM_SIZE and WM_MOVE. Its end
    // therefore empties both entries and the map has none left.
    EXPECT_EQ(kernel.RefMessageMap().GetLength(), 0u);
    // Cleared so that the next check sees only what the following message causes.
    log.clear();
    EXPECT_FALSE(Send(WM_SIZE));
    EXPECT_TRUE(log.empty());
    b->Destroy();
}

TEST_F(Dispatch, GoodByClearsFocusStoredBoxAndSelection)
{
    LogBox *box = NewBox("b");
    // The box is placed in every role the kernel keeps a pointer for, captures included. A role
    // missed by the cleanup would leave a dangling pointer behind.
    kernel.SetMouseCapture(box->RefHandler());
    kernel.SetKeyCapture(box->RefHandler());
    kernel.SetFocus(box);
    kernel.SetStoredBox(box);
    kernel.RefSelectManager().Select(kaxPickElement(box));
    // The same box is selected as a whole and by one face, so the cleanup has to remove each entry
    // of the box and not stop at the first match.
    kernel.RefSelectManager().Select(kaxPickElement(box, 2));
    box->Destroy();
    EXPECT_EQ(kernel.RefFocus(), nullptr);
    EXPECT_EQ(kernel.RefStoredBox(), nullptr);
    EXPECT_EQ(kernel.RefSelectManager().RefSelectElement().GetLength(), 0u);
    // Captures held by the box's handler do not outlive it.
    EXPECT_EQ(kernel.RefMouseCapture(), nullptr);
    EXPECT_EQ(kernel.RefKeyCapture(), nullptr);
}

TEST_F(Dispatch, LeftDragOnTheFocusBoxGoesToItsHandlerFromPressToRelease)
{
    LogBox *box = NewBox("b");
    kernel.SetValidHit(false); // nothing can be picked here: keep the focus as set
    kernel.SetFocus(box);
    // Drops whatever creating the box and giving it the focus may have logged, so the final
    // comparison holds mouse entries only.
    log.clear();
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x40)); // a plain move before the press: not delivered
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x82A));
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x84A));
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x8A));
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x40)); // after the release: not delivered
    std::vector<std::string> const expected = {"b:mouse" + std::to_string(0x82A), "b:mouse" + std::to_string(0x84A),
                                               "b:mouse" + std::to_string(0x8A)};
    // Five messages are sent and all count as handled, but only the three from press to release
    // reach the box, in their original order.
    EXPECT_EQ(log, expected);
    // The host's mouse is taken once at the press and given back once at the release; the move
    // between them must not take it again.
    EXPECT_EQ(host.record.captures, 1);
    EXPECT_EQ(host.record.releases, 1);
    kernel.SetFocus(nullptr);
    box->Destroy();
}

TEST_F(Dispatch, WithoutFocusTheLeftButtonChoosesAModeHandler)
{
    // The scene handler is bound to the kernel; replace the route through the mouse capture to
    // see which events are taken first.
    CountingHandler capture;
    // The capture refuses the event, yet it is asked first and Send still answers true.
    capture.answer = false;
    kernel.SetMouseCapture(&capture);
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x82A));
    EXPECT_EQ(capture.statuses.size(), 1u);
    // Changing the mode ends a running capture: the kernel forgets the handler and the host is
    // told once to release the mouse.
    kernel.SetMouseMode(KAX_MOUSE_NONE);
    EXPECT_EQ(kernel.RefMouseCapture(), nullptr);
    EXPECT_EQ(host.record.releases, 1);
    // Choosing a box mode leaves no scene handler set, while choosing a scene mode below installs
    // one.
    kernel.SetEventHandler(KAX_MOUSE_BOX_ROTATE);
    EXPECT_EQ(kernel.RefSceneHandler(), nullptr);
    kernel.SetEventHandler(KAX_MOUSE_SCENE_ZOOM);
    EXPECT_NE(kernel.RefSceneHandler(), nullptr);
}

TEST_F(Dispatch, RightButtonWithLeftHeldIsIgnoredWhileABoxHasTheFocus)
{
    LogBox *box = NewBox("b");
    kernel.SetValidHit(false);
    kernel.SetFocus(box);
    CountingHandler capture;
    kernel.SetMouseCapture(&capture);
    // The same message is sent twice, and only the button state that the host reports differs. It
    // is swallowed while the left button is down and reaches the capture once that is up.
    host.record.leftDown = true;
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x29));
    EXPECT_TRUE(capture.statuses.empty());
    host.record.leftDown = false;
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x29));
    EXPECT_EQ(capture.statuses.size(), 1u);
    kernel.SetFocus(nullptr);
    box->Destroy();
}

namespace {
struct PopupLog {
    // The counter is shared by both callbacks and lives as long as the program, so a test has to
    // reset it before counting.
    static int &Calls()
    {
        static int n = 0;
        return n;
    }
    // Clearing the flag keeps the box with the focus from adding its own entries.
    static void Stop(kaxPopupMenu &, int, int, bool &proceed)
    {
        ++Calls();
        proceed = false;
    }
    // Leaves the flag untouched, so the box is asked after the application has added its entry.
    static void Go(kaxPopupMenu &menu, int, int, bool &)
    {
        ++Calls();
        menu.Append(kaxPopupMenuElement(StrPtr("entry"), 1, nullptr));
    }
};
struct CountingHandlerForMenus : kaxHandler {
    std::vector<unsigned long> ids;

protected:
    bool onDispatch(kaxEvent const &e) override
    {
        // The cast holds only while this handler is attached to menu entries and to nothing else
        // that dispatches events.
        ids.push_back(static_cast<kaxPopupMenuEvent const &>(e).GetMenuID());
        return true;
    }
};
} // namespace

TEST_F(Dispatch, PopupMenusOpenOnAPlainRightRelease)
{
    LogBox *box = NewBox("b");
    kernel.SetValidHit(false);
    kernel.SetFocus(box);
    PopupLog::Calls() = 0;
    kernel.SetAppPopupFunc(&PopupLog::Go);
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x81 | 0x100)); // with Control: no menu
    EXPECT_EQ(PopupLog::Calls(), 0);
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x89));
    EXPECT_EQ(PopupLog::Calls(), 1);
    // One release asks both sources once: first the application's function, which lets the menu go
    // on, then the box with the focus.
    EXPECT_EQ(box->popups, 1);

    kernel.SetAppPopupFunc(&PopupLog::Stop);
    // The menu is built directly here, without a mouse message. Stop adds nothing and refuses, so
    // the menu stays empty, and the call raises the counter to 2.
    kaxPopupMenu menu = kernel.CreatePopupMenu(window, 1, 2);
    EXPECT_EQ(menu.GetPopupMenuSize(), 0u);
    EXPECT_EQ(box->popups, 1); // the host kept the box out

    kernel.SetValidPopupMenu(false);
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0x81));
    // Still 2, one from Go and one from Stop: with popup menus switched off, the release is
    // handled without building a menu.
    EXPECT_EQ(PopupLog::Calls(), 2);
    kernel.SetFocus(nullptr);
    box->Destroy();
}

TEST_F(Dispatch, RemoveElementsDestroysPickedBoxesAndTheirSelection)
{
    // The box count covers the whole program, so the result is compared with the count at the
    // start and not with a fixed number.
    unsigned const before = kaxSimpleBox::GetCount();
    LogBox *a = NewBox("a");
    LogBox *b = NewBox("b");
    LogBox *child = NewBox("c");
    // From here on child goes when a is destroyed. The list below names it as well, which must not
    // destroy it a second time.
    ASSERT_TRUE(child->Compose(a));
    kaxSelectManager &sel = kernel.RefSelectManager();
    sel.Select(kaxPickElement(a));
    sel.Select(kaxPickElement(a, 1));
    sel.Select(kaxPickElement(b, 0, 2));
    katChainedList<kaxPickElement> picked;
    picked.Append(kaxPickElement(a, 1)); // a face of a box that goes as a whole
    picked.Append(kaxPickElement(a));
    picked.Append(kaxPickElement(child)); // inside a's subtree
    picked.Append(kaxPickElement(b, 0, 2)); // a point: stays
    picked.Append(kaxPickElement());
    kernel.RemoveElements(picked);
    // Three boxes were made; a and its child are gone and b is left, hence one more than before.
    EXPECT_EQ(kaxSimpleBox::GetCount(), before + 1);
    ASSERT_EQ(sel.RefSelectElement().GetLength(), 1u);
    EXPECT_EQ(sel.RefSelectElement().At(0).RefBox(), b);
    b->Destroy();
}

TEST_F(Dispatch, RemoveElementsDeletesPickedFacesAndTheSelectionFollows)
{
    LogBox *a = NewBox("a");
    LogBox *b = NewBox("b");
    LogBox *c = NewBox("c");
    LogBox *inner = NewBox("i");
    ASSERT_TRUE(inner->Compose(c));
    // Gives a box a shape of n triangles. Each triangle uses its own index as its vertex numbers,
    // so a face can still be recognised after others have been removed and its position has
    // changed.
    auto with_faces = [](kaxSimpleBox *box, unsigned n) {
        // Must come before SetShape, since there is no view to hold the shape until the box is
        // initialised.
        box->Initialize(); // makes the view
        auto *shape = new kaxShape();
        for (unsigned i = 0; i < n; ++i)
            shape->DrawObjects().Append(new kaxTriangle(i, i, i));
        box->RefView()->SetShape(shape);
        return shape;
    };
    kaxShape *shape = with_faces(a, 6);
    with_faces(inner, 3);
    kaxSelectManager &sel = kernel.RefSelectManager();
    // The entries cover what can happen to a selection on a: a face whose index moves, a point on
    // such a face, and a face that is itself deleted. The entry for b must come through unchanged.
    sel.Select(kaxPickElement(a, 5));
    sel.Select(kaxPickElement(a, 3, 7)); // a point on face 3
    sel.Select(kaxPickElement(a, 1));
    sel.Select(kaxPickElement(b));
    katChainedList<kaxPickElement> picked;
    // The picks are deliberately unsorted and contain a repeat. Removing them one by one as listed
    // would shift the later indices and take the wrong faces.
    picked.Append(kaxPickElement(a, 4));
    picked.Append(kaxPickElement(a, 1));
    picked.Append(kaxPickElement(a, 4)); // twice: removed once
    picked.Append(kaxPickElement(a, 9)); // no such face: nothing moves for it
    picked.Append(kaxPickElement(b, 0)); // a box without a shape
    picked.Append(kaxPickElement(inner, 0)); // goes with c, destroyed as a whole
    picked.Append(kaxPickElement(c));
    kernel.RemoveElements(picked);
    // Six faces less 1 and 4 leave four. The repeated 4 and the absent 9 must not lower the count
    // further.
    ASSERT_EQ(shape->DrawObjects().GetLength(), 4u);
    unsigned const left[4] = {0, 2, 3, 5};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(shape->DrawObjects()[i]->GetVertexIDAt(0), left[i]);
    // Old face 5 is now face 3, the point's face 3 now face 2; face 1 has left the selection.
    ASSERT_EQ(sel.RefSelectElement().GetLength(), 3u);
    EXPECT_TRUE(sel.RefSelectElement().At(0).SameFields(kaxPickElement(a, 3)));
    EXPECT_TRUE(sel.RefSelectElement().At(1).SameFields(kaxPickElement(a, 2, 7)));
    EXPECT_TRUE(sel.RefSelectElement().At(2).SameFields(kaxPickElement(b)));
    // Only a and b are left to destroy; c was picked as a whole and took inner with it.
    a->Destroy();
    b->Destroy();
}

TEST_F(Dispatch, AWindowForgetsItsSceneWhenTheSceneBoxGoes)
{
    // Made with new because the test ends it through Destroy, while the window still refers to it.
    auto *scene = new kaxSimpleSceneBox(&kernel);
    EXPECT_EQ(window->SetScene(scene), nullptr);
    EXPECT_EQ(window->RefScene(), scene);
    LogBox *focusless = NewBox("x");
    kernel.SetFocus(nullptr);
    // Without a focus box, a popup asks the clicked window's scene.
    kaxPopupMenu menu = kernel.CreatePopupMenu(window, 0, 0);
    EXPECT_EQ(menu.GetPopupMenuSize(), 0u);
    scene->Destroy();
    // The window was never told to change its scene, so the pointer must have been cleared as part
    // of destroying the box.
    EXPECT_EQ(window->RefScene(), nullptr);
    focusless->Destroy();
}

TEST(PopupMenu, EntriesCopiesAndLookUps)
{
    CountingHandlerForMenus handler;
    // Both menus are built without a window. Entries, copies and searches work all the same; only
    // opening the menu needs one.
    kaxPopupMenu sub(nullptr);
    sub.Append(StrPtr("inner"), 7, &handler);
    kaxPopupMenu menu(nullptr);
    // Append returns the position of the new entry. Positions count from 0 and are separate from
    // the IDs: the entry with ID 1 sits at 0, the one with ID 2 at 1.
    EXPECT_EQ(menu.Append(StrPtr("A"), 1, &handler), 0u);
    EXPECT_EQ(menu.Append(StrPtr("B"), 2, &handler, &sub), 1u);
    EXPECT_EQ(menu.Append(kaxPopupMenuElement(StrPtr(""), 3, nullptr)), 2u); // a separator
    menu.Invalidate(0);
    EXPECT_FALSE(menu.SearchElement(0)->RefAvailable());
    // Disable and Invalidate are separate marks: Disable clears the enabled state, Invalidate the
    // available one. Both take a position.
    EXPECT_TRUE(menu.Disable(1));
    EXPECT_FALSE(menu.SearchElement(1)->RefEnable());
    EXPECT_TRUE(menu.Check(1));
    EXPECT_FALSE(menu.Check(9));
    EXPECT_EQ(menu.SearchHandle(1), &handler);
    EXPECT_EQ(menu.SearchHandle(9), nullptr);
    // Turns a position into an ID: position 1 holds ID 2. An unknown position gives 0, so an entry
    // with ID 0 could not be told from a miss.
    EXPECT_EQ(menu.SearchHandleID(1), 2u);
    EXPECT_EQ(menu.SearchHandleID(9), 0u);

    // Entries keep copies of their submenus; every copy has its own menu, found by its handle.
    kaxPopupMenu *inner = menu.SearchElement(1)->RefSubMenu();
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, &sub);
    EXPECT_NE(inner->RefPopupMenu(), sub.RefPopupMenu());
    // The search goes down into submenus as well as checking the menu itself, and it returns the
    // stored copy, not the object that was passed to Append.
    EXPECT_EQ(menu.SearchMenu(inner->RefPopupMenu()), inner);
    EXPECT_EQ(menu.SearchMenu(menu.RefPopupMenu()), &menu);
    // The caller owns the menu that Copy returns, so it is put under a smart pointer at once.
    std::unique_ptr<kaxPopupMenu> copy(menu.Copy());
    EXPECT_EQ(copy->GetPopupMenuSize(), 3u);
    EXPECT_NE(copy->SearchElement(1)->RefSubMenu(), inner);
    // The copy is deep: its submenu is a third object, with the inner entry and its ID 7 carried
    // along.
    EXPECT_EQ(copy->SearchElement(1)->RefSubMenu()->SearchHandleID(0), 7u);
    // Read before the copy is deleted. Afterwards the handle serves only as a value to search for
    // and is not used as a menu.
    void *gone = copy->SearchElement(1)->RefSubMenu()->RefPopupMenu();
    copy.reset();
    EXPECT_EQ(menu.SearchMenu(gone), nullptr);

    // Nothing pops without a window or at a negative point.
    EXPECT_FALSE(menu.Popup(1, 1));
    menu.Clear();
    EXPECT_EQ(menu.GetPopupMenuSize(), 0u);
}

namespace {
// Destroys the boxes it is given, all at once, when it is told that the first box goes.
struct DestroysOthers : LogBox {
    using LogBox::LogBox;
    // Filled by the test after construction. An empty list makes the object behave like a plain
    // LogBox.
    std::vector<kaxSimpleBox *> others;
    void OperationNotify(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *p) override
    {
        LogBox::OperationNotify(op, box, target, p);
        // Only a destroy notice starts the chain. Notices that arrive from the nested Destroy
        // calls find the list empty and stop here.
        if (op != KAX_OP_DESTROY || others.empty())
            return;
        // The list is moved out before anything is destroyed, because each Destroy below can call
        // this method again while the loop is still running.
        std::vector<kaxSimpleBox *> const now = std::move(others);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly; the check
        // above depends on that.
        others.clear();
        // The box the notice is about is already on its way out and is skipped, or it would be
        // destroyed twice.
        for (kaxSimpleBox *other : now)
            if (other != box)
                other->Destroy();
    }
};
} // namespace

TEST_F(Dispatch, RemoveElementsPassesOverPickedBoxesThatAReceiverDestroyedMeanwhile)
{
    unsigned const before = kaxSimpleBox::GetCount();
    LogBox *a = NewBox("a");
    LogBox *b = NewBox("b");
    LogBox *c = NewBox("c");
    // The box needs a view with a real face, so that the pick on face 0 would have something to
    // delete if the box were still there.
    c->Initialize();
    auto *shape = new kaxShape();
    shape->DrawObjects().Append(new kaxTriangle(0, 0, 0));
    c->RefView()->SetShape(shape);
    auto *receiver = new DestroysOthers(&kernel, &log, "receiver");
    // Registers the receiver with the kernel so that it is told of operations on boxes other than
    // itself.
    kernel.RegistUseOPBox(receiver);
    // Whichever picked box goes first, the receiver destroys the other and the box of the face.
    receiver->others = {a, b, c};
    katChainedList<kaxPickElement> picked;
    picked.Append(kaxPickElement(a));
    picked.Append(kaxPickElement(b));
    picked.Append(kaxPickElement(c, 0));
    // Suppose a goes first: the receiver then destroys b and c while the call still has picks
    // naming them. Those picks must be recognised as gone before their boxes are touched.
    kernel.RemoveElements(picked);
    // Of the four boxes made here only the receiver remains. It was not picked and is destroyed
    // last, by the test itself.
    EXPECT_EQ(kaxSimpleBox::GetCount(), before + 1);
    EXPECT_EQ(kernel.RefSelectManager().RefSelectElement().GetLength(), 0u);
    receiver->Destroy();
}
