/*
 * Keeps one value in common for a group of slots and the boxes that use them. The elements form a
 * graph keyed by slot and box: explicit links join a child's element to its parent's, and elements
 * of the same slot count as joined without a link. Merge pools two groups under the parent's
 * value, and Split walks the graph to see whether a cut really parts them. Set swaps the value in
 * and then runs the models' actions and notifications. The object deletes itself once it has
 * neither elements nor slot references, so it must live on the heap.
 */
#include "kaxSlotSharedObject.h"

#include <algorithm>

#include "kaxCoreKernel.h"
#include "kaxEachOnce.h"
#include "kaxObject.h"
#include "kaxOPParam.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleModel.h"
#include "kaxSlot.h"

// Takes a copy, so the caller keeps its own value. A null value makes an object that Set refuses
// until a value is put in, since CheckSlotType needs one to compare with.
kaxSlotSharedObject::kaxSlotSharedObject(kaxObject const *value, kaxSlot *)
    : m_value(value ? value->Copy() : nullptr)
{
}

// Elements and links are copied, but the reference count starts at 0 because no slot points to the
// copy yet.
kaxSlotSharedObject::kaxSlotSharedObject(kaxSlotSharedObject const &o)
    : m_elements(o.m_elements), m_value(o.m_value ? o.m_value->Copy() : nullptr), m_slotRefs(0)
{
}

kaxSlotSharedObject::~kaxSlotSharedObject()
{
    delete m_value;
}

void kaxSlotSharedObject::SetSlotValue(kaxObject const *value)
{
    // Copied before the old value is deleted, so passing in the value held here works too.
    kaxObject *copy = value ? value->Copy() : nullptr;
    delete m_value;
    m_value = copy;
}

// Ownership crosses both ways: the object takes over the new value, and the caller must delete or
// hand on the returned one.
kaxObject *kaxSlotSharedObject::SwapSlotValue(kaxObject *value)
{
    kaxObject *old = m_value;
    m_value = value;
    return old;
}

bool kaxSlotSharedObject::CheckSlotType(kaxObject const *value) const
{
    return m_value && value && m_value->GetType() == value->GetType();
}

bool kaxSlotSharedObject::HasElement(kaxSimpleBox *box, kaxSlot *slot) const
{
    // The slot comes first in the key, so the map keeps all boxes of one slot side by side;
    // distinct_slots, Merge and split_slot_object rely on that order.
    return m_elements.count(Element(slot, box)) != 0;
}

void kaxSlotSharedObject::Attach(kaxSimpleBox *box, kaxSlot *slot)
{
    if (!box || !slot)
        return;
    // Elements of the same slot are neighbours implicitly; a second attach changes nothing.
    m_elements.emplace(Element(slot, box), std::vector<Element>());
}

// Takes the element out of its neighbours' lists before erasing it. This may delete the object, so
// a caller must not touch it afterwards.
void kaxSlotSharedObject::Detach(kaxSimpleBox *box, kaxSlot *slot)
{
    auto it = m_elements.find(Element(slot, box));
    if (it == m_elements.end())
        return;
    Element const e = it->first;
    for (Element const &n : it->second) {
        auto nit = m_elements.find(n);
        if (nit != m_elements.end())
            remove_slot_element(nit->second, e);
    }
    m_elements.erase(it);
    delete_if_unused();
}

void kaxSlotSharedObject::release_slot_ref()
{
    if (m_slotRefs > 0)
        --m_slotRefs;
    delete_if_unused();
}

void kaxSlotSharedObject::delete_if_unused()
{
    if (m_elements.empty() && m_slotRefs == 0)
        delete this;
}

// Comparing with the last slot found is enough, as equal slots are adjacent: (s1, a), (s1, b),
// (s2, a) gives s1, s2.
std::vector<kaxSlot *> kaxSlotSharedObject::distinct_slots() const
{
    std::vector<kaxSlot *> slots;
    for (auto const &entry : m_elements)
        if (slots.empty() || slots.back() != entry.first.first)
            slots.push_back(entry.first.first);
    return slots;
}

