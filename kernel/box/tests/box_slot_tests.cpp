// Models, slots, shared slot objects and data links.
#include "box_fixture.h"

using namespace boxtest;

namespace {

// A model with a colour slot "Color" and a number slot "Size", whose actions write into a log.
class ActionModel : public kaxSimpleModel {
public:
    // One log serves every ActionModel, so the entries of two linked models land in a single
    // sequence and their order can be compared. Being static, it also outlives each test.
    static std::vector<std::string> &Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // The slot actions are pointers to members of ActionModel, so a model made through this hook
    // has to be an ActionModel too before they can be called on it.
    kaxSimpleModel *DefaultModel() override { return new ActionModel(); }
    // Records only whether there was an earlier value, not what it was; the pointer is not kept.
    void OnSet(StrPtr const &name, kaxObject const *previous)
    {
        Log().push_back(std::string("set:") + name.data() + ":" + (previous ? "prev" : "none"));
    }
    // Writes to the log before it answers, so a refused set leaves a "preset" entry with no "set"
    // entry after it.
    bool OnPreset(StrPtr const &name, kaxObject const *)
    {
        Log().push_back(std::string("preset:") + name.data());
        return !refuse;
    }
    bool refuse = false;

protected:
    void onInitSlots() override
    {
        kaxColor color(0.5f, 0.5f, 0.5f, 1.0f);
        kaxNumber size(1);
        // The casts turn pointers to ActionModel members into the base class's action types. That
        // is valid only while the object they are called on really is an ActionModel. The last
        // argument is what IsDefSlot reports: true for "Color", false for "Size".
        AddSlot("Color", &color, "Colour", static_cast<kaxSlotSetAction>(&ActionModel::OnSet),
                static_cast<kaxSlotPresetAction>(&ActionModel::OnPreset), true);
        // With no actions, this slot adds nothing to the log, so each log entry in these tests
        // comes from "Color".
        AddSlot("Size", &size, "Size", nullptr, nullptr, false);
    }
};

class ActionBox : public kaxSimpleBox {
public:
    using kaxSimpleBox::kaxSimpleBox;

protected:
    kaxSimpleModel *DefaultModel() override { return new ActionModel(); }
    kaxSimpleBox *DefaultBox() override { return new ActionBox(RefKernel()); }
};

class SlotTest : public BoxTest {
protected:
    // Only a box without a parent goes into free; a composed one is left to its parent. A test
    // that later takes a composed box out of the tree must put it into free itself. EXPECT is used
    // because ASSERT returns without a value and does not compile in a function that returns one.
    ActionBox *Action(kaxSimpleBox *parent = nullptr)
    {
        auto *b = new ActionBox(kernel.get());
        b->Initialize();
        if (parent)
            EXPECT_TRUE(b->Compose(parent));
        else
            free.push_back(b);
        return b;
    }
    // A null object or one of another type gives (-1, -1, -1, -1), which equals no colour used
    // here, so a missing slot shows up as a failed comparison and not as a crash.
    static kadColor ColorOf(kaxObject const *o)
    {
        auto const *c = dynamic_cast<kaxColor const *>(o);
        return c ? static_cast<kadColor const &>(*c) : kadColor(-1, -1, -1, -1);
    }
    void SetUp() override
    {
        BoxTest::SetUp();
        // The log is static and would otherwise still hold the entries of the test before.
        ActionModel::Log().clear();
    }
};

} // namespace

TEST_F(SlotTest, ModelListsItsSlotsInOrder)
{
    ActionBox *a = Action();
    EXPECT_EQ(a->GetSlotCount(), 2u);
    auto names = a->GetSlotNameList();
    ASSERT_EQ(names->GetLength(), 2u);
    EXPECT_STREQ((*names)[0u].data(), "Color");
    EXPECT_STREQ((*a->GetNickNameList())[0u].data(), "Colour");
    EXPECT_TRUE(a->IsDefSlot("Color"));
    EXPECT_FALSE(a->IsDefSlot("Size"));
    // The largest 32-bit unsigned value stands for "not found"; a caller must test for it before
    // using the result as an index.
    EXPECT_EQ(a->RefModel()->GetSlotIndex("missing"), 4294967295u);
    EXPECT_EQ(a->Gimme("missing"), nullptr);
    EXPECT_EQ(a->RefSlot("color"), nullptr); // slot names compare exactly
    EXPECT_FALSE(a->AddSlot("Color", nullptr, "again"));
    // Never initialised, so it has no slots, yet it must still hand back a list: empty, not null.
    kaxSimpleModel empty;
    EXPECT_EQ(empty.GetSlotNameList()->GetLength(), 0u);
}

