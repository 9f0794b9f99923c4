// Cell accumulation and the classification that decides where it is exact.
//
// Which figures are filled by cells. Cells give a pixel the integral of the winding number w over
// it, which is the covered area under the even-odd and the nonzero rule alike when w is 0 or one
// fixed s = +1 or -1 at every point. That holds exactly when
//  1. no two edges meet except neighbours along a figure at their joint (a crossing, a vertex on
//     another edge, a point where two figures touch or one figure touches itself all count), and
//  2. every figure has 0 on one side and s on the other, the same s for all figures.
// With 1. the figures are simple and disjoint, so the winding beside a figure is the same all
// along it, and one sample per figure decides 2. (a single simple figure always meets it). For
// figures of a few edges a sample too close to another edge to order them in double precision
// counts as failing; larger ones read the winding from the order the sweep keeps. Nested
// figures of opposite directions (a glyph's holes) pass; overlapping figures, nested figures of
// the same direction and self-intersecting figures go to the strips, which fill them exactly.
//
// Test 1 compares every pair of edges for figures of a few edges. Larger figures are cut into
// chains (y-monotone runs of a figure's edges, which never meet themselves but at joints), and a
// sweep keeps the chains in order of x, comparing only neighbours in that order, vertex by
// vertex, and reads the winding beside each chain from its place in the order (a chain's first
// one, so every figure's). Both tests run
// before anything is reported, and their work follows the number of edges, not the size in
// pixels.
#include "geometry/filler_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filler {

bool ScanFigure(const Vec2* p, int n, FigureRef* f, bool* inside) {
    f->Points = p;
    f->Count = n;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool nan = false;
    int i = 0;
#if defined(__SSE2__)
    // Two points per register: X Y X Y.
    __m128 lo = _mm_set1_ps(INFINITY), hi = _mm_set1_ps(-INFINITY), bad = _mm_setzero_ps();
    const float* v = reinterpret_cast<const float*>(p);
    for (; i + 2 <= n; i += 2) {
        const __m128 q = _mm_loadu_ps(v + 2 * i);
        lo = _mm_min_ps(lo, q);
        hi = _mm_max_ps(hi, q);
        bad = _mm_or_ps(bad, _mm_cmpunord_ps(q, q));
    }
    lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
    hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));
    minX = _mm_cvtss_f32(lo), minY = _mm_cvtss_f32(_mm_shuffle_ps(lo, lo, 1));
    maxX = _mm_cvtss_f32(hi), maxY = _mm_cvtss_f32(_mm_shuffle_ps(hi, hi, 1));
    nan = _mm_movemask_ps(bad) != 0;
#endif
    for (; i < n; ++i) {
        nan = nan || p[i].X != p[i].X || p[i].Y != p[i].Y;
        minX = std::min(minX, p[i].X), maxX = std::max(maxX, p[i].X);
        minY = std::min(minY, p[i].Y), maxY = std::max(maxY, p[i].Y);
    }
    f->MinX = minX, f->MinY = minY, f->MaxX = maxX, f->MaxY = maxY;
    *inside = minX >= -CoordLimit && maxX <= CoordLimit && minY >= -CoordLimit && maxY <= CoordLimit;
    return !nan && std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
}

