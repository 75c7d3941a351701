/*
 * Gives the kernel's common scene box a class name of its own and exports a function that creates
 * it, changing only the primary slot, which initialization sets to LookAt.
 */
#include "StdPerspectiveSceneBox.h"

#include <new>

#include "kaxVersionBlock.h"

KAX_VERSION_BLOCK({"ClassName", "StdPerspectiveSceneBox"}, {"BoxCategory", "Scene"},
                  {"FileDescription", "StdPerspectiveSceneBox"}, {"InternalName", "StdPerspectiveSceneBox"},
                  {"ProductName", "StdPerspectiveSceneBox"}, {"OriginalFilename", "StdPerspectiveSceneBox.dll"},
                  {"FileVersion", "2, 5, 0, 0"}, {"ProductVersion", "2, 5, 0, 0"});

// The prototype is built during static initialization without a kernel, so the constructor has to
// accept null.
kaxTypeObject StdPerspectiveSceneBox::_type(new StdPerspectiveSceneBox(nullptr));

StdPerspectiveSceneBox::StdPerspectiveSceneBox(kaxCoreKernel *kernel) : kaxCommonSceneBox(kernel) {}

StdPerspectiveSceneBox::~StdPerspectiveSceneBox() = default;

bool StdPerspectiveSceneBox::onInitialize()
{
    kaxCommonSceneBox::onInitialize();
    SetPrimarySlot(kaxSceneSlot::LookAt);
    return true;
}

kaxSimpleBox *StdPerspectiveSceneBox::DefaultBox()
{
    // The new box shares this box's kernel and has the derived class.
    return new StdPerspectiveSceneBox(RefKernel());
}

KAX_DEFINE_TYPE_MEMBERS(StdPerspectiveSceneBox, kaxCommonSceneBox, "StdPerspectiveSceneBox")

extern "C" __attribute__((visibility("default"))) kaxSimpleBox *CreateInstanceOfStdPerspectiveSceneBox(
    kaxCoreKernel *kernel)
{
    // A failed allocation gives null instead of throwing std::bad_alloc across the C boundary.
    return new (std::nothrow) StdPerspectiveSceneBox(kernel);
}
