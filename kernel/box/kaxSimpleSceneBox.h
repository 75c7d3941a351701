#pragma once
// The interface the kernel, its windows, the event generator and the pick manager use to talk to
// the box at the top of a scene: camera, lights, window, background. Here every scene operation
// is neutral; concrete scene boxes fill them in.
#include "kadMatrix44.h"
#include "kadVector3.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleModel.h"

class kaxLight;
class kaxWindow;

class kaxSimpleSceneBox : public kaxSimpleBox {
public:
    explicit kaxSimpleSceneBox(kaxCoreKernel *kernel);
    ~kaxSimpleSceneBox() override;

    kaxFont const &GetActiveFont() const override;
    kadColor const &GetActiveFontColor() const override;
    void onDraw(kaxDraw &draw, KAX_DRAWMODE mode) override;
    void onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode) override;
    void onPick(kaxPickManager &manager, KAX_DRAWMODE mode) override;
    void onSinglePick(kaxPickManager &manager, KAX_DRAWMODE mode) override;
    void UpdateView(int flag) override;
    void SelfOperationNotify(KAX_OP_TYPE op, kaxSimpleBox *target, kaxOPParam *param) override;

    virtual void setLights(kaxDraw &draw, KAX_DRAWMODE mode);
    virtual void setPerspective(kaxDraw &draw);
    virtual void setBackground(kaxDraw &draw, KAX_DRAWMODE mode);
    virtual void onInitializeLookat();
    virtual void SetDrawMenu(bool a, bool b, bool c, bool d, bool e);
    virtual void ApplyPerspective(kaxDraw &draw, kaxSimpleBox *box);
    virtual void ApplyPerspectiveOnPick(kaxPickManager &manager, kaxSimpleBox *box);
    virtual void DrawRelationLine(kaxDraw &draw, kaxSimpleBox *box, kaxSimpleBox *other);
    virtual kaxSimpleSceneBox *GetDrawRoot(kaxSimpleBox *box);
    virtual void InitializeLookat();
    virtual unsigned int AttachLight(kaxLight *light);
    virtual bool DetachLight(kaxLight *light);
    virtual kadMatrix44 GetLookatMatrix() const;
    virtual kadVector3 GetEyeCenter() const;
    virtual kadMatrix44 GetProjectionMatrix() const;
    virtual void SetLookatMatrix(kadMatrix44 const &m);
    virtual void SetEyeCenter(kadVector3 const &v);
    virtual void SetProjectionMatrix(kadMatrix44 const &m);
    virtual kaxWindow *SetWindow(kaxWindow *window);
    virtual kaxWindow *RefWindow() const;
    virtual bool GetDrawMenu(bool &a, bool &b, bool &c, bool &d, bool &e) const;

protected:
    kaxSimpleModel *DefaultModel() override;
    kaxSimpleBox *DefaultBox() override;

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    static kaxTypeObject _type;
};

// The model of the scene boxes: no slots of its own; scene models derive from it.
class kaxSimpleSceneModel : public kaxSimpleModel {
public:
    kaxSimpleSceneModel();
    ~kaxSimpleSceneModel() override;
    kaxSimpleModel *DefaultModel() override;

protected:
    void onInitSlots() override;

private:
    // Reports the type of kaxSimpleModel; the object exists for the class's prototype.
    static kaxTypeObject _type;
};

// The scene slot names, one constant each, shared by every scene class.
namespace kaxSceneSlot {
inline StrPtr const LookAt("LookAt");
inline StrPtr const Projection("Projection");
inline StrPtr const EyeCenter("EyeCenter");
inline StrPtr const DisplayRelation("DisplayRelation");
inline StrPtr const DisplayComposeLine("DisplayComposeLine");
inline StrPtr const DisplayConnectLine("DisplayConnectLine");
inline StrPtr const DisplaySharedLine("DisplaySharedLine");
inline StrPtr const DisplayGrid("DisplayGrid");
inline StrPtr const DisplayGlobalAxis("DisplayGlobalAxis");
inline StrPtr const DisplayLocalAxis("DisplayLocalAxis");
inline StrPtr const DisplayEyeCenter("DisplayEyeCenter");
inline StrPtr const FogMode("FogMode");
inline StrPtr const FogStart("FogStart");
inline StrPtr const FogEnd("FogEnd");
inline StrPtr const FogDensity("FogDensity");
inline StrPtr const FogColor("FogColor");
inline StrPtr const FogHint("FogHint");
inline StrPtr const ValidVisible("ValidVisible");
inline StrPtr const ValidSensible("ValidSensible");
inline StrPtr const Near("Near");
inline StrPtr const Far("Far");
inline StrPtr const HeadLight("HeadLight");
inline StrPtr const SunLight("SunLight");
inline StrPtr const UpperBackgroundColor("UpperBackgroundColor");
inline StrPtr const LowerBackgroundColor("LowerBackgroundColor");
inline StrPtr const GridPitch("GridPitch");
inline StrPtr const GridReflect("GridReflect");
} // namespace kaxSceneSlot
