// Exact-area scanline fillers.
//
// Two methods. Figures on which the winding number is 0 or one same +1 or -1 everywhere (simple
// figures, holes running the other way, figures apart from each other: every glyph of a sound
// font) are filled by cells, which follow each edge through the cells it crosses
// (geometry/filler_cells.cpp decides, before anything is reported). All other figures, those
// that cross or touch themselves or each other or are nested the same way, take the strips.
//
// The strips cut the plane at every distinct y where an edge starts, ends or crosses another,
// and cut each such interval again at every integer y. Inside a strip no two edges cross, so
// the area between a left and a right edge is accumulated column by column into one float row;
// a row is reported when its last strip is done, as maximal runs of equal value. The arithmetic
// of every strip is fixed (single precision, in a fixed order per cell), so the coverage of a
// pixel does not depend on how the tables are organised. The strips cost (strips in a row) x
// (active edges) per row; cells cost about the cells the edges cross, several times less.
//
// Columns and rows are found by rounding down, so figures left of or above the origin keep their
// exact coverage. Coordinates are limited to +-CoordLimit (figures reaching further are clipped
// there), which bounds the work of one call.
#include "geometry/filler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "geometry/filler_cells.h"
#include "geometry/stroke.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using filler::CoordLimit;
const float MinEdgeHeight = 1e-20f;

// floor for the coordinate range (well inside int), without a library call.
inline int FloorToInt(float v) {
    int i = static_cast<int>(v);
    return i - (v < static_cast<float>(i) ? 1 : 0);
}
inline float FloorF(float v) { return static_cast<float>(FloorToInt(v)); }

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

// ---- Event keys: float y in the high half (ordered bits), kind and edge index in the low half ----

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

// y must not be -0 (callers add +0.0f), so that equal y values give equal high halves.
inline uint64_t MakeKey(float y, uint32_t kind, uint32_t index) {
    return (static_cast<uint64_t>(OrderedBits(y)) << 32) | (static_cast<uint64_t>(kind) << 30) | index;
}
inline uint32_t KeyHigh(uint64_t k) { return static_cast<uint32_t>(k >> 32); }
inline float KeyY(uint64_t k) { return FromOrderedBits(KeyHigh(k)); }
inline uint32_t KeyKind(uint64_t k) { return static_cast<uint32_t>(k >> 30) & 3u; }
inline int KeyIndex(uint64_t k) { return static_cast<int>(static_cast<uint32_t>(k) & 0x3fffffffu); }

// Stable sort by y (the high halves). tmp holds n keys.
void SortKeys(uint64_t* a, uint64_t* tmp, int n) {
    if (n < 48) {
        for (int i = 1; i < n; ++i) {
            uint64_t k = a[i];
            int j = i - 1;
            while (j >= 0 && KeyHigh(a[j]) > KeyHigh(k)) {
                a[j + 1] = a[j];
                --j;
            }
            a[j + 1] = k;
        }
        return;
    }
    uint32_t hist[4][256];
    std::memset(hist, 0, sizeof(hist));
    for (int i = 0; i < n; ++i) {
        uint32_t h = KeyHigh(a[i]);
        ++hist[0][h & 255];
        ++hist[1][(h >> 8) & 255];
        ++hist[2][(h >> 16) & 255];
        ++hist[3][h >> 24];
    }
    uint64_t* src = a;
    uint64_t* dst = tmp;
    for (int p = 0; p < 4; ++p) {
        const int shift = 8 * p;
        uint32_t* hp = hist[p];
        if (hp[(KeyHigh(src[0]) >> shift) & 255] == static_cast<uint32_t>(n)) continue;  // one bucket
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            uint32_t c = hp[b];
            hp[b] = sum;
            sum += c;
        }
        for (int i = 0; i < n; ++i) dst[hp[(KeyHigh(src[i]) >> shift) & 255]++] = src[i];
        std::swap(src, dst);
    }
    if (src != a) std::memcpy(a, src, sizeof(uint64_t) * n);
}

// Crossing of edges m and n (m the lower index), as a y on edge n; false when there is none.
inline bool CrossingY(const Edge& m, const Edge& n, float& y) {
    float d = m.Dy * n.Dx - m.Dx * n.Dy;
    if (d == 0.0f) return false;
    float t = (m.Dx * (n.Y0 - m.Y0) - m.Dy * (n.X0 - m.X0)) / d;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    // Rounding may put the crossing just past n's lower end; keep it on the edge.
    y = std::min(n.Dy * t + n.Y0, n.Y1) + 0.0f;
    return true;
}

// Edges meeting at an endpoint cross nowhere else (collinear ones have no crossing), and the
// endpoint's y is an event already. Neighbours in index order need not share one: a horizontal
// edge between them was dropped, or they belong to different figures.
inline bool ShareEndpoint(const Edge& a, const Edge& b) {
    return (a.X0 == b.X0 && a.Y0 == b.Y0) || (a.X0 == b.X1 && a.Y0 == b.Y1) || (a.X1 == b.X0 && a.Y1 == b.Y0) ||
           (a.X1 == b.X1 && a.Y1 == b.Y1);
}

inline float MinX(const Edge& e) { return std::min(e.X0, e.X1); }
inline float MaxX(const Edge& e) { return std::max(e.X0, e.X1); }

// ---- Coverage row ----

struct Row {
    float* Cells;  // cell 1 + c - Base holds column c; cells 0 and W + 1 are spare
    int Base;      // floor(minX)
    int W;         // columns reported
    int Lo, Hi;    // cells written in the current row (Lo > Hi: none)
    // One bit per cell that received an edge's own area in the current row. Two neighbouring
    // cells without one received exactly the same interior additions (an interior stretch
    // always ends at a cell of the edge that bounds it), so they hold the same value.
    uint64_t* EdgeBits;
    PixelCallback Pixel;
    RunCallback Run;
    // Where set, a row's runs of nonzero coverage are kept in Runs and handed over at its end
    // instead of the pixel and run calls.
    CoverageRowCallback RowOut;
    CoverageRun* Runs;
    int NRuns;
    void* User;
    int ShiftX, ShiftY;  // the whole pixels taken off every point, put back on every report
};

inline int CoverageOf(float v) {
    float f = v * 65536.0f;
    if (!(f > 0.0f)) return 0;  // also NaN
    if (f >= 65535.0f) return 65535;
    return static_cast<int>(f);
}

inline void Report(Row& r, int x, int n, int y, float v) {
    int c = CoverageOf(v);
    x += r.ShiftX;
    y += r.ShiftY;
    if (r.RowOut) {
        if (c != 0) r.Runs[r.NRuns++] = CoverageRun{x, x + n, c};
    } else if (n == 1) {
        if (r.Pixel) r.Pixel(r.User, x, y, c);
    } else {
        if (r.Run) r.Run(r.User, x, x + n, y, c);
    }
}

inline void MarkCells(uint64_t* bits, int lo, int hi) {
    const int wl = lo >> 6, wh = hi >> 6;
    const uint64_t ml = ~0ull << (lo & 63), mh = ~0ull >> (63 - (hi & 63));
    if (wl == wh) {
        bits[wl] |= ml & mh;
        return;
    }
    bits[wl] |= ml;
    for (int w = wl + 1; w < wh; ++w) bits[w] = ~0ull;
    bits[wh] |= mh;
}

// First marked cell at or after i, or end when there is none before end.
inline int NextMarked(const uint64_t* bits, int i, int end) {
    int w = i >> 6;
    const int last = (end - 1) >> 6;
    if (w > last) return end;
    uint64_t word = bits[w] & (~0ull << (i & 63));
    while (!word) {
        if (++w > last) return end;
        word = bits[w];
    }
    return std::min(end, (w << 6) + __builtin_ctzll(word));
}

