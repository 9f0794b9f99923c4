// Exact-area anti-aliased scanline polygon fillers. Coverage (0..65535, 65535 = pixel fully
// covered) is delivered row by row, top to bottom; within a row the runs tile every column of
// the figures' bounding box exactly once, left to right, each a maximal stretch of equal
// coverage (zero runs included). Points are float pixels, y downward. A pixel's coverage is its
// covered area within 8 units of exact (in practice within 1 or 2); figures that cross or
// overlap are filled exactly as the strip sweep has always filled them.
//
// Pixel columns and rows are found by rounding down (floor), so parts of a figure left of x = 0
// or above y = 0 land in columns and rows -1, -2, ... with their exact coverage. Coordinates are
// limited to +-32768: a figure reaching further is clipped there, which bounds the work of a call.
// Callers clip the reported pixels to their own target.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/kit.h"

// A run of exactly one pixel.
typedef void (*PixelCallback)(void* user, int x, int y, int coverage);
// Pixels x0 .. x1 - 1 of row y (at least two), all with the same coverage.
typedef void (*RunCallback)(void* user, int x0, int x1, int y, int coverage);

// Fills all contours together. nonzero false selects the even-odd rule, true the nonzero
// winding rule. fullCoverage is passed through for the callers' convenience and is not used.
// Contours of two points or fewer and contours with non-finite points add nothing.
void FillPolygon(const DynArray<Contour>& contours, PixelCallback pixelCallback, RunCallback runCallback,
                 void* user, int fullCoverage, bool nonzero);

// Same result for one closed figure, with all tables in fixed storage: allocates nothing for
// figures of a few points (side-wall quads) whose rows are at most 3000 pixels wide.
void FillPolygonFixed(const DynArray<Vec2>& points, PixelCallback pixelCallback, RunCallback runCallback,
                      void* user, int fullCoverage, bool nonzero);

// A run of pixels x0 .. x1 - 1 of one coverage.
struct CoverageRun {
    int X0, X1, Coverage;
};
// Row y's runs of nonzero coverage, left to right: the pixels and runs FillPolygonFixed reports
// in that row with a coverage other than 0, in its order. A row without any is not reported.
typedef void (*CoverageRowCallback)(void* user, int y, const CoverageRun* runs, int n);

// FillPolygonFixed's coverage, every row handed over at once, for figures it fills by cells (a
// simple figure within the coordinate limit: every convex quad). Returns false, having reported
// nothing, for the others: the caller fills those with FillPolygonFixed.
bool FillPolygonFixedRows(const DynArray<Vec2>& points, CoverageRowCallback rowCallback, void* user);

// The row storage of FillPolygonFixedRows, kept by a caller that fills many figures one after
// another (grown as a figure needs it, and left with its cells and marks all 0): the call then
// clears no row, and keeps on its stack only a narrow row's runs.
struct FixedRowStore {
    std::vector<double> Cells;
    std::vector<uint64_t> Bits;
    std::vector<CoverageRun> Runs;
};
bool FillPolygonFixedRows(const DynArray<Vec2>& points, CoverageRowCallback rowCallback, void* user,
                          FixedRowStore& store);

// FillPolygon's coverage (even-odd rule), every row handed over at once, for figures it fills by
// cells (simple figures within the coordinate limit that neither meet nor overlap, nested ones of
// opposite directions included, as glyphs are). Returns false, having reported nothing, for the
// others: the caller fills those with FillPolygon.
bool FillPolygonRows(const DynArray<Contour>& contours, CoverageRowCallback rowCallback, void* user);

// FillPolygon's coverage of any figures, every row handed over at once: in each row the runs
// FillPolygon reports there with a coverage other than 0, in its order (by cells where
// FillPolygonRows takes the figures, else by the strip sweep).
void FillPolygonByRows(const DynArray<Contour>& contours, CoverageRowCallback rowCallback, void* user, bool nonzero);

// FillPolygonByRows' nonzero fill of a stroke's figures (geometry/stroke.h: every piece winding
// the same way), where they cross themselves only in loops that run the way of the pieces inside
// what the rest covers: those loops are cut out and the rest filled by cells, which covers the
// same area (each pixel within the fillers' bound of its exact coverage, as the strips' is). Others
// take the strips.
void FillStrokeByRows(const DynArray<Contour>& contours, CoverageRowCallback rowCallback, void* user);
