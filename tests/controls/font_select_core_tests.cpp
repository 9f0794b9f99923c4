// The arithmetic of the face-name samples, the text drawing's result box and the popup font list.
#include <gtest/gtest.h>

#include <vector>

#include "controls/font_list_scroll.h"
#include "controls/font_sample_layout.h"

namespace {

// ---- Samples ----

// A 24-bit surface filled with one colour, with a block of another.
struct Surface {
    int w, h;
    std::vector<uint8_t> px;
    Surface(int w_, int h_, uint8_t b, uint8_t g, uint8_t r) : w(w_), h(h_), px(size_t(w_) * h_ * 3) {
        for (size_t i = 0; i < px.size(); i += 3) { px[i] = b; px[i + 1] = g; px[i + 2] = r; }
    }
    void Block(int x0, int y0, int x1, int y1, uint8_t b, uint8_t g, uint8_t r) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint8_t* p = &px[(size_t(y) * w + x) * 3];
                p[0] = b; p[1] = g; p[2] = r;
            }
    }
};

// The list's ordinary rows are grey ink on white (found by darkness), its highlighted row white on
// the highlight blue (found by lightness); each rule finds only the text on its own background.
TEST(FontSampleInk, DarkTextOnWhiteAndLightTextOnTheHighlight) {
    Surface plain(40, 30, 255, 255, 255);
    plain.Block(5, 8, 30, 20, 70, 70, 70);
    plain.Block(2, 2, 3, 3, 200, 200, 200);  // a faint edge is not ink
    const InkBox dark = FindInk(plain.px.data(), plain.w, plain.h, plain.w * 3, InkRule::Dark);
    EXPECT_EQ(dark.left, 5); EXPECT_EQ(dark.top, 8); EXPECT_EQ(dark.right, 30); EXPECT_EQ(dark.bottom, 20);

    Surface hot(40, 30, 255, 153, 51);  // (51, 153, 255) as blue, green, red bytes
    hot.Block(10, 4, 12, 25, 255, 255, 255);
    const InkBox light = FindInk(hot.px.data(), hot.w, hot.h, hot.w * 3, InkRule::Light);
    EXPECT_EQ(light.left, 10); EXPECT_EQ(light.top, 4); EXPECT_EQ(light.right, 12); EXPECT_EQ(light.bottom, 25);
    // The highlight's own blue byte is 255: by darkness its white text would not be found at all.
    EXPECT_TRUE(FindInk(hot.px.data(), hot.w, hot.h, hot.w * 3, InkRule::Dark).empty());
}

TEST(FontSamplePlacement, StretchesTheInkToFourteenRowsFromTheLeftMargin) {
    InkBox ink;
    ink.left = 17; ink.right = 317; ink.top = 5; ink.bottom = 45;  // 300 x 40
    const SamplePlacement p = PlaceFontSample(ink, FontRowHeight);
    EXPECT_TRUE(p.drawable);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(p.width, 105);
    EXPECT_EQ(p.height, 14);

    // No ink, one row or one column of it: nothing to stretch, the sample stays plain.
    InkBox row = ink;
    row.bottom = row.top;
    InkBox column = ink;
    column.right = column.left;
    for (const InkBox& b : {InkBox(), row, column}) EXPECT_FALSE(PlaceFontSample(b, FontRowHeight).drawable);
}

TEST(FontSamplePlacement, OpaqueCopyCutsAtTheSamplesRightEdge) {
    // A surface wider than the sample, its ink running past column 250.
    Surface s(300, 25, 245, 245, 245);
    s.Block(4, 3, 299, 16, 70, 70, 70);
    std::vector<uint32_t> out(size_t(kFontSampleWidth) * FontRowHeight, 0);
    CopySampleOpaque(s.px.data(), s.w, s.h, s.w * 3, out.data(), kFontSampleWidth, FontRowHeight);
    auto at = [&](int x, int y) { return out[size_t(y) * kFontSampleWidth + x]; };
    EXPECT_EQ(at(0, 0), 0xFFF5F5F5u);
    EXPECT_EQ(at(4, 3), 0xFF464646u);
    EXPECT_EQ(at(249, 16), 0xFF464646u);
    EXPECT_EQ(at(249, 17), 0xFFF5F5F5u);
    for (uint32_t p : out) ASSERT_EQ(p >> 24, 0xFFu);

    // A surface smaller than the sample leaves the rest opaque black rather than unread memory.
    Surface small(10, 5, 255, 255, 255);
    CopySampleOpaque(small.px.data(), small.w, small.h, small.w * 3, out.data(), kFontSampleWidth, FontRowHeight);
    EXPECT_EQ(at(9, 4), 0xFFFFFFFFu);
    EXPECT_EQ(at(10, 4), 0xFF000000u);
    EXPECT_EQ(at(0, 5), 0xFF000000u);
}

