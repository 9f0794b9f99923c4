/*
 * Holds one process-wide pointer; setting it replaces the old without deleting it.
 */
#include "effects/glyph_source.h"

namespace {
GlyphSource* installed = nullptr;
}

GlyphSource* CurrentGlyphSource() { return installed; }
void SetGlyphSource(GlyphSource* source) { installed = source; }
