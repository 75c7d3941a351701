// The size-class pools behind brElem's storage, for code that watches them.
#ifndef BR_ELEM_POOLS_H
#define BR_ELEM_POOLS_H

#include <cstddef>

#include "brMemory.h"

// The pool that serves elements of this size (sizes round up to a multiple of 4; 4 to 640
// bytes in 160 classes); null where the heap serves them.
brMemPool const *brElemSizePool(std::size_t size);

#endif
