// Lines drawn with a wide pen, as figures for the polygon filler: the curve flattening and the
// stroke outline of a polyline with the pen's joins and caps. Points are float pixels, y down.
//
// A stroke is returned as figures that all wind the same way: every segment's band and every
// join's wedge adds +1 where it covers, so filled with the nonzero rule the figures give exactly
// the union of what the pen covers. Overlaps never cancel, also where a wide pen folds back over
// a tight curve (where offset curves alone would leave holes).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/kit.h"

enum class PenJoin { Miter, Bevel, Round, MiterClipped };
enum class PenCap { Flat, Round };

struct StrokePen {
    float Width = 1.0f;
    PenJoin Join = PenJoin::Miter;
    // Longest miter, from the inner to the outer corner, over the width. Past it a Miter join is
    // cut square to the miter at MiterLimit x Width from the inner corner, a MiterClipped join
    // becomes a bevel.
    float MiterLimit = 10.0f;
    PenCap StartCap = PenCap::Flat;
    PenCap EndCap = PenCap::Flat;
};

// Largest distance, in pixels, of a flattened curve or arc from the true one.
constexpr float kFlatness = 0.25f;

// Appends the points after p0 of the cubic p0..p3 as a polyline within the tolerance; the last
// point appended is p3. A cubic whose controls lie on its chord adds only p3.
void FlattenCubic(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tolerance,
                  DynArray<Vec2>* out);

// One figure of a flattened path.
struct PathFigure {
    DynArray<Vec2> Points{0, 64};
    bool Closed = false;
};

// A path as GDI+ stores it: per point a type, 0 start of a figure, 1 line, 3 cubic control point
// (three per curve), flag 0x80 closing the figure. Appends one polyline per figure; malformed
// curves end their figure there, and figures of one point are kept (callers skip them).
void FlattenPath(const Vec2* points, const uint8_t* types, int count, float tolerance, std::vector<PathFigure>* out);

// Appends the figures of the stroke of a polyline. Consecutive points closer than a thousandth
// of a pixel count as one; a polyline of fewer than two distinct points adds nothing. Closed
// polylines have joins all round and no caps.
void StrokePolyline(const Vec2* points, int count, bool closed, const StrokePen& pen, float tolerance,
                    DynArray<Contour>* out);

// Squared distance between the segments ab and cd: 0 where they cross.
double SegmentGap2(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d);
