// Faces approximated: a face's composite surface made lighter or dropped for the automatic one.
#include "brAdvOp0.h"
