// What the processor offers beyond the SSE2 every x64 processor has.
#pragma once

// Whether the processor has AVX2 and the system saves its wide registers; asked once.
bool CpuHasAvx2();
