// The relief lighting and its height map on hand-made layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "effects/gauss_blur.h"
#include "tests/effects/relief_stages_fixture.h"

namespace {

// Ink box as the text mask leaves it for runs: right is the exclusive end, bottom the last row.
IntRect InkBounds(const Image32& img) {
    IntRect b = IntRect::Empty();
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            if (PixelA(img.At(x, y))) b.Merge(IntRect(x, y, x + 1, y));
    return b;
}

// Two blocks (one touching the right and bottom edges of the layer), and soft pixels around them,
// in assorted colours.
Image32 ReliefScene() {
    Image32 img(60, 50);
    Lcg rnd(7);
    for (int y = 8; y < 28; ++y)
        for (int x = 6; x < 32; ++x) img.At(x, y) = Bgra(rnd.Next(256), 90, 180, 255);
    for (int y = 34; y < 50; ++y)
        for (int x = 44; x < 60; ++x) img.At(x, y) = Bgra(250, 200, 30, 200 + rnd.Next(56));
    for (int i = 0; i < 120; ++i) {
        const int x = 3 + rnd.Next(57), y = 3 + rnd.Next(47);
        if (!PixelA(img.At(x, y))) img.At(x, y) = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), 1 + rnd.Next(254));
    }
    return img;
}

// The lighting written out term by term: 13 diamond points, three steps, 78 differences.
Image32 ReferenceLighting(const Image32& layer, const HeightMap& h, int depth, int strength, int direction) {
    Image32 out = layer;
    int dx, dy;
    ReliefDirectionStep(direction, &dx, &dy);
    const int light = ReliefLightValue(strength);
    const float gain = ReliefGain(depth);
    const int steps[3][2] = {{dx, 0}, {0, dy}, {dx, dy}};
    for (int y = 0; y < layer.Height; ++y)
        for (int x = 0; x < layer.Width; ++x) {
            const uint32_t p = layer.At(x, y);
            if (!PixelA(p)) continue;
            int s = 0;
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox) {
                    if (std::abs(ox) + std::abs(oy) > 2) continue;
                    const int px = x + ox, py = y + oy;
                    for (const auto& a : steps)
                        s += 2 * h.At(px, py) - h.At(px + a[0], py + a[1]) - h.At(px + 2 * a[0], py + 2 * a[1]);
                }
            s /= 13;
            if (s == 0) continue;
            const int d = static_cast<int>(static_cast<float>(light * s) / gain);
            auto ch = [&](int v) { return std::min(255, std::max(0, v + d)); };
            out.At(x, y) = Bgra(ch(PixelB(p)), ch(PixelG(p)), ch(PixelR(p)), PixelA(p));
        }
    return out;
}

// An interruption stops the pass at a row boundary: rows after the first pump stay unlit.
class StopAfterFirstPump : public GaussBlur {
public:
    int pumps = 0;
    void PumpMessages() override { ++pumps; }
    int IsInterrupted() override { return pumps > 0 ? 1 : 0; }
};

TEST(ReliefStages, LightAndGainFollowStrengthAndDepth) {
    const struct { int strength, light; } lights[] = {{0, 32}, {50, 236}, {100, 440}, {25, 134}};
    for (const auto& c : lights) EXPECT_EQ(c.light, ReliefLightValue(c.strength)) << c.strength;
    const struct { int depth; float gain; } gains[] = {{0, 1530.0f}, {1, 1530.0f}, {2, 1530.0f}, {5, 382.5f}, {-4, 1530.0f}};
    for (const auto& c : gains) EXPECT_FLOAT_EQ(c.gain, ReliefGain(c.depth)) << c.depth;
    // Strength 50, depth 5: a slope of 13 adds trunc(3068 / 382.5) = 8.
    EXPECT_EQ(8, static_cast<int>(static_cast<float>(236 * 13) / ReliefGain(5)));
    const struct { int dir, dx, dy; } dirs[] = {{0, -1, -1}, {1, 1, -1}, {2, 1, 1}, {3, -1, 1}, {4, -1, -1}, {-1, -1, -1}};
    for (const auto& c : dirs) {
        int dx = 0, dy = 0;
        ReliefDirectionStep(c.dir, &dx, &dy);
        EXPECT_EQ(c.dx, dx) << c.dir;
        EXPECT_EQ(c.dy, dy) << c.dir;
    }
}

