// brSideMap: values kept aside by element address, for the slots few elements fill (attribute
// tables, segment links, chains of dependents): open addressing with linear probes, between an
// eighth and seven tenths full; empty, it holds no storage. Plain data with a constant zero
// start, so that elements destroyed late in the process still find it in place. V is copied
// as bytes and must be trivially copyable.
#ifndef BR_SIDE_MAP_H
#define BR_SIDE_MAP_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

template <class V>
struct brSideMap {
  struct Slot {
    void const *Key;
    V Val;
  };
  Slot *Slots;
  std::size_t Cap;  // a power of two, or 0
  std::size_t Live;

  std::size_t Home(void const *k) const {
    std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(k));
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 32) & (Cap - 1);
  }

  std::size_t Index(void const *k) const {
    std::size_t i = Home(k);
    while (Slots[i].Key && Slots[i].Key != k) i = (i + 1) & (Cap - 1);
    return i;
  }

  // The value kept for k, else null. The pointer holds until the next Put or Take.
  V *Find(void const *k) const {
    if (!Live) return nullptr;
    Slot &s = Slots[Index(k)];
    return s.Key ? &s.Val : nullptr;
  }

  // To cap slots (a power of two above Live); false when the heap refuses, the map unchanged.
  bool Resize(std::size_t cap) {
    Slot *fresh = nullptr;
    if (cap) {
      fresh = static_cast<Slot *>(brCalloc(cap, sizeof(Slot)));
      if (!fresh) return false;
    }
    Slot *old = Slots;
    std::size_t oldCap = Cap;
    Slots = fresh;
    Cap = cap;
    for (std::size_t i = 0; i < oldCap; i++)
      if (old[i].Key) Slots[Index(old[i].Key)] = old[i];
    std::free(old);
    return true;
  }

  // The slot of k, entered with v when k has none; null (the map unchanged) when the heap
  // refuses room.
  V *Put(void const *k, V const &v) {
    if (V *had = Find(k)) return had;
    if (10 * (Live + 1) > 7 * Cap) {
      std::size_t cap = Cap ? 2 * Cap : 16;
      if (cap <= Cap || !Resize(cap)) return nullptr;
    }
    Slot &s = Slots[Index(k)];
    s.Key = k;
    s.Val = v;
    ++Live;
    return &s.Val;
  }

  // Removes k's value into *out (may be null); false when k had none.
  bool Take(void const *k, V *out) {
    if (!Live) return false;
    std::size_t i = Index(k);
    if (!Slots[i].Key) return false;
    if (out) *out = Slots[i].Val;
    // Backward shift: later members of the run move up where their home allows.
    std::size_t j = i;
    for (;;) {
      j = (j + 1) & (Cap - 1);
      if (!Slots[j].Key) break;
      std::size_t h = Home(Slots[j].Key);
      bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (between) continue;
      Slots[i] = Slots[j];
      i = j;
    }
    Slots[i] = Slot{nullptr, V()};
    --Live;
    if (Live == 0)
      Resize(0);
    else if (Cap > 16 && 8 * Live < Cap)
      Resize(Cap / 2);  // refused: the map stays as large as it is
    return true;
  }
};

#endif
