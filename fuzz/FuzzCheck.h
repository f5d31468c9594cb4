#pragma once

#include <cstdio>
#include <cstdlib>

// A property that must hold whatever the input; a breach stops the fuzzer with the input
// that caused it, like a crash does.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
