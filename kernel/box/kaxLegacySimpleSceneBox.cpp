/*
 * Sets up the older scene box and the model that holds its slots. The box gets its model from
 * DefaultModel, and the model's onInitSlots then lays out camera, display, fog and plane slots in
 * a fixed order.
 */
#include "kaxLegacySimpleSceneBox.h"

#include "kaxBoolean.h"
#include "kaxStringTable.h"

// Each type object is built at program start around a prototype instance; the box prototype has no
// kernel, so the constructors must cope with a null one.
kaxTypeObject kaxLegacySimpleSceneBox::_type(new kaxLegacySimpleSceneBox(nullptr));
kaxTypeObject kaxLegacySimpleSceneModel::_type(new kaxLegacySimpleSceneModel());

kaxLegacySimpleSceneBox::kaxLegacySimpleSceneBox(kaxCoreKernel *kernel)
    : kaxSlotSceneBox(kernel), m_background(0.3f, 0.3f, 0.3f, 1.0f)
{
}

kaxLegacySimpleSceneBox::~kaxLegacySimpleSceneBox()
{
    // Runs while the base classes are still whole, since their destructors follow this one.
    forget_lights();
}

kaxSimpleModel *kaxLegacySimpleSceneBox::DefaultModel()
{
    return new kaxLegacySimpleSceneModel();
}

void kaxLegacySimpleSceneBox::UpdateView(int)
{
    Redraw();
}

KAX_DEFINE_TYPE_MEMBERS(kaxLegacySimpleSceneBox, kaxSimpleSceneBox, "kaxLegacySimpleSceneBox")

// ---------------------------------------------------------------------------------------------

kaxLegacySimpleSceneModel::kaxLegacySimpleSceneModel() = default;
kaxLegacySimpleSceneModel::~kaxLegacySimpleSceneModel() = default;

kaxSimpleModel *kaxLegacySimpleSceneModel::DefaultModel()
{
    return new kaxLegacySimpleSceneModel();
}

void kaxLegacySimpleSceneModel::onInitSlots()
{
    // Names kaxSimpleSceneModel and so passes over the direct base kaxSlotSceneModel; the calls
    // below add what this model needs.
    kaxSimpleSceneModel::onInitSlots();
    add_camera_slots();
    kaxBoolean on(true);
    AddSlot(kaxSceneSlot::DisplayRelation, &on, LoadResString(45), nullptr, nullptr, true);
    add_display_slots();
    add_fog_and_planes();
    apply_registry_planes();
}
