// What the approximations share: face and half-edge tolerances, grid loops and rows, edge chains.
#include "brAdvOp0.h"
