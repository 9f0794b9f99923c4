#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cfenv>
#include <cstdlib>
#include <limits>
#include <new>
#include <map>
#include <random>
#include <vector>

#include "geometry/filler.h"
#include "geometry/filler_cells.h"
#include "geometry/stroke.h"
#include "tests/geometry/filler_reference.h"
#if defined(VELMORA_TEST_GLYPHS)
#include "tests/geometry/glyph_outlines.h"
#endif

namespace {

const double kPi = 3.14159265358979323846;

struct Call {
    bool pixel;
    int x0, x1, y, cov;
    bool operator==(const Call& o) const {
        return pixel == o.pixel && x0 == o.x0 && x1 == o.x1 && y == o.y && cov == o.cov;
    }
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << (c.pixel ? "P(" : "R(") << c.x0 << ".." << c.x1 << " y" << c.y << " =" << c.cov << ")";
}

typedef std::vector<Call> Calls;

void OnPixel(void* user, int x, int y, int cov) { static_cast<Calls*>(user)->push_back({true, x, x + 1, y, cov}); }
void OnRun(void* user, int x0, int x1, int y, int cov) { static_cast<Calls*>(user)->push_back({false, x0, x1, y, cov}); }

typedef std::vector<std::vector<Vec2>> Shape;

DynArray<Contour> ToContours(const Shape& s) {
    DynArray<Contour> out(0, 16);
    for (const auto& pts : s) {
        Contour c(0, static_cast<int>(pts.size()));
        for (const Vec2& p : pts) c.Points.Add(p);
        out.Add(c);
    }
    return out;
}

DynArray<Vec2> ToPoints(const std::vector<Vec2>& pts) {
    DynArray<Vec2> out(0, 16);
    for (const Vec2& p : pts) out.Add(p);
    return out;
}

Calls Fill(const Shape& s, bool nonzero = false) {
    Calls c;
    FillPolygon(ToContours(s), OnPixel, OnRun, &c, 65535, nonzero);
    return c;
}
Calls FillFixed(const std::vector<Vec2>& pts, bool nonzero = false) {
    Calls c;
    FillPolygonFixed(ToPoints(pts), OnPixel, OnRun, &c, 65535, nonzero);
    return c;
}
Calls Reference(const Shape& s, bool nonzero, bool fixedSearch = false) {
    Calls c;
    ref::Fill(ToContours(s), OnPixel, OnRun, &c, nonzero, fixedSearch);
    return c;
}

std::vector<Vec2> Rect(float x1, float y1, float x2, float y2) {
    return {Vec2(x1, y1), Vec2(x2, y1), Vec2(x2, y2), Vec2(x1, y2)};
}

// Coverage per pixel from the reported calls.
std::map<std::pair<int, int>, int> CoverageMap(const Calls& calls) {
    std::map<std::pair<int, int>, int> m;
    for (const Call& c : calls)
        for (int x = c.x0; x < c.x1; ++x) m[{x, c.y}] = c.cov;
    return m;
}

double CoverageSum(const Calls& calls) {
    double s = 0;
    for (const Call& c : calls) s += static_cast<double>(c.cov) * (c.x1 - c.x0);
    return s;
}

// ---- Double-precision references ----

struct DEdge {
    double x0, y0, x1, y1;
    int w;
};

std::vector<DEdge> EdgesOf(const Shape& s) {
    std::vector<DEdge> e;
    for (const auto& pts : s) {
        if (pts.size() <= 2) continue;
        for (size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            if (a.Y < b.Y) e.push_back({a.X, a.Y, b.X, b.Y, 1});
            if (b.Y < a.Y) e.push_back({b.X, b.Y, a.X, a.Y, -1});
        }
    }
    return e;
}

// Area covered under the rule: between consecutive vertex or crossing ys the crossings move
// linearly, so the span lengths at the middle of each interval integrate exactly.
double RuleArea(const Shape& s, bool nonzero) {
    std::vector<DEdge> e = EdgesOf(s);
    std::vector<double> ys;
    for (const DEdge& d : e) {
        ys.push_back(d.y0);
        ys.push_back(d.y1);
    }
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); ++j) {
            const DEdge &a = e[i], &b = e[j];
            double ax = a.x1 - a.x0, ay = a.y1 - a.y0, bx = b.x1 - b.x0, by = b.y1 - b.y0;
            double d = ax * by - ay * bx;
            if (d == 0) continue;
            double t = ((b.x0 - a.x0) * by - (b.y0 - a.y0) * bx) / d;
            double u = ((b.x0 - a.x0) * ay - (b.y0 - a.y0) * ax) / d;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1) ys.push_back(a.y0 + t * ay);
        }
    std::sort(ys.begin(), ys.end());
    double area = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        double y0 = ys[i], y1 = ys[i + 1];
        if (!(y1 > y0)) continue;
        double ym = (y0 + y1) / 2;
        std::vector<std::pair<double, int>> xs;
        for (const DEdge& d : e)
            if (d.y0 <= ym && ym < d.y1) xs.push_back({d.x0 + (ym - d.y0) * (d.x1 - d.x0) / (d.y1 - d.y0), d.w});
        std::sort(xs.begin(), xs.end());
        double len = 0;
        int sum = 0;
        for (size_t k = 0; k < xs.size(); ++k) {
            int before = sum;
            sum += xs[k].second;
            bool inside = nonzero ? before != 0 : (k % 2 == 1);
            if (inside && k > 0) len += xs[k].first - xs[k - 1].first;
        }
        area += len * (y1 - y0);
    }
    return area;
}

// Area of a simple polygon inside one pixel (clipped in double precision).
double PixelArea(const std::vector<Vec2>& pts, int px, int py) {
    std::vector<std::pair<double, double>> poly;
    for (const Vec2& p : pts) poly.push_back({p.X, p.Y});
    for (int side = 0; side < 4 && !poly.empty(); ++side) {
        std::vector<std::pair<double, double>> out;
        auto val = [&](const std::pair<double, double>& p) {
            switch (side) {
                case 0: return p.first - px;
                case 1: return (px + 1) - p.first;
                case 2: return p.second - py;
                default: return (py + 1) - p.second;
            }
        };
        for (size_t i = 0; i < poly.size(); ++i) {
            auto a = poly[(i + poly.size() - 1) % poly.size()], b = poly[i];
            double va = val(a), vb = val(b);
            if ((va >= 0) != (vb >= 0)) {
                double t = va / (va - vb);
                out.push_back({a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t});
            }
            if (vb >= 0) out.push_back(b);
        }
        poly.swap(out);
    }
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        auto p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return std::fabs(a) / 2;
}

// ---- Shape generators ----

std::vector<Vec2> RandomPolygon(std::mt19937& rng, int n, float lo, float hi, float snap) {
    std::uniform_real_distribution<float> u(lo, hi);
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        float x = u(rng), y = u(rng);
        if (snap > 0) {
            x = std::round(x / snap) * snap;
            y = std::round(y / snap) * snap;
        }
        pts.push_back(Vec2(x, y));
    }
    return pts;
}

// Simple (star-shaped) polygon around a centre, either orientation.
std::vector<Vec2> RandomStar(std::mt19937& rng, int n, float cx, float cy, float rmin, float rmax, bool reverse) {
    std::uniform_real_distribution<float> r(rmin, rmax);
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        float rr = r(rng);
        pts.push_back(Vec2(cx + rr * static_cast<float>(std::cos(a)), cy + rr * static_cast<float>(std::sin(a))));
    }
    if (reverse) std::reverse(pts.begin(), pts.end());
    return pts;
}

std::vector<Vec2> Circle(float cx, float cy, float r, int n, bool reverse) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        pts.push_back(Vec2(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))));
    }
    if (reverse) std::reverse(pts.begin(), pts.end());
    return pts;
}

// ---- Examples ----

TEST(FillPolygon, SquareOnWholePixels) {
    Calls expect = {
        {false, 10, 12, 10, 65535}, {true, 12, 13, 10, 0},   // column 12 belongs to the box
        {false, 10, 12, 11, 65535}, {true, 12, 13, 11, 0},
        {false, 10, 13, 12, 0},  // closing row of the whole-number bottom
    };
    EXPECT_EQ(Fill({Rect(10, 10, 12, 12)}), expect);
    EXPECT_EQ(FillFixed(Rect(10, 10, 12, 12)), expect);
    EXPECT_EQ(Fill({Rect(10, 10, 12, 12)}, true), expect);
}

TEST(FillPolygon, HalfCoveredCellsMerge) {
    Calls expect = {{false, 10, 12, 10, 32768}, {false, 10, 12, 11, 0}};
    EXPECT_EQ(Fill({Rect(10.5f, 10, 11.5f, 11)}), expect);
    EXPECT_EQ(FillFixed(Rect(10.5f, 10, 11.5f, 11)), expect);
}

