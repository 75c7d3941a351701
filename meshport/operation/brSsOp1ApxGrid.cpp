// Grids of four-sided faces collected for merging.
#include "brAdvOp0.h"
