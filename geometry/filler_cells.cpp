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
// one, so every figure's). Both tests run before anything is reported, and their work follows
// the number of edges, not the size in pixels.
#include "geometry/filler_cells.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filler {

bool ScanFigure(const Vec2* p, int n, FigureRef* f, bool* inside) {
    f->Points = p;
    f->Count = n;
#if defined(__SSE2__)
    static_assert(offsetof(FigureRef, MinY) == offsetof(FigureRef, MinX) + sizeof(float) &&
                      offsetof(FigureRef, MaxY) == offsetof(FigureRef, MaxX) + sizeof(float),
                  "ScanFigure stores a corner of the box at once");
    // Two points per register: X Y X Y; four per step, where one test finds a NaN in either pair.
    // A box of some point inside the limit is finite; only the others are tested for it.
    __m128 lo = _mm_set1_ps(INFINITY), hi = _mm_set1_ps(-INFINITY), bad = _mm_setzero_ps();
    const float* v = reinterpret_cast<const float*>(p);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 q = _mm_loadu_ps(v + 2 * i), r = _mm_loadu_ps(v + 2 * i + 4);
        lo = _mm_min_ps(lo, _mm_min_ps(q, r));
        hi = _mm_max_ps(hi, _mm_max_ps(q, r));
        bad = _mm_or_ps(bad, _mm_cmpunord_ps(q, r));
    }
    if (i + 2 <= n) {
        const __m128 q = _mm_loadu_ps(v + 2 * i);
        lo = _mm_min_ps(lo, q);
        hi = _mm_max_ps(hi, q);
        bad = _mm_or_ps(bad, _mm_cmpunord_ps(q, q));
        i += 2;
    }
    if (i < n) {
        __m128 q = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + 2 * i)));
        q = _mm_movelh_ps(q, q);
        lo = _mm_min_ps(lo, q);
        hi = _mm_max_ps(hi, q);
        bad = _mm_or_ps(bad, _mm_cmpunord_ps(q, q));
    }
    lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
    hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));
    _mm_storel_pi(reinterpret_cast<__m64*>(&f->MinX), lo);
    _mm_storel_pi(reinterpret_cast<__m64*>(&f->MaxX), hi);
    const __m128 limit = _mm_set1_ps(CoordLimit), negLimit = _mm_set1_ps(-CoordLimit);
    const bool in = (_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(lo, negLimit), _mm_cmple_ps(hi, limit))) & 3) == 3;
    *inside = in;
    if (_mm_movemask_ps(bad)) return false;
    if (in && n > 0) return true;
#else
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool nan = false;
    for (int i = 0; i < n; ++i) {
        nan = nan || p[i].X != p[i].X || p[i].Y != p[i].Y;
        minX = std::min(minX, p[i].X), maxX = std::max(maxX, p[i].X);
        minY = std::min(minY, p[i].Y), maxY = std::max(maxY, p[i].Y);
    }
    f->MinX = minX, f->MinY = minY, f->MaxX = maxX, f->MaxY = maxY;
    *inside = minX >= -CoordLimit && maxX <= CoordLimit && minY >= -CoordLimit && maxY <= CoordLimit;
    if (nan) return false;
