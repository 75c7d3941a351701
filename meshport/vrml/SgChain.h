// Doubly linked list of the runtime. A list is a pointer to its first node; the two end nodes of a
// chain cache each other (head and tail links), so appending finds the last node without a walk.
#pragma once

#include <cmath>
#include <new>

#include "SgCol.h"
#include "SgImage.h"
#include "SgObject.h"
#include "SgRotation.h"
#include "SgString.h"
#include "SgVec2f.h"
#include "SgVec3f.h"

// Nodes and static functions for lists that callers hold as a plain pointer to the first node.
// Append and Join find the ends through the caches, relink the nodes and then write fresh caches
// into the two new end nodes. Inner nodes carry none, since a stale one would send FindHead or
// FindTail to the wrong node. Remove repairs the caches in the same way.
template <class T>
struct SgChainNode {
    T value{};
    SgChainNode* previous = nullptr;
    SgChainNode* next = nullptr;
    SgChainNode* head = nullptr;   // cached first node, or null
    SgChainNode* tail = nullptr;   // cached last node, or null

    SgChainNode() = default;
    explicit SgChainNode(const T& v) : value(v) {}
};

// Element equality used by Remove and Replace.
inline bool SgChainEqual(int a, int b) { return a == b; }
inline bool SgChainEqual(SGBOOL a, SGBOOL b) { return a == b; }
// Floats must match exactly, unlike the vectors below, and a NaN matches nothing.
inline bool SgChainEqual(float a, float b) { return a == b; }
// Pointers match by address; what they point at is not compared.
template <class P>
inline bool SgChainEqual(P* a, P* b) { return a == b; }
// Each component may differ by up to 0.001: 1.0005 matches 1, 1.002 does not.
inline bool SgChainEqual(const SgVec2f& a, const SgVec2f& b)
{
    return std::fabs(a.x - b.x) <= 0.001f && std::fabs(a.y - b.y) <= 0.001f;
}
inline bool SgChainEqual(const SgVec3f& a, const SgVec3f& b)
{
    return std::fabs(a.x - b.x) <= 0.001f && std::fabs(a.y - b.y) <= 0.001f && std::fabs(a.z - b.z) <= 0.001f;
}
// No rotation, string, colour or image element is ever found equal: nothing edits such lists by value.
inline bool SgChainEqual(const SgRotation&, const SgRotation&) { return false; }
inline bool SgChainEqual(const SgString&, const SgString&) { return false; }
inline bool SgChainEqual(const SgCol&, const SgCol&) { return false; }
inline bool SgChainEqual(const SgImage&, const SgImage&) { return false; }

// Holds no state of its own. The caller owns the list pointer and passes its address where the
// first node can change.
template <class T>
class SgChain {
public:
    using Node = SgChainNode<T>;

    static Node* FindHead(Node* n)
    {
        if (!n)
            return nullptr;
        // The cache is believed without a check, so code that relinks nodes must clear or renew
        // it.
        if (n->head)
            return n->head;
        while (n->previous)
            n = n->previous;
        return n;
    }

    static Node* FindTail(Node* n)
    {
        if (!n)
            return nullptr;
        if (n->tail)
            return n->tail;
        while (n->next)
            n = n->next;
        return n;
    }

    // Walks both ways from the node, so the whole chain is cleared whichever node is given.
    static void ClearCaches(Node* n)
    {
        if (!n)
            return;
        for (Node* p = n; p; p = p->next)
            p->head = p->tail = nullptr;
        for (Node* p = n->previous; p; p = p->previous)
            p->head = p->tail = nullptr;
    }

    // Puts chain behind the last node of list and returns the list pointer. Joining A-B and C
    // takes t = B, h = A and e = C; afterwards A and C both cache head A and tail C, and B caches
    // nothing.
    static Node* Join(Node* list, Node* chain)
    {
        if (!list)
            return chain;
        if (!chain)
            return list;
        Node* t = FindTail(list);
        Node* h = FindHead(t);
        Node* e = FindTail(chain);
        // The cached tail may have a successor. That part is cut off and becomes a chain of its
        // own.
        if (t->next) {
            Node* cut = t->next;
            t->next = nullptr;
            cut->previous = nullptr;
            // Done after the cut, so the walk stays within the detached part.
            ClearCaches(cut);
        }
        // A chain given from its middle is taken from that node on; the nodes before it stay
        // behind.
        if (chain->previous) {
            Node* before = chain->previous;
            chain->previous = nullptr;
            before->next = nullptr;
            ClearCaches(before);
        }
        t->next = chain;
        chain->previous = t;
        // Clear first, set afterwards: with one-node lists t is also h, or chain is also e, and
        // clearing last would wipe the new caches.
        t->head = t->tail = nullptr;
        chain->head = chain->tail = nullptr;
        h->head = h;
        h->tail = e;
        e->head = h;
        e->tail = e;
        return list;
    }

    static int Count(const Node* list)
    {
        int n = 0;
        for (const Node* p = list; p; p = p->next)
            ++n;
        return n;
    }

    // Deletes the given node and those after it, last one first; nodes before it stay allocated.
    static void Free(Node* list)
    {
        if (!list)
            return;
        if (list->previous) {
            list->previous->next = nullptr;
            list->previous = nullptr;
        }
        Node* last = list;
        while (last->next)
            last = last->next;
        // The backward walk ends at the given node, because its previous link was cleared above.
        while (last) {
            Node* prev = last->previous;
            delete last;
            last = prev;
        }
    }

    // Returns 0, or 1 when memory runs out, with the list left as it was. The value is copied into
    // the node.
    static int Append(Node** holder, const T& value)
    {
        Node* n = new (SgNoThrow) Node(value);
        if (!n)
            return 1;
        *holder = Join(*holder, n);
        return 0;
    }

    // Removes the first match only and returns 1 when there is none. *holder must be the first
    // node, since the search runs forward from it.
    static int Remove(Node** holder, const T& value)
    {
        Node* n = *holder;
        while (n && !SgChainEqual(n->value, value))
            n = n->next;
        if (!n)
            return 1;
        Node* p = n->previous;
        Node* s = n->next;
        if (!p && !s) {
            *holder = nullptr;
        } else if (!p) {
            // The removed head may know the tail; taking it from there saves a walk.
            Node* last = n->tail ? n->tail : FindTail(s);
            s->previous = nullptr;
            s->head = s;
            s->tail = last;
            last->head = s;
            last->tail = last;
            *holder = s;
        } else if (!s) {
            Node* f = n->head ? n->head : FindHead(p);
            f->head = f;
            f->tail = p;
            p->head = f;
            p->tail = p;
            p->next = nullptr;
        } else {
            Node* h = FindHead(p);
            Node* e = FindTail(s);
            p->next = s;
            s->previous = p;
            // The neighbours are cleared before the ends are set, as p may be the head and s the
            // tail.
            p->head = p->tail = nullptr;
            s->head = s->tail = nullptr;
            h->head = h;
            h->tail = e;
            e->head = h;
            e->tail = e;
        }
        delete n;
        return 0;
    }

    // Changes the first match in place, so links and caches stay valid; returns 1 when nothing
    // matches.
    static int Replace(Node* list, const T& oldValue, const T& newValue)
    {
        for (Node* n = list; n; n = n->next)
            if (SgChainEqual(n->value, oldValue)) {
                n->value = newValue;
                return 0;
            }
        return 1;
    }
};
