// The metal stages: the ramps, the luminance blur, the smoothing and the bump.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "effects/gauss_blur.h"
#include "effects/layer_ink.h"
#include "tests/effects/relief_stages_fixture.h"

namespace {

uint32_t Rgb(int r, int g, int b) {  // COLORREF
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

MetalRamp RampOfKind(int metalKind) {
    MetalKey keys[14];
    MetalColorKeys(metalKind, keys);
    MetalRamp ramp;
    ramp.Build(keys, 14);
    return ramp;
}

TEST(MetalStages, KeysAndRampOfTheMetals) {
    MetalKey keys[14];
    MetalColorKeys(0, keys);
    const int positions[14] = {0, 71, 142, 214, 285, 357, 428, 571, 642, 714, 785, 857, 928, 1000};
    const uint32_t gold[14] = {Rgb(196, 168, 41), Rgb(100, 40, 20), Rgb(252, 219, 106), Rgb(196, 168, 41),
                               Rgb(100, 40, 20),  Rgb(252, 219, 106), Rgb(196, 168, 41), Rgb(252, 255, 178),
                               Rgb(245, 211, 52), Rgb(50, 20, 20),   Rgb(252, 255, 178), Rgb(245, 211, 52),
                               Rgb(50, 20, 20),   Rgb(252, 255, 178)};
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(positions[k], keys[k].Position) << k;
        EXPECT_EQ(gold[k], keys[k].Color) << k;
    }
    MetalRamp ramp;
    ramp.Build(keys, 14);
    EXPECT_EQ(Rgb(196, 168, 41), ramp.Colors[0]);
    EXPECT_EQ(Rgb(252, 255, 178), ramp.Colors[255]);
    // Silver at grey 127: halfway between the keys at 109 (136) and 145 (255).
    MetalColorKeys(1, keys);
    ramp.Build(keys, 14);
    EXPECT_EQ(Rgb(195, 195, 195), ramp.Colors[127]);
    for (int kind : {1, 4})
        for (int g = 0; g < 256; ++g) {
            MetalColorKeys(kind, keys);
            ramp.Build(keys, 14);
            const uint32_t c = ramp.Colors[g];
            ASSERT_TRUE((c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF)) << kind << " " << g;
        }
    // Damaged kinds are gold.
    MetalKey other[14];
    MetalColorKeys(0, keys);
    for (int kind : {-1, 7, 1000}) {
        MetalColorKeys(kind, other);
        for (int k = 0; k < 14; ++k) EXPECT_EQ(keys[k].Color, other[k].Color) << kind;
    }
    // Greys of the luminance weights, truncated.
    EXPECT_EQ(255, MetalGrey(255, 255, 255));
    EXPECT_EQ(76, MetalGrey(255, 0, 0));
    EXPECT_EQ(127, MetalGrey(128, 128, 128));  // the weights sum to just below 1 in doubles
    const struct { int size, radius; } radii[] = {{300, 9}, {20, 2}, {200, 6}, {0, 2}, {-500, 2}};
    for (const auto& r : radii) EXPECT_EQ(r.radius, MetalBlurRadius(r.size)) << r.size;
}

TEST(MetalStages, SmoothingCountsOnlyInkedNeighboursInsideTheLayer) {
    MetalKey keys[14];
    MetalColorKeys(1, keys);  // silver: grey 0 -> 136, 18 -> 0, 36 -> 255
    MetalRamp ramp;
    ramp.Build(keys, 14);
    Image32 copy(3, 2);
    copy.At(1, 1) = Bgra(36, 36, 36, 255);  // centre in the bottom row: nothing below
    copy.At(1, 0) = Bgra(18, 18, 18, 10);
    copy.At(0, 1) = Bgra(0, 0, 0, 255);
    copy.At(2, 1) = Bgra(36, 36, 36, 0);    // transparent: not counted
    // (4 x 255 + 0 + 136) / (3 + 3)
    EXPECT_EQ(Rgb(192, 192, 192), MetalSmoothPixel(copy, ramp, 1, 1));
    uint32_t out = 12345;
    EXPECT_FALSE(MetalMapLuminance(ramp, copy.At(2, 1), &out));
    EXPECT_EQ(12345u, out);
    // A corner pixel alone: its own colour.
    Image32 one(1, 1, Bgra(0, 0, 0, 255));
    EXPECT_EQ(Rgb(136, 136, 136), MetalSmoothPixel(one, ramp, 0, 0));
}

TEST(MetalStages, BumpDarkensHollowsAndLightensRidges) {
    // The texture repeats every width - 1 columns and height - 1 rows.
    Image32 tex(3, 3, Bgra(50, 0, 0, 255));
    tex.At(0, 0) = Bgra(10, 0, 0, 255);  // hollow: 20 - 50 - 50 = -80 -> trunc(-80 * 255 / 170) = -120
    tex.At(1, 1) = Bgra(90, 0, 0, 255);  // ridge: 180 - 50 - 50 = 80 -> trunc(8000 / 170) = 47
    const uint32_t c = Rgb(100, 150, 200);
    EXPECT_EQ(Rgb(0, 30, 80), MetalBump(c, &tex, 10, 20, 10, 20));
    EXPECT_EQ(Rgb(0, 30, 80), MetalBump(c, &tex, 12, 22, 10, 20));    // period 2
    EXPECT_EQ(Rgb(147, 197, 247), MetalBump(c, &tex, 11, 21, 10, 20));
    EXPECT_EQ(Rgb(147, 197, 247), MetalBump(c, &tex, 9, 19, 10, 20));  // left of and above the box
    Image32 flat(3, 3, Bgra(50, 0, 0, 255));
    EXPECT_EQ(c, MetalBump(c, &flat, 11, 21, 10, 20));
    // One pixel wide or high: no neighbour, no bump.
    Image32 wide(5, 1, Bgra(0, 0, 0, 255)), high(1, 5, Bgra(0, 0, 0, 255));
    wide.At(1, 0) = high.At(0, 1) = Bgra(200, 0, 0, 255);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(c, MetalBump(c, &wide, x, x, 0, 0));
        EXPECT_EQ(c, MetalBump(c, &high, x, x, 0, 0));
    }
    EXPECT_EQ(c, MetalBump(c, nullptr, 1, 1, 0, 0));
}

