// The rock stage: the texture tiled over the ink and darkened in its hollows.
#include <gtest/gtest.h>

#include "tests/effects/relief_stages_fixture.h"

namespace {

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

}  // namespace