TEST(FillPolygon, BowTieSplitsAtItsCrossing) {
    std::vector<Vec2> bow = {Vec2(10, 10), Vec2(14, 14), Vec2(14, 10), Vec2(10, 14)};
    for (const Calls& calls : {FillFixed(bow), Fill({bow})}) {
        auto m = CoverageMap(calls);
        int row10[] = {32768, 0, 0, 32768, 0};
        int row11[] = {65535, 32768, 32768, 65535, 0};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ((m[{10 + i, 10}]), row10[i]) << "x=" << 10 + i;
            EXPECT_EQ((m[{10 + i, 11}]), row11[i]) << "x=" << 10 + i;
        }
        // Symmetric below the crossing at y = 12.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ((m[{10 + i, 12}]), row11[i]);
            EXPECT_EQ((m[{10 + i, 13}]), row10[i]);
        }
        EXPECT_EQ(calls.front().y, 10);
        EXPECT_EQ(calls.back().y, 14);
    }
}

TEST(FillPolygon, RightMostWholeColumnIsReported) {
    Calls c = Fill({{Vec2(0.5f, 0.5f), Vec2(3, 1.5f), Vec2(0.5f, 1.8f)}});
    for (int y : {0, 1}) {
        int minX = 100, maxX = -100;
        for (const Call& k : c)
            if (k.y == y) minX = std::min(minX, k.x0), maxX = std::max(maxX, k.x1 - 1);
        EXPECT_EQ(minX, 0);
        EXPECT_EQ(maxX, 3);
    }
}

TEST(FillPolygon, FillRules) {
    // Two overlapping squares of the same orientation.
    Shape s = {Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)};
    auto eo = CoverageMap(Fill(s, false));
    auto nz = CoverageMap(Fill(s, true));
    EXPECT_EQ((eo[{1, 1}]), 65535);
    EXPECT_EQ((eo[{3, 3}]), 0);  // even-odd: the overlap is a hole
    EXPECT_EQ((eo[{5, 5}]), 65535);
    EXPECT_EQ((nz[{3, 3}]), 65535);  // nonzero: winding 2 is inside
    // Opposite orientation: winding 0 in the overlap under both rules.
    std::vector<Vec2> back = Rect(2, 2, 6, 6);
    std::reverse(back.begin(), back.end());
    auto nz2 = CoverageMap(Fill({Rect(0, 0, 4, 4), back}, true));
    EXPECT_EQ((nz2[{3, 3}]), 0);
    EXPECT_EQ((nz2[{1, 1}]), 65535);
    EXPECT_EQ((nz2[{5, 5}]), 65535);
    // A self-overlapping figure (a pentagram) leaves its centre empty only under even-odd.
    std::vector<Vec2> star;
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 4 * kPi / 5;
        star.push_back(Vec2(20 + 15 * static_cast<float>(std::cos(a)), 20 + 15 * static_cast<float>(std::sin(a))));
    }
    EXPECT_EQ((CoverageMap(Fill({star}, false))[{20, 20}]), 0);
    EXPECT_EQ((CoverageMap(Fill({star}, true))[{20, 20}]), 65535);
    EXPECT_EQ((CoverageMap(FillFixed(star, false))[{20, 20}]), 0);
    EXPECT_EQ((CoverageMap(FillFixed(star, true))[{20, 20}]), 65535);
}

TEST(FillPolygon, CrossingsOfEdgesThatAreNeighboursInOrder) {
    // The hourglass's two slanted edges are consecutive once its horizontal edges are dropped;
    // their crossing must still split the sweep.
    std::vector<Vec2> glass = {Vec2(0, 0), Vec2(10, 0), Vec2(0, 10), Vec2(10, 10)};
    for (const Calls& c : {Fill({glass}), FillFixed(glass), Fill({glass}, true), FillFixed(glass, true)}) {
        auto m = CoverageMap(c);
        EXPECT_EQ((m[{0, 0}]), 32768);
        EXPECT_EQ((m[{5, 1}]), 65535);
        EXPECT_EQ((m[{5, 8}]), 65535);
        EXPECT_EQ((m[{0, 5}]), 0);
        EXPECT_NEAR(CoverageSum(c), 50 * 65536.0, 100 * 1.0);
    }
    // The last edge of one figure and the first of the next cross.
    Shape two = {{Vec2(0, 0), Vec2(2, 0), Vec2(10, 10)}, {Vec2(10, 0), Vec2(0, 10), Vec2(2, 10)}};
    for (bool nz : {false, true}) {
        Calls c = Fill(two, nz);
        EXPECT_NEAR(CoverageSum(c), RuleArea(two, nz) * 65536.0, 100.0);
        EXPECT_EQ(c, Reference(two, nz));
    }
}

// ---- Degenerate and hostile input ----

TEST(FillPolygon, DegenerateContoursAddNothingAndSpareTheRest) {
    Calls square = Fill({Rect(10, 10, 12, 12)});
    // A contour of two points or fewer (or empty) does not blank the glyph it belongs to.
    EXPECT_EQ(Fill({Rect(10, 10, 12, 12), {Vec2(0, 0), Vec2(50, 50)}}), square);
    EXPECT_EQ(Fill({{Vec2(30, 30)}, Rect(10, 10, 12, 12), {}}), square);
    // Alone they draw nothing and make no callback.
    EXPECT_TRUE(Fill({{Vec2(0, 0), Vec2(50, 50)}}).empty());
    EXPECT_TRUE(Fill({{Vec2(3, 3)}}).empty());
    EXPECT_TRUE(Fill({}).empty());
    EXPECT_TRUE(Fill({{}, {}}).empty());
    EXPECT_TRUE(FillFixed({Vec2(0, 0), Vec2(50, 50)}).empty());
    EXPECT_TRUE(FillFixed({}).empty());
    // Only horizontal edges: nothing, and such a flat figure does not widen the others' box.
    EXPECT_TRUE(Fill({{Vec2(0, 5), Vec2(9, 5), Vec2(4, 5)}}).empty());
    EXPECT_EQ(Fill({Rect(10, 10, 12, 12), {Vec2(0, 50), Vec2(90, 50), Vec2(40, 50)}}), square);
    // Collinear points enclose nothing: all reported coverage is 0.
    for (const Call& c : Fill({{Vec2(0, 0), Vec2(5, 5), Vec2(10, 10)}})) EXPECT_EQ(c.cov, 0);
    // Repeated points.
    EXPECT_EQ(Fill({{Vec2(10, 10), Vec2(10, 10), Vec2(12, 10), Vec2(12, 12), Vec2(12, 12), Vec2(10, 12)}}), square);
}

TEST(FillPolygon, NonFiniteCoordinatesSkipTheirContour) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Calls square = Fill({Rect(10, 10, 12, 12)});
    EXPECT_EQ(Fill({Rect(10, 10, 12, 12), {Vec2(0, 0), Vec2(nan, 5), Vec2(3, 9)}}), square);
    EXPECT_EQ(Fill({{Vec2(0, 0), Vec2(inf, 5), Vec2(3, 9)}, Rect(10, 10, 12, 12)}), square);
    EXPECT_TRUE(Fill({{Vec2(nan, nan), Vec2(nan, nan), Vec2(nan, nan)}}).empty());
    EXPECT_TRUE(FillFixed({Vec2(0, 0), Vec2(-inf, 5), Vec2(3, 9), Vec2(1, 1)}).empty());
}

// Checks the row and column contract: rows top to bottom, one after the other, each tiling the
// same columns exactly once, single pixels through the pixel callback.
void ExpectWellFormed(const Calls& calls, int minX, int maxX, int minY, int maxY) {
    ASSERT_FALSE(calls.empty());
    int y = calls.front().y, next = minX;
    EXPECT_EQ(y, minY);
    for (const Call& c : calls) {
        if (c.y != y) {
            ASSERT_EQ(next, maxX + 1) << "row " << y << " incomplete";
            ASSERT_EQ(c.y, y + 1) << "rows out of order";
            y = c.y;
            next = minX;
        }
        ASSERT_EQ(c.x0, next) << "gap or overlap in row " << y;
        ASSERT_GT(c.x1, c.x0);
        ASSERT_EQ(c.pixel, c.x1 - c.x0 == 1);
        ASSERT_GE(c.cov, 0);
        ASSERT_LE(c.cov, 65535);
        next = c.x1;
    }
    EXPECT_EQ(next, maxX + 1);
    EXPECT_EQ(y, maxY);
}

