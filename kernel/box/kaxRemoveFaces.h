#pragma once
// Deleting picked faces from the shapes of the boxes they were picked on.
#include "katChainedList.h"
#include "kaxPickElement.h"

// Every face pick of the list (a box, a draw-object index, no vertices) deletes that face from
// the shape of its box's view; boxes without a view shape are passed over.
void RemoveFaces(katChainedList<kaxPickElement> const &picks);
