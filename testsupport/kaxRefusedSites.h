// What an operation throws with the first, second, ... allocation of one allocator refused
// (kaxAllocFail.h): each outcome once, sorted, joined by "; ". An outcome is the site of an error
// of class E ("brCvCompo:1129"), "std::bad_alloc" when that escapes, "another error" for any other
// exception and "no error" when the operation ran through although an allocation was refused.
// `after` runs unarmed after each refused run (n the refused allocation), for what it must leave.
#ifndef KAX_REFUSED_SITES_H
#define KAX_REFUSED_SITES_H

#include <functional>
#include <new>
#include <set>
#include <string>

#include "kaxAllocFail.h"

template <class E>
std::string RefusedSites(KaxAlloc which, std::function<void()> const &op,
                         std::function<void(long)> const &after = nullptr, long limit = 100000) {
  std::set<std::string> seen;
  std::string last;
  KaxSweep(
      which, [] {},
      [&] {
        try {
          op();
          last = "no error";
        } catch (E const &e) {
          last = std::string(e.File() ? e.File() : "") + ":" + std::to_string(e.Line());
        } catch (std::bad_alloc const &) {
          last = "std::bad_alloc";
        } catch (...) {
          last = "another error";
        }
      },
      [&](long n) {
        if (n == 0) return;
        seen.insert(last);
        if (after) after(n);
      },
      limit);
  std::string r;
  for (auto const &s : seen) r += (r.empty() ? "" : "; ") + s;
  return r;
}

#endif
