#pragma once
// The selection: pick elements (boxes, faces, edges, vertices) in selection order, without two
// elements that name the same thing.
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

    // The position of the first selected element equal to it; -1 when none.
    int Search(kaxPickElement const &element) const;
    bool IsSelected(kaxPickElement const &element) const { return Search(element) != -1; }
    // Whether any selected element belongs to the box.
    bool IsSelectedBox(kaxSimpleBox const *box) const;
    void Select(kaxPickElement const &element);
    // Drops the element; false when it was not selected.
    bool Deselect(kaxPickElement const &element);
    // Every descendant of the kernel's root at the kernel's pick mode.
    void SelectAll();
    void DeselectAll() { m_list.RemoveAll(); }
    void ChildSelectAll(kaxSimpleBox *box);

    // Per box; nothing for a null box or a box without shape.
    void BoxSelectAll(kaxSimpleBox *box);
    void BoxDeselectAll(kaxSimpleBox *box);
    void DObjSelectAll(kaxSimpleBox *box);
    void DObjDeselectAll(kaxSimpleBox *box);
    void LineSelectAll(kaxSimpleBox *box);
    void LineDeselectAll(kaxSimpleBox *box);
    void PointSelectAll(kaxSimpleBox *box);
    void PointDeselectAll(kaxSimpleBox *box);
    // Drops every element of a box that is being removed.
    void PostKill(kaxSimpleBox const *box);

private:
    // Every element of the box's shape at a depth (5 faces, 6 edges, 7 vertices), to `apply`.
    template <class F> void each_element(kaxSimpleBox *box, KAX_DRAWMODE kind, F apply);

    katChainedList<kaxPickElement> m_list;
    kaxCoreKernel *m_kernel = nullptr;
};