#endif
    return std::isfinite(f->MinX) && std::isfinite(f->MaxX) && std::isfinite(f->MinY) && std::isfinite(f->MaxY);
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
inline void SetBox(Tables& t, const FigureRef* figures, int count) {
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

// A horizontal edge needs no slopes.
inline void SetFlat(CellEdge& e, BoxPoint a, BoxPoint b, int figure, int index) {
#if defined(__SSE2__)
    _mm_storeu_pd(&e.X0, a.V);
    _mm_storeu_pd(&e.X1, b.V);
    _mm_storeu_pd(&e.S, _mm_setzero_pd());
#else
    e.X0 = a.x, e.Y0 = a.y, e.X1 = b.x, e.Y1 = b.y;
    e.S = e.K = 0.0;
#endif
    e.Winding = 0, e.Figure = figure, e.Index = index;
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

// The edges of a chain of direction Dir from point q on, the first of which goes that way from
// the point before (prev, counted from the box), while the points keep going that way; k is the
// figure's count of edges before q. Returns the first point that does not, with e past the last
// edge written and prev at the last point taken. Each point's direction is asked once, and
// where two points in a row continue the chain, both are taken in one step.
#if defined(__SSE2__)
static_assert(sizeof(CellEdge) == 64 && offsetof(CellEdge, Winding) == 48 && offsetof(CellEdge, Index) == 56,
              "ChainRun stores Winding, Figure and Index, and the padding after them, at once");

template <int Dir>
inline const Vec2* ChainRun(const Vec2* q, const Vec2* end, CellEdge*& e, BoxPoint& prev, __m128d shift, int fig,
                            int k) {
    auto goes = [](const Vec2* v) { return Dir > 0 ? v->Y > v[-1].Y : v->Y < v[-1].Y; };
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128i next = _mm_set_epi32(0, 1, 0, 0);
    __m128i ids = _mm_set_epi32(0, k, fig, Dir);  // Winding, Figure, Index, padding
    CellEdge* out = e;
    // The edge from point a to point b of the figure, upper end first, with (dx / dy, dy / dx).
    // Counted from the box, every coordinate is at least 1, so that differences are never tiny
    // enough for a slope to overflow. A vertical edge needs no dy / dx and divides by 1 instead
    // of 0, so that a host running with floating-point exceptions unmasked does not trap.
    auto add = [&](CellEdge* c, __m128d a, __m128d b) {
        const __m128d num = Dir > 0 ? _mm_sub_pd(b, a) : _mm_sub_pd(a, b);
        const __m128d d = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(num), 0x4e));
        const __m128d vertical = _mm_and_pd(_mm_cmpeq_pd(d, zero), one);
        _mm_storeu_pd(&c->X0, Dir > 0 ? a : b);
        _mm_storeu_pd(&c->X1, Dir > 0 ? b : a);
        _mm_storeu_pd(&c->S, _mm_div_pd(num, _mm_add_pd(d, vertical)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&c->Winding), ids);
        ids = _mm_add_epi32(ids, next);
    };
    __m128d a = ToBox(*q, shift).V;
    add(out++, prev.V, a);
    const Vec2* const last = end - 1;
    for (++q;; q += 2, out += 2) {
        if (q >= last) {
            // At most one point left.
            if (q == last && goes(q)) {
                const __m128d b = ToBox(*q, shift).V;
                add(out++, a, b);
                a = b, ++q;
            }
            break;
        }
        if (!goes(q)) break;
        const __m128d b = ToBox(q[0], shift).V;
        add(out, a, b);
        if (!goes(q + 1)) {
            a = b, ++out, ++q;
            break;
        }
        const __m128d c = ToBox(q[1], shift).V;
        add(out + 1, b, c);
        a = c;
    }
    prev.V = a;
    e = out;
    return q;
}
#else
// As the packed form above.
inline void SetSloped(CellEdge& e, BoxPoint a, BoxPoint b, int winding, int figure, int index) {
    e.X0 = a.x, e.Y0 = a.y, e.X1 = b.x, e.Y1 = b.y;
    const double dx = b.x - a.x, dy = b.y - a.y;
    e.S = dx / dy;
    e.K = dx != 0.0 ? dy / dx : 0.0;
    e.Winding = winding, e.Figure = figure, e.Index = index;
}

template <int Dir>
inline const Vec2* ChainRun(const Vec2* q, const Vec2* end, CellEdge*& e, BoxPoint& prev, BoxPoint shift, int fig,
                            int k) {
    do {
        const BoxPoint c{q->X - shift.x, q->Y - shift.y};
        if (Dir > 0)
            SetSloped(*e++, prev, c, 1, fig, k++);
        else
            SetSloped(*e++, c, prev, -1, fig, k++);
        prev = c;
        ++q;
    } while (q != end && (Dir > 0 ? q->Y > q[-1].Y : q->Y < q[-1].Y));
    return q;
}
#endif

// Adds one figure. Points that repeat are passed over, as a zero-length edge has no direction,
// so that neighbours along the figure share their joint. A figure of horizontal edges only covers
// nothing and adds nothing, not even to the box, as in the strips. Its first and last chains may
// run the same way: they stay two chains meeting at the first point. Comparisons are of the
// points as given (a repeat compares as the point it repeats, whatever the sign of a zero), so
// the tables do not depend on how the shift to the box rounds. The counts live in locals while
// it runs, as the edges' stores could otherwise alias them.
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
    const BoxPoint shift{sx, sy};
    auto toBox = [sx, sy](const Vec2& v) { return BoxPoint{v.X - sx, v.Y - sy}; };
