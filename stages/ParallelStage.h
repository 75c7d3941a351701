#pragma once
// ParallelStage: the stage scene box with a parallel (orthographic) camera whose extent matches
// what the perspective camera shows at the depth of the eye centre; one plain background colour.
#include "kaxStage.h"

class ParallelStageModel;

class ParallelStage : public kaxStage::StageBox<ParallelStage, ParallelStageModel> {
public:
    explicit ParallelStage(kaxCoreKernel *kernel);
    ~ParallelStage() override;

    void setPerspective(kaxDraw &draw) override;

protected:
    void follow_background() override;

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;
};

class ParallelStageModel : public kaxStage::StageModel<ParallelStageModel> {
public:
    ParallelStageModel();
    ~ParallelStageModel() override;

protected:
    void onInitSlots() override;

    kaxTypeObject const *onGetType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;
};
