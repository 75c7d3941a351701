// The approximation operations of the advanced set.
#include "brAdvOp0.h"