// ---- The text drawing's result box ----

TEST(PlaceMeasuredText, CentresKeepsInsideAndAddsAPixel) {
    const TextBox box{10, 50, 100, 20};
    struct Case { float bw, bh; int flags; TextBox expected; } cases[] = {
        {40, 12, kCenterHorizontally | kCenterVertically, {40, 54, 41, 12}},
        {40, 12, kCenterHorizontally, {40, 50, 41, 12}},
        {40, 12, kCenterVertically, {10, 54, 41, 12}},
        {40, 12, 0, {10, 50, 41, 12}},
        // Wider and taller than the box: the box's own left and top, its width + 1 and height.
        {150, 30, kCenterHorizontally | kCenterVertically, {10, 50, 101, 20}},
    };
    for (const Case& c : cases) {
        const TextBox r = PlaceMeasuredText(box, c.bw, c.bh, c.flags);
        EXPECT_EQ(r, c.expected) << c.bw << " x " << c.bh << " flags " << c.flags << ": " << r.X << ", " << r.Y
                                 << ", " << r.Width << ", " << r.Height;
    }
}

// ---- The popup's rows ----

const FontListGeometry kTwoHundred{200, 300, 20};
const FontListGeometry kTen{10, 300, 20};
const FontListGeometry kFifteen{15, 300, 20};

TEST(FontListScroll, CenteringTheCurrentFace) {
    struct Case { int index; FontListGeometry g; int expected; } cases[] = {
        {3, kTwoHundred, 0},        // -60 + 140 = 80: above 0 becomes 0
        {50, kTwoHundred, -860},    // -1000 + 140
        {199, kTwoHundred, -3700},  // the last row ends at the bottom
        {7, kTwoHundred, 0},        // exactly 0
        {8, kTwoHundred, -20},
        {9, kTen, 0},               // a short list starts at the top
        {14, kFifteen, 0},          // exactly a view of rows: nothing to scroll
    };
    for (const Case& c : cases) EXPECT_EQ(CenterFontRow(c.index, c.g), c.expected) << c.index << " of " << c.g.count;
}

TEST(FontListScroll, AWheelMessageMovesFourteenRowsClampedAtBothEnds) {
    struct Case { int offset, delta; FontListGeometry g; int expected; } cases[] = {
        {-860, -120, kTwoHundred, -1140}, {-860, 120, kTwoHundred, -580}, {-860, -480, kTwoHundred, -1140},
        {-860, 1, kTwoHundred, -580},     {-100, 120, kTwoHundred, 0},    {-3600, -120, kTwoHundred, -3700},
        {0, -120, kTen, 0},               {0, 120, kTen, 0},              {-860, 0, kTwoHundred, -860},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelFontList(c.offset, c.delta, c.g), c.expected) << c.offset << " by " << c.delta;
}

TEST(FontListScroll, EnsureVisibleBringsARowWhollyIntoView) {
    struct Case { int offset, index, expected; } cases[] = {
        {-860, 43, -860},    // the first row wholly in view
        {-860, 57, -860},    // the last: 43 + 15 - 1
        {-860, 42, -840},    // above: becomes the first
        {-860, 58, -880},    // below: becomes the last
        {-850, 42, -840},    // partly hidden at the top
        {-850, 57, -860},    // partly hidden at the bottom
        {0, 199, -3700},
        {-3700, 0, 0},
        {-860, -1, -860},    // nothing highlighted: nothing moves
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnsureFontRowVisible(c.offset, c.index, kTwoHundred), c.expected) << c.offset << " row " << c.index;
}

