// brBVTree: services of the bounding-volume tree's module; for now the proximity debug log.
#ifndef BR_BV_TREE_H
#define BR_BV_TREE_H

// Writes to the file named by _BR_DBG_BVTREE (opened "w+", unbuffered, at the first write
// that finds it set); returns what vfprintf returns, or 0 when there is no log.
int brBVLog(char const *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