namespace {

inline int FloorD(double v) {
    const int i = static_cast<int>(v);
    return i - (v < static_cast<double>(i) ? 1 : 0);
}

// A sample closer than this (in pixels) to another edge cannot be ordered safely.
const double SampleGap = 1.0 / (1 << 20);
// Figures with at most this many edges test every pair.
const int SmallFigure = 12;

// ---- Tables ----

struct Tables {
    CellEdge* Edges;
    CellEdge* Flats;
    CellChain* Chains;
    CellSample* Samples;
    int* FigureEdges;
    int NEdges = 0, NFlats = 0, NChains = 0, NSamples = 0, NFigures = 0;
    float MinX = INFINITY, MinY = INFINITY, MaxX = -INFINITY, MaxY = -INFINITY;
    int Base = 0;        // column of the box's left side
    double XShift = 0;   // Base - 1: x is counted in cells from cell 0
    double YShift = 0;   // the box's top row - 1: y is counted from the row above it
};

// The box of the figures that cover anything (the flat ones never do).
void SetBox(Tables& t, const FigureRef* figures, int count) {
    for (int f = 0; f < count; ++f) {
        const FigureRef& g = figures[f];
        if (!(g.MinY < g.MaxY)) continue;
        t.MinX = std::min(t.MinX, g.MinX), t.MaxX = std::max(t.MaxX, g.MaxX);
        t.MinY = std::min(t.MinY, g.MinY), t.MaxY = std::max(t.MaxY, g.MaxY);
    }
    if (t.MinX <= t.MaxX) {
        t.Base = FloorD(t.MinX);
        t.XShift = t.Base - 1.0;
        t.YShift = FloorD(t.MinY) - 1.0;
    }
}

// A point counted from the box, with its x and y side by side where they can be.
#if defined(__SSE2__)
struct BoxPoint {
    __m128d V;  // (x, y)
    double X() const { return _mm_cvtsd_f64(V); }
};
inline BoxPoint ToBox(const Vec2& p, __m128d shift) {
    const __m128 v = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
    return {_mm_sub_pd(_mm_cvtps_pd(v), shift)};
}
#else
struct BoxPoint {
    double x, y;
    double X() const { return x; }
};
#endif

// Counted from the box, every coordinate is at least 1, so that differences are never tiny
// enough for a slope to overflow. A horizontal edge needs no slope; a vertical one needs no
// dy / dx, and divides by 1 instead of 0, so that a host running with floating-point exceptions
// unmasked does not trap.
template <bool Horizontal>
inline void SetEdge(CellEdge& e, BoxPoint a, BoxPoint b, int winding, int figure, int index) {
#if defined(__SSE2__)
    _mm_storeu_pd(&e.X0, a.V);
    _mm_storeu_pd(&e.X1, b.V);
    if (Horizontal) {
        _mm_storeu_pd(&e.S, _mm_setzero_pd());
    } else {
        const __m128d num = _mm_sub_pd(b.V, a.V), d = _mm_shuffle_pd(num, num, 1);  // (dx, dy), (dy, dx)
        const __m128d vertical = _mm_and_pd(_mm_cmpeq_pd(d, _mm_setzero_pd()), _mm_set1_pd(1.0));
        _mm_storeu_pd(&e.S, _mm_div_pd(num, _mm_add_pd(d, vertical)));
    }
#else
    e.X0 = a.x, e.Y0 = a.y, e.X1 = b.x, e.Y1 = b.y;
    const double dx = b.x - a.x, dy = b.y - a.y;
    e.S = Horizontal ? 0.0 : dx / dy;
    e.K = dx != 0.0 ? dy / dx : 0.0;
#endif
    e.Winding = winding, e.Figure = figure, e.Index = index;
}

// Chains are stored in the figure's order; one that runs upward is walked from its end.
inline void CloseChain(CellChain* chains, int& nChains, const CellEdge* edges, int nEdges, int first, int dir) {
    if (first < 0) return;
    CellChain& c = chains[nChains++];
    c.First = dir > 0 ? first : nEdges - 1;
    c.Last = dir > 0 ? nEdges - 1 : first;
    c.Step = dir;
    c.Top = edges[c.First].Y0;
}

// Adds one figure. Points that repeat are passed over, as a zero-length edge has no direction,
// so that neighbours along the figure share their joint. A figure of horizontal edges only covers
// nothing and adds nothing, not even to the box, as in the strips. Its first and last chains may
// run the same way: they stay two chains meeting at the first point. The counts live in locals
// while it runs, as the edges' stores could otherwise alias them.
void AddFigure(const FigureRef& f, Tables& t) {
    if (!(f.MinY < f.MaxY)) return;
    const double sx = t.XShift, sy = t.YShift;
    const int fig = t.NFigures++;
    CellEdge* const edges = t.Edges;
    CellEdge* const flats = t.Flats;
    CellChain* const chains = t.Chains;
    int nEdges = t.NEdges, nFlats = t.NFlats, nChains = t.NChains;
    const int firstChain = nChains;
    const Vec2* p = f.Points;
    const int count = f.Count;
#if defined(__SSE2__)
    const __m128d shift = _mm_set_pd(sy, sx);
    auto toBox = [shift](const Vec2& v) { return ToBox(v, shift); };
#else
    auto toBox = [sx, sy](const Vec2& v) { return BoxPoint{v.X - sx, v.Y - sy}; };
#endif
    float prevX = p[0].X, prevY = p[0].Y;
    BoxPoint prev = toBox(p[0]);
    int k = 0, chainDir = 0, chainFirst = -1;
    auto to = [&](const Vec2& cur) {
        const float curX = cur.X, curY = cur.Y;
        const BoxPoint c = toBox(cur);
        if (curY == prevY) {
            if (curX == prevX) return;
            CellEdge& e = flats[nFlats++];
            if (curX > prevX)
                SetEdge<true>(e, prev, c, 0, fig, k);
            else
                SetEdge<true>(e, c, prev, 0, fig, k);
            // A chain ends at a flat, so that each edge of a chain starts where the one before ended.
            CloseChain(chains, nChains, edges, nEdges, chainFirst, chainDir);
            chainFirst = -1, chainDir = 0;
        } else {
            const int d = prevY < curY ? 1 : -1;
            if (d != chainDir) {
                CloseChain(chains, nChains, edges, nEdges, chainFirst, chainDir);
                chainFirst = nEdges;
                chainDir = d;
            }
            CellEdge& e = edges[nEdges++];
            if (d > 0)
                SetEdge<false>(e, prev, c, 1, fig, k);
            else
                SetEdge<false>(e, c, prev, -1, fig, k);
        }
        ++k;
        prevX = curX, prevY = curY;
        prev = c;
    };
    for (const Vec2 *q = p + 1, *end = p + count; q != end; ++q) to(*q);
    to(p[0]);
    CloseChain(chains, nChains, edges, nEdges, chainFirst, chainDir);
    t.NEdges = nEdges, t.NFlats = nFlats, t.NChains = nChains;
    t.FigureEdges[fig] = k;
    t.Samples[t.NSamples++].Edge = chains[firstChain].First;
}

void SortChains(Tables& t) {
    auto less = [](const CellChain& a, const CellChain& b) {
        return a.Top < b.Top || (a.Top == b.Top && a.First < b.First);
    };
    if (t.NChains > 16) {
        std::sort(t.Chains, t.Chains + t.NChains, less);
        return;
    }
    for (int i = 1; i < t.NChains; ++i) {
        const CellChain c = t.Chains[i];
        int j = i - 1;
        for (; j >= 0 && less(c, t.Chains[j]); --j) t.Chains[j + 1] = t.Chains[j];
        t.Chains[j + 1] = c;
    }
}

// ---- Classification ----

// Neighbours along a figure: they share their joint and may only overlap where one doubles back
// on the other, which covers nothing.
inline bool Joint(const CellEdge& a, const CellEdge& b, const int* figureEdges) {
    if (a.Figure != b.Figure) return false;
    const int d = a.Index > b.Index ? a.Index - b.Index : b.Index - a.Index;
    return d == 1 || d == figureEdges[a.Figure] - 1;
}

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// True when the closed segments, whose boxes meet, have a point in common (touching and
// overlapping count). The products are rounded: a wrong sign needs edges within a rounding of
// touching, where either answer leaves the coverage exact to far below a unit.
bool Meet(const CellEdge& a, const CellEdge& b) {
    const double ax = a.X1 - a.X0, ay = a.Y1 - a.Y0, bx = b.X1 - b.X0, by = b.Y1 - b.Y0;
    const double d1 = Cross(ax, ay, b.X0 - a.X0, b.Y0 - a.Y0), d2 = Cross(ax, ay, b.X1 - a.X0, b.Y1 - a.Y0);
    if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)) return false;
    const double d3 = Cross(bx, by, a.X0 - b.X0, a.Y0 - b.Y0), d4 = Cross(bx, by, a.X1 - b.X0, a.Y1 - b.Y0);
    if ((d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0)) return false;
    // On one line their boxes overlap, so they do.
    return true;
}

