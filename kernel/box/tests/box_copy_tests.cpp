// Copies of boxes and their subtrees, shared copies and the class change.
#include "box_fixture.h"

#include "kaxFont.h"

using namespace boxtest;

// Two siblings share one model before the copy. Their copies must again share one model between
// them, but a different one from the originals.
TEST_F(BoxTest, PlainCopyKeepsSharingInsideTheCopyOnly)
{
    kaxSimpleBox *top = Root();
    kaxSimpleBox *a = Child(top);
    kaxNumber n(1);
    a->AddSlot("N", &n, "N");
    auto *b = static_cast<kaxSimpleBox *>(a->SharedCopy(true));
    ASSERT_TRUE(b->Compose(top));
    top->SetBoxName("top");
    top->SetBoxInfo("k", kaxNumber(2));
    // Drops the notes of the set-up, so that the first and last notes checked below belong to the
    // copy.
    Notes().clear();
    auto *copy = static_cast<kaxSimpleBox *>(top->Copy());
    // The copy comes back without a parent, so no box tree destroys it and the fixture has to.
    free.push_back(copy);
    EXPECT_EQ(copy->RefParent(), nullptr);
    EXPECT_STREQ(copy->GetBoxName().data(), "top");
    EXPECT_NE(copy->GetBoxInfo("k"), nullptr);
    ASSERT_EQ(copy->RefChildren().GetLength(), 2u);
    kaxSimpleBox *ca = copy->RefChildren()[0u], *cb = copy->RefChildren()[1u];
    EXPECT_EQ(ca->RefModel(), cb->RefModel());
    EXPECT_NE(ca->RefModel(), a->RefModel());

    // 10 for the top before anything of the children, 5 for the top after all of them.
    auto ops = Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front(), KAX_OP_COPY_CREATED);
    EXPECT_EQ(Notes().front().box, copy);
    EXPECT_EQ(ops.back(), KAX_OP_COPIED);
    EXPECT_EQ(Notes().back().box, top);
}

TEST_F(BoxTest, SharedCopySharesTheModel)
{
    kaxSimpleBox *a = Root();
    kaxNumber n(1);
    a->AddSlot("N", &n, "N");
    Child(a);
    Notes().clear();
    // With true the copy leaves the children behind; the deep copy further down passes false and
    // gets them.
    auto *single = static_cast<kaxSimpleBox *>(a->SharedCopy(true));
    free.push_back(single);
    EXPECT_EQ(single->RefChildren().GetLength(), 0u);
    EXPECT_EQ(Ops().front(), KAX_OP_SHARED_COPY_CREATED);
    EXPECT_EQ(Ops().back(), KAX_OP_SHARED_COPIED);
    Notes().clear();
    kaxNumber two(2);
    single->Set("N", &two);
    EXPECT_EQ(Num(a->Gimme("N")), 2.0f);
    // One Set through the copy is notified once for each box of the shared model, here a and
    // single.
    EXPECT_EQ(Of(KAX_OP_SLOT_VALUE).size(), 2u);

    auto *deep = static_cast<kaxSimpleBox *>(a->SharedCopy(false));
    free.push_back(deep);
    ASSERT_EQ(deep->RefChildren().GetLength(), 1u);
    EXPECT_EQ(deep->RefModel(), a->RefModel());
    // Sharing stops at the top box: the child in the deep copy has a model of its own.
    EXPECT_NE(deep->RefChildren()[0u]->RefModel(), a->RefChildren()[0u]->RefModel());
}

// A link is tied again in the copy when its parent end was copied too. Here p is copied: the link
// of in leads to p, inside the subtree, while the link of out leads to top, outside it.
TEST_F(BoxTest, CopiedLinksFollowOnlyInsideTheCopiedSubtree)
{
    kaxSimpleBox *top = Root();
    kaxNumber n(1);
    top->AddSlot("N", &n, "N");
    kaxSimpleBox *p = Child(top);
    p->AddSlot("N", &n, "N");
    kaxSimpleBox *in = Child(p);
    in->AddSlot("M", &n, "M");
    // Connect names just the parent's slot; the child's end of the link is its primary slot, so
    // this has to be set first.
    in->SetPrimarySlot("M");
    ASSERT_TRUE(in->Connect(p, "N"));
    kaxSimpleBox *out = Child(p);
    out->AddSlot("M", &n, "M");
    out->SetPrimarySlot("M");
    ASSERT_TRUE(out->Connect(top, "N"));
    auto *copy = static_cast<kaxSimpleBox *>(p->Copy());
    free.push_back(copy);
    EXPECT_EQ(copy->RefChildren()[0u]->RefDatalinkParent(), copy);
    EXPECT_EQ(copy->RefChildren()[1u]->RefDatalinkParent(), nullptr);
}

TEST_F(BoxTest, TransformPutsANewBoxInPlaceAndDestroysTheOld)
{
    kaxSimpleBox *top = Root();
    kaxSimpleBox *sibling = Child(top);
    kaxSimpleBox *old = Child(top);
    kaxSimpleBox *kid = Child(old);
    old->GlobalMove(kadVector3(1, 2, 3));
    old->SetBoxName("old");
    old->SetFont(kaxFont(StrPtr("F"), 8, false, false));
    Notes().clear();
    // Even a class name that is not known has to give a box, which takes over the old one's index,
    // children, name, font and position.
    kaxSimpleBox *n = old->Transform(StrPtr("NoSuchClass"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->RefParent(), top);
    ASSERT_EQ(top->RefChildren().GetLength(), 2u);
    EXPECT_EQ(top->RefChildren()[0u], sibling);
    EXPECT_EQ(top->RefChildren()[1u], n);
    EXPECT_EQ(kid->RefParent(), n);
    EXPECT_STREQ(n->GetBoxName().data(), "old");
    ASSERT_NE(n->GetFont(), nullptr);
    // The old box was moved by (1, 2, 3), so a position carried over has Y = 2.
    EXPECT_NEAR(n->GetPosition().Y(), 2.0f, 1e-5f);
    auto ops = Ops();
    auto at13 = std::find(ops.begin(), ops.end(), KAX_OP_TRANSFORMED);
    auto at4 = std::find(ops.begin(), ops.end(), KAX_OP_DESTROY);
    ASSERT_NE(at13, ops.end());
    ASSERT_NE(at4, ops.end());
    // Compares places in the notification list: the transform has to be reported before the
    // destruction. Both searches must have succeeded, or an end iterator would be compared.
    EXPECT_LT(at13, at4);
}

// Checks the case where the link can't move: the kid hangs on slot N of the box being replaced,
// and the replacement lacks that slot.
TEST_F(BoxTest, TransformMovesLinksToTheNewBoxWhereItHasTheValue)
{
    kaxSimpleBox *top = Root();
    kaxSimpleBox *old = Child(top);
    kaxNumber n(1);
    old->AddSlot("N", &n, "N");
    kaxSimpleBox *kid = Child(old);
    kid->AddSlot("K", &n, "K");
    kid->SetPrimarySlot("K");
    ASSERT_TRUE(kid->Connect(old, "N"));
    // A plain new box has no slot N: the link is cut.
    kaxSimpleBox *n1 = old->Transform(StrPtr("SimpleBox"));
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(kid->RefDatalinkParent(), nullptr);
}
