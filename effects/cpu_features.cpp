#include "effects/cpu_features.h"

bool CpuHasAvx2() {
    static const bool has = [] {
        // The library's check also asks the system whether it saves the wide registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

bool Avx2On = CpuHasAvx2();

bool UseAvx2(bool on) {
    const bool was = Avx2On;
    Avx2On = on && CpuHasAvx2();
    return was;
}
