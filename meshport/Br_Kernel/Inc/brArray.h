// brArray<T>: the geometric kernel's growable array. A handle over reference-counted
// storage: copies and assignments share the elements (no copy on write); Copy makes
// an independent array. Sizes belong to each handle; capacities follow brAllocSize.
#ifndef BR_ARRAY_H
#define BR_ARRAY_H

#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "brError.h"
#include "brMemory.h"

template <class T> class brPtr;
template <class T> class brArray;

namespace brArrayImpl {

// Throw sites of the template, one per storage kind.
constexpr char kSrc[] = "..\\BrBase0\\brArray.h";
constexpr int kLineInt = 112;
constexpr int kLineDbl = 131;
constexpr int kLineAny = 178;

template <class T> struct IsCounted : std::false_type {};
template <class U> struct IsCounted<brPtr<U>> : std::true_type {};

inline bool Overlaps(void const *p, std::size_t pn, void const *q, std::size_t qn) {
  auto a = reinterpret_cast<std::uintptr_t>(p), b = reinterpret_cast<std::uintptr_t>(q);
  return a < b + qn && b < a + pn;
}

}  // namespace brArrayImpl

template <class T> class brArray {
  // Element kinds: plain values move as bytes and fill with zero; every other kind
  // goes through its constructors and assignment.
  static constexpr bool kPlain = std::is_trivially_copyable_v<T> &&
                                 std::is_trivially_default_constructible_v<T> &&
                                 std::is_trivially_destructible_v<T>;
  static constexpr bool kCounted = brArrayImpl::IsCounted<T>::value;
  // One element no larger than a pointer lives in the handle itself (not double).
  static constexpr bool kInline =
      kCounted || (kPlain && sizeof(T) <= sizeof(void *) && !std::is_floating_point_v<T>);
  static constexpr bool kIntPool = std::is_same_v<T, int>;
  static constexpr bool kDblPool = std::is_same_v<T, double>;

public:
  constexpr brArray() : m_data(nullptr), m_cnt(nullptr), m_size(0) {}
  brArray(brArray const &a) : m_data(nullptr), m_cnt(nullptr), m_size(0) { CopyMember(a, *this); }
  explicit brArray(int n) : m_data(nullptr), m_cnt(nullptr), m_size(0) { AllocMember(*this, n); }
  brArray(T const *src, int n) : m_data(nullptr), m_cnt(nullptr), m_size(0) {
    if (n < 1) return;
    AllocMember(*this, n);
    try {
      CopyData(src, Data(), n);
    } catch (...) {
      ClearMember(*this);
      throw;
    }
  }
  ~brArray() { ClearMember(*this); }

  brArray &operator=(brArray const &a) {
    if (this == &a) return *this;
    brArray keep(a);  // a may live inside the storage this handle lets go of
    ClearMember(*this);
    SetEmpty();
    Steal(keep);
    return *this;
  }

  // No bounds test; in the inline state every index reads the one element.
  template <std::integral I> T &operator[](I i) const {
    if constexpr (kInline)
      if (!m_cnt) return *Inl();
    return m_data[i];
  }
  operator T *() const { return Data(); }
  T *Data() const {
    if constexpr (kInline)
      if (!m_cnt && m_size == 1) return Inl();
    return m_cnt ? m_data : nullptr;
  }
  int Size() const { return m_size; }

  // Hands the buffer to the caller, who releases it as the storage kind does
  // (brIntFree, brDblFree or delete[]) once no handle uses it.
  T *Pointer() const {
    if constexpr (kInline) {
      if (!m_cnt && m_size == 1) {
        T *buf = NewStorage(4);
        try {
          buf[0] = *Inl();
        } catch (...) {
          FreeStorage(buf);
          throw;
        }
        return buf;
      }
    }
    if (m_cnt) {
      m_cnt->SetBit();
      return m_data;
    }
    return nullptr;
  }

  brArray Copy() const {
    brArray r;
    if (m_size < 1) return r;
    if (!m_cnt) {
      CopyMember(*this, r);
      return r;
    }
    AllocMember(r, m_size);
    CopyData(m_data, r.m_data, m_size);
    return r;
  }

  void Clear() {
    ClearMember(*this);
    SetEmpty();
  }

  int Resize(int n) {
    int s = m_size;
    if (n == s) return s;
    if (n <= 0) {
      Clear();
      return s;
    }
    bool inPlace = kInline ? (n > 1 && s > 1) : (s > 0);
    if (inPlace && brAllocSize(n) == brAllocSize(s)) {
      if (n > s) ClearData(m_data + s, n - s);
      m_size = n;
      return s;
    }
    brArray tmp;
    AllocMember(tmp, n);
    CopyData(Data(), tmp.Data(), n < s ? n : s);
    ClearMember(*this);
    SetEmpty();
    Steal(tmp);
    return s;
  }

  void Insert(T const &x, int pos) {
    T v(x);  // x may lie in the storage the growth below moves
    int s = m_size;
    if (pos < 0) pos += s + 1;
    Resize(s + 1);
    T *d = Data();
    if (pos < s) MoveDataF(d + pos, d + pos + 1, s - pos);
    d[pos] = v;
  }

  void Insert(T const *src, int n, int pos) {
    if (!src || n <= 0) return;
    T *d = Data();
    if (d && brArrayImpl::Overlaps(src, sizeof(T) * n, d, sizeof(T) * Capacity())) {
      brArray tmp(src, n);  // a source inside the own storage is copied first
      Insert(tmp.Data(), n, pos);
      return;
    }
    int s = m_size;
    if (pos < 0) pos += s + 1;
    Resize(s + n);
    d = Data();
    if (pos < s) MoveDataF(d + pos, d + pos + n, s - pos);
    CopyData(src, d + pos, n);
  }

  T Remove(int pos) {
    int s = m_size;
    if (pos < 0) pos += s;
    T *d = Data();
    T r(d[pos]);
    if (pos + 1 < s) MoveDataB(d + pos + 1, d + pos, s - pos - 1);
    Resize(s - 1);
    return r;
  }

  void Remove(int n, int pos) {
    if (n <= 0) return;
    int s = m_size;
    if (pos < 0) pos += s - n + 1;
    T *d = Data();
    if (pos + n < s) MoveDataB(d + pos + n, d + pos, s - pos - n);
    Resize(s - n);
  }

  brArray &Reverse() {
    T *d = Data();
    if (m_size <= 1 || !d) return *this;
    for (int i = 0, j = m_size - 1; i < j; ++i, --j) {
      if constexpr (kPlain) {
        T t;
        std::memcpy(static_cast<void *>(&t), d + i, sizeof(T));
        std::memcpy(static_cast<void *>(d + i), d + j, sizeof(T));
        std::memcpy(static_cast<void *>(d + j), &t, sizeof(T));
      } else {
        T t(d[i]);
        d[i] = d[j];
        d[j] = t;
      }
    }
    return *this;
  }

private:
  template <class> friend struct brArrayProbe;

  T *Inl() const { return std::launder(reinterpret_cast<T *>(m_inl)); }
  int Capacity() const { return m_cnt ? brAllocSize(m_size) : (m_size == 1 ? 1 : 0); }
  void SetEmpty() {
    m_data = nullptr;
    m_cnt = nullptr;
    m_size = 0;
  }
  // Takes over t's storage as it stands; t is left empty without a release.
  void Steal(brArray &t) {
    std::memcpy(static_cast<void *>(m_inl), t.m_inl, sizeof m_inl);
    m_cnt = t.m_cnt;
    m_size = t.m_size;
    std::memset(static_cast<void *>(t.m_inl), 0, sizeof t.m_inl);
    t.m_cnt = nullptr;
    t.m_size = 0;
  }

  static T *NewStorage(int cap) {
    std::size_t n = static_cast<std::size_t>(cap);
    if constexpr (kIntPool) {
      T *p = static_cast<T *>(brIntAlloc(n * sizeof(T)));
      if (!p) throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineInt);
      return p;
    } else if constexpr (kDblPool) {
      T *p = static_cast<T *>(brDblAlloc(n * sizeof(T)));
      if (!p) throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineDbl);
      return p;
    } else if constexpr (kPlain) {
      T *p = brAllocFails(brAllocArray) ? nullptr : new (std::nothrow) T[n];
      if (!p) throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
      return p;
    } else {
      if (brAllocFails(brAllocArray)) throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
      try {
        return new T[n];
      } catch (std::bad_alloc const &) {
        throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
      }
    }
  }
  static void FreeStorage(T *p) {
    if (!p) return;
    if constexpr (kIntPool)
      brIntFree(p);
    else if constexpr (kDblPool)
      brDblFree(p);
    else
      delete[] p;
  }

  // dst refers to what src refers to; dst's own reference is not dropped.
  void CopyMember(brArray const &src, brArray &dst) const {
    if (src.m_cnt) {
      dst.m_data = src.m_data;
      dst.m_cnt = src.m_cnt;
      dst.m_size = src.m_size;
      src.m_cnt->IncRefCnt();
    } else if (kInline && src.m_size == 1) {
      std::memset(static_cast<void *>(dst.m_inl), 0, sizeof dst.m_inl);
      ::new (static_cast<void *>(dst.m_inl)) T(*src.Inl());
      dst.m_cnt = nullptr;
      dst.m_size = 1;
    } else {
      dst.SetEmpty();
    }
  }

  // Drops a's reference; a's fields are left for the caller to overwrite.
  static void ClearMember(brArray &a) {
    if (a.m_cnt) {
      if (a.m_cnt->DecRefCnt() != 0) return;
      if (!a.m_cnt->TstBit()) FreeStorage(a.m_data);
      delete a.m_cnt;
    } else if (kInline && a.m_size == 1) {
      if constexpr (kCounted)
        *a.Inl() = T();
      else
        std::memset(static_cast<void *>(a.m_inl), 0, sizeof a.m_inl);
    }
  }

  // Fresh storage for n elements; what a held is not dropped.
  void AllocMember(brArray &a, int n) const {
    if (kInline && n == 1) {
      std::memset(static_cast<void *>(a.m_inl), 0, sizeof a.m_inl);
      ::new (static_cast<void *>(a.m_inl)) T();
      a.m_cnt = nullptr;
      a.m_size = 1;
      return;
    }
    if (n < 1) {
      a.SetEmpty();
      return;
    }
    T *buf = NewStorage(brAllocSize(n));
    brCounter *cnt;
    try {
      cnt = new brCounter(1);
    } catch (brError const &) {
      FreeStorage(buf);
      throw brErrNoMemory(brArrayImpl::kSrc, kIntPool ? brArrayImpl::kLineInt
                                               : kDblPool ? brArrayImpl::kLineDbl
                                                          : brArrayImpl::kLineAny);
    }
    a.m_data = buf;
    a.m_cnt = cnt;
    a.m_size = n;
  }

  static void ClearData(T *p, int n) {
    if constexpr (kPlain)
      std::memset(static_cast<void *>(p), 0, sizeof(T) * static_cast<std::size_t>(n));
    else
      for (int i = 0; i < n; ++i) p[i] = T();
  }
  static void CopyData(T const *src, T *dst, int n) {
    if (n <= 0 || src == dst) return;
    if constexpr (kPlain)
      std::memmove(static_cast<void *>(dst), src, sizeof(T) * static_cast<std::size_t>(n));
    else
      for (int i = 0; i < n; ++i) dst[i] = src[i];
  }
  // Towards higher positions within one buffer: last first.
  static void MoveDataF(T const *src, T *dst, int n) {
    if constexpr (kPlain)
      std::memmove(static_cast<void *>(dst), src, sizeof(T) * static_cast<std::size_t>(n));
    else
      for (int i = n - 1; i >= 0; --i) dst[i] = src[i];
  }
  // Towards lower positions within one buffer: first first.
  static void MoveDataB(T const *src, T *dst, int n) {
    if constexpr (kPlain)
      std::memmove(static_cast<void *>(dst), src, sizeof(T) * static_cast<std::size_t>(n));
    else
      for (int i = 0; i < n; ++i) dst[i] = src[i];
  }

  // The data word: the buffer's address, or in the inline state the element itself.
  union {
    T *m_data;
    alignas(void *) mutable unsigned char m_inl[sizeof(void *)];
  };
  brCounter *m_cnt;
  int m_size;
};

#endif
