#pragma once
// One corner of a shape: indices of a position, a normal, a texture coordinate and a material of
// the shape (-1, all bits set, for none). Vertices are stored only inside the shape text.
#include "kaxObject.h"

class kaxVertex : public kaxObject {
    KAX_DECLARE_TYPE(kaxVertex)
public:
    static constexpr unsigned kNone = static_cast<unsigned>(-1);

    kaxVertex() = default;
    kaxVertex(unsigned position, unsigned normal = kNone, unsigned texCoord = kNone, unsigned material = kNone)
        : m_position(position), m_normal(normal), m_texCoord(texCoord), m_material(material)
    {
    }
    kaxVertex(kaxVertex const &o) = default;
    kaxVertex &operator=(kaxVertex const &o) = default;
    ~kaxVertex() override = default;

    unsigned GetPositionID() const { return m_position; }
    unsigned GetNormalID() const { return m_normal; }
    unsigned GetTexCoordID() const { return m_texCoord; }
    unsigned GetMaterialID() const { return m_material; }
    void SetPositionID(unsigned id) { m_position = id; }
    void SetNormalID(unsigned id) { m_normal = id; }
    void SetTexCoordID(unsigned id) { m_texCoord = id; }
    void SetMaterialID(unsigned id) { m_material = id; }

    // Equal only to another vertex with the same four indices.
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    bool SameIndices(kaxVertex const &o) const
    {
        return m_position == o.m_position && m_normal == o.m_normal && m_texCoord == o.m_texCoord &&
               m_material == o.m_material;
    }

protected:
    bool ReadStart(kaxSerializer &) override { return true; }
    bool ReadInternal(kaxSerializer &) override { return true; }
    bool ReadEnd(kaxSerializer &) override { return true; }
    bool WriteStart(kaxSerializer &) const override { return true; }
    bool WriteInternal(kaxSerializer &) const override { return true; }
    bool WriteEnd(kaxSerializer &) const override { return true; }

private:
    unsigned m_position = kNone;
    unsigned m_normal = kNone;
    unsigned m_texCoord = kNone;
    unsigned m_material = kNone;
};
