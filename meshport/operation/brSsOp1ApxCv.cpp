// Curve approximation: a composite curve replaced by a line, an arc or fewer of its own knots.
#include "brAdvOp0.h"
