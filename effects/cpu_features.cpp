#include "effects/cpu_features.h"

bool CpuHasAvx2() {
    static const bool has = [] {
        // The library's check also asks the system whether it saves the wide registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
