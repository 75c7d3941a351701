// Edges approximated: one edge's curve made lighter, a chain of edges merged into one.
#include "brAdvOp0.h"
