#pragma once
// The value of a slot, shared by every (slot, box) element tied to it: the elements of one slot
// for every box of its model, and the two ends of each data link. The elements form a graph; a
// graph that falls apart when a link is cut is split into two objects. The object belongs to its
// elements and to the slots pointing at it: it deletes itself when it has neither (a slot whose
// model has no box at the moment keeps its value).
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "StrPtr.h"
#include "katArray.h"
#include "katSmartPointer.h"

class kaxObject;
class kaxSimpleBox;
class kaxSlot;

class kaxSlotSharedObject {
public:
    using Element = std::pair<kaxSlot *, kaxSimpleBox *>;

    virtual ~kaxSlotSharedObject();
    kaxSlotSharedObject &operator=(kaxSlotSharedObject const &) = delete;

    kaxObject const *RefSlotValue() const { return m_value; }
    // A copy of the value replaces the current one; no action runs and nothing is sent.
    void SetSlotValue(kaxObject const *value);

    // Nothing when either is null or the element is present already.
    void Attach(kaxSimpleBox *box, kaxSlot *slot);
    // Removes the element; deletes this object when nothing holds it any more.
    void Detach(kaxSimpleBox *box, kaxSlot *slot);

    // Every sharing slot's preset action (or its model's SimplePreset), first refusal wins.
    bool Preset(StrPtr const &name, kaxObject const *value);
    // Stores a copy of a value of the current type, runs the sharing slots' set actions with the
    // previous value and sends operation 17 to the boxes of every sharing model.
    bool Set(StrPtr const &name, kaxObject const *value, kaxSimpleBox *source);

    // Points every slot among the elements at this object.
    void ChangeSlotObject();
    // The data-link edge between two elements of this object.
    bool AddSlotElement(kaxSimpleBox *child, kaxSimpleBox *parent, kaxSlot *childSlot, kaxSlot *parentSlot);
    bool RemoveSlotElement(kaxSimpleBox *child, kaxSimpleBox *parent, kaxSlot *childSlot, kaxSlot *parentSlot);
    // The box of every element, in element order (a box once per element it has here).
    katSmartPointer<katArray<kaxSimpleBox *>> GetSharingBox() const;

    // Joins the child's object `child` into `parent` (or the other way round, whichever moves
    // fewer elements) and ties the link's two elements; the surviving object holds the parent's
    // value and is returned, with the moved slots pointing at it; the emptied object goes with
    // its last slot.
    static kaxSlotSharedObject *Merge(kaxSlotSharedObject *child, kaxSlotSharedObject *parent,
                                      kaxSimpleBox *childBox, kaxSimpleBox *parentBox, StrPtr const &slotName);
    // Cuts the link's edge; when the child's side then stands apart, it moves to a new object,
    // which gets a copy of the value and is returned. Null when both sides stay tied (the edge
    // is removed all the same) or when the child has no primary slot.
    kaxSlotSharedObject *Split(kaxSimpleBox *childBox, kaxSimpleBox *parentBox, StrPtr const &slotName);

    unsigned GetElementCount() const { return static_cast<unsigned>(m_elements.size()); }
    bool HasElement(kaxSimpleBox *box, kaxSlot *slot) const;

protected:
    kaxObject *SwapSlotValue(kaxObject *value);
    bool CheckSlotType(kaxObject const *value) const;

private:
    friend class kaxSlot;
    kaxSlotSharedObject(kaxObject const *value, kaxSlot *slot);
    kaxSlotSharedObject(kaxSlotSharedObject const &o);

    struct ElementLess {
        bool operator()(Element const &a, Element const &b) const
        {
            auto sa = reinterpret_cast<uintptr_t>(a.first), sb = reinterpret_cast<uintptr_t>(b.first);
            if (sa != sb)
                return sa < sb;
            return reinterpret_cast<uintptr_t>(a.second) < reinterpret_cast<uintptr_t>(b.second);
        }
    };
    // Each element with its data-link neighbours; elements of one slot are neighbours of each
    // other without being listed (a model shared by many boxes would otherwise cost n*n entries).
    using Table = std::map<Element, std::vector<Element>, ElementLess>;

    // The distinct slots among the elements, in element order.
    std::vector<kaxSlot *> distinct_slots() const;
    // Moves the piece of the graph reachable from `start` into `dest`.
    void split_slot_object(Element const &start, kaxSlotSharedObject &dest);
    static bool remove_slot_element(std::vector<Element> &list, Element const &e);
    static bool search_slot_element(std::vector<Element> const &list, Element const &e);
    // Slots pointing at this object (kaxSlot::SetSlotObject keeps the count).
    void add_slot_ref() { ++m_slotRefs; }
    void release_slot_ref();
    void delete_if_unused();

    Table m_elements;
    kaxObject *m_value = nullptr;
    unsigned m_slotRefs = 0;
};
