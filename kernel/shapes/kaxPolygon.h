#pragma once
// The faces of a shape: a polygon is a draw object with an optional face-normal index (-1: the
// vertices carry their own normals). Triangles and quads are the faces the kernel builds; the
// polygon class itself serves as their base.
#include "kadVector3.h"
#include "kaxDrawObject.h"

class kaxShape;

class kaxPolygon : public kaxDrawObject {
    KAX_DECLARE_TYPE(kaxPolygon)
public:
    kaxPolygon() = default;
    kaxPolygon(kaxPolygon const &o) : kaxDrawObject(o), m_normalID(o.m_normalID) {}
    ~kaxPolygon() override = default;
    using kaxDrawObject::operator=;
    virtual kaxPolygon &operator=(kaxPolygon const &o);

    void SetNormalID(unsigned id) { m_normalID = id; }
    unsigned GetNormalID() const { return m_normalID; }
    // The face's unit normal from the shape's positions; (0, 0, 0) for a degenerate face.
    kadVector3 CulculateNormal(kaxShape const &shape) const { return onCulcNormal(shape); }
    kadVector3 CulculateNormal(kaxShape const *shape) const { return onCulcNormal(*shape); }
    void ReverseVertices() { onReverseVertices(); }

protected:
    StrPtr onPrint() override;
    void onDrawRender(kaxDraw &draw, bool opaque) override;
    void onDrawWireFrame(kaxDraw &draw) override;
    void onPickLine(kaxPickTarget &manager) override;
    virtual kadVector3 onCulcNormal(kaxShape const &shape) const;
    virtual void onReverseVertices();

    // Position of corner i through the shape's vertex and position tables (index errors thrown).
    static kadVector3 corner(kaxShape const &shape, unsigned vertex);
    // Copies material, face normal and vertex ids of a face with the same corner count.
    void copy_face(kaxPolygon const &o);

private:
    unsigned m_normalID = kNone;
};

class kaxTriangle : public kaxPolygon {
    KAX_DECLARE_TYPE(kaxTriangle)
public:
    kaxTriangle() { allocate_vertices(3); }
    kaxTriangle(unsigned p0, unsigned p1, unsigned p2) : kaxTriangle() { SetVertices(p0, p1, p2); }
    kaxTriangle(kaxTriangle const &o) : kaxPolygon(o)
    {
        allocate_vertices(3);
        copy_face(o);
    }
    ~kaxTriangle() override = default;
    using kaxPolygon::operator=;
    kaxTriangle &operator=(kaxTriangle const &o)
    {
        copy_face(o);
        return *this;
    }

    void SetP0(unsigned id) { SetVertexIDAt(0, id); }
    void SetP1(unsigned id) { SetVertexIDAt(1, id); }
    void SetP2(unsigned id) { SetVertexIDAt(2, id); }
    void SetVertices(unsigned p0, unsigned p1, unsigned p2)
    {
        SetP0(p0);
        SetP1(p1);
        SetP2(p2);
    }

protected:
    StrPtr onPrint() override;
    void onDrawRender(kaxDraw &draw, bool opaque) override;
    void onPickLine(kaxPickTarget &manager) override;
    kadVector3 onCulcNormal(kaxShape const &shape) const override;
    void onReverseVertices() override;
};

class kaxQuad : public kaxPolygon {
    KAX_DECLARE_TYPE(kaxQuad)
public:
    kaxQuad() { allocate_vertices(4); }
    kaxQuad(unsigned p0, unsigned p1, unsigned p2, unsigned p3) : kaxQuad() { SetVertices(p0, p1, p2, p3); }
    kaxQuad(kaxQuad const &o) : kaxPolygon(o)
    {
        allocate_vertices(4);
        copy_face(o);
    }
    ~kaxQuad() override = default;
    using kaxPolygon::operator=;
    kaxQuad &operator=(kaxQuad const &o)
    {
        copy_face(o);
        return *this;
    }

    void SetP0(unsigned id) { SetVertexIDAt(0, id); }
    void SetP1(unsigned id) { SetVertexIDAt(1, id); }
    void SetP2(unsigned id) { SetVertexIDAt(2, id); }
    void SetP3(unsigned id) { SetVertexIDAt(3, id); }
    void SetVertices(unsigned p0, unsigned p1, unsigned p2, unsigned p3)
    {
        SetP0(p0);
        SetP1(p1);
        SetP2(p2);
        SetP3(p3);
    }

protected:
    StrPtr onPrint() override;
    void onDrawRender(kaxDraw &draw, bool opaque) override;
    void onPickLine(kaxPickTarget &manager) override;
    kadVector3 onCulcNormal(kaxShape const &shape) const override;
    void onReverseVertices() override;
};
