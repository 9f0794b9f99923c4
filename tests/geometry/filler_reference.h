// References for the fillers' tests and benchmark.
//
// ref::Fill: a plain, step-by-step version of the strip sweep built from the kit's own tables
// (ScanEvent, ScanRow, EdgeCrossing, FloatRow, the 64-edge block boxes), relative to the
// figures' box as the filler's strips are. The filler reorganises the same arithmetic for speed;
// figures it fills by strips must give identical calls.
// ref::ExactAreas: every pixel's covered area in double precision, for any figure.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/filler.h"

namespace ref {

// A plain cast would round toward zero: -0.5 has to give column -1, not 0. The result must fit an
// int.
inline int Floor(float v) { return static_cast<int>(std::floor(v)); }

// State of the one pixel row being built. Cells holds W + 2 floats: column x, counted in shifted
// coordinates, sits at Cells[1 + x - Base], and one spare cell at each end takes what clamping
// pushes out of the box. The spare cells are neither reported nor cleared.
struct Ctx {
    float* Cells;
    int Base, W;
    int ShiftX, ShiftY;  // whole pixels taken off the points, put back on the reports
    PixelCallback Pixel;
    RunCallback Run;
    void* User;
};

// Reports the finished row as runs of exactly equal cells, then zeroes it for the next one. Runs
// of zero are reported too, and a run's end is exclusive. Cells 0.5, 0.5, 1 give one Run of two
// pixels with 32768 and one Pixel with 65535.
inline void Emit(Ctx& c, int y) {
    float* row = c.Cells + 1;
    int s = 0;
    float v = row[0];
    auto report = [&](int start, int n, float val) {
        float f = val * 65536.0f;
        // Written as a negated comparison so that NaN, like a negative value, gives 0.
        int cov = !(f > 0.0f) ? 0 : (f >= 65535.0f ? 65535 : static_cast<int>(f));
        if (n == 1)
            c.Pixel(c.User, c.ShiftX + c.Base + start, c.ShiftY + y, cov);
        else
            c.Run(c.User, c.ShiftX + c.Base + start, c.ShiftX + c.Base + start + n, c.ShiftY + y, cov);
    };
    for (int j = 1; j < c.W; ++j) {
        if (row[j] == v) continue;
        report(s, j - s, v);
        s = j;
        v = row[j];
    }
    report(s, c.W - s, v);
    for (int j = 0; j < c.W; ++j) row[j] = 0.0f;
}

// Area right of edge e in column col inside [ya, yb], for every column of e's range.
template <class F>
inline int EdgeColumns(const PolyEdge& e, float ya, float yb, const Ctx& c, F add) {
    float h = yb - ya;
    // P0 is the end with the smaller Y. The divisions need Dy well above 0, which Accumulate
    // checks before calling.
    float xa = (ya - e.P0.Y) * (e.Dx / e.Dy) + e.P0.X;
    float xb = (yb - e.P0.Y) * (e.Dx / e.Dy) + e.P0.X;
    int ca = Floor(xa), cb = Floor(xb);
    int lo = c.Base - 1, hi = c.Base + c.W;
    ca = std::min(std::max(ca, lo), hi);
    cb = std::min(std::max(cb, lo), hi);
    if (ca == cb) {
        // Height times the mean distance to the column's right side: with h 1, xa 2.25 and xb 2.75
        // this is 3 - 2.5 = 0.5.
        add(ca, h * (ca + 1 - (xa + xb) / 2.0f));
    } else {
        float k = e.Dy / e.Dx;
        if (ca < cb) {
            // Edge running right: a triangle in its first column, a trapezoid in each middle one,
            // and in the last the strip less the triangle left of the edge. From x 0.5 to 2.5 over
            // h 1, k is 0.5 and the three columns get 0.0625, 0.5 and 0.9375.
            add(ca, (ca + 1 - xa) * (ca + 1 - xa) * k / 2.0f);
            for (int col = ca + 1; col < cb; ++col) add(col, (col + 0.5f - xa) * k);
            add(cb, h - (xb - cb) * (yb - ((cb - xa) * k + ya)) / 2.0f);
        } else {
            // Edge running left, so k is negative and the leftmost column is reached last; the
            // formulas mirror those above.
            add(cb, (cb + 1 - xb) * (yb - ((cb + 1 - xa) * k + ya)) / 2.0f);
            for (int col = cb + 1; col < ca; ++col) add(col, h - (col + 0.5f - xa) * k);
            add(ca, h - (xa - ca) * ((ca - xa) * k) / 2.0f);
        }
    }
    return std::max(ca, cb);
}

// Adds the area between l and r as the area right of l less the area right of r. For upright edges
// at 0.25 and 2.5 with h 1, column 0 gets 0.75, column 1 gets 1, and column 2 gets 1 - 0.5. Float
// sums depend on their order, so the order of these steps must stay for the calls to match the
// filler's.
inline void Accumulate(const PolyEdge& l, const PolyEdge& r, float ya, float yb, Ctx& c) {
    if (l.Dy < 1e-20f || r.Dy < 1e-20f) return;  // slopes that could overflow
    float h = yb - ya;
    float* cell = c.Cells + 1 - c.Base;
    int ml = EdgeColumns(l, ya, yb, c, [&](int col, float a) { cell[col] += a; });
    // R's upper column, found without touching the row.
    int mr = EdgeColumns(r, ya, yb, c, [](int, float) {});
    for (int col = ml + 1; col <= mr; ++col) cell[col] += h;
    EdgeColumns(r, ya, yb, c, [&](int col, float a) { cell[col] -= a; });
}

// fixedSearch selects the crossing search of the one-figure filler.
inline void Fill(const DynArray<Contour>& contours, PixelCallback pc, RunCallback rc, void* user, bool nonzero,
                 bool fixedSearch = false) {
    DynArray<PolyEdge> edges(0, 16);
    DynArray<ScanEvent> events(1000, 1000);
    auto usable = [](const DynArray<Vec2>& p) {
        bool finite = p.Count > 2;
        for (int i = 0; i < p.Count && finite; ++i) finite = std::isfinite(p[i].X) && std::isfinite(p[i].Y);
        return finite;
    };
    // The shift: the floor of the lowest coordinates of the figures that are not flat.
    float sx = INFINITY, sy = INFINITY;
    for (int ci = 0; ci < contours.Count; ++ci) {
        const DynArray<Vec2>& p = contours[ci].Points;
        if (!usable(p)) continue;
        float lx = INFINITY, ly = INFINITY, hy = -INFINITY;
        for (int i = 0; i < p.Count; ++i) lx = std::min(lx, p[i].X), ly = std::min(ly, p[i].Y), hy = std::max(hy, p[i].Y);
        if (ly < hy) sx = std::min(sx, lx), sy = std::min(sy, ly);
    }
    const int shiftX = std::isfinite(sx) ? Floor(sx) : 0, shiftY = std::isfinite(sy) ? Floor(sy) : 0;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int ci = 0; ci < contours.Count; ++ci) {
        const DynArray<Vec2>& p = contours[ci].Points;
        if (!usable(p)) continue;
        int before = edges.Count;
        float x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
        auto pt = [&](int i) {
            // Adding 0.0f turns a negative zero, as -0.0f less 0 leaves it, into a positive one.
            return Vec2(p[i].X - static_cast<float>(shiftX) + 0.0f, p[i].Y - static_cast<float>(shiftY) + 0.0f);
        };
        // Turns one side into an edge from its smaller to its larger Y, with an event at either
        // end; the third argument keeps the direction the side had. A level side adds nothing,
        // since it bounds no height.
        auto pair = [&](Vec2 prev, Vec2 cur) {
            int i = edges.Count;
            if (prev.Y < cur.Y) {
                events.Add(ScanEvent(prev.Y, i, -1));
                events.Add(ScanEvent(cur.Y, -1, i));
                edges.Add(PolyEdge(prev, cur, 1));
            } else if (cur.Y < prev.Y) {
                events.Add(ScanEvent(cur.Y, i, -1));
                events.Add(ScanEvent(prev.Y, -1, i));
                edges.Add(PolyEdge(cur, prev, 255));
            }
        };
        for (int i = 0; i < p.Count; ++i) {
            Vec2 cur = pt(i);
            x1 = std::min(x1, cur.X), x2 = std::max(x2, cur.X);
            y1 = std::min(y1, cur.Y), y2 = std::max(y2, cur.Y);
            if (i > 0) pair(pt(i - 1), cur);
        }
        if (pt(p.Count - 1) != pt(0)) pair(pt(p.Count - 1), pt(0));
        if (edges.Count > before) {
            minX = std::min(minX, x1), maxX = std::max(maxX, x2);
            minY = std::min(minY, y1), maxY = std::max(maxY, y2);
        }
    }
    // Adds a row where the line of edge m meets edge n, so that edges do not change order inside a
    // strip. t runs along n alone; a meeting point beyond m's ends merely cuts a strip in two. For
    // (0,0)-(4,4) and (4,0)-(0,4), d is -32, t is 0.5 and the row lies at Y 2.
    auto test = [&](int m, int n) {
        const PolyEdge &a = edges[m], &b = edges[n];
        float d = a.Dy * b.Dx - a.Dx * b.Dy;
        if (d == 0.0f) return;
        float t = (a.Dx * (b.P0.Y - a.P0.Y) - a.Dy * (b.P0.X - a.P0.X)) / d;
        if (t >= 0.0f && t <= 1.0f) events.Add(ScanEvent(std::min(b.Dy * t + b.P0.Y, b.P1.Y) + 0.0f, -1, -1));
    };
    auto box = [&](int i) {
        BBox2 bb;
        bb.Set(edges[i].P0, edges[i].P1, false);
        return bb;
    };
    // Edges that share an end need no crossing row: the events of that end already make one.
    auto joint = [&](int m, int n) {
        const PolyEdge &a = edges[m], &b = edges[n];
        return a.P0 == b.P0 || a.P0 == b.P1 || a.P1 == b.P0 || a.P1 == b.P1;
    };
    if (fixedSearch) {
        for (int i = 0; i < edges.Count; ++i)
            for (int j = i + 1; j < edges.Count; ++j)
                if (box(i).Intersects(box(j)) && !joint(i, j)) test(i, j);
    } else {
        DynArray<BBox2> blocks(0, 16);
        for (int s = 0; s < edges.Count; s += 64) {
            BBox2 bb;
            for (int i = s; i < std::min(edges.Count, s + 64); ++i) bb.Union(box(i));
            blocks.Add(bb);
        }
        for (int k = 0; k < blocks.Count; ++k)
            for (int l = k; l < blocks.Count; ++l) {
                const BBox2 &a = blocks[k], &b = blocks[l];
                // Skips blocks whose boxes do no more than touch, and by the same test a block
                // against itself when its box has no width or height.
                if (a.X1 >= b.X2 || b.X1 >= a.X2 || a.Y1 >= b.Y2 || b.Y1 >= a.Y2) continue;
                for (int m = k * 64; m < std::min(edges.Count, k * 64 + 64); ++m)
                    for (int n = (k == l ? m + 1 : l * 64); n < std::min(edges.Count, l * 64 + 64); ++n) {
                        if (!box(m).Intersects(box(n)) || joint(m, n)) continue;
                        test(m, n);
                    }
            }
    }
    // No events means no edges, and minX is still infinite; this must come before it is cast to a
    // column.
    if (events.Count == 0) return;
    std::stable_sort(events.Data, events.Data + events.Count,
                     [](const ScanEvent& a, const ScanEvent& b) { return a.Y < b.Y; });
    DynArray<ScanRow> rows(1000, 1000);
    for (int i = 0; i < events.Count; ++i) {
        const ScanEvent& e = events[i];
        // Events of exactly equal height share a row, so Y strictly rises from row to row. An
        // upright box from 0 to 2 has four events but two rows.
        if (rows.Count == 0 || rows.Last()->Y != e.Y) {
            rows.Add(ScanRow(e.Y, e.StartEdge, e.EndEdge));
        } else {
            if (e.StartEdge != -1) rows.Last()->StartEdges.Add(e.StartEdge);
            if (e.EndEdge != -1) rows.Last()->EndEdges.Add(e.EndEdge);
        }
    }
    events.RemoveAll();

