#pragma once
// The design the three stage plug-ins share. A stage box is the older scene box with two lights
// kept as model slots ("HeadLight", "SunLight") whose private copies the box attaches to its light
// places at the first draw, one or two background-colour slots, and an update of the box from
// those slots whenever one of them changes. Each plug-in instantiates the templates with its own
// box and model classes, so the three libraries share the source but no symbol.
#include <new>

#include "kaxColor.h"
#include "kaxCoreKernel.h"
#include "kaxLegacySimpleSceneBox.h"
#include "kaxLight.h"
#include "kaxVersionBlock.h"

namespace kaxStage {

inline StrPtr const BackgroundColor("BackgroundColor");
inline StrPtr const BGColor1("BGColor1");
inline StrPtr const BGColor2("BGColor2");

inline kadColor Grey(float level)
{
    return kadColor(level, level, level, 1.0f);
}

// The light that moves with the viewer: from above and in front of the camera.
inline kaxLight HeadLight()
{
    kaxLight light;
    light.SetStyle(KAX_LIGHT_STYLE_HEAD);
    light.SetPosition(kadTuple4(0.0f, 200.0f, 500.0f, 0.0f));
    light.SetAmbient(Grey(0.3f));
    light.SetSpecular(Grey(0.6f));
    light.SetDiffuse(Grey(0.65f));
    return light;
}

// The light fixed in the scene; the stages differ in its ambient and specular parts.
inline kaxLight SunLight(kadColor const &ambient, kadColor const &specular)
{
    kaxLight light;
    light.SetStyle(KAX_LIGHT_STYLE_SCENE);
    light.SetPosition(kadTuple4(500.0f, 400.0f, 300.0f, 0.0f));
    light.SetAmbient(ambient);
    light.SetSpecular(specular);
    light.SetDiffuse(Grey(0.35f));
    return light;
}

// Text `id` (from 1) of a plug-in's own string table; empty for an id the table does not hold.
template <unsigned N>
StrPtr TableString(char const *const (&table)[N], unsigned id)
{
    return StrPtr(id >= 1 && id <= N ? table[id - 1] : "");
}

// The value of a slot when it is of class T, else null.
template <class T>
T const *SlotAs(kaxSimpleBox const &box, StrPtr const &name)
{
    return dynamic_cast<T const *>(box.Gimme(name));
}

// A plain background follows "BackgroundColor" when it holds a colour.
inline void FollowBackgroundColor(kaxLegacySimpleSceneBox &box)
{
    if (auto const *c = SlotAs<kaxColor>(box, BackgroundColor))
        box.SetBackgroundColor(static_cast<kadColor const &>(*c));
}

// Box: the concrete stage class (constructor from the kernel); Model: its model class.
template <class Box, class Model>
class StageBox : public kaxLegacySimpleSceneBox {
public:
    explicit StageBox(kaxCoreKernel *kernel) : kaxLegacySimpleSceneBox(kernel) {}
    ~StageBox() override
    {
        delete m_headLight;
        delete m_sunLight;
        m_headLight = m_sunLight = nullptr;
        forget_lights();
    }

    bool onInitialize() override
    {
        kaxSimpleBox::onInitialize();
        SetPrimarySlot(kaxSceneSlot::LookAt);
        return true;
    }

    // The copies are made once, at the first draw at which the slots hold lights; UpdateView
    // keeps them equal to the slots from then on.
    void setLights(kaxDraw &, KAX_DRAWMODE) override
    {
        attach(m_headLight, kaxSceneSlot::HeadLight);
        attach(m_sunLight, kaxSceneSlot::SunLight);
    }

    void UpdateView(int) override
    {
        follow(m_headLight, kaxSceneSlot::HeadLight);
        follow(m_sunLight, kaxSceneSlot::SunLight);
        follow_background();
        Redraw();
    }

    kaxLight const *RefHeadLight() const { return m_headLight; }
    kaxLight const *RefSunLight() const { return m_sunLight; }

protected:
    // Takes the background colours from their slots.
    virtual void follow_background() = 0;