#endif
    BoxPoint prev = toBox(p[0]);
    int k = 0, chainDir = 0, chainFirst = -1;
    // A chain opens at its first edge and closes at a flat or a turn.
    auto open = [&](int d) {
        if (d == chainDir) return;
        CloseChain(chains, nChains, edges, nEdges, chainFirst, chainDir);
        chainFirst = nEdges;
        chainDir = d;
    };
    auto flat = [&](const Vec2& a, const Vec2& cur) {
        const BoxPoint c = toBox(cur);
        CellEdge& e = flats[nFlats++];
        if (cur.X > a.X)
            SetFlat(e, prev, c, fig, k);
        else
            SetFlat(e, c, prev, fig, k);
        // A chain ends at a flat, so that each edge of a chain starts where the one before ended.
        CloseChain(chains, nChains, edges, nEdges, chainFirst, chainDir);
        chainFirst = -1, chainDir = 0;
        ++k;
        prev = c;
    };
    auto run = [&](auto dir, const Vec2* q, const Vec2* stop) {
        open(dir.value);
        CellEdge* e = edges + nEdges;
        q = ChainRun<decltype(dir)::value>(q, stop, e, prev, shift, fig, k);
        const int added = static_cast<int>(e - (edges + nEdges));
        nEdges += added, k += added;
        return q;
    };
    using Down = std::integral_constant<int, 1>;
    using Up = std::integral_constant<int, -1>;
    const Vec2* const end = p + count;
    for (const Vec2* q = p + 1; q != end;) {
        if (q->Y > q[-1].Y) {
            q = run(Down(), q, end);
        } else if (q->Y < q[-1].Y) {
            q = run(Up(), q, end);
        } else {
            if (q->X != q[-1].X) flat(q[-1], *q);
            ++q;
        }
    }
    // The closing edge, back to the first point.
    const Vec2& a = end[-1];
    if (p->Y > a.Y)
        run(Down(), p, p + 1);
    else if (p->Y < a.Y)
        run(Up(), p, p + 1);
    else if (p->X != a.X)
        flat(a, *p);
    CloseChain(chains, nChains, edges, nEdges, chainFirst, chainDir);
    t.NEdges = nEdges, t.NFlats = nFlats, t.NChains = nChains;
    t.FigureEdges[fig] = k;
    t.Samples[t.NSamples++].Edge = chains[firstChain].First;
}

// Chains in order of their tops, and of their first edges where the tops are equal. Chains are
// made in order of their edges, so the order of the first edges is the order they were made in,
// and an insertion sort, which keeps that order among equal tops, need only compare the tops
// (it beats a general sort up to a few dozen chains). Tops are positive, so their bits order
// them as integers, which compare without the unordered case of doubles.
inline uint64_t TopBits(const CellChain& c) {
    uint64_t b;
    std::memcpy(&b, &c.Top, sizeof b);
    return b;
}

inline void InsertChains(Tables& t) {
    for (int i = 1; i < t.NChains; ++i) {
        const CellChain c = t.Chains[i];
        const uint64_t top = TopBits(c);
        int j = i - 1;
        for (; j >= 0 && top < TopBits(t.Chains[j]); --j) t.Chains[j + 1] = t.Chains[j];
        t.Chains[j + 1] = c;
    }
}

void SortChains(Tables& t) {
    if (t.NChains > 32) {
        std::sort(t.Chains, t.Chains + t.NChains, [](const CellChain& a, const CellChain& b) {
            const uint64_t x = TopBits(a), y = TopBits(b);
            return x < y || (x == y && a.First < b.First);
        });
        return;
    }
    InsertChains(t);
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

// Every figure of FillFixed, of at most FixedPoints edges, is a small one.
static_assert(FixedPoints <= SmallFigure, "ClassifySmall holds every edge of a fixed figure");

bool ClassifySmall(const Tables& t) {
    const int ne = t.NEdges, nf = t.NFlats;
    auto at = [&](int i) -> const CellEdge& { return i < ne ? t.Edges[i] : t.Flats[i - ne]; };
    if (t.NFigures == 1) {
        // One figure (every side-wall quad): neighbours are told by their positions alone, and
        // of a quad's six pairs only the two opposite sides are compared.
        const int k = t.FigureEdges[0], n = ne + nf;
        const CellEdge* e[SmallFigure];
        int index[SmallFigure];
        for (int i = 0; i < n; ++i) e[i] = &at(i), index[i] = e[i]->Index;
        if (n == 4 && k == 4) {
            // A quad: its edges are numbered 0 to 3 along it, and only opposite sides can meet.
            const CellEdge* side[4];
            for (int i = 0; i < 4; ++i) side[index[i]] = e[i];
            for (int i = 0; i < 2; ++i)
                if (BoxesMeet(*side[i], *side[i + 2]) && Meet(*side[i], *side[i + 2])) return false;
            return true;
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const int d = index[i] > index[j] ? index[i] - index[j] : index[j] - index[i];
                if (d != 1 && d != k - 1 && BoxesMeet(*e[i], *e[j]) && Meet(*e[i], *e[j])) return false;
            }
        return true;
    }
    for (int i = 0; i < ne + nf; ++i)
        for (int j = i + 1; j < ne + nf; ++j)
            if (!Joint(at(i), at(j), t.FigureEdges) && BoxesMeet(at(i), at(j)) && Meet(at(i), at(j))) return false;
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
        auto keep = [&](CellLane* l) {
            out[m++] = l;
            w += l->Step;
            lowest = std::min(lowest, l->Bottom);
        };
        // A new chain in its place, with the winding left of it.
        auto join = [&](CellLane* g) {
            if (!InOrder(g, y, fe, prev, before, tied) || (sides && !check.Add(g->Step > 0 ? w : w - 1))) return false;
            keep(g);
            return true;
        };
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
                if (!join(fresh[q++])) return false;
                nextX = q < nn ? fresh[q]->X : INFINITY;
            }
            if (!InOrder(l, y, fe, prev, before, tied)) return false;
            if (!ends) keep(l);
        }
        for (; q < nn; ++q)
            if (!join(fresh[q])) return false;
        if (f < nf && t.Flats[f].Y0 <= y && (f = FlatsAt(t.Flats, f, nf, in, n, fresh, nn, y, fe)) < 0) return false;
        std::swap(in, out);
        n = m;
        bottom = lowest;
    }
    return true;
}