inline bool BoxesMeet(const CellEdge& a, const CellEdge& b) {
    return !(std::max(a.X0, a.X1) < std::min(b.X0, b.X1) || std::max(b.X0, b.X1) < std::min(a.X0, a.X1) ||
             a.Y1 < b.Y0 || b.Y1 < a.Y0);
}

inline double XAt(const CellEdge& e, double y) { return e.X0 + (y - e.Y0) * e.S; }

// The winding on the side of the sample's figure that lies left of its downward edges, counted
// from the edges crossing the height of the sample edge's middle. False when another edge passes
// too close to tell the order.
template <class ForEachEdge>
bool SampleSide(const CellEdge& s, ForEachEdge forEach, int* side) {
    const double y = 0.5 * (s.Y0 + s.Y1), x = XAt(s, y);
    int w = 0;
    bool clear = true;
    forEach([&](const CellEdge& e) {
        if (&e == &s || !(e.Y0 <= y && y < e.Y1)) return;
        const double ex = XAt(e, y);
        if (std::fabs(ex - x) <= SampleGap) clear = false;
        if (ex < x) w += e.Winding;
    });
    *side = s.Winding > 0 ? w : w - 1;
    return clear;
}

// Condition 2 from the sides of all figures: one of 0 and -1, the same for all.
struct SideCheck {
    int Side = 1;  // none yet
    bool Add(int side) {
        if (side != 0 && side != -1) return false;
        if (Side == 1) Side = side;
        return side == Side;
    }
};

bool ClassifySmall(const Tables& t) {
    const int ne = t.NEdges, nf = t.NFlats;
    auto at = [&](int i) -> const CellEdge& { return i < ne ? t.Edges[i] : t.Flats[i - ne]; };
    for (int i = 0; i < ne + nf; ++i)
        for (int j = i + 1; j < ne + nf; ++j)
            if (BoxesMeet(at(i), at(j)) && !Joint(at(i), at(j), t.FigureEdges) && Meet(at(i), at(j))) return false;
    if (t.NFigures < 2) return true;
    SideCheck sides;
    auto each = [&](auto fn) {
        for (int i = 0; i < ne; ++i) fn(t.Edges[i]);
    };
    for (int f = 0; f < t.NSamples; ++f) {
        int side;
        if (!SampleSide(t.Edges[t.Samples[f].Edge], each, &side) || !sides.Add(side)) return false;
    }
    return true;
}

