// brCvLib0: the curve library at levels 0 and 1.
#ifndef BR_CVLIB0_H
#define BR_CVLIB0_H

#include "brCvLib.h"

class brCvLib0 : public brCvLib {};
class brCvLib1 : public brCvLib0 {};

#endif
