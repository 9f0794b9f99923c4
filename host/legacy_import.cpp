// Old raw logo blocks. Placeholder until the raw reader lands: every legacy block is rejected.
#include "host/exec_effect.h"

int LegacyTextRecord::Unpack(const uint8_t*, size_t) { return -1; }

int ExecEffect2::LoadLegacyLogoData(const void*, size_t) { return 0; }

int ExecEffect2::ImportLegacyLogoData(const void* block, size_t available) {
    return LoadLegacyLogoData(block, available);
}