// Reports the row's W cells as maximal runs of equal value and clears the written cells.
// Only cells with an edge's area need a look of their own; any other cell equals its left
// neighbour when that one has none either.
void EmitRow(Row& r, int y) {
    const int end = r.W + 1;  // cells 1 .. W
    const int rawLo = r.Lo, rawHi = r.Hi;
    r.Lo = 0x7fffffff;
    r.Hi = -1;
    const float* c = r.Cells;
    const uint64_t* bits = r.EdgeBits;
    int s = 1, i = 2;
    float v = c[1];
    while (i < end) {
        if (!((bits[i >> 6] >> (i & 63)) & 1)) {
            if (!(c[i] == v)) {
                Report(r, r.Base + s - 1, i - s, y, v);
                s = i;
                v = c[i];
            }
            i = NextMarked(bits, i + 1, end);
            continue;
        }
        if (!(c[i] == v)) {
            Report(r, r.Base + s - 1, i - s, y, v);
            s = i;
            v = c[i];
        }
        ++i;
    }
    Report(r, r.Base + s - 1, end - s, y, v);
    if (r.NRuns) {
        r.RowOut(r.User, y + r.ShiftY, r.Runs, r.NRuns);
        r.NRuns = 0;
    }
    if (rawLo <= rawHi) {
        std::memset(r.Cells + rawLo, 0, sizeof(float) * (rawHi - rawLo + 1));
        std::memset(r.EdgeBits + (rawLo >> 6), 0, sizeof(uint64_t) * ((rawHi >> 6) - (rawLo >> 6) + 1));
    }
}

template <bool Sub>
inline void Put(float& cell, float v) {
    if (Sub)
        cell -= v;
    else
        cell += v;
}

// Adds (Sub: subtracts) the area of each of E's columns inside [ya, yb] lying right of E, xa and
// xb being E's x at ya and yb. Returns max(ca, cb) as a cell index; columns are clamped to the row.
template <bool Sub>
inline int EdgeArea(const float k, float xa, float xb, int ca, int cb, float ya, float yb, float h, Row& r) {
    const int off = 1 - r.Base;
    float* cells = r.Cells;
    if (ca == cb) {
        const int i = ca + off;
        Put<Sub>(cells[i], h * (static_cast<float>(ca + 1) - (xa + xb) / 2.0f));
        if (i < r.Lo) r.Lo = i;
        if (i > r.Hi) r.Hi = i;
        r.EdgeBits[i >> 6] |= 1ull << (i & 63);
        return i;
    }
    int lo, hi;
    if (ca < cb) {
        const float t = static_cast<float>(ca + 1) - xa;
        Put<Sub>(cells[ca + off], t * t * k / 2.0f);
        int c = ca + 1;
#if defined(__SSE2__)
        if (cb - c >= 4) {
            const __m128 half = _mm_set1_ps(0.5f), vxa = _mm_set1_ps(xa), vk = _mm_set1_ps(k);
            const __m128 step = _mm_set1_ps(4.0f);
            __m128 cf = _mm_setr_ps(static_cast<float>(c), static_cast<float>(c + 1), static_cast<float>(c + 2),
                                    static_cast<float>(c + 3));
            for (; c + 4 <= cb; c += 4) {
                __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(cf, half), vxa), vk);
                float* p = cells + c + off;
                __m128 old = _mm_loadu_ps(p);
                _mm_storeu_ps(p, Sub ? _mm_sub_ps(old, a) : _mm_add_ps(old, a));
                cf = _mm_add_ps(cf, step);
            }
        }
#endif
        for (; c < cb; ++c) Put<Sub>(cells[c + off], (static_cast<float>(c) + 0.5f - xa) * k);
        Put<Sub>(cells[cb + off],
                 h - (xb - static_cast<float>(cb)) * (yb - ((static_cast<float>(cb) - xa) * k + ya)) / 2.0f);
        lo = ca + off;
        hi = cb + off;
    } else {
        Put<Sub>(cells[cb + off], (static_cast<float>(cb + 1) - xb) *
                                      (yb - ((static_cast<float>(cb + 1) - xa) * k + ya)) / 2.0f);
        int c = cb + 1;
#if defined(__SSE2__)
        if (ca - c >= 4) {
            const __m128 half = _mm_set1_ps(0.5f), vxa = _mm_set1_ps(xa), vk = _mm_set1_ps(k);
            const __m128 vh = _mm_set1_ps(h), step = _mm_set1_ps(4.0f);
            __m128 cf = _mm_setr_ps(static_cast<float>(c), static_cast<float>(c + 1), static_cast<float>(c + 2),
                                    static_cast<float>(c + 3));
            for (; c + 4 <= ca; c += 4) {
                __m128 a = _mm_sub_ps(vh, _mm_mul_ps(_mm_sub_ps(_mm_add_ps(cf, half), vxa), vk));
                float* p = cells + c + off;
                __m128 old = _mm_loadu_ps(p);
                _mm_storeu_ps(p, Sub ? _mm_sub_ps(old, a) : _mm_add_ps(old, a));
                cf = _mm_add_ps(cf, step);
            }
        }
#endif
        for (; c < ca; ++c) Put<Sub>(cells[c + off], h - (static_cast<float>(c) + 0.5f - xa) * k);
        Put<Sub>(cells[ca + off], h - (xa - static_cast<float>(ca)) * ((static_cast<float>(ca) - xa) * k) / 2.0f);
        lo = cb + off;
        hi = ca + off;
    }
    if (lo < r.Lo) r.Lo = lo;
    if (hi > r.Hi) r.Hi = hi;
    MarkCells(r.EdgeBits, lo, hi);
    return hi;
}

// The exact area between left edge l and right edge rt inside the strip [ya, yb]: L's column
// areas, then h for every column right of L up to R's last column, then R's areas taken off.
// The columns (lca, lcb, rca, rcb) are those of the x values, clamped to the row; R's last
// column is the larger of its two, as floor and the clamp keep the order.
inline void AccumulateSpan(float lk, float ldy, float lxa, float lxb, int lca, int lcb, float rk, float rdy, float rxa,
                           float rxb, int rca, int rcb, float ya, float yb, Row& r) {
    // Only edges so low that their slope could overflow add nothing (a cut at 0.001 of a pixel
    // would drop a sliver of the area of every long, nearly horizontal edge).
    if (ldy < MinEdgeHeight || rdy < MinEdgeHeight) return;
    const float h = yb - ya;
    const int maxL = EdgeArea<false>(lk, lxa, lxb, lca, lcb, ya, yb, h, r);
    const int cr = std::max(rca, rcb) + 1 - r.Base;
    if (cr > maxL) {
        float* c = r.Cells;
        int i = maxL + 1;
#if defined(__SSE2__)
        const __m128 vh = _mm_set1_ps(h);
        for (; i + 4 <= cr + 1; i += 4) _mm_storeu_ps(c + i, _mm_add_ps(_mm_loadu_ps(c + i), vh));
#endif
        for (; i <= cr; ++i) c[i] += h;
        if (cr > r.Hi) r.Hi = cr;
    }
    EdgeArea<true>(rk, rxa, rxb, rca, rcb, ya, yb, h, r);
}

