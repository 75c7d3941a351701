#pragma once
// The older scene box from which the scene-box plug-ins derive: perspective camera in its model's
// slots, eight light places the plug-ins fill in setLights, a background colour cleared behind
// the scene with the guide drawings over it.
#include "kaxSlotSceneBox.h"

class kaxLegacySimpleSceneBox : public kaxSlotSceneBox {
public:
    explicit kaxLegacySimpleSceneBox(kaxCoreKernel *kernel);
    ~kaxLegacySimpleSceneBox() override;

    void UpdateView(int flag) override;
    void setBackground(kaxDraw &draw, KAX_DRAWMODE mode) override;

    kadColor const &GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(kadColor const &c) { m_background = c; }

protected:
    kaxSimpleModel *DefaultModel() override;

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;

    kadColor m_background;
};

// The older scene model: the camera, "DisplayRelation", the display switches, fog and planes.
class kaxLegacySimpleSceneModel : public kaxSlotSceneModel {
public:
    kaxLegacySimpleSceneModel();
    ~kaxLegacySimpleSceneModel() override;
    // A copy of a legacy model is a legacy model, with the camera actions of its slots.
    kaxSimpleModel *DefaultModel() override;

protected:
    void onInitSlots() override;

private:
    static kaxTypeObject _type;
};