    bool ReadEnd(kaxSerializer &s) override
    {
        bool const ok = kaxSimpleBox::ReadEnd(s);
        if (ok)
            UpdateView(0);
        return ok;
    }
    kaxSimpleModel *DefaultModel() override { return new (std::nothrow) Model(); }
    kaxSimpleBox *DefaultBox() override { return new (std::nothrow) Box(RefKernel()); }

private:
    void attach(kaxLight *&copy, StrPtr const &name)
    {
        if (copy)
            return;
        if (auto const *light = SlotAs<kaxLight>(*this, name)) {
            copy = new kaxLight(*light);
            AttachLight(copy);
        }
    }
    void follow(kaxLight *copy, StrPtr const &name)
    {
        if (auto const *light = SlotAs<kaxLight>(*this, name); light && copy)
            *copy = *light;
    }

    kaxLight *m_headLight = nullptr;
    kaxLight *m_sunLight = nullptr;
};

// Model: the concrete model class. Stage models report the plain model as their super type.
template <class Model>
class StageModel : public kaxLegacySimpleSceneModel {
public:
    kaxSimpleModel *DefaultModel() override { return new (std::nothrow) Model(); }

protected:
    // The two lights after the scene slots, each changing the boxes of the model when set.
    void add_lights(kaxLight const &sun, StrPtr const &headNick, StrPtr const &sunNick)
    {
        kaxLight const head = HeadLight();
        AddSlot(kaxSceneSlot::HeadLight, &head, headNick, set_action(), nullptr, true);
        AddSlot(kaxSceneSlot::SunLight, &sun, sunNick, set_action(), nullptr, true);
    }
    void add_colour(StrPtr const &name, kadColor const &colour, StrPtr const &nick)
    {
        kaxColor const value(colour);
        AddSlot(name, &value, nick, set_action(), nullptr, true);
    }

    bool onIsSub(kaxObject const &o) const override
    {
        return o.GetType() == GetType() || kaxSimpleModel::onIsSub(o);
    }
    kaxTypeObject const *onGetSuperType() const override { return kaxSimpleModel::onGetType(); }

private:
    static kaxSlotSetAction set_action() { return static_cast<kaxSlotSetAction>(&kaxSlotSceneModel::SetParam); }
};

} // namespace kaxStage

// The version strings the class manager reads from the library file; NAME is a string literal.
#define KAX_STAGE_VERSION_BLOCK(NAME)                                                              \
    KAX_VERSION_BLOCK({"ClassName", NAME}, {"BoxCategory", "LegacyScene"}, {"FileDescription", NAME},   \
                      {"InternalName", NAME}, {"ProductName", NAME}, {"OriginalFilename", NAME ".dll"}, \
                      {"FileVersion", "2, 5, 0, 0"}, {"ProductVersion", "2, 5, 0, 0"}, {"Comments", ""}, \
                      {"LegalTrademarks", ""}, {"PrivateBuild", ""}, {"SpecialBuild", ""})

// The type members of a stage box class C (declared as the kernel's classes declare them).
#define KAX_STAGE_TYPE_MEMBERS(C, NAME)                                                            \
    kaxTypeObject C::_type(new C(nullptr));                                                        \
    KAX_DEFINE_TYPE_MEMBERS(C, kaxLegacySimpleSceneBox, NAME)

// The type members of a stage model class M; its super type comes from the StageModel template.
#define KAX_STAGE_MODEL_TYPE_MEMBERS(M, NAME)                                                      \
    kaxTypeObject M::_type(new M());                                                               \
    kaxTypeObject const *M::onGetType() const { return &_type; }                                   \
    StrPtr M::onGetClassName() const { return StrPtr(NAME); }

// The factory the kernel's class manager calls: "CreateInstanceOf" followed by the class name.
// Out of memory it answers null; the box's own members may run out too, after its storage.
#define KAX_STAGE_FACTORY(C)                                                                       \
    extern "C" __attribute__((visibility("default"))) kaxSimpleBox *CreateInstanceOf##C(kaxCoreKernel *kernel) \
    {                                                                                              \
        try {                                                                                      \
            return new C(kernel);                                                                  \
        } catch (std::bad_alloc const &) {                                                         \
            return nullptr;                                                                        \
        }                                                                                          \
    }
