// Expecting a kernel error of one class from one source and line.
#ifndef GEOMELEM_EXPECT_H
#define GEOMELEM_EXPECT_H

#include <functional>

#include <gtest/gtest.h>

#include "brError.h"

template <class E> void ExpectThrowAt(std::function<void()> const &f, char const *src, int line, char const *what) {
  try {
    f();
    ADD_FAILURE() << what << ": nothing thrown";
  } catch (E const &e) {
    EXPECT_STREQ(e.File(), src) << what;
    EXPECT_EQ(e.Line(), line) << what;
  } catch (brError const &e) {
    ADD_FAILURE() << what << ": another error from " << e.File() << " " << e.Line();
  }
}

#endif
