// The tree of boxes: compose, decompose, destroy, the operation protocol around them, the show
// flag, view flags, fonts and names.
#include "box_fixture.h"

#include "kaxFont.h"
#include "kaxTagList.h"

using namespace boxtest;

TEST_F(BoxTest, ComposeRefusesNullSelfAndDescendants)
{
    kaxSimpleBox *a = Root();
    kaxSimpleBox *b = Child(a);
    kaxSimpleBox *c = Child(b);
    Notes().clear();
    EXPECT_FALSE(a->Compose(nullptr));
    EXPECT_FALSE(a->Compose(a));
    // c is a grandchild of a; accepting it as parent would close the loop a, b, c, and a walk up
    // the parents would never end.
    EXPECT_FALSE(a->Compose(c));
    EXPECT_FALSE(a->Compose(b));
    EXPECT_EQ(a->RefParent(), nullptr);
    EXPECT_TRUE(c->Compose(b)); // already its parent: nothing sent
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(c->IsAncestor(a));
    // A box does not count as its own ancestor, so the refusal of a->Compose(a) needs a test of
    // its own.
    EXPECT_FALSE(c->IsAncestor(c));
    EXPECT_TRUE(a->IsDescendant(c));
    EXPECT_FALSE(a->IsDescendant(nullptr));
}

TEST_F(BoxTest, AddMeAndRemoveMeAnswerFromTheChildList)
{
    // A box class may list a box itself; the parent field is left alone, so only the list can
    // tell that it is there already (listed twice, Destroy would delete it twice).
    struct Lister : kaxSimpleBox {
        using kaxSimpleBox::kaxSimpleBox;
        using kaxSimpleBox::AddMe;
        using kaxSimpleBox::RemoveMe;
    };
    // The using declarations in Lister make AddMe and RemoveMe callable from the test.
    auto *a = new Lister(kernel.get());
    a->Initialize();
    free.push_back(a);
    kaxSimpleBox *b = Box();
    kaxSimpleBox *composed = Child(a);
    EXPECT_FALSE(a->AddMe(nullptr));
    EXPECT_FALSE(a->AddMe(composed));
    EXPECT_TRUE(a->AddMe(b));
    EXPECT_FALSE(a->AddMe(b));
    EXPECT_EQ(a->RefChildren().GetLength(), 2u);
    // AddMe changes the list only. From here until RemoveMe, the list and the parent field
    // disagree about b on purpose.
    EXPECT_EQ(b->RefParent(), nullptr);
    // Composing a box the parent lists already fails where the parent's list refuses it: it is
    // not listed twice and no compose is announced.
    Notes().clear();
    EXPECT_FALSE(b->Compose(a));
    EXPECT_EQ(a->RefChildren().GetLength(), 2u);
    EXPECT_EQ(b->RefParent(), nullptr);
    EXPECT_TRUE(Of(KAX_OP_COMPOSE).empty());
    EXPECT_TRUE(a->RemoveMe(b));
    EXPECT_FALSE(a->RemoveMe(b));
    EXPECT_FALSE(a->RemoveMe(nullptr));
    EXPECT_EQ(a->RefChildren().GetLength(), 1u);
    // b is in no list any more, so free has to take it.
    free.push_back(b);
}

TEST_F(BoxTest, ComposeUnderAnotherParentDecomposesFirst)
{
    kaxSimpleBox *a = Root();
    kaxSimpleBox *b = Root();
    kaxSimpleBox *c = Child(a);
    Notes().clear();
    // One call gives two notifications: c first leaves a, then joins b. At no time is it listed
    // under both.
    ASSERT_TRUE(c->Compose(b));
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[0].op, KAX_OP_DECOMPOSE);
    EXPECT_EQ(Notes()[0].param, 0u); // kaxOPPBox with the old parent
    EXPECT_EQ(Notes()[1].op, KAX_OP_COMPOSE);
    EXPECT_EQ(Notes()[1].target, c);
    EXPECT_EQ(a->RefChildren().GetLength(), 0u);
    EXPECT_EQ(b->RefChildren()[0u], c);
}

TEST_F(BoxTest, DecomposeToRootEndsAsLastChildOfRoot)
{
    kaxSimpleBox *root = Box();
    kernel->SetRoot(root);
    kaxSimpleBox *a = Child(root);
    // A second child makes the move visible: a starts at index 0, the other box slides down to 0,
    // and a comes back at index 1.
    Child(root);
    ASSERT_TRUE(a->Decompose(true));
    EXPECT_EQ(a->RefParent(), root);
    EXPECT_EQ(root->RefChildren()[1u], a);
}

