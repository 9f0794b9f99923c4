// The Win32 side of the effects: the GDI glyph source and the thread's message pump.
#pragma once

class GlyphSource;

// The glyph source that reads outlines and advances from GDI fonts.
GlyphSource* GdiGlyphSource();
// Removes and dispatches every pending message of the calling thread.
void PumpThreadMessages();
// Decodes the rock and metal kinds' texture files with GDI+ (the image helpers).
void InstallTextureFileLoader();
// Installs all of these into the effects; the library calls it once at load.
void InstallEffectsWin32Hooks();
