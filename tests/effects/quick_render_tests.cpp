// The quick render's sizes and fits, natively with a plain nearest-pixel scaler.
#include <gtest/gtest.h>

#include <climits>

#include "effects/shared_state.h"
#include "host/exec_effect.h"
#include "host/quick_render.h"
#include "host/settings.h"
#include "host/velmora2.h"

namespace {

std::unique_ptr<Image32> Nearest(const Image32& src, int w, int h) {
    auto out = std::make_unique<Image32>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out->At(x, y) = src.At(x * src.Width / w, y * src.Height / h);
    return out;
}

class QuickFit : public ::testing::Test {
protected:
    void SetUp() override {
        QuickScaleHook = &Nearest;
        OutputLayer = new Image32(600, 400);
    }
    void TearDown() override {
        FreeQuickPixels();
        ReleaseQuickCanvas();
        QuickScaleHook = nullptr;
    }
    // A 40 x 20 inked block at (100, 50).
    void Ink() {
        for (int y = 50; y < 70; ++y)
            for (int x = 100; x < 140; ++x) OutputLayer->At(x, y) = 0xFF0000FFu;
    }
};

}  // namespace

TEST(QuickLayout, SizesAndCanvasFromTheBoxAndTheText) {
    struct Case { int bw, bh, lines, longest, feeds; int64_t aw, ah; int size, cw, ch; };
    const Case cases[] = {
        {400, 100, 1, 3, 1, 1000, 1500, 333, 1498, 1332},   // "ABC" in a 400 x 100 box
        {400, 100, 3, 10, 3, 1000, 1500, 100, 1500, 1600},  // three lines of up to ten characters
        {2000, 500, 1, 4, 1, 2400, 3600, 500, 3000, 2000},  // a box wider than 1000; size capped at 500
        {200, 1, 1, 2, 1, 200, 1, 0, 200, 500},             // a box one pixel high: the area is the box
        {100, INT_MAX, 1, 3, 1, 1000, 1500, 333, 1498, 1332},
        // The canvas is as wide as the box; beyond the largest layer it is refused (0 x 0).
        {151101, 1, 1, 3, 1, 151101, 1, 0, 151101, 500},
        {151102, 1, 1, 3, 1, 151102, 1, 0, 0, 0},
        {2000000, 2000000, 1, 3, 1, 2400000, 3600000, 500, 0, 0},
        {200000000, 2, 1, 3, 1, 240000000, 360000000, 500, 0, 0},
        {INT_MAX, 100, 1, 3, 1, 2576980376, 3865470564, 500, 0, 0},
        // A negative side is the area itself: a negative size and no canvas.
        {-INT_MAX, 100, 1, 3, 1, -INT_MAX, 100, -715827882, 0, 0},
        {INT_MIN, INT_MIN, 1, 3, 1, INT_MIN, INT_MIN, INT_MIN, 0, 0},
        // The height grows with lines times line feeds: a thousand lines ask for 400 x 1002001.
        {400, 100, 1000, 1, 1000, 1000, 1500, 1, 0, 0},
        {INT_MAX, INT_MAX, 1, 1, INT_MAX, 2576980376, 3865470564, 500, 0, 0},
        {400, 100, INT_MAX, INT_MAX, INT_MAX, 1000, 1500, 0, 400, 500},
    };
    for (const Case& c : cases) {
        QuickLayout q = ComputeQuickLayout(c.bw, c.bh, c.lines, c.longest, c.feeds);
        EXPECT_EQ(q.AreaWidth, c.aw) << c.bw << "x" << c.bh;
        EXPECT_EQ(q.AreaHeight, c.ah) << c.bw << "x" << c.bh;
        EXPECT_EQ(q.Size, c.size) << c.bw << "x" << c.bh;
        EXPECT_EQ(q.CanvasWidth, c.cw) << c.bw << "x" << c.bh;
        EXPECT_EQ(q.CanvasHeight, c.ch) << c.bw << "x" << c.bh;
    }
}

TEST(QuickLayout, FitSizeIsWorkedOutTwiceAsTheScalingDoes) {
    struct Case { int w, h, cw, ch, nw, nh; };
    const Case cases[] = {
        {400, 100, 40, 20, 200, 100},     // the height decides
        {100, 400, 40, 20, 100, 50},      // the width decides
        {400, 100, 1000, 383, 261, 99},   // 261 x 100 from the first fit, 261 x 99 from the second
        {500, 120, 1000, 383, 313, 119},
        {80, 80, 10, 10, 80, 80},         // enlarged
        {400, 100, 1, 1000, 0, 0},        // a width-first height of 400000 leaves a width of 0
        {INT_MAX, INT_MAX, 1, 1, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, 1, INT_MAX, 1, INT_MAX},
        {INT_MAX, 1, INT_MAX, 1, INT_MAX, 1},
        {0, 100, 40, 20, 0, 0},           {100, -5, 40, 20, 0, 0},
        {INT_MIN, INT_MIN, 40, 20, 0, 0}, {400, 100, 0, 20, 0, 0},
    };
    for (const Case& c : cases) {
        int nw = -1, nh = -1;
        QuickFitSize(c.w, c.h, c.cw, c.ch, nw, nh);
        EXPECT_EQ(nw, c.nw) << c.w << "x" << c.h << " crop " << c.cw << "x" << c.ch;
        EXPECT_EQ(nh, c.nh) << c.w << "x" << c.h << " crop " << c.cw << "x" << c.ch;
    }
}

