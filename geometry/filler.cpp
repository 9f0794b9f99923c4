// Exact-area scanline fillers.
//
// The sweep cuts the plane at every distinct y where an edge starts, ends or crosses another,
// and cuts each such interval again at every integer y ("strips"). Inside a strip no two edges
// cross, so the area between a left and a right edge is accumulated column by column into one
// float row; a row is reported when its last strip is done, as maximal runs of equal value.
//
// Columns and rows are found by rounding down, so figures left of or above the origin keep their
// exact coverage. Coordinates are limited to +-CoordLimit (figures reaching further are clipped
// there), which bounds the work of one call.
#include "geometry/filler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const float CoordLimit = 32768.0f;

// Internal edge: PolyEdge plus the two slopes the coverage step needs.
struct Edge {
    float X0, Y0, X1, Y1;
    float Dx, Dy;
    float S;  // Dx / Dy
    float K;  // Dy / Dx, 0 for a vertical edge (never used then)
    int Winding;
};

inline Edge MakeEdge(const Vec2& p0, const Vec2& p1, int winding) {
    Edge e;
    e.X0 = p0.X;
    e.Y0 = p0.Y;
    e.X1 = p1.X;
    e.Y1 = p1.Y;
    e.Dx = p1.X - p0.X;
    e.Dy = p1.Y - p0.Y;
    e.S = e.Dx / e.Dy;
    e.K = e.Dx != 0.0f ? e.Dy / e.Dx : 0.0f;
    e.Winding = winding;
    return e;
}

// ---- Event keys: float y in the high half (ordered), kind and edge index in the low half ----

enum : uint32_t { KindStart = 0u, KindEnd = 1u, KindCross = 2u };

inline uint32_t OrderedBits(float y) {
    uint32_t u;
    std::memcpy(&u, &y, 4);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

inline float FromOrderedBits(uint32_t o) {
    uint32_t u = (o & 0x80000000u) ? (o & 0x7fffffffu) : ~o;
    float y;
    std::memcpy(&y, &u, 4);
    return y;
}

inline uint64_t MakeKey(float y, uint32_t kind, uint32_t index) {
    return (static_cast<uint64_t>(OrderedBits(y)) << 32) | (static_cast<uint64_t>(kind) << 30) | index;
}
inline float KeyY(uint64_t k) { return FromOrderedBits(static_cast<uint32_t>(k >> 32)); }
inline uint32_t KeyKind(uint64_t k) { return static_cast<uint32_t>(k >> 30) & 3u; }
inline int KeyIndex(uint64_t k) { return static_cast<int>(static_cast<uint32_t>(k) & 0x3fffffffu); }

// Crossing of edges m and n (m the lower index), as a y on edge n; false when there is none.
inline bool CrossingY(const Edge& m, const Edge& n, float& y) {
    float d = m.Dy * n.Dx - m.Dx * n.Dy;
    if (d == 0.0f) return false;
    float t = (m.Dx * (n.Y0 - m.Y0) - m.Dy * (n.X0 - m.X0)) / d;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    // Rounding may put the crossing just past n's lower end; keep it on the edge.
    y = std::min(n.Dy * t + n.Y0, n.Y1);
    return true;
}

// Edges meeting at an endpoint cross nowhere else (collinear ones have no crossing), and the
// endpoint's y is an event already. Neighbours in index order need not share one: a horizontal
// edge between them was dropped, or they belong to different figures.
inline bool ShareEndpoint(const Edge& a, const Edge& b) {
    return (a.X0 == b.X0 && a.Y0 == b.Y0) || (a.X0 == b.X1 && a.Y0 == b.Y1) || (a.X1 == b.X0 && a.Y1 == b.Y0) ||
           (a.X1 == b.X1 && a.Y1 == b.Y1);
}

inline bool XRangesTouch(const Edge& a, const Edge& b) {
    float a1 = std::min(a.X0, a.X1), a2 = std::max(a.X0, a.X1);
    float b1 = std::min(b.X0, b.X1), b2 = std::max(b.X0, b.X1);
    return !(a1 > b2 || b1 > a2);
}

// ---- Coverage row ----

struct Row {
    float* Cells;  // cell 1 + c - Base holds column c; cells 0 and W + 1 are spare
    int Base;      // floor(minX)
    int W;         // columns reported
    int Lo, Hi;    // touched cells of the current row (Lo > Hi: none)
    PixelCallback Pixel;
    RunCallback Run;
    void* User;
};

inline int CoverageOf(float v) {
    float f = v * 65536.0f;
    if (!(f > 0.0f)) return 0;  // also NaN
    if (f >= 65535.0f) return 65535;
    return static_cast<int>(f);
}

inline void Report(const Row& r, int x, int n, int y, float v) {
    int c = CoverageOf(v);
    if (n == 1) {
        if (r.Pixel) r.Pixel(r.User, x, y, c);
    } else {
        if (r.Run) r.Run(r.User, x, x + n, y, c);
    }
}

// First index in [from, to) whose cell differs from v (to when none).
inline int ScanEqual(const float* cells, int from, int to, float v) {
    int j = from;
#if defined(__SSE2__)
    __m128 vv = _mm_set1_ps(v);
    while (j + 4 <= to) {
        int m = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(cells + j), vv));
        if (m != 0xf) return j + __builtin_ctz(~m & 0xf);
        j += 4;
    }
