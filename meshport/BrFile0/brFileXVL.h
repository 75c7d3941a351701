// brFileXVL: the VRML 97 file format's library (cell 2 of the world's library table). Its read
// checks the file, unpacks a gzip-packed one into a temporary plain file and hands the text to the
// scene converter under the class's process-wide lock.
#ifndef BR_FILE_XVL_H
#define BR_FILE_XVL_H

#include <mutex>

#include "brArray.h"
#include "brFileBase.h"

class brShell;

class brFileXVL : public brFileBase {
public:
  brFileXVL() {}
  int LibType() const override { return 2; }

  // Reads the VRML 97 file into model (a new one when null) and returns that model. tol and mode
  // steer the joining of shapes (mode 2 joins nothing). newShells receives the shells the read
  // added; isPlain is set to 1 for a plain file, 0 for a packed one. Failures are brError
  // exceptions; no temporary file outlives the call.
  brModel *ReadWRL(brModel *model, char const *path, double tol, int mode, brArray<brShell *> *newShells,
                   int *isPlain);
  // The same read under the name the import road gives it.
  brModel *Read(brModel *model, char const *path, double tol, int mode, brArray<brShell *> *newShells,
                int *isPlain) {
    return ReadWRL(model, path, tol, mode, newShells, isPlain);
  }
};

// The lock of every operation of the class, held for the conversion.
std::mutex &brFileXVLMutex();

// Holds a mutex from construction to destruction, so that every way out of the operation that
// keeps it on its stack, exceptions included, lets it go.
class brMutexLock {
public:
  explicit brMutexLock(std::mutex *m) : m_mutex(m) { m_mutex->lock(); }
  ~brMutexLock() { m_mutex->unlock(); }
  brMutexLock(brMutexLock const &) = delete;
  brMutexLock &operator=(brMutexLock const &) = delete;

private:
  std::mutex *m_mutex;
};

#endif
