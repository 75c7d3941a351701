// Shapes held by boxes: faces removed by picks.
#include "box_fixture.h"
#include "kaxPolygon.h"
#include "kaxRemoveFaces.h"
#include "kaxShape.h"

using namespace boxtest;

TEST_F(BoxTest, PickedFacesAreRemovedFromTheirBoxesShapes)
{
    kaxSimpleBox *a = Root();
    kaxSimpleBox *b = Root();
    auto *shape = new kaxShape();
    for (unsigned i = 0; i < 6; ++i)
        shape->DrawObjects().Append(new kaxTriangle(i, i, i));
    ASSERT_NE(a->RefView(), nullptr);
    a->RefView()->SetShape(shape);
    katChainedList<kaxPickElement> picks;
    picks.Append(kaxPickElement(a, 4));
    picks.Append(kaxPickElement(b, 0)); // a box without a shape: passed over
    picks.Append(kaxPickElement(a, 1));
    picks.Append(kaxPickElement(a, 2, 0)); // a point pick, not a face
    RemoveFaces(picks);
    ASSERT_EQ(shape->DrawObjects().GetLength(), 4u);
    unsigned const left[4] = {0, 2, 3, 5};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(shape->DrawObjects()[i]->GetVertexIDAt(0), left[i]);
}