// Larger figures: a sweep over the chains from top to bottom, stopping at every height where a
// chain starts or ends (the event heights; every horizontal edge lies at one, as its ends join
// chains' ends). Between two event heights the same chains are present, each a polyline
// crossing every height once, kept in order of x. There, two chains that are neighbours in that
// order are walked side by side over both's vertices: between consecutive vertices of either
// both are single segments, so the difference of their x is linear, and when it is positive at
// every such vertex and not negative at the two event heights, they are apart in between, and
// so, by the order, are all chains. At an event height the chains' x are compared in order:
// equal x are allowed only for ends of chains that are neighbours along a figure; horizontal
// edges are tested there against the chains' x and each other. Chains starting there join the
// order, chains starting at one point in order of their slopes below it, and their position gives
// the winding beside them (condition 2, one of 0 and -1 on the side left of downward edges).
//
// An x between vertices is a rounded product: a wrong comparison needs two chains within a few
// roundings of each other at that height, where either answer leaves the coverage exact to far
// below a unit, and so does the winding read from the order there. Ends of chains and
// horizontal edges compare their exact coordinates, so a joint is always seen as one.

inline bool IsEnd(const CellLane& l, double y) { return l.Top == y || l.Bottom == y; }

// Whether chain a stays strictly left of chain b at every vertex of either above y; moves both
// to their edges reaching y. Both span the whole range, so neither walks off its end. While one
// chain's vertices pass along one edge of the other, that edge stays put.
inline bool Apart(const CellEdge*& pa, int sa, const CellEdge*& pb, int sb, double y) {
    const CellEdge* a = pa;
    const CellEdge* b = pb;
    double ya = a->Y1, yb = b->Y1;
    for (;;) {
        for (; ya <= yb; ya = a->Y1) {
            if (!(ya < y)) goto done;
            if (!(a->X1 < XAt(*b, ya))) return false;
            a += sa;
        }
        for (; yb < ya; yb = b->Y1) {
            if (!(yb < y)) goto done;
            if (!(XAt(*a, yb) < b->X1)) return false;
            b += sb;
        }
    }
done:
    pa = a, pb = b;
    return true;
}

// Whether no lane's x at y lies on the horizontal edge F there but a neighbour's end at its end.
inline bool OffFlat(const CellEdge& F, CellLane* const* L, int n, double y, const int* figureEdges) {
    for (int i = 0; i < n; ++i) {
        const double x = L[i]->X;
        if (x < F.X0 || x > F.X1) continue;
        if (!((x == F.X0 || x == F.X1) && IsEnd(*L[i], y) && Joint(*L[i]->E, F, figureEdges))) return false;
    }
    return true;
}

// The horizontal edges at height y, from first on, against the lanes there (those that were
// there and those that start there) and each other. Returns the first edge below y, or -1 when
// one meets something.
int FlatsAt(const CellEdge* flats, int first, int nf, CellLane* const* was, int n, CellLane* const* fresh, int nn,
            double y, const int* figureEdges) {
    int f = first;
    for (; f < nf && flats[f].Y0 <= y; ++f) {
        const CellEdge& F = flats[f];
        if (F.Y0 < y) return -1;  // not at a chain's end: cannot be, but the strips are safe
        if (!OffFlat(F, was, n, y, figureEdges) || !OffFlat(F, fresh, nn, y, figureEdges)) return -1;
        for (int g = f + 1; g < nf && flats[g].Y0 == y; ++g)
            if (flats[g].X0 <= F.X1 && F.X0 <= flats[g].X1 && !Joint(F, flats[g], figureEdges)) return -1;
    }
    return f;
}

// The chains at one event height in order of x, each checked against the one before: strictly
// right of it, or at the same point where both end there and are neighbours along a figure (a
// third at that point cannot be one).
inline bool InOrder(const CellLane* l, double y, const int* fe, double& prev, const CellLane*& before, bool& tied) {
    const double x = l->X;
    if (prev < x) {
        tied = false;
    } else if (prev == x && !tied && IsEnd(*before, y) && IsEnd(*l, y) && Joint(*before->E, *l->E, fe)) {
        tied = true;
    } else {
        return false;
    }
    prev = x, before = l;
    return true;
}

