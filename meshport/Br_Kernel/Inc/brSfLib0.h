// brSfLib0: the surface library at levels 0 and 1.
#ifndef BR_SFLIB0_H
#define BR_SFLIB0_H

#include "brSfLib.h"

class brSfLib0 : public brSfLib {};
class brSfLib1 : public brSfLib0 {};

#endif
