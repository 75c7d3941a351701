/*
 * Holds its own copies of a shape's figures, each with a getter and a setter that touches nothing
 * else. Nothing links the object back to the shape it was built from, so a later change to either
 * one does not reach the other. The values are not checked against one another: whoever sets them
 * one by one has to keep them consistent.
 */
#pragma once
// A plain summary of a shape's table sizes and bounds, as a box hands it out.
#include "kadPosition.h"

// Just a reference to the shape is used here, so this declaration is enough.
class kaxShape;

class kaxShapeInfo {
public:
    kaxShapeInfo() = default;
    // The maximum comes before the minimum and both have the same type, so swapped arguments
    // compile unnoticed; the same goes for the six counts.
    kaxShapeInfo(unsigned positions, unsigned normals, unsigned vertices, unsigned texCoords, unsigned materials,
                 unsigned objects, bool cullFace, float r2Orb, kadPosition const &maxPos, kadPosition const &minPos)
        : m_positions(positions), m_normals(normals), m_vertices(vertices), m_texCoords(texCoords),
          m_materials(materials), m_objects(objects), m_cullFace(cullFace), m_r2Orb(r2Orb), m_maxPos(maxPos),
          m_minPos(minPos)
    {
    }
    // The summary of a shape: its six table lengths, cull face and bounds as last computed.
    explicit kaxShapeInfo(kaxShape const &shape);
    kaxShapeInfo(kaxShapeInfo const &) = default;
    kaxShapeInfo &operator=(kaxShapeInfo const &) = default;
    ~kaxShapeInfo() = default;

    unsigned PositionNum() const { return m_positions; }
    unsigned NormalNum() const { return m_normals; }
    unsigned VertexNum() const { return m_vertices; }
    unsigned TexCoordNum() const { return m_texCoords; }
    unsigned MaterialNum() const { return m_materials; }
    unsigned ObjectNum() const { return m_objects; }
    bool CullFace() const { return m_cullFace; }
    float R2Orb() const { return m_r2Orb; }
    // The reference points into this object: it shows a later SetMaxPos and must not outlive the
    // summary.
    kadPosition const &MaxPos() const { return m_maxPos; }
    kadPosition const &MinPos() const { return m_minPos; }
    void SetPositionNum(unsigned n) { m_positions = n; }
    void SetNormalNum(unsigned n) { m_normals = n; }
    void SetVertexNum(unsigned n) { m_vertices = n; }
    void SetTexCoordNum(unsigned n) { m_texCoords = n; }
    void SetMaterialNum(unsigned n) { m_materials = n; }
    void SetObjectNum(unsigned n) { m_objects = n; }
    void SetCullFace(bool c) { m_cullFace = c; }
    void SetR2Orb(float r) { m_r2Orb = r; }
    void SetMaxPos(kadPosition const &p) { m_maxPos = p; }
    void SetMinPos(kadPosition const &p) { m_minPos = p; }

private:
    unsigned m_positions = 0;
    unsigned m_normals = 0;
    unsigned m_vertices = 0;
    unsigned m_texCoords = 0;
    unsigned m_materials = 0;
    unsigned m_objects = 0;
    bool m_cullFace = false;
    float m_r2Orb = 0.0f;
    kadPosition m_maxPos;
    kadPosition m_minPos;
};