bool ClassifyChains(Tables& t, CellScratch& sc) {
    const int nc = t.NChains, nf = t.NFlats;
    const int* const fe = t.FigureEdges;
    const CellEdge* const edges = t.Edges;
    const CellChain* const chains = t.Chains;
    std::sort(t.Flats, t.Flats + nf, [](const CellEdge& a, const CellEdge& b) { return a.Y0 < b.Y0; });
    if (sc.Lanes.size() < static_cast<size_t>(nc)) sc.Lanes.resize(nc);
    if (sc.Order.size() < 3 * static_cast<size_t>(nc)) sc.Order.resize(3 * static_cast<size_t>(nc));
    // A lane for every chain, where it stays; the lanes in order, the next event's order, and the
    // chains starting at the event.
    CellLane* const pool = sc.Lanes.data();
    CellLane** in = sc.Order.data();
    CellLane** out = in + nc;
    CellLane** const fresh = out + nc;
    const bool sides = t.NFigures > 1;
    SideCheck check;
    int n = 0, next = 0, f = 0;
    double bottom = INFINITY;  // the lanes' highest bottom
    while (next < nc || n > 0) {
        const double y = next < nc ? std::min(chains[next].Top, bottom) : bottom;
        // Down to y: each chain walked with its right neighbour, from where it stood.
        if (n > 1) {
            const CellEdge* last = nullptr;
            for (int i = 0; i + 1 < n; ++i) {
                const CellEdge* a = in[i]->E;
                last = in[i + 1]->E;
                if (!Apart(a, in[i]->Step, last, in[i + 1]->Step, y)) return false;
                in[i]->E = a;
            }
            in[n - 1]->E = last;
        } else if (n == 1) {
            CellLane& l = *in[0];
            while (l.E->Y1 < y) l.E += l.Step;
        }
        // Chains starting at y in order of x, those from one point in order of their slopes.
        int nn = 0;
        for (; next < nc && chains[next].Top == y; ++next) {
            const CellChain& c = chains[next];
            CellLane* l = pool + next;
            const CellEdge* e = edges + c.First;
            const double x = e->X0, s = e->S;
            l->E = e, l->Step = c.Step, l->Top = y, l->Bottom = edges[c.Last].Y1, l->X = x;
            int p = nn++;
            for (; p > 0 && (fresh[p - 1]->X > x || (fresh[p - 1]->X == x && fresh[p - 1]->E->S > s)); --p)
                fresh[p] = fresh[p - 1];
            fresh[p] = l;
        }
        // The lanes' x at y merged with the new ones; those going on move off a vertex at y and
        // into the next order, and a new one's place there gives the winding left of it.
        double prev = -INFINITY, lowest = INFINITY;
        const CellLane* before = nullptr;
        bool tied = false;
        int m = 0, q = 0, w = 0;
        double nextX = nn > 0 ? fresh[0]->X : INFINITY;
        for (int i = 0; i < n; ++i) {
            CellLane* l = in[i];
            const CellEdge* e = l->E;
            const bool ends = l->Bottom == y;
            double x;
            if (e->Y1 == y) {
                x = e->X1;
                if (!ends) l->E = e + l->Step;
            } else {
                x = XAt(*e, y);
            }
            l->X = x;
            while (nextX < x) {
                CellLane* g = fresh[q++];
                if (!InOrder(g, y, fe, prev, before, tied) || (sides && !check.Add(g->Step > 0 ? w : w - 1)))
                    return false;
                out[m++] = g;
                w += g->Step;
                lowest = std::min(lowest, g->Bottom);
                nextX = q < nn ? fresh[q]->X : INFINITY;
            }
            if (!InOrder(l, y, fe, prev, before, tied)) return false;
            if (!ends) {
                out[m++] = l;
                w += l->Step;
                lowest = std::min(lowest, l->Bottom);
            }
        }
        for (; q < nn; ++q) {
            CellLane* g = fresh[q];
            if (!InOrder(g, y, fe, prev, before, tied) || (sides && !check.Add(g->Step > 0 ? w : w - 1))) return false;
            out[m++] = g;
            w += g->Step;
            lowest = std::min(lowest, g->Bottom);
        }
        if (f < nf && t.Flats[f].Y0 <= y && (f = FlatsAt(t.Flats, f, nf, in, n, fresh, nn, y, fe)) < 0) return false;
        std::swap(in, out);
        n = m;
        bottom = lowest;
    }
    return true;
}

// ---- Accumulation ----

struct CellRow {
    double* Cells;  // (area, cover) of column c at 2 * (1 + c - Base); columns Base - 1 and Base + W spare.
                    // Both in 1/65536 of a pixel (a power of two: scaling by it rounds nothing).
    uint64_t* Bits;
    int Base, W, Words;
};

// The marks of the word last touched, kept in a register: pieces of a row mostly fall in one
// word, and or-ing each into memory would chain them all through the same load and store.
// A row of one word, the usual small figure, never changes word.
template <bool OneWord>
struct Marks {
    uint64_t* Bits;
    int Word = 0;
    uint64_t Pending = 0;
    explicit Marks(uint64_t* bits) : Bits(bits) {}
    void Set(int i) {
        if (OneWord) {
            Pending |= 1ull << i;
            return;
        }
        const int w = i >> 6;
        if (w != Word) {
            Bits[Word] |= Pending;
            Word = w;
            Pending = 0;
        }
        Pending |= 1ull << (i & 63);
    }
    ~Marks() { Bits[Word] |= Pending; }
};

