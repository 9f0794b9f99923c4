// What the processor offers beyond the SSE2 every x64 processor has.
#pragma once

// Whether the processor has AVX2 and the system saves its wide registers; asked once.
bool CpuHasAvx2();

// Whether the loops that have an AVX2 copy (the blur's sums, the relief lighting, the metal
// colouring) take it: where the processor has AVX2, unless turned off.
extern bool Avx2On;

// Turns those copies on (where the processor has AVX2) or off, for tests holding them to their
// SSE2 twins; returns the previous setting.
bool UseAvx2(bool on);