TEST(FillPolygon, FarAndHugeCoordinatesStayBounded) {
    // A triangle reaching far right is clipped at the coordinate limit: the work stays bounded
    // and the pixels near the origin keep their coverage.
    Shape far = {{Vec2(0, 0), Vec2(1e30f, 5), Vec2(0, 10)}};
    Calls c = Fill(far);
    ExpectWellFormed(c, 0, 32768, 0, 10);
    auto m = CoverageMap(c);
    EXPECT_EQ((m[{0, 5}]), 65535);
    EXPECT_EQ((m[{32767, 9}]), 65535);
    // Huge on every side: only the coordinate window is reported, fully covered.
    Calls big = Fill({{Vec2(-1e9f, 3.5f), Vec2(1e9f, 3.5f), Vec2(1e9f, 5.0f), Vec2(-1e9f, 5.0f)}});
    ExpectWellFormed(big, -32768, 32768, 3, 5);
    Calls expect = {{false, -32768, 32768, 3, 32768}, {true, 32768, 32769, 3, 0},
                    {false, -32768, 32768, 4, 65535}, {true, 32768, 32769, 4, 0},
                    {false, -32768, 32769, 5, 0}};
    EXPECT_EQ(big, expect);
    Calls fixed = FillFixed({Vec2(-1e9f, 3.5f), Vec2(1e9f, 3.5f), Vec2(1e9f, 5.0f), Vec2(-1e9f, 5.0f)});
    EXPECT_EQ(fixed, big);
    // Far above and below.
    Calls tall = Fill({{Vec2(1, -1e20f), Vec2(2, -1e20f), Vec2(2, 1e20f)}});
    ASSERT_FALSE(tall.empty());
    EXPECT_EQ(tall.front().y, -32768);
    EXPECT_EQ(tall.back().y, 32768);
}

TEST(FillPolygon, NegativeCoordinatesKeepExactCoverage) {
    // Rows and columns round down, so a figure across the origin is not folded into row 0.
    Calls c = Fill({Rect(-1.5f, -1.5f, 0.5f, 0.5f)});
    ExpectWellFormed(c, -2, 0, -2, 0);
    auto m = CoverageMap(c);
    EXPECT_EQ((m[{-2, -2}]), 16384);
    EXPECT_EQ((m[{-1, -2}]), 32768);
    EXPECT_EQ((m[{0, -2}]), 16384);
    EXPECT_EQ((m[{-2, -1}]), 32768);
    EXPECT_EQ((m[{-1, -1}]), 65535);
    EXPECT_EQ((m[{0, 0}]), 16384);
    EXPECT_EQ(FillFixed(Rect(-1.5f, -1.5f, 0.5f, 0.5f)), c);
}

TEST(FillPolygon, NullCallbacksAreSkipped) {
    FillPolygon(ToContours({Rect(0, 0, 3.5f, 3.5f)}), nullptr, nullptr, nullptr, 65535, false);
    Calls c;
    FillPolygon(ToContours({Rect(0.5f, 0, 3, 3)}), nullptr, OnRun, &c, 65535, false);
    for (const Call& k : c) EXPECT_FALSE(k.pixel);
    EXPECT_FALSE(c.empty());
}

// ---- Against the plain version, exactly ----

Shape RandomShape(std::mt19937& rng, int kind) {
    std::uniform_int_distribution<int> count(3, 24);
    switch (kind % 6) {
        case 0:  // free polygon, self-intersecting, across the origin
            return {RandomPolygon(rng, count(rng), -6, 40, 0)};
        case 1:  // half-pixel grid: many equal ys, shared joints, collinear edges
            return {RandomPolygon(rng, count(rng), 0, 20, 0.5f), RandomPolygon(rng, 5, 0, 20, 1.0f)};
        case 2: {  // ring, like the bowl of a glyph
            float r = std::uniform_real_distribution<float>(5, 30)(rng);
            return {Circle(40, 40, r, 56, false), Circle(40.3f, 39.8f, r * 0.6f, 40, true)};
        }
        case 3:  // several stars
            return {RandomStar(rng, 30, 20, 20, 5, 18, false), RandomStar(rng, 30, 30, 25, 3, 12, true),
                    RandomStar(rng, 12, 12, 30, 2, 6, false)};
        case 4:  // many edges in several 64-edge blocks, crossing each other
            return {RandomStar(rng, 150, 50, 50, 5, 45, false), RandomPolygon(rng, 40, 0, 100, 0)};
        default:  // tiny figures, thin slivers
            return {RandomPolygon(rng, 3, 10, 11.5f, 0), RandomPolygon(rng, 4, 3, 3.2f, 0),
                    {Vec2(0, 0), Vec2(30, 0.2f), Vec2(30, 0.4f)}};
    }
}

// How the filler takes a shape: cells or strips.
filler::FillMethod MethodOf(const Shape& s) {
    std::vector<filler::FigureRef> figures;
    for (const auto& c : s) {
        filler::FigureRef f;
        bool inside;
        if (c.size() > 2 && filler::ScanFigure(c.data(), static_cast<int>(c.size()), &f, &inside)) figures.push_back(f);
    }
    filler::CellScratch scratch;
    return filler::ClassifyFigures(figures.data(), static_cast<int>(figures.size()), scratch);
}

// The largest difference of a reported pixel from its exact coverage (every pixel of the box is
// reported, as ExpectWellFormed checks elsewhere).
int WorstError(const Shape& s, const Calls& calls, bool nonzero) {
    const ref::Areas exact = ref::ExactAreas(ToContours(s), nonzero);
    int worst = 0;
    for (const Call& c : calls)
        for (int x = c.x0; x < c.x1; ++x) worst = std::max(worst, std::abs(c.cov - exact.Coverage(x, c.y)));
    return worst;
}

// The same for a fill by rows, which reports only covered pixels: those it leaves out count as 0.
int WorstRowError(const DynArray<Contour>& figures, const Calls& rows, bool nonzero) {
    const ref::Areas exact = ref::ExactAreas(figures, nonzero);
    const std::map<std::pair<int, int>, int> got = CoverageMap(rows);
    int worst = 0;
    for (const auto& px : got) worst = std::max(worst, std::abs(px.second - exact.Coverage(px.first.first, px.first.second)));
    for (int y = exact.Row0; y < exact.Row0 + exact.H; ++y)
        for (int x = exact.Base; x < exact.Base + exact.W; ++x)
            if (!got.count({x, y})) worst = std::max(worst, exact.Coverage(x, y));
    return worst;
}

// The bound every fill keeps: a pixel's coverage within 8 units of its exact area.
const int Bound = 8;

// Shapes the filler takes by cells: simple figures, nested figures of opposite directions,
// disjoint figures of one direction.
Shape RandomCellShape(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<float> u(0, 1);
    switch (kind % 5) {
        case 0:  // star-shaped, any direction, across the origin
            return {RandomStar(rng, 3 + kind % 40, -2 + 30 * u(rng), -2 + 30 * u(rng), 0.3f, 25, kind % 2 == 1)};
        case 1: {  // ring
            float r = 2 + 30 * u(rng);
            return {Circle(40, 40, r, 8 + kind % 60, false), Circle(40.3f, 39.8f, r * 0.6f, 5 + kind % 50, true)};
        }
        case 2:  // disjoint figures of one direction
            return {RandomStar(rng, 12, 10, 10, 1, 8, false), RandomStar(rng, 30, 30.5f, 12, 2, 9, false),
                    RandomStar(rng, 5, 12, 30, 0.2f, 1.5f, false)};
        case 3: {  // a ring holding an island, like the bowl of a glyph with a dot in it
            float r = 10 + 20 * u(rng);
            return {Circle(40, 40, r, 48, true), Circle(40, 40, r * 0.7f, 40, false), Circle(40, 40, r * 0.3f, 24, true)};
        }
        default:  // tiny and thin figures
            return {RandomStar(rng, 7, 5.5f, 5.5f, 0.01f, 0.6f, false),
                    {Vec2(0, 0), Vec2(30, 0.2f), Vec2(30, 0.4f)},
                    {Vec2(10, 2), Vec2(10.001f, 2), Vec2(10.0005f, 25)}};
    }
}

// Every shape: filled by strips, the calls are those of the plain strip sweep, byte for byte;
// filled by cells, every pixel is within the bound. Both kinds occur.
TEST(FillPolygon, StripsUnchangedAndCellsWithinTheBound) {
    std::mt19937 rng(1234);
    int cells = 0, strips = 0;
    for (int i = 0; i < 900; ++i) {
        Shape s = i % 3 == 2 ? RandomCellShape(rng, i) : RandomShape(rng, i);
        const filler::FillMethod how = MethodOf(s);
        for (bool nz : {false, true}) {
            Calls got = Fill(s, nz);
            if (how == filler::FillMethod::Strips) {
                ASSERT_EQ(got, Reference(s, nz)) << "case " << i << " nonzero " << nz;
                ASSERT_LE(WorstError(s, got, nz), Bound) << "case " << i << " nonzero " << nz;
                ++strips;
            } else {
                ASSERT_LE(WorstError(s, got, nz), Bound) << "case " << i << " nonzero " << nz;
                ++cells;
            }
        }
    }
    EXPECT_GT(cells, 400);
    EXPECT_GT(strips, 400);
}

