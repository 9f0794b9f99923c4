// The emboss stage: its kernel and the convolution of the inked pixels.
#include <gtest/gtest.h>

#include "tests/effects/relief_stages_fixture.h"

namespace {

TEST(EmbossStages, KernelTurnsWithTheAngle) {
    EmbossWeights k;
    k.Make(45.0f);
    // Ring order TL, T, TR, R, BR, B, BL, L, centre: rows 0 1 1 / -1 0 1 / -1 -1 0.
    const float k45[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(k45[i], k.Weights[i]) << i;
    // -90 is 270: sector 6, ring weight i at (i + 6) mod 8.
    k.Make(-90.0f);
    const float k270[9] = {1, 0, -1, -1, -1, 0, 1, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(k270[i], k.Weights[i]) << i;
    k.Make(0.0f);
    const float k0[9] = {1, 1, 1, 0, -1, -1, -1, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(k0[i], k.Weights[i]) << i;
}

TEST(EmbossStages, FlatColourIsMidGreyAndARampShowsItsSlope) {
    EmbossWeights k;
    k.Make(45.0f);
    // Blue rises 10 per column to the right; green is flat; red falls 5 per column.
    Image32 ramp(8, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) ramp.At(x, y) = Bgra(20 + 10 * x, 77, 200 - 5 * x, 255);
    // Upper right minus lower left: 2 (v(x+1) - v(x-1)) = 4 x the step.
    EXPECT_EQ(Bgra(128 + 40, 128, 128 - 20, 0), EmbossConvolvePixel(ramp, 3, 2, k));
    // Outside the layer and transparent neighbours count as the centre.
    EXPECT_EQ(Bgra(128 + 20, 128, 128 - 10, 0), EmbossConvolvePixel(ramp, 7, 2, k));
    ramp.At(4, 1) = 0;  // the upper-right neighbour of (3, 2)
    ramp.At(4, 2) = 0;  // its right neighbour
    EXPECT_EQ(Bgra(128 + 20, 128, 128 - 10, 0), EmbossConvolvePixel(ramp, 3, 2, k));
    // Sums beyond a byte are clamped.
    Image32 steep(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) steep.At(x, y) = Bgra(x == 2 ? 255 : 0, x == 0 ? 255 : 0, 0, 255);
    EXPECT_EQ(Bgra(255, 0, 128, 0), EmbossConvolvePixel(steep, 1, 1, k));
}

TEST(EmbossStages, ApplyStaysInsideTheInkAndTheLayer) {
    EmbossWeights k;
    k.Make(45.0f);
    Image32 img(20, 12);
    FillRect(img, 4, 2, 20, 10, Bgra(200, 100, 50, 180));  // touches the right edge
    for (int x = 14; x < 20; ++x) img.At(x, 5) = Bgra(200 - 10 * (x - 14), 100, 50, 180);
    const Image32 before = img;
    // Right is the exclusive end of the runs: the layer's width.
    ApplyEmboss(img, IntRect(4, 2, 20, 9), k);
    EXPECT_EQ(Bgra(128, 128, 128, 180), img.At(8, 6));  // one colour all round
    for (size_t i = 0; i < img.Pixels.size(); ++i) {
        EXPECT_EQ(PixelA(before.Pixels[i]), PixelA(img.Pixels[i]));
        if (!PixelA(before.Pixels[i])) {
            EXPECT_EQ(0u, img.Pixels[i]);
        }
    }
    // The last column was worked; its right neighbours lie outside and count as the centre, so
    // only the darker pixel above shows: 150 - 200.
    EXPECT_EQ(Bgra(128 - 50, 128, 128, 180), img.At(19, 6));
    // A box 1 pixel wide or high is left alone.
    Image32 thin = before;
    ApplyEmboss(thin, IntRect(4, 2, 5, 9), k);
    ApplyEmboss(thin, IntRect(4, 2, 20, 3), k);
    EXPECT_TRUE(thin.Pixels == before.Pixels);
}

TEST(EmbossStages, ApplyIsTheConvolutionOfEveryInkedPixel) {
    for (float angle : {45.0f, 200.0f}) {
        EmbossWeights k;
        k.Make(angle);
        const Image32 before = RandomLayer(23, 17, 5);
        Image32 img = before;
        ApplyEmboss(img, IntRect(0, 0, 23, 16), k);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                const uint32_t p = before.At(x, y);
                const uint32_t expected = PixelA(p) ? (p & 0xFF000000u) | EmbossConvolvePixel(before, x, y, k) : p;
                ASSERT_EQ(expected, img.At(x, y)) << x << "," << y << " angle " << angle;
            }
    }
}

}  // namespace
