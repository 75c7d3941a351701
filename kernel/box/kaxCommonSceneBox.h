#pragma once
// The kernel's standard scene box: camera, lights, fog, background colours and display switches
// in the slots of its model, a gradient or plain background, the ground grid, axes, eye-centre
// mark and relation lines, then its subtree.
#include "kaxSlotSceneBox.h"

class kaxCommonSceneBox : public kaxSlotSceneBox {
public:
    explicit kaxCommonSceneBox(kaxCoreKernel *kernel);
    ~kaxCommonSceneBox() override;

    bool onInitialize() override;
    void UpdateView(int flag) override;
    void setLights(kaxDraw &draw, KAX_DRAWMODE mode) override;
    void setBackground(kaxDraw &draw, KAX_DRAWMODE mode) override;

    kadColor const &GetUpperBackground() const { return m_upper; }
    kadColor const &GetLowerBackground() const { return m_lower; }
    kaxLight const *RefHeadLight() const { return m_headLight; }
    kaxLight const *RefSunLight() const { return m_sunLight; }

protected:
    kaxSimpleModel *DefaultModel() override;
    bool ReadEnd(kaxSerializer &s) override;

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;

    kadColor m_upper;
    kadColor m_lower;
    kaxLight *m_headLight = nullptr;
    kaxLight *m_sunLight = nullptr;
};

// The standard scene model: the 22 scene slots with the registry's near and far planes.
class kaxCommonSceneModel : public kaxSlotSceneModel {
public:
    kaxCommonSceneModel();
    ~kaxCommonSceneModel() override;
    kaxSimpleModel *DefaultModel() override;

    // The two default lights of a new scene.
    static kaxLight DefaultHeadLight();
    static kaxLight DefaultSunLight();

protected:
    void onInitSlots() override;

private:
    static kaxTypeObject _type;
};
