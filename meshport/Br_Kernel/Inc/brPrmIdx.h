// Parameter lists sorted by value, values within the parameter tolerance taken as equal and
// ordered by their index.
#ifndef BR_PRM_IDX_H
#define BR_PRM_IDX_H

// One item of a parameter list: a value, the index of what it belongs to, 4 bytes not read.
struct brPrmIdx {
  double Val;
  int Idx;
  int Spare;
};

// The pairwise rule for the standard library's qsort: -1 or 1 by the values when they differ by
// more than the parameter tolerance (the distance tolerance when that is negative), else by the
// indexes, 0 for equal indexes. Near ties make it intransitive (a ~ b, b ~ c, a < c), so lists
// are sorted with brSortPrmIdx, which keeps the rule without depending on the comparison order.
int brCmpPrmIdx(void const *a, void const *b);

// Sorts n items: by value; runs of values each within the tolerance of the next one form one
// group, ordered by index (stable for equal indexes).
void brSortPrmIdx(brPrmIdx *items, int n);

#endif