// The sweep finds the crossings of a wide fill among the edges near each in x: overlapping rings
// in a line (a line of glyphs' touching strokes), long flat edges crossing many short ones far
// apart, bow ties side by side and a figure of edges that all share one x. The strips give what
// the plain reference sweep gives.
TEST(FillPolygon, CrossingsFoundAcrossAWideFill) {
    Shape rings, bars, ties;
    for (int k = 0; k < 12; ++k) {
        rings.push_back(Circle(20 + 15.5f * k, 30.25f, 10, 24, false));
        rings.push_back(Circle(20.3f + 15.5f * k, 30.5f, 4.5f, 16, true));
        bars.push_back(Rect(10 + 17.25f * k, 2.5f, 13.5f + 17.25f * k, 60.75f));
        const float x = 5 + 23.5f * k;
        ties.push_back({Vec2(x, 0), Vec2(x + 30, 20.5f), Vec2(x + 30, 0.25f), Vec2(x, 20)});
    }
    bars.push_back({Vec2(0, 20.5f), Vec2(230, 31.25f), Vec2(229.5f, 36), Vec2(0.5f, 26)});
    const Shape cases[] = {
        rings,
        bars,
        ties,
        {{Vec2(7.5f, 0), Vec2(7.5f, 40), Vec2(7.5f, 10.25f), Vec2(7.5f, 30.5f)}, Rect(0, 5, 15, 35)},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        for (bool nz : {false, true}) {
            ASSERT_EQ(filler::FillMethod::Strips, MethodOf(cases[i])) << "case " << i;
            EXPECT_EQ(Fill(cases[i], nz), Reference(cases[i], nz)) << "case " << i << " nonzero " << nz;
        }
}

TEST(FillPolygonFixed, StripsUnchangedAndCellsWithinTheBound) {
    std::mt19937 rng(99);
    int cells = 0, strips = 0;
    for (int i = 0; i < 3000; ++i) {
        float snap = (i % 3 == 0) ? 0.5f : 0.0f;
        std::vector<Vec2> q = RandomPolygon(rng, (i % 7 == 0) ? 3 : 4 + i % 3, -3, 25, snap);
        for (bool nz : {false, true}) {
            Calls got = FillFixed(q, nz);
            if (MethodOf({q}) == filler::FillMethod::Strips) {
                ASSERT_EQ(got, Reference({q}, nz, true)) << "case " << i << " nonzero " << nz;
                ++strips;
            } else {
                ASSERT_LE(WorstError({q}, got, nz), Bound) << "case " << i;
                ++cells;
            }
        }
    }
    EXPECT_GT(cells, 1000);
    EXPECT_GT(strips, 1000);
}

// The rows' runs of FillPolygonFixedRows, each as the call FillPolygonFixed would make for it;
// an empty row list and a row callback with nothing in it both fail the comparison.
struct RowCalls {
    Calls calls;
    bool emptyRow = false, outOfOrder = false;
    int lastY = std::numeric_limits<int>::min();
};
void OnRow(void* user, int y, const CoverageRun* runs, int n) {
    RowCalls& r = *static_cast<RowCalls*>(user);
    if (n <= 0) r.emptyRow = true;
    if (y <= r.lastY) r.outOfOrder = true;
    r.lastY = y;
    for (int i = 0; i < n; ++i) r.calls.push_back({runs[i].X1 - runs[i].X0 == 1, runs[i].X0, runs[i].X1, y, runs[i].Coverage});
}
Calls Covered(const Calls& calls) {
    Calls out;
    for (const Call& c : calls)
        if (c.cov != 0) out.push_back(c);
    return out;
}

// A fill by rows against the callbacks' calls (made by callbacks()): every row reported has runs,
// rows come top to bottom, and a declined fill reported nothing.
template <class Callbacks>
void CheckRows(bool done, const RowCalls& rows, Callbacks callbacks, int* filled, int* declined) {
    EXPECT_FALSE(rows.emptyRow);
    EXPECT_FALSE(rows.outOfOrder);
    if (!done) {
        EXPECT_TRUE(rows.calls.empty());
        ++*declined;
        return;
    }
    EXPECT_EQ(rows.calls, Covered(callbacks()));
    ++*filled;
}

// Whole rows hand over exactly the covered pixels and runs of the callbacks, in their order: small
// quads as the walls of solid text are (sub-pixel, thin, degenerate, on whole and half pixels,
// bow ties and triangles, near the coordinate limit), and wide ones whose rows outgrow the inline
// tables. Figures the cells cannot fill report nothing and are left to FillPolygonFixed. The same
// with a caller's row store, one for every case, so that each figure follows larger and smaller ones.
TEST(FillPolygonFixedRows, SameRunsAsTheCallbacks) {
    std::mt19937 rng(2027);
    std::uniform_real_distribution<float> u(0, 1);
    struct Family {
        const char* name;
        float lo, hi, snap;
        int points;
    };
    const Family families[] = {
        {"sub-pixel", 3.1f, 3.9f, 0, 4},     {"small", -2, 6, 0, 4},        {"half pixels", 0, 8, 0.5f, 4},
        {"whole pixels", -3, 9, 1, 4},       {"triangles", -1, 12, 0, 3},   {"pentagons", 0, 20, 0, 5},
        {"wide", -1500, 1500, 0, 4},         {"far", 32760, 32790, 0, 4},   {"beyond the limit", -40000, 40000, 0, 4},
    };
    int filled = 0, declined = 0, keptFilled = 0, keptDeclined = 0;
    FixedRowStore store;
    for (const Family& f : families) {
        for (int i = 0; i < 400; ++i) {
            std::vector<Vec2> q = RandomPolygon(rng, f.points, f.lo, f.hi, f.snap);
            if (i % 5 == 1) {
                // A thin strip along a random direction, as a wall's quad is.
                const float x = f.lo + (f.hi - f.lo) * u(rng), y = f.lo + (f.hi - f.lo) * u(rng);
                const float a = 6.2831853f * u(rng), len = (f.hi - f.lo) * u(rng), w = 0.05f + 2 * u(rng);
                const float dx = std::cos(a) * len, dy = std::sin(a) * len, nx = -std::sin(a) * w, ny = std::cos(a) * w;
                q = {Vec2(x, y), Vec2(x + dx, y + dy), Vec2(x + dx + nx, y + dy + ny), Vec2(x + nx, y + ny)};
            } else if (i % 5 == 2) {
                q[2] = q[1];  // a repeated point
            } else if (i % 5 == 3) {
                q[1] = Vec2(q[0].X, q[1].Y);  // a vertical edge
                q.back() = Vec2(q.back().X, q[0].Y);  // and a horizontal one
            }
            if (i % 37 == 0) q[0].X = std::numeric_limits<float>::quiet_NaN();
            RowCalls rows;
            const bool done = FillPolygonFixedRows(ToPoints(q), OnRow, &rows);
            CheckRows(done, rows, [&] { return FillFixed(q); }, &filled, &declined);
            RowCalls kept;
            const bool keptDone = FillPolygonFixedRows(ToPoints(q), OnRow, &kept, store);
            CheckRows(keptDone, kept, [&] { return FillFixed(q); }, &keptFilled, &keptDeclined);
            ASSERT_FALSE(HasFatalFailure() || HasNonfatalFailure()) << f.name << " case " << i;
        }
    }
    EXPECT_GT(filled, 2000);
    EXPECT_GT(declined, 100);
    EXPECT_EQ(keptFilled, filled);
    EXPECT_EQ(keptDeclined, declined);
}

// The same for whole contour sets: glyph-like nests of holes, touching and overlapping figures
// (declined), degenerate and non-finite contours (skipped), figures reaching past the limit
// (declined) and wide ones whose rows outgrow the last call's list.
TEST(FillPolygonRows, SameRunsAsTheCallbacks) {
    std::mt19937 rng(77);
    int filled = 0, declined = 0;
    for (int i = 0; i < 1500; ++i) {
        Shape s = i % 2 ? RandomCellShape(rng, i) : RandomShape(rng, i);
        if (i % 11 == 0) s.push_back({Vec2(1, 1), Vec2(3, 2)});
        if (i % 13 == 0) s.push_back({Vec2(1, 1), Vec2(std::numeric_limits<float>::infinity(), 2), Vec2(3, 9)});
        if (i % 17 == 0) s.push_back(Rect(-40000, 5, 3, 6));
        if (i % 19 == 0) s.push_back(Rect(100, 100 + i, 4100.5f, 100.25f + i));
        RowCalls rows;
        const bool done = FillPolygonRows(ToContours(s), OnRow, &rows);
        CheckRows(done, rows, [&] { return Fill(s); }, &filled, &declined);
        ASSERT_FALSE(HasFatalFailure() || HasNonfatalFailure()) << "case " << i;
    }
    EXPECT_GT(filled, 300);
    EXPECT_GT(declined, 300);
}

// Rows of any figures, under either rule: the covered runs of the callbacks, whether the cells
// take the figures or the strip sweep (crossing, overlapping and nested figures, bow ties,
// figures past the coordinate limit, which are clipped first); a row callback that throws in the
// sweep leaves nothing to the next fill.
TEST(FillPolygonByRows, SameRunsAsTheCallbacksUnderEitherRule) {
    std::mt19937 rng(36);
    int swept = 0, celled = 0;
    for (int i = 0; i < 1200; ++i) {
        Shape s = i % 2 ? RandomCellShape(rng, i) : RandomShape(rng, i);
        if (i % 7 == 0) s.push_back({Vec2(0, 0), Vec2(9.5f, 7.25f), Vec2(9.5f, 0), Vec2(0, 7.25f)});
        if (i % 17 == 0) s.push_back(Rect(-40000, 5, 3, 6));
        if (i % 19 == 0) s.push_back(Rect(100, 100 + i, 4100.5f, 100.25f + i));
        const bool nonzero = i % 3 == 0;
        RowCalls rows;
        FillPolygonByRows(ToContours(s), OnRow, &rows, nonzero);
        RowCalls cells;
        (FillPolygonRows(ToContours(s), OnRow, &cells) ? celled : swept) += 1;
        EXPECT_FALSE(rows.emptyRow);
        EXPECT_FALSE(rows.outOfOrder);
        EXPECT_EQ(rows.calls, Covered(Fill(s, nonzero)));
        ASSERT_FALSE(HasFatalFailure() || HasNonfatalFailure()) << "case " << i;
    }
    EXPECT_GT(swept, 300);
    EXPECT_GT(celled, 300);

    struct Stop {};
    const Shape crossing = {Circle(20.3f, 18.7f, 15, 40, false), Circle(26.1f, 21.2f, 11, 32, false)};
    const Calls clean = Covered(Fill(crossing, true));
    auto thrower = [](void* u, int, const CoverageRun*, int) {
        if (--*static_cast<int*>(u) == 0) throw Stop();
    };
    for (int at : {1, 7}) {
        int left = at;
        EXPECT_THROW(FillPolygonByRows(ToContours(crossing), thrower, &left, true), Stop);
        RowCalls rows;
        FillPolygonByRows(ToContours(crossing), OnRow, &rows, true);
        EXPECT_EQ(rows.calls, clean) << "after a row callback threw at " << at;
    }
}

// A stroke's figures filled without their loops: whether the rows are well formed (none empty,
// top to bottom), whether a loop was cut (the rows differ from the fill with the loops), and the
// worst pixel's distance from its exact nonzero coverage.
struct StrokeFill {
    bool wellFormed, cut;
    int worst;
};
StrokeFill FillStroke(const DynArray<Contour>& figures) {
    RowCalls rows, swept;
    FillStrokeByRows(figures, OnRow, &rows);
    FillPolygonByRows(figures, OnRow, &swept, true);
    return {!rows.emptyRow && !rows.outOfOrder, !(rows.calls == swept.calls), WorstRowError(figures, rows.calls, true)};
}

// A stroke's fill without its loops covers what the fill with them covers: every pixel within the
// bound of its exact nonzero coverage, pixels left out included. Wide pens on tight polylines and
// curves (loops of the pieces' way inside the band, which are cut, and inner sides crossing the
// other side or folding at a vertex, which are not), and free figures that cross themselves
// (figures of eight, curls of either way outside the rest, loops nested in loops), where a loop cut
// that is not sure would lose or add area. Some strokes must be filled without their loops.
TEST(FillStrokeByRows, CoversWhatTheLoopsCover) {
    // A limacon: its inner loop runs the outer one's way, inside it.
    auto limacon = [](float cx, float cy, float b, float a, bool reverse) {
        std::vector<Vec2> p;
        for (int k = 0; k < 90; ++k) {
            const double t = 2.0 * kPi * (reverse ? 90 - k : k) / 90 + 0.013, r = b + a * std::cos(t);
            p.push_back(Vec2(cx + static_cast<float>(r * std::cos(t)), cy + static_cast<float>(r * std::sin(t))));
        }
        return p;
    };
    const std::vector<Shape> figures = {
        {limacon(40, 40, 8, 20, false)},
        {limacon(40, 40, 8, 20, true)},
        // A hole and a figure inside the inner loop: not a loop to cut.
        {limacon(40, 40, 8, 20, false), Circle(45.5f, 40, 1.5f, 12, true)},
        {limacon(40, 40, 8, 20, false), Circle(45.5f, 40, 1.5f, 12, false)},
        // A figure of eight: its lobes run opposite ways.
        {{Vec2(10, 10), Vec2(40, 31), Vec2(40, 10), Vec2(10, 22)}},
    };
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> at(10, 50), pen(3, 24);
    int cut = 0;
    for (int i = 0; i < 400 + static_cast<int>(figures.size()); ++i) {
        Shape s;
        if (i >= 400) {
            s = figures[i - 400];
        } else if (i % 3 == 2) {
            s = RandomShape(rng, i);
        } else {
            // A star-shaped figure (its inner side folding at the sharp corners), else a circle
            // about as wide as the pen (its inner side reaching the other).
            std::vector<Vec2> line;
            const int n = 5 + i % 11;
            for (int k = 0; k < n; ++k) {
                const double a = 2.0 * kPi * (k + 0.8 * std::uniform_real_distribution<double>(0, 1)(rng)) / n;
                const float r = at(rng) / 2.5f;
                line.push_back(Vec2(30 + r * static_cast<float>(std::cos(a)), 30 + r * static_cast<float>(std::sin(a))));
            }
            if (i % 3 == 1) line = Circle(30, 30, pen(rng) / 2, 12 + i % 20, i % 2 == 0);
            StrokePen p;
            p.Width = pen(rng);
            p.Join = i % 4 == 0 ? PenJoin::Miter : PenJoin::Round;
            DynArray<Contour> stroke(0, 4);
            StrokePolyline(line.data(), static_cast<int>(line.size()), true, p, kFlatness, &stroke);
            for (int c = 0; c < stroke.Count; ++c)
                s.emplace_back(stroke[c].Points.Data, stroke[c].Points.Data + stroke[c].Points.Count);
        }
        const StrokeFill f = FillStroke(ToContours(s));
        EXPECT_TRUE(f.wellFormed) << "case " << i;
        cut += f.cut;
        ASSERT_LE(f.worst, Bound) << "case " << i;
    }
    EXPECT_GT(cut, 20);
}

// The same for strokes whose points lie on a grid of quarter pixels: crossings on vertices, edges
// along one another, repeated points and horizontal runs, where the loops' cuts must either be
// sure or leave the stroke to the sweep.
TEST(FillStrokeByRows, SnappedStrokesCoverWhatTheLoopsCover) {
    std::mt19937 rng(2031);
    std::uniform_real_distribution<float> at(8, 30), pen(2, 20), unit(0, 1);
    int cut = 0;
    for (int i = 0; i < 600; ++i) {
        std::vector<Vec2> line;
        const int n = 3 + i % 13;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * kPi * (k + 0.9 * unit(rng)) / n;
            const float r = at(rng);
            line.push_back(Vec2(32 + r * static_cast<float>(std::cos(a)), 32 + r * static_cast<float>(std::sin(a))));
        }
        if (i % 5 == 0) line[1] = line[0];  // a repeated point
        StrokePen p;
        p.Width = pen(rng);
        p.Join = i % 3 == 0 ? PenJoin::Miter : PenJoin::Round;
        DynArray<Contour> stroke(0, 4);
        StrokePolyline(line.data(), static_cast<int>(line.size()), i % 2 == 0, p, kFlatness, &stroke);
        Shape s;
        for (int c = 0; c < stroke.Count; ++c) {
            std::vector<Vec2> f(stroke[c].Points.Data, stroke[c].Points.Data + stroke[c].Points.Count);
            for (Vec2& v : f) v = Vec2(std::round(v.X * 4) / 4, std::round(v.Y * 4) / 4);
            s.push_back(f);
        }
        const StrokeFill f = FillStroke(ToContours(s));
        EXPECT_TRUE(f.wellFormed) << "case " << i;
        cut += f.cut;
        ASSERT_LE(f.worst, Bound) << "case " << i;
    }
    EXPECT_GT(cut, 20);
}