// ---- Accumulation ----

// A winding of 1 in the cells' unit, 2^-32 of a pixel (a power of two: scaling by it rounds nothing).
const double CellUnit = 4294967296.0;

struct CellRow {
    double* Cells;  // (area, cover) of column c at 2 * (1 + c - Base); columns Base - 1 and Base + W spare.
                    // Both in 2^-32 of a pixel (a power of two: scaling by it rounds nothing).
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
    // To the marks of the row below, of the same word.
    void Down(int words) {
        Bits[Word] |= Pending;
        Bits += words, Pending = 0;
    }
    ~Marks() { Bits[Word] |= Pending; }
};

// The marks of a row of one word that the row sweep hands straight to the emitter, never stored.
struct WordMarks {
    uint64_t Pending = 0;
    void Set(int i) { Pending |= 1ull << i; }
};

// The row is read in integers, 1/65536 of a coverage unit (a cell's value rounded to that), so
// that nothing the walk keeps across the callbacks lives in a register a call may clobber.
inline int64_t Fixed(const double* v) {
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_load_sd(v));
#else
    return std::llrint(*v);
#endif
}

// Coverage of a cell whose covers left of it and own area sum to v: the integral of the winding
// over the pixel, truncated.
inline int CoverageOf(int64_t v) {
    const int64_t a = v < 0 ? -v : v;
    return static_cast<int>(std::min<int64_t>(a >> 16, 65535));
}

void NoPixel(void*, int, int, int) {}
void NoRun(void*, int, int, int, int) {}

struct Direct {
    PixelCallback Pixel;
    RunCallback Run;
    void* User;
    Direct(PixelCallback pixel, RunCallback run, void* user)
        : Pixel(pixel ? pixel : NoPixel), Run(run ? run : NoRun), User(user) {}
    void Report(int x0, int x1, int y, int coverage) const {
        if (x1 - x0 == 1)
            Pixel(User, x0, y, coverage);
        else
            Run(User, x0, x1, y, coverage);
    }
    void EndRow(int, int, int) const {}
};

// The row's covered runs listed and handed over once the row is complete. The list's next slot
// is written with every run and passed only by a covered one.
struct RowsOut {
    CoverageRowCallback Row;
    void* User;
    CoverageRun* Runs;  // room for a run in every column
    mutable CoverageRun* At = nullptr;
    void Report(int x0, int x1, int, int coverage) const {
        *At = CoverageRun{x0, x1, coverage};
        At += coverage != 0;
    }
    void EndRow(int, int, int y) const {
        if (At != Runs) Row(User, y, Runs, static_cast<int>(At - Runs));
        At = Runs;
    }
};

// The walk over a row's marked cells, left to right, with the running sum of the covers left of
// the next cell. The open run starts at column From with coverage Open; the first is cell 1's (an
// unmarked cell holds 0), so that the walk never has to ask whether a run is open. The spare
// cells are cleared as it starts.
template <class O>
struct RowWalk {
    O& Out;
    double* const Cells;
    const int Base, Right, Y;  // column of cell 0, the right spare cell, the row
    int64_t Acc;
    int From, Open, Next = 1;

