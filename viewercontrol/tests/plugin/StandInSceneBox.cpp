// The scene-box plug-in the control makes by name, as the tests install it: the kernel's common
// scene box under the class name "StdPerspectiveSceneBox".
#include "kaxCommonSceneBox.h"
#include "windows.h"

KAX_VERSION_BLOCK({"ClassName", "StdPerspectiveSceneBox"}, {"BoxCategory", "Scene"});

namespace {
class StandInSceneBox : public kaxCommonSceneBox {
public:
    using kaxCommonSceneBox::kaxCommonSceneBox;

protected:
    StrPtr onGetClassName() const override { return StrPtr("StdPerspectiveSceneBox"); }
};
} // namespace

extern "C" __attribute__((visibility("default"))) kaxSimpleBox *CreateInstanceOfStdPerspectiveSceneBox(
    kaxCoreKernel *kernel)
{
    return new StandInSceneBox(kernel);
}
