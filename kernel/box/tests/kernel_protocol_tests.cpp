// Events, handlers, the operation protocol and its parameter records.
#include <gtest/gtest.h>

#include "kaxFont.h"
#include "kaxNumber.h"
#include "kernel_test_support.h"

using namespace kt;

namespace {

//        root
//        /  |
//       a   b
//       |
//      leaf
class Protocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new LogBox(&kernel, &log, "root");
        a = new LogBox(&kernel, &log, "a");
        b = new LogBox(&kernel, &log, "b");
        leaf = new LogBox(&kernel, &log, "leaf");
        ASSERT_TRUE(a->Compose(root));
        ASSERT_TRUE(b->Compose(root));
        ASSERT_TRUE(leaf->Compose(a));
        kernel.SetRoot(root);
        log.clear();
    }
    // The log outlives the kernel, whose root logs on its way out.
    std::vector<std::string> log;
    TestKernel kernel;
    LogBox *root = nullptr, *a = nullptr, *b = nullptr, *leaf = nullptr;
};

// A host view whose member function answers box events.
struct View {
    std::vector<std::string> *log = nullptr;
    bool answer = true;
    bool OnBoxEvent(kaxEvent const &e)
    {
        auto const &be = static_cast<kaxBoxEvent const &>(e);
        log->push_back(std::string("hook:") + (be.IsPreHook() ? "pre" : "post") +
                       std::to_string(be.GetOperationType()));
        return answer;
    }
};

std::vector<std::string> g_appLog;
void AppOperation(KAX_OP_TYPE op, kaxSimpleBox *, kaxSimpleBox *, kaxOPParam *)
{
    g_appLog.push_back("app:" + std::to_string(op));
}

} // namespace

TEST_F(Protocol, PreAsksAncestorsThenTheBoxAndItsDescendantsThenTheHook)
{
    View view{&log};
    kaxGenericHandler hook(&view, &View::OnBoxEvent);
    kernel.SetOpHookHandler(&hook);
    EXPECT_TRUE(kernel.PreOperation(KAX_OP_CONNECT, a, root, nullptr));
    std::vector<std::string> const expected = {"root:preChild2", "a:preParent2", "leaf:preParent2", "hook:pre2"};
    EXPECT_EQ(log, expected);
    log.clear();
    kernel.PostOperation(KAX_OP_CONNECT, a, root, nullptr);
    std::vector<std::string> const post = {"root:postChild2", "a:postParent2", "leaf:postParent2", "hook:post2"};
    EXPECT_EQ(log, post);
    kernel.SetOpHookHandler(nullptr);
}

TEST_F(Protocol, ARootIsAskedThroughItselfAndItsDescendantsOnly)
{
    EXPECT_TRUE(kernel.PreOperation(KAX_OP_MATRIX, root, nullptr, nullptr));
    std::vector<std::string> const expected = {"root:preParent14", "a:preParent14", "leaf:preParent14",
                                               "b:preParent14"};
    EXPECT_EQ(log, expected);
}

TEST_F(Protocol, VetoesStopTheQuestionAndTheOperation)
{
    leaf->vetoParent = true;
    EXPECT_FALSE(kernel.PreOperation(KAX_OP_MATRIX, root, nullptr, nullptr));
    // b is never asked once the leaf refused.
    EXPECT_EQ(log.back(), "leaf:preParent14");

    log.clear();
    root->vetoChild = true;
    EXPECT_FALSE(kernel.PreOperation(KAX_OP_DECOMPOSE, leaf, a, nullptr));
    std::vector<std::string> const expected = {"a:preChild1", "root:preChild1"};
    EXPECT_EQ(log, expected);

    // A refused compose changes nothing and announces nothing.
    log.clear();
    auto *loose = new LogBox(&kernel, &log, "loose");
    loose->vetoParent = true;
    EXPECT_FALSE(loose->Compose(b));
    EXPECT_EQ(loose->RefParent(), nullptr);
    for (auto const &line : log)
        EXPECT_EQ(line.find("self"), std::string::npos) << line;
    loose->Destroy();
}