// The active edges in active order, one array per field so that the per-event and per-strip
// loops over them run on contiguous data (and vectorise). Every array holds one slot per edge.
struct ActiveSet {
    float *Y0, *X0, *Dx, *Dy, *S, *K;
    float* X;   // x at the middle of the current event interval: the sort key with Edge
    float* XA;  // x at the top of the current strip
    float* XB;  // x at its bottom
    int *Index, *Winding;  // edge index, winding
    int *CA, *CB;          // columns of XA and XB, clamped to the row
    int* Free;  // slots of edges that ended, reused by edges that start

    // Slots for ne edges: one to park a slot in while sorting, and whole groups of four for the
    // vector loops, which also fill the slots past the last active one.
    static constexpr size_t Slots(size_t ne) { return (ne + 4 + 3) & ~static_cast<size_t>(3); }
    // Room for n slots in one float and one int block.
    static constexpr size_t FloatCount(size_t n) { return 9 * n; }
    static constexpr size_t IntCount(size_t n) { return 5 * n; }
    void Bind(float* f, int* i, size_t n) {
        Y0 = f, X0 = f + n, Dx = f + 2 * n, Dy = f + 3 * n, S = f + 4 * n, K = f + 5 * n;
        X = f + 6 * n, XA = f + 7 * n, XB = f + 8 * n;
        Index = i, Winding = i + n, Free = i + 2 * n, CA = i + 3 * n, CB = i + 4 * n;
    }
    void Move(int to, int from) {
        Y0[to] = Y0[from], X0[to] = X0[from], Dx[to] = Dx[from], Dy[to] = Dy[from], S[to] = S[from];
        K[to] = K[from], X[to] = X[from], XA[to] = XA[from], Index[to] = Index[from], Winding[to] = Winding[from];
        CA[to] = CA[from];
    }
    void Set(int a, const Edge& e, int index) {
        Y0[a] = e.Y0, X0[a] = e.X0, Dx[a] = e.Dx, Dy[a] = e.Dy, S[a] = e.S, K[a] = e.K;
        Index[a] = index, Winding[a] = e.Winding;
    }
    bool Less(int a, int b) const { return X[a] < X[b] || (X[a] == X[b] && Index[a] < Index[b]); }
};

// The sweep over sorted event keys. The active order is the order by (x at the interval's
// middle, edge index), a strict total order, so it does not depend on where edges that start
// are put first: they take the slots of edges that ended (at a vertex of a chain, the one that
// continues it), which mostly leaves the order sorted already.
void Sweep(const Edge* edges, const uint64_t* keys, int nkeys, float maxY, bool nonzero, Row& row,
           ActiveSet& s) {
    int nactive = 0;
    const int cmin = row.Base - 1, cmax = row.Base + row.W;
    row.Lo = 0x7fffffff;
    row.Hi = -1;
    int i = 0;
    while (i < nkeys) {
        // The row of events at this y: keys [i, j).
        const uint32_t high = KeyHigh(keys[i]);
        int j = i + 1;
        while (j < nkeys && KeyHigh(keys[j]) == high) ++j;
        if (j >= nkeys) break;
        const float y0 = KeyY(keys[i]);
        const float y1 = KeyY(keys[j]);
        const float ymid = (y0 + y1) / 2.0f;

        // Ends leave their slots free, starts fill them or join at the end.
        int nfree = 0;
        for (int q = i; q < j; ++q) {
            if (KeyKind(keys[q]) != KindEnd) continue;
            const int e = KeyIndex(keys[q]);
            for (int a = 0; a < nactive; ++a)
                if (s.Index[a] == e) {
                    s.Index[a] = -1;
                    s.Free[nfree++] = a;
                    break;
                }
        }
        int used = 0;
        for (int q = i; q < j; ++q) {
            if (KeyKind(keys[q]) != KindStart) continue;
            const int ei = KeyIndex(keys[q]);
            const Edge& e = edges[ei];
            const int a = used < nfree ? s.Free[used++] : nactive++;
            s.Set(a, e, ei);
            s.XA[a] = (y0 - e.Y0) * e.S + e.X0;
            s.CA[a] = std::min(std::max(FloorToInt(s.XA[a]), cmin), cmax);
        }
        if (used < nfree) {
            int w = 0;
            for (int a = 0; a < nactive; ++a) {
                if (s.Index[a] < 0) continue;
                if (w != a) s.Move(w, a);
                ++w;
            }
            nactive = w;
        }
        {
            const float *__restrict y0s = s.Y0, *__restrict x0s = s.X0, *__restrict dxs = s.Dx,
                                    *__restrict dys = s.Dy;
            float* __restrict xs = s.X;
#if defined(__SSE2__)
            const __m128 vm = _mm_set1_ps(ymid);
            for (int a = 0; a < nactive; a += 4)
                _mm_storeu_ps(xs + a, _mm_add_ps(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(vm, _mm_loadu_ps(y0s + a)),
                                                                       _mm_loadu_ps(dxs + a)),
                                                            _mm_loadu_ps(dys + a)),
                                                 _mm_loadu_ps(x0s + a)));
#else
            for (int a = 0; a < nactive; ++a) xs[a] = (ymid - y0s[a]) * dxs[a] / dys[a] + x0s[a];
#endif
        }
        for (int a = 1; a < nactive; ++a) {
            if (!s.Less(a, a - 1)) continue;
            // Insertion of slot a, parked in slot nactive.
            s.Move(nactive, a);
            int b = a - 1;
            while (b >= 0 && s.Less(nactive, b)) {
                s.Move(b + 1, b);
                --b;
            }
            s.Move(b + 1, nactive);
        }

        // Strips that never cross an integer y.
        const float *__restrict y0s = s.Y0, *__restrict x0s = s.X0, *__restrict ss = s.S, *ks = s.K, *dys = s.Dy;
        float y = y0;
        while (y < y1) {
            const float fy = FloorF(y);
            const float y2 = (FloorF(y1) - fy >= 1.0f) ? fy + 1.0f : y1;
            const float* xa = s.XA;
            float* __restrict xb = s.XB;
            const int* ca = s.CA;
            int* __restrict cb = s.CB;
#if defined(__SSE2__)
            // Clamping before the floor gives the clamped floor: both are monotone and the
            // limits are whole.
            const __m128 v2 = _mm_set1_ps(y2), vlo = _mm_set1_ps(static_cast<float>(cmin)),
                         vhi = _mm_set1_ps(static_cast<float>(cmax));
            for (int a = 0; a < nactive; a += 4) {
                const __m128 x =
                    _mm_add_ps(_mm_mul_ps(_mm_sub_ps(v2, _mm_loadu_ps(y0s + a)), _mm_loadu_ps(ss + a)),
                               _mm_loadu_ps(x0s + a));
                _mm_storeu_ps(xb + a, x);
                const __m128 c = _mm_min_ps(_mm_max_ps(x, vlo), vhi);
                const __m128i t = _mm_cvttps_epi32(c);
                const __m128i below = _mm_castps_si128(_mm_cmplt_ps(c, _mm_cvtepi32_ps(t)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + a), _mm_add_epi32(t, below));
            }
#else
            for (int a = 0; a < nactive; ++a) xb[a] = (y2 - y0s[a]) * ss[a] + x0s[a];
            for (int a = 0; a < nactive; ++a) cb[a] = std::min(std::max(FloorToInt(xb[a]), cmin), cmax);
#endif
            if (!nonzero) {
                for (int a = 0; a + 1 < nactive; a += 2)
                    AccumulateSpan(ks[a], dys[a], xa[a], xb[a], ca[a], cb[a], ks[a + 1], dys[a + 1], xa[a + 1],
                                   xb[a + 1], ca[a + 1], cb[a + 1], y, y2, row);
            } else {
                int sum = 0, open = -1;
                for (int a = 0; a < nactive; ++a) {
                    if (sum == 0) open = a;
                    sum += s.Winding[a];
                    if (sum == 0 && open >= 0) {
                        AccumulateSpan(ks[open], dys[open], xa[open], xb[open], ca[open], cb[open], ks[a], dys[a],
                                       xa[a], xb[a], ca[a], cb[a], y, y2, row);
                        open = -1;
                    }
                }
            }
            std::swap(s.XA, s.XB);
            std::swap(s.CA, s.CB);
            if (y2 == FloorF(y2)) EmitRow(row, static_cast<int>(fy));
            y = y2;
        }
        i = j;
    }
    EmitRow(row, FloorToInt(maxY));
}

