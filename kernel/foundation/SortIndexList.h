// Ascending in-place sort of an index list, used by the containers' removal of several elements.
#pragma once

void SortIndexList(unsigned *values, unsigned n);

// Sorts the list and drops repeated values; returns the number of distinct values kept at the
// front. Removal by a list handles every index once, however often the caller named it.
unsigned SortUniqueIndexList(unsigned *values, unsigned n);
