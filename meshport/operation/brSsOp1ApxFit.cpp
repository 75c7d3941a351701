// A composite surface fitted to the boundary of a face.
#include "brAdvOp0.h"