// A callback that throws (a host's window procedure run from the message pump) stops a fill
// half way, its rows partly walked: the next fill must not start from what it left. Figures
// walked whole at once and row by row, each stopped at its first and a later report.
TEST(FillPolygon, AFillAfterACallbackThrewIsUnchanged) {
    struct Stop {};
    struct Counting {
        int left;
        void Tick() {
            if (--left == 0) throw Stop();
        }
    };
    auto px = [](void* u, int, int, int) { static_cast<Counting*>(u)->Tick(); };
    auto run = [](void* u, int, int, int, int) { static_cast<Counting*>(u)->Tick(); };
    auto row = [](void* u, int, const CoverageRun*, int) { static_cast<Counting*>(u)->Tick(); };
    const Shape shapes[] = {
        {Circle(20.3f, 18.7f, 15, 40, false), Circle(20.3f, 18.7f, 6, 24, true)},
        {Rect(0.5f, 0.25f, 420.5f, 300.75f), Circle(200, 150, 90, 64, true)},
    };
    for (const Shape& s : shapes) {
        const Calls clean = Fill(s);
        RowCalls cleanRows;
        ASSERT_TRUE(FillPolygonRows(ToContours(s), OnRow, &cleanRows));
        for (int at : {1, 5}) {
            Counting c{at};
            EXPECT_THROW(FillPolygon(ToContours(s), px, run, &c, 65535, false), Stop);
            EXPECT_EQ(Fill(s), clean) << "after a pixel callback threw at " << at;
            c.left = at;
            EXPECT_THROW(FillPolygonRows(ToContours(s), row, &c), Stop);
            RowCalls rows;
            ASSERT_TRUE(FillPolygonRows(ToContours(s), OnRow, &rows));
            EXPECT_EQ(rows.calls, cleanRows.calls) << "after a row callback threw at " << at;
        }
    }
}

