// The blur's sums 32 values a step, for processors with AVX2 (this file alone is built for it;
// gauss_blur.cpp calls in only after asking the processor).
#include "effects/blur_sums.h"
#include "effects/simd_avx2.h"

namespace blur_sums {

size_t CombineAvx2(const Kernel& k, const Row& row) { return Combine<Avx2Ops>(k, row); }

}  // namespace blur_sums
