// Reader of the native glyph outline form (the bytes GetGlyphOutlineW returns for GGO_NATIVE):
// a sequence of polygon headers {uint32 cb; uint32 type; FIXED x, y} each followed by curve
// records {uint16 type; uint16 n; n x (FIXED x, FIXED y)} that fill the rest of its cb bytes.
// FIXED values are signed 16.16 numbers, little-endian; y grows upward from the baseline.
#pragma once
#include <cstddef>
#include <cstdint>

#include "geometry/kit.h"

// Record types of the native form.
enum : uint16_t {
    kPrimLine = 1,
    kPrimQSpline = 2,
    kPrimCSpline = 3,
};

// A FIXED pair as a point with y turned downward from the top of the character cell.
Vec2 FixedToPoint(int32_t x, int32_t y, int ascent);

// Appends one contour of cubic control points per polygon to out: the start point, then
// triples (c1, c2, end) per segment; a straight segment is (previous end, end, end), a
// quadratic piece is raised to its cubic. Reads at most size bytes: a record whose size or
// point count overruns its polygon or the buffer ends the parse, keeping the polygons read
// completely before it. Returns the number of contours added.
int ParseNativeOutline(const uint8_t* buffer, size_t size, int ascent, DynArray<Contour>* out);