TEST(FontListScroll, HitTestAndVisibleRowsCountPartlyVisibleRows) {
    struct Case { int offset, y, expected; } cases[] = {
        {0, 0, 0},      {0, 19, 0},      {0, 20, 1},       {0, 299, 14},     {0, 300, -1},  {0, -1, -1},
        {-10, 0, 0},    {-10, 9, 0},     {-10, 10, 1},     {-10, 299, 15},   // row 15 shows its top 9 rows
        {-3700, 299, 199},
    };
    for (const Case& c : cases) EXPECT_EQ(FontRowAt(c.offset, c.y, kTwoHundred), c.expected) << c.offset << ", " << c.y;
    EXPECT_EQ(FontRowAt(0, 200, kTen), -1);  // below the last row of a short list
    EXPECT_EQ(FontRowAt(0, 199, kTen), 9);
    EXPECT_EQ(FontRowAt(0, 10, FontListGeometry{0, 300, 20}), -1);

    struct Span { int offset; FontListGeometry g; int first, last; } spans[] = {
        {0, kTwoHundred, 0, 14},  {-10, kTwoHundred, 0, 15}, {-20, kTwoHundred, 1, 15},
        {-3700, kTwoHundred, 185, 199}, {0, kTen, 0, 9},
    };
    for (const Span& s : spans) {
        const RowSpan r = VisibleFontRows(s.offset, s.g);
        EXPECT_EQ(r.first, s.first) << s.offset;
        EXPECT_EQ(r.last, s.last) << s.offset;
    }
    const RowSpan none = VisibleFontRows(0, FontListGeometry{0, 300, 20});
    EXPECT_LT(none.last, none.first);
}

TEST(FontListScroll, KeysStopAtTheEnds) {
    struct Case { int index, step, count, expected; } cases[] = {
        {0, -1, 200, 0}, {199, 1, 200, 199}, {5, 1, 200, 6}, {5, -1, 200, 4}, {-1, 1, 200, 0}, {-1, -1, 200, 0},
        {-1, 1, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(StepFontHighlight(c.index, c.step, c.count), c.expected);
}

TEST(FontPopupPlacement, BelowTheSelectorAboveItNearTheBottomAndAlwaysOnItsMonitor) {
    // The primary monitor, one left of it and one right of it and lower, each less a task bar.
    const PopupArea primary{0, 0, 1024, 768}, left{-1280, 0, 0, 984}, right{1024, 200, 2944, 1240};
    struct Case {
        const char* what;
        PopupArea area;
        int left, top, bottom, x, y;
    } cases[] = {
        {"room below", primary, 100, 200, 228, 100, 228},
        {"near the bottom: above", primary, 100, 640, 668, 100, 340},
        {"no room either way: the top", primary, 100, 150, 700, 100, 0},
        {"left of the screen", primary, -40, 200, 228, 0, 228},
        {"past its right edge", primary, 900, 200, 228, 764, 228},
        {"left monitor, room below", left, -1100, 300, 328, -1100, 328},
        {"left monitor, near its bottom", left, -1100, 800, 828, -1100, 500},
        {"left monitor, past its right edge", left, -200, 300, 328, -260, 328},
        {"left monitor, past its left edge", left, -1300, 300, 328, -1280, 328},
        {"right monitor, room below", right, 1500, 600, 628, 1500, 628},
        {"right monitor, near its bottom", right, 1500, 1100, 1128, 1500, 800},
        {"right monitor, past its right edge", right, 2800, 600, 628, 2684, 628},
        {"right monitor, above its top", right, 1500, 150, 178, 1500, 200},
        {"right monitor, low in the primary's height", right, 1500, 700, 728, 1500, 728},
    };
    for (const Case& c : cases) {
        const PopupPlace p = PlaceFontPopup(c.left, c.top, c.bottom, 260, 300, c.area);
        EXPECT_EQ(p.x, c.x) << c.what;
        EXPECT_EQ(p.y, c.y) << c.what;
    }
}

}  // namespace
