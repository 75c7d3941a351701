/*
 * Finds what lies under a window position by drawing in OpenGL selection mode. Pickup attaches the
 * current window, sets up a drawing context and the pick ray, and hands over to PickSolid or
 * PickWire, which narrow the search from boxes to draw objects to edges or vertices. While a pass
 * draws, each pickable thing is put in the candidate list and its index loaded as the OpenGL name,
 * so the name in the nearest hit leads back to the element. The list grows through all passes of
 * one pick, while the selection buffer is refilled by each, so hits must be read before the next
 * pass.
 */
#include "kaxPickManager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <limits>

#include "kadGeometry.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxDrawObject.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleSceneBox.h"
#include "kaxWindow.h"

namespace {
// Counted in words, not hits: at four words a record there is room for 1024 hits.
unsigned int const kWholeBuffer = 4096;

// Lends the drawing context a shape's tables for the life of the object.
class ShapeTables {
public:
    // Each setter returns the table that was set before; these are kept for the destructor. The
    // shape must outlive this object, since the context is lent pointers to its arrays.
    ShapeTables(kaxDraw &draw, kaxShape &shape) : m_draw(draw)
    {
        m_positions = draw.SetPositionArray(&shape.Positions());
        m_normals = draw.SetNormalArray(&shape.Normals());
        m_texCoords = draw.SetTexCoordArray(&shape.TexCoords());
        m_vertices = draw.SetVertexArray(&shape.Vertices());
        m_materials = draw.SetMaterialArray(&shape.Materials());
        m_objects = draw.SetDObjArray(&shape.DrawObjects());
    }
    // Puts the earlier tables back even when drawing throws, so the context is not left pointing
    // into this shape.
    ~ShapeTables()
    {
        m_draw.SetPositionArray(m_positions);
        m_draw.SetNormalArray(m_normals);
        m_draw.SetTexCoordArray(m_texCoords);
        m_draw.SetVertexArray(m_vertices);
        m_draw.SetMaterialArray(m_materials);
        m_draw.SetDObjArray(m_objects);
    }
    ShapeTables(ShapeTables const &) = delete;
    ShapeTables &operator=(ShapeTables const &) = delete;

private:
    kaxDraw &m_draw;
    katArray<kadPosition> *m_positions;
    katArray<kadVector3> *m_normals;
    katArray<kadPoint> *m_texCoords;
    katArray<kaxVertex> *m_vertices;
    katArray<kaxMaterial> *m_materials;
    katPtrArray<kaxDrawObject> *m_objects;
};
} // namespace

kaxPickManager::kaxPickManager() : m_candidates(512, 16) {}

// Returns the old value, as the two setters below do, so that a caller can change it for a while
// and put it back.
bool kaxPickManager::SetSensible(bool on)
{
    bool const old = m_sensible;
    m_sensible = on;
    return old;
}

kaxSimpleBox *kaxPickManager::SetPickingBox(kaxSimpleBox *box)
{
    kaxSimpleBox *old = m_box;
    m_box = box;
    return old;
}

unsigned int kaxPickManager::SetPickingObject(unsigned int object)
{
    unsigned int const old = m_object;
    m_object = object;
    return old;
}

void kaxPickManager::Initialize()
{
    // Makes every name given so far meaningless, so it belongs at the start of a pick and not
    // between its passes.
    m_candidates.RemoveAll();
    if (m_draw)
        m_draw->InitPick();
}

kaxPickElement const &kaxPickManager::ElementAt(unsigned int index) const
{
    if (index >= m_candidates.GetLength())
        throw 0;
    return m_candidates[index];
}

// ---------------------------------------------------------------------------------------------
// Candidates

void kaxPickManager::Announce(kaxPickElement const &element)
{
    // A name cannot change inside an open primitive.
    if (m_draw)
        m_draw->End();
    // The list index doubles as the OpenGL name. If the first pass announced three boxes as 0 to
    // 2, the next pass goes on at 3, and ElementAt resolves both alike.
    unsigned int const index = m_candidates.Append(element);
    glLoadName(index);
}

