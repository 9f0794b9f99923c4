// The quick render's sizes and fits, natively with a plain nearest-pixel scaler.
#include <gtest/gtest.h>

#include "effects/shared_state.h"
#include "host/quick_render.h"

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
    struct Case { int bw, bh, lines, longest, feeds; int aw, ah, size, cw, ch; };
    const Case cases[] = {
        {400, 100, 1, 3, 1, 1000, 1500, 333, 1498, 1332},   // "ABC" in a 400 x 100 box
        {400, 100, 3, 10, 3, 1000, 1500, 100, 1500, 1600},  // three lines of up to ten characters
        {2000, 500, 1, 4, 1, 2400, 3600, 500, 3000, 2000},  // a box wider than 1000; size capped at 500
        {200, 1, 1, 2, 1, 200, 1, 0, 200, 500},             // a box one pixel high: the area is the box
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
