// The kernel's doubly linked list: elements by value in nodes linked in a ring through one
// sentinel node (the end position). Access by index walks from the nearer end; iterators are
// (list, node) pairs and stay valid while their node is in the list.
#pragma once

#include <cstdint>

// Keeps copies of the elements in heap nodes that the list owns. The links form a closed ring, so
// an empty list is the sentinel pointing at itself and linking never has to test for null. Nodes
// enter through LinkBefore and leave singly through Unlink, which keep m_count in step. Calls that
// take an index go through NodeAt, which yields the sentinel when the index is out of range. T
// must be default constructible, because the sentinel carries an element too.
template <class T>
class katChainedList {
public:
    struct ChainNode {
        ChainNode() : element(), previous(nullptr), next(nullptr) {}
        explicit ChainNode(T const &e) : element(e), previous(nullptr), next(nullptr) {}
        T element;
        ChainNode *previous;
        ChainNode *next;
    };

    // L and R carry the constness, so one body serves both iterator kinds. Stepping makes no end
    // check: ++ on the last element reaches the sentinel, and one more ++ wraps round to the head.
    template <class L, class R>
    class basic_iterator {
    public:
        basic_iterator() : m_list(nullptr), m_node(nullptr) {}
        basic_iterator(L *list, ChainNode *node) : m_list(list), m_node(node) {}
        R &operator*() const { return m_node->element; }
        R *operator->() const { return &m_node->element; }
        basic_iterator &operator++()
        {
            m_node = m_node->next;
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator old = *this;
            m_node = m_node->next;
            return old;
        }
        basic_iterator &operator--()
        {
            m_node = m_node->previous;
            return *this;
        }
        basic_iterator operator--(int)
        {
            basic_iterator old = *this;
            m_node = m_node->previous;
            return old;
        }
        bool operator==(basic_iterator const &o) const { return m_list == o.m_list && m_node == o.m_node; }
        bool operator!=(basic_iterator const &o) const { return !(*this == o); }
        ChainNode *GetNode() const { return m_node; }

    private:
        L *m_list;
        ChainNode *m_node;
    };
    using iterator = basic_iterator<katChainedList, T>;
    using const_iterator = basic_iterator<katChainedList const, T const>;

    katChainedList() : m_sentinel(new ChainNode()), m_count(0)
    {
        m_sentinel->previous = m_sentinel->next = m_sentinel;
    }
    // Delegating first creates the sentinel that Joint links against. If copying an element then
    // throws, the destructor still runs and frees the nodes made so far.
    katChainedList(katChainedList const &other) : katChainedList() { Joint(other); }
    // Virtual so that owners deleting a list through a base pointer stay sound.
    virtual ~katChainedList()
    {
        RemoveAll();
        delete m_sentinel;
        m_sentinel = nullptr;
    }

    virtual unsigned GetLength() const { return m_count; }

    virtual T &At(unsigned i)
    {
        if (i >= m_count)
            throw 0;
        return *GetIterator(i);
    }
    virtual T const &At(unsigned i) const
    {
        if (i >= m_count)
            throw 0;
        return *GetIterator(i);
    }

    virtual iterator Append(T const &x)
    {
        // The copy is complete before any link changes, so x may be an element of this list, and a
        // copy that throws leaves the list as it was.
        ChainNode *n = new ChainNode(x);
        LinkBefore(n, m_sentinel);
        return iterator(this, n);
    }

    virtual iterator Insert(unsigned i, T const &x)
    {
        // An index equal to the length is refused too, so an empty list accepts no Insert; adding
        // at the end takes Append.
        if (i >= m_count)
            return GetEnd();
        ChainNode *at = NodeAt(i);
        ChainNode *n = new ChainNode(x);
        LinkBefore(n, at);
        return iterator(this, n);
    }

    virtual void operator=(katChainedList const &other)
    {
        if (&other == this)
            return;
        RemoveAll();
        Joint(other);
    }

    virtual bool Set(unsigned i, T const &x)
    {
        ChainNode *n = NodeAt(i);
        if (n == m_sentinel)
            return false;
        n->element = x;
        return true;
    }

