// brCross0: the crossing library at levels 0 and 1.
#ifndef BR_CROSS0_H
#define BR_CROSS0_H

#include "brCross.h"

class brCross0 : public brCross {};
class brCross1 : public brCross0 {};

#endif