TEST(MetalStages, ColouringKeepsAlphaAndSilverStaysGrey) {
    Image32 img(40, 30);
    Lcg rnd(3);
    FillRect(img, 0, 0, 40, 30, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (rnd.Next(5)) img.At(x, y) = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), 1 + rnd.Next(255));
    const IntRect box(0, 0, 40, 29);  // ink up to every edge of the layer
    GaussBlur blur;
    MetalBlurLuminance(img, box, 3, blur);
    for (uint32_t p : img.Pixels) ASSERT_TRUE(PixelB(p) == PixelG(p) && PixelB(p) == PixelR(p));
    const Image32 blurred = img;
    MetalKey keys[14];
    MetalColorKeys(1, keys);
    MetalRamp ramp;
    ramp.Build(keys, 14);
    ApplyMetalColors(img, box, ramp, nullptr);
    for (size_t i = 0; i < img.Pixels.size(); ++i) {
        const uint32_t p = img.Pixels[i];
        ASSERT_EQ(PixelA(blurred.Pixels[i]), PixelA(p));
        ASSERT_TRUE(PixelB(p) == PixelG(p) && PixelB(p) == PixelR(p));
        if (!PixelA(p)) {
            ASSERT_EQ(blurred.Pixels[i], p);
        }
    }
    // A texture of one blue everywhere has no bump: the same colours as none.
    Image32 withFlat = blurred;
    Image32 flat(7, 5, Bgra(90, 10, 20, 255));
    ApplyMetalColors(withFlat, box, ramp, &flat);
    EXPECT_TRUE(withFlat.Pixels == img.Pixels);
}

TEST(MetalStages, ColouringIsTheSmoothedRampWithTheBump) {
    const Image32 before = RandomLayer(21, 19, 9);
    const Image32 bumpy = RandomLayer(5, 4, 10);
    MetalKey keys[14];
    MetalColorKeys(2, keys);
    MetalRamp ramp;
    ramp.Build(keys, 14);
    const IntRect box(0, 0, 21, 18);
    for (const Image32* texture : {static_cast<const Image32*>(nullptr), &bumpy}) {
        Image32 img = before;
        ApplyMetalColors(img, box, ramp, texture);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 21; ++x) {
                const uint32_t p = before.At(x, y);
                if (!PixelA(p)) {
                    ASSERT_EQ(p, img.At(x, y));
                    continue;
                }
                uint32_t c = MetalSmoothPixel(before, ramp, x, y);
                if (texture) c = MetalBump(c, texture, x, y, box.left, box.top);
                // COLORREF back to the pixel's blue, green, red.
                const uint32_t expected = Bgra((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, PixelA(p));
                ASSERT_EQ(expected, img.At(x, y)) << x << "," << y;
            }
    }
}

