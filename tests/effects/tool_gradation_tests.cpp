// The gradient evaluator: exact colours for known areas and angles, agreement with the geometry it
// stands for, and the degenerate areas and angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/tool_gradation.h"

namespace {

// Position counts thousandths of the gradient axis, so 500 lies halfway along it. Tests list their
// stops in ascending position, which the search in Reference relies on.
GradationPoint Stop(int position, uint8_t r, uint8_t g, uint8_t b) {
    GradationPoint p;
    p.Color = ColorRGB(r, g, b);
    p.Position = position;
    return p;
}

const std::vector<GradationPoint> kBlackToWhite = {Stop(0, 0, 0, 0), Stop(1000, 255, 255, 255)};

// Builds a fresh evaluator for each call, because Set appends stops to those already held. The
// result starts as ColorRGB(), so a ColorAt that leaves it untouched looks the same as one that
// writes the default colour.
ColorRGB At(const std::vector<GradationPoint>& stops, int angle, int w, int h, int x, int y, int kind = 10) {
    ToolGradation t;
    t.Set(stops, kind, angle, 0, w, h);
    ColorRGB c;
    t.ColorAt(c, x, y);
    return c;
}

// Uses EXPECT rather than ASSERT because a gtest ASSERT returns without a value, which does not
// compile in a function returning uint8_t.
uint8_t Grey(int angle, int w, int h, int x, int y) {
    ColorRGB c = At(kBlackToWhite, angle, w, h, x, y);
    EXPECT_TRUE(c.R == c.G && c.G == c.B);
    return c.R;
}

// The same gradient worked out in double precision straight from its geometry: the distance of the
// pixel from a start line through a corner, perpendicular to the direction, along an axis to the
// far corner.
ColorRGB Reference(const std::vector<GradationPoint>& stops, int angle, int w, int h, int x, int y) {
    // The remainder keeps the sign of the angle, so one correction brings it into -180 to 180: 405
    // becomes 45, and -200 becomes 160.
    int a = angle % 360;
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    // Lengths run between pixel centres: 101 pixels span 100, so x = 50 is exactly halfway and
    // mixes 0 and 255 to 127.5, cut to 127.
    const double lw = w - 1, lh = h - 1;
    double d = x, axis = lw;
    if (a != 0) {
        // A negative angle borrows the line of the angle 180 degrees further on, and its distance
        // is reversed below. The half turn is split into 45-degree sectors, with k falling to 0 at
        // horizontal and vertical and reaching 45 on the diagonals. For 120, q is 2 and k is 30,
        // so t is 2/3.
        int c = a < 0 ? a + 180 : a;
        int q = c / 45;
        int k = q == 0 ? c : q == 1 ? 90 - c : q == 2 ? c - 90 : 180 - c;
        double t = k / 45.0;
        double dx, dy;
        if (q == 0) { dx = lw; dy = t * lh; }
        else if (q == 1) { dx = t * lw; dy = lh; }
        else if (q == 2) {
            // At exactly 90, t is 0 and the start line is given a slight slope instead of lying
            // flat. In a 101x101 area the pixel (100, 100) then gets 1000000/1000100 of the axis,
            // which is why the table expects 254 there and 255 at (0, 100).
            if (t == 0 || lw == 0) { dx = 1; dy = -100 * lh; }
            else { dx = -t * lw; dy = lh; }
        } else { dx = lw; dy = -t * lh; }
        // Sectors from 90 upwards start at the top-right corner and end at the bottom-left; the
        // others run from top-left to bottom-right. Both start corners have y = 0, so y needs no
        // offset.
        double cx = q >= 2 ? lw : 0, fx = q >= 2 ? 0 : lw;
        double len = std::hypot(dx, dy);
        // Happens when the direction has no extent, as in a 1x1 area. Dividing by len would give
        // NaN; zero distance and zero axis lead to the first stop's colour instead.
        if (len == 0) {
            d = axis = 0;
        } else {
            // Projects the offset from the start corner onto the direction. Inside the area the
            // two products never have opposite signs, so fabs removes the direction's sign without
            // hiding a cancellation.
            d = std::fabs((x - cx) * dx + y * dy) / len;
            axis = std::fabs((fx - cx) * dx + lh * dy) / len;
        }
        if (a < 0) d = axis - d;
    }
    // Finds the first stop at or beyond the distance. Before the first stop and after the last,
    // both ends get the same colour, which keeps those stretches flat. The list must not be empty.
    size_t n = stops.size(), i = 0;
    while (i < n && !(d <= axis * stops[i].Position / 1000.0)) ++i;
    GradationPoint lo, up;
    if (i == 0) { lo = stops[0]; lo.Position = 0; up = stops[0]; }
    else if (i == n) { lo = stops[n - 1]; up = stops[n - 1]; up.Position = 1000; }
    else { lo = stops[i - 1]; up = stops[i]; }
    double p0 = axis * lo.Position / 1000.0;
    double span = axis * up.Position / 1000.0 - p0;
    // The span is zero when the first stop sits at 0 or the axis has no length. The distance then
    // equals p0, so any nonzero divisor gives T = 0 and the lower colour.
    if (span == 0) span = 1;
    double T = (d - p0) / span;
    // Truncates instead of rounding, so even mixing a colour with itself can land one below it
    // when the floating-point sum falls just short.
    auto mix = [T](int l, int u) { return static_cast<uint8_t>(static_cast<int64_t>(l * (1 - T) + u * T)); };
    return ColorRGB(mix(lo.Color.R, up.Color.R), mix(lo.Color.G, up.Color.G), mix(lo.Color.B, up.Color.B));
}

}  // namespace