#endif
    while (j < to && cells[j] == v) ++j;
    return j;
}

// Reports the row's W cells as maximal runs of equal value and clears the touched cells.
// Cells outside the touched range are known to hold 0.
void EmitRow(Row& r, int y) {
    const int first = 1, end = r.W + 1;  // cells first .. end - 1
    int lo = std::max(r.Lo, first), hi = std::min(r.Hi, end - 1);
    float* c = r.Cells;
    if (lo > hi) {
        Report(r, r.Base, r.W, y, 0.0f);
    } else {
        int s = first;
        float v = 0.0f;
        int j = first;
        if (lo > first) {
            j = lo;  // cells before lo are 0, like v
        } else {
            v = c[first];
            j = first + 1;
        }
        for (;;) {
            j = ScanEqual(c, j, hi + 1, v);
            if (j > hi) break;
            Report(r, r.Base + s - first, j - s, y, v);
            s = j;
            v = c[j];
            ++j;
        }
        // Zero tail after hi.
        if (hi + 1 < end && !(v == 0.0f)) {
            Report(r, r.Base + s - first, hi + 1 - s, y, v);
            s = hi + 1;
            v = 0.0f;
        }
        Report(r, r.Base + s - first, end - s, y, v);
        std::memset(c + lo, 0, sizeof(float) * (hi - lo + 1));
    }
    r.Lo = 0x7fffffff;
    r.Hi = -1;
}

