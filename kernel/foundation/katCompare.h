// Element and key order used by the sorted containers: pointers and handles compare as
// pointer-sized unsigned addresses, char keys compare signed, every other type through its own
// operators (so case-blind strings and pairs bring their own order).
#pragma once

#include <cstdint>
#include <type_traits>

template <class T>
inline bool katLess(T const &a, T const &b)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    else if constexpr (std::is_same_v<T, char>)
        return static_cast<signed char>(a) < static_cast<signed char>(b);
    else
        return a < b;
}

template <class T>
inline bool katGreater(T const &a, T const &b)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<uintptr_t>(a) > reinterpret_cast<uintptr_t>(b);
    else if constexpr (std::is_same_v<T, char>)
        return static_cast<signed char>(a) > static_cast<signed char>(b);
    else
        return a > b;
}

template <class T>
inline bool katEqual(T const &a, T const &b)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<uintptr_t>(a) == reinterpret_cast<uintptr_t>(b);
    else
        return a == b;
}