// Coverage of a cell whose covers left of it sum to acc and whose own area is area: the
// integral of the winding over the pixel, truncated.
inline int CoverageOf(double acc, double area) { return static_cast<int>(std::min(std::fabs(acc + area), 65535.0)); }

void NoPixel(void*, int, int, int) {}
void NoRun(void*, int, int, int, int) {}

struct Direct {
    PixelCallback Pixel;
    RunCallback Run;
    void* User;
    Direct(PixelCallback pixel, RunCallback run, void* user)
        : Pixel(pixel ? pixel : NoPixel), Run(run ? run : NoRun), User(user) {}
};

// Reports row y as maximal runs of equal coverage over all W columns and clears what it touched.
// Between two touched cells the coverage is the running sum of the covers. The spare cells are
// never reported: the left one's cover counts for every column, the right one's for none.
// A run is reported as soon as the next one opens, from inside the walk over the marks, so that
// nothing is listed and read back.
template <bool OneWord>
__attribute__((noinline)) void EmitRow(CellRow& r, int y, const Direct& out) {
    double* const cells = r.Cells;
    uint64_t* const bits = r.Bits;
    const int right = r.W + 1;
    double acc = cells[1];
    cells[0] = cells[1] = 0.0;
    bits[0] &= ~1ull;
    cells[2 * right] = cells[2 * right + 1] = 0.0;
    bits[right >> 6] &= ~(1ull << (right & 63));
    const PixelCallback pixel = out.Pixel;
    const RunCallback run = out.Run;
    void* const user = out.User;
    const int base = r.Base - 1;  // column of cell 0
    // The open run starts at from with coverage open; the first is column 1's, so that the walk
    // never has to ask whether a run is open.
    int from = 1, next = 1;
    int open = CoverageOf(acc, (bits[0] & 2) ? cells[2] : 0.0);
    auto change = [&](int x, int coverage) {
        if (x - from == 1)
            pixel(user, base + from, y, open);
        else
            run(user, base + from, base + x, y, open);
        from = x, open = coverage;
    };
    const int words = OneWord ? 1 : r.Words;
    for (int w = 0; w < words; ++w) {
        uint64_t word = bits[w];
        if (!word) continue;
        bits[w] = 0;
        do {
            const int i = (w << 6) + __builtin_ctzll(word);
            word &= word - 1;
            double* c = cells + 2 * i;
            if (i > next) {
                const int g = CoverageOf(acc, 0);
                if (g != open) change(next, g);
            }
            const int v = CoverageOf(acc, c[0]);
            if (v != open) change(i, v);
            acc += c[1];
            c[0] = c[1] = 0.0;
            next = i + 1;
        } while (word);
    }
    if (next < right) {
        const int g = CoverageOf(acc, 0);
        if (g != open) change(next, g);
    }
    change(right, 0);
}

// A chain's path through one row, one cell at a time. Inside cell c a part from (x1, y1) to
// (x2, y2) adds cover w * (y2 - y1) and area w * (y2 - y1) * (u1 + u2) / 2, the area right of it,
// with u = c + 1 - x. The path is continuous, so the parts of one visit to a cell are summed here
// and added to the cell once, when the path leaves it. The cell of x is its truncation: x lies
// within a rounding of the figures' box, which runs from 1 to W + 1 in cells.
template <bool OneWord>
struct CellPath {
    double* Cells;
    Marks<OneWord>& Mark;
    double W, HalfW;  // winding of the chain in the cells' unit, and half of it
    int Cell;         // cell of the current visit
    double Right;     // its right side, Cell + 1
    double X, Y, U;   // where the path stands, and Right - X
    double YEnter;    // y where it entered the cell
    double Sum;       // of the visit's parts' (y2 - y1) * (u1 + u2)

    CellPath(double* cells, Marks<OneWord>& mark, double w, double x, double y)
        : Cells(cells), Mark(mark), W(w), HalfW(0.5 * w), Cell(static_cast<int>(x)), Right(Cell + 1.0), X(x),
          Y(y), U(Right - x), YEnter(y), Sum(0.0) {}

