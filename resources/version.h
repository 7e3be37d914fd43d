// The program's version: the one place that states it. The version resource, the about
// box and the names of the packages take it from here.
#ifndef TAPDECK_RESOURCES_VERSION_H_
#define TAPDECK_RESOURCES_VERSION_H_

#define TAPDECK_VERSION_MAJOR 2
#define TAPDECK_VERSION_MINOR 0
#define TAPDECK_VERSION_PATCH 1

// "2.0.1", as one string literal.
#define TAPDECK_VERSION_STRING2(text) #text
#define TAPDECK_VERSION_STRING(text) TAPDECK_VERSION_STRING2(text)
#define TAPDECK_VERSION_TEXT \
  TAPDECK_VERSION_STRING(TAPDECK_VERSION_MAJOR.TAPDECK_VERSION_MINOR.TAPDECK_VERSION_PATCH)

#endif  // TAPDECK_RESOURCES_VERSION_H_