    Ctx c;
    // Taken from the shifted points rather than assumed to be 0: a lowest x of -1e-10 has the
    // floor -1, and adding 1 rounds to 1 in float.
    c.Base = Floor(minX);
    c.W = Floor(maxX) - c.Base + 1;
    FloatRow cells(c.W + 2);
    for (int i = 0; i < c.W + 2; ++i) cells.Cells[i] = 0.0f;
    c.Cells = cells.Cells;
    c.Pixel = pc;
    c.Run = rc;
    c.User = user;
    c.ShiftX = shiftX;
    c.ShiftY = shiftY;

    DynArray<EdgeCrossing> active(64, 16);
    for (int ri = 1; ri < rows.Count; ++ri) {
        const ScanRow &prev = rows[ri - 1], &cur = rows[ri];
        // Edges are ordered at mid-height because those leaving a shared corner have the same x at
        // the strip's top.
        float ymid = (prev.Y + cur.Y) / 2.0f;
        // Edges ending at the strip's top leave first, and those starting there join after the
        // rest have moved, so that the active ones span the whole strip.
        for (int q = 0; q < prev.EndEdges.Count; ++q)
            for (int a = 0; a < active.Count; ++a)
                if (active[a].Edge == prev.EndEdges[q]) {
                    active.RemoveAt(a, 1);
                    break;
                }
        for (int a = 0; a < active.Count; ++a) {
            const PolyEdge& e = edges[active[a].Edge];
            active[a].X = (ymid - e.P0.Y) * e.Dx / e.Dy + e.P0.X;
        }
        for (int q = 0; q < prev.StartEdges.Count; ++q) {
            const PolyEdge& e = edges[prev.StartEdges[q]];
            active.Add(EdgeCrossing{(ymid - e.P0.Y) * e.Dx / e.Dy + e.P0.X, prev.StartEdges[q]});
        }
        // The edge index breaks ties, so that the order is fixed even for equal x, which std::sort
        // alone would not promise.
        std::sort(active.Data, active.Data + active.Count, [](const EdgeCrossing& a, const EdgeCrossing& b) {
            return a.X < b.X || (a.X == b.X && a.Edge < b.Edge);
        });
        float y = prev.Y;
        while (y < cur.Y) {
            // Cuts the strip at whole heights: 1.25 to 3.5 is handled as 1.25 to 2, 2 to 3 and 3
            // to 3.5.
            float y2 = (Floor(cur.Y) - Floor(y) >= 1) ? std::floor(y) + 1.0f : cur.Y;
            if (!nonzero) {
                for (int a = 0; a + 1 < active.Count; a += 2)
                    Accumulate(edges[active[a].Edge], edges[active[a + 1].Edge], y, y2, c);
            } else {
                // A span opens where the sum leaves 0 and closes where it comes back to 0; edges
                // in between do not split it.
                int sum = 0, open = -1;
                for (int a = 0; a < active.Count; ++a) {
                    if (sum == 0) open = a;
                    sum += edges[active[a].Edge].Winding;
                    if (sum == 0 && open >= 0) {
                        Accumulate(edges[active[open].Edge], edges[active[a].Edge], y, y2, c);
                        open = -1;
                    }
                }
            }
            // A row is reported only once its lower boundary is reached; until then later strips
            // keep adding to it.
            if (y2 == std::floor(y2)) Emit(c, Floor(y));
            y = y2;
        }
    }
    // Reports the row still open at the bottom. When maxY is whole, the loop has already reported
    // the row above and this one is all zero.
    Emit(c, Floor(maxY));
}

}  // namespace ref

