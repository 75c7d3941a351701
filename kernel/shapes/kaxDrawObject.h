#pragma once
// Base of the drawable primitives of a shape: vertex ids into the shape's vertex table and a
// material id into its material table. It splits drawing into the opaque and the transparent pass
// and draws and picks its corners as points. Draw objects are stored by the shape text only.
#include "kaxObject.h"

class kaxDraw;
class kaxPickTarget;

class kaxDrawObject : public kaxObject {
    KAX_DECLARE_TYPE(kaxDrawObject)
public:
    static constexpr unsigned kNone = static_cast<unsigned>(-1);

    kaxDrawObject() = default;
    // Carries the material id only; subclasses copy their vertex ids.
    kaxDrawObject(kaxDrawObject const &o) : kaxObject(o), m_materialID(o.m_materialID) {}
    ~kaxDrawObject() override;
    virtual kaxDrawObject &operator=(kaxDrawObject const &o);

    unsigned GetMaterialID() const { return m_materialID; }
    void SetMaterialID(unsigned id) { m_materialID = id; }
    unsigned GetNumVertex() const { return m_numVertex; }
    // No range check: i must be below GetNumVertex.
    unsigned GetVertexIDAt(unsigned i) const { return m_vertexIDs[i]; }
    void SetVertexIDAt(unsigned i, unsigned id) { m_vertexIDs[i] = id; }
    unsigned &operator[](unsigned i) { return m_vertexIDs[i]; }
    unsigned const *VertexIDs() const { return m_vertexIDs; }

    // Draws in the pass whose opacity matches this object's (in both when materials are off).
    void DrawRender(kaxDraw &draw, bool opaque);
    // Draws for a pass that the caller knows matches this object's opacity.
    void DrawRenderMatched(kaxDraw &draw, bool opaque) { onDrawRender(draw, opaque); }
    void DrawWireFrame(kaxDraw &draw) { onDrawWireFrame(draw); }
    void DrawPoint(kaxDraw &draw) { onDrawPoint(draw); }
    void PickLine(kaxPickTarget &manager) { onPickLine(manager); }
    void PickPoint(kaxPickTarget &manager) { onPickPoint(manager); }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &) override { return true; }
    bool ReadInternal(kaxSerializer &) override { return true; }
    bool ReadEnd(kaxSerializer &) override { return true; }
    bool WriteStart(kaxSerializer &) const override { return true; }
    bool WriteInternal(kaxSerializer &) const override { return true; }
    bool WriteEnd(kaxSerializer &) const override { return true; }

    virtual void onDrawRender(kaxDraw &, bool) {}
    virtual void onDrawWireFrame(kaxDraw &) {}
    virtual void onDrawPoint(kaxDraw &draw);
    virtual void onPickLine(kaxPickTarget &) {}
    virtual void onPickPoint(kaxPickTarget &manager);

    // Gives the object n vertex ids, all none.
    void allocate_vertices(unsigned n);

private:
    unsigned m_numVertex = 0;
    unsigned *m_vertexIDs = nullptr;
    unsigned m_materialID = 0;
};