TEST_F(QuickFit, PlainFitScalesTheCropIntoTheBoxEnlargingIt) {
    Ink();
    FitQuickResult(400, 100);
    ASSERT_NE(QuickPixels, nullptr);
    EXPECT_EQ(QuickWidth, 200);  // width first gives 400 x 200, too high: the height decides
    EXPECT_EQ(QuickHeight, 100);
    FitQuickResult(100, 400);
    EXPECT_EQ(QuickWidth, 100);
    EXPECT_EQ(QuickHeight, 50);
}

TEST_F(QuickFit, NarrowFitKeepsACropWithinNinetyPercentOfTheWidth) {
    Ink();
    FitQuickResultNarrow(400, 10);
    ASSERT_NE(QuickPixels, nullptr);
    EXPECT_EQ(QuickWidth, 40);  // unscaled, even though it is higher than the box
    EXPECT_EQ(QuickHeight, 20);
    FitQuickResultNarrow(40, 100);  // 90 % of 40 is 36: scaled to 36 wide
    EXPECT_EQ(QuickWidth, 36);
    EXPECT_EQ(QuickHeight, 18);
}

TEST_F(QuickFit, NothingInkedLeavesNoBufferAndNoSize) {
    Ink();
    FitQuickResult(400, 100);
    ASSERT_NE(QuickPixels, nullptr);
    OutputLayer->Clear(0);
    FitQuickResult(400, 100);
    EXPECT_EQ(QuickPixels, nullptr);
    EXPECT_EQ(QuickWidth, 0);
    EXPECT_EQ(QuickHeight, 0);
}

TEST_F(QuickFit, BoxesAtTheIntLimitsLeaveNoBufferOrAnImageThatFits) {
    Ink();
    struct Case { int w, h; bool narrow; int rw, rh; };
    const Case cases[] = {
        {INT_MAX, INT_MAX, false, 0, 0},  // INT_MAX x INT_MAX / 2: larger than any layer
        {INT_MAX, 100, false, 200, 100},
        {100, INT_MAX, false, 100, 50},
        {-INT_MAX, 100, false, 0, 0},
        {INT_MIN, INT_MIN, false, 0, 0},
        {INT_MAX, INT_MAX, true, 40, 20},  // 90 % of the width takes the crop as it is
        {INT_MIN, 100, true, 0, 0},
        {40, INT_MIN, true, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.narrow)
            FitQuickResultNarrow(c.w, c.h);
        else
            FitQuickResult(c.w, c.h);
        EXPECT_EQ(QuickPixels != nullptr, c.rw > 0) << c.w << "x" << c.h;
        EXPECT_EQ(QuickWidth, c.rw) << c.w << "x" << c.h;
        EXPECT_EQ(QuickHeight, c.rh) << c.w << "x" << c.h;
    }
}

TEST(QuickCanvas, ACanvasThatCannotBeMadeLeavesNoLayers) {
    const struct { int bw, bh, cw, ch; } cases[] = {
        {400, 100, 1498, 1332}, {INT_MAX, 100, 0, 0}, {-INT_MAX, 100, 0, 0}, {2000000, 2000000, 0, 0},
    };
    for (const auto& c : cases) {
        LogoRecord record{};
        record.BoxWidth = c.bw;
        record.BoxHeight = c.bh;
        QuickParam quick;
        VmDefaultQuickParam(&quick);
        {
            ExecEffect2 exec;
            exec.PrepareQuickRender(&quick, &record);
            ASSERT_EQ(OutputLayer != nullptr, c.cw > 0) << c.bw << "x" << c.bh;
            EXPECT_EQ(TextLayer != nullptr, c.cw > 0);
            EXPECT_EQ(ShadowLayer != nullptr, c.cw > 0);
            if (OutputLayer) {
                EXPECT_EQ(OutputLayer->Width, c.cw);
                EXPECT_EQ(OutputLayer->Height, c.ch);
            }
            exec.RunEffect();  // natively no kind draws: the fit finds nothing
            EXPECT_EQ(QuickPixels, nullptr);
            EXPECT_EQ(QuickWidth, 0);
        }
        ReleaseQuickCanvas();
    }
}
