// Stroke outlines and curve flattening, checked through the filler: the nonzero fill of a
// stroke's figures must cover what the pen covers, no more and no less.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "geometry/filler.h"
#include "geometry/stroke.h"

namespace {

const double kPi = 3.14159265358979323846;

using Coverage = std::map<std::pair<int, int>, double>;

void OnPixel(void* user, int x, int y, int cov) { (*static_cast<Coverage*>(user))[{x, y}] += cov / 65535.0; }
void OnRun(void* user, int x0, int x1, int y, int cov) {
    for (int x = x0; x < x1; ++x) OnPixel(user, x, y, cov);
}

Coverage Fill(const DynArray<Contour>& figures) {
    Coverage c;
    FillPolygon(figures, OnPixel, OnRun, &c, 65535, true);
    return c;
}

double Area(const Coverage& c) {
    double a = 0;
    for (const auto& kv : c) a += kv.second;
    return a;
}

double At(const Coverage& c, int x, int y) {
    auto it = c.find({x, y});
    return it == c.end() ? 0.0 : it->second;
}

DynArray<Contour> Stroke(const std::vector<Vec2>& pts, bool closed, const StrokePen& pen) {
    DynArray<Contour> out(0, 16);
    StrokePolyline(pts.data(), static_cast<int>(pts.size()), closed, pen, 0.05f, &out);
    return out;
}

StrokePen Pen(float width, PenJoin join, PenCap cap = PenCap::Flat, float limit = 10.0f) {
    StrokePen p;
    p.Width = width;
    p.Join = join;
    p.MiterLimit = limit;
    p.StartCap = p.EndCap = cap;
    return p;
}

std::vector<Vec2> Square(float x, float y, float side, bool clockwise) {
    std::vector<Vec2> s = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (!clockwise) std::swap(s[1], s[3]);
    return s;
}

std::vector<Vec2> Circle(float cx, float cy, float r, int n) {
    std::vector<Vec2> c;
    for (int i = 0; i < n; ++i)
        c.emplace_back(cx + r * static_cast<float>(std::cos(2 * kPi * i / n)),
                       cy + r * static_cast<float>(std::sin(2 * kPi * i / n)));
    return c;
}

// Topmost row with any coverage.
int TopRow(const Coverage& c) {
    int top = 1 << 30;
    for (const auto& kv : c)
        if (kv.second > 1e-6) top = std::min(top, kv.first.second);
    return top;
}

}  // namespace

TEST(Stroke, ClosedSquareAreaPerJoinInEitherDirection) {
    // Side 100, pen 10: the band is 4000 with mitred corners; a round corner leaves out
    // 25 - pi x 25 / 4 of each mitred one, a bevel half of 25.
    struct Case { PenJoin join; double area; };
    const Case cases[] = {
        {PenJoin::Miter, 4000.0},
        {PenJoin::MiterClipped, 4000.0},  // a right angle is well inside the limit
        {PenJoin::Round, 4000.0 - 4 * (25.0 - kPi * 25.0 / 4.0)},
        {PenJoin::Bevel, 4000.0 - 4 * 12.5},
    };
    for (const Case& c : cases)
        for (bool clockwise : {true, false}) {
            Coverage cov = Fill(Stroke(Square(20, 20, 100, clockwise), true, Pen(10, c.join)));
            // Round corners are polygons inside the arc, short of it by at most the tolerance.
            EXPECT_NEAR(Area(cov), c.area, 1.2) << int(c.join) << clockwise;
            for (const auto& kv : cov) EXPECT_LE(kv.second, 1.0 + 1e-4);
            EXPECT_NEAR(At(cov, 20, 70), 1.0, 1e-4);   // on the outline
            EXPECT_NEAR(At(cov, 70, 70), 0.0, 1e-4);   // the inside stays open
            EXPECT_NEAR(At(cov, 10, 70), 0.0, 1e-4);   // beyond the band
        }
}