TEST(ToolGradation, KnownPixelsOfBlackToWhite) {
    struct Case {
        int angle, w, h, x, y;
        uint8_t grey;
    } cases[] = {
        // Left to right over 101 pixels, the same in every row.
        {0, 101, 1, 50, 0, 127}, {0, 101, 1, 0, 0, 0}, {0, 101, 1, 100, 0, 255},
        {0, 101, 7, 50, 6, 127}, {0, 101, 7, 0, 3, 0}, {0, 101, 7, 100, 5, 255},
        // The diagonal of a square.
        {45, 101, 101, 50, 50, 127}, {45, 101, 101, 0, 0, 0}, {45, 101, 101, 100, 100, 255},
        // Top to bottom from a start line through the top-right corner that is only nearly flat.
        {90, 101, 101, 0, 0, 0}, {90, 101, 101, 100, 0, 0}, {90, 101, 101, 0, 100, 255},
        {90, 101, 101, 100, 100, 254},
        {-90, 101, 101, 0, 0, 254}, {-90, 101, 101, 0, 100, 0},
        {-45, 101, 101, 0, 100, 0}, {-45, 101, 101, 100, 0, 255},
        {-45, 101, 101, 0, 0, 127}, {-45, 101, 101, 100, 100, 127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Grey(c.angle, c.w, c.h, c.x, c.y), c.grey)
            << "angle " << c.angle << " area " << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

// At 45 the direction is scaled to the area's sides, here (199, 99), so it follows the area's own
// diagonal rather than a true 45-degree line.
TEST(ToolGradation, DiagonalOfAWideAreaRunsCornerToCorner) {
    const std::vector<GradationPoint> stops = {Stop(0, 10, 200, 30), Stop(400, 90, 90, 90), Stop(1000, 250, 5, 120)};
    EXPECT_EQ(At(stops, 45, 200, 100, 0, 0), ColorRGB(10, 200, 30));
    EXPECT_EQ(At(stops, 45, 200, 100, 199, 99), ColorRGB(250, 5, 120));
    // Lines across the diagonal carry one colour: pixels mirrored through the centre sum to white.
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 200; x += 11) {
            // The exact values add up to 255, but each is truncated: 127.5 twice gives 127 + 127 =
            // 254, hence the tolerance of 1.
            int a = Grey(45, 200, 100, x, y), b = Grey(45, 200, 100, 199 - x, 99 - y);
            EXPECT_NEAR(a + b, 255, 1) << x << "," << y;
        }
}

TEST(ToolGradation, AreaBeforeTheFirstStopHasItsColour) {
    const std::vector<GradationPoint> stops = {Stop(300, 200, 101, 57), Stop(1000, 0, 0, 0)};
    // Covers all four sectors, the horizontal and vertical cases, and two reversed angles.
    for (int angle : {0, 30, 45, 90, 120, 150, -10, -100}) {
        ToolGradation t;
        t.Set(stops, 10, angle, 0, 64, 48);
        int inside = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                ColorRGB ref = Reference(stops, angle, 64, 48, x, y);
                // The reference selects the pixels to check, so those it truncates to a
                // neighbouring value are skipped too. The count below guards against a loop that
                // checks almost nothing: more than 307 of the 3072 pixels must qualify.
                if (ref != ColorRGB(200, 101, 57)) continue;
                ++inside;
                ColorRGB c;
                t.ColorAt(c, x, y);
                EXPECT_TRUE(c.R >= 199 && c.R <= 200 && c.G >= 100 && c.G <= 101 && c.B >= 56 && c.B <= 57)
                    << angle << " " << x << "," << y;
            }
        EXPECT_GT(inside, 64 * 48 / 10) << angle;
    }
}

