#include "geometry/filler.h"

// Filled in by the scanline sweep; until then nothing is drawn.
void FillPolygon(const DynArray<Contour>&, PixelCallback, RunCallback, void*, int, bool) {}
void FillPolygonFixed(const DynArray<Vec2>&, PixelCallback, RunCallback, void*, int, bool) {}