// Adds sign * (area of each of E's columns inside [ya, yb] lying right of E); returns
// max(ca, cb) as a cell index. Cell indices are clamped to the row.
inline int EdgeArea(const Edge& e, float ya, float yb, float h, Row& r, float sign) {
    float xa = (ya - e.Y0) * e.S + e.X0;
    float xb = (yb - e.Y0) * e.S + e.X0;
    int ca = static_cast<int>(std::floor(xa));
    int cb = static_cast<int>(std::floor(xb));
    float* cells = r.Cells - r.Base + 1;  // cells[c] is column c
    const int cmin = r.Base - 1, cmax = r.Base + r.W;
    ca = std::min(std::max(ca, cmin), cmax);
    cb = std::min(std::max(cb, cmin), cmax);
    if (ca == cb) {
        cells[ca] += sign * (h * ((float)(ca + 1) - (xa + xb) / 2.0f));
        int i = ca - r.Base + 1;
        if (i < r.Lo) r.Lo = i;
        if (i > r.Hi) r.Hi = i;
        return i;
    }
    const float k = e.K;
    if (ca < cb) {
        float t = (float)(ca + 1) - xa;
        cells[ca] += sign * (t * t * k / 2.0f);
        for (int c = ca + 1; c < cb; ++c) cells[c] += sign * (((float)c + 0.5f - xa) * k);
        cells[cb] += sign * (h - (xb - (float)cb) * (yb - (((float)cb - xa) * k + ya)) / 2.0f);
        int i0 = ca - r.Base + 1, i1 = cb - r.Base + 1;
        if (i0 < r.Lo) r.Lo = i0;
        if (i1 > r.Hi) r.Hi = i1;
        return i1;
    }
    cells[cb] += sign * (((float)(cb + 1) - xb) * (yb - (((float)(cb + 1) - xa) * k + ya)) / 2.0f);
    for (int c = cb + 1; c < ca; ++c) cells[c] += sign * (h - ((float)c + 0.5f - xa) * k);
    cells[ca] += sign * (h - (xa - (float)ca) * (((float)ca - xa) * k) / 2.0f);
    int i0 = cb - r.Base + 1, i1 = ca - r.Base + 1;
    if (i0 < r.Lo) r.Lo = i0;
    if (i1 > r.Hi) r.Hi = i1;
    return i1;
}

// The exact area between left edge l and right edge r inside the strip [ya, yb].
inline void AccumulateSpan(const Edge& l, const Edge& rt, float ya, float yb, Row& r) {
    if (l.Dy < 0.001f || rt.Dy < 0.001f) return;
    const float h = yb - ya;
    int maxL = EdgeArea(l, ya, yb, h, r, 1.0f);
    // Columns of R's range must be computed before the interior is filled, but R's areas are
    // subtracted after it: find R's upper column first.
    float xa = (ya - rt.Y0) * rt.S + rt.X0;
    float xb = (yb - rt.Y0) * rt.S + rt.X0;
    int cr = static_cast<int>(std::floor(std::max(xa, xb)));
    cr = std::min(std::max(cr, r.Base - 1), r.Base + r.W) - r.Base + 1;
    if (cr > maxL) {
        float* c = r.Cells;
        for (int i = maxL + 1; i <= cr; ++i) c[i] += h;
        if (cr > r.Hi) r.Hi = cr;
    }
    EdgeArea(rt, ya, yb, h, r, -1.0f);
}

struct Crossing {
    float X;
    int Edge;
};

inline bool CrossingLess(const Crossing& a, const Crossing& b) {
    return a.X < b.X || (a.X == b.X && a.Edge < b.Edge);
}

