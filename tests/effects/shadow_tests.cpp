#include <gtest/gtest.h>

#include <cmath>

#include "effects/gauss_blur.h"
#include "effects/shadow.h"
#include "host/effect_param.h"

namespace {

// A COLORREF has red in its lowest byte, while a packed pixel has it in bits 16 to 23. The same
// red therefore reads 0xFF0000 in the pixel comparisons below.
constexpr uint32_t kRed = 0x0000FF;  // COLORREF

// The right and bottom edges x1 and y1 are excluded, and everything outside the rectangle is
// transparent black. The rectangle must lie within the image.
Image32 SquareImage(int w, int h, int x0, int y0, int x1, int y1, uint32_t pixel) {
    Image32 img(w, h, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.At(x, y) = pixel;
    return img;
}

// Reports an interruption each time it is asked, so a blur gives up at its first check.
class StopAlways : public GaussBlur {
public:
    int IsInterrupted() override { return 1; }
};

} // namespace

TEST(ShadowGeometry, OffsetFollowsTheAngleClockwiseFromUp) {
    // A distance of 50 percent of size 200 is 100 pixels. Layer y grows downwards, so angle 0,
    // straight up, is -100; at 135 degrees both parts are 100 * 0.7071.
    struct Case { float angle; float dx, dy; };
    const Case cases[] = {
        {0.0f, 0.0f, -100.0f},
        {90.0f, 100.0f, 0.0f},
        {135.0f, 70.7107f, 70.7107f},
        {180.0f, 0.0f, 100.0f},
        {270.0f, -100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The start values are far from any expected result, so an output left unwritten fails.
        float dx = 1e9f, dy = 1e9f;
        ShadowOffset(200, 50, c.angle, dx, dy);
        EXPECT_NEAR(dx, c.dx, 1e-3) << c.angle;
        EXPECT_NEAR(dy, c.dy, 1e-3) << c.angle;
    }
}

TEST(ShadowGeometry, RadiusAndMargin) {
    // The four results fit (10 + 3 * blur) * size / 500 in whole numbers, with a minimum of 2: 25
    // * 200 / 500 = 10, 10 * 300 / 500 = 6 and 37 * 300 / 500 = 22.
    EXPECT_EQ(ShadowBlurRadius(5, 200), 10);
    EXPECT_EQ(ShadowBlurRadius(5, 30), 2);  // 25 * 30 / 500 = 1, raised
    EXPECT_EQ(ShadowBlurRadius(0, 300), 6);
    EXPECT_EQ(ShadowBlurRadius(9, 300), 22);
    // The margin is the larger offset without its sign, cut to a whole number, plus one: 70.71
    // gives 71 and -100 gives 101.
    EXPECT_EQ(ShadowMargin(70.71f, 70.71f), 71);
    EXPECT_EQ(ShadowMargin(-100.0f, 0.0f), 101);
    EXPECT_EQ(ShadowMargin(0.0f, 0.0f), 1);
}

TEST(ShadowGeometry, BlurRegionStaysInsideTheLayer) {
    struct Case {
        const char* what;
        ShadowBox box; int r; float dx, dy; int lw, lh;
        int left, top, width, height;  // width 0: empty
    };
    // In "middle" the margin is 71, so left is 400 - 2 * 10 = 380 and width is 200 + 4 * 10 + 71 =
    // 311. Raising left from -5 to 0 does not shorten the width: 85 + 40 + 71 = 196. A shadow
    // thrown left has margin 101, taken off left and counted twice in the width: 200 + 40 + 202 =
    // 442.
    const Case cases[] = {
        {"middle", {400, 300, 600, 380}, 10, 70.7f, 70.7f, 2000, 2000, 380, 280, 311, 191},
        {"raised to 0", {15, 5, 100, 50}, 10, 70.7f, 70.7f, 2000, 2000, 0, 0, 196, 156},
        {"near right/bottom", {1900, 1950, 1990, 1995}, 10, 70.7f, 70.7f, 2000, 2000,
         1880, 1930, 120, 70},
        {"box past the layer", {2100, 100, 2300, 200}, 10, 70.7f, 70.7f, 2000, 2000, 0, 0, 0, 0},
        {"capped at 2000", {0, 0, 2500, 2500}, 10, 70.7f, 70.7f, 3000, 3000, 0, 0, 2000, 2000},
        {"shadow thrown left", {400, 300, 600, 380}, 10, -100.0f, 0.0f, 2000, 2000,
         279, 280, 442, 221},
        {"thin box", {400, 300, 401, 380}, 10, 70.7f, 70.7f, 2000, 2000, 0, 0, 0, 0},
        {"reset box", {10000, 10000, -10000, -10000}, 10, 1, 1, 2000, 2000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ShadowRegion rg = ShadowBlurRegion(c.box, c.r, c.dx, c.dy, c.lw, c.lh);
        if (c.width == 0) {
            EXPECT_TRUE(rg.Empty()) << c.what;
            continue;
        }
        EXPECT_EQ(rg.left, c.left) << c.what;
        EXPECT_EQ(rg.top, c.top) << c.what;
        EXPECT_EQ(rg.width, c.width) << c.what;
        EXPECT_EQ(rg.height, c.height) << c.what;
        EXPECT_LE(rg.left + rg.width, c.lw) << c.what;
        EXPECT_LE(rg.top + rg.height, c.lh) << c.what;
    }
}

TEST(ShadowTint, RecoloursInkedPixelsWithScaledAlpha) {
    Image32 layer(3, 1);
    layer.At(0, 0) = PackBGRA(10, 20, 30, 200);
    layer.At(1, 0) = PackBGRA(10, 20, 30, 0);   // transparent: kept as it is
    layer.At(2, 0) = PackBGRA(1, 2, 3, 255);
    TintShadow(layer, kRed, 128);
    // 200 * 128 / 255 is 100 in whole numbers. The ink's own colour is replaced, and its alpha is
    // scaled.
    EXPECT_EQ(layer.At(0, 0), PackBGRA(0, 0, 255, 200 * 128 / 255));
    EXPECT_EQ(layer.At(1, 0), PackBGRA(10, 20, 30, 0));
    EXPECT_EQ(layer.At(2, 0), PackBGRA(0, 0, 255, 128));
}

TEST(ShadowBlur, RecoloursTheWindowAndAppliesShadowAlphaOnce) {
    Image32 layer = SquareImage(200, 150, 50, 40, 120, 100, PackBGRA(9, 9, 9, 255));
    layer.At(199, 149) = PackBGRA(1, 1, 1, 255);  // outside the window: untouched
    GaussBlur pump;
    // By the region rule above, with margin 2, the window runs from (38, 28) up to but not
    // including (134, 114). That puts (40, 30) inside and (199, 149) outside. Applying the shadow
    // alpha twice would leave 64 in the middle instead of 128.
    BlurShadow(layer, {50, 40, 120, 100}, 6, 1.0f, 1.0f, kRed, 128, pump);
    // Deep inside, the blurred alpha is full, so only the shadow alpha remains.
    EXPECT_EQ(layer.At(85, 70), PackBGRA(0, 0, 255, 128));
    // Far from the square but inside the window: transparent black.
    EXPECT_EQ(layer.At(40, 30), 0u);
    EXPECT_EQ(layer.At(199, 149), PackBGRA(1, 1, 1, 255));
    // The edge is soft: some partial alpha just outside and inside the left side.
    const uint32_t out1 = layer.At(49, 70), in1 = layer.At(50, 70);
    EXPECT_GT(PixelA(out1), 0);
    EXPECT_LT(PixelA(out1), PixelA(in1));
    EXPECT_LT(PixelA(in1), 128);
    // A partly covered pixel keeps full red: colour is not multiplied by alpha.
    EXPECT_EQ(out1 & 0xFFFFFF, 0xFF0000u);
}

TEST(ShadowBlur, TextBoxAtOrPastTheLayerEdgeStaysInBounds) {
    // Runs under the address sanitizer: any read or write past the layer fails.
    const ShadowBox boxes[] = {{150, 100, 199, 149}, {190, 140, 260, 220}, {-50, -50, 10, 10},
                               {199, 149, 400, 400}};
    for (const ShadowBox& b : boxes) {
        Image32 layer(200, 150, PackBGRA(0, 0, 0, 255));
        GaussBlur pump;
        // Even the first box, which lies inside the layer, asks for columns 126 to 304 of a layer
        // 200 wide, so each region has to be cut or dropped.
        BlurShadow(layer, b, 12, 80.0f, 80.0f, kRed, 255, pump);
        EXPECT_EQ(layer.Pixels.size(), 200u * 150u);
    }
}

TEST(ShadowBlur, MismatchedPixelStoreChangesNothing) {
    Image32 layer(20, 20, PackBGRA(0, 0, 0, 255));
    // The layer still claims 20 x 20 = 400 pixels but stores 100. Both functions must notice this
    // before they index by width and height.
    layer.Pixels.resize(100);
    const std::vector<uint32_t> before = layer.Pixels;
    GaussBlur pump;
    BlurShadow(layer, {2, 2, 15, 15}, 3, 1.0f, 1.0f, kRed, 255, pump);
    TintShadow(layer, kRed, 255);
    EXPECT_EQ(layer.Pixels, before);
}

TEST(ShadowDraw, ClearShadowWithoutTintIsAnOffsetCopy) {
    const uint32_t ink = PackBGRA(40, 80, 120, 255);
    const Image32 text = SquareImage(100, 60, 10, 10, 30, 20, ink);
    Image32 layer(100, 60, PackBGRA(5, 5, 5, 5));
    ShadowStyle s;
    s.Type = 1; s.Color = kRed; s.Angle = 90.0f; s.Distance = 50; s.Size = 20;  // 10 pixels to the right
    GaussBlur pump;
    // The last two arguments are clear and tint. Clearing removes the grey the layer was filled
    // with, so only the moved square remains.
    DrawShadow(layer, text, s, {10, 10, 30, 20}, 1, 0, pump);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 20 && x < 40 && y >= 10 && y < 20;
            ASSERT_EQ(layer.At(x, y), inside ? ink : 0u) << x << "," << y;
        }
    // With tint: the same pixels in the shadow colour and alpha.
    DrawShadow(layer, text, s, {10, 10, 30, 20}, 1, 1, pump);
    // The style's alpha was not set here, so the 128 is its default.
    EXPECT_EQ(layer.At(25, 15), PackBGRA(0, 0, 255, 128));
    EXPECT_EQ(layer.At(15, 15), 0u);
}

TEST(ShadowDraw, FractionalOffsetSplitsAPixel) {
    Image32 src(4, 1, 0);
    src.At(1, 0) = PackBGRA(0, 0, 200, 255);
    Image32 dst(4, 1, 0);
    DrawImageOver(dst, src, 0.5f, 0.0f);
    // Half of the pixel's coverage falls on each neighbour: 255 / 2 rounds to 128, while the
    // colour stays 200.
    EXPECT_EQ(dst.At(1, 0), PackBGRA(0, 0, 200, 128));
    EXPECT_EQ(dst.At(2, 0), PackBGRA(0, 0, 200, 128));
    EXPECT_EQ(dst.At(0, 0), 0u);
    EXPECT_EQ(dst.At(3, 0), 0u);
}

TEST(ShadowDraw, SourceOverKeepsWhatShowsThrough) {
    Image32 dst(1, 1, PackBGRA(0, 0, 255, 255));
    Image32 src(1, 1, PackBGRA(255, 0, 0, 128));
    DrawImageOver(dst, src, 0.0f, 0.0f);
    EXPECT_EQ(PixelA(dst.At(0, 0)), 255);
    // Blue at alpha 128 over opaque red leaves 255 * 127 / 255 = 127 of the red. The tolerance of
    // 1 allows for rounding.
    EXPECT_NEAR(PixelB(dst.At(0, 0)), 128, 1);
    EXPECT_NEAR(PixelR(dst.At(0, 0)), 127, 1);
}

// A whole-pixel draw is OverPixel at every pixel, whatever mixes of opaque, clear (colour bits
// left in) and partial sources meet whatever mixes of cleared, clear-but-coloured, partial and
// opaque destinations, in groups that do and do not line up with four pixels.
TEST(ShadowDraw, WholePixelDrawIsSourceOverAtEveryPixel) {
    const uint32_t sources[] = {PackBGRA(10, 20, 30, 255), 0u, PackBGRA(40, 50, 60, 0), PackBGRA(70, 80, 90, 128)};
    const uint32_t targets[] = {0u, PackBGRA(1, 2, 3, 0), PackBGRA(200, 100, 50, 77), PackBGRA(9, 8, 7, 255)};
    // Each row: a run of one source kind over a run of one target kind, four pixels at a time
    // and then one kind per pixel, shifted by 0..3 so the runs fall across the groups.
    for (int shift = 0; shift < 4; ++shift)
        for (int sk = 0; sk < 4; ++sk)
            for (int tk = 0; tk < 4; ++tk) {
                const int w = 37;
                Image32 src(w, 1), dst(w, 1);
                for (int x = 0; x < w; ++x) {
                    const bool mixed = x >= 20;
                    src.At(x, 0) = sources[mixed ? (x + sk) % 4 : (x + shift < 8 ? sk : (sk + 1) % 4)];
                    dst.At(x, 0) = targets[mixed ? (x * 3 + tk) % 4 : (x + shift < 12 ? tk : (tk + 2) % 4)];
                }
                Image32 want = dst;
                for (int x = 0; x < w; ++x) want.At(x, 0) = OverPixel(dst.At(x, 0), src.At(x, 0));
                DrawImageOver(dst, src, 0.0f, 0.0f);
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(want.At(x, 0), dst.At(x, 0)) << "x " << x << " source " << sk << " target " << tk
                                                           << " shift " << shift;
            }
}

TEST(ShadowDraw, BlurredShadowThrownLeftHasNoSharpCopyLeft) {
    const uint32_t ink = PackBGRA(0, 255, 0, 255);
    const ShadowBox box{300, 200, 420, 260};
    const Image32 text = SquareImage(800, 500, 300, 200, 420, 260, ink);
    Image32 layer(800, 500);
    ShadowStyle s;
    s.Type = 2; s.Color = kRed; s.Alpha = 200; s.Angle = 270.0f; s.Distance = 50; s.Size = 200;
    GaussBlur pump;
    // The copy moved 100 pixels left covers columns 200 to 319, but the text box starts at 300. A
    // blur window that did not reach left by the offset would leave part of the copy green.
    DrawShadow(layer, text, s, box, 1, 0, pump);
    // Every inked pixel is in the shadow colour: no sharp copy of the text is left over.
    for (uint32_t p : layer.Pixels) ASSERT_TRUE(PixelA(p) == 0 || (p & 0xFFFFFF) == 0xFF0000u) << std::hex << p;
    EXPECT_EQ(layer.At(260, 230), PackBGRA(0, 0, 255, 200));  // 100 px left of the text centre
}

TEST(ShadowDraw, InterruptedOrNoneLeavesTheLayer) {
    const Image32 text = SquareImage(50, 50, 10, 10, 20, 20, PackBGRA(1, 2, 3, 255));
    ShadowStyle s;
    s.Type = 2;
    {
        Image32 layer(50, 50, PackBGRA(7, 7, 7, 7));
        const std::vector<uint32_t> before = layer.Pixels;
        StopAlways pump;
        DrawShadow(layer, text, s, {10, 10, 20, 20}, 1, 1, pump);
        // Clear was asked for, yet an interrupted blur leaves even the old content in place. With
        // type 0 below, the clearing does take effect.
        EXPECT_EQ(layer.Pixels, before);
    }
    {
        // Shadow type 0 with clear: an empty layer and nothing drawn.
        s.Type = 0;
        Image32 layer(50, 50, PackBGRA(7, 7, 7, 7));
        GaussBlur pump;
        DrawShadow(layer, text, s, {10, 10, 20, 20}, 1, 1, pump);
        for (uint32_t p : layer.Pixels) ASSERT_EQ(p, 0u);
    }
}

TEST(ShadowStyleFrom, CopiesTheShadowFields) {
    EffectParam p;
    // The values differ from one another, so two swapped fields would show. Size is copied too
    // because distance and blur are relative to it.
    p.ShadowType = 2; p.ShadowColor = 0x123456; p.ShadowAlpha = 77; p.ShadowAngle = 45.5f;
    p.ShadowDistance = 12; p.ShadowBlur = 3; p.Size = 321;
    const ShadowStyle s = ShadowStyle::From(p);
    EXPECT_EQ(s.Type, 2);
    EXPECT_EQ(s.Color, 0x123456u);
    EXPECT_EQ(s.Alpha, 77);
    EXPECT_EQ(s.Angle, 45.5f);
    EXPECT_EQ(s.Distance, 12);
    EXPECT_EQ(s.Blur, 3);
    EXPECT_EQ(s.Size, 321);
}
