// The reader of native glyph outline buffers.
#include <gtest/gtest.h>

#include "effects/outline_parser.h"
#include "tests/support/native_outline.h"

namespace {

using Pts = std::vector<Vec2>;

// Hands the parser the exact byte count, so it has to stop at the end of the buffer. The parser's
// return value, the number of contours it added, goes out through added when the caller passes a
// pointer.
DynArray<Contour> Parse(const std::vector<uint8_t>& bytes, int ascent, int* added = nullptr) {
    DynArray<Contour> out(0, 16);
    int n = ParseNativeOutline(bytes.data(), bytes.size(), ascent, &out);
    if (added) *added = n;
    return out;
}

// A differing count ends this helper before the loop can index past either list, but the calling
// test carries on.
void ExpectPoints(const Pts& want, const Contour& got) {
    ASSERT_EQ(static_cast<int>(want.size()), got.Points.Count);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(want[i].X, got.Points[static_cast<int>(i)].X) << "point " << i;
        EXPECT_FLOAT_EQ(want[i].Y, got.Points[static_cast<int>(i)].Y) << "point " << i;
    }
}

TEST(OutlineParser, FixedValuesAreSixteenDotSixteenWithYTurnedDown) {
    // The raw value is divided by 65536: 0x18000 is 98304, which gives 1.5.
    EXPECT_FLOAT_EQ(1.5f, FixedToPoint(0x18000, 0, 10).X);
    EXPECT_FLOAT_EQ(10.0f, FixedToPoint(0, 0, 10).Y);
    // -0x24000 is -2.25, and 10 - (-2.25) = 12.25, so points below the baseline land beyond the
    // ascent.
    EXPECT_FLOAT_EQ(12.25f, FixedToPoint(0, -0x24000, 10).Y);  // below the baseline
    EXPECT_FLOAT_EQ(-0.5f, FixedToPoint(-0x8000, 0, 0).X);
}

TEST(OutlineParser, LinesBecomeStraightCubicSegments) {
    NativeOutlineBuilder b;
    b.Polygon({1, 9}).Lines({{5, 9}, {5, 1}});
    DynArray<Contour> out = Parse(b.Bytes(), 10);
    ASSERT_EQ(1, out.Count);
    // start, then (previous end, end, end) per line; y = ascent - y.
    ExpectPoints({{1, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 9}, {5, 9}}, out[0]);
    EXPECT_EQ(0, out[0].Kind);
}

TEST(OutlineParser, QuadraticSplinesBecomeTheirCubics) {
    // Ascent 0: y is the font's y negated.
    // Two points: one off-curve control and the end.
    NativeOutlineBuilder two;
    // Each cubic control lies two thirds of the way from an end point to the quadratic control.
    // With y negated, (0, 0) towards (3, -6) gives (2, -4), and (6, 0) towards (3, -6) gives (4,
    // -4).
    two.Polygon({0, 0}).QSpline({{3, 6}, {6, 0}});
    ExpectPoints({{0, 0}, {2, -4}, {4, -4}, {6, 0}}, Parse(two.Bytes(), 0)[0]);

    // Three points: the implied on-curve midpoint (3, 6) of the two controls joins two pieces.
    NativeOutlineBuilder three;
    three.Polygon({0, 0}).QSpline({{0, 6}, {6, 6}, {6, 0}});
    ExpectPoints({{0, 0}, {0, -4}, {1, -6}, {3, -6}, {5, -6}, {6, -4}, {6, 0}}, Parse(three.Bytes(), 0)[0]);
}

TEST(OutlineParser, CubicRecordsKeepTheirControlPoints) {
    NativeOutlineBuilder b;
    // The line starts where the cubic ended, so (5, -6) appears twice in the result: as the
    // curve's end and as the line's first control.
    b.Polygon({0, 0}).CSpline({{1, 2}, {3, 4}, {5, 6}}).Lines({{7, 0}});
    ExpectPoints({{0, 0}, {1, -2}, {3, -4}, {5, -6}, {5, -6}, {7, 0}, {7, 0}}, Parse(b.Bytes(), 0)[0]);
}

TEST(OutlineParser, EveryPolygonIsOneContour) {
    NativeOutlineBuilder b;
    b.Polygon({0, 0}).Lines({{4, 0}, {4, 4}});
    b.Polygon({10, 0}).QSpline({{13, 3}, {16, 0}}).Lines({{10, 4}});
    // Two records in one polygon continue the same contour: the start plus three points per
    // segment is 7, as with one record of two lines.
    b.Polygon({20, 0}).Lines({{24, 0}}).Lines({{24, 4}});
    int added = 0;
    DynArray<Contour> out = Parse(b.Bytes(), 0, &added);
    EXPECT_EQ(3, added);
    ASSERT_EQ(3, out.Count);
    EXPECT_EQ(7, out[0].Points.Count);
    EXPECT_EQ(7, out[1].Points.Count);
    EXPECT_EQ(7, out[2].Points.Count);
    EXPECT_FLOAT_EQ(20.0f, out[2].Points[0].X);
}