// The whole shape goes under one name, so a hit anywhere on it yields just the box.
void kaxPickManager::PickShape(kaxShape &shape, bool solid)
{
    if (!m_draw)
        return;
    Announce(kaxPickElement(m_box));
    shape.PickShape(*this, solid);
    m_draw->End();
}

void kaxPickManager::PickObjects(kaxShape &shape, bool solid)
{
    if (!m_draw)
        return;
    ShapeTables tables(*m_draw, shape);
    katPtrArray<kaxDrawObject> &objects = shape.DrawObjects();
    for (unsigned int i = 0; i < objects.GetLength(); ++i) {
        kaxDrawObject *object = objects.At(i);
        // Empty places are skipped without renumbering, so i remains the object's index in the
        // shape's own table.
        if (!object)
            continue;
        Announce(kaxPickElement(m_box, i));
        if (solid)
            object->DrawRender(*m_draw, true);
        else
            object->DrawWireFrame(*m_draw);
        m_draw->End();
    }
}

// Lets the chosen draw object offer its edges or vertices to this manager, through the member
// function given. An m_object of kNone is the largest unsigned value, so the length test turns it
// away too.
void kaxPickManager::pick_in_object(kaxShape &shape, void (kaxDrawObject::*offer)(kaxPickTarget &))
{
    if (!m_draw || m_object >= shape.DrawObjects().GetLength() || !shape.DrawObjects().At(m_object))
        return;
    ShapeTables tables(*m_draw, shape);
    (shape.DrawObjects().At(m_object)->*offer)(*this);
    m_draw->End();
}

void kaxPickManager::PickLine(kaxShape &shape)
{
    pick_in_object(shape, &kaxDrawObject::PickLine);
}

void kaxPickManager::PickPoint(kaxShape &shape)
{
    pick_in_object(shape, &kaxDrawObject::PickPoint);
}

// Announces before drawing, so the line is recorded under its own name. It relies on
// pick_in_object having checked m_draw.
void kaxPickManager::TryLine(unsigned vertex, unsigned vertex2)
{
    Announce(kaxPickElement(m_box, m_object, vertex, vertex2));
    m_draw->DrawIndexedLine(vertex, vertex2, kaxDraw::kNone);
}

void kaxPickManager::TryPoint(unsigned vertex)
{
    Announce(kaxPickElement(m_box, m_object, vertex));
    m_draw->DrawIndexedPoint(vertex, kaxDraw::kNone);
}

// ---------------------------------------------------------------------------------------------
// Passes

unsigned int kaxPickManager::GetNearestElementID(unsigned int const *buffer, int hits)
{
    // Each record is four words: name count, least depth, greatest depth, name. That holds because
    // select_pass pushes a single name and Announce only replaces it. With least depths 500, 200
    // and 200 under names 0, 1 and 2 the answer is 2, as <= lets the later of equals win; it also
    // lets a hit at the greatest depth count.
    unsigned int best = std::numeric_limits<unsigned int>::max();
    unsigned int name = 0;
    for (int i = 0; i < hits; ++i) {
        unsigned int const *record = buffer + 4 * i;
        if (record[1] <= best) {
            best = record[1];
            name = record[3];
        }
    }
    return name;
}

kaxPickElement kaxPickManager::nearest(int hits) const
{
    // Covers a count of -1 as well, which OpenGL gives when the selection buffer overflowed.
    if (hits <= 0)
        return kaxPickElement();
    return ElementAt(GetNearestElementID(m_buffer.data(), hits));
}

