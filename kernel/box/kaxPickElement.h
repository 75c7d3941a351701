#pragma once
// One pickable thing: a box, optionally one of its draw objects and one or two vertices
// (unsigned -1 when absent).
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

    bool operator!=(kaxPickElement const &o) const
    {
        return m_box != o.m_box || m_object != o.m_object || m_vertex != o.m_vertex || m_vertex2 != o.m_vertex2;
    }
    bool operator==(kaxPickElement const &o) const { return !(*this != o); }

private:
    kaxSimpleBox *m_box = nullptr;
    unsigned int m_object = kNone;
    unsigned int m_vertex = kNone;
    unsigned int m_vertex2 = kNone;
};