TEST(Stroke, ConvexCornersCoverThePenWidthTimesThePerimeter) {
    // Mitred corners within the limit: the stroke of a convex polygon is the pen's width times
    // its perimeter, with turns of 90 to 150 degrees whose inner sides close at the band edges.
    struct Case { const char* name; std::vector<Vec2> pts; };
    const double leg = 120.0, half = leg * std::sin(kPi / 12);
    const Case cases[] = {
        {"equilateral", {{20, 110}, {120, 110}, {70, 110 - 50 * static_cast<float>(std::sqrt(3.0))}}},
        {"right", {{20, 20}, {120, 20}, {20, 120}}},
        {"thirty degrees", {{20, 60}, {20 + static_cast<float>(leg * std::cos(kPi / 12)), 60 - static_cast<float>(half)},
                            {20 + static_cast<float>(leg * std::cos(kPi / 12)), 60 + static_cast<float>(half)}}},
    };
    for (const Case& c : cases)
        for (bool reversed : {false, true}) {
            std::vector<Vec2> pts = c.pts;
            if (reversed) std::swap(pts[1], pts[2]);
            double perimeter = 0, cx = 0, cy = 0;
            for (size_t i = 0; i < pts.size(); ++i) {
                const Vec2 &p = pts[i], &q = pts[(i + 1) % pts.size()];
                perimeter += std::hypot(double(q.X) - p.X, double(q.Y) - p.Y);
                cx += p.X / 3.0, cy += p.Y / 3.0;
            }
            Coverage cov = Fill(Stroke(pts, true, Pen(10, PenJoin::Miter)));
            EXPECT_NEAR(Area(cov), 10.0 * perimeter, 0.5) << c.name << reversed;
            for (const auto& kv : cov) EXPECT_LE(kv.second, 1.0 + 1e-4) << c.name << reversed;
            EXPECT_NEAR(At(cov, static_cast<int>(cx), static_cast<int>(cy)), 0.0, 1e-4) << c.name << reversed;
        }
}

TEST(Stroke, CornersOnSidesShorterThanThePenLeaveNoHole) {
    // A square of side 8 with a pen 10 wide: cut at the band edges' crossing, the inner side
    // would turn inside out and leave a hole in the middle; the mitred square of side 18 must
    // be covered whole, once.
    for (bool clockwise : {true, false}) {
        Coverage cov = Fill(Stroke(Square(20, 20, 8, clockwise), true, Pen(10, PenJoin::Miter)));
        EXPECT_NEAR(Area(cov), 18.0 * 18.0, 0.05) << clockwise;
        for (int y = 15; y < 33; ++y)
            for (int x = 15; x < 33; ++x) EXPECT_NEAR(At(cov, x, y), 1.0, 1e-4) << x << "," << y << " " << clockwise;
    }
}

TEST(Stroke, WidePenOverATightCurveLeavesNoHole) {
    // A circle of radius 3 with a pen 20 wide: the offset curves fold over; the whole disc of
    // radius 13 must be covered, the centre included.
    for (PenJoin join : {PenJoin::Round, PenJoin::Miter, PenJoin::Bevel}) {
        Coverage cov = Fill(Stroke(Circle(50, 50, 3, 48), true, Pen(20, join)));
        for (int y = 42; y < 58; ++y)
            for (int x = 42; x < 58; ++x) {
                EXPECT_NEAR(At(cov, x, y), 1.0, 1e-4) << x << "," << y << " " << int(join);
            }
        if (join == PenJoin::Round) {
            EXPECT_NEAR(Area(cov), kPi * 13 * 13, 3.0);
        }
    }
}

