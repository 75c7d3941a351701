// The thrower and site of a call that must fail with the error class E ("brCurve:2163"): the
// module name and line its File() and Line() give. "another error" when it fails otherwise,
// "no error" when it runs through.
#ifndef KAX_ERROR_SITE_H
#define KAX_ERROR_SITE_H

#include <functional>
#include <string>

template <class E> std::string ErrorSite(std::function<void()> const &f) {
  try {
    f();
  } catch (E const &e) {
    return std::string(e.File() ? e.File() : "") + ":" + std::to_string(e.Line());
  } catch (...) {
    return "another error";
  }
  return "no error";
}

#endif