// The sweep over sorted event keys. active must hold room for every edge.
void Sweep(const Edge* edges, const uint64_t* keys, int nkeys, float maxY, bool nonzero, Row& row,
           Crossing* active) {
    int nactive = 0;
    row.Lo = 0x7fffffff;
    row.Hi = -1;
    int i = 0;
    while (i < nkeys) {
        // The row of events at this y: keys [i, j).
        const float y0 = KeyY(keys[i]);
        int j = i + 1;
        while (j < nkeys && KeyY(keys[j]) == y0) ++j;
        if (j >= nkeys) break;
        const float y1 = KeyY(keys[j]);
        const float ymid = (y0 + y1) / 2.0f;

        // Ends leave, the rest move to ymid, starts join.
        for (int q = i; q < j; ++q) {
            if (KeyKind(keys[q]) != KindEnd) continue;
            int e = KeyIndex(keys[q]);
            for (int a = 0; a < nactive; ++a) {
                if (active[a].Edge == e) {
                    for (int b = a + 1; b < nactive; ++b) active[b - 1] = active[b];
                    --nactive;
                    break;
                }
            }
        }
        for (int a = 0; a < nactive; ++a) {
            const Edge& e = edges[active[a].Edge];
            active[a].X = (ymid - e.Y0) * e.Dx / e.Dy + e.X0;
        }
        for (int q = i; q < j; ++q) {
            if (KeyKind(keys[q]) != KindStart) continue;
            int ei = KeyIndex(keys[q]);
            const Edge& e = edges[ei];
            active[nactive].X = (ymid - e.Y0) * e.Dx / e.Dy + e.X0;
            active[nactive].Edge = ei;
            ++nactive;
        }
        // Nearly sorted: insertion sort.
        for (int a = 1; a < nactive; ++a) {
            Crossing c = active[a];
            int b = a - 1;
            while (b >= 0 && CrossingLess(c, active[b])) {
                active[b + 1] = active[b];
                --b;
            }
            active[b + 1] = c;
        }

        // Strips that never cross an integer y.
        float y = y0;
        while (y < y1) {
            const float fy = std::floor(y);
            const float y2 = (std::floor(y1) - fy >= 1.0f) ? fy + 1.0f : y1;
            if (!nonzero) {
                for (int a = 0; a + 1 < nactive; a += 2)
                    AccumulateSpan(edges[active[a].Edge], edges[active[a + 1].Edge], y, y2, row);
            } else {
                int sum = 0, open = -1;
                for (int a = 0; a < nactive; ++a) {
                    if (sum == 0) open = a;
                    sum += edges[active[a].Edge].Winding;
                    if (sum == 0 && open >= 0) {
                        AccumulateSpan(edges[active[open].Edge], edges[active[a].Edge], y, y2, row);
                        open = -1;
                    }
                }
            }
            if (y2 == std::floor(y2)) EmitRow(row, static_cast<int>(fy));
            y = y2;
        }
        i = j;
    }
    EmitRow(row, static_cast<int>(std::floor(maxY)));
}

// ---- Input preparation ----

inline bool Finite(const Vec2& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
inline bool InRange(const Vec2& p) {
    return p.X >= -CoordLimit && p.X <= CoordLimit && p.Y >= -CoordLimit && p.Y <= CoordLimit;
}

// Clips a closed figure to the coordinate square; the winding of every point inside is kept.
void ClipToLimit(const Vec2* pts, int n, std::vector<Vec2>& out) {
    std::vector<double> xs, ys, nx, ny;
    xs.reserve(n + 8);
    ys.reserve(n + 8);
    for (int i = 0; i < n; ++i) {
        xs.push_back(pts[i].X);
        ys.push_back(pts[i].Y);
    }
    const double L = CoordLimit;
    for (int side = 0; side < 4; ++side) {
        nx.clear();
        ny.clear();
        size_t m = xs.size();
        auto inside = [&](size_t i) {
            switch (side) {
                case 0: return xs[i] >= -L;
                case 1: return xs[i] <= L;
                case 2: return ys[i] >= -L;
                default: return ys[i] <= L;
            }
        };
        for (size_t i = 0; i < m; ++i) {
            size_t p = (i + m - 1) % m;
            bool ci = inside(i), cp = inside(p);
            if (ci != cp) {
                double t;
                if (side < 2) {
                    double bx = side == 0 ? -L : L;
                    t = (bx - xs[p]) / (xs[i] - xs[p]);
                    nx.push_back(bx);
                    ny.push_back(ys[p] + (ys[i] - ys[p]) * t);
                } else {
                    double by = side == 2 ? -L : L;
                    t = (by - ys[p]) / (ys[i] - ys[p]);
                    nx.push_back(xs[p] + (xs[i] - xs[p]) * t);
                    ny.push_back(by);
                }
            }
            if (ci) {
                nx.push_back(xs[i]);
                ny.push_back(ys[i]);
            }
        }
        xs.swap(nx);
        ys.swap(ny);
        if (xs.empty()) break;
    }
    out.clear();
    for (size_t i = 0; i < xs.size(); ++i) {
        float x = static_cast<float>(std::min(std::max(xs[i], -L), L));
        float y = static_cast<float>(std::min(std::max(ys[i], -L), L));
        out.push_back(Vec2(x, y));
    }
}

struct Bounds {
    float MinX = INFINITY, MinY = INFINITY, MaxX = -INFINITY, MaxY = -INFINITY;
};

// Appends the edges and start/end keys of one figure; its points join the bounds only when it
// has an edge that is not horizontal (a flat figure covers nothing).
template <class EdgeSink, class KeySink>
void AddFigure(const Vec2* pts, int n, EdgeSink& edgesOut, KeySink& keysOut, Bounds& b) {
    Bounds fb;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        // +0.0f folds -0 into +0 so that equal y values give equal keys.
        Vec2 cur(pts[i].X + 0.0f, pts[i].Y + 0.0f);
        fb.MinX = std::min(fb.MinX, cur.X);
        fb.MaxX = std::max(fb.MaxX, cur.X);
        fb.MinY = std::min(fb.MinY, cur.Y);
        fb.MaxY = std::max(fb.MaxY, cur.Y);
        if (i == 0) continue;
        Vec2 prev(pts[i - 1].X + 0.0f, pts[i - 1].Y + 0.0f);
        any |= edgesOut.AddPair(prev, cur, keysOut);
    }
    Vec2 last(pts[n - 1].X + 0.0f, pts[n - 1].Y + 0.0f), first(pts[0].X + 0.0f, pts[0].Y + 0.0f);
    if (last != first) any |= edgesOut.AddPair(last, first, keysOut);
    if (any) {
        b.MinX = std::min(b.MinX, fb.MinX);
        b.MaxX = std::max(b.MaxX, fb.MaxX);
        b.MinY = std::min(b.MinY, fb.MinY);
        b.MaxY = std::max(b.MaxY, fb.MaxY);
    }
}