    RowWalk(O& out, double* cells, int base, int w, int y)
        : Out(out), Cells(cells), Base(base), Right(w + 1), Y(y), Acc(Fixed(cells + 1)), From(base + 1) {
        cells[0] = cells[1] = 0.0;
        cells[2 * Right] = cells[2 * Right + 1] = 0.0;
        Open = CoverageOf(Acc + Fixed(cells + 2));
    }
    // Only what the walk keeps lives across the call: the run it reports is taken off first.
    void Change(int x, int coverage) {
        const int f = From, o = Open;
        From = x, Open = coverage;
        Out.Report(f, x, Y, o);
    }
    // Marked cell i, after the unmarked ones since the last, which all have the coverage of the sum.
    void Cell(int i) {
        if (i > Next) {
            const int g = CoverageOf(Acc);
            if (g != Open) Change(Base + Next, g);
        }
        double* c = Cells + 2 * i;
        const int v = CoverageOf(Acc + Fixed(c));
        Acc += Fixed(c + 1);
        c[0] = c[1] = 0.0;
        Next = i + 1;
        if (v != Open) Change(Base + i, v);
    }
    void End() {
        if (Next < Right) {
            const int g = CoverageOf(Acc);
            if (g != Open) Change(Base + Next, g);
        }
        Change(Base + Right, 0);
        Out.EndRow(Base + 1, Base + Right, Y);
    }
};

// A row of one word, its marks given: the spare cells' marks are masked off rather than cleared.
// The output is the caller's own copy, so that its state can live in registers.
template <class O>
inline void EmitWord(double* cells, uint64_t word, int w, int base, int y, O& out) {
    RowWalk<O> walk(out, cells, base, w, y);
    word &= ~(1ull | (1ull << walk.Right));  // Right is at most 63
    for (; word; word &= word - 1) walk.Cell(__builtin_ctzll(word));
    walk.End();
}

// A row of several words.
template <class O>
__attribute__((always_inline)) inline void EmitWords(double* cells, uint64_t* bits, int w, int words, int base, int y,
                                                     O& out) {
    RowWalk<O> walk(out, cells, base, w, y);
    bits[0] &= ~1ull;
    bits[walk.Right >> 6] &= ~(1ull << (walk.Right & 63));
    for (int k = 0; k < words; ++k) {
        uint64_t word = bits[k];
        if (!word) continue;
        bits[k] = 0;
        for (; word; word &= word - 1) walk.Cell((k << 6) + __builtin_ctzll(word));
    }
    walk.End();
}

// The output as the emitters hold it: their own copy of a row list, whose count then lives in a
// register, and of the callbacks for rows of one word; the callbacks of long rows are read where
// they are called.
template <bool OneWord, class Out>
using HeldOut = typename std::conditional<OneWord || std::is_same<Out, RowsOut>::value, Out, const Out&>::type;

// Reports row y (of several words of marks) as maximal runs of equal coverage over all W columns
// and clears what it touched. Between two touched cells the coverage is the running sum of the
// covers. The spare cells are never reported: the left one's cover counts for every column, the
// right one's for none. A run is reported as soon as the next one opens, from inside the walk
// over the marks, so that nothing is listed and read back.
template <class Out>
__attribute__((noinline)) void EmitRow(CellRow& r, int y, const Out& shared) {
    HeldOut<false, Out> out = shared;
    EmitWords(r.Cells, r.Bits, r.W, r.Words, r.Base - 1, y, out);
}

// Rows row0 .. rowLast of a grid, row k (from 1) at cells + stride * k and bits + words * k.
template <bool OneWord, class Out>
__attribute__((noinline)) void EmitGrid(const CellRow& r, double* cells, uint64_t* bits, size_t stride, int row0,
                                        int rowLast, const Out& shared) {
    HeldOut<OneWord, Out> out = shared;
    const int w = r.W, words = r.Words, base = r.Base - 1;
    for (int y = row0; y <= rowLast; ++y) {
        cells += stride, bits += words;
        if (OneWord) {
            const uint64_t word = bits[0];
            bits[0] = 0;
            EmitWord(cells, word, w, base, y, out);
        } else {
            EmitWords(cells, bits, w, words, base, y, out);
        }
    }
}

// A chain's path through one row, one cell at a time. Inside cell c a part from (x1, y1) to
// (x2, y2) adds cover w * (y2 - y1) and area w * (y2 - y1) * (u1 + u2) / 2, the area right of it,
// with u = c + 1 - x. The path is continuous, so the parts of one visit to a cell are summed here
// and added to the cell once, when the path leaves it. The cell of x is its truncation: x lies
// within a rounding of the figures' box, which runs from 1 to W + 1 in cells.
template <class M>
struct CellPath {
    double* Cells;
    M& Mark;
    double W, HalfW;  // winding of the chain in the cells' unit, and half of it
    int Cell;         // cell of the current visit
    double Right;     // its right side, Cell + 1
    double X, Y, U;   // where the path stands, and Right - X
    double YEnter;    // y where it entered the cell
    double Sum;       // of the visit's parts' (y2 - y1) * (u1 + u2)

    CellPath(double* cells, M& mark, double w, double x, double y)
        : Cells(cells), Mark(mark), W(w), HalfW(0.5 * w), Cell(static_cast<int>(x)), Right(Cell + 1.0), X(x),
          Y(y), U(Right - x), YEnter(y), Sum(0.0) {}