// A narrow figure's rows are of one word of marks, which go from the chains to the emitter
// without being stored; beside a far figure of the same direction, whose box is too large to
// walk at once, the same figure's rows take many words and the general row sweep. Both count x
// and y from the same corner, so the figure's pixels come out the same to the last unit: thin
// walls in every direction, on fractions and on whole and half pixels, triangles and figures of
// up to ten points, in each row's first and last column.
TEST(FillPolygonFixedRows, RowsOfOneWordMatchTheGeneralSweep) {
    std::mt19937 rng(36);
    std::uniform_real_distribution<float> u(0, 1);
    struct Family {
        const char* name;
        float length, depth, snap;
        int points;  // 0: a wall, a segment and the same moved by the depth
    };
    const Family families[] = {
        {"short walls", 4, 3, 0, 0},    {"long walls", 55, 4, 0, 0}, {"deep walls", 20, 30, 0, 0},
        {"half pixels", 30, 3, 0.5f, 0}, {"whole pixels", 40, 5, 1, 0}, {"triangles", 30, 0, 0, 3},
        {"many points", 40, 0, 0, 10},   {"sub-pixel", 0.6f, 0.3f, 0, 0},
    };
    int compared = 0;
    for (const Family& f : families) {
        for (int i = 0; i < 300; ++i) {
            const float x = -20 + 40 * u(rng), y = -20 + 40 * u(rng);
            std::vector<Vec2> q;
            if (f.points == 0) {
                const float a = 6.2831853f * u(rng), len = f.length * u(rng);
                const float dx = std::cos(a) * len, dy = std::sin(a) * len;
                const float ox = f.depth * (u(rng) - 0.5f), oy = f.depth * (u(rng) - 0.5f);
                q = {Vec2(x, y), Vec2(x + dx, y + dy), Vec2(x + dx + ox, y + dy + oy), Vec2(x + ox, y + oy)};
                if (f.snap > 0)
                    for (Vec2& p : q) p = Vec2(std::round(p.X / f.snap) * f.snap, std::round(p.Y / f.snap) * f.snap);
            } else {
                q = RandomStar(rng, f.points, x, y, 0.2f * f.length, 0.5f * f.length, i % 2 == 1);
            }
            float minX = q[0].X, maxX = q[0].X, minY = q[0].Y;
            double area = 0;
            for (size_t k = 0; k < q.size(); ++k) {
                const Vec2 &p = q[k], &n = q[(k + 1) % q.size()];
                minX = std::min(minX, p.X), maxX = std::max(maxX, p.X), minY = std::min(minY, p.Y);
                area += static_cast<double>(p.X) * n.Y - static_cast<double>(n.X) * p.Y;
            }
            ASSERT_LT(maxX - minX, 60) << f.name << " case " << i;  // rows of one word
            RowCalls alone;
            // Figures of no area (points snapped onto one line) cover nothing and have no direction.
            if (std::fabs(area) < 1e-3 || !FillPolygonFixedRows(ToPoints(q), OnRow, &alone)) continue;
            // The far figure: from the same top, far right, the same way round.
            std::vector<Vec2> far = Rect(minX + 3000, minY, minX + 3010, minY + 80);
            if (area < 0) std::reverse(far.begin(), far.end());
            RowCalls beside;
            ASSERT_TRUE(FillPolygonRows(ToContours({q, far}), OnRow, &beside)) << f.name << " case " << i;
            Calls near;
            for (const Call& c : beside.calls)
                if (c.x0 < minX + 1000) near.push_back(c);
            ASSERT_EQ(alone.calls, near) << f.name << " case " << i;
            ++compared;
        }
    }
    EXPECT_GT(compared, 2000);
}

// Which figures are filled how. Cells where the winding is 0 or one same +-1 everywhere, which
// needs figures that neither meet nor touch; the strips for the rest. Each is also filled, and
// held to the strips' calls or to the bound.
TEST(FillPolygon, ClassificationOfFigures) {
    using M = filler::FillMethod;
    auto reversed = [](std::vector<Vec2> v) {
        std::reverse(v.begin(), v.end());
        return v;
    };
    const std::vector<Vec2> square = Rect(10, 10, 20, 20);
    std::vector<Vec2> bigStar, crossedStar;
    for (int i = 0; i < 40; ++i) {
        double a = 2 * kPi * i / 40;
        float r = i % 2 ? 20.0f : 12.0f;
        bigStar.push_back(Vec2(50 + r * static_cast<float>(std::cos(a)), 50 + r * static_cast<float>(std::sin(a))));
        double b = 2 * kPi * i * 7 / 40;  // seven turns of a 40-gon: crosses itself
        crossedStar.push_back(Vec2(50 + 20 * static_cast<float>(std::cos(b)), 50 + 20 * static_cast<float>(std::sin(b))));
    }
    // Repeats inside runs of one direction and at the closing point are passed over, so the
    // edges around them are still neighbours and the figure stays simple.
    std::vector<Vec2> repeatingStar;
    for (size_t i = 0; i < bigStar.size(); ++i) {
        repeatingStar.push_back(bigStar[i]);
        if (i % 3 == 1 || i % 7 == 0) repeatingStar.push_back(bigStar[i]);
    }
    repeatingStar.push_back(bigStar[0]);
    // Every edge cut in four, at exact quarters: the same figure with enough edges to go through
    // the chains.
    auto quarters = [](const std::vector<Vec2>& v) {
        std::vector<Vec2> out;
        for (size_t i = 0; i < v.size(); ++i) {
            const Vec2 a = v[i], b = v[(i + 1) % v.size()];
            for (int k = 0; k < 4; ++k) out.push_back(Vec2(a.X + (b.X - a.X) * k / 4, a.Y + (b.Y - a.Y) * k / 4));
        }
        return out;
    };
    const std::vector<Vec2> bigSquare = quarters(square);
    struct Case {
        const char* name;
        Shape shape;
        M method;
    } cases[] = {
        {"square", {square}, M::Cells},
        {"square running up", {reversed(square)}, M::Cells},
        {"square starting mid-edge", {{Vec2(15, 10), Vec2(20, 10), Vec2(20, 20), Vec2(10, 20), Vec2(10, 10)}}, M::Cells},
        {"bow-tie", {{Vec2(10, 10), Vec2(14, 14), Vec2(14, 10), Vec2(10, 14)}}, M::Strips},
        {"pentagram", {{Vec2(20, 5), Vec2(29, 32), Vec2(5, 15), Vec2(35, 15), Vec2(11, 32)}}, M::Strips},
        {"hole of the other direction", {square, reversed(Rect(12, 12, 18, 18))}, M::Cells},
        {"hole of the same direction", {square, Rect(12, 12, 18, 18)}, M::Strips},
        {"apart, same direction", {square, Rect(30, 10, 40, 20)}, M::Cells},
        {"apart, opposite directions", {square, reversed(Rect(30, 10, 40, 20))}, M::Strips},
        {"overlapping", {square, Rect(15, 15, 25, 25)}, M::Strips},
        {"touching at a corner", {square, Rect(20, 20, 30, 30)}, M::Strips},
        {"sharing an edge", {square, Rect(20, 10, 30, 20)}, M::Strips},
        {"a corner on another's edge", {square, {Vec2(20, 15), Vec2(30, 12), Vec2(30, 18)}}, M::Strips},
        {"crossing a horizontal edge", {square, {Vec2(14, 5), Vec2(16, 5), Vec2(16, 15), Vec2(14, 15)}}, M::Strips},
        {"touching itself at a point",
         {{Vec2(10, 10), Vec2(15, 15), Vec2(20, 10), Vec2(20, 20), Vec2(15, 15), Vec2(10, 20)}},
         M::Strips},
        {"many edges, simple", {bigStar}, M::Cells},
        {"many edges, with a hole", {bigStar, reversed(Circle(50, 50, 8, 30, false))}, M::Cells},
        {"many edges, hole of the same direction", {bigStar, Circle(50, 50, 8, 30, false)}, M::Strips},
        {"many edges, crossing itself", {crossedStar}, M::Strips},
        {"many edges, overlapping", {bigStar, Circle(68, 50, 8, 30, false)}, M::Strips},
        {"many edges, apart", {bigStar, Circle(90, 50, 8, 30, false)}, M::Cells},
        {"many edges, repeated points", {repeatingStar}, M::Cells},
        {"repeated points, zeros of either sign",
         {{Vec2(0, 0), Vec2(-0.0f, 0), Vec2(5, 3), Vec2(5, 3), Vec2(0, 6), Vec2(-0.0f, 6), Vec2(0, 6)}},
         M::Cells},
        {"many edges, a corner on another's edge",
         {bigSquare, quarters({Vec2(30, 12), Vec2(30, 18), Vec2(20, 15)})},
         M::Strips},
        {"many edges, a corner through another's edge and back",
         {bigSquare, quarters({Vec2(30, 12), Vec2(30, 18), Vec2(19.5f, 15)})},
         M::Strips},
        {"many edges, a corner a hair off another's edge",
         {bigSquare, quarters({Vec2(20.0625f, 15), Vec2(30, 12), Vec2(30, 18)})},
         M::Cells},
        {"many edges, a corner on another's corner",
         {bigSquare, quarters({Vec2(20, 20), Vec2(30, 22), Vec2(24, 30)})},
         M::Strips},
        {"many edges, two figures' tops at one point",
         {quarters({Vec2(15, 10), Vec2(15, 20), Vec2(5, 20)}), quarters({Vec2(15, 10), Vec2(25, 20), Vec2(16, 20)})},
         M::Strips},
        {"many edges, two figures' bottoms at one point",
         {quarters({Vec2(15, 20), Vec2(5, 10), Vec2(15, 10)}), quarters({Vec2(15, 20), Vec2(16, 10), Vec2(25, 10)})},
         M::Strips},
        {"many edges, a bottom on another's top",
         {quarters({Vec2(15, 0), Vec2(20, 5), Vec2(15, 10), Vec2(10, 5)}),
          quarters({Vec2(15, 10), Vec2(20, 15), Vec2(15, 20), Vec2(10, 15)})},
         M::Strips},
        {"many edges, a bottom a hair above another's top",
         {quarters({Vec2(15, 0), Vec2(20, 5), Vec2(15, 9.9375f), Vec2(10, 5)}),
          quarters({Vec2(15, 10), Vec2(20, 15), Vec2(15, 20), Vec2(10, 15)})},
         M::Cells},
        {"many edges, a bottom on a horizontal edge",
         {bigSquare, quarters({Vec2(12, 2), Vec2(18, 2), Vec2(15, 10)})},
         M::Strips},
        {"many edges, horizontal edges end to end", {bigSquare, quarters(Rect(20, 0, 30, 10))}, M::Strips},
        {"many edges, horizontal edges at one height, apart", {bigSquare, quarters(Rect(21, 0, 30, 10))}, M::Cells},
        {"many edges, hole of the other direction", {bigSquare, quarters(reversed(Rect(12, 12, 18, 18)))}, M::Cells},
        {"many edges, hole of the same direction", {bigSquare, quarters(Rect(12, 12, 18, 18))}, M::Strips},
        {"many edges, hole touching the outline", {bigSquare, quarters(reversed(Rect(12, 10, 18, 18)))}, M::Strips},
        {"only horizontal edges", {{Vec2(0, 5), Vec2(9, 5), Vec2(4, 5)}}, M::Nothing},
        {"lower than a millionth of a pixel", {{Vec2(0, 5), Vec2(10, 5.000001f), Vec2(5, 5.000002f)}}, M::Cells},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(MethodOf(c.shape)), static_cast<int>(c.method));
        for (bool nz : {false, true}) {
            Calls got = Fill(c.shape, nz);
            if (c.method == M::Strips) {
                EXPECT_EQ(got, Reference(c.shape, nz));
            } else if (c.method == M::Cells) {
                EXPECT_LE(WorstError(c.shape, got, nz), Bound);
            }
        }
    }
    // A figure of at most a few points classifies the same through the fixed filler.
    const std::vector<Vec2> bow = {Vec2(10, 10), Vec2(14, 14), Vec2(14, 10), Vec2(10, 14)};
    EXPECT_EQ(FillFixed(bow), Reference({bow}, false, true));
    EXPECT_LE(WorstError({square}, FillFixed(square), false), Bound);
}

