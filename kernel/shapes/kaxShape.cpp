/*
 * Holds a mesh in index-linked tables, copies and measures it, draws it and carries it to and from
 * scene text. The public draw and pick calls lend the tables to a drawing context, run the
 * matching virtual hook and put the previous tables back. Face and outline drawing goes through a
 * cache keyed by the revision, so code that changes the tables has to take a new revision. Bounds
 * are not kept up to date by table changes: CulcBoundingShape has to be called again after
 * positions change.
 */
#include "kaxShape.h"

#include <atomic>
#include <cmath>
#include <typeinfo>

#include "kaxDraw.h"
#include "kaxKeywords.h"
#include "kaxPickTarget.h"
#include "kaxPolygon.h"
#include "kaxSerializer.h"
#include "kaxShapeFiler.h"
#include "kaxString.h"

namespace {
// Ids of the names this class adds to those of kaxObject; a closing tag is recognised by the
// negated id, so the end of DATA is -301.
constexpr int kFileType = 300, kData = 301;
} // namespace

KAX_DEFINE_TYPE(kaxShape, kaxObject, "kaxShape")

StrPtr const &kaxShape::FileTypeTag()
{
    // A function-local static is built on first use and lives on, so the returned reference stays
    // valid for callers that keep it.
    static StrPtr const name("FILETYPE");
    return name;
}

StrPtr const &kaxShape::DataTag()
{
    static StrPtr const name("DATA");
    return name;
}

kaxShape::kaxShape()
    : m_positions(512, 16), m_normals(512, 16), m_texCoords(512, 16), m_vertices(512, 16), m_materials(8, 16),
      m_objects(512, 256)
{
}

// Delegating to the default constructor sets up the tables first. The copy gets its own revision
// and an empty drawing cache, since copy_from carries neither over.
kaxShape::kaxShape(kaxShape const &o) : kaxShape()
{
    copy_from(o);
}

// The old faces must go first because copy_from appends to the list. Without the self-check that
// would delete the very faces about to be copied. The new revision makes cached drawings of the
// old contents stale.
kaxShape &kaxShape::operator=(kaxShape const &o)
{
    if (this != &o) {
        m_revision = next_revision();
        m_objects.RemoveAll();
        copy_from(o);
    }
    return *this;
}

kaxShape::~kaxShape()
{
    m_objects.RemoveAll();
}

void kaxShape::copy_from(kaxShape const &o)
{
    m_positions.Set(o.m_positions);
    m_normals.Set(o.m_normals);
    m_texCoords.Set(o.m_texCoords);
    m_vertices.Set(o.m_vertices);
    m_materials.Set(o.m_materials);
    for (unsigned i = 0; i < o.m_objects.GetLength(); ++i) {
        // Each shape owns its faces, so they are duplicated, not shared. A null slot is copied as
        // null to keep the face indices the same in both shapes.
        kaxDrawObject *face = o.m_objects.At(i);
        m_objects.Append(face ? static_cast<kaxDrawObject *>(face->Copy()) : nullptr);
    }
    m_mainMaterial = o.m_mainMaterial;
    m_cullFace = o.m_cullFace;
    m_radiusSQR = o.m_radiusSQR;
    m_maxPos = o.m_maxPos;
    m_minPos = o.m_minPos;
}

namespace {
// An empty table is fitted to one entry, not zero, and a table that already has the right size is
// not allocated again.
template <typename T>
void fit(katArray<T> &table)
{
    unsigned const n = table.GetLength();
    if (table.GetBufferSize() != (n ? n : 1))
        table.Allocate(n ? n : 1, false);
}
} // namespace