// ---- Input preparation ----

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

// Edge and key tables written in place; Limit 0 means unlimited (room was made beforehand).
struct Tables {
    Edge* Edges;
    uint64_t* Keys;
    int NEdges = 0, NKeys = 0;
    int EdgeLimit = 0, KeyLimit = 0;
    bool Overflow = false;
    // Where set, each edge's contour and the segment of it (points k and k + 1) it comes from.
    int *Owner = nullptr, *Segment = nullptr;
    int CurOwner = 0, CurSegment = 0;

    bool AddPair(const Vec2& prev, const Vec2& cur) {
        const bool down = prev.Y < cur.Y;
        if (!down && !(cur.Y < prev.Y)) return false;  // horizontal edges are dropped
        if (EdgeLimit && (NEdges >= EdgeLimit || NKeys + 2 > KeyLimit)) {
            Overflow = true;
            return true;
        }
        const uint32_t i = static_cast<uint32_t>(NEdges);
        const Vec2& p0 = down ? prev : cur;
        const Vec2& p1 = down ? cur : prev;
        Keys[NKeys++] = MakeKey(p0.Y, KindStart, i);
        Keys[NKeys++] = MakeKey(p1.Y, KindEnd, i);
        if (Owner) Owner[i] = CurOwner, Segment[i] = CurSegment;
        Edges[NEdges++] = MakeEdge(p0, p1, down ? 1 : -1);
        return true;
    }
};

// Appends the edges and start/end keys of one figure; its points join the bounds only when it
// has an edge that is not horizontal (a flat figure covers nothing).
void AddFigure(const Vec2* pts, int n, Tables& t, Bounds& b) {
    Bounds fb;
    bool any = false;
    // +0.0f folds -0 into +0 so that equal y values give equal keys.
    const Vec2 first(pts[0].X + 0.0f, pts[0].Y + 0.0f);
    Vec2 prev = first;
    fb.MinX = fb.MaxX = first.X;
    fb.MinY = fb.MaxY = first.Y;
    for (int i = 1; i < n; ++i) {
        const Vec2 cur(pts[i].X + 0.0f, pts[i].Y + 0.0f);
        fb.MinX = std::min(fb.MinX, cur.X);
        fb.MaxX = std::max(fb.MaxX, cur.X);
        fb.MinY = std::min(fb.MinY, cur.Y);
        fb.MaxY = std::max(fb.MaxY, cur.Y);
        t.CurSegment = i - 1;
        any |= t.AddPair(prev, cur);
        prev = cur;
    }
    t.CurSegment = n - 1;
    if (prev != first) any |= t.AddPair(prev, first);
    if (any) {
        b.MinX = std::min(b.MinX, fb.MinX);
        b.MaxX = std::max(b.MaxX, fb.MaxX);
        b.MinY = std::min(b.MinY, fb.MinY);
        b.MaxY = std::max(b.MaxY, fb.MaxY);
    }
}

void PrepareRow(Row& row, const Bounds& b, PixelCallback pc, RunCallback rc, void* user, int shiftX, int shiftY) {
    row.Base = FloorToInt(b.MinX);
    row.W = FloorToInt(b.MaxX) - row.Base + 1;
    row.Pixel = pc;
    row.Run = rc;
    row.RowOut = nullptr;
    row.Runs = nullptr;
    row.NRuns = 0;
    row.User = user;
    row.ShiftX = shiftX;
    row.ShiftY = shiftY;
}

// The strips work relative to the figures' box: whole pixels taken off every point, and put
// back on every report, keep the float arithmetic as precise as near the origin wherever the
// figures lie (the 3D renderer draws around 10000, where a float has 1/1024 of a pixel).
struct Shift {
    int X = 0, Y = 0;
    // The floor of the lowest coordinates of the figures that cover anything.
    explicit Shift(const filler::FigureRef* figures, int count) {
        float x = INFINITY, y = INFINITY;
        for (int f = 0; f < count; ++f)
            if (figures[f].MinY < figures[f].MaxY) x = std::min(x, figures[f].MinX), y = std::min(y, figures[f].MinY);
        if (std::isfinite(x)) X = FloorToInt(x), Y = FloorToInt(y);
    }
    // The shifted points: exact where the difference is smaller than the point (figures away
    // from the origin, the case that needs it), elsewhere a float's precision at the box's size.
    void Apply(const Vec2* p, int n, Vec2* out) const {
        const float sx = static_cast<float>(X), sy = static_cast<float>(Y);
        for (int i = 0; i < n; ++i) out[i] = Vec2(p[i].X - sx, p[i].Y - sy);
    }
};

// Crossing events of the general filler. Edges are grouped in blocks of 64 by index; a pair is
// tested only when the boxes of both blocks overlap strictly, when the edges' own boxes touch
// and when they share no endpoint. Candidates (edges whose y ranges touch) are found by sweeping
// over the sorted start/end keys; the edges open at a y are kept in buckets of x, each in every
// bucket its x range meets, so that a start meets only the edges near it in x (many glyphs side
// by side), each pair in the first bucket both meet.
struct OpenEdge {
    float X1, X2;
    int E;
    int B1;  // its first bucket
};

// Tables of the general filler, kept from call to call so that small figures allocate nothing.
struct FillScratch {
    std::vector<int> Use;
    std::vector<Edge> Edges;
    std::vector<uint64_t> Keys, SortTmp, Crossings, Merged, Bits;
    std::vector<BBox2> Blocks;
    std::vector<uint8_t> BlockPair;
    std::vector<std::vector<OpenEdge>> Open;  // buckets of x
    std::vector<float> Cells, ActiveF;
    std::vector<int> ActiveI;
    std::vector<filler::FigureRef> Figures;
    std::vector<Vec2> Shifted;
    filler::CellScratch CellTables;
    std::vector<CoverageRun> Runs;  // of a row handed over whole
    // Crossing pairs of edges, the edges' contours and segments, and the figures without their
    // loops (FillWithoutLoops).
    std::vector<std::pair<int, int>> Pairs;
    std::vector<int> Owner, Segment;
    std::vector<std::vector<Vec2>> Resolved;
};

