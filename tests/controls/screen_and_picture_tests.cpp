// The arithmetic of the screen scaling, the preview picture and the face-name samples.
#include <gtest/gtest.h>

#include <vector>

#include "controls/ink_box.h"
#include "controls/picture_geometry.h"
#include "controls/screen_scale.h"

namespace {

struct DpiScope {
    explicit DpiScope(int dpi) : saved(ScreenDpiX) { ScreenDpiX = dpi; }
    ~DpiScope() { ScreenDpiX = saved; }
    int saved;
};

TEST(ScaleDpi, TruncatesTowardZeroAtEveryDpi) {
    struct Case { int dpi, v, expected; } cases[] = {
        {96, 160, 160}, {96, -16, -16}, {120, 160, 200}, {120, 481, 601}, {120, -16, -20},
        {144, -16, -24}, {144, 7, 10}, {144, -7, -10}, {120, 0, 0},
    };
    for (const Case& c : cases) {
        DpiScope dpi(c.dpi);
        EXPECT_EQ(ScaleDpi(c.v), c.expected) << c.dpi << " dpi, " << c.v;
    }
}

TEST(FitPicture, ShrinksToTheWindowKeepingTheRatioAndNeverEnlarges) {
    struct Case { int iw, ih; float x, y; int w, h; } cases[] = {
        {584, 100, 2, 73, 292, 50},    // wider than the window
        {100, 50, 98, 73, 100, 50},    // fits already: natural size, centred
        {1000, 1000, 52, 2, 192, 192},  // taller than the window after the width fit
    };
    for (const Case& c : cases) {
        const PictureBox box = FitPicture(300, 200, c.iw, c.ih);
        EXPECT_TRUE(box.draw);
        EXPECT_EQ(box.x, c.x) << c.iw << "x" << c.ih;
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(box.w, c.w);
        EXPECT_EQ(box.h, c.h);
    }
    EXPECT_FALSE(FitPicture(300, 200, 0, 50).draw);  // nothing to show: the background stays
    EXPECT_FALSE(FitPicture(300, 200, 50, 0).draw);
    DpiScope dpi(144);  // the margin scales with the screen
    const PictureBox box = FitPicture(312, 212, 100, 50);
    EXPECT_EQ(box.x, 100 + 6 - 2);
}

TEST(PictureScrolling, RequestsStepAndClampToTheExtent) {
    // visible 200, extent 1504 (maxWidth 1500 + 4)
    struct Case { int request, offset, pos, expected; } cases[] = {
        {kLineBack, -100, 0, -50},   {kLineBack, -20, 0, 0},        {kLineForward, 0, 0, -50},
        {kPageBack, -500, 0, -300},  {kPageForward, -1200, 0, -1304}, {kThumbTrack, 0, 700, -700},
        {kThumbPosition, 0, 5000, -1304}, {kToStart, -900, 0, 0},   {kToEnd, 0, 0, -1304},
        {kEndScroll, -77, 0, -77},   {kPageBack, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollPictureOffset(c.request, c.offset, c.pos, 200, 1504), c.expected) << c.request;
    // An extent smaller than the visible part leaves nothing to scroll.
    EXPECT_EQ(ScrollPictureOffset(kLineForward, -40, 0, 600, 500), 0);
}

TEST(PictureScrolling, DragsStopAtBothEnds) {
    struct Case { int atPress, mouse, press, visible, limit, expected; } cases[] = {
        {0, 40, 100, 300, 1504, -60},      // dragged left by 60
        {-100, 300, 100, 300, 1504, 0},    // not past the start
        {-1000, 0, 900, 300, 1504, -1204}, // not past the end: 300 + 1204 = 1504
        {0, 100, 100, 2000, 1504, 496},    // a window wider than the limit keeps a positive offset
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragPictureOffset(c.atPress, c.mouse, c.press, c.visible, c.limit), c.expected);
}

TEST(PictureClickCode, PacksXHighAndYLowWithoutBorrowing) {
    EXPECT_EQ(PictureClickCode(10, 20), (10u << 16) + 20u);
    EXPECT_EQ(PictureClickCode(0, 0), 0u);
    EXPECT_EQ(PictureClickCode(5, -1) >> 16, 5u);  // a release above the window keeps its x
    EXPECT_EQ(PictureClickCode(5, -1) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(PictureClickCode(-2, 3), (0xFFFEu << 16) | 3u);
}

// A 24-bit surface with a few coloured pixels.
struct Surface {
    int w, h;
    std::vector<uint8_t> px;
    Surface(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 3, 255) {}
    void Set(int x, int y, uint8_t b, uint8_t g, uint8_t r) {
        uint8_t* p = &px[(size_t(y) * w + x) * 3];
        p[0] = b; p[1] = g; p[2] = r;
    }
    InkBox Find(InkRule rule) const { return FindInk(px.data(), w, h, w * 3, rule); }
};

TEST(InkBox, EachRuleFindsItsOwnInk) {
    Surface s(20, 10);
    s.Set(3, 2, 254, 254, 254);  // faint edge: ink only where any non-white counts
    s.Set(15, 7, 100, 100, 100); // dark
    s.Set(6, 8, 250, 250, 200);  // light red byte 200 >= 128 ... but also non-white
    const InkBox any = s.Find(InkRule::NotWhite);
    EXPECT_EQ(any.left, 3); EXPECT_EQ(any.top, 2); EXPECT_EQ(any.right, 15); EXPECT_EQ(any.bottom, 8);
    const InkBox dark = s.Find(InkRule::Dark);
    EXPECT_EQ(dark.left, 15); EXPECT_EQ(dark.right, 15); EXPECT_EQ(dark.top, 7); EXPECT_EQ(dark.bottom, 7);
    Surface blank(8, 8);
    EXPECT_TRUE(blank.Find(InkRule::NotWhite).empty());
    EXPECT_TRUE(blank.Find(InkRule::Dark).empty());
    EXPECT_FALSE(blank.Find(InkRule::Light).empty());  // white has a red byte of 255: all of it is light
}

TEST(InkBox, StretchKeepsTheRatioAndRefusesBoxesWithoutOne) {
    InkBox box;
    box.left = 0; box.right = 300; box.top = 10; box.bottom = 50;
    const InkStretch s = StretchInk(box, 14);
    EXPECT_TRUE(s.drawable);
    EXPECT_EQ(s.width, 105);  // 300 x 14 / 40
    EXPECT_EQ(s.height, 14);
    box.bottom = box.top;  // one row: no height to divide by
    EXPECT_FALSE(StretchInk(box, 14).drawable);
    EXPECT_FALSE(StretchInk(InkBox(), 14).drawable);
}

}  // namespace