// The colouring's four-pixel path (inside the letters, where every neighbour is inked) gives the
// pixel loop's colours: solid blocks with holes and ragged edges, in widths that do and do not
// end on four pixels, up to the layer's edges.
TEST(MetalStages, ColouringFourAtATimeIsThePixelLoop) {
    MetalKey keys[14];
    MetalColorKeys(3, keys);
    MetalRamp ramp;
    ramp.Build(keys, 14);
    uint32_t seed = 70;
    for (int width : {5, 8, 13, 38, 67})
        for (int holes : {0, 3, 40}) {
            Image32 scene(width, 24);
            Lcg rnd(seed++);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < width; ++x)
                    if (y > 1 && y < 22 && x > 0 && (holes == 0 || rnd.Next(holes + 1) != 0))
                        scene.At(x, y) = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), 1 + rnd.Next(255));
            const IntRect box(0, 0, width, 23);
            Image32 vector = scene, scalar = scene;
            {
                ReliefVectors on(true);
                ApplyMetalColors(vector, box, ramp, nullptr);
            }
            {
                ReliefVectors off(false);
                ApplyMetalColors(scalar, box, ramp, nullptr);
            }
            ASSERT_TRUE(vector.Pixels == scalar.Pixels) << width << " holes " << holes;
            ASSERT_FALSE(vector.Pixels == scene.Pixels) << width << " holes " << holes;
        }
}

// Grey pixels (all the mask's colour leaves after the lighting) take their grey from a table: it
// must hold the weighted sum's own truncation, which for many greys is one below the grey.
TEST(MetalStages, GreyPixelsTakeTheTruncatedGreyOfTheWeightedSum) {
    MetalKey keys[14];
    MetalColorKeys(1, keys);
    MetalRamp ramp;
    ramp.Build(keys, 14);
    // Every grey once, a few colours among them and transparent holes.
    Image32 before(18, 18);
    for (int v = 0; v < 256; ++v)
        before.At(1 + v % 16, 1 + v / 16) = v % 37 == 5 ? 0u : Bgra(v, v, v, 1 + v % 255);
    before.At(3, 3) = Bgra(10, 200, 30, 255);
    before.At(9, 12) = Bgra(250, 251, 250, 99);
    for (bool vectors : {true, false}) {
        ReliefVectors mode(vectors);
        Image32 img = before;
        ApplyMetalColors(img, IntRect(0, 0, 18, 17), ramp, nullptr);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                const uint32_t p = before.At(x, y);
                const uint32_t c = MetalSmoothPixel(before, ramp, x, y);
                const uint32_t expected = PixelA(p) ? Bgra((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, PixelA(p)) : p;
                ASSERT_EQ(expected, img.At(x, y)) << x << "," << y << " vectors " << vectors;
            }
    }
    // The luminance of a block of one grey, inside it where the blur changes nothing.
    const struct {
        uint32_t colour;
        int grey;
    } blocks[] = {{Bgra(128, 128, 128, 255), 127}, {Bgra(54, 54, 54, 9), 53}, {Bgra(1, 1, 1, 255), 0},
                  {Bgra(100, 100, 100, 255), 100}, {Bgra(255, 255, 255, 255), 255}};
    for (const auto& b : blocks)
        for (bool vectors : {true, false}) {
            ReliefVectors mode(vectors);
            Image32 img(40, 30);
            FillRect(img, 10, 10, 30, 20, b.colour);
            GaussBlur blur;
            MetalBlurLuminance(img, IntRect(10, 10, 30, 19), 2, blur);
            EXPECT_EQ(Bgra(b.grey, b.grey, b.grey, PixelA(b.colour)), img.At(20, 15)) << b.grey << " vectors " << vectors;
        }
}