// Hosts may run with floating-point exceptions unmasked: horizontal and vertical edges, whose
// one slope is over a zero length, must not raise one.
#if defined(__GLIBC__)
TEST(FillPolygon, NoFloatingPointExceptionsOnAxisEdges) {
    const Shape shapes[] = {
        {Rect(10, 10, 20, 20)},
        {Rect(3.25f, 2.5f, 40.75f, 30.5f), {Vec2(10, 8), Vec2(10, 18), Vec2(20, 18), Vec2(20, 8)}},
        {{Vec2(5, 5), Vec2(25, 5), Vec2(25, 9), Vec2(15, 30), Vec2(5, 9)}},
    };
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const Shape& s : shapes) {
        ASSERT_EQ(static_cast<int>(MethodOf(s)), static_cast<int>(filler::FillMethod::Cells));
        Fill(s);
        if (s.size() == 1) FillFixed(s[0]);
    }
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
}
#endif

// Thin slivers and figures far from the origin keep the bound: positions keep their precision
// whatever the coordinates.
TEST(FillPolygon, ThinSliversAndLargeCoordinatesKeepTheBound) {
    std::mt19937 rng(3);
    std::vector<Shape> shapes = {
        {{Vec2(0, 0), Vec2(100, 0.001f), Vec2(100, 0.003f)}},            // a long sliver
        {{Vec2(5.25f, 0), Vec2(5.2502f, 0), Vec2(5.2501f, 40)}},           // a needle
        {{Vec2(3, 3), Vec2(60, 3.0001f), Vec2(60, 3.5f), Vec2(3, 3.5f)}},  // nearly horizontal
    };
    for (float at : {-32000.37f, -1000.5f, 1000.25f, 31000.81f}) {
        shapes.push_back({RandomStar(rng, 40, at, -at, 3, 25, false), Circle(at, -at, 2, 20, true)});
        shapes.push_back({{Vec2(at, at), Vec2(at + 200, at + 0.01f), Vec2(at + 200, at + 0.03f)}});
    }
    for (const Shape& s : shapes) {
        EXPECT_EQ(static_cast<int>(MethodOf(s)), static_cast<int>(filler::FillMethod::Cells));
        Calls c = Fill(s);
        EXPECT_LE(WorstError(s, c, false), Bound);
        if (s.size() == 1 && s[0].size() <= 10) {
            EXPECT_EQ(FillFixed(s[0]), c);
        }
    }
    // Crossing figures take the strips, which work relative to the figures' box: around 10000,
    // where the 3D renderer draws and a float holds 1/1024 of a pixel, they keep the bound too.
    // A long, nearly horizontal edge lower than 0.001 of a pixel keeps its sliver of area.
    {
        Shape s = {{Vec2(0, 10), Vec2(60, 10.0005f), Vec2(50, 20), Vec2(30, 5), Vec2(10, 20)}};
        EXPECT_EQ(static_cast<int>(MethodOf(s)), static_cast<int>(filler::FillMethod::Strips));
        for (bool nz : {false, true}) EXPECT_LE(WorstError(s, Fill(s, nz), nz), Bound);
    }
    for (float at : {10000.0f, -20000.5f}) {
        std::vector<Vec2> bow = {Vec2(at + 0.3f, at + 0.2f), Vec2(at + 14.1f, at + 3.7f), Vec2(at + 13.9f, at + 0.4f),
                                 Vec2(at + 0.1f, at + 4.1f)};
        std::vector<Vec2> star = RandomStar(rng, 9, at + 20, at + 20, 5, 15, false);
        Shape overlap = {RandomStar(rng, 30, at + 20, at + 20, 5, 15, false), Circle(at + 30, at + 20, 9, 24, false)};
        for (const Shape& s : {Shape{bow}, Shape{star, Circle(at + 20, at + 20, 3, 12, false)}, overlap}) {
            EXPECT_EQ(static_cast<int>(MethodOf(s)), static_cast<int>(filler::FillMethod::Strips));
            for (bool nz : {false, true}) EXPECT_LE(WorstError(s, Fill(s, nz), nz), Bound);
        }
        for (bool nz : {false, true}) EXPECT_LE(WorstError({bow}, FillFixed(bow, nz), nz), Bound);
    }
}

#if defined(VELMORA_TEST_GLYPHS)
// The lines of real glyphs' contours, stroked with round pens wide for the glyphs' strokes as the
// double edge draws them: folds at a turn, inner sides reaching the other side, holes the pen
// fills. Without their loops where sure, with the covered area kept.
TEST(FillStrokeByRows, GlyphLinesCoverWhatTheirLoopsCover) {
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    int cut = 0, strokes = 0;
    for (unsigned long code : {0xFF21ul, 0xFF22ul, 0xFF24ul, 0xFF27ul})
        for (int size : {140, 300}) {
            const Shape glyph = glyphs::Load(lib, glyphs::JapaneseFont, code, size);
            for (const std::vector<Vec2>& contour : glyph)
                for (float width : {11.0f, 26.0f, 52.0f}) {
                    StrokePen pen;
                    pen.Width = width * size / 140.0f;
                    pen.Join = PenJoin::Round;
                    DynArray<Contour> stroke(0, 4);
                    StrokePolyline(contour.data(), static_cast<int>(contour.size()), true, pen, kFlatness, &stroke);
                    const StrokeFill f = FillStroke(stroke);
                    cut += f.cut;
                    ++strokes;
                    ASSERT_LE(f.worst, Bound) << "glyph " << code << " size " << size << " pen " << width;
                }
        }
    FT_Done_FreeType(lib);
    EXPECT_GT(cut, 3) << "of " << strokes;
}

