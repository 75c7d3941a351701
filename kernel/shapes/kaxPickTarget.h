#pragma once
// What draw objects and shapes ask of a picking pass: the pick manager of the box layer, which
// links in above the shapes, answers through this interface.
class kaxDraw;

class kaxPickTarget {
public:
    virtual ~kaxPickTarget() = default;
    // The drawing context of the picking pass; null when there is none.
    virtual kaxDraw *RefPickDraw() const = 0;
    // Offers a vertex, or the edge between two vertices, of the shape being picked.
    virtual void TryPoint(unsigned vertex) = 0;
    virtual void TryLine(unsigned vertex, unsigned vertex2) = 0;
};