TEST(OutlineParser, EmptyBufferGivesNoContours) {
    int added = -1;
    EXPECT_EQ(0, Parse({}, 10, &added).Count);
    EXPECT_EQ(0, added);
    DynArray<Contour> out(0, 16);
    // A null buffer must give 0 even with a nonzero size, so the size alone can't be relied on
    // before reading.
    EXPECT_EQ(0, ParseNativeOutline(nullptr, 100, 0, &out));
}

// Damaged buffers: the parse ends at the damaged record, keeping every polygon read whole
// before it, and never reads past the buffer (ASan watches the exact-size copies).
TEST(OutlineParser, DamagedRecordsEndTheParseCleanly) {
    NativeOutlineBuilder good;
    good.Polygon({0, 0}).Lines({{4, 0}, {4, 4}});
    // A 16-byte polygon header, a 4-byte curve head and two points of 8 bytes each.
    const std::vector<uint8_t> first = good.Bytes();  // 16 + 4 + 16 = 36 bytes
    // The patches below use 36 as the offset of the second polygon, so a different size would make
    // them hit other fields.
    ASSERT_EQ(36u, first.size());

    // The second polygon takes 16 + 4 + 16 + 4 + 16 = 56 bytes. Its first curve's count sits at 36
    // + 16 + 2; a count of 5 needs 40 bytes where only 36 remain in the polygon.
    auto withSecond = [&](auto damage) {
        NativeOutlineBuilder b;
        b.Polygon({0, 0}).Lines({{4, 0}, {4, 4}});
        b.Polygon({10, 0}).Lines({{14, 0}, {14, 4}}).QSpline({{1, 1}, {2, 0}});
        std::vector<uint8_t> bytes = b.Bytes();
        damage(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Damage in the second polygon drops it entirely, even when its first curve was readable,
        // leaving 1; damage in the first leaves 0.
        int contours;
    };
    std::vector<Case> cases = {
        {"polygon size beyond the buffer",
         withSecond([](std::vector<uint8_t>& v) { NativeOutlineBuilder::PatchU32(v, 36, 100000); }), 1},
        {"polygon size of 2^32 - 1",
         withSecond([](std::vector<uint8_t>& v) { NativeOutlineBuilder::PatchU32(v, 36, 0xFFFFFFFFu); }), 1},
        {"polygon size below its header",
         withSecond([](std::vector<uint8_t>& v) { NativeOutlineBuilder::PatchU32(v, 36, 8); }), 1},
        {"polygon size of 0", withSecond([](std::vector<uint8_t>& v) { NativeOutlineBuilder::PatchU32(v, 0, 0); }),
         0},
        {"curve count beyond its polygon",
         withSecond([](std::vector<uint8_t>& v) { NativeOutlineBuilder::PatchU16(v, 36 + 16 + 2, 60000); }), 1},
        {"curve count reaching a few bytes past its polygon",
         withSecond([](std::vector<uint8_t>& v) { NativeOutlineBuilder::PatchU16(v, 36 + 16 + 2, 5); }), 1},
        {"buffer cut inside a curve record",
         withSecond([](std::vector<uint8_t>& v) { v.resize(v.size() - 3); }), 1},
        {"buffer cut inside a polygon header", withSecond([](std::vector<uint8_t>& v) { v.resize(36 + 10); }), 1},
        {"polygon size leaving a partial curve head",
         withSecond([](std::vector<uint8_t>& v) {
             // Taken before the buffer grows, this is the true size, 56. Declaring 58 leaves 2
             // bytes after the last curve, too few for a 4-byte head.
             const uint32_t cb = static_cast<uint32_t>(v.size() - 36);
             v.resize(v.size() + 2);
             NativeOutlineBuilder::PatchU32(v, 36, cb + 2);
         }),
         1},
        {"undamaged", withSecond([](std::vector<uint8_t>&) {}), 2},
    };
    for (Case& c : cases) {
        int added = -1;
        // An exact-size heap copy, so any read past the end is caught.
        std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
        // Cutting a vector with resize keeps its capacity, so the cut cases would otherwise still
        // own the bytes past their end.
        exact.shrink_to_fit();
        DynArray<Contour> out = Parse(exact, 0, &added);
        EXPECT_EQ(c.contours, added) << c.name;
        EXPECT_EQ(c.contours, out.Count) << c.name;
        if (out.Count > 0) {
            EXPECT_EQ(7, out[0].Points.Count) << c.name;
        }
    }
}

TEST(OutlineParser, ZeroPointRecordsAddNothing) {
    NativeOutlineBuilder b;
    // The empty records are bare heads that must be stepped over, not taken as damage, for the
    // last record's two lines to be reached.
    b.Polygon({0, 0}).Lines({}).QSpline({}).Lines({{4, 0}, {4, 4}});
    DynArray<Contour> out = Parse(b.Bytes(), 0);
    ASSERT_EQ(1, out.Count);
    EXPECT_EQ(7, out[0].Points.Count);
}

}  // namespace
