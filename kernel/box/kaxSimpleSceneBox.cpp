/*
 * Supplies the neutral base behaviour of a scene: drawing and picking go to the plain box code,
 * while camera, light, window and background calls do nothing or return a fixed answer. Setters
 * here store nothing, so a getter gives the same result whatever was set before. Derived scenes
 * override what they need, and DefaultBox and DefaultModel create the matching kinds of box and
 * model.
 */
#include "kaxSimpleSceneBox.h"

#include "kaxCoreKernel.h"

// The prototype has no kernel, so constructing a scene box must work with a null one.
kaxTypeObject kaxSimpleSceneBox::_type(new kaxSimpleSceneBox(nullptr));
kaxTypeObject kaxSimpleSceneModel::_type(new kaxSimpleSceneModel());

kaxSimpleSceneBox::kaxSimpleSceneBox(kaxCoreKernel *kernel) : kaxSimpleBox(kernel) {}

kaxSimpleSceneBox::~kaxSimpleSceneBox() = default;

// The font search ends at the scene: it does not ask an enclosing scene box.
kaxFont const &kaxSimpleSceneBox::GetActiveFont() const
{
    // The scene's own font wins; otherwise the kernel's font is the last resort, so a reference
    // can be returned in either case.
    if (GetFont())
        return *GetFont();
    return _kernel_font();
}

kadColor const &kaxSimpleSceneBox::GetActiveFontColor() const
{
    if (GetFontColor())
        return *GetFontColor();
    return _kernel_font_color();
}

void kaxSimpleSceneBox::onDraw(kaxDraw &draw, KAX_DRAWMODE mode)
{
    kaxSimpleBox::onDraw(draw, mode);
}

// The scene has no body of its own to draw, and onSinglePick likewise finds nothing to pick.
void kaxSimpleSceneBox::onDrawContents(kaxDraw &, KAX_DRAWMODE) {}

void kaxSimpleSceneBox::onPick(kaxPickManager &manager, KAX_DRAWMODE mode)
{
    kaxSimpleBox::onPick(manager, mode);
}

void kaxSimpleSceneBox::onSinglePick(kaxPickManager &, KAX_DRAWMODE) {}

void kaxSimpleSceneBox::UpdateView(int)
{
    // The flag is ignored: whatever kind of update is asked for, the scene is redrawn.
    Redraw();
}

void kaxSimpleSceneBox::SelfOperationNotify(KAX_OP_TYPE, kaxSimpleBox *, kaxOPParam *) {}
void kaxSimpleSceneBox::setLights(kaxDraw &, KAX_DRAWMODE) {}
void kaxSimpleSceneBox::setPerspective(kaxDraw &) {}
void kaxSimpleSceneBox::setBackground(kaxDraw &, KAX_DRAWMODE) {}
void kaxSimpleSceneBox::onInitializeLookat() {}
void kaxSimpleSceneBox::SetDrawMenu(bool, bool, bool, bool, bool) {}
void kaxSimpleSceneBox::ApplyPerspective(kaxDraw &, kaxSimpleBox *) {}
void kaxSimpleSceneBox::ApplyPerspectiveOnPick(kaxPickManager &, kaxSimpleBox *) {}
void kaxSimpleSceneBox::DrawRelationLine(kaxDraw &, kaxSimpleBox *, kaxSimpleBox *) {}

kaxSimpleSceneBox *kaxSimpleSceneBox::GetDrawRoot(kaxSimpleBox *box)
{
    // A null box is answered with null before it is used. A scene counts as its own draw root.
    return box && (box == this || box->IsAncestor(this)) ? this : nullptr;
}

void kaxSimpleSceneBox::InitializeLookat() {}

unsigned int kaxSimpleSceneBox::AttachLight(kaxLight *)
{
    // The largest unsigned value stands for no light attached; DetachLight accordingly reports
    // false.
    return static_cast<unsigned int>(-1);
}

bool kaxSimpleSceneBox::DetachLight(kaxLight *)
{
    return false;
}

kadMatrix44 kaxSimpleSceneBox::GetLookatMatrix() const
{
    // The identity leaves points where they are, so callers can multiply by it without a special
    // case.
    return kadMatrix44(1.0f);
}

kadVector3 kaxSimpleSceneBox::GetEyeCenter() const
{
    return kadVector3(0.0f, 0.0f, 0.0f);
}

kadMatrix44 kaxSimpleSceneBox::GetProjectionMatrix() const
{
    return kadMatrix44(1.0f);
}

void kaxSimpleSceneBox::SetLookatMatrix(kadMatrix44 const &) {}
void kaxSimpleSceneBox::SetEyeCenter(kadVector3 const &) {}
void kaxSimpleSceneBox::SetProjectionMatrix(kadMatrix44 const &) {}

kaxWindow *kaxSimpleSceneBox::SetWindow(kaxWindow *)
{
    return nullptr;
}

kaxWindow *kaxSimpleSceneBox::RefWindow() const
{
    return nullptr;
}

bool kaxSimpleSceneBox::GetDrawMenu(bool &, bool &, bool &, bool &, bool &) const
{
    // The five references are left untouched, so a caller must not read them after a false result.
    return false;
}

kaxSimpleModel *kaxSimpleSceneBox::DefaultModel()
{
    return new kaxSimpleSceneModel();
}

kaxSimpleBox *kaxSimpleSceneBox::DefaultBox()
{
    // The new scene box works with the same kernel as this one.
    return new kaxSimpleSceneBox(RefKernel());
}

KAX_DEFINE_TYPE_MEMBERS(kaxSimpleSceneBox, kaxSimpleBox, "kaxSimpleSceneBox")

kaxSimpleSceneModel::kaxSimpleSceneModel() = default;
kaxSimpleSceneModel::~kaxSimpleSceneModel() = default;

kaxSimpleModel *kaxSimpleSceneModel::DefaultModel()
{
    return new kaxSimpleSceneModel();
}

void kaxSimpleSceneModel::onInitSlots() {}