    // Relinks the two nodes instead of copying elements, so an iterator follows its element to the
    // new position.
    virtual bool Swap(unsigned i, unsigned j)
    {
        if (i >= m_count || j >= m_count)
            return false;
        if (i == j)
            return true;
        // a has to be the earlier node. With neighbours in the other order, b's successor would be
        // a itself, and a would be relinked before itself.
        if (i > j) {
            unsigned t = i;
            i = j;
            j = t;
        }
        ChainNode *a = NodeAt(i);
        ChainNode *b = NodeAt(j);
        // Move b before a, then a before b's old successor; this also covers neighbours.
        ChainNode *after = b->next;
        Unlink(b);
        LinkBefore(b, a);
        Unlink(a);
        LinkBefore(a, after);
        return true;
    }

    virtual iterator RemoveAt(unsigned i)
    {
        if (i >= m_count)
            return GetEnd();
        ChainNode *n = NodeAt(i);
        // Read before Unlink clears the node's links. After the last element this is the sentinel,
        // so the result equals GetEnd().
        ChainNode *next = n->next;
        Unlink(n);
        delete n;
        return iterator(this, next);
    }

    virtual void RemoveAll()
    {
        ChainNode *n = m_sentinel->next;
        while (n != m_sentinel) {
            ChainNode *next = n->next;
            delete n;
            n = next;
        }
        m_sentinel->previous = m_sentinel->next = m_sentinel;
        m_count = 0;
    }

    // This list becomes a's elements followed by b's (b's followed by a's when this list is b).
    virtual void Joint(katChainedList const &a, katChainedList const &b)
    {
        bool isA = &a == this, isB = &b == this;
        // When both arguments are this list it stays unchanged; its elements are not doubled.
        if (isA && isB)
            return;
        if (isA) {
            Joint(b);
        } else if (isB) {
            Joint(a);
        } else {
            RemoveAll();
            Joint(a);
            Joint(b);
        }
    }

    virtual void Joint(katChainedList const &other)
    {
        // Without this test a non-empty list would grow without end, since each Append puts a new
        // node ahead of the sentinel the loop is waiting for.
        if (&other == this)
            return;
        for (ChainNode *n = other.m_sentinel->next; n != other.m_sentinel; n = n->next)
            Append(n->element);
    }

    // On an empty list the sentinel's neighbours are itself, so head and tail both equal GetEnd().
    virtual const_iterator GetHead() const { return const_iterator(this, m_sentinel->next); }
    virtual iterator GetHead() { return iterator(this, m_sentinel->next); }
    virtual const_iterator GetTail() const { return const_iterator(this, m_sentinel->previous); }
    virtual iterator GetTail() { return iterator(this, m_sentinel->previous); }
    virtual const_iterator GetEnd() const { return const_iterator(this, m_sentinel); }
    virtual iterator GetEnd() { return iterator(this, m_sentinel); }
    virtual const_iterator GetIterator(unsigned i) const { return const_iterator(this, NodeAt(i)); }
    virtual iterator GetIterator(unsigned i) { return iterator(this, NodeAt(i)); }

private:
    // Walks at most about half the list. With 5 elements, index 1 goes forward from the head,
    // while index 3 takes 5 - 3 = 2 steps back from the sentinel. An index at or past the length
    // takes neither branch and returns the sentinel, which Set relies on to detect it.
    ChainNode *NodeAt(unsigned i) const
    {
        ChainNode *n = m_sentinel;
        if (i < m_count / 2) {
            n = n->next;
            for (unsigned k = 0; k < i; ++k)
                n = n->next;
        } else if (i < m_count) {
            for (unsigned k = 0; k < m_count - i; ++k)
                n = n->previous;
        }
        return n;
    }

    // With the sentinel as p this appends. p->previous must be read before it is overwritten, or
    // the old neighbour would be lost.
    void LinkBefore(ChainNode *n, ChainNode *p)
    {
        n->previous = p->previous;
        p->previous->next = n;
        p->previous = n;
        n->next = p;
        ++m_count;
    }

    // Does not free the node: the caller either deletes it or links it in again, as Swap does.
    void Unlink(ChainNode *n)
    {
        n->previous->next = n->next;
        n->next->previous = n->previous;
        n->previous = n->next = nullptr;
        --m_count;
    }

    ChainNode *m_sentinel;
    uint32_t m_count;
};