template <class KeySink>
struct EdgeBuilder {
    std::vector<Edge>* Edges;
    bool AddPair(const Vec2& prev, const Vec2& cur, KeySink& keys) {
        uint32_t i = static_cast<uint32_t>(Edges->size());
        if (prev.Y < cur.Y) {
            keys.push_back(MakeKey(prev.Y, KindStart, i));
            keys.push_back(MakeKey(cur.Y, KindEnd, i));
            Edges->push_back(MakeEdge(prev, cur, 1));
            return true;
        }
        if (cur.Y < prev.Y) {
            keys.push_back(MakeKey(cur.Y, KindStart, i));
            keys.push_back(MakeKey(prev.Y, KindEnd, i));
            Edges->push_back(MakeEdge(cur, prev, -1));
            return true;
        }
        return false;
    }
};

void PrepareRow(Row& row, const Bounds& b, PixelCallback pc, RunCallback rc, void* user) {
    row.Base = static_cast<int>(std::floor(b.MinX));
    row.W = static_cast<int>(std::floor(b.MaxX)) - row.Base + 1;
    row.Pixel = pc;
    row.Run = rc;
    row.User = user;
}

// Crossing events of the general filler. Edges are grouped in blocks of 64 by index; a pair is
// tested only when the boxes of both blocks overlap strictly, when the edges' own boxes touch
// and when they share no endpoint. Candidates are found by sweeping the edges in y order over
// the sorted start/end keys.
void AddCrossings(const std::vector<Edge>& edges, const std::vector<uint64_t>& keys, std::vector<uint64_t>& out) {
    const int ne = static_cast<int>(edges.size());
    const int nb = (ne + 63) / 64;
    std::vector<BBox2> blocks(nb);
    for (int k = 0; k < nb; ++k) {
        for (int m = k * 64; m < std::min(ne, k * 64 + 64); ++m) {
            BBox2 eb;
            eb.Set(Vec2(edges[m].X0, edges[m].Y0), Vec2(edges[m].X1, edges[m].Y1), false);
            blocks[k].Union(eb);
        }
    }
    std::vector<uint8_t> blockPair(static_cast<size_t>(nb) * nb);
    for (int k = 0; k < nb; ++k)
        for (int l = k; l < nb; ++l) {
            const BBox2 &a = blocks[k], &b = blocks[l];
            bool skip = a.X1 >= b.X2 || b.X1 >= a.X2 || a.Y1 >= b.Y2 || b.Y1 >= a.Y2;
            blockPair[static_cast<size_t>(k) * nb + l] = blockPair[static_cast<size_t>(l) * nb + k] = !skip;
        }

    std::vector<int> open;
    open.reserve(64);
    size_t q = 0;
    while (q < keys.size()) {
        uint32_t yb = static_cast<uint32_t>(keys[q] >> 32);
        size_t r = q;
        // Starts (sorted before ends of the same y) test against everything open, including
        // edges that end at this y.
        for (; r < keys.size() && static_cast<uint32_t>(keys[r] >> 32) == yb && KeyKind(keys[r]) == KindStart; ++r) {
            int n = KeyIndex(keys[r]);
            for (int o : open) {
                int a = std::min(o, n), c = std::max(o, n);
                int ba = a >> 6, bc = c >> 6;
                if (!blockPair[static_cast<size_t>(ba) * nb + bc]) continue;
                const Edge &em = edges[a], &en = edges[c];
                if (!XRangesTouch(em, en) || ShareEndpoint(em, en)) continue;
                float y;
                if (CrossingY(em, en, y)) out.push_back(MakeKey(y + 0.0f, KindCross, 0));
            }
            open.push_back(n);
        }
        for (; r < keys.size() && static_cast<uint32_t>(keys[r] >> 32) == yb; ++r) {
            int e = KeyIndex(keys[r]);
            for (size_t u = 0; u < open.size(); ++u)
                if (open[u] == e) {
                    open[u] = open.back();
                    open.pop_back();
                    break;
                }
        }
        q = r;
    }
}

}  // namespace