void AddCrossings(const Edge* edges, int ne, const uint64_t* keys, int nkeys, std::vector<uint64_t>& out,
                  FillScratch& sc, std::vector<std::pair<int, int>>* pairs) {
    const int nb = (ne + 63) / 64;
    // Block box: the union of the edges' boxes (P0.Y < P1.Y for every edge).
    std::vector<BBox2>& blocks = sc.Blocks;
    blocks.resize(nb);
    for (int k = 0; k < nb; ++k) {
        BBox2& bb = blocks[k];
        bb.X1 = bb.Y1 = INFINITY;
        bb.X2 = bb.Y2 = -INFINITY;
        for (int m = k * 64; m < std::min(ne, k * 64 + 64); ++m) {
            const Edge& e = edges[m];
            bb.X1 = std::min(bb.X1, MinX(e));
            bb.X2 = std::max(bb.X2, MaxX(e));
            bb.Y1 = std::min(bb.Y1, e.Y0);
            bb.Y2 = std::max(bb.Y2, e.Y1);
        }
    }
    std::vector<uint8_t>& blockPair = sc.BlockPair;
    blockPair.resize(static_cast<size_t>(nb) * nb);
    for (int k = 0; k < nb; ++k)
        for (int l = k; l < nb; ++l) {
            const BBox2 &a = blocks[k], &b = blocks[l];
            bool skip = a.X1 >= b.X2 || b.X1 >= a.X2 || a.Y1 >= b.Y2 || b.Y1 >= a.Y2;
            blockPair[static_cast<size_t>(k) * nb + l] = blockPair[static_cast<size_t>(l) * nb + k] = !skip;
        }

    // Buckets of at least 8 pixels, at most 256 of them; the index never falls as x grows.
    float lo = INFINITY, hi = -INFINITY;
    for (const BBox2& bb : blocks) lo = std::min(lo, bb.X1), hi = std::max(hi, bb.X2);
    const int nbk = hi > lo ? std::min(256, std::max(1, static_cast<int>((hi - lo) / 8.0f))) : 1;
    const float scale = hi > lo ? static_cast<float>(nbk) / (hi - lo) : 0.0f;
    auto bucket = [&](float x) { return std::min(nbk - 1, std::max(0, static_cast<int>((x - lo) * scale))); };
    std::vector<std::vector<OpenEdge>>& open = sc.Open;
    if (open.size() < static_cast<size_t>(nbk)) open.resize(static_cast<size_t>(nbk));
    for (int k = 0; k < nbk; ++k) open[k].clear();
    int q = 0;
    while (q < nkeys) {
        const uint32_t high = KeyHigh(keys[q]);
        int r = q + 1;
        while (r < nkeys && KeyHigh(keys[r]) == high) ++r;
        // Starts test against everything open, including edges that end at this y.
        for (int s = q; s < r; ++s) {
            if (KeyKind(keys[s]) != KindStart) continue;
            const int n = KeyIndex(keys[s]);
            const Edge& en = edges[n];
            const float nx1 = MinX(en), nx2 = MaxX(en);
            const int b1 = bucket(nx1), b2 = bucket(nx2);
            for (int b = b1; b <= b2; ++b)
                for (const OpenEdge& o : open[b]) {
                    if (std::max(o.B1, b1) != b || o.X1 > nx2 || nx1 > o.X2) continue;
                    const int a = std::min(o.E, n), c = std::max(o.E, n);
                    if (!blockPair[static_cast<size_t>(a >> 6) * nb + (c >> 6)]) continue;
                    const Edge &em = edges[a], &ec = edges[c];
                    if (ShareEndpoint(em, ec)) continue;
                    float y;
                    if (CrossingY(em, ec, y)) {
                        out.push_back(MakeKey(y, KindCross, 0));
                        if (pairs) pairs->emplace_back(a, c);
                    }
                }
            for (int b = b1; b <= b2; ++b) open[b].push_back(OpenEdge{nx1, nx2, n, b1});
        }
        for (int s = q; s < r; ++s) {
            if (KeyKind(keys[s]) != KindEnd) continue;
            const int e = KeyIndex(keys[s]);
            const int b1 = bucket(MinX(edges[e])), b2 = bucket(MaxX(edges[e]));
            for (int b = b1; b <= b2; ++b) {
                std::vector<OpenEdge>& in = open[b];
                for (size_t u = 0; u < in.size(); ++u)
                    if (in[u].E == e) {
                        in[u] = in.back();
                        in.pop_back();
                        break;
                    }
            }
        }
        q = r;
    }
}

}  // namespace

namespace {

FillScratch SharedScratch;
std::atomic_flag SharedScratchBusy = ATOMIC_FLAG_INIT;

// Holds the shared tables through one fill. A callback that throws leaves a row half walked,
// its cells not cleared for the next fill to start from: the tables are then dropped, to be
// made anew.
struct SharedScratchHold {
    const int Exceptions = std::uncaught_exceptions();
    ~SharedScratchHold() {
        if (std::uncaught_exceptions() > Exceptions) SharedScratch = FillScratch();
        SharedScratchBusy.clear(std::memory_order_release);
    }
};

// ---- Figures without their loops ----
//
// A wide pen's stroke crosses itself where its inner side folds over a tight turn: a loop that
// runs the same way as the pieces, in the band, so that inside it the winding number is 2. Cut
// out (the path going straight through the crossing instead), it leaves the same area covered
// once, which the cells fill. Each loop is cut only where that is sure: its two edges cross
// nowhere else, no other edge meets it or lies inside it, and beside it the winding without it
// is that of the pieces.

double Cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (double(a.X) - o.X) * (double(b.Y) - o.Y) - (double(a.Y) - o.Y) * (double(b.X) - o.X);
}

double SignedArea(const Vec2* p, int n) {
    double a = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vec2 &u = p[i], &v = p[(i + 1) % n];
        a += double(u.X) * v.Y - double(v.X) * u.Y;
    }
    return a / 2.0;
}

// Winding number of the figure about q (q on no edge).
int WindingAt(const std::vector<Vec2>& f, double qx, double qy) {
    int w = 0;
    const int n = static_cast<int>(f.size());
    for (int i = 0; i < n; ++i) {
        const Vec2 &a = f[i], &b = f[(i + 1) % n];
        const double c = (double(b.X) - a.X) * (qy - a.Y) - (qx - a.X) * (double(b.Y) - a.Y);
        if (a.Y <= qy) {
            if (b.Y > qy && c > 0.0) ++w;
        } else if (b.Y <= qy && c < 0.0) {
            --w;
        }
    }
    return w;
}

// The same of all the figures.
int WindingAt(const std::vector<std::vector<Vec2>>& figures, double qx, double qy) {
    int w = 0;
    for (const std::vector<Vec2>& f : figures) w += WindingAt(f, qx, qy);
    return w;
}

