/*
 * Keeps an ordered list of named slots and the list of boxes that share them. Boxes come and go
 * through Attach and Detach, which pass the change on to the slots; AddSlot and RemoveSlot in turn
 * tell the boxes' kernel. Values are read and written by finding a slot by name, and links between
 * boxes are made by merging or splitting slots. The model owns its slots but not its boxes, and it
 * ends its own life when the last box leaves. Copying and serialising both walk the slot list in
 * order.
 */
#include "kaxSimpleModel.h"

#include <cstring>

#include "kaxCoreKernel.h"
#include "kaxEachOnce.h"
#include "kaxKeywords.h"
#include "kaxLiveObjects.h"
#include "kaxOPParam.h"
#include "kaxSerializer.h"
#include "kaxSimpleBox.h"
#include "kaxSlotSharedObject.h"

// The prototype is built during static initialisation, so the constructor already runs before
// main.
kaxTypeObject kaxSimpleModel::_type(new kaxSimpleModel());

kaxSimpleModel::kaxSimpleModel() : m_boxes(8, 8), m_slots(8, 8)
{
    // The set is keyed by the kaxObject address, so the cast has to be the same when adding,
    // erasing and looking up.
    kaxLiveObjects::Set().insert(static_cast<kaxObject const *>(this));
}

kaxSimpleModel::~kaxSimpleModel()
{
    kaxLiveObjects::Set().erase(static_cast<kaxObject const *>(this));
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        delete m_slots[i];
}

kaxSimpleModel *kaxSimpleModel::DefaultModel()
{
    // Gives an empty model of the same class. Derived models override this, and onCopy relies on
    // it to get a copy of the right type.
    return new kaxSimpleModel();
}

void kaxSimpleModel::onInitSlots() {}

bool kaxSimpleModel::Attach(kaxSimpleBox *box)
{
    if (!box)
        return false;
    // There is no search for duplicates: a box attached twice is listed twice, and one Detach
    // takes out one entry.
    m_boxes.Append(box);
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        m_slots[i]->Attach(box);
    return true;
}

bool kaxSimpleModel::Detach(kaxSimpleBox *box)
{
    if (!box)
        return false;
    unsigned at = m_boxes.GetLength();
    for (unsigned i = 0; i < m_boxes.GetLength(); ++i)
        if (m_boxes[i] == box) {
            at = i;
            break;
        }
    // A box that is not in the list changes nothing, so a stray call cannot trigger the deletion
    // below.
    if (at == m_boxes.GetLength())
        return false;
    m_boxes.RemoveAt(at);
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        m_slots[i]->Detach(box);
    // This has to be the last step: after it no member may be touched, and only a constant is
    // returned. A model that was never attached does not get here and must be deleted by its
    // holder.
    if (m_boxes.GetLength() == 0)
        delete this;
    return true;
}

kaxSlot *kaxSimpleModel::RefSlot(StrPtr const &name) const
{
    // Names are compared byte by byte, so case matters. AddSlot refuses a name already present, so
    // at most one slot matches.
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        if (std::strcmp(m_slots[i]->RefSlotName().data(), name.data()) == 0)
            return m_slots[i];
    return nullptr;
}

kaxSlot *kaxSimpleModel::RefSlotAt(unsigned position) const
{
    return position < m_slots.GetLength() ? m_slots[position] : nullptr;
}

unsigned kaxSimpleModel::GetSlotIndex(StrPtr const &name) const
{
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        if (std::strcmp(m_slots[i]->RefSlotName().data(), name.data()) == 0)
            return i;
    // The largest unsigned value means not found. It is beyond the list, so RefSlotAt answers null
    // for it.
    return static_cast<unsigned>(-1);
}

void kaxSimpleModel::Set(StrPtr const &name, kaxObject const *value)
{
    kaxSlot *slot = RefSlot(name);
    // Preset can veto the change: when it returns false the slot keeps its value. An unknown name
    // is ignored without any report.
    if (slot && slot->Preset(name, value))
        slot->Set(name, value);
}

