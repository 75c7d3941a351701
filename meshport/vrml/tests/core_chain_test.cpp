// The chained list: end caches after joins and removals, equality by element type.
#include <gtest/gtest.h>

#include "SgChain.h"

namespace {
using Chain = SgChain<int>;
using Node = SgChainNode<int>;

// Owns the chain under head and frees it at the end of the scope, so a test that fails half way
// still cleans up.
struct List {
    Node* head = nullptr;
    ~List() { Chain::Free(head); }
    // Follows next i times without a bounds check, so i must be below the number of nodes.
    Node* At(int i) const
    {
        Node* n = head;
        while (i-- > 0)
            n = n->next;
        return n;
    }
};
}

TEST(CoreChain, AppendKeepsEndCaches)
{
    List l;
    for (int v : {1, 2, 3})
        ASSERT_EQ(Chain::Append(&l.head, v), 0);
    // The first and last nodes carry the head and tail pointers; a node between them holds null in
    // both, and FindHead and FindTail still have to answer from there.
    Node *a = l.At(0), *b = l.At(1), *c = l.At(2);
    EXPECT_EQ(a->head, a);
    EXPECT_EQ(a->tail, c);
    EXPECT_EQ(c->head, a);
    EXPECT_EQ(c->tail, c);
    EXPECT_EQ(b->head, nullptr);
    EXPECT_EQ(b->tail, nullptr);
    EXPECT_EQ(Chain::Count(l.head), 3);
    EXPECT_EQ(Chain::FindTail(a), c);
    EXPECT_EQ(Chain::FindHead(b), a);
}

TEST(CoreChain, RemoveFirstMiddleLastAndOnly)
{
    {
        List l;
        for (int v : {1, 2, 3})
            Chain::Append(&l.head, v);
        EXPECT_EQ(Chain::Remove(&l.head, 2), 0);
        Node *a = l.At(0), *c = l.At(1);
        EXPECT_EQ(c->value, 3);
        EXPECT_EQ(a->tail, c);
        EXPECT_EQ(c->head, a);
    }
    {
        List l;
        for (int v : {1, 2, 3})
            Chain::Append(&l.head, v);
        EXPECT_EQ(Chain::Remove(&l.head, 1), 0);
        // The second node becomes the first, so it must take over both caches and lose its link to
        // the removed node.
        Node* b = l.head;
        EXPECT_EQ(b->value, 2);
        EXPECT_EQ(b->head, b);
        EXPECT_EQ(b->tail, l.At(1));
        EXPECT_EQ(b->previous, nullptr);
    }
    {
        List l;
        for (int v : {1, 2, 3})
            Chain::Append(&l.head, v);
        EXPECT_EQ(Chain::Remove(&l.head, 3), 0);
        EXPECT_EQ(l.head->tail, l.At(1));
        EXPECT_EQ(l.At(1)->next, nullptr);
        // Appending after a removal finds the new last node.
        Chain::Append(&l.head, 9);
        EXPECT_EQ(l.At(2)->value, 9);
    }
    {
        List l;
        Chain::Append(&l.head, 5);
        EXPECT_EQ(Chain::Remove(&l.head, 5), 0);
        EXPECT_EQ(l.head, nullptr);
        // Removing from an empty chain returns 1, the same answer as for a value that is not
        // found.
        EXPECT_EQ(Chain::Remove(&l.head, 5), 1);
    }
    {
        List l;
        for (int v : {3, 5, 3})
            Chain::Append(&l.head, v);
        // One call removes one node, the first that matches: 3, 5, 3 becomes 5, 3.
        EXPECT_EQ(Chain::Remove(&l.head, 3), 0);
        EXPECT_EQ(l.At(0)->value, 5);
        EXPECT_EQ(l.At(1)->value, 3);
    }
}

TEST(CoreChain, JoinCutsForeignLinks)
{
    List a, b;
    for (int v : {1, 2})
        Chain::Append(&a.head, v);
    for (int v : {7, 8})
        Chain::Append(&b.head, v);
    a.head = Chain::Join(a.head, b.head);
    // The nodes now belong to a; without this both destructors would free them.
    b.head = nullptr;
    EXPECT_EQ(Chain::Count(a.head), 4);
    EXPECT_EQ(a.head->tail->value, 8);
    EXPECT_EQ(Chain::Join(nullptr, a.head), a.head);
    EXPECT_EQ(Chain::Join(a.head, nullptr), a.head);
}

TEST(CoreChain, EqualityByElementType)
{
    SgChainNode<SgVec2f>* l = nullptr;
    SgChain<SgVec2f>::Append(&l, SgVec2f(1, 2));
    // Vectors compare with a tolerance: a difference of 0.002 is too much, one of 0.0005 still
    // counts as equal.
    EXPECT_EQ(SgChain<SgVec2f>::Remove(&l, SgVec2f(1.002f, 2)), 1);
    EXPECT_EQ(SgChain<SgVec2f>::Remove(&l, SgVec2f(1.0005f, 2)), 0);
    EXPECT_EQ(l, nullptr);

    SgChainNode<SgString>* s = nullptr;
    SgChain<SgString>::Append(&s, SgString("a"));
    // Strings do not match here even with the same text, so Remove and Replace both return 1 and
    // the node stays.
    EXPECT_EQ(SgChain<SgString>::Remove(&s, SgString("a")), 1);
    EXPECT_EQ(SgChain<SgString>::Replace(s, SgString("a"), SgString("b")), 1);
    SgChain<SgString>::Free(s);

    SgChainNode<float>* f = nullptr;
    SgChain<float>::Append(&f, 1.5f);
    EXPECT_EQ(SgChain<float>::Replace(f, 1.5f, 2.5f), 0);
    EXPECT_EQ(f->value, 2.5f);
    SgChain<float>::Free(f);
}
