/*
 * Hands the built logo block out as fixed global memory, or null when the allocation fails.
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "host/exec_effect.h"

void* ExecEffect2::SaveToLogoData() const {
    std::vector<uint8_t> bytes = BuildLogoData();
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size());
    if (block) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}
