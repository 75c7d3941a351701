// Strip surfaces divided anew.
#include "brAdvOp0.h"
