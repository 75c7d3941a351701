#pragma once
// What the kernel's concrete scene boxes share: the camera kept in the model's slots ("LookAt",
// "Projection", "EyeCenter", "Near", "Far"), the perspective built from the window, eight light
// places, the window shown in, the draw-menu switches, the pick in the scene's camera, relation
// lines, and the model's camera actions that keep look-at matrix and eye centre consistent.
// The common scene box and the older scene box of the plug-ins differ only in their slots,
// lights and background, which they add on top.
#include <memory>

#include "kaxSimpleSceneBox.h"

class kaxKeptChildren;
class kaxLight;
class kaxMatrix44;
class kaxVector3;

namespace kaxSceneCamera {
// The vertical field of view (degrees) for a window: 45 unless the window is taller than wide,
// when the horizontal field keeps 45. A side of 0 pixels counts as 1, so no size divides by 0.
double FieldOfView(int width, int height);
double Aspect(int width, int height);
// The perspective for the window and the near and far planes.
kadMatrix44 Projection(int width, int height, double nearPlane, double farPlane);
// The registry's "Projection" pair (near, far); false unless both parse and 0 < near < far.
bool RegistryPair(double &nearPlane, double &farPlane);
} // namespace kaxSceneCamera

class kaxSlotSceneBox : public kaxSimpleSceneBox {
public:
    explicit kaxSlotSceneBox(kaxCoreKernel *kernel);
    ~kaxSlotSceneBox() override;

    void onDraw(kaxDraw &draw, KAX_DRAWMODE mode) override;
    void onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode) override;
    void onPick(kaxPickManager &manager, KAX_DRAWMODE mode) override;
    void onSinglePick(kaxPickManager &manager, KAX_DRAWMODE mode) override;
    void SelfOperationNotify(KAX_OP_TYPE op, kaxSimpleBox *target, kaxOPParam *param) override;

    void setPerspective(kaxDraw &draw) override;
    void onInitializeLookat() override;
    void SetDrawMenu(bool a, bool b, bool c, bool d, bool e) override;
    void ApplyPerspective(kaxDraw &draw, kaxSimpleBox *box) override;
    void ApplyPerspectiveOnPick(kaxPickManager &manager, kaxSimpleBox *box) override;
    void DrawRelationLine(kaxDraw &draw, kaxSimpleBox *box, kaxSimpleBox *scene) override;
    void InitializeLookat() override;
    unsigned int AttachLight(kaxLight *light) override;
    bool DetachLight(kaxLight *light) override;
    kadMatrix44 GetLookatMatrix() const override;
    kadVector3 GetEyeCenter() const override;
    kadMatrix44 GetProjectionMatrix() const override;
    void SetLookatMatrix(kadMatrix44 const &m) override;
    void SetEyeCenter(kadVector3 const &v) override;
    void SetProjectionMatrix(kadMatrix44 const &m) override;
    kaxWindow *SetWindow(kaxWindow *window) override;
    kaxWindow *RefWindow() const override;
    bool GetDrawMenu(bool &a, bool &b, bool &c, bool &d, bool &e) const override;

    kaxLight *RefLightAt(unsigned int place) const { return place < 8 ? m_lights[place] : nullptr; }

protected:
    // A boolean slot that is missing counts as off.
    bool display(StrPtr const &name) const;
    // The text marks of the local axes and of the eye centre.
    void draw_axis_labels(kaxDraw &draw, kadVector3 const &origin, float length);
    void draw_guides(kaxDraw &draw);
    // The pick ray brought into the scene's coordinates.
    void pick_ray_to_scene(kaxPickManager &manager) const;
    void forget_lights();

private:
    kaxWindow *m_window = nullptr;
    kaxLight *m_lights[8] = {};
    bool m_menu[5] = {true, true, true, true, true};
    // The children's drawing kept between frames (made on first use).
    std::unique_ptr<kaxKeptChildren> m_keptChildren;
};

// The model of the slot scene boxes: the camera actions and the sane near and far planes.
class kaxSlotSceneModel : public kaxSimpleSceneModel {
public:
    kaxSlotSceneModel();
    ~kaxSlotSceneModel() override;

    // Set action of "LookAt": the eye centre stays straight ahead at the same distance.
    void SetLookAt(StrPtr const &name, kaxObject const *value);
    // Set action of "EyeCenter": the camera turns in place to face it.
    void SetEyeCenter(StrPtr const &name, kaxObject const *value);
    // Set action of the fog, light and background slots: every box of the model updates.
    void SetParam(StrPtr const &name, kaxObject const *value);
    // Preset action of "LookAt" and "EyeCenter": refuses a matrix that throws the eye centre
    // beyond the far end of float.
    bool PresetLookAt(StrPtr const &name, kaxObject const *value);

    bool IsBusy() const { return m_busy; }

protected:
    // The slots both scene models share before their own, and those after them.
    void add_camera_slots();
    void add_display_slots();
    void add_fog_and_planes();
    // Near, Far, FogStart and FogEnd from the registry pair when it is valid.
    void apply_registry_planes();

private:
    // The eye centre and look-at slots; false while busy or when either is missing.
    bool camera(kaxVector3 const *&eye, kaxMatrix44 const *&lookAt) const;

    bool m_busy = false;
};