    void Leave() {
        double* c = Cells + 2 * Cell;
        c[0] += HalfW * Sum;
        c[1] += W * (Y - YEnter);
        Mark.Set(Cell);
    }
    // To (x2, y2) along edge e. From one cell to the next, either way, the path crosses the
    // boundary at the larger index, at a height from the edge's slope; a cell crossed from side
    // to side gets half its height as area.
    void LineTo(const CellEdge& e, double x2, double y2) {
        const int cb = static_cast<int>(x2);
        if (cb != Cell) {
            const int step = Cell < cb ? 1 : -1;
            const double xa = X, ya = Y, k = e.K, s = step;
            // The boundary is at u = 0 going right, u = 1 going left.
            const double uOut = step > 0 ? 0.0 : 1.0;
            double xb = step > 0 ? Right : Right - 1.0, yb = ya + (xb - xa) * k;
            Sum += (yb - Y) * (U + uOut);
            Y = yb;
            Leave();
            for (Cell += step; Cell != cb; Cell += step) {
                const double xn = xb + s, yn = ya + (xn - xa) * k, h = W * (yn - yb);
                double* c = Cells + 2 * Cell;
                c[0] += 0.5 * h;
                c[1] += h;
                Mark.Set(Cell);
                xb = xn, yb = yn;
            }
            Right = cb + 1.0;
            X = xb, Y = yb, U = 1.0 - uOut;
            YEnter = yb, Sum = 0.0;
        }
        const double u2 = Right - x2;
        Sum += (y2 - Y) * (U + u2);
        X = x2, Y = y2, U = u2;
    }
};

// Adds every chain's part inside the row from yTop to the cells and moves the cursors to the
// next row. Returns whether a chain ended.
template <bool OneWord>
__attribute__((noinline)) bool AddRow(const CellEdge* edges, CellCursor* cur, int ncur, double yTop, CellRow& r) {
    const double yBottom = yTop + 1.0;
    bool finished = false;
    Marks<OneWord> marks(r.Bits);
    for (int a = 0; a < ncur; ++a) {
        CellCursor& c = cur[a];
        int e = c.Edge;
        const CellEdge* E = edges + e;
        const double y0 = E->Y0 > yTop ? E->Y0 : yTop;
        if (E->Y1 > yBottom) {
            // The whole part on one edge, often in one cell (steep edges of large figures).
            const double xa = c.X, xb = XAt(*E, yBottom);
            c.X = xb;
            const int ca = static_cast<int>(xa);
            if (ca == static_cast<int>(xb)) {
                const double h = c.W * (yBottom - y0);
                double* cell = r.Cells + 2 * ca;
                cell[0] += h * (static_cast<double>(ca + 1) - 0.5 * (xa + xb));
                cell[1] += h;
                marks.Set(ca);
                continue;
            }
            CellPath<OneWord> p(r.Cells, marks, c.W, xa, y0);
            p.LineTo(*E, xb, yBottom);
            p.Leave();
            continue;
        }
        CellPath<OneWord> p(r.Cells, marks, c.W, c.X, y0);
        for (;;) {
            const double y1 = E->Y1;
            if (y1 > yBottom) {
                const double xb = XAt(*E, yBottom);
                p.LineTo(*E, xb, yBottom);
                c.Edge = e, c.X = xb;
                break;
            }
            p.LineTo(*E, E->X1, y1);
            if (e == c.Last) {
                c.Edge = -1;
                finished = true;
                break;
            }
            e += c.Step;
            E = edges + e;
            if (y1 == yBottom) {
                c.Edge = e, c.X = E->X0;
                break;
            }
        }
        p.Leave();
    }
    return finished;
}

// The sweep: chains join at the row of their top, in order; inside a row every chain adds the
// parts of its edges there, then the row is reported.
template <bool OneWord>
void SweepRows(const Tables& t, CellCursor* cur, int row0, int rowLast, CellRow& r, const Direct& out) {
    const CellEdge* edges = t.Edges;
    int ncur = 0, nextChain = 0;
    for (int y = row0; y <= rowLast; ++y) {
        const double yTop = y - t.YShift;
        while (nextChain < t.NChains && t.Chains[nextChain].Top < yTop + 1.0) {
            const CellChain& c = t.Chains[nextChain++];
            CellCursor& n = cur[ncur++];
            n.Edge = c.First, n.Last = c.Last, n.Step = c.Step;
            n.W = c.Step * 65536.0;
            n.X = edges[c.First].X0;
        }
        if (AddRow<OneWord>(edges, cur, ncur, yTop, r)) {
            int w = 0;
            for (int a = 0; a < ncur; ++a)
                if (cur[a].Edge >= 0) cur[w++] = cur[a];
            ncur = w;
        }
        EmitRow<OneWord>(r, y, out);
    }
}

void SweepCells(const Tables& t, CellCursor* cur, int row0, int rowLast, CellRow& r, const Direct& out) {
    if (r.Words == 1)
        SweepRows<true>(t, cur, row0, rowLast, r, out);
    else
        SweepRows<false>(t, cur, row0, rowLast, r, out);
}

