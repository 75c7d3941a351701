/*
 * Gives a model's slot its behaviour while the value itself lives in a counted shared object,
 * which several slots may hold at once. Reads, presets, sets and box attachments are forwarded to
 * that object. Linking two boxes first brings the child's value into line with the parent's and
 * then merges the two objects; unlinking asks the object to split. When a slot is read or written,
 * its value is nested between the slot's start and end tags.
 */
#include "kaxSlot.h"

#include <memory>

#include "kaxCommand.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleModel.h"
#include "kaxSlotSharedObject.h"

kaxTypeObject kaxSlot::_type(new kaxSlot());

kaxSlot::kaxSlot() : m_name(""), m_nickName("") {}

kaxSlot::kaxSlot(kaxSimpleModel *model, kaxObject const *value, StrPtr const &name, StrPtr const &nickName,
                 kaxSlotSetAction setAction, kaxSlotPresetAction presetAction, bool isDefault)
    : m_name(name), m_model(model), m_nickName(nickName), m_setAction(setAction), m_presetAction(presetAction),
      m_default(isDefault)
{
    SetSlotObject(new kaxSlotSharedObject(value, this));
}

kaxSlot::kaxSlot(kaxSlot const &o)
    : kaxObject(o), m_name(o.m_name), m_model(o.m_model), m_nickName(o.m_nickName), m_setAction(o.m_setAction),
      m_presetAction(o.m_presetAction), m_default(o.m_default)
{
    SetSlotObject(new kaxSlotSharedObject(o.RefSlotValue(), this));
}

kaxSlot::~kaxSlot()
{
    SetSlotObject(nullptr);
}

void kaxSlot::SetSlotObject(kaxSlotSharedObject *object)
{
    if (object == m_object)
        return;
    // The slot points at the new object before the old one is released, because that release may
    // be the last and end the old object. Setting the same object again returns above, so it is
    // not counted twice.
    kaxSlotSharedObject *old = m_object;
    m_object = object;
    if (object)
        object->add_slot_ref();
    if (old)
        old->release_slot_ref();
}

void kaxSlot::Attach(kaxSimpleBox *box)
{
    if (m_object)
        m_object->Attach(box, this);
}

void kaxSlot::Detach(kaxSimpleBox *box)
{
    // The slot still holds the object, so it stays even when this was its last element.
    if (m_object)
        m_object->Detach(box, this);
}

kaxObject const *kaxSlot::RefSlotValue() const
{
    return m_object ? m_object->RefSlotValue() : nullptr;
}

bool kaxSlot::Preset(StrPtr const &name, kaxObject const *value)
{
    return m_object ? m_object->Preset(name, value) : false;
}

void kaxSlot::Set(StrPtr const &name, kaxObject const *value)
{
    if (!m_object)
        return;
    kaxSimpleBox *source = nullptr;
    // The first box sharing the model is named as the source of the change; without a model or
    // boxes the source stays null.
    if (m_model && m_model->RefSharedBoxList().GetLength() > 0)
        source = m_model->RefSharedBoxList()[0u];
    m_object->Set(name, value, source);
}

katSmartPointer<katArray<kaxSimpleBox *>> kaxSlot::GetSharingBox() const
{
    if (!m_object)
        return katSmartPointer<katArray<kaxSimpleBox *>>();
    return m_object->GetSharingBox();
}

bool kaxSlot::comp_slot_value(kaxSlotSharedObject const *a, kaxSlotSharedObject const *b)
{
    if (a == b)
        return true;
    kaxObject const *va = a ? a->RefSlotValue() : nullptr;
    kaxObject const *vb = b ? b->RefSlotValue() : nullptr;
    // A missing value counts as agreement, so false means that both values exist and differ.
    // MergeSlotObject then has a conflict to settle.
    if (!va || !vb || va == vb)
        return true;
    return *va == *vb;
}

bool kaxSlot::dupl_check(kaxSlot const *other) const
{
    return other && m_object && other->m_object && m_object == other->m_object;
}

bool kaxSlot::MergeSlotObject(kaxSlot *childSlot, kaxSimpleBox *childBox, kaxSimpleBox *parentBox,
                              StrPtr const &slotName)
{
    if (!childSlot)
        return false;
    // Both slots already hold the same object, so there is nothing to merge and only the new link
    // is recorded in it.
    if (dupl_check(childSlot))
        return m_object->AddSlotElement(childBox, parentBox, childSlot, this);
    if (!m_object)
        return false;
    kaxSlotSharedObject *childObject = childSlot->m_object;
    kaxSlot *primary = childBox ? childBox->RefPrimarySlot() : nullptr;
    // The value question is settled before anything moves, so a refusal leaves both objects as
    // they were.
    if (!comp_slot_value(childObject, m_object) && primary) {
        // If the child holds 5 and the parent 7, the child's object is asked whether 7 is allowed.
        // A refusal ends the merge with the child still at 5; otherwise the child is set to 7
        // before the objects are joined.
        kaxObject const *parentValue = m_object->RefSlotValue();
        if (!parentValue || (childObject && !childObject->Preset(primary->RefSlotName(), parentValue)))
            return false;
        if (childObject)
            childObject->Set(primary->RefSlotName(), parentValue, parentBox);
    }
    // The set actions above may have cut the child loose; look again.
    childObject = childSlot->m_object;
    kaxSlotSharedObject *parentObject = m_object;
    if (!parentObject)
        return false;
    kaxSlotSharedObject *merged = kaxSlotSharedObject::Merge(childObject, parentObject, childBox, parentBox, slotName);
    return merged != nullptr;
}

bool kaxSlot::SplitSlotObject(kaxSlot *childSlot, kaxSimpleBox *childBox, kaxSimpleBox *parentBox,
                              StrPtr const &slotName)
{
    if (!m_object || !childSlot)
        return false;
    // Success means either that the object was split or that the child is still an element of it
    // through another link. False is left for a child that is neither.
    if (m_object->Split(childBox, parentBox, slotName))
        return true;
    // Still tied some other way: the edge is gone, the object stays.
    return m_object->HasElement(childBox, childSlot);
}

kaxObject *kaxSlot::onCopy() const
{
    // The copy belongs to no model and is marked default whatever this slot's flag was, but keeps
    // both actions. It gets a shared object even when this slot has none, so a value read later
    // has a place to go.
    auto *copy = new kaxSlot(nullptr, RefSlotValue(), m_name, m_nickName, m_setAction, m_presetAction, true);
    return copy;
}

KAX_DEFINE_TYPE_MEMBERS(kaxSlot, kaxObject, "kaxSlot")

bool kaxSlot::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_SLOT;
}

bool kaxSlot::ReadInternal(kaxSerializer &s)
{
    std::unique_ptr<kaxObject> value(s.CreateObject());
    if (!value)
        return false;
    if (m_object)
        m_object->SetSlotValue(value.get());
    return true;
}

bool kaxSlot::ReadEnd(kaxSerializer &s)
{
    if (s.GetCurrentID() != -KAX_ID_SLOT)
        return false;
    // A slot written without a value comes back as an empty element; it ends up holding a plain
    // kaxCommand, so its value is not null after reading.
    if (m_object && !m_object->RefSlotValue()) {
        kaxCommand command;
        m_object->SetSlotValue(&command);
    }
    return true;
}

bool kaxSlot::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_SLOT, *this);
}

bool kaxSlot::WriteInternal(kaxSerializer &s) const
{
    // A slot without a value writes an empty element.
    kaxObject const *value = RefSlotValue();
    return value ? s.Write(value) : true;
}

bool kaxSlot::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_SLOT, *this);
}