// The three boxes hold one model. The slot is added through b, yet each box gets its own
// notification and all of them name a, the first box, as target.
TEST_F(SlotTest, AddSlotOnSharedModelNotifiesEveryBoxWithTheFirstAsTarget)
{
    ActionBox *a = Action();
    auto *b = static_cast<kaxSimpleBox *>(a->SharedCopy(true));
    auto *c = static_cast<kaxSimpleBox *>(a->SharedCopy(true));
    free.push_back(b);
    free.push_back(c);
    Notes().clear();
    kaxNumber seven(7);
    ASSERT_TRUE(b->AddSlot("Extra", &seven, "Extra"));
    auto added = Of(KAX_OP_ADD_SLOT);
    ASSERT_EQ(added.size(), 3u);
    for (Note const &n : added)
        EXPECT_EQ(n.target, a);
    // c was never touched itself; it sees the new slot because the model is shared.
    EXPECT_EQ(Num(c->Gimme("Extra")), 7.0f);

    // A model without boxes adds silently.
    kaxSimpleModel *copy = static_cast<kaxSimpleModel *>(a->RefModel()->Copy());
    Notes().clear();
    copy->AddSlot("More", &seven, "", nullptr, nullptr, true);
    EXPECT_TRUE(Notes().empty());
    // No box holds this copy, so the test has to delete it.
    delete copy;
}

TEST_F(SlotTest, SetOnSharedSlotReachesEveryBoxThatSharesIt)
{
    ActionBox *a = Action();
    auto *b = static_cast<kaxSimpleBox *>(a->SharedCopy(true));
    free.push_back(b);
    Notes().clear();
    kaxColor red(1, 0, 0, 1);
    b->Set("Color", &red);
    EXPECT_EQ(ColorOf(a->Gimme("Color")), kadColor(1, 0, 0, 1));
    auto sets = Of(KAX_OP_SLOT_VALUE);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].box, a);
    EXPECT_EQ(sets[1].box, b);
    EXPECT_EQ(sets[0].target, a); // the first box of the setting slot's model
    // Two boxes were notified, but the actions ran once: they belong to the model, and a and b
    // have the same one.
    EXPECT_EQ(ActionModel::Log(), (std::vector<std::string>{"preset:Color", "set:Color:prev"}));
}

TEST_F(SlotTest, SetWithRefusalOrAnotherTypeChangesNothing)
{
    ActionBox *a = Action();
    static_cast<ActionModel *>(a->RefModel())->refuse = true;
    Notes().clear();
    kaxColor red(1, 0, 0, 1);
    a->Set("Color", &red);
    EXPECT_EQ(ColorOf(a->Gimme("Color")), kadColor(0.5f, 0.5f, 0.5f, 1));
    static_cast<ActionModel *>(a->RefModel())->refuse = false;
    // A number offered to a colour slot. The model no longer refuses, so it is the type alone that
    // keeps the old value, and no notification goes out.
    kaxNumber n(3);
    a->Set("Color", &n);
    EXPECT_EQ(ColorOf(a->Gimme("Color")), kadColor(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(Of(KAX_OP_SLOT_VALUE).empty());
}

TEST_F(SlotTest, LinkMergesWithTheParentValueWinningAndSetReachesBothModels)
{
    ActionBox *parent = Action();
    ActionBox *child = Action(parent);
    kaxColor blue(0, 0, 1, 1);
    parent->RefSlot("Color")->RefSlotObject()->SetSlotValue(&blue);
    // Connect is given the parent's slot by name; the child's end of the link is its primary slot,
    // so this must be set first.
    child->SetPrimarySlot("Color");
    ActionModel::Log().clear();
    Notes().clear();
    ASSERT_TRUE(child->Connect(parent, "Color"));
    EXPECT_EQ(ColorOf(child->Gimme("Color")), kadColor(0, 0, 1, 1));
    // This is what a link consists of: both slots hold the same shared object, so a later Set on
    // either side is seen by both.
    EXPECT_EQ(child->RefSlot("Color")->RefSlotObject(), parent->RefSlot("Color")->RefSlotObject());
    // The child's side is asked and told; the parent's side hears nothing.
    auto sets = Of(KAX_OP_SLOT_VALUE);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].box, child);
    EXPECT_EQ(sets[0].target, parent);
    // The value change is announced first and the link last, so a handler of the connect already
    // finds the merged value.
    EXPECT_EQ(Ops().back(), KAX_OP_CONNECT);
    EXPECT_EQ(child->RefDatalinkParent(), parent);
    EXPECT_EQ(parent->RefDatalinkChildren("Color")->GetLength(), 1u);

    ActionModel::Log().clear();
    Notes().clear();
    kaxColor green(0, 1, 0, 1);
    parent->Set("Color", &green);
    EXPECT_EQ(ColorOf(child->Gimme("Color")), kadColor(0, 1, 0, 1));
    EXPECT_EQ(Of(KAX_OP_SLOT_VALUE).size(), 2u);
    // Both models are asked before either is told, so a refusal from one can come before the other
    // has heard of a change.
    EXPECT_EQ(ActionModel::Log(), (std::vector<std::string>{"preset:Color", "preset:Color", "set:Color:prev",
                                                              "set:Color:prev"}));

    // A second identical link changes nothing.
    Notes().clear();
    EXPECT_TRUE(child->Connect(parent, "Color"));
    EXPECT_TRUE(Notes().empty());
}