// The answer is kept for the revision it was worked out at. The stored revision starts at 0, a
// number next_revision does not give out at the start, so the first call does the scan. Null slots
// are ignored, and a shape without faces counts as true.
bool kaxShape::HasOwnFaces() const
{
    if (m_ownFacesRevision != m_revision) {
        m_ownFaces = true;
        for (unsigned i = 0; m_ownFaces && i < m_objects.GetLength(); ++i)
            if (kaxDrawObject const *face = m_objects[i]) {
                // The exact type is compared because a class derived from one of these may draw in
                // its own way, and a dynamic_cast would let it through.
                std::type_info const &type = typeid(*face);
                m_ownFaces = type == typeid(kaxQuad) || type == typeid(kaxTriangle) || type == typeid(kaxPolygon);
            }
        m_ownFacesRevision = m_revision;
    }
    return m_ownFaces;
}

// Works on the members, not the accessors, so the revision stays and cached drawings remain valid:
// only the room changes, not the contents.
void kaxShape::FitTables()
{
    fit(m_positions);
    fit(m_normals);
    fit(m_texCoords);
    fit(m_vertices);
    fit(m_materials);
    m_objects.FitBuffer();
}

void kaxShape::CulcBoundingShape()
{
    // Everything is reset before the early return, so a shape without positions ends with zero
    // bounds, not those of its earlier contents.
    m_radiusSQR = 0.0f;
    m_maxPos.Set(0.0f, 0.0f, 0.0f);
    m_minPos.Set(0.0f, 0.0f, 0.0f);
    unsigned n = m_positions.GetLength();
    if (n == 0)
        return;
    kadPosition const *p = m_positions;
    m_maxPos = p[0];
    m_minPos = p[0];
    // The box starts from the first point, but the loop still includes it for the radius. That is
    // measured from the origin, not from the box centre: a point (3, 4, 0) gives 25, and GetRadius
    // then returns 5.
    for (unsigned i = 0; i < n; ++i) {
        float x = p[i].X(), y = p[i].Y(), z = p[i].Z();
        float r = x * x + y * y + z * z;
        if (r > m_radiusSQR)
            m_radiusSQR = r;
        if (x > m_maxPos.X())
            m_maxPos.X() = x;
        if (y > m_maxPos.Y())
            m_maxPos.Y() = y;
        if (z > m_maxPos.Z())
            m_maxPos.Z() = z;
        if (!(x >= m_minPos.X()))
            m_minPos.X() = x;
        if (!(y >= m_minPos.Y()))
            m_minPos.Y() = y;
        if (!(z >= m_minPos.Z()))
            m_minPos.Z() = z;
    }
}

