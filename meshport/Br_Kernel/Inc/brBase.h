// Scalar types shared by every level of the geometric kernel.
#ifndef BR_BASE_H
#define BR_BASE_H

// Truth value of the kernel's predicates: 0 false, 1 true.
typedef int brBool;

#endif