TEST(Stroke, OpenLineCapsAndSharpJoins) {
    // A segment 100 long, pen 10: flat caps end at the points, round caps add a disc.
    EXPECT_NEAR(Area(Fill(Stroke({{20, 50}, {120, 50}}, false, Pen(10, PenJoin::Round)))), 1000.0, 0.5);
    EXPECT_NEAR(Area(Fill(Stroke({{20, 50}, {120, 50}}, false, Pen(10, PenJoin::Round, PenCap::Round)))),
                1000.0 + kPi * 25.0, 1.2);
    // Collinear and repeated points change nothing.
    EXPECT_NEAR(Area(Fill(Stroke({{20, 50}, {50, 50}, {50, 50}, {120, 50}}, false, Pen(10, PenJoin::Miter)))), 1000.0,
                0.5);

    // A V with its apex up at (100, 40); the half angle at the apex is atan(0.5), so the miter
    // reaches h / sin(atan 0.5) = 2.236 h above it: inside a limit of 10, past a limit of 2.
    const std::vector<Vec2> v = {{60, 120}, {100, 40}, {140, 120}};
    const float h = 10.0f;
    const double miterTip = 40 - h * std::sqrt(5.0);
    EXPECT_EQ(TopRow(Fill(Stroke(v, false, Pen(2 * h, PenJoin::Miter)))), static_cast<int>(std::floor(miterTip)));
    // Past the limit a MiterClipped join is a bevel; its top is the outer corners' height.
    const double bevelTop = 40 - h * std::sin(std::atan(0.5));
    EXPECT_EQ(TopRow(Fill(Stroke(v, false, Pen(2 * h, PenJoin::MiterClipped, PenCap::Flat, 2.0f)))),
              static_cast<int>(std::floor(bevelTop)));
    // A Miter join past the limit is cut at limit x width from the inner corner.
    const double innerCorner = 40 + h * std::sqrt(5.0);
    const double cut = innerCorner - 2.0 * (2 * h);
    EXPECT_EQ(TopRow(Fill(Stroke(v, false, Pen(2 * h, PenJoin::Miter, PenCap::Flat, 2.0f)))),
              static_cast<int>(std::floor(cut)));
    // A round join stays within h of the apex.
    EXPECT_EQ(TopRow(Fill(Stroke(v, false, Pen(2 * h, PenJoin::Round)))), static_cast<int>(std::floor(40 - h)));
}

// A round join's arc is split into equal steps of at most the angle whose chord stays within the
// tolerance of the circle: a turn a hair short of one step adds no point between the band edges,
// one a hair past it adds one, and so on. Counted against the bevel, whose outer side has none.
TEST(Stroke, RoundJoinPointsFollowTheArcStep) {
    const float h = 10.0f, tolerance = 0.05f;
    const double step = 2.0 * std::acos(1.0 - tolerance / h);
    const struct {
        double Steps;  // the turn, in arc steps
        int Added;
    } cases[] = {{0.5, 0}, {0.999, 0}, {1.001, 1}, {1.5, 1}, {2.5, 2}, {3.7, 3}};
    for (const auto& c : cases)
        for (const double side : {1.0, -1.0}) {
            const double turn = side * c.Steps * step;
            const std::vector<Vec2> pts = {
                {100, 200}, {200, 200},
                {static_cast<float>(200 + 100 * std::cos(turn)), static_cast<float>(200 + 100 * std::sin(turn))}};
            auto count = [&](PenJoin join) {
                DynArray<Contour> out(0, 4);
                StrokePolyline(pts.data(), 3, false, Pen(2 * h, join), tolerance, &out);
                int n = 0;
                for (int i = 0; i < out.Count; ++i) n += out[i].Points.Count;
                return n;
            };
            EXPECT_EQ(count(PenJoin::Round) - count(PenJoin::Bevel), c.Added)
                << "turn of " << c.Steps << " steps, side " << side;
        }
}

TEST(Stroke, DegenerateInputsAddNothing) {
    DynArray<Contour> out(0, 4);
    const Vec2 one[] = {{5, 5}, {5, 5}, {5.0001f, 5}};
    StrokePolyline(one, 3, true, Pen(10, PenJoin::Round), 0.1f, &out);
    StrokePolyline(one, 1, false, Pen(10, PenJoin::Round), 0.1f, &out);
    const Vec2 line[] = {{5, 5}, {50, 5}};
    StrokePolyline(line, 2, false, Pen(0, PenJoin::Round), 0.1f, &out);
    const Vec2 bad[] = {{5, 5}, {NAN, 5}, {INFINITY, 1}};
    StrokePolyline(bad, 3, false, Pen(4, PenJoin::Round), 0.1f, &out);
    EXPECT_EQ(out.Count, 0);
}