// The luminance blur and the colouring in one go map the window's colours from the blur's plane:
// the layer must be what the two stages leave, wherever the window is cut by the layer's edges
// (then it is not centred on the box), with colours that are not grey, with holes and with ink
// outside the box that only the stages' rings reach.
TEST(MetalStages, ShadingInOneGoIsTheBlurThenTheColouring) {
    const MetalRamp ramp = RampOfKind(0);
    Image32 bump(7, 5);
    for (size_t i = 0; i < bump.Pixels.size(); ++i) bump.Pixels[i] = Bgra(int(i * 37 % 256), 0, 0, 255);
    const struct {
        int width, height;
        IntRect box;
        bool grey, holes, stray, textured;
    } cases[] = {
        {90, 60, IntRect(30, 20, 60, 39), true, false, false, false},
        {90, 60, IntRect(30, 20, 60, 39), false, true, false, true},
        {90, 60, IntRect(3, 2, 40, 30), true, true, false, false},      // window cut at the left and top
        {50, 40, IntRect(20, 15, 49, 39), false, false, false, false},  // and at the right and bottom
        {90, 60, IntRect(25, 20, 60, 39), true, false, true, false},
        {33, 21, IntRect(0, 0, 32, 20), false, true, true, true},
    };
    uint32_t seed = 90;
    for (const auto& c : cases)
        for (bool vectors : {true, false}) {
            ReliefVectors mode(vectors);
            Image32 scene(c.width, c.height);
            Lcg rnd(seed++);
            for (int y = c.box.top; y <= c.box.bottom; ++y)
                for (int x = c.box.left; x <= c.box.right; ++x) {
                    if (c.holes && rnd.Next(4) == 0) continue;
                    const int v = rnd.Next(256);
                    scene.At(x, y) = c.grey ? Bgra(v, v, v, 1 + rnd.Next(255)) : Bgra(v, rnd.Next(256), rnd.Next(256), 1 + rnd.Next(255));
                }
            // Ink just beyond the blur's window and on the colouring's ring.
            if (c.stray)
                for (int y = 0; y < c.height; ++y) {
                    scene.At(std::min(c.box.right + 10, c.width - 1), y) = Bgra(200, 10, 90, 255);
                    scene.At(std::min(c.box.right + 11, c.width - 1), y) = Bgra(9, 9, 9, 40);
                }
            const Image32* texture = c.textured ? &bump : nullptr;
            Image32 stages = scene, oneGo = scene;
            GaussBlur blur;
            MetalBlurLuminance(stages, c.box, 3, blur);
            ApplyMetalColors(stages, c.box, ramp, texture);
            ShadeMetal(oneGo, c.box, 3, ramp, texture, blur);
            ASSERT_TRUE(stages.Pixels == oneGo.Pixels) << c.width << "x" << c.height << " vectors " << vectors;
        }
}

// The AVX2 loops (greys, map and smoothing eight pixels a step, the blur 32 values a step) give
// the SSE2 loops' layer: grey and coloured ink, holes, soft edges and windows that end just
// before, on and after a step, cut by the layer's edges too.
TEST(MetalStages, WideShadingIsTheNarrowOne) {
    const MetalRamp ramp = RampOfKind(2);
    const struct {
        int width, height;
        IntRect box;
        int colourEvery, holeEvery;
    } cases[] = {
        {60, 40, IntRect(20, 12, 27, 27), 0, 0},   {60, 40, IntRect(20, 12, 35, 27), 0, 5},
        {70, 40, IntRect(15, 12, 46, 27), 9, 0},   {70, 40, IntRect(15, 12, 47, 27), 3, 4},
        {48, 30, IntRect(0, 0, 47, 29), 0, 7},     {41, 33, IntRect(2, 3, 40, 32), 1, 0},
        {100, 50, IntRect(30, 15, 78, 34), 0, 0},  {100, 50, IntRect(30, 15, 61, 34), 6, 6},
    };
    uint32_t seed = 500;
    for (const auto& c : cases)
        for (bool ink : {false, true}) {
            Image32 scene(c.width, c.height);
            Lcg rnd(seed++);
            for (int y = c.box.top; y <= c.box.bottom; ++y)
                for (int x = c.box.left; x <= c.box.right; ++x) {
                    if (c.holeEvery && rnd.Next(c.holeEvery) == 0) continue;
                    const int v = 100 + rnd.Next(60);
                    const bool colour = c.colourEvery && rnd.Next(c.colourEvery) == 0;
                    const bool edge = x == c.box.left || y == c.box.bottom;
                    scene.At(x, y) = colour ? Bgra(v, rnd.Next(256), rnd.Next(256), 255) : Bgra(v, v, v, edge ? 1 + rnd.Next(254) : 255);
                }
            Image32 wide = scene, narrow = scene;
            GaussBlur blur;
            for (bool on : {true, false}) {
                ReliefWide mode(on);
                Image32& layer = on ? wide : narrow;
                if (ink)
                    ShadeMetalInk(layer, c.box, 4, ramp, nullptr, blur);
                else
                    ShadeMetal(layer, c.box, 4, ramp, nullptr, blur);
            }
            ASSERT_TRUE(wide.Pixels == narrow.Pixels) << c.width << "x" << c.height << " ink " << ink;
            ASSERT_FALSE(wide.Pixels == scene.Pixels) << c.width << "x" << c.height << " ink " << ink;
        }
}