TEST(ToolGradation, FewerThanTwoStopsAndOtherKindsGiveBlack) {
    const std::vector<GradationPoint> one = {Stop(500, 255, 255, 255)};
    EXPECT_EQ(At(one, 0, 10, 10, 5, 5), ColorRGB());
    EXPECT_EQ(At({}, 45, 10, 10, 5, 5), ColorRGB());
    // With both stops white, black cannot come from interpolation, so it shows that the kind or
    // the area was refused. Kind 10 with the same stops is the control.
    const std::vector<GradationPoint> white = {Stop(0, 255, 255, 255), Stop(1000, 255, 255, 255)};
    for (int kind : {0, 1, 9, 11, -10})
        EXPECT_EQ(At(white, 0, 10, 10, 5, 5, kind), ColorRGB()) << kind;
    EXPECT_EQ(At(white, 0, 10, 10, 5, 5, 10), ColorRGB(255, 255, 255));
    // No area at all.
    EXPECT_EQ(At(white, 45, 0, 10, 0, 0), ColorRGB());
    EXPECT_EQ(At(white, 45, 10, -3, 0, 0), ColorRGB());
}

TEST(ToolGradation, AgreesWithItsGeometryAtEveryAngle) {
    const std::vector<GradationPoint> stops = {Stop(0, 255, 0, 40), Stop(250, 255, 255, 0), Stop(500, 0, 200, 80),
                                               Stop(750, 0, 80, 255), Stop(1000, 120, 0, 160)};
    const int sizes[][2] = {{101, 101}, {200, 50}, {37, 90}, {2, 2}, {1, 40}, {40, 1}, {1, 1}};
    int worst = 0;
    for (const auto& size : sizes)
        for (int angle = -180; angle <= 180; angle += 3) {
            ToolGradation t;
            t.Set(stops, 10, angle, 0, size[0], size[1]);
            for (int y = 0; y < size[1]; y += 3)
                for (int x = 0; x < size[0]; x += 3) {
                    ColorRGB c;
                    t.ColorAt(c, x, y);
                    ColorRGB ref = Reference(stops, angle, size[0], size[1], x, y);
                    int diff = std::max({std::abs(c.R - ref.R), std::abs(c.G - ref.G), std::abs(c.B - ref.B)});
                    worst = std::max(worst, diff);
                    ASSERT_LE(diff, 1) << "angle " << angle << " area " << size[0] << "x" << size[1] << " at "
                                       << x << "," << y;
                }
        }
    EXPECT_LE(worst, 1);
}