// Asks each slot's model under that slot's own name, since linked slots may be named differently;
// the first refusal ends the round.
bool kaxSlotSharedObject::Preset(StrPtr const &, kaxObject const *value)
{
    for (kaxSlot *slot : distinct_slots()) {
        kaxSimpleModel *model = slot->RefModel();
        if (!model)
            continue;
        bool ok = slot->RefPresetAction() ? (model->*slot->RefPresetAction())(slot->RefSlotName(), value)
                                          : model->SimplePreset(slot->RefSlotName(), value);
        if (!ok)
            return false;
    }
    return true;
}

bool kaxSlotSharedObject::Set(StrPtr const &, kaxObject const *value, kaxSimpleBox *source)
{
    if (!CheckSlotType(value))
        return false;
    // The new value is in place before any action runs; actions and notifications receive the
    // previous one, which is therefore deleted only at the end.
    kaxObject *previous = SwapSlotValue(value->Copy());
    // The slots are taken before any action runs: an action may start further operations.
    for (kaxSlot *slot : distinct_slots()) {
        kaxSimpleModel *model = slot->RefModel();
        if (!model)
            continue;
        StrPtr const name(slot->RefSlotName());
        if (slot->RefSetAction())
            (model->*slot->RefSetAction())(name, previous);
        else
            model->SimpleSet(name, previous);
        katArray<kaxSimpleBox *> const &boxes = model->RefSharedBoxList();
        if (boxes.GetLength() == 0)
            continue;
        kaxCoreKernel *kernel = boxes[0u]->RefKernel();
        if (!kernel)
            continue;
        kaxOPPSlotValue record(name, previous);
        // The model's boxes as they stand at each step: a receiver may destroy one of them.
        kaxTellEachOnce(boxes, [&](kaxSimpleBox *box) {
            kernel->OperationNotification(KAX_OP_SLOT_VALUE, box, source, &record);
            return true;
        });
    }
    delete previous;
    return true;
}

void kaxSlotSharedObject::ChangeSlotObject()
{
    for (auto const &entry : m_elements)
        entry.first.first->SetSlotObject(this);
}

