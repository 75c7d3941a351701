// Surface approximation: a composite surface replaced by a plane, a revolution or fewer patches.
#include "brAdvOp0.h"