TEST_F(BoxTest, DestroySendsDecomposeAndDestroyChildrenFirstLastToFirst)
{
    kaxSimpleBox *top = Root();
    kaxSimpleBox *p = Child(top);
    kaxSimpleBox *a = Child(p);
    kaxSimpleBox *b = Child(p);
    // Destroy deletes p, a and b, so free may hold only top or they would be freed a second time.
    free.clear();
    free.push_back(top);
    Notes().clear();
    p->Destroy();
    // The boxes are gone by now; their addresses may be compared but not followed.
    std::vector<std::pair<int, kaxSimpleBox *>> seen;
    for (Note const &n : Notes())
        seen.emplace_back(n.op, n.box);
    // a was added before b, so b goes first, then a, and p only once its children are gone. Each
    // box is decomposed before it is destroyed.
    std::vector<std::pair<int, kaxSimpleBox *>> want = {
        {KAX_OP_DECOMPOSE, b}, {KAX_OP_DESTROY, b}, {KAX_OP_DECOMPOSE, a},
        {KAX_OP_DESTROY, a},   {KAX_OP_DECOMPOSE, p}, {KAX_OP_DESTROY, p}};
    EXPECT_EQ(seen, want);
    // The target is the box Destroy was called on, for the children as well, so a handler can tell
    // the cause from the box affected.
    for (Note const &n : Of(KAX_OP_DESTROY))
        EXPECT_EQ(n.target, p);
    EXPECT_EQ(top->RefChildren().GetLength(), 0u);
}

TEST_F(BoxTest, DestroyedBoxLeavesParentEvenWhenHandlerVetoesItsDecompose)
{
    auto *parent = new HookBox(kernel.get(), "P", &log);
    parent->Initialize();
    free.push_back(parent);
    kaxSimpleBox *child = Child(parent);
    // The veto would stop an ordinary decompose. Destroy must get past it, or the parent's list
    // would keep a pointer to a deleted box.
    parent->vetoChild = true;
    child->Destroy();
    EXPECT_EQ(parent->RefChildren().GetLength(), 0u);
}

TEST_F(BoxTest, DestroyedBoxesNoLongerGetOperationNotify)
{
    struct Watcher : kaxSimpleBox {
        using kaxSimpleBox::kaxSimpleBox;
        void OperationNotify(KAX_OP_TYPE, kaxSimpleBox *, kaxSimpleBox *, kaxOPParam *) override { ++count; }
        int count = 0;
    };
    auto *w = new Watcher(kernel.get());
    w->Initialize();
    kernel->RegistUseOPBox(w);
    kaxSimpleBox *a = Root();
    a->SetBoxName("x");
    EXPECT_EQ(w->count, 1);
    w->Destroy();
    // w is deleted, so its count can no longer be read; the kernel's list shows instead that
    // nothing will call it.
    EXPECT_EQ(kernel->RefOperationBoxes().GetLength(), 0u);
}

