/*
 * Gathers the face picks, sorts them so that the picks of one box lie together, and hands each
 * box's shape all its face indices in a single call.
 */
#include "kaxRemoveFaces.h"

#include <algorithm>
#include <vector>

#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleView.h"

void RemoveFaces(katChainedList<kaxPickElement> const &picks)
{
    std::vector<kaxPickElement> faces;
    for (auto it = picks.GetHead(); it != picks.GetEnd(); ++it)
        if ((*it).IsDrawObject())
            faces.push_back(*it);
    // The picks of one box together, their face indices ascending.
    std::sort(faces.begin(), faces.end(), [](kaxPickElement const &a, kaxPickElement const &b) {
        if (a.RefBox() != b.RefBox())
            return a.RefBox() < b.RefBox();
        if (a.GetDrawObjectID() != b.GetDrawObjectID())
            return a.GetDrawObjectID() < b.GetDrawObjectID();
        return a.GetVertexID() < b.GetVertexID();
    });
    for (std::size_t i = 0; i < faces.size();) {
        kaxSimpleBox *box = faces[i].RefBox();
        std::vector<unsigned> indices;
        // Picks (A,5), (B,1), (A,2) sort to A2, A5, B1 when A has the lower address, so A's shape
        // gets 2 and 5, then B's gets 1.
        for (; i < faces.size() && faces[i].RefBox() == box; ++i)
            indices.push_back(faces[i].GetDrawObjectID());
        kaxSimpleView *view = box->RefView();
        // Without a view the shape handed on is null.
        kaxShape *shape = view ? view->RefShape() : nullptr;
        RemoveShapeFaces(shape, indices.data(), static_cast<unsigned>(indices.size()));
    }
}
