#pragma once
// The kernel's mesh: shared tables of positions, normals, texture coordinates and materials, a
// table of vertices that combine indices into them, and an owned list of faces that refer to
// vertices. A shape draws only through the drawing context, lending it its tables for one call.
// In a scene text it is a SHAPE element whose DATA child holds the shape text.
#include "kadPoint.h"
#include "kadPosition.h"
#include "kadVector3.h"
#include "katArray.h"
#include "katPtrArray.h"
#include "kaxDrawCache.h"
#include "kaxDrawMode.h"
#include "kaxDrawObject.h"
#include "kaxMaterial.h"
#include "kaxObject.h"
#include "kaxVertex.h"

class kaxDraw;
class kaxPickTarget;

class kaxShape : public kaxObject {
    KAX_DECLARE_TYPE(kaxShape)
public:
    static constexpr unsigned kNone = static_cast<unsigned>(-1);

    // The six tables a shape lends the drawing context.
    struct kaxShapeArrays {
        katArray<kadPosition> *positions = nullptr;
        katArray<kadVector3> *normals = nullptr;
        katArray<kadPoint> *texCoords = nullptr;
        katArray<kaxVertex> *vertices = nullptr;
        katArray<kaxMaterial> *materials = nullptr;
        katPtrArray<kaxDrawObject> *objects = nullptr;
    };

    kaxShape();
    kaxShape(kaxShape const &o);
    kaxShape &operator=(kaxShape const &o);
    ~kaxShape() override;

    // Every non-const table accessor counts as a change (see GetRevision).
    katArray<kadPosition> &Positions() { return changed(m_positions); }
    katArray<kadPosition> const &Positions() const { return m_positions; }
    katArray<kadVector3> &Normals() { return changed(m_normals); }
    katArray<kadVector3> const &Normals() const { return m_normals; }
    katArray<kadPoint> &TexCoords() { return changed(m_texCoords); }
    katArray<kadPoint> const &TexCoords() const { return m_texCoords; }
    katArray<kaxVertex> &Vertices() { return changed(m_vertices); }
    katArray<kaxVertex> const &Vertices() const { return m_vertices; }
    katArray<kaxMaterial> &Materials() { return changed(m_materials); }
    katArray<kaxMaterial> const &Materials() const { return m_materials; }
    katPtrArray<kaxDrawObject> &DrawObjects() { return changed(m_objects); }
    katPtrArray<kaxDrawObject> const &DrawObjects() const { return m_objects; }
    // The change counter: it grows whenever the tables may have changed, and the kept drawings
    // of the shape are made again when it has grown since they were made.
    unsigned long long GetRevision() const { return m_revision; }
    // Whether every face is of the kernel's own face classes, which draw through the drawing
    // context alone (known again after each change).
    bool HasOwnFaces() const;
    // Gives back the unused room of the six tables, for a shape that is complete: a new shape
    // starts with room for hundreds of entries, which a scene of many small shapes cannot pay.
    // The contents stay as they are.
    void FitTables();

    unsigned GetDefaultMaterial() const { return m_mainMaterial; }
    void SetDefaultMaterial(unsigned index) { m_mainMaterial = index; }
    bool GetCullFace() const { return m_cullFace; }
    void SetCullFace(bool cull) { m_cullFace = cull; }

    void CulcBoundingShape();
    float GetRadiusSQR() const { return m_radiusSQR; }
    float GetRadius() const;
    kadPosition const &GetMaxPos() const { return m_maxPos; }
    kadPosition const &GetMinPos() const { return m_minPos; }

    // Empties the five value tables and deletes the faces; main material, cull face and bounds stay.
    void Clear();
    // Turns the shape inside out: faces run the other way and normals point the other way.
    void ReverseVertices();

    void DrawRender(kaxDraw &draw, bool opaque, bool plain);
    void DrawWireFrame(kaxDraw &draw, bool plain);
    void DrawFace(kaxDraw &draw, unsigned face, bool wire);
    void DrawLine(kaxDraw &draw, unsigned vertex, unsigned vertex2, bool highlight);
    void DrawPoint(kaxDraw &draw, unsigned vertex, bool highlight);
    void PickShape(kaxPickTarget &manager, bool solid);

    static StrPtr const &FileTypeTag();
    static StrPtr const &DataTag();

protected:
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;
    int onCvtTagToID(StrPtr const &tag) const override;
    StrPtr const &onCvtIDToTag(int id) const override;

    virtual void onDrawRender(kaxDraw &draw, bool opaque, bool plain);
    virtual void onDrawWireFrame(kaxDraw &draw, bool plain);
    virtual void onDrawFace(kaxDraw &draw, unsigned face, bool wire);
    virtual void onDrawLine(kaxDraw &draw, unsigned vertex, unsigned vertex2, bool highlight);
    virtual void onDrawPoint(kaxDraw &draw, unsigned vertex, bool highlight);
    virtual void onPickShape(kaxPickTarget &manager, bool solid);

    // Installs the tables in the context (nothing when `set` is null), keeping the previous ones
    // in `previous` when given.
    void SetArrays(kaxDraw &draw, kaxShapeArrays const *set, kaxShapeArrays *previous) const;
    void SetMyArrays(kaxDraw &draw, kaxShapeArrays *previous);

private:
    void copy_from(kaxShape const &o);
    // The main material into the context, when it names one.
    void apply_main_material(kaxDraw &draw) const;
    // The faces that belong to the pass, then nothing more.
    void draw_faces(kaxDraw &draw, bool opaque);
    // The faces of the pass, or of the outline, then End: from the kept drawing where it serves.
    void render_faces(kaxDraw &draw, bool opaque);
    void outline_faces(kaxDraw &draw);
    template <typename T>
    T &changed(T &table)
    {
        m_revision = next_revision();
        return table;
    }

    katArray<kadPosition> m_positions;
    katArray<kadVector3> m_normals;
    katArray<kadPoint> m_texCoords;
    katArray<kaxVertex> m_vertices;
    katArray<kaxMaterial> m_materials;
    katPtrArray<kaxDrawObject> m_objects;
    unsigned m_mainMaterial = 0;
    bool m_cullFace = true;
    float m_radiusSQR = 0.0f;
    kadPosition m_maxPos;
    kadPosition m_minPos;
    // Revisions are handed out process-wide, so no two shapes ever show the same one: a shape
    // made where another was freed never passes for it in a comparison of revisions.
    static unsigned long long next_revision();
    unsigned long long m_revision = next_revision();
    mutable unsigned long long m_ownFacesRevision = 0;
    mutable bool m_ownFaces = false;
    kaxDrawCache m_drawCache;
};
