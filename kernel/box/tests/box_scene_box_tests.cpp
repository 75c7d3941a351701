// The neutral scene box, and the drawing and picking walks.
#include "box_fixture.h"
#include "kaxDraw.h"

using namespace boxtest;

namespace {

// Records which boxes the walk drew.
class DrawnBox : public kaxSimpleBox {
public:
    // The vector belongs to the test and is only borrowed here, so it must outlive each Draw that
    // reaches this box.
    DrawnBox(kaxCoreKernel *k, int id, std::vector<int> *order) : kaxSimpleBox(k), m_id(id), m_order(order) {}
    void onDrawContents(kaxDraw &, KAX_DRAWMODE) override { m_order->push_back(m_id); }

private:
    int m_id;
    std::vector<int> *m_order;
};

// Counts the calls to ApplyPerspective instead of setting up a projection, so a test can read how
// many scene boxes ApplyScene went through.
class PerspectiveScene : public kaxSimpleSceneBox {
public:
    PerspectiveScene(kaxCoreKernel *k, int *applied) : kaxSimpleSceneBox(k), m_applied(applied) {}
    void ApplyPerspective(kaxDraw &, kaxSimpleBox *) override { ++*m_applied; }

private:
    int *m_applied;
};

// A drawing context of no window: headless, its OpenGL calls reach no context and draw nothing.
kaxDraw &NoDraw()
{
    // Built on the first call and then shared by each test that draws.
    static kaxDraw draw;
    return draw;
}

} // namespace

TEST_F(BoxTest, SceneBoxIsNeutral)
{
    auto *scene = new kaxSimpleSceneBox(kernel.get());
    scene->Initialize();
    free.push_back(scene);
    EXPECT_STREQ(scene->GetClassName().data(), "kaxSimpleSceneBox");
    EXPECT_EQ(scene->GetLookatMatrix(), kadMatrix44(1.0f));
    EXPECT_EQ(scene->GetProjectionMatrix(), kadMatrix44(1.0f));
    EXPECT_EQ(scene->AttachLight(nullptr), 4294967295u);
    EXPECT_FALSE(scene->DetachLight(nullptr));
    // The scene's own address serves as a non-null window pointer. No window stands behind it, so
    // SetWindow must not use it as one; the next check shows that it was not kept either.
    EXPECT_EQ(scene->SetWindow(reinterpret_cast<kaxWindow *>(scene)), nullptr);
    EXPECT_EQ(scene->RefWindow(), nullptr);
    // These start as true so that a GetDrawMenu that cleared its arguments would show up in the
    // check of a.
    bool a = true, b = true, c = true, d = true, e = true;
    EXPECT_FALSE(scene->GetDrawMenu(a, b, c, d, e));
    EXPECT_TRUE(a);
    EXPECT_EQ(scene->RefModel()->GetSlotCount(), 0u);
    EXPECT_EQ(scene->Gimme(kaxSceneSlot::DisplayRelation), nullptr);
    EXPECT_TRUE(scene->IsSub(*scene));

    kaxSimpleBox *in = Child(scene);
    kaxSimpleBox *outside = Root();
    EXPECT_EQ(scene->GetDrawRoot(scene), scene);
    EXPECT_EQ(scene->GetDrawRoot(in), scene);
    EXPECT_EQ(scene->GetDrawRoot(outside), nullptr);

    // A copy of a scene box is a scene box.
    auto *copy = static_cast<kaxSimpleBox *>(scene->Copy());
    free.push_back(copy);
    EXPECT_NE(dynamic_cast<kaxSimpleSceneBox *>(copy), nullptr);
}

