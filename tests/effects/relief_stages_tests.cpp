// Pixel stages of the relief, emboss, rock and metal kinds on hand-made layers and textures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "effects/gauss_blur.h"
#include "effects/relief_stages.h"
#include "framework/file.h"

namespace {

uint32_t Bgra(int b, int g, int r, int a) {
    return PackBGRA(static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                    static_cast<uint8_t>(a));
}
uint32_t Rgb(int r, int g, int b) {  // COLORREF
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

void FillRect(Image32& img, int x0, int y0, int x1, int y1, uint32_t v) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.At(x, y) = v;
}

// Ink box as the text mask leaves it for runs: right is the exclusive end, bottom the last row.
IntRect InkBounds(const Image32& img) {
    IntRect b = IntRect::Empty();
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            if (PixelA(img.At(x, y))) b.Merge(IntRect(x, y, x + 1, y));
    return b;
}

// A small deterministic pseudo-random sequence.
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed) {}
    int Next(int n) {
        s = s * 1664525u + 1013904223u;
        return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
    }
};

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

// An interruption stops the pass at a row boundary: rows after the first pump stay unlit.
class StopAfterFirstPump : public GaussBlur {
public:
    int pumps = 0;
    void PumpMessages() override { ++pumps; }
    int IsInterrupted() override { return pumps > 0 ? 1 : 0; }
};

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

// Restores the vector paths however a test ends.
struct ReliefVectors {
    explicit ReliefVectors(bool on) : was(ReliefUseVectors(on)) {}
    ~ReliefVectors() { ReliefUseVectors(was); }
    bool was;
};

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

// ---- Emboss ----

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

// A layer of random colours and alphas, a quarter of it transparent, inked up to its edges.
Image32 RandomLayer(int w, int h, uint32_t seed) {
    Image32 img(w, h);
    Lcg rnd(seed);
    for (uint32_t& p : img.Pixels)
        if (rnd.Next(4)) p = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), 1 + rnd.Next(255));
    return img;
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

// ---- Rock ----

TEST(RockStages, TextureTilesFromTheBoxCorner) {
    // Red and green give the texel; a flat blue means no bump.
    Image32 tex(100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) tex.At(x, y) = Bgra(77, y, x, 255);
    Image32 img(300, 130);
    FillRect(img, 5, 3, 255, 129, Bgra(1, 2, 3, 255));
    const IntRect box(5, 3, 255, 127);
    ApplyRockTexture(img, box, &tex);
    const struct { int x, y; } at[] = {{5, 3}, {104, 3}, {105, 3}, {205, 52}, {254, 127}, {60, 103}};
    for (const auto& p : at)
        EXPECT_EQ(Bgra(77, (p.y - 3) % 50, (p.x - 5) % 100, 255), img.At(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(Bgra(1, 2, 3, 255), img.At(5, 128));  // below the box
}

TEST(RockStages, HollowsInTheBlueChannelDarken) {
    // Blue of row 0: c; the bump compares it with the next pixel and the one below.
    Image32 tex(4, 3, Bgra(0, 150, 200, 255));
    const int blue[3][4] = {{5, 10, 30, 0}, {20, 40, 0, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) tex.At(x, y) = Bgra(blue[y][x], 150, 200, 255);
    Image32 img(4, 3, Bgra(9, 9, 9, 255));
    ApplyRockTexture(img, IntRect(0, 0, 4, 2), &tex);
    // (0,0): 2*5 - 10 - 20 = -20 -> trunc(306 * -20 / 170) = -36.
    EXPECT_EQ(Bgra(0, 114, 164, 255), img.At(0, 0));
    // (1,0): 2*10 - 30 - 40 = -50 -> -90.
    EXPECT_EQ(Bgra(0, 60, 110, 255), img.At(1, 0));
    // (2,0): 60 - 0 - 0 > 0: the texture colour as it is.
    EXPECT_EQ(Bgra(30, 150, 200, 255), img.At(2, 0));
    // (3,0): the pixel after the last column is the next row's first: 0 - 20 - 0 -> -36.
    EXPECT_EQ(Bgra(0, 114, 164, 255), img.At(3, 0));
    // Row 2 of the box uses bump row 2 mod 2 = 0 and colour row 2.
    EXPECT_EQ(Bgra(0, 114, 164, 255), img.At(0, 2));
}

TEST(RockStages, ThinTexturesAndBoxesAreSafe) {
    Image32 img(6, 6, Bgra(9, 9, 9, 255));
    const IntRect box(0, 0, 6, 5);
    // One row: colour without a bump, however the blue varies.
    Image32 row(3, 1);
    row.At(0, 0) = Bgra(0, 1, 2, 255);
    row.At(1, 0) = Bgra(200, 1, 2, 255);
    row.At(2, 0) = Bgra(100, 1, 2, 255);
    Image32 a = img;
    ApplyRockTexture(a, box, &row);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(row.At(x % 3, 0), a.At(x, y));
    // One column: the bump's right neighbour is the next row's pixel, which exists.
    Image32 column(1, 3);
    column.At(0, 0) = Bgra(10, 0, 0, 255);
    column.At(0, 1) = Bgra(30, 0, 0, 255);
    column.At(0, 2) = Bgra(10, 0, 0, 255);
    Image32 b = img;
    ApplyRockTexture(b, box, &column);
    EXPECT_EQ(Bgra(0, 0, 0, 255), b.At(0, 0));   // 20 - 30 - 30 < 0: darkened to 0
    EXPECT_EQ(Bgra(30, 0, 0, 255), b.At(0, 1));  // 60 - 10 - 10 > 0: unchanged
    // No texture, an empty one, or a box 1 pixel wide: nothing happens.
    Image32 c = img;
    Image32 none;
    ApplyRockTexture(c, box, nullptr);
    ApplyRockTexture(c, box, &none);
    ApplyRockTexture(c, IntRect(2, 0, 3, 5), &row);
    EXPECT_TRUE(c.Pixels == img.Pixels);
}

// ---- Metal ----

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

TEST(RockStages, VectorTextureEqualsTheScalarLoop) {
    // Textures narrower and wider than four pixels (columns wrapping inside and between groups),
    // one and several rows, deep hollows and flat stretches; layers with clear pixels and boxes
    // that start anywhere in the texture and end inside or past the layer.
    uint32_t seed = 7;
    for (int tw : {1, 3, 4, 5, 13, 64})
        for (int th : {1, 2, 7})
            for (int shift : {0, 3, 10}) {
                Lcg rnd(seed++);
                Image32 tex(tw, th);
                for (uint32_t& t : tex.Pixels)
                    t = rnd.Next(3) ? Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), 255) : Bgra(255, 4, 250, 255);
                Image32 scene(50, 20);
                for (uint32_t& p : scene.Pixels)
                    if (rnd.Next(6)) p = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), rnd.Next(256));
                const IntRect box(2 - shift, 1, 49 + shift, 18);
                Image32 vector = scene, scalar = scene;
                {
                    ReliefVectors on(true);
                    ApplyRockTexture(vector, box, &tex);
                }
                {
                    ReliefVectors off(false);
                    ApplyRockTexture(scalar, box, &tex);
                }
                ASSERT_TRUE(vector.Pixels == scalar.Pixels) << tw << " x " << th << " shift " << shift;
                ASSERT_FALSE(vector.Pixels == scene.Pixels);
            }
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

