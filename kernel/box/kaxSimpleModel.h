#pragma once
// The named slots of a box. A model may be attached to several boxes, which then see the same
// values; it belongs to them jointly and deletes itself when the last one detaches.
#include "StrPtr.h"
#include "katArray.h"
#include "katSmartPointer.h"
#include "kaxObject.h"
#include "kaxSlot.h"

class kaxSimpleBox;

class kaxSimpleModel : public kaxObject {
public:
    kaxSimpleModel();
    // Models are copied with Copy; a member-wise copy would share and then double-delete slots.
    kaxSimpleModel(kaxSimpleModel const &) = delete;
    kaxSimpleModel &operator=(kaxSimpleModel const &) = delete;
    ~kaxSimpleModel() override;

    virtual kaxSimpleModel *DefaultModel();
    // Runs InitSlots once after construction.
    void Initialize() { InitSlots(); }
    void InitSlots() { onInitSlots(); }

    bool Attach(kaxSimpleBox *box);
    // Deletes the model when its last box leaves; the caller must not use it afterwards.
    bool Detach(kaxSimpleBox *box);

    void Set(StrPtr const &name, kaxObject const *value);
    kaxObject const *Gimme(StrPtr const &name) const;
    kaxSlot *RefSlot(StrPtr const &name) const;
    unsigned GetSlotCount() const { return m_slots.GetLength(); }
    katSmartPointer<katArray<StrPtr>> GetSlotNameList() const;
    katSmartPointer<katArray<StrPtr>> GetNickNameList() const;
    bool IsDefSlot(StrPtr const &name) const;
    katArray<kaxSimpleBox *> &RefSharedBoxList() { return m_boxes; }
    katArray<kaxSimpleBox *> const &RefSharedBoxList() const { return m_boxes; }

    virtual bool AddSlot(StrPtr const &name, kaxObject const *value, StrPtr const &nickName,
                         kaxSlotSetAction setAction, kaxSlotPresetAction presetAction, bool isDefault);
    virtual bool RemoveSlot(StrPtr const &name);
    virtual void SimpleSet(StrPtr const &name, kaxObject const *value);
    virtual bool SimplePreset(StrPtr const &name, kaxObject const *value);
    virtual void CopyAttribute(kaxSimpleModel *target) const;
    virtual void ReadTerminate(kaxSerializer &s);

    kaxSlot *RefSlotAt(unsigned position) const;
    unsigned GetSlotIndex(StrPtr const &name) const;

protected:
    friend class kaxSimpleBox;
    virtual void onInitSlots();
    void UpdateView(int flag);
    bool Connect(kaxSimpleBox *parent, kaxSimpleBox *child, StrPtr const &slotName);
    bool Disconnect(kaxSimpleBox *parent, kaxSimpleBox *child, StrPtr const &slotName);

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
    void slot_copy(kaxSimpleModel *target) const;

    static kaxTypeObject _type;

    katArray<kaxSimpleBox *> m_boxes;
    katArray<kaxSlot *> m_slots;
};