TEST_F(Protocol, TheHostHookVetoesAfterEveryBoxAgreed)
{
    View view{&log, false};
    kaxGenericHandler hook(&view, &View::OnBoxEvent);
    kernel.SetOpHookHandler(&hook);
    EXPECT_FALSE(kernel.PreOperation(KAX_OP_COMPOSE, b, a, nullptr));
    EXPECT_EQ(log.back(), "hook:pre0");
    EXPECT_FALSE(b->Compose(a));
    EXPECT_EQ(b->RefParent(), root);
    kernel.SetOpHookHandler(nullptr);
}

TEST_F(Protocol, NotificationGoesToTheBoxThenOperationBoxesThenTheHost)
{
    g_appLog.clear();
    kernel.SetAppOperatonNotifyFunc(&AppOperation);
    EXPECT_TRUE(kernel.RegistUseOPBox(b));
    EXPECT_TRUE(kernel.RegistUseOPBox(a));
    EXPECT_TRUE(kernel.RegistUseOPBox(b)); // once only
    EXPECT_FALSE(kernel.RegistUseOPBox(nullptr));
    kernel.OperationNotification(KAX_OP_VISIBLE, leaf, leaf, nullptr);
    std::vector<std::string> const expected = {"leaf:self32", "b:notify32", "a:notify32"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(g_appLog, std::vector<std::string>{"app:32"});

    log.clear();
    kernel.OperationNotification(KAX_OP_VISIBLE, nullptr, leaf, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(kernel.UnregistUseOPBox(b));
    EXPECT_TRUE(kernel.UnregistUseOPBox(b)); // not registered: still true
    EXPECT_FALSE(kernel.UnregistUseOPBox(nullptr));
    EXPECT_EQ(kernel.RefOperationBoxes().GetLength(), 1u);
    kernel.SetAppOperatonNotifyFunc(nullptr);
}

TEST_F(Protocol, ComposeRunsPrePostAndNotificationInOrder)
{
    auto *box = new LogBox(&kernel, &log, "new");
    ASSERT_TRUE(box->Compose(b));
    // Before, the box has no parent yet; after, its new ancestors hear of it first.
    std::vector<std::string> const expected = {"new:preParent0", "b:postChild0", "root:postChild0",
                                               "new:postParent0", "new:self0"};
    EXPECT_EQ(log, expected);
}

TEST_F(Protocol, DestroyAnnouncesChildrenFirstWithTheDestroyedBoxAsTarget)
{
    struct Rec {
        static std::vector<std::pair<kaxSimpleBox *, kaxSimpleBox *>> &Seen()
        {
            static std::vector<std::pair<kaxSimpleBox *, kaxSimpleBox *>> s;
            return s;
        }
        static void App(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *)
        {
            if (op == KAX_OP_DESTROY)
                Seen().emplace_back(box, target);
        }
    };
    Rec::Seen().clear();
    auto *extra = new LogBox(&kernel, &log, "extra");
    ASSERT_TRUE(extra->Compose(a));
    kernel.SetAppOperatonNotifyFunc(&Rec::App);
    a->Destroy();
    ASSERT_EQ(Rec::Seen().size(), 3u);
    EXPECT_EQ(Rec::Seen()[2].first, a);
    for (auto const &s : Rec::Seen())
        EXPECT_EQ(s.second, a);
    kernel.SetAppOperatonNotifyFunc(nullptr);
}

TEST(Handlers, UnboundHandlersAnswerFalse)
{
    TestKernel kernel;
    kaxKernelHandler handler(&kernel, nullptr);
    kaxKeyEvent key(1, 65, 0, nullptr, 0, nullptr, nullptr);
    EXPECT_FALSE(handler.Dispatch(key));
    kaxKernelHandler noKernel(nullptr, nullptr);
    EXPECT_FALSE(noKernel.Dispatch(key));
    kaxGenericHandler noView(static_cast<View *>(nullptr), &View::OnBoxEvent);
    EXPECT_FALSE(noView.Dispatch(key));
    kaxBoxHandler noBox(nullptr);
    EXPECT_FALSE(noBox.Dispatch(key));
    kaxHandler base;
    EXPECT_TRUE(base.Dispatch(key));
    kaxKernelMouseEventHandler mouse(&kernel);
    EXPECT_FALSE(mouse.Dispatch(key));
}

TEST(Handlers, BoxHandlerRoutesByEventType)
{
    TestKernel kernel;
    std::vector<std::string> log;
    auto *box = new LogBox(&kernel, &log, "b");
    kaxHandler *h = box->RefHandler();
    ASSERT_NE(h, nullptr);
    MSG msg = Message(nullptr, WM_SIZE);
    EXPECT_FALSE(h->Dispatch(kaxKeyEvent(1, 65, 0, nullptr, 0, nullptr, nullptr)));
    EXPECT_FALSE(h->Dispatch(kaxMouseEvent(0x40, 1, 2, kadPosition(), kadVector3(), nullptr, 0, nullptr, nullptr)));
    EXPECT_FALSE(h->Dispatch(kaxSystemEvent(&msg, nullptr, nullptr, nullptr)));
    EXPECT_FALSE(h->Dispatch(kaxTimerEvent(1, nullptr, 0, nullptr, nullptr)));
    std::vector<std::string> const expected = {"b:key", "b:mouse64", "b:system5"};
    EXPECT_EQ(log, expected);
    box->Destroy();
}

TEST(Events, TypeWordsAndStatus)
{
    kaxKeyEvent down(1, 65, 0, nullptr, 5, nullptr, nullptr);
    EXPECT_EQ(down.GetType(), 0x40000);
    EXPECT_EQ(down.GetStatus(), 1);
    EXPECT_EQ(down.Time(), 5);
    EXPECT_EQ(down.GetCode(), 65);
    kaxMouseEvent press(0x82A, -3, 4, kadPosition(), kadVector3(), nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(press.GetType(), 0x20000);
    EXPECT_EQ(press.GetStatus(), 0x82A);
    EXPECT_EQ(press.X(), -3);
    struct Case {
        kaxEvent const &event;
        int type;
    };
    kaxRedrawEvent redraw(nullptr, nullptr, 0, nullptr, nullptr);
    kaxTimerEvent timer(3, nullptr, 0, nullptr, nullptr);
    kaxPopupMenuEvent popup(nullptr, 0, 9, nullptr, nullptr);
    kaxBoxMessageInfo info(1, nullptr);
    kaxBoxMSGEvent boxMsg(nullptr, &info, nullptr, 0, nullptr, nullptr);
    MSG msg = Message(nullptr, 0x1234);
    kaxSystemEvent system(&msg, nullptr, nullptr, nullptr);
    for (Case const &c : {Case{redraw, 0x10000}, Case{timer, 0x30000}, Case{popup, 0x100000},
                          Case{boxMsg, 0x110000}, Case{system, 0x1000000}}) {
        EXPECT_EQ(c.event.GetType(), c.type);
        EXPECT_EQ(c.event.GetStatus(), 0);
    }
    EXPECT_EQ(system.GetMessageID(), 0x1234u);
    EXPECT_EQ(system.Time(), 0);
    EXPECT_EQ(popup.GetMenuID(), 9ul);
    kaxTimerEvent copy = timer;
    EXPECT_EQ(copy.GetTimerID(), 3u);
}

TEST(Events, BoxEventParameterIsReadPerOperation)
{
    kadMatrix44 m(1.0f);
    StrPtr name("Color");
    kaxNumber value(3);
    kaxBoxEvent matrix(KAX_OP_MATRIX, true, nullptr, nullptr, &m, nullptr, nullptr);
    EXPECT_EQ(matrix.GetType(), 0x50000);
    EXPECT_EQ(matrix.RefMatrix(), &m);
    EXPECT_EQ(matrix.RefSlotName(), nullptr);
    EXPECT_EQ(matrix.RefSlotValue(), nullptr);
    EXPECT_TRUE(matrix.IsPreHook());
    EXPECT_FALSE(matrix.IsPostHook());
    EXPECT_TRUE(matrix.IsChildHook());
    matrix.SetParentHook();
    EXPECT_TRUE(matrix.IsParentHook());
    kaxBoxEvent connect(KAX_OP_DISCONNECT, false, nullptr, nullptr, &name, nullptr, nullptr);
    EXPECT_EQ(connect.RefSlotName(), &name);
    EXPECT_EQ(connect.RefMatrix(), nullptr);
    EXPECT_TRUE(connect.IsPostHook());
    kaxBoxEvent slot(KAX_OP_SLOT_VALUE, false, nullptr, nullptr, &value, nullptr, nullptr);
    EXPECT_EQ(slot.RefSlotValue(), &value);
    // An operation number wider than 16 bits is not cut down to a box event of a smaller one.
    kaxBoxEvent wide(0x20000u | KAX_OP_COPIED, true, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(wide.GetType(), 0x70000);
    EXPECT_EQ(wide.GetOperationType(), static_cast<unsigned>(KAX_OP_COPIED));
}

TEST(OperationRecords, IdentifiersFollowTheTable)
{
    kaxDictionary dict;
    kadColor color;
    kadMatrix44 m(1.0f);
    kaxOPPBox box(nullptr);
    kaxOPPCopyBox copy(nullptr, nullptr);
    kaxOPPBoxSlot boxSlot(nullptr, StrPtr("s"));
    kaxOPPSerial serial(nullptr);
    kaxOPPMatrix matrix(m, m, kadVector3(1, 2, 3), true);
    kaxOPPBool flag(true);
    kaxOPPSlotValue slotValue(StrPtr("s"), nullptr);
    kaxOPPScale scale(1, 2, 3, kadQuaternion());
    kaxOPPShape shape(nullptr);
    kaxOPPString string(StrPtr("old"));
    kaxOPPBoxInfo info(StrPtr("k"), dict);
    kaxOPPIndex index(7);
    kaxOPPFont font(nullptr);
    kaxOPPColor col(color);
    kaxOPPSlotName slotName(StrPtr("s"), StrPtr("n"));
    kaxOPParam const *records[] = {&box,  &copy,   &boxSlot, &serial, &matrix, &flag, &slotValue, nullptr,
                                   &scale, &shape, &string,  &info,   &index,  &font, &col,       &slotName};
    for (unsigned id = 0; id < 16; ++id) {
        if (records[id]) {
            EXPECT_EQ(records[id]->GetID(), id);
        }
    }
    EXPECT_TRUE(matrix.IsSingle());
    EXPECT_EQ(matrix.RefCenter().Y(), 2.0f);
    EXPECT_EQ(index.GetIndex(), 7u);
    EXPECT_EQ(string.RefString(), StrPtr("old"));
    EXPECT_EQ(font.RefFont(), nullptr);
}

TEST(OperationRecords, FontRecordKeepsItsOwnCopy)
{
    auto *source = new kaxFont(StrPtr("Dotum"), 10.0f, false, true);
    kaxOPPFont record(source);
    delete source;
    ASSERT_NE(record.RefFont(), nullptr);
    EXPECT_EQ(record.RefFont()->GetFontName(), StrPtr("Dotum"));
    EXPECT_TRUE(record.RefFont()->GetBold());
}

TEST(OperationRecords, SlotRecordCopiesTheSlot)
{
    TestKernel kernel;
    kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
    kaxNumber n(5);
    ASSERT_TRUE(box->AddSlot(StrPtr("Size"), &n, StrPtr("size"), nullptr, nullptr, false));
    kaxSlot *slot = box->RefSlot(StrPtr("Size"));
    ASSERT_NE(slot, nullptr);
    kaxOPPSlotAll record(*slot);
    EXPECT_EQ(record.RefSlotName(), StrPtr("Size"));
    EXPECT_EQ(record.RefNickName(), StrPtr("size"));
    EXPECT_EQ(record.RefSlotValue(), slot->RefSlotValue());
    EXPECT_FALSE(record.IsDefault());
    box->Destroy();
}

namespace {
// An operation box that, when told, takes itself out of the registry or destroys another box.
struct Leaving : LogBox {
    using LogBox::LogBox;
    kaxSimpleBox *victim = nullptr;
    void OperationNotify(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *p) override
    {
        LogBox::OperationNotify(op, box, target, p);
        if (op != KAX_OP_VISIBLE)
            return;
        if (kaxSimpleBox *v = victim) {
            victim = nullptr;
            v->Destroy();
        } else {
            RefKernel()->UnregistUseOPBox(this);
        }
    }
};
} // namespace

TEST_F(Protocol, AReceiverThatLeavesTheRegistryOrDestroysABoxSkipsNoOtherBox)
{
    // One-shot: the first box leaves while it is told; a and b behind it are told all the same.
    auto *once = new Leaving(&kernel, &log, "once");
    kernel.RegistUseOPBox(once);
    kernel.RegistUseOPBox(a);
    kernel.RegistUseOPBox(b);
    kernel.OperationNotification(KAX_OP_VISIBLE, leaf, leaf, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"leaf:self32", "once:notify32", "a:notify32", "b:notify32"}));
    EXPECT_EQ(kernel.RefOperationBoxes().GetLength(), 2u);

    // A box registered before the receiver is destroyed by it: it leaves the registry (and is told
    // of its own destruction); the boxes after the receiver are each told once.
    kernel.UnregistUseOPBox(a);
    kernel.UnregistUseOPBox(b);
    auto *victim = new LogBox(&kernel, &log, "victim");
    auto *destroyer = new Leaving(&kernel, &log, "destroyer");
    destroyer->victim = victim;
    for (kaxSimpleBox *box : std::initializer_list<kaxSimpleBox *>{victim, destroyer, a, b})
        kernel.RegistUseOPBox(box);
    log.clear();
    kernel.OperationNotification(KAX_OP_VISIBLE, leaf, leaf, nullptr);
    std::vector<std::string> const expected = {"leaf:self32", "victim:notify32", "destroyer:notify32",
                                               "victim:self4", "destroyer:notify4", "a:notify4",
                                               "b:notify4", "a:notify32", "b:notify32"};
    EXPECT_EQ(log, expected);
    once->Destroy();
    destroyer->Destroy();
}

namespace {
// A box that leaves its parent when it is told of an operation on an ancestor.
struct LeavesWhenTold : LogBox {
    using LogBox::LogBox;
    bool leave = false;
    void postParentOperation(kaxBoxEvent const &e) override
    {
        LogBox::postParentOperation(e);
        if (leave) {
            leave = false;
            Decompose(false);
        }
    }
};
} // namespace

TEST_F(Protocol, AChildThatLeavesWhileToldLetsItsSiblingsBeTold)
{
    auto *first = new LeavesWhenTold(&kernel, &log, "first");
    auto *second = new LogBox(&kernel, &log, "second");
    ASSERT_TRUE(first->Compose(b));
    ASSERT_TRUE(second->Compose(b));
    first->leave = true;
    log.clear();
    kernel.PostOperation(KAX_OP_VISIBLE, b, b, nullptr);
    // The first child's own decomposition (operation 1) runs inside; the second child is still told.
    std::vector<std::string> const expected = {"root:postChild32", "b:postParent32", "first:postParent32",
                                               "b:preChild1",      "root:preChild1", "first:preParent1",
                                               "first:postParent1", "first:self1",   "second:postParent32"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(first->RefParent(), nullptr);
    first->Destroy();
}

namespace {
// A registered box that, when told of `when` on `trigger`, destroys `victim` or takes it out of
// its parent, and notes every box it is told of after that.
struct Meddler : LogBox {
    using LogBox::LogBox;
    KAX_OP_TYPE when = KAX_OP_MATRIX;
    kaxSimpleBox *trigger = nullptr;
    kaxSimpleBox *victim = nullptr;
    bool destroy = true;
    bool done = false;
    std::vector<kaxSimpleBox *> toldAfter;
    void OperationNotify(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *p) override
    {
        if (done) {
            toldAfter.push_back(box);
            return;
        }
        LogBox::OperationNotify(op, box, target, p);
        if (op == when && box == trigger) {
            if (destroy)
                victim->Destroy();
            else
                victim->Decompose(false);
            done = true;
        }
    }
};

// A box that shares the model of another, as boxes read with one model ID do.
struct Sharing : LogBox {
    using LogBox::LogBox;
    void Share(kaxSimpleBox *other) { SetModel(other->RefModel()); }
};
} // namespace

// The walks over a box's children and over a model's boxes read the list afresh at each step: a
// receiver that destroys a box told later, or takes it out of the moved subtree, leaves it out
// (the box is neither moved nor told any more); the boxes behind it are still told.
TEST_F(Protocol, AReceiverThatDestroysOrDetachesABoxDuringAWalkLeavesItOut)
{
    enum Road { Move, SetMatrix, AddSlot, RemoveSlot, SetShared };
    struct Case {
        Road road;
        bool destroy;
        KAX_OP_TYPE when;
        bool back = false; // the third box destroys the first, told before it
    } const cases[] = {
        {Move, true, KAX_OP_MATRIX},          {Move, false, KAX_OP_MATRIX},
        {SetMatrix, true, KAX_OP_MATRIX},     {SetMatrix, false, KAX_OP_MATRIX},
        {AddSlot, true, KAX_OP_ADD_SLOT},     {RemoveSlot, true, KAX_OP_REMOVE_SLOT},
        {SetShared, true, KAX_OP_SLOT_VALUE},
        {Move, true, KAX_OP_MATRIX, true},    {SetShared, true, KAX_OP_SLOT_VALUE, true},
    };
    // With more children than a short walk keeps in a plain list, too.
    for (int extra : {0, 20})
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << "road " << c.road << " destroy " << c.destroy << " back " << c.back
                                        << " extra " << extra);
        auto *meddler = new Meddler(&kernel, &log, "meddler");
        kernel.RegistUseOPBox(meddler);
        // Three boxes under one parent; for the slot roads they share one model.
        auto *parent = new LogBox(&kernel, &log, "parent");
        Sharing *boxes[3] = {new Sharing(&kernel, &log, "first"), new Sharing(&kernel, &log, "second"),
                             new Sharing(&kernel, &log, "third")};
        parent->Initialize();
        ASSERT_TRUE(parent->Compose(root));
        kaxNumber one(1), two(2);
        for (Sharing *box : boxes) {
            box->Initialize();
            ASSERT_TRUE(box->Compose(parent));
        }
        std::vector<kaxSimpleBox *> others;
        for (int k = 0; k < extra; ++k) {
            others.push_back(new LogBox(&kernel, &log, "other"));
            others.back()->Initialize();
            ASSERT_TRUE(others.back()->Compose(parent));
        }
        boxes[0]->AddSlot(StrPtr("S"), &one, StrPtr("S"));
        if (c.road >= AddSlot) {
            boxes[1]->Share(boxes[0]);
            boxes[2]->Share(boxes[0]);
            ASSERT_EQ(boxes[0]->RefSharedBoxList().GetLength(), 3u);
        }
        meddler->when = c.when;
        kaxSimpleBox *const victim = c.back ? boxes[0] : boxes[1];
        kaxSimpleBox *const bystander = c.back ? boxes[1] : boxes[2];
        meddler->trigger = c.back ? boxes[2] : boxes[0];
        meddler->victim = victim;
        meddler->destroy = c.destroy;
        kadMatrix44 moved(1.0f);
        moved.SetTranslation(kadVector3(1, 0, 0));
        switch (c.road) {
        case Move: parent->GlobalMove(kadVector3(1, 0, 0)); break;
        case SetMatrix: parent->SetMatrix(moved); break;
        case AddSlot: boxes[0]->AddSlot(StrPtr("T"), &one, StrPtr("T")); break;
        case RemoveSlot: boxes[0]->RemoveSlot(StrPtr("S")); break;
        case SetShared: boxes[0]->Set(StrPtr("S"), &two); break;
        }
        ASSERT_TRUE(meddler->done);
        // Only boxes still in the list are told, each once: the one behind the trigger all the same,
        // none told before it again.
        EXPECT_EQ(std::count(meddler->toldAfter.begin(), meddler->toldAfter.end(), victim), 0);
        EXPECT_EQ(std::count(meddler->toldAfter.begin(), meddler->toldAfter.end(), bystander), c.back ? 0 : 1);
        if (c.road <= SetMatrix)
            for (kaxSimpleBox *other : others)
                EXPECT_EQ(std::count(meddler->toldAfter.begin(), meddler->toldAfter.end(), other), 1);
        if (!c.destroy) {
            // The box taken out stays where it was.
            EXPECT_EQ(victim->GetMatrix()(0, 3), 0.0f);
            EXPECT_EQ(bystander->GetMatrix()(0, 3), 1.0f);
            victim->Destroy();
        }
        kernel.UnregistUseOPBox(meddler);
        parent->Destroy();
        meddler->Destroy();
        log.clear();
    }
}

namespace {
// A box under `parent` with a slot "S"; when `to` is given, that slot is its primary one, linked to
// the slot "S" of `to`.
kaxSimpleBox *SlotBox(kaxCoreKernel &kernel, std::vector<std::string> &log, kaxSimpleBox *parent,
                      kaxSimpleBox *to = nullptr)
{
    auto *box = new LogBox(&kernel, &log, to ? "linked" : "holder");
    kaxNumber one(1);
    box->Initialize();
    EXPECT_TRUE(box->Compose(parent));
    box->AddSlot(StrPtr("S"), &one, StrPtr("S"));
    if (to) {
        box->SetPrimarySlot("S");
        EXPECT_TRUE(box->Connect(to, "S"));
    }
    return box;
}
} // namespace

// Removing a slot lets go the boxes linked to it. A receiver told of one link's end may destroy
// another linked box or link it to another box: the destroyed one is not touched, the new link stays.
TEST_F(Protocol, AReceiverOfALinksEndMayDestroyOrRelinkAnotherLinkedBox)
{
    struct Relinker : LogBox {
        using LogBox::LogBox;
        kaxSimpleBox *victim = nullptr;
        bool destroy = true;
        bool done = false;
        void OperationNotify(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *, kaxOPParam *) override
        {
            if (op != KAX_OP_DISCONNECT || done || box == victim)
                return;
            done = true;
            if (destroy)
                victim->Destroy();
            else
                ASSERT_TRUE(victim->Connect(top, "S"));
        }
        kaxSimpleBox *top = nullptr;
    };
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroy" : "relink");
        auto *receiver = new Relinker(&kernel, &log, "receiver");
        kernel.RegistUseOPBox(receiver);
        kaxSimpleBox *top = SlotBox(kernel, log, root);
        receiver->top = top;
        kaxSimpleBox *parent = SlotBox(kernel, log, top);
        for (int i = 0; i < 3; ++i)
            SlotBox(kernel, log, parent, parent);
        // The first link let go is the last of the list: its receiver meddles with the first.
        auto linked = parent->RefDatalinkChildren("S");
        ASSERT_EQ(linked->GetLength(), 3u);
        kaxSimpleBox *const victim = (*linked)[0];
        receiver->victim = victim;
        receiver->destroy = destroy;
        EXPECT_TRUE(parent->RemoveSlot(StrPtr("S")));
        ASSERT_TRUE(receiver->done);
        EXPECT_EQ(parent->RefChildren().GetLength(), destroy ? 2u : 3u);
        for (unsigned i = 0; i < parent->RefChildren().GetLength(); ++i) {
            kaxSimpleBox *child = parent->RefChildren()[i];
            EXPECT_EQ(child->RefDatalinkParent(), !destroy && child == victim ? top : nullptr);
        }
        if (!destroy) {
            EXPECT_EQ(top->RefDatalinkChildren("S")->GetLength(), 1u);
        }
        kernel.UnregistUseOPBox(receiver);
        top->Destroy();
        receiver->Destroy();
    }
}