// The colouring of a layer only drawn over another: every inked pixel as ShadeMetal leaves it,
// every transparent one as it was (colour included) and the layer's ink extent the text's own,
// on a tracked layer wherever the window is cut by its edges, with holes, stray ink, a texture
// and both paths.
TEST(MetalStages, ShadingTheInkLeavesTransparentPixelsAndTheExtent) {
    const MetalRamp ramp = RampOfKind(0);
    Image32 bump(7, 5);
    for (size_t i = 0; i < bump.Pixels.size(); ++i) bump.Pixels[i] = Bgra(int(i * 53 % 256), 0, 0, 255);
    const struct {
        int width, height;
        IntRect box;
        bool holes, stray, textured;
    } cases[] = {
        {90, 60, IntRect(30, 20, 60, 39), false, false, false},
        {90, 60, IntRect(30, 20, 60, 39), true, false, true},
        {90, 60, IntRect(3, 2, 40, 30), true, false, false},     // window cut at the left and top
        {50, 40, IntRect(20, 15, 49, 39), false, true, false},   // and at the right and bottom
        {33, 21, IntRect(0, 0, 32, 20), true, true, true},
    };
    uint32_t seed = 700;
    for (const auto& c : cases)
        for (bool vectors : {true, false}) {
            ReliefVectors mode(vectors);
            auto forget = [](Image32* layer) {
                ForgetLayer(layer);
                delete layer;
            };
            std::unique_ptr<Image32, decltype(forget)> tracked(NewTrackedLayer(c.width, c.height), forget);
            ASSERT_TRUE(tracked);
            Image32& scene = *tracked;
            Lcg rnd(seed++);
            for (int y = c.box.top; y <= c.box.bottom; ++y)
                for (int x = c.box.left; x <= c.box.right; ++x) {
                    if (c.holes && rnd.Next(4) == 0) continue;
                    const int v = rnd.Next(256);
                    scene.At(x, y) = Bgra(v, v, v, 1 + rnd.Next(255));
                }
            AddLayerInk(scene, c.box.left, c.box.top, c.box.right + 1, c.box.bottom + 1);
            if (c.stray) {
                const int x = std::min(c.box.right + 10, c.width - 1);
                for (int y = c.box.top; y <= c.box.bottom; ++y) scene.At(x, y) = Bgra(200, 10, 90, 255);
                AddLayerInk(scene, x, c.box.top, x + 1, c.box.bottom + 1);
            }
            // Transparent pixels with a colour: only their alpha may be read.
            for (int i = 0; i < 40; ++i) {
                const int x = rnd.Next(c.width), y = rnd.Next(c.height);
                uint32_t& p = scene.At(x, y);
                if ((p >> 24) == 0) p = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), 0);
                AddLayerInk(scene, x, y, x + 1, y + 1);
            }
            const Image32 before = scene;
            Image32 whole = scene;
            const InkExtent extent = LayerInk(scene);
            const Image32* texture = c.textured ? &bump : nullptr;
            GaussBlur blur;
            ShadeMetal(whole, c.box, 3, ramp, texture, blur);
            ShadeMetalInk(scene, c.box, 3, ramp, texture, blur);
            const InkExtent after = LayerInk(scene);
            EXPECT_TRUE(after.Left == extent.Left && after.Top == extent.Top && after.Right == extent.Right &&
                        after.Bottom == extent.Bottom);
            for (size_t i = 0; i < scene.Pixels.size(); ++i) {
                const uint32_t want = (before.Pixels[i] >> 24) ? whole.Pixels[i] : before.Pixels[i];
                ASSERT_EQ(want, scene.Pixels[i]) << c.width << "x" << c.height << " pixel " << i << " vectors " << vectors;
            }
        }
}