// Real glyph outlines (flattened as the text renderer flattens them) at several sizes, shifted by
// fractions of a pixel and into the coordinates between -1 and 0: by cells, within the bound.
TEST(FillPolygon, GlyphsKeepTheBound) {
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    struct Glyph {
        const char* font;
        unsigned long code;
    } glyphs[] = {{glyphs::LatinFont, 'a'}, {glyphs::JapaneseFont, 0x3042}, {glyphs::JapaneseFont, 0x9B31}};
    const Vec2 shifts[] = {Vec2(0, 0), Vec2(0.37f, 0.81f), Vec2(-0.6f, -0.3f), Vec2(-1200.25f, 900.5f)};
    for (const Glyph& g : glyphs)
        for (int size : {9, 24, 50, 137, 300}) {
            const Shape outline = glyphs::Load(lib, g.font, g.code, size);
            ASSERT_FALSE(outline.empty()) << g.font;
            for (const Vec2& d : shifts) {
                if (size == 300 && d.X != 0) continue;  // one position of the largest is enough
                Shape s = outline;
                for (auto& c : s)
                    for (Vec2& p : c) p = Vec2(p.X + d.X, p.Y + d.Y - size);  // above the origin, like a glyph's top
                SCOPED_TRACE(testing::Message() << std::hex << g.code << std::dec << " at " << size << " shift " << d.X);
                EXPECT_EQ(static_cast<int>(MethodOf(s)), static_cast<int>(filler::FillMethod::Cells));
                Calls c = Fill(s);
                EXPECT_LE(WorstError(s, c, false), Bound);
            }
        }
    FT_Done_FreeType(lib);
}
#endif

// FillPolygonFixed keeps its tables on the stack: a side-wall quad allocates nothing.
size_t Allocations = 0;
bool CountAllocations = false;

}  // namespace

// Every form of new and delete of this program, so that the count sees each allocation.
// GCC takes free() inside a replaced operator delete for a mismatch; here the pair is malloc/free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (CountAllocations) ++Allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(size_t n) {
    if (void* p = operator new(n, std::nothrow)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(FillPolygonFixed, AllocatesNothing) {
    DynArray<Vec2> quad = ToPoints({Vec2(3.5f, 2.25f), Vec2(2900.5f, 40.75f), Vec2(2890, 300.5f), Vec2(1.5f, 250)});
    DynArray<Vec2> bow = ToPoints({Vec2(10, 10), Vec2(14, 14), Vec2(14, 10), Vec2(10, 14)});
    Calls calls;
    calls.reserve(100000);
    Allocations = 0;
    CountAllocations = true;
    FillPolygonFixed(quad, OnPixel, OnRun, &calls, 65535, false);
    FillPolygonFixed(bow, OnPixel, OnRun, &calls, 65535, false);
    CountAllocations = false;
    EXPECT_EQ(Allocations, 0u);
    EXPECT_FALSE(calls.empty());
}

// ---- Area and agreement ----

TEST(FillPolygon, TotalCoverageIsTheArea) {
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        Shape s = RandomShape(rng, i);
        for (bool nz : {false, true}) {
            Calls c = Fill(s, nz);
            double area = RuleArea(s, nz) * 65536.0;
            double sum = CoverageSum(c);
            double pixels = 0;
            for (const Call& k : c)
                if (k.cov > 0) pixels += k.x1 - k.x0;
            // Each covered pixel loses less than one unit to truncation; allow two more for rounding.
            EXPECT_LE(sum, area + 2 * pixels + 1) << "case " << i << " nonzero " << nz;
            EXPECT_GE(sum, area - 3 * pixels - 1) << "case " << i << " nonzero " << nz;
        }
    }
}

TEST(FillPolygon, PixelCoverageIsThePixelArea) {
    std::mt19937 rng(31);
    for (int i = 0; i < 60; ++i) {
        std::vector<Vec2> star = RandomStar(rng, 5 + i % 20, 12.3f, 11.7f, 2, 11, i % 2 == 1);
        for (bool nz : {false, true}) {
            Calls c = Fill({star}, nz);
            for (const Call& k : c)
                for (int x = k.x0; x < k.x1; ++x) {
                    double exact = PixelArea(star, x, k.y) * 65536.0;
                    ASSERT_NEAR(k.cov, std::min(65535.0, std::floor(exact)), 3.0)
                        << "case " << i << " pixel " << x << "," << k.y;
                }
        }
    }
}

TEST(FillPolygonFixed, AgreesWithFillPolygon) {
    std::mt19937 rng(5);
    for (int i = 0; i < 3000; ++i) {
        std::vector<Vec2> q = RandomPolygon(rng, 4, -2, 18, (i % 4 == 0) ? 0.5f : 0.0f);
        for (bool nz : {false, true}) {
            Calls a = FillFixed(q, nz), b = Fill({q}, nz);
            ASSERT_EQ(a, b) << "case " << i;
            double area = RuleArea({q}, nz) * 65536.0;
            double pixels = static_cast<double>(CoverageMap(a).size());
            EXPECT_NEAR(CoverageSum(a), area, 3 * pixels + 1) << "case " << i;
        }
    }
    // Figures too large for the fixed tables go through the general tables.
    std::vector<Vec2> big = RandomStar(rng, 40, 20, 20, 4, 15, false);
    EXPECT_EQ(FillFixed(big), Fill({big}));
}

// Small boxes are walked into cells for all their rows at once, large ones a row at a time:
// figures on both sides of that size, with rows of one and of several words of marks, keep the
// bound and report every row and column of their box.
TEST(FillPolygon, SmallAndLargeBoxesKeepTheBound) {
    const std::vector<Shape> shapes = {
        {Circle(130.4f, 129.7f, 118, 90, false), Circle(131, 128, 70, 60, true)},    // 239 x 239
        {Circle(130.4f, 129.7f, 129.2f, 90, false), Circle(131, 128, 70, 60, true)},  // 261 x 261
        {{Vec2(10.3f, 0.6f), Vec2(40.7f, 5.2f), Vec2(55.1f, 1290.4f), Vec2(12.6f, 1200.8f)}},  // 46 x 1291
        {{Vec2(10.3f, 0.6f), Vec2(40.7f, 5.2f), Vec2(55.1f, 1390.4f), Vec2(12.6f, 1300.8f)}},  // 46 x 1391
        {{Vec2(0.5f, 0.25f), Vec2(1400.75f, 30.5f), Vec2(1400.25f, 60.75f), Vec2(0.25f, 40.5f)}},  // 1401 x 61
    };
    for (const Shape& s : shapes) {
        float x1 = INFINITY, x2 = -INFINITY, y1 = INFINITY, y2 = -INFINITY;
        for (const auto& c : s)
            for (const Vec2& p : c) x1 = std::min(x1, p.X), x2 = std::max(x2, p.X), y1 = std::min(y1, p.Y), y2 = std::max(y2, p.Y);
        EXPECT_EQ(static_cast<int>(MethodOf(s)), static_cast<int>(filler::FillMethod::Cells));
        const Calls c = Fill(s);
        ExpectWellFormed(c, static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(x2)),
                         static_cast<int>(std::floor(y1)), static_cast<int>(std::floor(y2)));
        EXPECT_LE(WorstError(s, c, false), Bound);
    }
}

TEST(FillPolygon, CallbackOrderAndExtent) {
    std::mt19937 rng(77);
    for (int i = 0; i < 400; ++i) {
        Shape s = RandomShape(rng, i);
        float x1 = INFINITY, x2 = -INFINITY, y1 = INFINITY, y2 = -INFINITY;
        for (const auto& c : s)
            for (const Vec2& p : c) x1 = std::min(x1, p.X), x2 = std::max(x2, p.X), y1 = std::min(y1, p.Y), y2 = std::max(y2, p.Y);
        Calls c = Fill(s, i % 2 == 1);
        SCOPED_TRACE(i);
        ExpectWellFormed(c, static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(x2)),
                         static_cast<int>(std::floor(y1)), static_cast<int>(std::floor(y2)));
    }
    for (int i = 0; i < 400; ++i) {
        std::vector<Vec2> q = RandomPolygon(rng, 4, -4, 30, 0);
        float x1 = INFINITY, x2 = -INFINITY, y1 = INFINITY, y2 = -INFINITY;
        for (const Vec2& p : q) x1 = std::min(x1, p.X), x2 = std::max(x2, p.X), y1 = std::min(y1, p.Y), y2 = std::max(y2, p.Y);
        SCOPED_TRACE(i);
        ExpectWellFormed(FillFixed(q), static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(x2)),
                         static_cast<int>(std::floor(y1)), static_cast<int>(std::floor(y2)));
    }
}

}  // namespace
