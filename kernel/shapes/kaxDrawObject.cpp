/*
 * Holds a draw object's vertex ids and sorts its drawing by pass. With materials on, DrawRender
 * calls onDrawRender only in the pass that matches the opacity the context reports. Corners are
 * drawn and picked as points, one id at a time.
 */
#include "kaxDrawObject.h"

#include "kaxDraw.h"
#include "kaxPickTarget.h"
#include "kaxVertex.h"

KAX_DEFINE_TYPE(kaxDrawObject, kaxObject, "kaxDrawObject")

kaxDrawObject::~kaxDrawObject()
{
    delete[] m_vertexIDs;
}

kaxDrawObject &kaxDrawObject::operator=(kaxDrawObject const &o)
{
    // The vertex ids are left alone, as the two objects may differ in corner count.
    m_materialID = o.m_materialID;
    return *this;
}

StrPtr kaxDrawObject::onPrint()
{
    return StrPtr("kaxDrawObject");
}

void kaxDrawObject::allocate_vertices(unsigned n)
{
    delete[] m_vertexIDs;
    m_vertexIDs = n ? new unsigned[n] : nullptr;
    m_numVertex = n;
    for (unsigned i = 0; i < n; ++i)
        m_vertexIDs[i] = kNone;
}

void kaxDrawObject::DrawRender(kaxDraw &draw, bool opaque)
{
    if (!draw.GetEnableMaterial() || draw.IsOpaque(*this) == opaque)
        onDrawRender(draw, opaque);
}

void kaxDrawObject::onDrawPoint(kaxDraw &draw)
{
    for (unsigned i = 0; i < m_numVertex; ++i) {
        unsigned material = draw.VertexAt(m_vertexIDs[i]).GetMaterialID();
        // A vertex without a material of its own takes the object's.
        if (material == kNone)
            material = m_materialID;
        draw.DrawIndexedPoint(m_vertexIDs[i], material);
    }
}

void kaxDrawObject::onPickPoint(kaxPickTarget &manager)
{
    for (unsigned i = 0; i < m_numVertex; ++i)
        manager.TryPoint(m_vertexIDs[i]);
}
