#pragma once
// The selection: pick elements in selection order.
// Headless part: the list and the removals the kernel needs; the selection commands of the
// window layer build on it.
#include "katChainedList.h"
#include "kaxPickElement.h"

class kaxCoreKernel;
class kaxSimpleBox;

class kaxSelectManager {
public:
    kaxSelectManager() = default;
    kaxSelectManager(kaxSelectManager const &) = default;
    kaxSelectManager &operator=(kaxSelectManager const &) = default;
    virtual ~kaxSelectManager() = default;

    katChainedList<kaxPickElement> &RefSelectElement() { return m_list; }
    katChainedList<kaxPickElement> const &RefSelectElement() const { return m_list; }
    void SetKernel(kaxCoreKernel *kernel) { m_kernel = kernel; }
    kaxCoreKernel *RefKernel() const { return m_kernel; }

    void Select(kaxPickElement const &element);
    bool IsSelected(kaxPickElement const &element) const;
    // Drops the element; false when it was not selected.
    bool Deselect(kaxPickElement const &element);
    // Drop every draw-object, line or point element of the box.
    void DObjDeselectAll(kaxSimpleBox const *box);
    void LineDeselectAll(kaxSimpleBox const *box);
    void PointDeselectAll(kaxSimpleBox const *box);
    // Drops every element of a box that is being destroyed.
    void PostKill(kaxSimpleBox const *box);

private:
    template <class Pred> void remove_if(Pred pred);

    katChainedList<kaxPickElement> m_list;
    kaxCoreKernel *m_kernel = nullptr;
};
