// brPtr<T>: intrusive counted reference. The count lives in the object, reached
// through its IncRefCnt and DecRefCnt (which return the new count); the last
// holder deletes the object through its virtual destructor. Null and the reserved
// address -1 are never counted.
#ifndef BR_PTR_H
#define BR_PTR_H

#include <cstdint>

template <class T> class brPtr {
public:
  brPtr() : m_obj(nullptr) {}
  brPtr(brPtr const &p) : m_obj(p.m_obj) { Hold(); }
  brPtr(T *obj) : m_obj(obj) { Hold(); }
  // Moving hands the count over without touching the object: a growing vector of references
  // then moves them instead of counting every object up and down again.
  brPtr(brPtr &&p) noexcept : m_obj(p.m_obj) { p.m_obj = nullptr; }
  ~brPtr() { Release(); }

  brPtr &operator=(brPtr const &p) {
    if (this == &p) return *this;
    T *obj = p.m_obj;
    if (Counted(obj)) obj->IncRefCnt();  // before the release: p may hold the last count
    Release();
    m_obj = obj;
    return *this;
  }
  brPtr &operator=(brPtr &&p) noexcept {
    if (this == &p) return *this;
    T *obj = p.m_obj;
    p.m_obj = nullptr;
    Release();
    m_obj = obj;
    return *this;
  }

  T *operator->() const { return m_obj; }
  operator T *() const { return m_obj; }

  static T *Reserved() { return reinterpret_cast<T *>(~std::uintptr_t(0)); }

private:
  static bool Counted(T *obj) { return obj && obj != Reserved(); }
  void Hold() {
    if (Counted(m_obj)) m_obj->IncRefCnt();
  }
  void Release() {
    if (Counted(m_obj) && m_obj->DecRefCnt() == 0) delete m_obj;
  }

  T *m_obj;
};

#endif