    // From the bottom of a row into the same cell of the row below.
    void Down(size_t stride, int words) {
        Leave();
        Cells += stride;
        Mark.Down(words);
        YEnter = Y, Sum = 0.0;
    }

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
            if (Cell < cb)
                Cross<1>(e, cb);
            else
                Cross<-1>(e, cb);
        }
        const double u2 = Right - x2;
        Sum += (y2 - Y) * (U + u2);
        X = x2, Y = y2, U = u2;
    }
    // To the boundary of cell cb that the path enters it by, one way: the boundary is at u = 0
    // going right, u = 1 going left. Boundaries are whole numbers, so the new cell's right side
    // follows from the last one without a conversion.
    template <int Step>
    void Cross(const CellEdge& e, int cb) {
        const double xa = X, ya = Y, k = e.K;
        double xb = Step > 0 ? Right : Right - 1.0, yb = ya + (xb - xa) * k;
        Sum += (yb - Y) * (Step > 0 ? U : U + 1.0);
        Y = yb;
        Leave();
        for (Cell += Step; Cell != cb; Cell += Step) {
            const double xn = xb + Step, yn = ya + (xn - xa) * k, h = W * (yn - yb);
            double* c = Cells + 2 * Cell;
            c[0] += 0.5 * h;
            c[1] += h;
            Mark.Set(Cell);
            xb = xn, yb = yn;
        }
        Right = Step > 0 ? xb + 1.0 : xb;
        X = xb, Y = yb, U = Step > 0 ? 1.0 : 0.0;
        YEnter = yb, Sum = 0.0;
    }
};

// Adds every chain's part inside the row from yTop to the cells and moves the cursors to the
// next row. Returns whether a chain ended.
template <class M>
__attribute__((always_inline)) inline bool AddRowTo(const CellEdge* edges, CellCursor* cur, int ncur, double yTop, double* cells, M& marks) {
    const double yBottom = yTop + 1.0;
    bool finished = false;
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
                double* cell = cells + 2 * ca;
                cell[0] += h * (static_cast<double>(ca + 1) - 0.5 * (xa + xb));
                cell[1] += h;
                marks.Set(ca);
                continue;
            }
            CellPath<M> p(cells, marks, c.W, xa, y0);
            p.LineTo(*E, xb, yBottom);
            p.Leave();
            continue;
        }
        // Edges that end inside the row first, with one test each; the last edge reaches the
        // bottom or goes past it.
        CellPath<M> p(cells, marks, c.W, c.X, y0);
        for (;;) {
            const double y1 = E->Y1;
            if (y1 < yBottom) {
                p.LineTo(*E, E->X1, y1);
                if (e == c.Last) {
                    c.Edge = -1;
                    finished = true;
                    break;
                }
                e += c.Step;
                E = edges + e;
                continue;
            }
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
            } else {
                e += c.Step;
                c.Edge = e, c.X = edges[e].X0;
            }
            break;
        }
        p.Leave();
    }
    return finished;
}

// A row of several words of marks: its chains' parts added into r.
__attribute__((noinline)) bool AddRow(const CellEdge* edges, CellCursor* cur, int ncur, double yTop, CellRow& r) {
    Marks<false> marks(r.Bits);
    return AddRowTo(edges, cur, ncur, yTop, r.Cells, marks);
}

// The sweep: chains join at the row of their top, in order; inside a row every chain adds the
// parts of its edges there, then the row is reported.
template <bool OneWord, class Out>
void SweepRows(const Tables& t, CellCursor* cur, int row0, int rowLast, CellRow& r, const Out& shared) {
    const CellEdge* const edges = t.Edges;
    const CellChain* const chains = t.Chains;
    const int nChains = t.NChains;
    const double yShift = t.YShift;
    double* const cells = r.Cells;
    const int w = r.W, base = r.Base - 1;
    Out out = shared;
    int ncur = 0, nextChain = 0;
    for (int y = row0; y <= rowLast; ++y) {
        const double yTop = y - yShift;
        while (nextChain < nChains && chains[nextChain].Top < yTop + 1.0) {
            const CellChain& c = chains[nextChain++];
            CellCursor& n = cur[ncur++];
            n.Edge = c.First, n.Last = c.Last, n.Step = c.Step;
            n.W = c.Step * CellUnit;
            n.X = edges[c.First].X0;
        }
        // A row of one word keeps its marks in a register from the chains to the emitter.
        WordMarks marks;
        bool finished;
        if constexpr (OneWord)
            finished = AddRowTo(edges, cur, ncur, yTop, cells, marks);
        else
            finished = AddRow(edges, cur, ncur, yTop, r);
        if (finished) {
            int k = 0;
            for (int a = 0; a < ncur; ++a)
                if (cur[a].Edge >= 0) cur[k++] = cur[a];
            ncur = k;
        }
        if constexpr (OneWord)
            EmitWord(cells, marks.Pending, w, base, y, out);
        else
            EmitRow(r, y, out);
    }
}