TEST_F(BoxTest, DrawWalkSkipsHiddenSubtreesButNotInvisibleViews)
{
    std::vector<int> order;
    // Only a box without a parent goes on the free list. A composed box belongs to its parent's
    // tree and is not listed a second time.
    auto make = [&](int id, kaxSimpleBox *parent) {
        auto *b = new DrawnBox(kernel.get(), id, &order);
        b->Initialize();
        if (parent)
            EXPECT_TRUE(b->Compose(parent));
        else
            free.push_back(b);
        return b;
    };
    DrawnBox *root = make(1, nullptr);
    DrawnBox *hidden = make(2, root);
    make(3, hidden);
    DrawnBox *invisible = make(4, root);
    make(5, invisible);
    hidden->Hide();
    invisible->SetVisible(false);
    root->Draw(NoDraw(), KAX_DRAW_OPAQUE);
    // Hide on box 2 cuts off its child 3 as well, while the invisible view of box 4 stops neither
    // its own onDrawContents nor the walk down to 5.
    EXPECT_EQ(order, (std::vector<int>{1, 4, 5}));
}

TEST_F(BoxTest, ApplySceneAppliesScenesBetweenBoxAndTop)
{
    int applied = 0;
    auto *outer = new PerspectiveScene(kernel.get(), &applied);
    outer->Initialize();
    free.push_back(outer);
    auto *inner = new PerspectiveScene(kernel.get(), &applied);
    inner->Initialize();
    ASSERT_TRUE(inner->Compose(outer));
    kaxSimpleBox *leaf = Child(inner);
    // With the leaf as its own top there is no scene in between, so the call succeeds and applies
    // nothing.
    EXPECT_TRUE(leaf->ApplyScene(NoDraw(), leaf));
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(leaf->ApplyScene(NoDraw(), outer));
    EXPECT_EQ(applied, 1); // the top itself is not applied
    kaxSimpleBox *stranger = Root();
    // The stranger is not above the leaf, so the climb never meets the given top and the call
    // fails.
    EXPECT_FALSE(leaf->ApplyScene(NoDraw(), stranger));
}

namespace {
// On its first drawing, adds a box that records as id 0 to its parent.
class GrowingBox : public DrawnBox {
public:
    // The base class keeps its pointer private, so this class holds a second copy of it for the
    // box it adds later.
    GrowingBox(kaxCoreKernel *k, int id, std::vector<int> *order) : DrawnBox(k, id, order), m_order(order) {}
    void onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode) override
    {
        DrawnBox::onDrawContents(draw, mode);
        if (m_grown)
            return;
        // Set before the new box is composed, so later draws of this box add nothing more.
        m_grown = true;
        auto *b = new DrawnBox(RefKernel(), 0, m_order);
        b->Initialize();
        // This changes the parent's child list while the parent's Draw is still going through it,
        // which is the situation under test.
        EXPECT_TRUE(b->Compose(RefParent()));
    }

private:
    std::vector<int> *m_order;
    bool m_grown = false;
};
} // namespace

TEST_F(BoxTest, DrawWalkTakesTheChildrenAsTheyStoodWhenItReachedThem)
{
    // Few children and many: both are walked in order, and a box added while the walk runs
    // waits for the next one.
    for (int const count : {3, 12}) {
        std::vector<int> order;
        auto *root = new DrawnBox(kernel.get(), 100, &order);
        root->Initialize();
        free.push_back(root);
        std::vector<int> expected{100};
        for (int id = 1; id <= count; ++id) {
            // The growing box is the first child, so the list changes while the others still wait
            // for their turn.
            kaxSimpleBox *b = id == 1 ? new GrowingBox(kernel.get(), id, &order) : new DrawnBox(kernel.get(), id, &order);
            b->Initialize();
            ASSERT_TRUE(b->Compose(root));
            expected.push_back(id);
        }
        root->Draw(NoDraw(), KAX_DRAW_OPAQUE);
        EXPECT_EQ(order, expected) << count << " children";
        order.clear();
        root->Draw(NoDraw(), KAX_DRAW_OPAQUE);
        expected.push_back(0);
        // With three children the first walk gives 100, 1, 2, 3 and the second 100, 1, 2, 3, 0.
        EXPECT_EQ(order, expected) << count << " children";
    }
}
