#pragma once
// A named slot of a model: nick name (caption), default flag, optional set and preset actions of
// the model, and the shared object that holds its value.
#include "StrPtr.h"
#include "katArray.h"
#include "katSmartPointer.h"
#include "kaxObject.h"

class kaxSimpleBox;
class kaxSimpleModel;
class kaxSlotSharedObject;

// Actions are member functions of the model class, registered with a cast to these types; they
// get the slot's own name and a value (the previous one for a set action, the candidate for a
// preset action, which answers whether the change is allowed).
using kaxSlotSetAction = void (kaxSimpleModel::*)(StrPtr const &name, kaxObject const *value);
using kaxSlotPresetAction = bool (kaxSimpleModel::*)(StrPtr const &name, kaxObject const *value);

class kaxSlot : public kaxObject {
public:
    kaxSlot();
    kaxSlot(kaxSimpleModel *model, kaxObject const *value, StrPtr const &name, StrPtr const &nickName,
            kaxSlotSetAction setAction, kaxSlotPresetAction presetAction, bool isDefault);
    // A copy shares nothing with the source: it gets its own shared object with a copy of the value.
    kaxSlot(kaxSlot const &o);
    kaxSlot &operator=(kaxSlot const &) = delete;
    // Lets go of the shared object, which goes when no element or slot holds it any more.
    ~kaxSlot() override;

    void Attach(kaxSimpleBox *box);
    void Detach(kaxSimpleBox *box);

    StrPtr const &RefSlotName() const { return m_name; }
    kaxSimpleModel *RefModel() const { return m_model; }
    kaxSlotSharedObject *RefSlotObject() const { return m_object; }
    StrPtr const &RefNickName() const { return m_nickName; }
    kaxSlotSetAction RefSetAction() const { return m_setAction; }
    kaxSlotPresetAction RefPresetAction() const { return m_presetAction; }
    bool IsDefault() const { return m_default; }
    kaxObject const *RefSlotValue() const;

    void SetSlotName(StrPtr const &name) { m_name = name; }
    void SetModel(kaxSimpleModel *model) { m_model = model; }
    // Also counts the slot as holding the object (and lets go of the previous one).
    void SetSlotObject(kaxSlotSharedObject *object);
    void SetNickName(StrPtr const &name) { m_nickName = name; }
    void SetSetAction(kaxSlotSetAction action) { m_setAction = action; }
    void SetPresetAction(kaxSlotPresetAction action) { m_presetAction = action; }
    void SetIsDefault(bool isDefault) { m_default = isDefault; }

    bool Preset(StrPtr const &name, kaxObject const *value);
    void Set(StrPtr const &name, kaxObject const *value);
    katSmartPointer<katArray<kaxSimpleBox *>> GetSharingBox() const;

protected:
    friend class kaxSimpleModel;
    // Data links, called on the parent's slot with the child's primary slot.
    bool MergeSlotObject(kaxSlot *childSlot, kaxSimpleBox *childBox, kaxSimpleBox *parentBox, StrPtr const &slotName);
    bool SplitSlotObject(kaxSlot *childSlot, kaxSimpleBox *childBox, kaxSimpleBox *parentBox, StrPtr const &slotName);

    kaxObject *onCopy() const override;
    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    static bool comp_slot_value(kaxSlotSharedObject const *a, kaxSlotSharedObject const *b);
    bool dupl_check(kaxSlot const *other) const;

    static kaxTypeObject _type;

    StrPtr m_name;
    kaxSimpleModel *m_model = nullptr;
    kaxSlotSharedObject *m_object = nullptr;
    StrPtr m_nickName;
    kaxSlotSetAction m_setAction = nullptr;
    kaxSlotPresetAction m_presetAction = nullptr;
    bool m_default = true;
};
