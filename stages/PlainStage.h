#pragma once
// PlainStage: the stage scene box with the perspective camera and one plain background colour
// ("BackgroundColor") under the grid, axes and relation lines.
#include "kaxStage.h"

class PlainStageModel;

class PlainStage : public kaxStage::StageBox<PlainStage, PlainStageModel> {
public:
    explicit PlainStage(kaxCoreKernel *kernel);
    ~PlainStage() override;

protected:
    void follow_background() override;

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;
};

class PlainStageModel : public kaxStage::StageModel<PlainStageModel> {
public:
    PlainStageModel();
    ~PlainStageModel() override;

protected:
    void onInitSlots() override;

    kaxTypeObject const *onGetType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;
};