kaxObject const *kaxSimpleModel::Gimme(StrPtr const &name) const
{
    kaxSlot *slot = RefSlot(name);
    return slot ? slot->RefSlotValue() : nullptr;
}

katSmartPointer<katArray<StrPtr>> kaxSimpleModel::GetSlotNameList() const
{
    auto *names = new katArray<StrPtr>(m_slots.GetLength(), 16);
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        names->Append(m_slots[i]->RefSlotName());
    return katSmartPointer<katArray<StrPtr>>(names);
}

// Runs in the same order as GetSlotNameList, so entry i of both lists and RefSlotAt(i) belong to
// the same slot as long as no slot is added or removed in between.
katSmartPointer<katArray<StrPtr>> kaxSimpleModel::GetNickNameList() const
{
    auto *names = new katArray<StrPtr>(m_slots.GetLength(), 16);
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        names->Append(m_slots[i]->RefNickName());
    return katSmartPointer<katArray<StrPtr>>(names);
}

bool kaxSimpleModel::IsDefSlot(StrPtr const &name) const
{
    kaxSlot *slot = RefSlot(name);
    return slot && slot->IsDefault();
}

void kaxSimpleModel::UpdateView(int flag)
{
    for (unsigned i = 0; i < m_boxes.GetLength(); ++i)
        m_boxes[i]->UpdateView(flag);
}

bool kaxSimpleModel::AddSlot(StrPtr const &name, kaxObject const *value, StrPtr const &nickName,
                             kaxSlotSetAction setAction, kaxSlotPresetAction presetAction, bool isDefault)
{
    if (RefSlot(name))
        return false;
    auto *slot = new kaxSlot(this, value, name, nickName, setAction, presetAction, isDefault);
    // The new slot gets to know the boxes already attached; boxes that come later reach it through
    // Attach.
    for (unsigned i = 0; i < m_boxes.GetLength(); ++i)
        slot->Attach(m_boxes[i]);
    m_slots.Append(slot);
    // Without a box there is no kernel to tell, as when onCopy fills a fresh model.
    if (m_boxes.GetLength() == 0)
        return true;
    kaxSimpleBox *first = m_boxes[0u];
    if (kaxCoreKernel *kernel = first->RefKernel()) {
        kaxOPPSlotAll record(*slot);
        // The boxes as they stand at each step: a receiver may destroy one of them.
        kaxTellEachOnce(m_boxes, [&](kaxSimpleBox *box) {
            kernel->OperationNotification(KAX_OP_ADD_SLOT, box, first, &record);
            return true;
        });
    }
    return true;
}

bool kaxSimpleModel::RemoveSlot(StrPtr const &name)
{
    // Links end while the slot is still in the list, because the model's Disconnect finds the
    // parent slot by its name. This pass runs before the name is checked, so it also happens when
    // the result is false.
    kaxTellEachOnce(m_boxes, [&](kaxSimpleBox *b) {
        if (b->RefPrimarySlotName() == name)
            b->Disconnect();
        // A receiver told of one link's end may destroy another linked box, or link it elsewhere:
        // only boxes still alive and still linked to this one are let go.
        katSmartPointer<katArray<kaxSimpleBox *>> linked = b->RefDatalinkChildren(name);
        for (unsigned k = linked->GetLength(); k-- > 0;) {
            kaxSimpleBox *child = (*linked)[k];
            if (kaxLiveObjects::Set().count(static_cast<kaxObject const *>(child)) &&
                child->RefDatalinkParent() == b)
                child->Disconnect();
        }
        return true;
    });
    // Looked up only after the links are gone, since receivers have run by then and an earlier
    // position could be out of date.
    unsigned at = GetSlotIndex(name);
    if (at == static_cast<unsigned>(-1))
        return false;
    kaxSlot *slot = m_slots[at];
    for (unsigned i = 0; i < m_boxes.GetLength(); ++i)
        slot->Detach(m_boxes[i]);
    // Taken out before the notices go out, so a receiver asking for the name no longer finds the
    // slot.
    m_slots.RemoveAt(at);
    if (m_boxes.GetLength() > 0) {
        kaxSimpleBox *first = m_boxes[0u];
        if (kaxCoreKernel *kernel = first->RefKernel()) {
            kaxOPPSlotAll record(*slot);
            kaxTellEachOnce(m_boxes, [&](kaxSimpleBox *box) {
                kernel->OperationNotification(KAX_OP_REMOVE_SLOT, box, first, &record);
                return true;
            });
        }
    }
    // The record was built from the slot, so the slot is deleted only after the last receiver has
    // been told.
    delete slot;
    return true;
}