// fetch_add returns the old value, so the first revision is 1 and 0 can stand for "not worked out
// yet". Relaxed order is enough, as only the uniqueness of the number matters and no other data is
// published through it.
unsigned long long kaxShape::next_revision()
{
    static std::atomic<unsigned long long> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

float kaxShape::GetRadius() const
{
    return std::sqrt(m_radiusSQR);
}

void kaxShape::Clear()
{
    m_revision = next_revision();
    m_positions.RemoveAll();
    m_normals.RemoveAll();
    m_texCoords.RemoveAll();
    m_vertices.RemoveAll();
    m_materials.RemoveAll();
    m_objects.RemoveAll();
}

// Winding and normals have to turn together, or the lighting would disagree with the visible side.
// Normals are flipped once each in their table, however many faces share them. Null slots and
// faces that are not polygons fail the cast and keep their order.
void kaxShape::ReverseVertices()
{
    m_revision = next_revision();
    for (unsigned i = 0; i < m_objects.GetLength(); ++i)
        if (auto *face = dynamic_cast<kaxPolygon *>(m_objects.At(i)))
            face->ReverseVertices();
    for (unsigned i = 0; i < m_normals.GetLength(); ++i)
        m_normals[i] *= -1.0f;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void kaxShape::SetArrays(kaxDraw &draw, kaxShapeArrays const *set, kaxShapeArrays *previous) const
{
    if (!set)
        return;
    // The old tables are gathered in a local and stored last, so a caller may pass the same struct
    // as set and previous.
    kaxShapeArrays old;
    old.positions = draw.SetPositionArray(set->positions);
    old.normals = draw.SetNormalArray(set->normals);
    old.texCoords = draw.SetTexCoordArray(set->texCoords);
    old.vertices = draw.SetVertexArray(set->vertices);
    old.materials = draw.SetMaterialArray(set->materials);
    old.objects = draw.SetDObjArray(set->objects);
    if (previous)
        *previous = old;
}

// Lends pointers to the live members without taking a new revision, since drawing does not count
// as a change.
void kaxShape::SetMyArrays(kaxDraw &draw, kaxShapeArrays *previous)
{
    kaxShapeArrays mine;
    mine.positions = &m_positions;
    mine.normals = &m_normals;
    mine.texCoords = &m_texCoords;
    mine.vertices = &m_vertices;
    mine.materials = &m_materials;
    mine.objects = &m_objects;
    SetArrays(draw, &mine, previous);
}


// Runs CALL with this shape's tables installed and puts the earlier ones back on return and on an
// exception alike. That lets one shape be drawn in the middle of another. It expects a kaxDraw
// named draw in scope.
#define KAX_SHAPE_FRAME(CALL)                                                                      \
    kaxShapeArrays previous;                                                                       \
    SetMyArrays(draw, &previous);                                                                  \
    try {                                                                                          \
        CALL;                                                                                      \
    } catch (...) {                                                                                \
        SetArrays(draw, &previous, nullptr);                                                       \
        throw;                                                                                     \
    }                                                                                              \
    SetArrays(draw, &previous, nullptr);

void kaxShape::DrawRender(kaxDraw &draw, bool opaque, bool plain)
{
    KAX_SHAPE_FRAME(onDrawRender(draw, opaque, plain))
}

void kaxShape::DrawWireFrame(kaxDraw &draw, bool plain)
{
    KAX_SHAPE_FRAME(onDrawWireFrame(draw, plain))
}

void kaxShape::DrawFace(kaxDraw &draw, unsigned face, bool wire)
{
    KAX_SHAPE_FRAME(onDrawFace(draw, face, wire))
}

void kaxShape::DrawLine(kaxDraw &draw, unsigned vertex, unsigned vertex2, bool highlight)
{
    KAX_SHAPE_FRAME(onDrawLine(draw, vertex, vertex2, highlight))
}

void kaxShape::DrawPoint(kaxDraw &draw, unsigned vertex, bool highlight)
{
    KAX_SHAPE_FRAME(onDrawPoint(draw, vertex, highlight))
}

void kaxShape::PickShape(kaxPickTarget &manager, bool solid)
{
    kaxDraw *draw = manager.RefPickDraw();
    // Without a drawing context there is nothing to lend or restore, but the hook still runs,
    // since an override may pick by other means.
    if (!draw) {
        onPickShape(manager, solid);
        return;
    }
    kaxShapeArrays previous;
    SetMyArrays(*draw, &previous);
    try {
        onPickShape(manager, solid);
    } catch (...) {
        SetArrays(*draw, &previous, nullptr);
        throw;
    }
    SetArrays(*draw, &previous, nullptr);
}

void kaxShape::apply_main_material(kaxDraw &draw) const
{
    // The index can outlive its material: Clear empties the table and leaves the index alone. In
    // that case the context keeps the material it has.
    if (m_mainMaterial == kNone || m_mainMaterial >= m_materials.GetLength())
        return;
    draw.SetMaterial(m_materials[m_mainMaterial]);
    draw.SetCurrentMaterialID(m_mainMaterial);
}

void kaxShape::draw_faces(kaxDraw &draw, bool opaque)
{
    unsigned const n = m_objects.GetLength();
    // Where every material is opaque so is every face, which then need not be asked one by one:
    // all of them are drawn in the opaque pass and none in the other.
    if (draw.GetEnableMaterial() && draw.AllMaterialsOpaque()) {
        if (opaque)
            for (unsigned i = 0; i < n; ++i)
                if (kaxDrawObject *face = m_objects.At(i))
                    face->DrawRenderMatched(draw, true);
        return;
    }
    // With materials of mixed opacity each face is given the pass and decides for itself whether
    // it belongs to it.
    for (unsigned i = 0; i < n; ++i)
        if (kaxDrawObject *face = m_objects.At(i))
            face->DrawRender(draw, opaque);
}

namespace {
// Ways of drawing a shape kept apart in its drawing cache.
enum : unsigned { kOpaqueFaces = 1, kOtherFaces = 2, kOutlines = 3 };
} // namespace

void kaxShape::render_faces(kaxDraw &draw, bool opaque)
{
    // An opaque shape has nothing for the other pass: no list is kept for that.
    if (!opaque && draw.GetEnableMaterial() && draw.AllMaterialsOpaque()) {
        // The cached route finishes with End, so this short cut has to do so too.
        draw.End();
        return;
    }
    struct Call {
        kaxShape *shape;
        bool opaque;
    } call{this, opaque};
    // The lambda captures nothing so that it can be passed as a plain function pointer; the shape
    // and pass travel through the void pointer instead. Each pass has its own cache entry, and a
    // changed m_revision marks it stale.
    draw.DrawCached(m_drawCache, opaque ? kOpaqueFaces : kOtherFaces, m_revision,
                    [](void *arg, kaxDraw &d) {
                        auto const *c = static_cast<Call const *>(arg);
                        c->shape->draw_faces(d, c->opaque);
                        d.End();
                    },
                    &call);
}

void kaxShape::outline_faces(kaxDraw &draw)
{
    draw.DrawCached(m_drawCache, kOutlines, m_revision,
                    [](void *arg, kaxDraw &d) {
                        auto *shape = static_cast<kaxShape *>(arg);
                        for (unsigned i = 0; i < shape->m_objects.GetLength(); ++i)
                            if (kaxDrawObject *face = shape->m_objects.At(i))
                                face->DrawWireFrame(d);
                        d.End();
                    },
                    this);
}

void kaxShape::onDrawRender(kaxDraw &draw, bool opaque, bool plain)
{
    // In plain mode the caller's blending, material and normal are left untouched.
    if (plain) {
        render_faces(draw, opaque);
        return;
    }
    if (draw.GetEnableTexCoord())
        draw.SetEnableBlend(true);
    if (draw.GetEnableMaterial())
        apply_main_material(draw);
    // Starts from a zero normal, not the one an earlier shape left in the context.
    draw.SetNormal(kadVector3(0.0f, 0.0f, 0.0f));
    render_faces(draw, opaque);
    // Leaves blending off after the opaque pass and on after the other, whatever the texture
    // branch above switched on.
    draw.SetEnableBlend(!opaque);
}

void kaxShape::onDrawWireFrame(kaxDraw &draw, bool plain)
{
    if (!plain && draw.GetEnableMaterial())
        apply_main_material(draw);
    outline_faces(draw);
}

void kaxShape::onDrawFace(kaxDraw &draw, unsigned index, bool wire)
{
    // index must name an existing slot. The slot may hold null: then nothing is drawn, but the
    // draw mode is still put back.
    kaxDrawObject *face = m_objects[index];
    unsigned old = draw.SetDrawMode(0);
    apply_main_material(draw);
    if (face) {
        if (wire) {
            face->DrawWireFrame(draw);
        } else {
            draw.SetNormal(kadVector3(0.0f, 0.0f, 0.0f));
            face->DrawRender(draw, true);
        }
    }
    draw.End();
    draw.SetDrawMode(old);
}

void kaxShape::onDrawLine(kaxDraw &draw, unsigned vertex, unsigned vertex2, bool highlight)
{
    // Highlighting uses mode 1 and the main material; otherwise the line takes whatever material
    // the context has. End comes before the old mode returns, so the line is finished in the mode
    // it was begun in.
    unsigned old = draw.SetDrawMode(highlight ? 1 : 0);
    if (highlight)
        apply_main_material(draw);
    draw.DrawIndexedLine(vertex, vertex2, kNone);
    draw.End();
    draw.SetDrawMode(old);
}

void kaxShape::onDrawPoint(kaxDraw &draw, unsigned vertex, bool highlight)
{
    unsigned old = draw.SetDrawMode(highlight ? 1 : 0);
    if (highlight)
        apply_main_material(draw);
    draw.DrawIndexedPoint(vertex, kNone);
    draw.End();
    draw.SetDrawMode(old);
}

void kaxShape::onPickShape(kaxPickTarget &manager, bool solid)
{
    kaxDraw *draw = manager.RefPickDraw();
    if (!draw)
        return;
    // Goes through the faces one by one instead of using the drawing cache, and treats solid faces
    // as part of the opaque pass.
    for (unsigned i = 0; i < m_objects.GetLength(); ++i) {
        kaxDrawObject *face = m_objects.At(i);
        if (!face)
            continue;
        if (solid)
            face->DrawRender(*draw, true);
        else
            face->DrawWireFrame(*draw);
    }
}

// ---------------------------------------------------------------------------------------------
// Scene text

bool kaxShape::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_SHAPE;
}

bool kaxShape::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_SHAPE;
}

