// Cell accumulation, the fillers' fast path (internal to geometry/filler.cpp and its tests).
//
// Every edge adds to each cell it passes through its signed height there (cover) and the signed
// area between it and the cell's right side (area); walking a row left to right with the running
// sum of the covers gives every pixel the integral of the winding number over it. That integral
// is the pixel's coverage under either fill rule exactly when the winding number takes only the
// values 0 and one s = +1 or -1 everywhere. filler_cells.cpp decides which figures those are;
// the others go to the strips.
//
// Arithmetic is in double precision, x and y counted from the figures' box, so that positions
// keep far more than the 16 bits a coverage unit needs even at the coordinate limit.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/filler.h"

namespace filler {

// Both fillers clip figures to +-CoordLimit, which bounds the work of a call.
const float CoordLimit = 32768.0f;

struct FigureRef {
    const Vec2* Points;
    int Count;
    float MinX, MinY, MaxX, MaxY;  // over all its points
};

// Sets the figure's box; false when a point is not finite. *inside tells whether every point
// lies within the coordinate limit.
bool ScanFigure(const Vec2* points, int count, FigureRef* figure, bool* inside);

// Edge with its upper end first, counted from the figures' box: x in cells from the left side of
// cell 0, one column left of the box, y from the row above the box's top row.
struct CellEdge {
    double X0, Y0, X1, Y1;
    double S;     // dx / dy (unused for a horizontal edge)
    double K;     // dy / dx (unused for a vertical edge)
    int Winding;  // +1 where the figure runs downward, -1 upward, 0 horizontal
    int Figure;   // figure number
    int Index;    // position in the figure: neighbours along the figure differ by 1, cyclically
};

// A run of consecutive edges of one figure that all go the same way in y, with no horizontal
// edge between them, so that each starts where the one before ends: from its top edge First to
// its bottom edge Last by Step (+1 when the figure runs downward along it).
struct CellChain {
    int First, Last, Step;
    double Top;  // y of its upper end
};

// A chain during the sweep: its current edge and that edge's x at the top of the current row.
// Its edges' winding is its step; W is that in 2^-32 of a pixel, as the cells count.
struct CellCursor {
    int Edge, Last, Step;
    double X, W;
};

// A chain during the classification's sweep: its edge at the current height (walked from its
// top by Step), its ends' heights, and its x at the current event height.
struct CellLane {
    const CellEdge* E;
    int Step;
    double Top, Bottom, X;
};

// One edge of every figure, beside whose middle the winding number is counted.
struct CellSample {
    int Edge;
};

// Tables of the cell path kept from call to call. Cells hold (area, cover) pairs, of one row or of
// every row of a small box, and are all 0 between calls, as are the bits marking which cells a
// row touched.
struct CellScratch {
    std::vector<CellEdge> Edges, Flats;
    std::vector<CellChain> Chains;
    std::vector<CellSample> Samples;
    std::vector<int> FigureEdges;
    std::vector<CellCursor> Cursors;
    std::vector<CellLane> Lanes;
    std::vector<CellLane*> Order;
    std::vector<double> Cells;
    std::vector<uint64_t> Bits;
};

// How the figures would be filled, for tests and benchmarks.
enum class FillMethod { Nothing, Cells, Strips };
FillMethod ClassifyFigures(const FigureRef* figures, int count, CellScratch& scratch);

// Fills the figures by cells and returns true when that is exact for them; returns false having
// reported nothing otherwise. Figures must be scanned, with finite points inside the limit.
bool FillByCells(const FigureRef* figures, int count, PixelCallback pixelCallback, RunCallback runCallback,
                 void* user, CellScratch& scratch);
// The same with every row handed over whole, as FillPolygonRows reports it; runs is the row's
// list, grown as needed.
bool FillByCellsRows(const FigureRef* figures, int count, CoverageRowCallback rowCallback, void* user,
                     CellScratch& scratch, std::vector<CoverageRun>& runs);

// The same for one figure of at most FixedPoints points, with every table on the stack (the row
// only on the heap when it is wider than FixedCells).
enum { FixedPoints = 10, FixedCells = 3000 };
bool FillByCellsFixed(const FigureRef& figure, PixelCallback pixelCallback, RunCallback runCallback, void* user);
// The same with every row handed over whole, as FillPolygonFixedRows reports it, the row in the
// caller's store.
bool FillByCellsFixedRows(const FigureRef& figure, CoverageRowCallback rowCallback, void* user, FixedRowStore& store);

}  // namespace filler
