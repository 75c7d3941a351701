#pragma once
// HostedStage: the stage scene box drawn over a vertical two-colour gradient ("BGColor1" at the
// top, "BGColor2" at the bottom), without guide drawings and without display entries in the host's
// menus.
#include "kaxStage.h"

class HostedStageModel;

class HostedStage : public kaxStage::StageBox<HostedStage, HostedStageModel> {
public:
    explicit HostedStage(kaxCoreKernel *kernel);
    ~HostedStage() override;

    bool onInitialize() override;
    void setBackground(kaxDraw &draw, KAX_DRAWMODE mode) override;

    kadColor const &GetTopColor() const { return m_top; }
    kadColor const &GetBottomColor() const { return m_bottom; }

protected:
    void follow_background() override;

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;

    kadColor m_top;
    kadColor m_bottom;
};

class HostedStageModel : public kaxStage::StageModel<HostedStageModel> {
public:
    HostedStageModel();
    ~HostedStageModel() override;

protected:
    void onInitSlots() override;

    kaxTypeObject const *onGetType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;
};
