// Library cells of the world and their filling from a kernel object's factories.
#ifndef BR_LIB_CELL_H
#define BR_LIB_CELL_H

// One cell: the implementation callers go through, and those of levels 0 and 1.
template <class T> struct brLibCell {
  T *InUse = nullptr;
  T *Level0 = nullptr;
  T *Level1 = nullptr;
};

// A cell with the factory that answers its library for a level (null when the level
// does not provide it).
template <class T, class Make> struct brCellFill {
  brLibCell<T> &Cell;
  Make New;
};
template <class T, class Make> brCellFill(brLibCell<T> &, Make) -> brCellFill<T, Make>;

// Asks every factory for level 0 and then level 1 and keeps the answers in the level
// places. Each cell uses its own level 1 where it has one, else its level 0, so that a kernel
// object lacking one level-1 library still runs the others at level 1.
// Returns 1 when every cell has a current library, else 0.
template <class... Fill> int brFillCells(Fill... fills) {
  ((fills.Cell.Level0 = fills.New(0)), ...);
  ((fills.Cell.Level1 = fills.New(1)), ...);
  ((fills.Cell.InUse = fills.Cell.Level1 ? fills.Cell.Level1 : fills.Cell.Level0), ...);
  return ((fills.Cell.InUse != nullptr) && ...) ? 1 : 0;
}

#endif
