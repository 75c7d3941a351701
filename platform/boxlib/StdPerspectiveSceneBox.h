#pragma once
// The standard perspective scene box that hosts create by the name "StdPerspectiveSceneBox" when
// they need a scene root: the kernel's common scene box (perspective camera, head and sun light,
// gradient or plain background, guide drawings) under a class name of its own.
#include "kaxCommonSceneBox.h"

class StdPerspectiveSceneBox : public kaxCommonSceneBox {
public:
    explicit StdPerspectiveSceneBox(kaxCoreKernel *kernel);
    ~StdPerspectiveSceneBox() override;

    bool onInitialize() override;

protected:
    kaxSimpleBox *DefaultBox() override;

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;
};
