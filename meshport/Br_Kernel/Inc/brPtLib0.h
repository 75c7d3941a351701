// brPtLib0: the point library at levels 0 and 1.
#ifndef BR_PTLIB0_H
#define BR_PTLIB0_H

#include "brPtLib.h"

class brPtLib0 : public brPtLib {};
class brPtLib1 : public brPtLib0 {};

#endif