void kaxPickManager::setPickProjection(int x, int y, int size)
{
    GLint viewport[4] = {0, 0, m_width, m_height};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window y grows downwards and OpenGL's upwards, hence the flip: in a window 600 high, y = 100
    // becomes 500. Only the pick region is loaded here; the scene's camera is multiplied in
    // afterwards by apply_scene_of, so each use of the camera needs a fresh call.
    gluPickMatrix(x, m_height - y, size, size, viewport);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Puts back the ray that Pickup worked out, so a later pass does not start from one changed by an
// earlier walk.
void kaxPickManager::restore_ray()
{
    SetPickRay(m_savedDirection, m_savedPosition);
}

template <class F> int kaxPickManager::select_pass(unsigned int words, F draw)
{
    // At least one record's room, so a box without draw objects (0 words) still gives OpenGL a
    // real buffer. The buffer is sized and handed over before selection mode starts, as OpenGL
    // demands.
    m_buffer.assign(std::max(words, 4u), 0u);
    glSelectBuffer(static_cast<GLsizei>(m_buffer.size()), m_buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    // glLoadName needs a name on the stack to replace, so one is pushed before anything is
    // announced.
    glPushName(0);
    draw();
    // Closes a primitive left open, since the render mode cannot be changed inside one.
    if (m_draw)
        m_draw->End();
    glFlush();
    return glRenderMode(GL_RENDER);
}

// With a limit only that box is tried, without walking the tree below `whole`; the limit's draw
// object and vertices play no part.
void kaxPickManager::first_pass(kaxPickElement const *limit, kaxSimpleBox *whole)
{
    if (limit && limit->RefBox()) {
        kaxSimpleBox *box = limit->RefBox();
        m_box = box;
        if (apply_scene_of(box))
            box->SinglePick(*this, KAX_PICK_BOX);
    } else if (whole) {
        whole->Pick(*this, KAX_PICK_BOX);
    }
}

// Sets the box and draw object that the later callbacks put into their candidates, then draws that
// box alone. PickWire uses it for faces as well.
void kaxPickManager::PickSolidFunc(KAX_DRAWMODE mode, kaxPickElement const &element)
{
    kaxSimpleBox *box = element.RefBox();
    m_box = box;
    m_object = element.GetDrawObjectID();
    if (box && apply_scene_of(box))
        box->SinglePick(*this, mode);
}

// Gives false for a box that has no draw root in the current scene; callers then skip it, and it
// yields no hit.
bool kaxPickManager::apply_scene_of(kaxSimpleBox *box)
{
    kaxSimpleSceneBox *root = m_scene->GetDrawRoot(box);
    if (!root)
        return false;
    root->ApplyPerspectiveOnPick(*this, box);
    box->ApplyScene(*m_draw, root);
    return true;
}

kaxPickElement kaxPickManager::PickSolid(int x, int y, KAX_DRAWMODE type, kaxPickElement const *limit)
{
    // Edges and vertices are thin targets, so they get a region 10 pixels wide instead of 4.
    m_size = type == KAX_PICK_LINE || type == KAX_PICK_POINT ? 10 : 4;
    setPickProjection(x, y, m_size);
    int hits = select_pass(kWholeBuffer, [&] { first_pass(limit, m_scene); });
    if (type == KAX_PICK_BOX || hits <= 0)
        return nearest(hits);

    // Read out now, because the next select_pass overwrites the buffer. For an edge the path is
    // nearest box, then its nearest face, then the nearest edge of that face; a miss in a later
    // pass gives an empty element, not the box found before.
    kaxPickElement const box = nearest(hits);
    unsigned int const faces = box.RefBox() ? box.RefBox()->GetShapeInfo(type).ObjectNum() : 0;
    restore_ray();
    setPickProjection(x, y, m_size);
    // One four-word record for each draw object: 12 objects take 48 words.
    hits = select_pass(4 * faces, [&] { PickSolidFunc(KAX_PICK_FACE, box); });
    if (type == KAX_PICK_FACE || hits <= 0)
        return nearest(hits);

    kaxPickElement const face = nearest(hits);
    restore_ray();
    setPickProjection(x, y, m_size);
    hits = select_pass(kWholeBuffer, [&] { PickSolidFunc(type, face); });
    return nearest(hits);
}

kaxPickElement kaxPickManager::PickWire(int x, int y, KAX_DRAWMODE type, kaxPickElement const *limit)
{
    m_size = 8;
    setPickProjection(x, y, m_size);
    kaxSimpleBox *root = m_kernel ? m_kernel->RefRoot() : nullptr;
    int hits = select_pass(kWholeBuffer, [&] { first_pass(limit, root); });
    if (type == KAX_PICK_BOX || hits <= 0)
        return nearest(hits);

    // Every box hit, not only the nearest: through wire frames the nearest edge may belong to
    // a box behind.
    std::vector<kaxPickElement> boxes;
    unsigned int words = 0;
    for (int i = 0; i < hits; ++i) {
        // The name is the fourth word of the hit's record. The element is copied into `boxes`,
        // since the next pass refills the buffer and appends to the candidate list.
        kaxPickElement const &e = ElementAt(m_buffer[4 * i + 3]);
        boxes.push_back(e);
        kaxShapeInfo const info = e.RefBox() ? e.RefBox()->GetShapeInfo(type) : kaxShapeInfo();
        words += type == KAX_PICK_FACE ? 4 * info.ObjectNum() : 32 * info.VertexNum();
    }
    // All boxes are drawn in one pass, so their hits share a buffer and nearest compares depths
    // across them.
    hits = select_pass(words, [&] {
        for (kaxPickElement const &e : boxes) {
            restore_ray();
            setPickProjection(x, y, m_size);
            if (type == KAX_PICK_FACE) {
                PickSolidFunc(KAX_PICK_FACE, e);
                continue;
            }
            // The scene's camera once per box: applying it again for each draw object would
            // multiply it in again.
            kaxSimpleBox *box = e.RefBox();
            // PickSolidFunc is not used here, so the box has to be set by hand before its
            // candidates are announced.
            m_box = box;
            if (!box || !apply_scene_of(box))
                continue;
            unsigned int const n = box->GetShapeInfo(type).VertexNum();
            for (unsigned int i = 0; i < n; ++i) {
                m_object = i;
                box->SinglePick(*this, type);
            }
        }
    });
    return nearest(hits);
}

kaxPickElement kaxPickManager::Pickup(int x, int y, KAX_DRAWMODE type, kaxPickElement const *limit)
{
    kaxWindow *window = m_kernel ? m_kernel->RefCurrentWindow() : nullptr;
    m_scene = window ? window->RefScene() : nullptr;
    // Returns before the session exists, so a window that could not be attached is not detached
    // either.
    if (!m_scene || !window->Attach(nullptr, false))
        return kaxPickElement();

    // Whatever happens in the passes, the selection buffer is let go, the attributes popped,
    // the context deleted and the window detached.
    struct Session {
        kaxPickManager &manager;
        kaxWindow &window;
        unsigned int drawMode = 0;
        ~Session()
        {
            GLint mode = GL_RENDER;
            glGetIntegerv(GL_RENDER_MODE, &mode);
            // Still in selection mode only if a pass was cut short by an exception; a finished
            // pass has already switched back.
            if (mode != GL_RENDER)
                glRenderMode(GL_RENDER);
            if (manager.m_draw)
                manager.m_draw->SetDrawMode(drawMode);
            glPopAttrib();
            delete manager.m_draw;
            manager.m_draw = nullptr;
            manager.m_scene = nullptr;
            // Comes last, because the OpenGL calls above need the window's context to be attached.
            window.Detach();
        }
    } session{*this, *window};
    m_draw = new kaxDraw(window);
    m_draw->SetKernel(m_kernel);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    kaxRect rect;
    window->GetWindowRect(rect);
    // Keeps the sizes at 1 or more, so an empty window gives no zero extent to the projection
    // sums.
    m_width = std::max(rect.Width(), 1);
    m_height = std::max(rect.Height(), 1);
    Initialize();

    // The ray in eye coordinates: under the pixel at the camera's depth and 40 units further in.
    kadMatrix44 const lookAt = m_scene->GetLookatMatrix(), projection = m_scene->GetProjectionMatrix();
    float const d = lookAt.GetVector().Z();
    kadVector3 const a = WindowToWorld(projection, x, y, m_width, m_height, d);
    // The eye looks along negative z, so a smaller z is further in: with d = -10 the two points
    // lie at -10 and -50. The direction is their plain difference and is not normalised.
    kadVector3 const b = WindowToWorld(projection, x, y, m_width, m_height, d - 40.0f);
    m_savedDirection = b - a;
    m_savedPosition = kadPosition(a.X(), a.Y(), a.Z());
    restore_ray();

    session.drawMode = m_draw->SetDrawMode(0);
    // The element is returned by value, so it outlives the session's clean-up, which runs after
    // the pick is done.
    return window->GetWireFrame() ? PickWire(x, y, type, limit) : PickSolid(x, y, type, limit);
}