Tables BindTables(const FigureRef* figures, int count, CellScratch& sc) {
    size_t total = 0;
    for (int f = 0; f < count; ++f) total += static_cast<size_t>(figures[f].Count);
    if (sc.Edges.size() < total) sc.Edges.resize(total);
    if (sc.Flats.size() < total) sc.Flats.resize(total);
    if (sc.Chains.size() < total) sc.Chains.resize(total);
    if (sc.Samples.size() < static_cast<size_t>(count)) sc.Samples.resize(count);
    if (sc.FigureEdges.size() < static_cast<size_t>(count)) sc.FigureEdges.resize(count);
    Tables t;
    t.Edges = sc.Edges.data();
    t.Flats = sc.Flats.data();
    t.Chains = sc.Chains.data();
    t.Samples = sc.Samples.data();
    t.FigureEdges = sc.FigureEdges.data();
    SetBox(t, figures, count);
    for (int f = 0; f < count; ++f) AddFigure(figures[f], t);
    SortChains(t);
    return t;
}

CellRow BindRow(const Tables& t, std::vector<double>& cells, std::vector<uint64_t>& bits) {
    CellRow r;
    r.Base = t.Base;
    r.W = FloorD(t.MaxX) - r.Base + 1;
    const size_t n = static_cast<size_t>(r.W) + 2;
    r.Words = static_cast<int>((n + 63) / 64);
    if (cells.size() < 2 * n) cells.resize(2 * n);
    if (bits.size() < static_cast<size_t>(r.Words)) bits.resize(r.Words);
    r.Cells = cells.data();
    r.Bits = bits.data();
    return r;
}

inline int RowOf(double y) { return FloorD(y); }

// Conditions 1 and 2 for the figures in t.
bool CellsExact(Tables& t, CellScratch& sc) {
    if (t.NEdges + t.NFlats <= SmallFigure) return ClassifySmall(t);
    return ClassifyChains(t, sc);
}

inline FillMethod MethodFor(Tables& t, CellScratch* sc) {
    if (t.NEdges == 0) return FillMethod::Nothing;
    const bool exact = sc ? CellsExact(t, *sc) : ClassifySmall(t);
    return exact ? FillMethod::Cells : FillMethod::Strips;
}

}  // namespace

FillMethod ClassifyFigures(const FigureRef* figures, int count, CellScratch& sc) {
    Tables t = BindTables(figures, count, sc);
    return MethodFor(t, &sc);
}

bool FillByCells(const FigureRef* figures, int count, PixelCallback pixelCallback, RunCallback runCallback,
                 void* user, CellScratch& sc) {
    Tables t = BindTables(figures, count, sc);
    const FillMethod how = MethodFor(t, &sc);
    if (how != FillMethod::Cells) return how == FillMethod::Nothing;
    CellRow r = BindRow(t, sc.Cells, sc.Bits);
    if (sc.Cursors.size() < static_cast<size_t>(t.NChains)) sc.Cursors.resize(t.NChains);
    SweepCells(t, sc.Cursors.data(), RowOf(t.MinY), RowOf(t.MaxY), r, Direct(pixelCallback, runCallback, user));
    return true;
}

bool FillByCellsFixed(const FigureRef& figure, PixelCallback pixelCallback, RunCallback runCallback, void* user) {
    if (figure.Count > FixedPoints) return false;
    CellEdge edges[FixedPoints], flats[FixedPoints];
    CellChain chains[FixedPoints];
    CellSample samples[1];
    int figureEdges[1];
    Tables t;
    t.Edges = edges, t.Flats = flats, t.Chains = chains, t.Samples = samples, t.FigureEdges = figureEdges;
    SetBox(t, &figure, 1);
    AddFigure(figure, t);
    SortChains(t);
    const FillMethod how = MethodFor(t, nullptr);
    if (how != FillMethod::Cells) return how == FillMethod::Nothing;
    CellRow r;
    r.Base = t.Base;
    r.W = FloorD(t.MaxX) - r.Base + 1;
    const size_t n = static_cast<size_t>(r.W) + 2;
    r.Words = static_cast<int>((n + 63) / 64);
    double inlineCells[2 * (FixedCells + 2)];
    uint64_t inlineBits[(FixedCells + 2 + 63) / 64];
    std::vector<double> heapCells;
    std::vector<uint64_t> heapBits;
    if (n <= FixedCells + 2) {
        std::memset(inlineCells, 0, sizeof(double) * 2 * n);
        std::memset(inlineBits, 0, sizeof(uint64_t) * r.Words);
        r.Cells = inlineCells;
        r.Bits = inlineBits;
    } else {
        heapCells.assign(2 * n, 0.0);
        heapBits.assign(r.Words, 0);
        r.Cells = heapCells.data();
        r.Bits = heapBits.data();
    }
    CellCursor cursors[FixedPoints];
    SweepCells(t, cursors, RowOf(t.MinY), RowOf(t.MaxY), r, Direct(pixelCallback, runCallback, user));
    return true;
}

}  // namespace filler
