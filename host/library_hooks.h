// The platform hooks of the pure code, installed once when the library loads. Programs that link
// the exports directly (the benchmarks) install them the same way.
#pragma once

#ifdef _WIN32
// ANSI code page, GDI glyph source and message pump, the edge kinds, the render driver's image,
// block-size and message hooks, and the quick render's scaler.
void InstallLibraryHooks();
#endif
