/*
 * Implements the standard scene box and its model. The model fills the light and background slots
 * with defaults; the box turns slot values into the lights and colours it works with. setLights
 * makes a working copy of each slot light the first time it finds one, while UpdateView refreshes
 * existing copies and the colours, then asks for a redraw.
 */
#include "kaxCommonSceneBox.h"

#include "kaxColor.h"
#include "kaxCoreKernel.h"
#include "kaxLight.h"
#include "kaxStringTable.h"

namespace {
// Start value of both box colours and both background slots, so a new box and its default model
// agree before the first UpdateView.
kadColor const kBackground(0.3f, 0.3f, 0.3f, 1.0f);
}

// Must stay below kBackground: this instance's constructor reads the colour during static
// initialisation, which follows the order of definition within a file. It is also built without a
// kernel, so the constructor has to accept null.
kaxTypeObject kaxCommonSceneBox::_type(new kaxCommonSceneBox(nullptr));
kaxTypeObject kaxCommonSceneModel::_type(new kaxCommonSceneModel());

kaxCommonSceneBox::kaxCommonSceneBox(kaxCoreKernel *kernel)
    : kaxSlotSceneBox(kernel), m_upper(kBackground), m_lower(kBackground)
{
}

// The light copies were made with new in setLights and belong to this box; either may still be
// null, which delete accepts.
kaxCommonSceneBox::~kaxCommonSceneBox()
{
    delete m_headLight;
    delete m_sunLight;
    m_headLight = m_sunLight = nullptr;
    forget_lights();
}

bool kaxCommonSceneBox::onInitialize()
{
    kaxSimpleBox::onInitialize();
    return true;
}

kaxSimpleModel *kaxCommonSceneBox::DefaultModel()
{
    return new kaxCommonSceneModel();
}

// An absent slot value, or one of another type, fails its dynamic_cast and leaves the former value
// in place. A light copy not made yet is skipped; setLights will later copy the slot as it stands
// then.
void kaxCommonSceneBox::UpdateView(int)
{
    using namespace kaxSceneSlot;
    if (auto const *light = dynamic_cast<kaxLight const *>(Gimme(HeadLight)); light && m_headLight)
        *m_headLight = *light;
    if (auto const *light = dynamic_cast<kaxLight const *>(Gimme(SunLight)); light && m_sunLight)
        *m_sunLight = *light;
    if (auto const *c = dynamic_cast<kaxColor const *>(Gimme(UpperBackgroundColor)))
        m_upper = static_cast<kadColor const &>(*c);
    if (auto const *c = dynamic_cast<kaxColor const *>(Gimme(LowerBackgroundColor)))
        m_lower = static_cast<kadColor const &>(*c);
    Redraw();
}

// After a failed read the update is skipped, so the box keeps its former lights and colours.
bool kaxCommonSceneBox::ReadEnd(kaxSerializer &s)
{
    bool const ok = kaxSimpleBox::ReadEnd(s);
    if (ok)
        UpdateView(0);
    return ok;
}

void kaxCommonSceneBox::setLights(kaxDraw &, KAX_DRAWMODE)
{
    using namespace kaxSceneSlot;
    // Working copies are made once; later slot changes reach them through UpdateView.
    if (!m_headLight)
        if (auto const *light = dynamic_cast<kaxLight const *>(Gimme(HeadLight))) {
            m_headLight = new kaxLight(*light);
            AttachLight(m_headLight);
        }
    if (!m_sunLight)
        if (auto const *light = dynamic_cast<kaxLight const *>(Gimme(SunLight))) {
            m_sunLight = new kaxLight(*light);
            AttachLight(m_sunLight);
        }
}

KAX_DEFINE_TYPE_MEMBERS(kaxCommonSceneBox, kaxSimpleSceneBox, "kaxCommonSceneBox")

// ---------------------------------------------------------------------------------------------

kaxCommonSceneModel::kaxCommonSceneModel() = default;
kaxCommonSceneModel::~kaxCommonSceneModel() = default;

kaxSimpleModel *kaxCommonSceneModel::DefaultModel()
{
    return new kaxCommonSceneModel();
}

kaxLight kaxCommonSceneModel::DefaultHeadLight()
{
    kaxLight light;
    light.SetStyle(KAX_LIGHT_STYLE_HEAD);
    light.SetPosition(kadTuple4(0.0f, 200.0f, 500.0f, 0.0f));
    light.SetAmbient(kadColor(0.3f, 0.3f, 0.3f, 1.0f));
    light.SetSpecular(kadColor(0.6f, 0.6f, 0.6f, 1.0f));
    light.SetDiffuse(kadColor(0.65f, 0.65f, 0.65f, 1.0f));
    return light;
}

kaxLight kaxCommonSceneModel::DefaultSunLight()
{
    kaxLight light;
    light.SetStyle(KAX_LIGHT_STYLE_SCENE);
    light.SetPosition(kadTuple4(500.0f, 400.0f, 300.0f, 0.0f));
    light.SetSpecular(kadColor(0.0f, 0.0f, 0.0f, 1.0f));
    light.SetAmbient(kadColor(0.4f, 0.4f, 0.4f, 1.0f));
    light.SetDiffuse(kadColor(0.35f, 0.35f, 0.35f, 1.0f));
    return light;
}

void kaxCommonSceneModel::onInitSlots()
{
    using namespace kaxSceneSlot;
    kaxSimpleSceneModel::onInitSlots();
    add_camera_slots();
    add_display_slots();
    add_fog_and_planes();
    auto const param = static_cast<kaxSlotSetAction>(&kaxSlotSceneModel::SetParam);
    kaxLight head = DefaultHeadLight(), sun = DefaultSunLight();
    kaxColor background(kBackground);
    AddSlot(HeadLight, &head, LoadResString(40), param, nullptr, true);
    AddSlot(SunLight, &sun, LoadResString(41), param, nullptr, true);
    // One colour object seeds both slots, so upper and lower start as the same 0.3 grey.
    AddSlot(UpperBackgroundColor, &background, LoadResString(42), param, nullptr, true);
    AddSlot(LowerBackgroundColor, &background, LoadResString(43), param, nullptr, true);
    apply_registry_planes();
}
