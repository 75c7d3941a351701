/*
 * Keeps a list of pick elements in the order they were selected. Select looks for an equal element
 * before it appends, and Deselect finds the one to remove through the same Search. The bulk calls
 * go through each_element, which enumerates a box's shape as box, faces, edges or vertices and
 * passes each element to Select or Deselect, so they follow the same rules. SelectAll walks the
 * tree from the kernel's root at the pick manager's current mode.
 */
#include "kaxSelectManager.h"

#include "kaxCoreKernel.h"
#include "kaxSimpleBox.h"
#include "kaxDrawObject.h"
#include "kaxShape.h"

int kaxSelectManager::Search(kaxPickElement const &element) const
{
    for (unsigned i = 0; i < m_list.GetLength(); ++i)
        if (m_list.At(i) == element)
            return static_cast<int>(i);
    return -1;
}

bool kaxSelectManager::IsSelectedBox(kaxSimpleBox const *box) const
{
    for (unsigned i = 0; i < m_list.GetLength(); ++i)
        if (m_list.At(i).RefBox() == box)
            return true;
    return false;
}

void kaxSelectManager::Select(kaxPickElement const &element)
{
    // Search scans the list from its head, so selecting many elements one by one takes quadratic
    // time.
    if (!IsSelected(element))
        m_list.Append(element);
}

bool kaxSelectManager::Deselect(kaxPickElement const &element)
{
    int const at = Search(element);
    if (at < 0)
        return false;
    m_list.RemoveAt(static_cast<unsigned>(at));
    return true;
}

void kaxSelectManager::SelectAll()
{
    if (m_kernel && m_kernel->RefRoot())
        ChildSelectAll(m_kernel->RefRoot());
}

// Selects the descendants, not the box itself; a child's own descendants come before the child in
// the selection order.
void kaxSelectManager::ChildSelectAll(kaxSimpleBox *box)
{
    if (!box || !m_kernel)
        return;
    katArray<kaxSimpleBox *> children(box->RefChildren());
    KAX_DRAWMODE const mode = m_kernel->RefPickManager().GetPickMode();
    for (unsigned i = 0; i < children.GetLength(); ++i) {
        kaxSimpleBox *child = children[i];
        if (!child)
            continue;
        ChildSelectAll(child);
        switch (mode) {
        case KAX_PICK_BOX: BoxSelectAll(child); break;
        case KAX_PICK_FACE: DObjSelectAll(child); break;
        case KAX_PICK_LINE: LineSelectAll(child); break;
        case KAX_PICK_POINT: PointSelectAll(child); break;
        default: break;
        }
    }
}

template <class F> void kaxSelectManager::each_element(kaxSimpleBox *box, KAX_DRAWMODE kind, F apply)
{
    kaxShape *shape = box ? box->RefShape() : nullptr;
    if (!shape)
        return;
    // The shape test above applies here too, so a box without a shape is not selected even in box
    // mode.
    if (kind == KAX_PICK_BOX) {
        apply(kaxPickElement(box));
        return;
    }
    for (unsigned i = 0; i < shape->DrawObjects().GetLength(); ++i) {
        kaxDrawObject const *object = shape->DrawObjects()[i];
        if (!object)
            continue;
        // Edges join each vertex to the next and the last back to the first: 4 vertices give 0-1,
        // 1-2, 2-3, 3-0. With no vertices the inner loop does not run, so the modulo never divides
        // by zero.
        unsigned const n = object->GetNumVertex();
        if (kind == KAX_PICK_FACE)
            apply(kaxPickElement(box, i));
        else
            for (unsigned j = 0; j < n; ++j)
                apply(kind == KAX_PICK_LINE
                          ? kaxPickElement(box, i, object->GetVertexIDAt(j), object->GetVertexIDAt((j + 1) % n))
                          : kaxPickElement(box, i, object->GetVertexIDAt(j)));
    }
}

// Both functions of a pair share one enumeration, so the deselecting one builds the same elements
// as long as the shape has not changed in between.
#define KAX_SELECT_PAIR(Name, kind)                                                                \
    void kaxSelectManager::Name##SelectAll(kaxSimpleBox *box)                                      \
    {                                                                                              \
        each_element(box, kind, [this](kaxPickElement const &e) { Select(e); });                  \
    }                                                                                              \
    void kaxSelectManager::Name##DeselectAll(kaxSimpleBox *box)                                    \
    {                                                                                              \
        each_element(box, kind, [this](kaxPickElement const &e) { Deselect(e); });                \
    }
KAX_SELECT_PAIR(Box, KAX_PICK_BOX)
KAX_SELECT_PAIR(DObj, KAX_PICK_FACE)
KAX_SELECT_PAIR(Line, KAX_PICK_LINE)
KAX_SELECT_PAIR(Point, KAX_PICK_POINT)
#undef KAX_SELECT_PAIR

void kaxSelectManager::PostKill(kaxSimpleBox const *box)
{
    // From the tail, so positions stay valid while elements go.
    for (unsigned i = m_list.GetLength(); i-- > 0;)
        if (m_list.At(i).RefBox() == box)
            m_list.RemoveAt(i);
}