void FillPolygon(const DynArray<Contour>& contours, PixelCallback pixelCallback, RunCallback runCallback,
                 void* user, int fullCoverage, bool nonzero) {
    (void)fullCoverage;
    std::vector<Edge> edges;
    std::vector<uint64_t> keys;
    std::vector<Vec2> clipped;
    int total = 0;
    for (int c = 0; c < contours.Count; ++c) total += std::max(0, contours.Data[c].Points.Count);
    edges.reserve(total);
    keys.reserve(2 * static_cast<size_t>(total));
    EdgeBuilder<std::vector<uint64_t>> builder{&edges};
    Bounds b;
    for (int c = 0; c < contours.Count; ++c) {
        const DynArray<Vec2>& pts = contours.Data[c].Points;
        if (pts.Count <= 2) continue;
        bool finite = true, inRange = true;
        for (int i = 0; i < pts.Count && finite; ++i) {
            finite = Finite(pts.Data[i]);
            inRange = inRange && InRange(pts.Data[i]);
        }
        if (!finite) continue;
        if (inRange) {
            AddFigure(pts.Data, pts.Count, builder, keys, b);
        } else {
            ClipToLimit(pts.Data, pts.Count, clipped);
            if (clipped.size() > 2) AddFigure(clipped.data(), static_cast<int>(clipped.size()), builder, keys, b);
        }
    }
    if (keys.empty()) return;
    std::sort(keys.begin(), keys.end());
    std::vector<uint64_t> crossings;
    AddCrossings(edges, keys, crossings);
    if (!crossings.empty()) {
        std::sort(crossings.begin(), crossings.end());
        std::vector<uint64_t> merged(keys.size() + crossings.size());
        std::merge(keys.begin(), keys.end(), crossings.begin(), crossings.end(), merged.begin());
        keys.swap(merged);
    }
    Row row;
    PrepareRow(row, b, pixelCallback, runCallback, user);
    std::vector<float> cells(static_cast<size_t>(row.W) + 2, 0.0f);
    row.Cells = cells.data();
    std::vector<Crossing> active(edges.size() + 1);
    Sweep(edges.data(), keys.data(), static_cast<int>(keys.size()), b.MaxY, nonzero, row, active.data());
}