TEST(ToolGradation, StraightAnglesAndThinAreasTakeTheLimitOfTheFormula) {
    // 180 and -180: right to left, exactly the mirror of angle 0.
    for (int angle : {180, -180, 540, -540})
        for (int x = 0; x < 60; ++x)
            for (int y : {0, 17}) {
                ASSERT_EQ(Grey(angle, 60, 18, x, y), Grey(0, 60, 18, 59 - x, y)) << angle << " " << x;
            }
    // Angles beyond a turn are the same direction.
    for (int x = 0; x < 40; x += 3)
        for (int y = 0; y < 30; y += 3) {
            EXPECT_EQ(Grey(405, 40, 30, x, y), Grey(45, 40, 30, x, y));
            EXPECT_EQ(Grey(-200, 40, 30, x, y), Grey(160, 40, 30, x, y));
        }
    // One pixel wide: every direction that is not exactly horizontal runs down the column.
    for (int angle : {1, 30, 45, 89, 135, 170, -45, -120})
        for (int y = 0; y < 101; ++y) {
            // A 101-pixel row at angle 0 serves as the expected ramp. Negative angles read it
            // backwards: at y = 0, -45 expects the value at 100, which is 255.
            int want = Grey(0, 101, 1, angle < 0 ? 100 - y : y, 0);
            ASSERT_NEAR(Grey(angle, 1, 101, 0, y), want, 1) << angle << " " << y;
        }
    // One pixel high: everything not exactly vertical runs along the row; from the left for the
    // angles of the top-left corner, from the right for those of the top-right corner.
    for (int angle : {10, 45, 80, 100, 135, 179})
        for (int x = 0; x < 101; ++x) {
            int want = Grey(0, 101, 1, angle < 90 ? x : 100 - x, 0);
            ASSERT_NEAR(Grey(angle, 101, 1, x, 0), want, 1) << angle << " " << x;
        }
    // A single pixel has the first stop's colour whatever the angle.
    for (int angle : {0, 45, 90, 135, 180, -1, -90, -180})
        EXPECT_EQ(At({Stop(0, 9, 8, 7), Stop(1000, 200, 200, 200)}, angle, 1, 1, 0, 0), ColorRGB(9, 8, 7)) << angle;
}

TEST(ToolGradation, EvaluationKeepsItsAxisAndStyle) {
    ToolGradation t;
    std::vector<GradationPoint> stops = kBlackToWhite;
    t.Set(stops, 10, 0, 7, 101, 51);
    stops.clear();  // the evaluator keeps its own copies
    ColorRGB c;
    t.ColorAt(c, 50, 0);
    EXPECT_EQ(c, ColorRGB(127, 127, 127));
    // The axis is one less than the 101-pixel width, and SpanY likewise is one less than the
    // height of 51.
    EXPECT_EQ(t.AxisLength, 100.0f);
    EXPECT_EQ(t.SpanY, 50.0f);
    EXPECT_EQ(t.Style, 7);
    // The second Set adds two stops to the two already held, so an evaluator meant for another
    // gradient has to be a new object.
    t.Set(kBlackToWhite, 10, 0, 7, 101, 51);  // appends
    EXPECT_EQ(t.Stops.size(), 4u);
}

TEST(PaintGradation, PaintsOpaqueBlueGreenRedPixels) {
    GradationItem item;
    item.Angle = 30;
    item.Points = {Stop(0, 255, 0, 0), Stop(500, 0, 255, 0), Stop(1000, 0, 0, 255)};
    // No byte of this fill is 255, so a pixel left unpainted cannot match an opaque one in the
    // comparison below.
    Image32 image(50, 40, 0x12345678);
    EXPECT_TRUE(PaintGradation(&item, &image));
    ToolGradation t;
    t.Set(item.Points, 10, 30, 0, 50, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            ColorRGB c;
            t.ColorAt(c, x, y);
            ASSERT_EQ(image.At(x, y), PackBGRA(c.B, c.G, c.R, 255)) << x << "," << y;
        }
    // Checks the corner against the red first stop without using the evaluator or PackBGRA, which
    // the loop above shares with its expected values.
    EXPECT_EQ(PixelR(image.At(0, 0)), 255);
    EXPECT_EQ(PixelB(image.At(0, 0)), 0);
}

TEST(PaintGradation, NothingWithoutAGradientOfTwoStopsOrAnImage) {
    GradationItem one;
    one.Points = {Stop(0, 255, 255, 255)};
    Image32 image(8, 8, 0xAABBCCDD);
    EXPECT_FALSE(PaintGradation(&one, &image));
    EXPECT_FALSE(PaintGradation(nullptr, &image));
    // A refused call must also leave the image as it was, not merely return false.
    for (uint32_t p : image.Pixels) ASSERT_EQ(p, 0xAABBCCDDu);
    GradationItem two;
    two.Points = kBlackToWhite;
    EXPECT_FALSE(PaintGradation(&two, nullptr));
    Image32 empty;
    EXPECT_FALSE(PaintGradation(&two, &empty));
    EXPECT_TRUE(empty.Pixels.empty());
}