namespace ref {

// Exact area of every pixel of the figures' box covered under the fill rule, in double
// precision: the plane is cut at every vertex, every crossing and every whole y; inside such a
// strip the spans between crossings are fixed, and each span's area in a column is the
// difference of two integrals of a clamped linear function. Contours of two points or fewer and
// non-finite ones are skipped, as the filler skips them.
struct Areas {
    int Base = 0, Row0 = 0, W = 0, H = 0;
    std::vector<double> A;  // row by row
    double At(int x, int y) const {
        if (x < Base || x >= Base + W || y < Row0 || y >= Row0 + H) return 0.0;
        return A[static_cast<size_t>(y - Row0) * W + (x - Base)];
    }
    // The coverage unit the filler reports for pixel (x, y).
    int Coverage(int x, int y) const {
        double f = std::floor(At(x, y) * 65536.0);
        return f <= 0 ? 0 : (f >= 65535 ? 65535 : static_cast<int>(f));
    }
};

namespace detail {

// ExactAreas stores the smaller Y first and drops level sides, so XAt never divides by 0. W is 1
// or -1 for the direction the side had.
struct DEdge {
    double X0, Y0, X1, Y1;
    int W;
    double XAt(double y) const { return X0 + (y - Y0) * (X1 - X0) / (Y1 - Y0); }
};

// Integral over [ya, yb] of clamp(x(y) - c, 0, 1), x linear from xa to xb.
inline double ClampedIntegral(double xa, double xb, double ya, double yb, double c) {
    double h = yb - ya;
    if (h <= 0) return 0;
    // The part of column c left of x, from 0 to 1. For x from 0 to 2 over a height of 1 and c 0,
    // the cut at 0.5 gives 0.25 + 0.5 = 0.75.
    auto f = [&](double x) { return std::min(1.0, std::max(0.0, x - c)); };
    // Pieces between the heights where x crosses c and c + 1.
    double cuts[4] = {ya, yb, ya, ya};
    int n = 2;
    if (xa != xb)
        for (double k : {c, c + 1.0}) {
            double t = (k - xa) / (xb - xa);
            if (t > 0 && t < 1) cuts[n++] = ya + t * h;
        }
    for (int i = 1; i < n; ++i)  // at most four
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    double s = 0;
    for (int i = 0; i + 1 < n; ++i) {
        double y0 = cuts[i], y1 = cuts[i + 1];
        if (y1 <= y0) continue;
        double x0 = xa + (xb - xa) * (y0 - ya) / h, x1 = xa + (xb - xa) * (y1 - ya) / h;
        s += (f(x0) + f(x1)) / 2 * (y1 - y0);  // linear on the piece
    }
    return s;
}

}  // namespace detail

inline Areas ExactAreas(const DynArray<Contour>& contours, bool nonzero) {
    using detail::DEdge;
    std::vector<DEdge> edges;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int ci = 0; ci < contours.Count; ++ci) {
        const DynArray<Vec2>& p = contours[ci].Points;
        if (p.Count <= 2) continue;
        bool finite = true;
        for (int i = 0; i < p.Count; ++i) finite = finite && std::isfinite(p[i].X) && std::isfinite(p[i].Y);
        if (!finite) continue;
        size_t before = edges.size();
        for (int i = 0; i < p.Count; ++i) {
            // The modulo closes the contour; if the last point repeats the first, that side is
            // level and gives no edge.
            const Vec2 &a = p[i], &b = p[(i + 1) % p.Count];
            if (a.Y < b.Y) edges.push_back({a.X, a.Y, b.X, b.Y, 1});
            if (b.Y < a.Y) edges.push_back({b.X, b.Y, a.X, a.Y, -1});
        }
        if (edges.size() == before) continue;
        for (int i = 0; i < p.Count; ++i) {
            minX = std::min(minX, static_cast<double>(p[i].X)), maxX = std::max(maxX, static_cast<double>(p[i].X));
            minY = std::min(minY, static_cast<double>(p[i].Y)), maxY = std::max(maxY, static_cast<double>(p[i].Y));
        }
    }
    Areas out;
    if (edges.empty()) return out;
    out.Base = static_cast<int>(std::floor(minX));
    out.Row0 = static_cast<int>(std::floor(minY));
    out.W = static_cast<int>(std::floor(maxX)) - out.Base + 1;
    out.H = static_cast<int>(std::floor(maxY)) - out.Row0 + 1;
    out.A.assign(static_cast<size_t>(out.W) * out.H, 0.0);