template <class Out>
void SweepCells(const Tables& t, CellCursor* cur, int row0, int rowLast, CellRow& r, const Out& out) {
    if (r.Words == 1)
        SweepRows<true>(t, cur, row0, rowLast, r, out);
    else
        SweepRows<false>(t, cur, row0, rowLast, r, out);
}

// Figures of at most GridCells cells in their box: every chain walks down its whole length once
// into the cells of all its rows, with no cursor to keep and nothing to set up again in every
// row, and the rows are reported after. Row k (y from k to k + 1) has its cells and marks at
// r.Cells + stride * (k - 1) and r.Bits + r.Words * (k - 1).
enum { GridCells = 1 << 16 };

template <bool OneWord, class Out>
__attribute__((noinline)) void SweepGrid(const Tables& t, int row0, int rowLast, const CellRow& r, const Out& out) {
    const size_t stride = 2 * (static_cast<size_t>(r.W) + 2);
    const int words = r.Words;
    double* const cells = r.Cells - stride;
    uint64_t* const bits = r.Bits - words;
    const CellEdge* const edges = t.Edges;
    for (int n = 0; n < t.NChains; ++n) {
        const CellChain& ch = t.Chains[n];
        const CellEdge* E = edges + ch.First;
        const int k = static_cast<int>(E->Y0);
        Marks<OneWord> marks(bits + static_cast<size_t>(words) * k);
        CellPath<Marks<OneWord>> p(cells + stride * k, marks, ch.Step * CellUnit, E->X0, E->Y0);
        double bottom = k + 1.0;
        for (int e = ch.First;; e += ch.Step) {
            E = edges + e;
            const double y1 = E->Y1;
            if (y1 > bottom) {
                // Row to row, x moves by the slope: only the first boundary is measured from the
                // edge's top.
                double x = XAt(*E, bottom);
                for (;;) {
                    p.LineTo(*E, x, bottom);
                    p.Down(stride, words);
                    bottom += 1.0;
                    if (!(y1 > bottom)) break;
                    x += E->S;
                }
            }
            p.LineTo(*E, E->X1, y1);
            if (e == ch.Last) break;
        }
        p.Leave();
    }
    EmitGrid<OneWord>(r, cells, bits, stride, row0, rowLast, out);
}