// The greys four at a time (groups of grey pixels take the table in one go) against the pixel
// loop: groups all grey, grey beside transparent, and groups with one coloured pixel, whose
// grey is the weighted sum.
TEST(MetalStages, LuminanceFourAtATimeIsThePixelLoop) {
    const struct {
        int colourEvery, holeEvery;
    } cases[] = {{0, 0}, {0, 3}, {7, 0}, {5, 4}, {1, 0}};
    uint32_t seed = 300;
    for (const auto& c : cases)
        for (int width : {6, 21, 44}) {
            Image32 scene(width + 24, 40);
            Lcg rnd(seed++);
            for (int y = 12; y < 28; ++y)
                for (int x = 12; x < 12 + width; ++x) {
                    if (c.holeEvery && rnd.Next(c.holeEvery) == 0) continue;
                    const int v = rnd.Next(256);
                    const bool colour = c.colourEvery && rnd.Next(c.colourEvery) == 0;
                    scene.At(x, y) = colour ? Bgra(v, rnd.Next(256), rnd.Next(256), 1 + rnd.Next(255)) : Bgra(v, v, v, 1 + rnd.Next(255));
                }
            const IntRect box(12, 12, 12 + width - 1, 27);
            Image32 vector = scene, scalar = scene;
            GaussBlur blur;
            {
                ReliefVectors on(true);
                MetalBlurLuminance(vector, box, 2, blur);
            }
            {
                ReliefVectors off(false);
                MetalBlurLuminance(scalar, box, 2, blur);
            }
            ASSERT_TRUE(vector.Pixels == scalar.Pixels) << width << " colour " << c.colourEvery << " holes " << c.holeEvery;
        }
}

TEST(MetalStages, LuminanceBlurCoversTheBoxGrownByTen) {
    Image32 img(80, 60);
    FillRect(img, 30, 20, 40, 30, Bgra(0, 0, 255, 255));  // red: grey 76
    const IntRect box(30, 20, 40, 29);
    GaussBlur blur;
    MetalBlurLuminance(img, box, 2, blur);  // reaches one pixel
    EXPECT_EQ(Bgra(76, 76, 76, 255), img.At(35, 25));   // inside the red block
    EXPECT_EQ(Bgra(128, 128, 128, 0), img.At(22, 12));  // transparent: 128
    EXPECT_EQ(Bgra(128, 128, 128, 0), img.At(47, 36));
    // The grown box is 10 wider on each side and 10 + 10 higher (bottom is the last row): the
    // blur's outside value brightens its border.
    for (const auto& p : {std::make_pair(20, 10), std::make_pair(49, 38)}) {
        const uint32_t v = img.At(p.first, p.second);
        EXPECT_EQ(0, PixelA(v));
        EXPECT_GT(PixelB(v), 128);
        EXPECT_TRUE(PixelB(v) == PixelG(v) && PixelB(v) == PixelR(v));
    }
    EXPECT_EQ(0u, img.At(19, 10));
    EXPECT_EQ(0u, img.At(50, 25));
    EXPECT_EQ(0u, img.At(35, 39));
}

TEST(MetalStages, TiledTextureReplacesTheColourOfInkedPixels) {
    Image32 tex(2, 2);
    tex.At(0, 0) = Bgra(1, 1, 1, 9);
    tex.At(1, 0) = Bgra(2, 2, 2, 9);
    tex.At(0, 1) = Bgra(3, 3, 3, 9);
    tex.At(1, 1) = Bgra(4, 4, 4, 9);
    Image32 img(6, 4, Bgra(50, 50, 50, 200));
    img.At(2, 2) = 0;
    TileTextureInto(img, IntRect(1, 1, 6, 3), &tex);
    EXPECT_EQ(Bgra(1, 1, 1, 200), img.At(1, 1));
    EXPECT_EQ(Bgra(2, 2, 2, 200), img.At(4, 1));
    EXPECT_EQ(Bgra(4, 4, 4, 200), img.At(4, 2));
    EXPECT_EQ(Bgra(1, 1, 1, 200), img.At(5, 3));  // last column and row of the box
    EXPECT_EQ(0u, img.At(2, 2));
    EXPECT_EQ(Bgra(50, 50, 50, 200), img.At(0, 1));
}

}  // namespace