// Whether q lies inside or on the triangle abc.
bool InTriangle(const Vec2& q, const Vec2& a, const Vec2& b, const Vec2& c) {
    const double d1 = Cross(a, b, q), d2 = Cross(b, c, q), d3 = Cross(c, a, q);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// The loop, its points in order: whether cutting it out of figures (already without it) keeps
// the covered area.
bool LoopCutsClean(const std::vector<Vec2>& loop, const std::vector<std::vector<Vec2>>& figures, double sign) {
    const int m = static_cast<int>(loop.size());
    if (m < 3) return false;
    const double area = SignedArea(loop.data(), m);
    if (!(area * sign > 1e-9)) return false;
    float x0 = loop[0].X, y0 = loop[0].Y, x1 = x0, y1 = y0;
    for (const Vec2& p : loop) x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
    const float reach = 1e-3f;
    x0 -= reach, y0 -= reach, x1 += reach, y1 += reach;
    const Vec2& cut = loop[0];  // the crossing: the figure passes through it too
    const double touch2 = 1e-8;
    // No edge of the figures meets the loop's, but the two through the crossing there.
    for (const std::vector<Vec2>& f : figures) {
        const int n = static_cast<int>(f.size());
        for (int i = 0; i < n; ++i) {
            const Vec2 &a = f[i], &b = f[(i + 1) % n];
            if (std::max(a.X, b.X) < x0 || std::min(a.X, b.X) > x1 || std::max(a.Y, b.Y) < y0 ||
                std::min(a.Y, b.Y) > y1)
                continue;
            // A point of the figures inside the loop: something nested in it.
            if (a.X >= x0 && a.X <= x1 && a.Y >= y0 && a.Y <= y1 && !(a == cut)) {
                if (WindingAt(loop, a.X, a.Y) != 0) return false;
            }
            const bool atCut = a == cut || b == cut;
            for (int k = 0; k < m; ++k) {
                const Vec2 &c = loop[k], &d = loop[(k + 1) % m];
                if (atCut && (c == cut || d == cut)) continue;
                if (SegmentGap2(a, b, c, d) <= touch2) return false;
            }
        }
    }
    // The loop is simple: its edges meet only their neighbours.
    for (int i = 0; i < m; ++i)
        for (int k = i + 2; k < m; ++k) {
            if (i == 0 && k == m - 1) continue;
            if (SegmentGap2(loop[i], loop[(i + 1) % m], loop[k], loop[(k + 1) % m]) <= touch2) return false;
        }
    // A point inside it: the centroid of the ear at its leftmost point, when no other point lies
    // in that ear.
    int e = 0;
    for (int k = 1; k < m; ++k)
        if (loop[k].X < loop[e].X || (loop[k].X == loop[e].X && loop[k].Y < loop[e].Y)) e = k;
    const Vec2 &pa = loop[(e + m - 1) % m], &pb = loop[e], &pc = loop[(e + 1) % m];
    if (!(Cross(pa, pb, pc) * sign > 1e-9)) return false;
    for (int k = 0; k < m; ++k)
        if (k != e && k != (e + 1) % m && k != (e + m - 1) % m && InTriangle(loop[k], pa, pb, pc)) return false;
    const double qx = (double(pa.X) + pb.X + pc.X) / 3.0, qy = (double(pa.Y) + pb.Y + pc.Y) / 3.0;
    // Beside the loop the figures without it wind as the pieces do: 2 there with it.
    return WindingAt(figures, qx, qy) == (sign > 0 ? 1 : -1);
}

// The figures with their loops cut out, filled by cells; false, having reported nothing, where a
// loop is not sure to cut clean or the cells do not take the figures then.
bool FillWithoutLoops(FillScratch& sc, const DynArray<Contour>& contours, const std::vector<int>& owner,
                      const std::vector<int>& segment, const std::vector<std::pair<int, int>>& pairs,
                      CoverageRowCallback rowCallback, void* user) {
    struct Cut {
        int Contour, Start, End;  // points Start + 1 .. End (cyclically) replaced by P
        Vec2 P;
    };
    // Candidate pairs of segments (contour, segment): those whose crossing the sweep takes as an
    // event (the lines' crossing within one of them), and the horizontal segments, which it leaves
    // out, against every segment their box meets.
    struct Candidate {
        int Ca, Sa, Cb, Sb;
    };
    std::vector<Cut> cuts;
    // Takes a candidate: false where the figures are not to be cut.
    auto take = [&](const Candidate& cand) -> bool {
        // Those that cross at neither's end are cut; those that do not cross at all are left as
        // they are.
        const int ca = cand.Ca, cb = cand.Cb;
        const DynArray<Vec2>& pa = contours.Data[ca].Points;
        const DynArray<Vec2>& pb = contours.Data[cb].Points;
        const int sa0 = cand.Sa, sb0 = cand.Sb;
        const Vec2 &p0 = pa[sa0], &p1 = pa[(sa0 + 1) % pa.Count], &q0 = pb[sb0], &q1 = pb[(sb0 + 1) % pb.Count];
        const double rx = double(p1.X) - p0.X, ry = double(p1.Y) - p0.Y;
        const double sx = double(q1.X) - q0.X, sy = double(q1.Y) - q0.Y;
        const double den = rx * sy - ry * sx;
        if (den == 0.0) return false;
        const double wx = double(q0.X) - p0.X, wy = double(q0.Y) - p0.Y;
        const double t = (wx * sy - wy * sx) / den, u = (wx * ry - wy * rx) / den;
        const double margin = 1e-6;
        if (t < -margin || t > 1.0 + margin || u < -margin || u > 1.0 + margin) return true;
        if (!(t > margin && t < 1.0 - margin && u > margin && u < 1.0 - margin)) return false;
        if (ca != cb) return false;
        const int c = ca, n = pa.Count;
        const int sa = std::min(sa0, sb0), sb = std::max(sa0, sb0);
        const Vec2 p(static_cast<float>(p0.X + t * rx), static_cast<float>(p0.Y + t * ry));
        // The shorter way round is the loop.
        if (2 * (sb - sa) <= n)
            cuts.push_back(Cut{c, sa, sb, p});
        else
            cuts.push_back(Cut{c, sb, sa + n, p});
        return true;
    };
    // The points of contour c the cuts take out (removed) and the cut that follows each point
    // (cutAt); false where two cuts share a point or a cut starts or ends at one another takes.
    std::vector<int> removed, cutAt;
    auto mark = [&](int c) {
        const int n = contours.Data[c].Points.Count;
        removed.assign(static_cast<size_t>(std::max(n, 0)), 0);
        cutAt.assign(static_cast<size_t>(std::max(n, 0)), -1);
        for (size_t k = 0; k < cuts.size(); ++k) {
            const Cut& cut = cuts[k];
            if (cut.Contour != c) continue;
            for (int i = cut.Start + 1; i <= cut.End; ++i)
                if (removed[i % n]++) return false;
            if (cutAt[cut.Start % n] >= 0) return false;
            cutAt[cut.Start % n] = static_cast<int>(k);
        }
        for (const Cut& cut : cuts)
            if (cut.Contour == c && (removed[cut.Start % n] || removed[(cut.End + 1) % n])) return false;
        return true;
    };
    // Loops that share points are not cut: told before the horizontal segments are looked at.
    auto apart = [&]() {
        for (int c = 0; c < contours.Count; ++c)
            if (!mark(c)) return false;
        return true;
    };
    for (const std::pair<int, int>& pr : pairs)
        if (!take(Candidate{owner[pr.first], segment[pr.first], owner[pr.second], segment[pr.second]})) return false;
    if (!apart()) return false;
    // Each horizontal segment is met with every segment: past a bound on that work the strips,
    // which cost more than it for such figures anyway, are as good.
    size_t points = 0, flat = 0;
    for (int c = 0; c < contours.Count; ++c) {
        const DynArray<Vec2>& pts = contours.Data[c].Points;
        if (pts.Count <= 2) continue;
        points += static_cast<size_t>(pts.Count);
        for (int s = 0; s < pts.Count; ++s) flat += pts[s].Y == pts[(s + 1) % pts.Count].Y;
    }
    if (flat * points > (size_t(1) << 16)) return false;
    for (int c = 0; c < contours.Count; ++c) {
        const DynArray<Vec2>& pts = contours.Data[c].Points;
        const int n = pts.Count;
        if (n <= 2) continue;
        for (int s = 0; s < n; ++s) {
            const Vec2 &a = pts[s], &b = pts[(s + 1) % n];
            if (a.Y != b.Y) continue;
            const float x0 = std::min(a.X, b.X), x1 = std::max(a.X, b.X);
            for (int d = 0; d < contours.Count; ++d) {
                const DynArray<Vec2>& q = contours.Data[d].Points;
                const int m = q.Count;
                if (m <= 2) continue;
                for (int k = 0; k < m; ++k) {
                    if (d == c && (k == s || k == (s + 1) % n || s == (k + 1) % m)) continue;
                    const Vec2 &e = q[k], &f = q[(k + 1) % m];
                    if (std::max(e.X, f.X) < x0 || std::min(e.X, f.X) > x1 || std::max(e.Y, f.Y) < a.Y ||
                        std::min(e.Y, f.Y) > a.Y)
                        continue;
                    // A pair of horizontal segments is met once.
                    if (e.Y == f.Y && (d < c || (d == c && k < s))) continue;
                    if (!take(Candidate{c, s, d, k})) return false;
                }
            }
        }
    }
    if (cuts.empty()) return false;
    // The figures without the loops.
    std::vector<std::vector<Vec2>>& out = sc.Resolved;
    out.resize(static_cast<size_t>(contours.Count));
    double total = 0.0;
    for (int c = 0; c < contours.Count; ++c) {
        const DynArray<Vec2>& pts = contours.Data[c].Points;
        const int n = pts.Count;
        out[c].clear();
        if (n <= 2) continue;
        total += SignedArea(pts.Data, n);
        if (!mark(c)) return false;
        for (int i = 0; i < n; ++i) {
            if (removed[i]) continue;
            out[c].push_back(pts[i]);
            if (cutAt[i] >= 0) out[c].push_back(cuts[cutAt[i]].P);
        }
        if (out[c].size() < 3) return false;
    }
    if (total == 0.0) return false;
    const double sign = total > 0.0 ? 1.0 : -1.0;
    std::vector<Vec2> loop;
    for (const Cut& cut : cuts) {
        const DynArray<Vec2>& pts = contours.Data[cut.Contour].Points;
        loop.clear();
        loop.push_back(cut.P);
        for (int i = cut.Start + 1; i <= cut.End; ++i) loop.push_back(pts[i % pts.Count]);
        if (!LoopCutsClean(loop, out, sign)) return false;
    }
    std::vector<filler::FigureRef>& figures = sc.Figures;
    figures.clear();
    for (const std::vector<Vec2>& f : out) {
        filler::FigureRef ref;
        bool inside;
        if (f.size() <= 2) continue;
        if (!filler::ScanFigure(f.data(), static_cast<int>(f.size()), &ref, &inside) || !inside) return false;
        figures.push_back(ref);
    }
    return filler::FillByCellsRows(figures.data(), static_cast<int>(figures.size()), rowCallback, user, sc.CellTables,
                                   sc.Runs);
}

// With rowCallback set, the rows are handed over whole instead of the pixel and run calls. With
// withoutLoops (and the nonzero rule), figures the cells decline for a stroke's loops are filled
// by cells without them where that is sure to cover the same area.
void FillWith(FillScratch& sc, const DynArray<Contour>& contours, PixelCallback pixelCallback,
              RunCallback runCallback, CoverageRowCallback rowCallback, void* user, bool nonzero,
              bool withoutLoops = false) {
    // Figures reaching past the coordinate limit are clipped first; the tables are then sized
    // for every point that remains.
    std::vector<std::vector<Vec2>> clipped;
    std::vector<int>& use = sc.Use;  // per contour: -1 skipped, 0 as given, else 1 + index into clipped
    use.clear();
    std::vector<filler::FigureRef>& figures = sc.Figures;
    figures.clear();
    size_t total = 0;
    for (int c = 0; c < contours.Count; ++c) {
        const DynArray<Vec2>& pts = contours.Data[c].Points;
        int how = -1;
        filler::FigureRef f;
        bool inside;
        if (pts.Count > 2 && filler::ScanFigure(pts.Data, pts.Count, &f, &inside)) {
            if (inside) {
                how = 0;
                total += pts.Count;
                figures.push_back(f);
            } else {
                clipped.emplace_back();
                ClipToLimit(pts.Data, pts.Count, clipped.back());
                if (clipped.back().size() > 2) {
                    how = static_cast<int>(clipped.size());
                    total += clipped.back().size();
                } else {
                    clipped.pop_back();
                }
            }
        }
        use.push_back(how);
    }
    if (total == 0) return;
    // Clipped figures are scanned once they are all made (clipped may have grown meanwhile).
    for (int c = 0; !clipped.empty() && c < contours.Count; ++c)
        if (use[c] > 0) {
            const std::vector<Vec2>& v = clipped[use[c] - 1];
            filler::FigureRef f;
            bool inside;
            filler::ScanFigure(v.data(), static_cast<int>(v.size()), &f, &inside);
            figures.push_back(f);
        }
    // Cells where they are exact, the strips for the rest.
    if (rowCallback ? filler::FillByCellsRows(figures.data(), static_cast<int>(figures.size()), rowCallback, user,
                                              sc.CellTables, sc.Runs)
                    : filler::FillByCells(figures.data(), static_cast<int>(figures.size()), pixelCallback,
                                          runCallback, user, sc.CellTables))
        return;
    if (sc.Edges.size() < total) sc.Edges.resize(total);
    if (sc.Keys.size() < 2 * total) sc.Keys.resize(2 * total);
    if (sc.Shifted.size() < total) sc.Shifted.resize(total);
    const Shift shift(figures.data(), static_cast<int>(figures.size()));
    Tables t;
    t.Edges = sc.Edges.data();
    t.Keys = sc.Keys.data();
    Bounds b;
    const bool loops = withoutLoops && rowCallback && nonzero && clipped.empty();
    if (loops) {
        if (sc.Owner.size() < total) sc.Owner.resize(total), sc.Segment.resize(total);
        t.Owner = sc.Owner.data();
        t.Segment = sc.Segment.data();
    }
    Vec2* shifted = sc.Shifted.data();
    for (int c = 0; c < contours.Count; ++c) {
        const Vec2* p = nullptr;
        int n = 0;
        if (use[c] == 0) p = contours.Data[c].Points.Data, n = contours.Data[c].Points.Count;
        if (use[c] > 0) p = clipped[use[c] - 1].data(), n = static_cast<int>(clipped[use[c] - 1].size());
        if (!p) continue;
        shift.Apply(p, n, shifted);
        t.CurOwner = c;
        AddFigure(shifted, n, t, b);
        shifted += n;
    }
    if (t.NKeys == 0) return;
    if (sc.SortTmp.size() < static_cast<size_t>(t.NKeys)) sc.SortTmp.resize(t.NKeys);
    SortKeys(t.Keys, sc.SortTmp.data(), t.NKeys);
    std::vector<uint64_t>& crossings = sc.Crossings;
    crossings.clear();
    sc.Pairs.clear();
    AddCrossings(t.Edges, t.NEdges, t.Keys, t.NKeys, crossings, sc, loops ? &sc.Pairs : nullptr);
    if (loops && !sc.Pairs.empty() && sc.Pairs.size() == crossings.size() &&
        FillWithoutLoops(sc, contours, sc.Owner, sc.Segment, sc.Pairs, rowCallback, user))
        return;
    const uint64_t* keys = t.Keys;
    int nkeys = t.NKeys;
    std::vector<uint64_t>& merged = sc.Merged;
    if (!crossings.empty()) {
        std::sort(crossings.begin(), crossings.end());
        merged.resize(static_cast<size_t>(nkeys) + crossings.size());
        std::merge(keys, keys + nkeys, crossings.begin(), crossings.end(), merged.begin(),
                   [](uint64_t a, uint64_t c) { return KeyHigh(a) < KeyHigh(c); });
        keys = merged.data();
        nkeys = static_cast<int>(merged.size());
    }
    Row row;
    PrepareRow(row, b, pixelCallback, runCallback, user, shift.X, shift.Y);
    if (rowCallback) {
        // Runs tile the row: at most one per column.
        if (sc.Runs.size() < static_cast<size_t>(row.W)) sc.Runs.resize(static_cast<size_t>(row.W));
        row.RowOut = rowCallback;
        row.Runs = sc.Runs.data();
    }
    std::vector<float>& cells = sc.Cells;
    std::vector<uint64_t>& bits = sc.Bits;
    cells.assign(static_cast<size_t>(row.W) + 2, 0.0f);
    bits.assign((static_cast<size_t>(row.W) + 2 + 63) / 64, 0);
    row.Cells = cells.data();
    row.EdgeBits = bits.data();
    const size_t ne = ActiveSet::Slots(static_cast<size_t>(t.NEdges));
    if (sc.ActiveF.size() < ActiveSet::FloatCount(ne)) sc.ActiveF.resize(ActiveSet::FloatCount(ne));
    if (sc.ActiveI.size() < ActiveSet::IntCount(ne)) sc.ActiveI.resize(ActiveSet::IntCount(ne));
    ActiveSet s;
    s.Bind(sc.ActiveF.data(), sc.ActiveI.data(), ne);
    Sweep(t.Edges, keys, nkeys, b.MaxY, nonzero, row, s);
}

bool FillRowsWith(FillScratch& sc, const DynArray<Contour>& contours, CoverageRowCallback rowCallback, void* user) {
    std::vector<filler::FigureRef>& figures = sc.Figures;
    figures.clear();
    for (int c = 0; c < contours.Count; ++c) {
        const DynArray<Vec2>& pts = contours.Data[c].Points;
        filler::FigureRef f;
        bool inside;
        if (pts.Count <= 2 || !filler::ScanFigure(pts.Data, pts.Count, &f, &inside)) continue;
        // A figure to clip first goes the general way.
        if (!inside) return false;
        figures.push_back(f);
    }
    if (figures.empty()) return true;
    return filler::FillByCellsRows(figures.data(), static_cast<int>(figures.size()), rowCallback, user,
                                   sc.CellTables, sc.Runs);
}

// fill(scratch) with the shared tables, or, while another thread or a callback filling again holds
// them, with tables of its own.
template <typename Fill>
auto WithScratch(Fill&& fill) {
    if (!SharedScratchBusy.test_and_set(std::memory_order_acquire)) {
        SharedScratchHold hold;
        return fill(SharedScratch);
    }
    FillScratch own;
    return fill(own);
}

}  // namespace

