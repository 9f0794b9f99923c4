// The relief lighting's row loops 16 values a step, for processors with AVX2
// (relief_lighting_avx2.cpp, the one file built for it). Each gives exactly the bytes of its
// SSE2 loop in relief_lighting.cpp and returns where it stopped, for that loop to finish the row.
#pragma once

#include <cstddef>
#include <cstdint>

namespace relief {

// The stages take their AVX2 loops while this is on (where the processor has it; ReliefUseWide).
extern bool WideOn;

// The diamond sums of DiamondRowSse2 into d[2 ..), 16 at a time while they fit in the row.
size_t DiamondRowAvx2(const uint8_t* r0, size_t n, uint16_t* d);

// LightRowSse2 16 pixels a step.
int LightRowAvx2(uint32_t* row, const uint16_t* d, int base, int x0, int x1, ptrdiff_t ax, ptrdiff_t ay,
                 ptrdiff_t ay2, int16_t light, float gain);

}  // namespace relief