// A box taken out of its parent lets go the links of its children that reach above it. A receiver
// told of one child's link ending may destroy a child let go before it: none behind is passed over.
TEST_F(Protocol, ABoxTakenOutLetsGoEveryChildsLinkWhileAReceiverDestroysAChild)
{
    struct Destroyer : LogBox {
        using LogBox::LogBox;
        kaxSimpleBox *trigger = nullptr;
        kaxSimpleBox *victim = nullptr;
        void OperationNotify(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *, kaxOPParam *) override
        {
            if (op == KAX_OP_DISCONNECT && box == trigger && victim) {
                kaxSimpleBox *gone = victim;
                victim = nullptr;
                gone->Destroy();
            }
        }
    };
    auto *receiver = new Destroyer(&kernel, &log, "receiver");
    kernel.RegistUseOPBox(receiver);
    kaxSimpleBox *top = SlotBox(kernel, log, root);
    kaxSimpleBox *middle = SlotBox(kernel, log, top);
    kaxSimpleBox *children[3];
    for (kaxSimpleBox *&child : children)
        child = SlotBox(kernel, log, middle, top);
    receiver->trigger = children[1];
    receiver->victim = children[0];
    EXPECT_TRUE(middle->Decompose(false));
    EXPECT_EQ(receiver->victim, nullptr);
    ASSERT_EQ(middle->RefChildren().GetLength(), 2u);
    EXPECT_EQ(children[1]->RefDatalinkParent(), nullptr);
    EXPECT_EQ(children[2]->RefDatalinkParent(), nullptr);
    EXPECT_EQ(top->RefDatalinkChildren("S")->GetLength(), 0u);
    kernel.UnregistUseOPBox(receiver);
    middle->Destroy();
    receiver->Destroy();
}