TEST(ReliefStages, HeightMapIsTheAlphaAroundTheGrownBox) {
    const Image32 img = ReliefScene();
    const IntRect box = InkBounds(img);
    GaussBlur blur;
    HeightMap h;
    // Radius 0: the unblurred alpha inside the box, 0 beyond it.
    ASSERT_TRUE(MakeReliefHeightMap(img, box, 0, blur, &h));
    EXPECT_EQ(box.left, h.Left);
    EXPECT_EQ(box.Width(), h.Width);
    for (int y = -3; y < img.Height + 3; ++y)
        for (int x = -3; x < img.Width + 3; ++x) {
            const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            const int expected = inside ? PixelA(img.At(x, y)) : 0;
            ASSERT_EQ(expected, h.At(x, y)) << x << "," << y;
        }
    // Radius 6: the box grows by 6 (clipped to the layer) and the edges soften.
    ASSERT_TRUE(MakeReliefHeightMap(img, box, 6, blur, &h));
    EXPECT_EQ(std::max(box.left - 6, 0), h.Left);
    EXPECT_EQ(std::max(box.top - 6, 0), h.Top);
    EXPECT_EQ(img.Width - h.Left, h.Width);  // clipped at the right edge of the layer
    EXPECT_EQ(255, h.At(18, 18));            // deep inside the first block
    EXPECT_GT(h.At(5, 18), 0);               // the blur reaches beyond the ink
    EXPECT_LT(h.At(6, 18), 255);
    // No ink, no height map.
    EXPECT_FALSE(MakeReliefHeightMap(img, IntRect::Empty(), 4, blur, &h));
    EXPECT_FALSE(MakeReliefHeightMap(img, IntRect(70, 10, 90, 20), 4, blur, &h));
}

TEST(ReliefStages, LightingMatchesTheTermByTermSumInEveryDirection) {
    const Image32 scene = ReliefScene();
    const IntRect box = InkBounds(scene);
    GaussBlur blur;
    for (int depth : {0, 1, 3, 5})
        for (int direction = 0; direction < 4; ++direction)
            for (int strength : {50, 100}) {
                HeightMap h;
                ASSERT_TRUE(MakeReliefHeightMap(scene, box, 2 * depth, blur, &h));
                const Image32 expected = ReferenceLighting(scene, h, depth, strength, direction);
                Image32 lit = scene;
                ApplyReliefLighting(lit, box, depth, strength, direction, blur);
                ASSERT_TRUE(expected.Pixels == lit.Pixels)
                    << "depth " << depth << " direction " << direction << " strength " << strength;
                ASSERT_FALSE(lit.Pixels == scene.Pixels);
                // Alpha never changes, transparent pixels stay untouched.
                for (size_t i = 0; i < lit.Pixels.size(); ++i) ASSERT_EQ(PixelA(scene.Pixels[i]), PixelA(lit.Pixels[i]));
            }
}

TEST(ReliefStages, EdgesTowardTheLightBrightenAndTheOthersDarken) {
    Image32 grey(80, 80);
    FillRect(grey, 10, 10, 70, 70, Bgra(128, 128, 128, 255));
    const IntRect box(10, 10, 70, 69);
    GaussBlur blur;
    Image32 lit0 = grey, lit2 = grey;
    ApplyReliefLighting(lit0, box, 5, 50, 0, blur);
    ApplyReliefLighting(lit2, box, 5, 50, 2, blur);
    // Direction 0 lights the upper-left edges; direction 2 the lower-right ones.
    EXPECT_GT(PixelR(lit0.At(11, 40)), 128);
    EXPECT_LT(PixelR(lit0.At(68, 40)), 128);
    EXPECT_LT(PixelR(lit2.At(11, 40)), 128);
    EXPECT_GT(PixelR(lit2.At(68, 40)), 128);
    EXPECT_EQ(Bgra(128, 128, 128, 255), lit0.At(40, 40));  // flat inside
    EXPECT_EQ(0u, lit0.At(5, 5));

    // White can only darken and black only brighten.
    Image32 white(80, 80), black(80, 80);
    FillRect(white, 10, 10, 70, 70, Bgra(255, 255, 255, 255));
    FillRect(black, 10, 10, 70, 70, Bgra(0, 0, 0, 255));
    ApplyReliefLighting(white, box, 5, 100, 0, blur);
    ApplyReliefLighting(black, box, 5, 100, 0, blur);
    bool darker = false, brighter = false;
    for (size_t i = 0; i < white.Pixels.size(); ++i) {
        if (!PixelA(white.Pixels[i])) continue;
        EXPECT_EQ(PixelB(white.Pixels[i]), PixelR(white.Pixels[i]));
        darker |= PixelR(white.Pixels[i]) < 255;
        brighter |= PixelR(black.Pixels[i]) > 0;
    }
    EXPECT_TRUE(darker);
    EXPECT_TRUE(brighter);
}

