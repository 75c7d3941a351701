#include "SortIndexList.h"

#include <algorithm>

// A library sort: the ascending result is the same for any list, and repeated or very large
// values cannot make the scans run past the list.
void SortIndexList(unsigned *values, unsigned n)
{
    if (n < 2)
        return;
    std::sort(values, values + n);
}

unsigned SortUniqueIndexList(unsigned *values, unsigned n)
{
    SortIndexList(values, n);
    if (n == 0)
        return 0;
    return static_cast<unsigned>(std::unique(values, values + n) - values);
}