TEST(Flatten, CubicsStayWithinTheTolerance) {
    // A straight cubic written as (a, a, b, b) gives its end point only.
    DynArray<Vec2> pts(0, 16);
    FlattenCubic({0, 0}, {0, 0}, {100, 40}, {100, 40}, 0.25f, &pts);
    ASSERT_EQ(pts.Count, 1);
    EXPECT_EQ(pts[0], Vec2(100, 40));

    // A quarter circle of radius 200: every chord stays within the tolerance of the curve.
    const float k = 0.5523f * 200;
    const Vec2 p0(200, 0), p1(200, k), p2(k, 200), p3(0, 200);
    for (float tol : {1.0f, 0.25f, 0.05f}) {
        pts.RemoveAll();
        FlattenCubic(p0, p1, p2, p3, tol, &pts);
        ASSERT_GT(pts.Count, 1);
        EXPECT_EQ(*pts.Last(), p3);
        Vec2 prev = p0;
        double worst = 0;
        for (int i = 0; i < pts.Count; ++i) {
            // Points of the true curve between the chord's ends lie near the chord.
            for (int s = 1; s < 32; ++s) {
                const double t = (static_cast<double>(i) + s / 32.0) / pts.Count, u = 1 - t;
                const double x = u * u * u * p0.X + 3 * t * u * u * p1.X + 3 * t * t * u * p2.X + t * t * t * p3.X;
                const double y = u * u * u * p0.Y + 3 * t * u * u * p1.Y + 3 * t * t * u * p2.Y + t * t * t * p3.Y;
                const double dx = pts[i].X - prev.X, dy = pts[i].Y - prev.Y;
                const double dist = std::fabs((x - prev.X) * dy - (y - prev.Y) * dx) / std::sqrt(dx * dx + dy * dy);
                worst = std::max(worst, dist);
            }
            prev = pts[i];
        }
        EXPECT_LE(worst, tol) << tol;
        EXPECT_LT(pts.Count, 4.0 * std::sqrt(200.0 / tol)) << "not needlessly fine";
    }
}

TEST(Flatten, ACurveStartingAtItsFiguresLastPointSurvivesTheFigureGrowing) {
    // A figure's curve starts at the figure's own last point; a curve of many steps grows the
    // figure's storage part way through, and every step must still start from that point.
    const std::vector<Vec2> p = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
    const std::vector<uint8_t> t = {0, 3, 3, 0x83};
    std::vector<PathFigure> figs;
    FlattenPath(p.data(), t.data(), static_cast<int>(p.size()), 0.05f, &figs);
    ASSERT_EQ(figs.size(), 1u);
    const DynArray<Vec2>& pts = figs[0].Points;
    ASSERT_GT(pts.Count, 40);  // well past the storage of a new figure
    for (int k = 1; k < pts.Count; ++k) {
        // On the curve x(t) = 900 t^2 - 600 t^3 + ... : the points run left to right, under y 225.
        EXPECT_GE(pts[k].X, pts[k - 1].X) << k;
        EXPECT_LE(pts[k].Y, 225.0f + 0.01f) << k;
        EXPECT_GE(pts[k].Y, 0.0f) << k;
    }
    DynArray<Vec2> direct;
    direct.Add(p[0]);
    direct.Reserve(1000);
    FlattenCubic(p[0], p[1], p[2], p[3], 0.05f, &direct);
    ASSERT_EQ(direct.Count, pts.Count);
    for (int k = 0; k < pts.Count; ++k) EXPECT_EQ(direct[k], pts[k]) << k;
}

TEST(Flatten, PathFiguresFromPointTypes) {
    // A square, a one-point figure closed on its start point, a curve figure left open, and a
    // curve cut short (two control points), which ends its figure.
    const std::vector<Vec2> p = {{0, 0}, {10, 0}, {10, 10}, {0, 10},       // square
                                 {5, 5},                                   // one point
                                 {20, 0}, {20, 10}, {30, 10}, {30, 0},     // curve, open
                                 {40, 0}, {40, 10}, {50, 10}, {60, 0}};    // start, 2 controls, line
    const std::vector<uint8_t> t = {0, 1, 1, 0x81, 0x80, 0, 3, 3, 3, 0, 3, 3, 1};
    std::vector<PathFigure> figs;
    FlattenPath(p.data(), t.data(), static_cast<int>(p.size()), 0.25f, &figs);
    ASSERT_EQ(figs.size(), 4u);
    EXPECT_TRUE(figs[0].Closed);
    EXPECT_EQ(figs[0].Points.Count, 4);
    EXPECT_TRUE(figs[1].Closed);
    EXPECT_EQ(figs[1].Points.Count, 1);
    EXPECT_FALSE(figs[2].Closed);
    EXPECT_GT(figs[2].Points.Count, 4);
    EXPECT_EQ(*figs[2].Points.Last(), Vec2(30, 0));
    EXPECT_EQ(figs[3].Points.Count, 1);  // the broken curve and what follows it are dropped
}
