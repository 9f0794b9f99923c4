// A plain, step-by-step version of the scanline filler built from the kit's own tables
// (ScanEvent, ScanRow, EdgeCrossing, FloatRow, the 64-edge block boxes). The production filler
// reorganises the same arithmetic for speed; the tests require both to report identical calls.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/filler.h"

namespace ref {

inline int Floor(float v) { return static_cast<int>(std::floor(v)); }

struct Ctx {
    float* Cells;
    int Base, W;
    PixelCallback Pixel;
    RunCallback Run;
    void* User;
};

inline void Emit(Ctx& c, int y) {
    float* row = c.Cells + 1;
    int s = 0;
    float v = row[0];
    auto report = [&](int start, int n, float val) {
        float f = val * 65536.0f;
        int cov = !(f > 0.0f) ? 0 : (f >= 65535.0f ? 65535 : static_cast<int>(f));
        if (n == 1)
            c.Pixel(c.User, c.Base + start, y, cov);
        else
            c.Run(c.User, c.Base + start, c.Base + start + n, y, cov);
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
    float xa = (ya - e.P0.Y) * (e.Dx / e.Dy) + e.P0.X;
    float xb = (yb - e.P0.Y) * (e.Dx / e.Dy) + e.P0.X;
    int ca = Floor(xa), cb = Floor(xb);
    int lo = c.Base - 1, hi = c.Base + c.W;
    ca = std::min(std::max(ca, lo), hi);
    cb = std::min(std::max(cb, lo), hi);
    if (ca == cb) {
        add(ca, h * (ca + 1 - (xa + xb) / 2.0f));
    } else {
        float k = e.Dy / e.Dx;
        if (ca < cb) {
            add(ca, (ca + 1 - xa) * (ca + 1 - xa) * k / 2.0f);
            for (int col = ca + 1; col < cb; ++col) add(col, (col + 0.5f - xa) * k);
            add(cb, h - (xb - cb) * (yb - ((cb - xa) * k + ya)) / 2.0f);
        } else {
            add(cb, (cb + 1 - xb) * (yb - ((cb + 1 - xa) * k + ya)) / 2.0f);
            for (int col = cb + 1; col < ca; ++col) add(col, h - (col + 0.5f - xa) * k);
            add(ca, h - (xa - ca) * ((ca - xa) * k) / 2.0f);
        }
    }
    return std::max(ca, cb);
}

inline void Accumulate(const PolyEdge& l, const PolyEdge& r, float ya, float yb, Ctx& c) {
    if (l.Dy < 0.001f || r.Dy < 0.001f) return;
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
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int ci = 0; ci < contours.Count; ++ci) {
        const DynArray<Vec2>& p = contours[ci].Points;
        if (p.Count <= 2) continue;
        bool finite = true;
        for (int i = 0; i < p.Count; ++i) finite = finite && std::isfinite(p[i].X) && std::isfinite(p[i].Y);
        if (!finite) continue;
        int before = edges.Count;
        float x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
        auto pt = [&](int i) { return Vec2(p[i].X + 0.0f, p[i].Y + 0.0f); };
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
                if (a.X1 >= b.X2 || b.X1 >= a.X2 || a.Y1 >= b.Y2 || b.Y1 >= a.Y2) continue;
                for (int m = k * 64; m < std::min(edges.Count, k * 64 + 64); ++m)
                    for (int n = (k == l ? m + 1 : l * 64); n < std::min(edges.Count, l * 64 + 64); ++n) {
                        if (!box(m).Intersects(box(n)) || joint(m, n)) continue;
                        test(m, n);
                    }
            }
    }
    if (events.Count == 0) return;
    std::stable_sort(events.Data, events.Data + events.Count,
                     [](const ScanEvent& a, const ScanEvent& b) { return a.Y < b.Y; });
    DynArray<ScanRow> rows(1000, 1000);
    for (int i = 0; i < events.Count; ++i) {
        const ScanEvent& e = events[i];
        if (rows.Count == 0 || rows.Last()->Y != e.Y) {
            rows.Add(ScanRow(e.Y, e.StartEdge, e.EndEdge));
        } else {
            if (e.StartEdge != -1) rows.Last()->StartEdges.Add(e.StartEdge);
            if (e.EndEdge != -1) rows.Last()->EndEdges.Add(e.EndEdge);
        }
    }
    events.RemoveAll();

    Ctx c;
    c.Base = Floor(minX);
    c.W = Floor(maxX) - c.Base + 1;
    FloatRow cells(c.W + 2);
    for (int i = 0; i < c.W + 2; ++i) cells.Cells[i] = 0.0f;
    c.Cells = cells.Cells;
    c.Pixel = pc;
    c.Run = rc;
    c.User = user;

    DynArray<EdgeCrossing> active(64, 16);
    for (int ri = 1; ri < rows.Count; ++ri) {
        const ScanRow &prev = rows[ri - 1], &cur = rows[ri];
        float ymid = (prev.Y + cur.Y) / 2.0f;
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
        std::sort(active.Data, active.Data + active.Count, [](const EdgeCrossing& a, const EdgeCrossing& b) {
            return a.X < b.X || (a.X == b.X && a.Edge < b.Edge);
        });
        float y = prev.Y;
        while (y < cur.Y) {
            float y2 = (Floor(cur.Y) - Floor(y) >= 1) ? std::floor(y) + 1.0f : cur.Y;
            if (!nonzero) {
                for (int a = 0; a + 1 < active.Count; a += 2)
                    Accumulate(edges[active[a].Edge], edges[active[a + 1].Edge], y, y2, c);
            } else {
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
            if (y2 == std::floor(y2)) Emit(c, Floor(y));
            y = y2;
        }
    }
    Emit(c, Floor(maxY));
}

}  // namespace ref