bool kaxShape::ReadInternal(kaxSerializer &s)
{
    if (s.GetCurrentID() != kData) {
        // No extra tag read: the object reader has moved on already, one more would skip a DATA after it.
        if (!kaxObject::ReadInternal(s))
            return false;
        return true;
    }
    // The reader stands on the opening DATA tag. The filer takes the contents, the next tag has to
    // be the closing one, and a last ReadTag moves past it, so the caller finds the reader on the
    // tag that follows.
    kaxShapeFiler filer(this);
    filer.Read(s);
    if (!s.ReadTag())
        return false;
    if (CvtTagToID(s.GetCurrentTag()) != -kData)
        return false;
    return s.ReadTag();
}

bool kaxShape::WriteStart(kaxSerializer &s) const
{
    katRecord<int, kaxObject *> attrs(8, 8);
    // attrs holds only a pointer to this local, so it has to live until WriteStartTag has
    // returned.
    kaxString kas(StrPtr("kas"));
    attrs.Insert(kFileType, &kas);
    return s.WriteStartTag(KAX_ID_SHAPE, attrs, *this);
}

bool kaxShape::WriteInternal(kaxSerializer &s) const
{
    if (!s.WriteStartTag(kData, *this))
        return false;
    // The filer takes a non-const shape because it serves reading as well, hence the cast.
    kaxShapeFiler filer(const_cast<kaxShape *>(this));
    bool ok = filer.Write(s);
    // The end tag is written before ok is looked at, so a failed filer still leaves a closed DATA
    // element.
    return s.WriteEndTag(kData, *this) && ok;
}

bool kaxShape::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_SHAPE, *this);
}

int kaxShape::onCvtTagToID(StrPtr const &tag) const
{
    // The base class has first say, and its result 1 is taken as "not known". Only then are the
    // two names of this class tried, ignoring case.
    int id = kaxObject::onCvtTagToID(tag);
    if (id != 1)
        return id;
    if (kaxStrICmp(FileTypeTag().data(), tag.data()) == 0)
        return kFileType;
    if (kaxStrICmp(DataTag().data(), tag.data()) == 0)
        return kData;
    return id;
}

StrPtr const &kaxShape::onCvtIDToTag(int id) const
{
    // An empty name from the base means it does not know the id. If the id is not one of ours
    // either, that empty name is what the caller gets.
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    if (name.StrLen() != 0)
        return name;
    if (id == kFileType)
        return FileTypeTag();
    if (id == kData)
        return DataTag();
    return name;
}
