#pragma once
// Picking: which box, face, edge or vertex lies under a window pixel. Candidates are drawn in
// OpenGL selection mode, each named by its index in the candidate list, and the hit nearest the
// viewer wins. A pick narrows down in passes: boxes, then the faces of the nearest box, then the
// edges or vertices of the nearest face. Boxes, views, shapes and draw objects call back here
// while they draw themselves for picking.
#include "kadPosition.h"
#include "kadVector3.h"
#include "katArray.h"
#include "kaxDrawMode.h"
#include "kaxPickElement.h"
#include "kaxPickTarget.h"

#include <vector>

class kaxCoreKernel;
class kaxDraw;
class kaxDrawObject;
class kaxShape;
class kaxSimpleBox;
class kaxSimpleSceneBox;
struct kaxRect;

class kaxPickManager : public kaxPickTarget {
public:
    kaxPickManager();
    kaxPickManager(kaxPickManager const &) = default;
    kaxPickManager &operator=(kaxPickManager const &) = default;
    ~kaxPickManager() override = default;

    // The element under the client pixel (x, y) at the depth of `type` (4 box, 5 face, 6 edge,
    // 7 vertex); empty when nothing is hit. A restricting element with a box limits the first
    // pass to that box. Raises the integer 0 when a selection name is beyond the candidates, with
    // the OpenGL state and the window put back.
    kaxPickElement Pickup(int x, int y, KAX_DRAWMODE type, kaxPickElement const *limit = nullptr);

    KAX_DRAWMODE GetPickMode() const { return m_mode; }
    void SetPickMode(KAX_DRAWMODE mode) { m_mode = mode; }
    void SetKernel(kaxCoreKernel *kernel) { m_kernel = kernel; }
    kaxCoreKernel *RefKernel() const { return m_kernel; }
    kaxDraw *RefDraw() const { return m_draw; }
    // Answers the previous value.
    bool SetSensible(bool on);
    bool GetSensible() const { return m_sensible; }
    kaxSimpleBox *SetPickingBox(kaxSimpleBox *box);
    kaxSimpleBox *RefPickingBox() const { return m_box; }
    unsigned int SetPickingObject(unsigned int object);
    unsigned int GetPickingObjectID() const { return m_object; }
    kadVector3 const &RefPickDirection() const { return m_direction; }
    kadPosition const &RefPickPosition() const { return m_position; }
    void SetPickRay(kadVector3 const &direction, kadPosition const &position)
    {
        m_direction = direction;
        m_position = position;
    }
    // Empties the candidates and puts the drawing context into its picking state.
    void Initialize();

    // Call-backs of the drawing code: each names one candidate and draws it.
    void Announce(kaxPickElement const &element);
    void PickShape(kaxShape &shape, bool solid);
    void PickObjects(kaxShape &shape, bool solid);
    void PickLine(kaxShape &shape);
    void PickPoint(kaxShape &shape);
    void TryLine(unsigned vertex, unsigned vertex2) override;
    void TryPoint(unsigned vertex) override;
    kaxDraw *RefPickDraw() const override { return m_draw; }

    // A candidate; an index beyond the list raises the integer 0.
    kaxPickElement const &ElementAt(unsigned int index) const;
    unsigned int GetCandidateCount() const { return m_candidates.GetLength(); }

protected:
    // The hit with the smallest minimum depth (the later one on a tie); its name.
    static unsigned int GetNearestElementID(unsigned int const *buffer, int hits);
    void setPickProjection(int x, int y, int size);
    kaxPickElement PickSolid(int x, int y, KAX_DRAWMODE type, kaxPickElement const *limit);
    kaxPickElement PickWire(int x, int y, KAX_DRAWMODE type, kaxPickElement const *limit);
    // The element's box alone, in the camera of the scenes above it.
    void PickSolidFunc(KAX_DRAWMODE mode, kaxPickElement const &element);

private:
    // One pass: the selection buffer of `words`, `draw` run in selection mode; the hit count.
    template <class F> int select_pass(unsigned int words, F draw);
    kaxPickElement nearest(int hits) const;
    // The edges or vertices of the draw object being picked, offered by the object.
    void pick_in_object(kaxShape &shape, void (kaxDrawObject::*offer)(kaxPickTarget &));
    void first_pass(kaxPickElement const *limit, kaxSimpleBox *whole);
    // The camera of the scenes above the box; false when the box is not in the window's scene.
    bool apply_scene_of(kaxSimpleBox *box);
    void restore_ray();

    katArray<kaxPickElement> m_candidates;
    kadVector3 m_direction;
    kadPosition m_position;
    kaxDraw *m_draw = nullptr;
    kaxSimpleBox *m_box = nullptr;
    unsigned int m_object = kaxPickElement::kNone;
    bool m_sensible = true;
    KAX_DRAWMODE m_mode = KAX_PICK_BOX;
    kaxCoreKernel *m_kernel = nullptr;

    // Of the pick under way: the scene, the window size, the ray as made and the buffer.
    kaxSimpleSceneBox *m_scene = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    int m_size = 4;
    kadVector3 m_savedDirection;
    kadPosition m_savedPosition;
    std::vector<unsigned int> m_buffer;
};