TEST(ReliefStages, DamagedStrengthsAndDepthsStayInBytes) {
    const Image32 scene = ReliefScene();
    const IntRect box = InkBounds(scene);
    GaussBlur blur;
    for (int strength : {-1000000, -100, 2000000000})
        for (int depth : {-7, 3, 1000000000}) {
            Image32 lit = scene;
            ApplyReliefLighting(lit, box, depth, strength, 1, blur);
            for (size_t i = 0; i < lit.Pixels.size(); ++i) ASSERT_EQ(PixelA(scene.Pixels[i]), PixelA(lit.Pixels[i]));
        }
}

TEST(ReliefStages, InterruptedLightingEndsAtARowBoundary) {
    Image32 tall(30, 260);
    FillRect(tall, 5, 5, 25, 255, Bgra(128, 128, 128, 255));
    const IntRect box(5, 5, 25, 254);
    StopAfterFirstPump pump;
    Image32 lit = tall;
    ApplyReliefLighting(lit, box, 0, 50, 0, pump);
    // The map is made without pumping (radius 0); the pump after row 100 stops the pass.
    EXPECT_EQ(1, pump.pumps);
    GaussBlur plain;
    Image32 full = tall;
    ApplyReliefLighting(full, box, 0, 50, 0, plain);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(y <= 100 ? full.At(x, y) : tall.At(x, y), lit.At(x, y)) << x << "," << y;
}

TEST(ReliefStages, HeightMapOfAnInterruptedBlurKeepsTheRestUnblurred) {
    Image32 tall(40, 240);
    Lcg rnd(3);
    for (int y = 2; y < 230; ++y)
        for (int x = 8; x < 32; ++x) tall.At(x, y) = Bgra(9, 9, 9, rnd.Next(256));
    // The grown box is clipped at the top, so its first row reaches ink.
    const IntRect box(8, 2, 32, 229);
    const int radius = 6;
    // What the blur of the inverted alpha leaves when it stops at its first pump (after row 0).
    const int left = box.left - radius, top = 0;
    const int w = box.Width() + 2 * radius, h = box.bottom - box.top + 2 * radius;
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    std::vector<uint8_t> plane(stride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) plane[y * stride + x] = static_cast<uint8_t>(255 - PixelA(tall.At(left + x, top + y)));
    std::vector<uint8_t> blurred = plane;
    StopAfterFirstPump expectedPump;
    expectedPump.Blur(blurred.data(), w, h, radius);
    StopAfterFirstPump pump;
    HeightMap map;
    ASSERT_TRUE(MakeReliefHeightMap(tall, box, radius, pump, &map));
    EXPECT_EQ(1, pump.pumps);
    EXPECT_EQ(top, map.Top);
    EXPECT_EQ(h, map.Height);
    EXPECT_NE(blurred, plane);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int want = 255 - blurred[y * stride + x];
            ASSERT_EQ(want, map.At(left + x, top + y)) << x << "," << y;
            if (y > 0) {
                ASSERT_EQ(PixelA(tall.At(left + x, top + y)), map.At(left + x, top + y));
            }
        }
}

TEST(ReliefStages, VectorLightingEqualsTheScalarLoop) {
    // Random alphas give steep, varied slopes; strengths up to saturation and past the 16-bit
    // light the vector path takes; widths that leave tails of every length.
    GaussBlur blur;
    uint32_t seed = 40;
    for (int width : {9, 40, 67})
        for (int depth : {0, 1, 5, 12})
            for (int strength : {0, 50, 100, 3000, 9000})
                for (int direction = 0; direction < 4; ++direction) {
                    Image32 scene(width, 45);
                    Lcg rnd(seed++);
                    for (int y = 3; y < 40; ++y)
                        for (int x = 2; x < width - 2; ++x)
                            if (rnd.Next(5)) scene.At(x, y) = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), rnd.Next(256));
                    const IntRect box(2, 3, width - 2, 39);
                    Image32 vector = scene, scalar = scene;
                    {
                        ReliefVectors on(true);
                        ApplyReliefLighting(vector, box, depth, strength, direction, blur);
                    }
                    {
                        ReliefVectors off(false);
                        ApplyReliefLighting(scalar, box, depth, strength, direction, blur);
                    }
                    ASSERT_TRUE(vector.Pixels == scalar.Pixels)
                        << width << " depth " << depth << " strength " << strength << " direction " << direction;
                }
}

