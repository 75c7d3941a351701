// brPtrAry<T>: a brArray<T *> whose slots start out null when the pointer array
// itself brings them into use. The pointers are not owned.
#ifndef BR_PTR_ARY_H
#define BR_PTR_ARY_H

#include <cstring>

#include "brArray.h"

template <class T> class brPtrAry : public brArray<T *> {
  typedef brArray<T *> Base;

public:
  brPtrAry() {}
  brPtrAry(brPtrAry const &a) : Base(a) {}
  explicit brPtrAry(int n) : Base(n) { Null(0, n); }
  brPtrAry(T *const *buf, int n) : Base(buf, n) {}
  ~brPtrAry() {}

  brPtrAry &operator=(brPtrAry const &a) {
    Base::operator=(a);
    return *this;
  }

  // The base's Resize, then the added slots set to null (reallocation leaves them undefined).
  int Resize(int n) {
    int old = Base::Resize(n);
    if (n > old) Null(old, n);
    return old;
  }

private:
  void Null(int from, int to) {
    T **d = this->Data();
    if (d && to > from) std::memset(static_cast<void *>(d + from), 0, sizeof(T *) * (to - from));
  }
};

#endif