void kaxSimpleModel::SimpleSet(StrPtr const &, kaxObject const *) {}

bool kaxSimpleModel::SimplePreset(StrPtr const &, kaxObject const *)
{
    return true;
}

void kaxSimpleModel::CopyAttribute(kaxSimpleModel *) const {}

void kaxSimpleModel::ReadTerminate(kaxSerializer &) {}

void kaxSimpleModel::slot_copy(kaxSimpleModel *target) const
{
    // Goes through the target's AddSlot, so a slot the target already has under the same name
    // stays as it is.
    for (unsigned i = 0; i < m_slots.GetLength(); ++i) {
        kaxSlot const *s = m_slots[i];
        target->AddSlot(s->RefSlotName(), s->RefSlotValue(), s->RefNickName(), s->RefSetAction(),
                        s->RefPresetAction(), s->IsDefault());
    }
}

kaxObject *kaxSimpleModel::onCopy() const
{
    // The cast is needed because DefaultModel is not const. The copy starts with no boxes, and
    // CopyAttribute runs once the slots are in place.
    kaxSimpleModel *copy = const_cast<kaxSimpleModel *>(this)->DefaultModel();
    slot_copy(copy);
    CopyAttribute(copy);
    return copy;
}

bool kaxSimpleModel::Connect(kaxSimpleBox *parent, kaxSimpleBox *child, StrPtr const &slotName)
{
    // Must be called on the child's model; the parent may have another model or share this one.
    if (!parent || !child || child->RefModel() != this || !parent->RefModel())
        return false;
    kaxSlot *childSlot = child->RefPrimarySlot();
    kaxSlot *parentSlot = parent->RefModel()->RefSlot(slotName);
    // Both sides can name the same slot when parent and child share a model; a slot cannot be
    // merged with itself.
    if (!childSlot || !parentSlot || childSlot == parentSlot)
        return false;
    return parentSlot->MergeSlotObject(childSlot, child, parent, slotName);
}

bool kaxSimpleModel::Disconnect(kaxSimpleBox *parent, kaxSimpleBox *child, StrPtr const &slotName)
{
    if (!parent || !child || child->RefModel() != this || !parent->RefModel())
        return false;
    kaxSlot *childSlot = child->RefPrimarySlot();
    kaxSlot *parentSlot = parent->RefModel()->RefSlot(slotName);
    if (!childSlot || !parentSlot)
        return false;
    return parentSlot->SplitSlotObject(childSlot, child, parent, slotName);
}

KAX_DEFINE_TYPE_MEMBERS(kaxSimpleModel, kaxObject, "kaxSimpleModel")

bool kaxSimpleModel::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_MODEL;
}

bool kaxSimpleModel::ReadInternal(kaxSerializer &s)
{
    if (s.GetCurrentID() == KAX_ID_SLOT)
        return s.CreateObject() != nullptr;
    return kaxObject::ReadInternal(s);
}

bool kaxSimpleModel::ReadEnd(kaxSerializer &s)
{
    // An end tag carries the negated id of its start tag. ReadTerminate runs only after the whole
    // element has been read, so an override sees all the slots.
    if (s.GetCurrentID() != -KAX_ID_MODEL)
        return false;
    ReadTerminate(s);
    return true;
}

bool kaxSimpleModel::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_MODEL, *this);
}

bool kaxSimpleModel::WriteInternal(kaxSerializer &s) const
{
    // Slots are written in list order, and the first failure stops the writing.
    for (unsigned i = 0; i < m_slots.GetLength(); ++i)
        if (!s.Write(m_slots[i]))
            return false;
    return true;
}

bool kaxSimpleModel::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_MODEL, *this);
}