TEST(ReliefStages, WideLightingEqualsTheNarrowOne) {
    // The AVX2 loops take 16 pixels a step where SSE2 takes 8: widths that end just before, on
    // and after a step, text-like layers (even inside, soft edges) and random ones, every
    // direction, and lights past the 16-bit range the vector loops take.
    GaussBlur blur;
    uint32_t seed = 70;
    for (int width : {15, 16, 17, 24, 31, 33, 48, 57, 100})
        for (int depth : {1, 5, 10})
            for (int strength : {50, 100, 9000})
                for (bool random : {false, true})
                    for (int direction = 0; direction < 4; ++direction) {
                        const int h = 30;
                        Image32 scene = random ? RandomLayer(width, h, seed++) : Image32(width, h);
                        if (!random) {
                            FillRect(scene, 2, 4, width - 3, h - 5, Bgra(128, 128, 128, 255));
                            for (int y = 4; y < h - 5; ++y) scene.At(2, y) = Bgra(128, 128, 128, 90);
                            FillRect(scene, width / 2, 9, width / 2 + 2, 14, 0);
                        }
                        auto lit = [&](bool wide) {
                            ReliefWide mode(wide);
                            Image32 layer = scene;
                            ApplyReliefLighting(layer, IntRect(1, 3, width - 2, h - 4), depth, strength, direction, blur);
                            return layer;
                        };
                        const Image32 narrow = lit(false);
                        ASSERT_TRUE(lit(true).Pixels == narrow.Pixels)
                            << width << " depth " << depth << " strength " << strength << " direction " << direction;
                        if (!random && strength == 100) {
                            ASSERT_FALSE(narrow.Pixels == scene.Pixels) << "the lighting changed nothing";
                        }
                    }
}

TEST(ReliefStages, ALightingInsideAnotherOnesPumpLeavesBothAsAlone) {
    // A render started from the message pump lights its own layer while the outer lighting's
    // blur is under way; the kept working memory must not be shared between them.
    class Nested : public GaussBlur {
    public:
        Image32 inner = RandomLayer(70, 64, 9);
        void PumpMessages() override {
            if (ran) return;
            ran = true;
            GaussBlur plain;
            ApplyReliefLighting(inner, IntRect(0, 0, 70, 63), 3, 80, 2, plain);
        }
        bool ran = false;
    };
    const Image32 outer = ReliefScene();
    const IntRect box = InkBounds(outer);
    Nested nested;
    const Image32 innerBefore = nested.inner;
    Image32 lit = outer;
    ApplyReliefLighting(lit, box, 5, 50, 0, nested);
    ASSERT_TRUE(nested.ran);
    GaussBlur plain;
    Image32 alone = outer, innerAlone = innerBefore;
    ApplyReliefLighting(alone, box, 5, 50, 0, plain);
    ApplyReliefLighting(innerAlone, IntRect(0, 0, 70, 63), 3, 80, 2, plain);
    EXPECT_TRUE(lit.Pixels == alone.Pixels);
    EXPECT_TRUE(nested.inner.Pixels == innerAlone.Pixels);
    // And a later lighting of a smaller box is not disturbed by what the larger ones left.
    Image32 small(12, 10), smallAlone(12, 10);
    FillRect(small, 3, 3, 9, 8, Bgra(128, 128, 128, 255));
    smallAlone = small;
    ApplyReliefLighting(small, IntRect(3, 3, 9, 7), 1, 50, 0, plain);
    EXPECT_EQ(ReferenceLighting(smallAlone, [&] {
                  HeightMap h;
                  MakeReliefHeightMap(smallAlone, IntRect(3, 3, 9, 7), 2, plain, &h);
                  return h;
              }(), 1, 50, 0).Pixels,
              small.Pixels);
}

}  // namespace
