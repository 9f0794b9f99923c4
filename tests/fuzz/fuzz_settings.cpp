/*
 * Runs the settings checks on each input and aborts with a message on a fault.
 */
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* fault = fuzz_checks::Settings(data, size)) {
        std::fprintf(stderr, "fuzz_settings: %s\n", fault);
        std::abort();
    }
    return 0;
}
