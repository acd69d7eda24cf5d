#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant in a fuzz target is a finding like a sanitizer report: say which one, then abort so
// libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)
