// A grid of faces merged into one face with one approximated surface.
#include "brAdvOp0.h"