TEST_F(SlotTest, RefusedLinkLeavesBothSidesAsTheyWere)
{
    ActionBox *parent = Action();
    ActionBox *child = Action(parent);
    kaxColor blue(0, 0, 1, 1);
    parent->RefSlot("Color")->RefSlotObject()->SetSlotValue(&blue);
    child->SetPrimarySlot("Color");
    // The child's model is the one whose value would be replaced, so its refusal is enough to stop
    // the link. Its grey stays and the slots keep separate objects.
    static_cast<ActionModel *>(child->RefModel())->refuse = true;
    EXPECT_FALSE(child->Connect(parent, "Color"));
    EXPECT_EQ(child->RefDatalinkParent(), nullptr);
    EXPECT_EQ(ColorOf(child->Gimme("Color")), kadColor(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NE(child->RefSlot("Color")->RefSlotObject(), parent->RefSlot("Color")->RefSlotObject());
    EXPECT_FALSE(child->Connect(nullptr, "Color"));
    kaxSimpleBox *stranger = Root();
    EXPECT_FALSE(child->Connect(stranger, "Color")); // not an ancestor
}

TEST_F(SlotTest, UnlinkSplitsTheValueAndTheChildKeepsACopy)
{
    ActionBox *parent = Action();
    ActionBox *child = Action(parent);
    child->SetPrimarySlot("Color");
    ASSERT_TRUE(child->Connect(parent, "Color"));
    Notes().clear();
    ASSERT_TRUE(child->Disconnect());
    ASSERT_EQ(Of(KAX_OP_DISCONNECT).size(), 1u);
    EXPECT_EQ(Of(KAX_OP_DISCONNECT)[0].text, "Color");
    kaxColor red(1, 0, 0, 1);
    // Setting the child after the cut shows that the values are separate: with an object still
    // shared, the parent would turn red as well.
    child->Set("Color", &red);
    EXPECT_EQ(ColorOf(parent->Gimme("Color")), kadColor(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(ColorOf(child->Gimme("Color")), kadColor(1, 0, 0, 1));
    // Success here means "not linked any more", so a box without a link answers true too.
    EXPECT_TRUE(child->Disconnect()); // nothing to cut
}

TEST_F(SlotTest, LinkBetweenSharedCopiesOnlyAddsTheEdgeAndUnlinkKeepsSharing)
{
    ActionBox *parent = Action();
    auto *child = static_cast<kaxSimpleBox *>(parent->SharedCopy(true));
    ASSERT_TRUE(child->Compose(parent));
    child->SetPrimarySlot("Size");
    // Parent and child have one model, so tying the child's Size to Color puts the same object
    // into two slots of that model.
    ASSERT_TRUE(child->Connect(parent, "Color")); // Size tied to Color through one object
    kaxSlotSharedObject *object = parent->RefSlot("Color")->RefSlotObject();
    EXPECT_EQ(child->RefSlot("Size")->RefSlotObject(), object);
    // The parent box has two elements in it: its Color and its Size.
    auto boxes = object->GetSharingBox();
    // The list has one entry for each slot that holds the object, not one for each box, so code
    // walking it must expect the same box twice.
    unsigned parentCount = 0;
    for (unsigned i = 0; i < boxes->GetLength(); ++i)
        parentCount += (*boxes)[i] == parent;
    EXPECT_EQ(parentCount, 2u);
    ASSERT_TRUE(child->Disconnect());
}

// Three links, three cases: mid's own link to top, inner's link that leaves the subtree, and
// deep's link that stays within it. Taking mid out must cut the first two and keep the third.
TEST_F(SlotTest, DecomposeCutsOwnLinkFirstAndLinksReachingAboveTheSubtree)
{
    ActionBox *top = Action();
    ActionBox *mid = Action(top);
    ActionBox *inner = Action(mid);
    ActionBox *deep = Action(inner);
    mid->SetPrimarySlot("Color");
    inner->SetPrimarySlot("Color");
    deep->SetPrimarySlot("Color");
    ASSERT_TRUE(mid->Connect(top, "Color"));
    ASSERT_TRUE(inner->Connect(top, "Color")); // reaches above mid
    ASSERT_TRUE(deep->Connect(mid, "Color"));  // stays inside mid's subtree
    Notes().clear();
    ASSERT_TRUE(mid->Decompose(false));
    auto ops = Ops();
    // Guards the two index accesses below, which would read past the end of a shorter list.
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0], KAX_OP_DISCONNECT);
    EXPECT_EQ(ops[1], KAX_OP_DECOMPOSE);
    EXPECT_EQ(mid->RefDatalinkParent(), nullptr);
    EXPECT_EQ(inner->RefDatalinkParent(), nullptr);
    EXPECT_EQ(deep->RefDatalinkParent(), mid);
    // mid was created under a parent and so is not in free yet; now it has none. inner and deep
    // stay below it.
    free.push_back(mid);
}

TEST_F(SlotTest, RemoveSlotCutsLinksThenNotifies)
{
    ActionBox *parent = Action();
    ActionBox *child = Action(parent);
    child->SetPrimarySlot("Color");
    ASSERT_TRUE(child->Connect(parent, "Color"));
    Notes().clear();
    ASSERT_TRUE(child->RemoveSlot("Color"));
    // The link is cut while the slot still exists; a handler of the disconnect can therefore come
    // before the removal is announced.
    EXPECT_EQ(Ops(), (std::vector<int>{KAX_OP_DISCONNECT, KAX_OP_REMOVE_SLOT}));
    EXPECT_EQ(child->RefDatalinkParent(), nullptr);
    EXPECT_FALSE(child->RemoveSlot("Color"));
    // The parent's links through its slot go too.
    ActionBox *other = Action(parent);
    other->SetPrimarySlot("Color");
    ASSERT_TRUE(other->Connect(parent, "Color"));
    ASSERT_TRUE(parent->RemoveSlot("Color"));
    EXPECT_EQ(other->RefDatalinkParent(), nullptr);
}

TEST_F(SlotTest, PrimarySlotChangeCutsTheLinkOnlyWhenTheNameChanges)
{
    ActionBox *parent = Action();
    ActionBox *child = Action(parent);
    child->SetPrimarySlot("Color");
    ASSERT_TRUE(child->Connect(parent, "Color"));
    // Setting the same name again must leave the link alone.
    child->SetPrimarySlot("Color");
    EXPECT_EQ(child->RefDatalinkParent(), parent);
    child->SetPrimarySlot("Size");
    EXPECT_EQ(child->RefDatalinkParent(), nullptr);
}

TEST_F(SlotTest, DetachOfTheOnlyBoxDeletesTheModel)
{
    kaxSimpleModel *model = new ActionModel();
    model->Initialize();
    auto *box = new kaxSimpleBox(kernel.get());
    free.push_back(box);
    EXPECT_TRUE(model->Attach(box));
    // A null box is refused and the model survives, which the next line depends on.
    EXPECT_FALSE(model->Detach(nullptr));
    // Detaching the last box deletes the model, so the pointer must be neither used nor deleted
    // after this.
    EXPECT_TRUE(model->Detach(box)); // the model is gone now
}

TEST_F(SlotTest, CopiedModelHasTheSameSlotsWithCopiedValues)
{
    ActionBox *a = Action();
    auto *copy = static_cast<kaxSimpleModel *>(a->RefModel()->Copy());
    ASSERT_EQ(copy->GetSlotCount(), 2u);
    kaxSlot *c = copy->RefSlotAt(0), *o = a->RefSlotAt(0);
    EXPECT_STREQ(c->RefSlotName().data(), o->RefSlotName().data());
    EXPECT_STREQ(c->RefNickName().data(), o->RefNickName().data());
    EXPECT_EQ(c->RefSetAction(), o->RefSetAction());
    EXPECT_EQ(copy->RefSlotAt(1)->IsDefault(), false);
    // Different objects with equal contents: the copy has values of its own, while the action
    // pointers are the same.
    EXPECT_NE(c->RefSlotValue(), o->RefSlotValue());
    EXPECT_TRUE(*c->RefSlotValue() == *o->RefSlotValue());
    delete copy;
}