bool kaxSlotSharedObject::remove_slot_element(std::vector<Element> &list, Element const &e)
{
    auto it = std::find(list.begin(), list.end(), e);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

bool kaxSlotSharedObject::search_slot_element(std::vector<Element> const &list, Element const &e)
{
    return std::find(list.begin(), list.end(), e) != list.end();
}

// Links two elements already in this object, in both directions. A missing element, a link to
// itself or an existing link gives false.
bool kaxSlotSharedObject::AddSlotElement(kaxSimpleBox *child, kaxSimpleBox *parent, kaxSlot *childSlot,
                                         kaxSlot *parentSlot)
{
    Element const c(childSlot, child), p(parentSlot, parent);
    auto ci = m_elements.find(c), pi = m_elements.find(p);
    if (ci == m_elements.end() || pi == m_elements.end() || c == p)
        return false;
    if (search_slot_element(ci->second, p) || search_slot_element(pi->second, c))
        return false;
    ci->second.push_back(p);
    pi->second.push_back(c);
    return true;
}

bool kaxSlotSharedObject::RemoveSlotElement(kaxSimpleBox *child, kaxSimpleBox *parent, kaxSlot *childSlot,
                                            kaxSlot *parentSlot)
{
    Element const c(childSlot, child), p(parentSlot, parent);
    auto ci = m_elements.find(c), pi = m_elements.find(p);
    if (ci == m_elements.end() || pi == m_elements.end())
        return false;
    remove_slot_element(ci->second, p);
    remove_slot_element(pi->second, c);
    return true;
}

// Holds one entry per element, so a box that shares through two slots appears twice.
katSmartPointer<katArray<kaxSimpleBox *>> kaxSlotSharedObject::GetSharingBox() const
{
    auto *boxes = new katArray<kaxSimpleBox *>(8, 8);
    for (auto const &entry : m_elements)
        boxes->Append(entry.first.second);
    return katSmartPointer<katArray<kaxSimpleBox *>>(boxes);
}

// The caller must go on with the returned object, which may be the child's, and treat the other
// one as gone.
kaxSlotSharedObject *kaxSlotSharedObject::Merge(kaxSlotSharedObject *child, kaxSlotSharedObject *parent,
                                                kaxSimpleBox *childBox, kaxSimpleBox *parentBox,
                                                StrPtr const &slotName)
{
    if (!parent)
        return nullptr;
    kaxSlotSharedObject *survivor = parent;
    kaxSlotSharedObject *absorbed = child;
    if (child && child != parent) {
        // The bigger object takes the other's elements: linking many boxes one by one to one
        // slot stays linear.
        if (child->m_elements.size() > parent->m_elements.size()) {
            survivor = child;
            absorbed = parent;
            // The parent's value wins even when the child's object survives: 5 child elements and
            // 2 parent elements end as 7 in the child's object, with the parent's value.
            delete survivor->SwapSlotValue(parent->SwapSlotValue(nullptr));
        }
        std::vector<kaxSlot *> moved;
        for (auto &entry : absorbed->m_elements) {
            if (moved.empty() || moved.back() != entry.first.first)
                moved.push_back(entry.first.first);
            survivor->m_elements.emplace(entry.first, std::move(entry.second));
        }
        absorbed->m_elements.clear();
        // Only the moved slots change objects; the last one to let go deletes the emptied object.
        for (kaxSlot *slot : moved)
            slot->SetSlotObject(survivor);
    }
    // The link can only be made now, because AddSlotElement needs both elements in one object.
    kaxSlot *childSlot = childBox ? childBox->RefPrimarySlot() : nullptr;
    kaxSlot *parentSlot = parentBox ? parentBox->RefSlot(slotName) : nullptr;
    if (childSlot && parentSlot)
        survivor->AddSlotElement(childBox, parentBox, childSlot, parentSlot);
    return survivor;
}

// Moves everything reachable from the start into dest. An element may be pending several times;
// once moved it is no longer found and is skipped.
void kaxSlotSharedObject::split_slot_object(Element const &start, kaxSlotSharedObject &dest)
{
    std::vector<Element> pending{start};
    std::vector<kaxSlot *> expanded;
    while (!pending.empty()) {
        Element const e = pending.back();
        pending.pop_back();
        auto it = m_elements.find(e);
        if (it == m_elements.end())
            continue;
        std::vector<Element> links = std::move(it->second);
        m_elements.erase(it);
        for (Element const &n : links)
            pending.push_back(n);
        dest.m_elements.emplace(e, std::move(links));
        // The other elements of the same slot are neighbours too.
        if (std::find(expanded.begin(), expanded.end(), e.first) == expanded.end()) {
            expanded.push_back(e.first);
            // A null box sorts ahead of the real ones, so the search lands on the slot's first
            // remaining element.
            for (auto s = m_elements.lower_bound(Element(e.first, nullptr));
                 s != m_elements.end() && s->first.first == e.first; ++s)
                pending.push_back(s->first);
        }
    }
}

// Cuts one link and returns the child's part as a new object, or null when nothing came apart.
// With links A-B, B-C and A-C, cutting A-B still reaches B through C, so all elements return,
// though the cut link stays removed.
kaxSlotSharedObject *kaxSlotSharedObject::Split(kaxSimpleBox *childBox, kaxSimpleBox *parentBox,
                                                StrPtr const &slotName)
{
    kaxSlot *childSlot = childBox ? childBox->RefPrimarySlot() : nullptr;
    kaxSlot *parentSlot = parentBox ? parentBox->RefSlot(slotName) : nullptr;
    if (!childSlot)
        return nullptr;
    Element const c(childSlot, childBox), p(parentSlot, parentBox);
    if (parentSlot)
        RemoveSlotElement(childBox, parentBox, childSlot, parentSlot);
    if (!m_elements.count(c))
        return nullptr;
    auto *piece = new kaxSlotSharedObject(nullptr, nullptr);
    split_slot_object(c, *piece);
    if (m_elements.empty() || piece->m_elements.count(p)) {
        // Still tied through another path: everything goes back.
        for (auto &entry : piece->m_elements)
            m_elements.emplace(entry.first, std::move(entry.second));
        piece->m_elements.clear();
        delete piece;
        return nullptr;
    }
    // The value is copied before the slots are pointed over, so they never meet a piece without
    // it; from here on the two parts change independently.
    piece->m_value = m_value ? m_value->Copy() : nullptr;
    // This object keeps its elements, so pointing the piece's slots away cannot delete it.
    piece->ChangeSlotObject();
    return piece;
}
