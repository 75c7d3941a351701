#pragma once
// One pickable thing: a box, optionally one of its draw objects and one or two vertices
// (unsigned -1 when absent).
#include "kaxDrawMode.h"

class kaxSimpleBox;

class kaxPickElement {
public:
    static constexpr unsigned int kNone = static_cast<unsigned int>(-1);

    kaxPickElement() = default;
    explicit kaxPickElement(kaxSimpleBox *box, unsigned int object = kNone, unsigned int vertex = kNone,
                            unsigned int vertex2 = kNone)
        : m_box(box), m_object(object), m_vertex(vertex), m_vertex2(vertex2)
    {
    }

    kaxSimpleBox *RefBox() const { return m_box; }
    unsigned int GetDrawObjectID() const { return m_object; }
    unsigned int GetVertexID() const { return m_vertex; }
    unsigned int GetVertexID2() const { return m_vertex2; }
    void SetBox(kaxSimpleBox *box) { m_box = box; }
    void SetDrawObjectID(unsigned int id) { m_object = id; }
    void SetVertexID(unsigned int id) { m_vertex = id; }
    void SetVertexID2(unsigned int id) { m_vertex2 = id; }

    bool IsBox() const { return m_box && m_object == kNone && m_vertex == kNone && m_vertex2 == kNone; }
    bool IsDrawObject() const { return m_box && m_object != kNone && m_vertex == kNone && m_vertex2 == kNone; }
    bool IsPoint() const { return m_box && m_object != kNone && m_vertex != kNone && m_vertex2 == kNone; }
    bool IsSegment() const { return m_box && m_object != kNone && m_vertex != kNone && m_vertex2 != kNone; }

    // What the element names: nothing (3), a box (4), a draw object (5), an edge (6), a vertex (7).
    KAX_DRAWMODE GetPickMode() const
    {
        if (!m_box)
            return KAX_PICK_NONE;
        if (m_object == kNone)
            return KAX_PICK_BOX;
        if (m_vertex == kNone)
            return KAX_PICK_FACE;
        return m_vertex2 == kNone ? KAX_PICK_POINT : KAX_PICK_LINE;
    }
    void Initialize() { *this = kaxPickElement(); }

    // The same thing picked: an edge is its vertex pair in either order, a vertex its index
    // whichever draw object it was picked in.
    bool operator==(kaxPickElement const &o) const
    {
        KAX_DRAWMODE const kind = GetPickMode();
        if (kind != o.GetPickMode())
            return false;
        switch (kind) {
        case KAX_PICK_NONE: return true;
        case KAX_PICK_BOX: return m_box == o.m_box;
        case KAX_PICK_FACE: return m_box == o.m_box && m_object == o.m_object;
        case KAX_PICK_LINE:
            return m_box == o.m_box && ((m_vertex == o.m_vertex && m_vertex2 == o.m_vertex2) ||
                                        (m_vertex == o.m_vertex2 && m_vertex2 == o.m_vertex));
        default: return m_box == o.m_box && m_vertex == o.m_vertex;
        }
    }
    bool operator!=(kaxPickElement const &o) const { return !(*this == o); }
    // All four fields alike.
    bool SameFields(kaxPickElement const &o) const
    {
        return m_box == o.m_box && m_object == o.m_object && m_vertex == o.m_vertex && m_vertex2 == o.m_vertex2;
    }

private:
    kaxSimpleBox *m_box = nullptr;
    unsigned int m_object = kNone;
    unsigned int m_vertex = kNone;
    unsigned int m_vertex2 = kNone;
};
