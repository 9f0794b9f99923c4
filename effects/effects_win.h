// The Win32 side of the effects: the GDI glyph source and the thread's message pump.
#pragma once

class GlyphSource;

// The glyph source that reads outlines and advances from GDI fonts.
GlyphSource* GdiGlyphSource();
// Removes and dispatches every pending message of the calling thread.
void PumpThreadMessages();
// Installs both into the effects; the library calls it once at load.
void InstallEffectsWin32Hooks();