TEST_F(BoxTest, PreAndPostHooksRunAncestorsThenSubtreeAndVetoStopsEverything)
{
    auto make = [&](char const *n) {
        auto *b = new HookBox(kernel.get(), n, &log);
        b->Initialize();
        return b;
    };
    HookBox *g = make("G");
    free.push_back(g);
    HookBox *p = make("P");
    ASSERT_TRUE(p->Compose(g));
    HookBox *x = make("X");
    HookBox *xc = make("XC");
    ASSERT_TRUE(xc->Compose(x));
    // Building the tree ran the hooks too; only the entries of the next compose matter.
    log.clear();
    ASSERT_TRUE(x->Compose(p));
    // Before the compose the box has no parent to ask; afterwards the new parent's chain hears.
    std::vector<std::string> want = {"X:preParent",  "XC:preParent",  "P:postChild", "G:postChild",
                                     "X:postParent", "XC:postParent", "X:self0"};
    EXPECT_EQ(log, want);

    // A descendant refusing stops an operation on its ancestor; nothing is sent.
    log.clear();
    Notes().clear();
    // The veto sits one level below the box being moved, which shows that the whole subtree is
    // asked. x stays under p.
    xc->vetoParent = true;
    EXPECT_FALSE(x->Decompose(false));
    EXPECT_EQ(x->RefParent(), p);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(BoxTest, ShowFlagOfAncestorsHidesAndViewFlagsNotify)
{
    kaxSimpleBox *a = Root();
    kaxSimpleBox *b = Child(a);
    EXPECT_TRUE(a->Hide());
    EXPECT_FALSE(b->IsShow());
    // Hiding a leaves b's own flag set: GetShowHide gives the box's flag, while IsShow takes the
    // ancestors into account.
    EXPECT_TRUE(b->GetShowHide());
    Notes().clear();
    EXPECT_TRUE(b->SetVisible(false));
    ASSERT_EQ(Of(KAX_OP_VISIBLE).size(), 1u);
    // The text carries the value before the change, not the new one.
    EXPECT_EQ(Of(KAX_OP_VISIBLE)[0].text, "true");
    EXPECT_FALSE(b->GetVisible());
    b->SetWireFrame(true);
    b->SetSensible(false);
    EXPECT_EQ(Ops(), (std::vector<int>{KAX_OP_VISIBLE, KAX_OP_WIREFRAME, KAX_OP_SENSIBLE}));

    auto *bare = new kaxSimpleBox(kernel.get()); // no view: nothing happens
    free.push_back(bare);
    Notes().clear();
    EXPECT_TRUE(bare->SetVisible(false));
    EXPECT_TRUE(Notes().empty());
    // Without a view the setter still answers true but stores nothing, and the getters give fixed
    // answers: visible, and no wire frame.
    EXPECT_TRUE(bare->GetVisible());
    EXPECT_FALSE(bare->GetWireFrame());
}

TEST_F(BoxTest, FontsAndColoursFallBackToSceneThenKernel)
{
    kaxSimpleBox *a = Root();
    // Addresses are compared, so this checks that the kernel's own object is returned and not an
    // equal one.
    EXPECT_EQ(&a->GetActiveFont(), &kernel->RefDefaultFont());
    EXPECT_EQ(&a->GetActiveFontColor(), &kernel->RefDefaultFontColor());

    auto *scene = new kaxSimpleSceneBox(kernel.get());
    scene->Initialize();
    free.push_back(scene);
    kaxSimpleBox *in = Child(scene);
    kaxSimpleBox *deeper = Child(in);
    scene->SetFontColor(kadColor(1, 0, 0, 1));
    // The scene is two levels up; the search has to pass "in", which has no colour of its own.
    EXPECT_EQ(&deeper->GetActiveFontColor(), scene->GetFontColor());
    EXPECT_EQ(deeper->GetParentScene(), scene);

    Notes().clear();
    deeper->SetFontColor(kadColor(0, 1, 0, 1));
    ASSERT_EQ(Of(KAX_OP_FONT_COLOR).size(), 1u);
    EXPECT_EQ(Notes()[0].param, 14u);
    kaxFont font(StrPtr("Face"), 9.0f, false, true);
    deeper->SetFont(font);
    EXPECT_EQ(deeper->GetActiveFont(), font);
    deeper->ResetFont();
    EXPECT_EQ(deeper->GetFont(), nullptr);
    // One notification from SetFont and one from ResetFont.
    EXPECT_EQ(Of(KAX_OP_FONT).size(), 2u);
}

TEST_F(BoxTest, NamesNotifyWithTheOldValue)
{
    kaxSimpleBox *a = Root();
    Notes().clear();
    a->SetBoxName("first");
    a->SetBoxName("second");
    ASSERT_EQ(Of(KAX_OP_BOX_NAME).size(), 2u);
    EXPECT_EQ(Of(KAX_OP_BOX_NAME)[1].text, "first");
    a->SetPrimarySlot("Value");
    EXPECT_EQ(Of(KAX_OP_PRIMARY_SLOT)[0].text, "");
    // Naming a primary slot does not create one, so the lookup still gives null.
    EXPECT_EQ(a->RefPrimarySlot(), nullptr);
}

TEST_F(BoxTest, TagListConvertsClassLocalNamesWithoutRegardToCase)
{
    kaxSimpleBox *a = Root();
    EXPECT_EQ(a->CvtTagToID("fontcolor"), 307);
    // A leading slash turns the ID negative; going back from an ID gives the name in its own
    // spelling.
    EXPECT_EQ(a->CvtTagToID("/BOXINFO"), -308);
    EXPECT_STREQ(a->CvtIDToTag(301).data(), "IsShow");
    EXPECT_STREQ(a->GetClassName().data(), "SimpleBox");
}

TEST_F(BoxTest, DeletingWithoutDestroyLeavesNoDanglingEntries)
{
    kaxSimpleBox *a = Root();
    kaxSimpleBox *b = Child(a);
    kaxSimpleBox *shared = static_cast<kaxSimpleBox *>(b->SharedCopy(true));
    ASSERT_TRUE(shared->Compose(a));
    // Plain delete skips Destroy, so the destructor itself has to take b out of its parent's
    // children and out of the list of boxes sharing with it. Each list keeps one entry.
    delete b;
    EXPECT_EQ(a->RefChildren().GetLength(), 1u);
    EXPECT_EQ(shared->RefSharedBoxList().GetLength(), 1u);
}