// A loader that paints the whole image with the file's first byte and counts its calls.
struct CountingLoader {
    static int calls;
    static bool Load(const WString& path, int width, int height, Image32* out) {
        ++calls;
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, bytes) || bytes.empty()) return false;
        *out = Image32(width > 0 ? width : 3, height > 0 ? height : 2, Bgra(bytes[0], 0, 0, 255));
        return true;
    }
    static bool Other(const WString& path, int width, int height, Image32* out) { return Load(path, width, height, out); }
};
int CountingLoader::calls = 0;

TEST(TextureFiles, ADecodedFileIsKeptUntilTheFileChanges) {
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path file = fs::temp_directory_path() / ("velmora-texture-" + std::to_string(rd()) + ".jpg");
    auto write = [&file](std::vector<uint8_t> bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const WString path(file.u16string());
    TextureFileLoader = &CountingLoader::Load;
    CountingLoader::calls = 0;
    write({10});

    Image32 a, b;
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &a));
    a.At(0, 0) = 0;  // a copy: the kept image stays as decoded
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(1, CountingLoader::calls);
    EXPECT_EQ(Bgra(10, 0, 0, 255), b.At(0, 0));
    EXPECT_EQ(LoadSharedTexture(path, 0, 0), LoadSharedTexture(path, 0, 0));
    EXPECT_EQ(1, CountingLoader::calls);

    // Another size, another loader and a rewritten file each decode again.
    ASSERT_TRUE(LoadTextureFile(path, 4, 0, &b));
    EXPECT_EQ(4, b.Width);
    EXPECT_EQ(2, CountingLoader::calls);
    TextureFileLoader = &CountingLoader::Other;
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(3, CountingLoader::calls);
    write({20, 0});
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(4, CountingLoader::calls);
    EXPECT_EQ(Bgra(20, 0, 0, 255), b.At(0, 0));

    // A file that is gone no longer loads, whatever was kept of it.
    fs::remove(file);
    EXPECT_FALSE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(nullptr, LoadSharedTexture(path, 0, 0));
    TextureFileLoader = nullptr;
}

}  // namespace