    std::vector<double> ys;
    for (const DEdge& e : edges) ys.push_back(e.Y0), ys.push_back(e.Y1);
    for (int y = out.Row0; y <= out.Row0 + out.H; ++y) ys.push_back(y);
    // Crossings, found by sweeping the edges in order of their tops.
    std::vector<size_t> order(edges.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return edges[a].Y0 < edges[b].Y0; });
    for (size_t oi = 0; oi < order.size(); ++oi) {
        const DEdge& a = edges[order[oi]];
        // Edges come in order of their tops, so the first one starting below a's end stops the
        // search.
        for (size_t oj = oi + 1; oj < order.size() && edges[order[oj]].Y0 <= a.Y1; ++oj) {
            const DEdge& b = edges[order[oj]];
            double ax = a.X1 - a.X0, ay = a.Y1 - a.Y0, bx = b.X1 - b.X0, by = b.Y1 - b.Y0;
            double d = ax * by - ay * bx;
            if (d == 0) continue;
            double t = ((b.X0 - a.X0) * by - (b.Y0 - a.Y0) * bx) / d;
            double u = ((b.X0 - a.X0) * ay - (b.Y0 - a.Y0) * ax) / d;
            if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(a.Y0 + t * ay);
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<double> diff(static_cast<size_t>(out.W) + 2);
    std::vector<std::pair<double, size_t>> xs;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        double ya = ys[i], yb = ys[i + 1];
        if (!(yb > ya) || ya < out.Row0 || yb > out.Row0 + out.H) continue;
        int row = static_cast<int>(std::floor(ya)) - out.Row0;
        double* cells = &out.A[static_cast<size_t>(row) * out.W];
        double ym = (ya + yb) / 2, h = yb - ya;
        xs.clear();
        // No vertex lies inside a strip, so an edge that passes mid-height spans it fully.
        for (size_t k = 0; k < edges.size(); ++k)
            if (edges[k].Y0 < ym && ym < edges[k].Y1) xs.push_back({edges[k].XAt(ym), k});
        std::sort(xs.begin(), xs.end());
        std::fill(diff.begin(), diff.end(), 0.0);
        int sum = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            sum += edges[xs[k].second].W;
            // Takes the gaps between neighbouring crossings one by one; under the nonzero rule
            // sums of 1, 2, 1, 0 fill three adjoining gaps, where Fill makes one span.
            bool inside = nonzero ? sum != 0 : (k % 2 == 0);
            if (!inside) continue;
            const DEdge &l = edges[xs[k].second], &r = edges[xs[k + 1].second];
            double la = l.XAt(ya), lb = l.XAt(yb), ra = r.XAt(ya), rb = r.XAt(yb);
            int c0 = static_cast<int>(std::floor(std::min(la, lb))), c1 = static_cast<int>(std::floor(std::max(la, lb)));
            int d0 = static_cast<int>(std::floor(std::min(ra, rb))), d1 = static_cast<int>(std::floor(std::max(ra, rb)));
            // Columns c0 .. d1: the area right of L minus the area right of R.
            for (int c = c0; c <= d1; ++c) {
                if (c > c1 && c < d0) continue;  // wholly between: added below
                double a = detail::ClampedIntegral(ra, rb, ya, yb, c) - detail::ClampedIntegral(la, lb, ya, yb, c);
                // Clamping puts area that rounding moved past the box into its border column.
                int col = std::min(std::max(c - out.Base, 0), out.W - 1);
                cells[col] += a;
            }
            if (d0 > c1 + 1) {
                // Marks where whole columns begin and end instead of visiting them: with Base 0, l
                // in column 0 and r in column 5, h goes in at 1 and out at 5.
                diff[std::max(c1 + 1 - out.Base, 0)] += h;
                diff[std::min(d0 - out.Base, out.W)] -= h;
            }
        }
        // The running sum spreads the marks: columns 1 to 4 of that example each get h.
        double run = 0;
        for (int c = 0; c < out.W; ++c) {
            run += diff[c];
            cells[c] += run;
        }
    }
    return out;
}

}  // namespace ref