// The grid when the box is small enough, with the scratch grown to hold it; false otherwise.
template <class Out>
bool SweepSmall(const Tables& t, int row0, int rowLast, CellRow& r, std::vector<double>& cells,
                std::vector<uint64_t>& bits, const Out& out) {
    const size_t n = (static_cast<size_t>(r.W) + 2) * static_cast<size_t>(rowLast - row0 + 1);
    if (n > GridCells) return false;
    const size_t words = static_cast<size_t>(r.Words) * static_cast<size_t>(rowLast - row0 + 1);
    if (cells.size() < 2 * n) cells.resize(2 * n);
    if (bits.size() < words) bits.resize(words);
    r.Cells = cells.data(), r.Bits = bits.data();
    if (r.Words == 1)
        SweepGrid<true>(t, row0, rowLast, r, out);
    else
        SweepGrid<false>(t, row0, rowLast, r, out);
    return true;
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

// A row of the figures' box, without its tables yet; *cells is its count of cells, spares included.
CellRow RowShape(const Tables& t, size_t* cells) {
    CellRow r;
    r.Cells = nullptr, r.Bits = nullptr;
    r.Base = t.Base;
    r.W = FloorD(t.MaxX) - r.Base + 1;
    *cells = static_cast<size_t>(r.W) + 2;
    r.Words = static_cast<int>((*cells + 63) / 64);
    return r;
}

CellRow BindRow(const Tables& t, std::vector<double>& cells, std::vector<uint64_t>& bits) {
    size_t n;
    CellRow r = RowShape(t, &n);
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
    const int row0 = RowOf(t.MinY), rowLast = RowOf(t.MaxY);
    const Direct out(pixelCallback, runCallback, user);
    if (SweepSmall(t, row0, rowLast, r, sc.Cells, sc.Bits, out)) return true;
    if (sc.Cursors.size() < static_cast<size_t>(t.NChains)) sc.Cursors.resize(t.NChains);
    SweepCells(t, sc.Cursors.data(), row0, rowLast, r, out);
    return true;
}

namespace {

// FillFixed's row on the stack (on the heap where it is wider than FixedCells).
template <class Sweep>
__attribute__((noinline)) bool FillFixedOnStack(const Tables& t, size_t n, CellRow r, CellCursor* cursors, Sweep sweep) {
    double inlineCells[2 * (FixedCells + 2)];
    uint64_t inlineBits[(FixedCells + 2 + 63) / 64];
    std::vector<double> heapCells;
    std::vector<uint64_t> heapBits;
    if (n <= FixedCells + 2) {
        std::memset(inlineCells, 0, sizeof(double) * 2 * n);
        // Mostly one word: a store, not a call.
        inlineBits[0] = 0;
        if (r.Words > 1) std::memset(inlineBits + 1, 0, sizeof(uint64_t) * (r.Words - 1));
        r.Cells = inlineCells;
        r.Bits = inlineBits;
    } else {
        heapCells.assign(2 * n, 0.0);
        heapBits.assign(r.Words, 0);
        r.Cells = heapCells.data();
        r.Bits = heapBits.data();
    }
    sweep(t, cursors, RowOf(t.MinY), RowOf(t.MaxY), r);
    return true;
}

// FillByCellsFixed's tables, with sweep(t, cursors, row0, rowLast, r) reporting the rows: the
// row's cells and marks on the stack, or with store in its vectors.
template <class Sweep>
bool FillFixed(const FigureRef& figure, Sweep sweep, FixedRowStore* store = nullptr) {
    if (figure.Count > FixedPoints) return false;
    CellEdge edges[FixedPoints], flats[FixedPoints];
    CellChain chains[FixedPoints];
    CellSample samples[1];
    int figureEdges[1];
    Tables t;
    t.Edges = edges, t.Flats = flats, t.Chains = chains, t.Samples = samples, t.FigureEdges = figureEdges;
    SetBox(t, &figure, 1);
    AddFigure(figure, t);
    InsertChains(t);  // at most FixedPoints
    const FillMethod how = MethodFor(t, nullptr);
    if (how != FillMethod::Cells) return how == FillMethod::Nothing;
    CellCursor cursors[FixedPoints];
    if (store) {
        // Like CellScratch's, the store's cells and marks are all 0 between calls.
        CellRow r = BindRow(t, store->Cells, store->Bits);
        sweep(t, cursors, RowOf(t.MinY), RowOf(t.MaxY), r);
        return true;
    }
    size_t n;
    const CellRow r = RowShape(t, &n);
    return FillFixedOnStack(t, n, r, cursors, sweep);
}

}  // namespace

bool FillByCellsRows(const FigureRef* figures, int count, CoverageRowCallback rowCallback, void* user,
                     CellScratch& sc, std::vector<CoverageRun>& runs) {
    Tables t = BindTables(figures, count, sc);
    const FillMethod how = MethodFor(t, &sc);
    if (how != FillMethod::Cells) return how == FillMethod::Nothing;
    CellRow r = BindRow(t, sc.Cells, sc.Bits);
    if (runs.size() < static_cast<size_t>(r.W)) runs.resize(static_cast<size_t>(r.W));
    RowsOut out;
    out.Row = rowCallback, out.User = user, out.Runs = out.At = runs.data();
    const int row0 = RowOf(t.MinY), rowLast = RowOf(t.MaxY);
    if (SweepSmall(t, row0, rowLast, r, sc.Cells, sc.Bits, out)) return true;
    if (sc.Cursors.size() < static_cast<size_t>(t.NChains)) sc.Cursors.resize(t.NChains);
    SweepCells(t, sc.Cursors.data(), row0, rowLast, r, out);
    return true;
}

bool FillByCellsFixed(const FigureRef& figure, PixelCallback pixelCallback, RunCallback runCallback, void* user) {
    const Direct out(pixelCallback, runCallback, user);
    return FillFixed(figure, [&](const Tables& t, CellCursor* cur, int row0, int rowLast, CellRow& r) {
        SweepCells(t, cur, row0, rowLast, r, out);
    });
}

bool FillByCellsFixedRows(const FigureRef& figure, CoverageRowCallback rowCallback, void* user, FixedRowStore& store) {
    return FillFixed(
        figure,
        [&](const Tables& t, CellCursor* cur, int row0, int rowLast, CellRow& r) {
            // The runs of a row of a wall (a few pixels) on the stack, in a frame still under a page.
            enum { InlineRuns = 200 };
            CoverageRun inlineRuns[InlineRuns];
            CoverageRun* runs = inlineRuns;
            if (r.W > InlineRuns) {
                if (store.Runs.size() < static_cast<size_t>(r.W)) store.Runs.resize(static_cast<size_t>(r.W));
                runs = store.Runs.data();
            }
            RowsOut out;
            out.Row = rowCallback, out.User = user, out.Runs = out.At = runs;
            SweepCells(t, cur, row0, rowLast, r, out);
        },
        &store);
}

}  // namespace filler