namespace {

// Fixed tables of FillPolygonFixed; an overflowing figure is handed to the general filler.
struct FixedEdges {
    Edge Items[FixedList<PolyEdge>::Limit];
    int Count = 0;
    bool Overflow = false;
};

struct FixedKeys {
    uint64_t Items[FixedList<ScanEvent>::Limit];
    int Count = 0;
    bool Overflow = false;
    void push_back(uint64_t k) {
        if (Count >= FixedList<ScanEvent>::Limit) {
            Overflow = true;
            return;
        }
        Items[Count++] = k;
    }
};

struct FixedEdgeBuilder {
    FixedEdges* E;
    bool AddPair(const Vec2& prev, const Vec2& cur, FixedKeys& keys) {
        int i = E->Count;
        bool down = prev.Y < cur.Y;
        if (!down && !(cur.Y < prev.Y)) return false;
        if (i >= FixedList<PolyEdge>::Limit) {
            E->Overflow = true;
            return true;
        }
        const Vec2& p0 = down ? prev : cur;
        const Vec2& p1 = down ? cur : prev;
        keys.push_back(MakeKey(p0.Y, KindStart, i));
        keys.push_back(MakeKey(p1.Y, KindEnd, i));
        E->Items[i] = MakeEdge(p0, p1, down ? 1 : -1);
        E->Count = i + 1;
        return true;
    }
};

void FillGeneral(const DynArray<Vec2>& points, PixelCallback pc, RunCallback rc, void* user, int full, bool nonzero) {
    DynArray<Contour> one(1, 0);
    one.Add(Contour(0, 0));
    one.Data[0].Points = points;
    FillPolygon(one, pc, rc, user, full, nonzero);
}

}  // namespace

void FillPolygonFixed(const DynArray<Vec2>& points, PixelCallback pixelCallback, RunCallback runCallback,
                      void* user, int fullCoverage, bool nonzero) {
    const int n = points.Count;
    if (n <= 2) return;
    for (int i = 0; i < n; ++i) {
        if (!Finite(points.Data[i])) return;
        if (!InRange(points.Data[i])) return FillGeneral(points, pixelCallback, runCallback, user, fullCoverage, nonzero);
    }
    FixedEdges edges;
    FixedKeys keys;
    FixedEdgeBuilder builder{&edges};
    Bounds b;
    AddFigure(points.Data, n, builder, keys, b);
    if (edges.Overflow || keys.Overflow) return FillGeneral(points, pixelCallback, runCallback, user, fullCoverage, nonzero);
    if (keys.Count == 0) return;
    // Every pair whose boxes touch and that shares no endpoint.
    const int ne = edges.Count;
    for (int i = 0; i < ne; ++i)
        for (int j = i + 1; j < ne; ++j) {
            const Edge &m = edges.Items[i], &e = edges.Items[j];
            if (!XRangesTouch(m, e) || m.Y0 > e.Y1 || e.Y0 > m.Y1 || ShareEndpoint(m, e)) continue;
            float y;
            if (CrossingY(m, e, y)) {
                keys.push_back(MakeKey(y + 0.0f, KindCross, 0));
                if (keys.Overflow)
                    return FillGeneral(points, pixelCallback, runCallback, user, fullCoverage, nonzero);
            }
        }
    std::sort(keys.Items, keys.Items + keys.Count);
    Row row;
    PrepareRow(row, b, pixelCallback, runCallback, user);
    InlineFloatRow cells(row.W + 2);
    std::memset(cells.Cells, 0, sizeof(float) * (static_cast<size_t>(row.W) + 2));
    row.Cells = cells.Cells;
    Crossing active[FixedList<EdgeCrossing>::Limit + 1];
    Sweep(edges.Items, keys.Items, keys.Count, b.MaxY, nonzero, row, active);
}
