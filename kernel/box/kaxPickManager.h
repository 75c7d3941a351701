#pragma once
// Picking under the mouse.
// Headless part: the pick mode, the kernel and the last pick ray. The picking passes through the
// drawing context come with the window layer; until then Pickup finds nothing.
#include "kadPosition.h"
#include "kadVector3.h"
#include "kaxDrawMode.h"
#include "kaxPickElement.h"

class kaxCoreKernel;
class kaxDraw;
class kaxSimpleBox;

class kaxPickManager {
public:
    kaxPickManager() = default;
    kaxPickManager(kaxPickManager const &) = default;
    kaxPickManager &operator=(kaxPickManager const &) = default;
    virtual ~kaxPickManager() = default;

    // The element under the window pixel (x, y), resolved to the depth of the mode; empty when
    // nothing is hit.
    virtual kaxPickElement Pickup(int x, int y, KAX_DRAWMODE mode, kaxPickElement *start = nullptr);

    KAX_DRAWMODE GetPickMode() const { return m_mode; }
    void SetPickMode(KAX_DRAWMODE mode) { m_mode = mode; }
    void SetKernel(kaxCoreKernel *kernel) { m_kernel = kernel; }
    kaxCoreKernel *RefKernel() const { return m_kernel; }
    kaxDraw *RefDraw() const { return m_draw; }
    kaxSimpleBox *RefPickingBox() const { return m_box; }
    unsigned int GetPickingObjectID() const { return m_object; }
    kadVector3 const &RefPickDirection() const { return m_direction; }
    kadPosition const &RefPickPosition() const { return m_position; }
    void SetPickRay(kadVector3 const &direction, kadPosition const &position)
    {
        m_direction = direction;
        m_position = position;
    }

protected:
    kaxCoreKernel *m_kernel = nullptr;
    KAX_DRAWMODE m_mode = KAX_PICK_BOX;
    kaxDraw *m_draw = nullptr;
    kaxSimpleBox *m_box = nullptr;
    unsigned int m_object = kaxPickElement::kNone;
    kadVector3 m_direction;
    kadPosition m_position;
};