bool FillPolygonRows(const DynArray<Contour>& contours, CoverageRowCallback rowCallback, void* user) {
    return WithScratch([&](FillScratch& sc) { return FillRowsWith(sc, contours, rowCallback, user); });
}

void FillPolygon(const DynArray<Contour>& contours, PixelCallback pixelCallback, RunCallback runCallback,
                 void* user, int fullCoverage, bool nonzero) {
    (void)fullCoverage;
    WithScratch([&](FillScratch& sc) { FillWith(sc, contours, pixelCallback, runCallback, nullptr, user, nonzero); });
}

void FillPolygonByRows(const DynArray<Contour>& contours, CoverageRowCallback rowCallback, void* user, bool nonzero) {
    WithScratch([&](FillScratch& sc) { FillWith(sc, contours, nullptr, nullptr, rowCallback, user, nonzero); });
}

void FillStrokeByRows(const DynArray<Contour>& contours, CoverageRowCallback rowCallback, void* user) {
    WithScratch([&](FillScratch& sc) { FillWith(sc, contours, nullptr, nullptr, rowCallback, user, true, true); });
}

namespace {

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
    filler::FigureRef figure;
    bool inside;
    if (!filler::ScanFigure(points.Data, n, &figure, &inside)) return;
    if (!inside) return FillGeneral(points, pixelCallback, runCallback, user, fullCoverage, nonzero);
    if (filler::FillByCellsFixed(figure, pixelCallback, runCallback, user)) return;
    // The strips, relative to the figure's box (see Shift), on points copied to the stack.
    enum { MaxShifted = 64 };
    if (n > MaxShifted) return FillGeneral(points, pixelCallback, runCallback, user, fullCoverage, nonzero);
    Vec2 shifted[MaxShifted];
    const Shift shift(&figure, 1);
    shift.Apply(points.Data, n, shifted);
    // Fixed tables of at most Limit edges and events; a figure that needs more goes through the
    // general tables instead.
    enum { Limit = FixedList<PolyEdge>::Limit };
    Edge edgeStore[Limit];
    uint64_t keyStore[Limit], sortTmp[Limit];
    Tables t;
    t.Edges = edgeStore;
    t.Keys = keyStore;
    t.EdgeLimit = Limit;
    t.KeyLimit = Limit;
    Bounds b;
    AddFigure(shifted, n, t, b);
    if (t.Overflow) return FillGeneral(points, pixelCallback, runCallback, user, fullCoverage, nonzero);
    if (t.NKeys == 0) return;
    // Every pair whose boxes touch and that shares no endpoint.
    const int ne = t.NEdges;
    for (int i = 0; i < ne; ++i)
        for (int j = i + 1; j < ne; ++j) {
            const Edge &m = edgeStore[i], &e = edgeStore[j];
            if (MinX(m) > MaxX(e) || MinX(e) > MaxX(m) || m.Y0 > e.Y1 || e.Y0 > m.Y1 || ShareEndpoint(m, e)) continue;
            float y;
            if (CrossingY(m, e, y)) {
                if (t.NKeys >= Limit) return FillGeneral(points, pixelCallback, runCallback, user, fullCoverage, nonzero);
                keyStore[t.NKeys++] = MakeKey(y, KindCross, 0);
            }
        }
    SortKeys(keyStore, sortTmp, t.NKeys);
    Row row;
    PrepareRow(row, b, pixelCallback, runCallback, user, shift.X, shift.Y);
    InlineFloatRow cells(row.W + 2);
    std::memset(cells.Cells, 0, sizeof(float) * (static_cast<size_t>(row.W) + 2));
    row.Cells = cells.Cells;
    // Edge marks: inline for rows the inline cells hold, else on the heap.
    uint64_t inlineBits[(InlineFloatRow::InlineCells + 63) / 64];
    std::vector<uint64_t> heapBits;
    const size_t words = (static_cast<size_t>(row.W) + 2 + 63) / 64;
    if (words <= sizeof(inlineBits) / sizeof(inlineBits[0])) {
        std::memset(inlineBits, 0, sizeof(uint64_t) * words);
        row.EdgeBits = inlineBits;
    } else {
        heapBits.assign(words, 0);
        row.EdgeBits = heapBits.data();
    }
    float af[ActiveSet::FloatCount(ActiveSet::Slots(Limit))];
    int ai[ActiveSet::IntCount(ActiveSet::Slots(Limit))];
    ActiveSet s;
    s.Bind(af, ai, ActiveSet::Slots(Limit));
    Sweep(edgeStore, keyStore, t.NKeys, b.MaxY, nonzero, row, s);
}

bool FillPolygonFixedRows(const DynArray<Vec2>& points, CoverageRowCallback rowCallback, void* user) {
    FixedRowStore store;
    return FillPolygonFixedRows(points, rowCallback, user, store);
}

bool FillPolygonFixedRows(const DynArray<Vec2>& points, CoverageRowCallback rowCallback, void* user,
                          FixedRowStore& store) {
    const int n = points.Count;
    if (n <= 2) return true;
    filler::FigureRef figure;
    bool inside;
    if (!filler::ScanFigure(points.Data, n, &figure, &inside)) return true;
    return inside && filler::FillByCellsFixedRows(figure, rowCallback, user, store);
}
