/*
 * Checks the image helpers that work purely in memory: copying between images and raw byte
 * buffers, cropping, cloning and computing a fitted size. The tests build small images with known
 * pixels, run one helper and compare the result pixel by pixel or by its dimensions. Refused input
 * is covered too, through a nonzero result, a null image or a target left unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/image_helpers.h"

namespace {

// Pixels encode their own position, so a shifted copy shows up: (10, 20) holds blue 10, green 20,
// red 30, alpha 210. Alpha stays within 200 to 249, so no source pixel can pass for the 0 that a
// crop puts outside the image.
Image32 Numbered(int w, int h) {
    Image32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.At(x, y) = PackBGRA(uint8_t(x), uint8_t(y), uint8_t(x + y), uint8_t(200 + (x % 50)));
    return img;
}

} // namespace

TEST(ImageBuffers, RoundTripInBlueGreenRedAlphaOrder) {
    Image32 img(2, 1);
    img.At(0, 0) = PackBGRA(1, 2, 3, 4);
    img.At(1, 0) = PackBGRA(5, 6, 7, 8);
    uint8_t buf[8] = {};
    EXPECT_EQ(BitmapToPixels(&img, buf, 2, 1), 0);
    const uint8_t want[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(std::equal(buf, buf + 8, want));

    const uint8_t in[8] = {9, 10, 11, 12, 13, 14, 15, 16};
    PixelsToBitmap(in, &img, 2, 1);
    EXPECT_EQ(img.At(0, 0), PackBGRA(9, 10, 11, 12));
    EXPECT_EQ(img.At(1, 0), PackBGRA(13, 14, 15, 16));
}

TEST(ImageBuffers, MissingImageGivesOpaqueBlackAndWrongSizesTouchNothing) {
    std::vector<uint8_t> buf(3 * 2 * 4, 77);
    // A null image is reported as an error, yet the buffer is still filled, so the caller never
    // shows stale bytes.
    EXPECT_NE(BitmapToPixels(nullptr, buf.data(), 3, 2), 0);
    for (size_t i = 0; i < buf.size(); ++i) EXPECT_EQ(buf[i], i % 4 == 3 ? 255 : 0) << i;

    Image32 img(3, 2, PackBGRA(1, 1, 1, 1));
    std::fill(buf.begin(), buf.end(), 77);
    // 2x3 needs as many bytes as 3x2, so only a comparison of both sides can catch this mismatch.
    EXPECT_NE(BitmapToPixels(&img, buf.data(), 2, 3), 0);  // not the image's own size
    for (uint8_t v : buf) EXPECT_EQ(v, 77);

    const std::vector<uint8_t> big(4 * 4 * 4, 9);
    PixelsToBitmap(big.data(), &img, 4, 4);
    for (uint32_t p : img.Pixels) EXPECT_EQ(p, PackBGRA(1, 1, 1, 1));
    PixelsToBitmap(big.data(), nullptr, 4, 4);  // no image: nothing to do
}

TEST(ImageCrop, InclusiveRectangleAndTransparentOutside) {
    const Image32 img = Numbered(40, 30);
    auto one = CropBitmap(img, {10, 20, 10, 20});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Width, 1);
    EXPECT_EQ(one->Height, 1);
    EXPECT_EQ(one->At(0, 0), img.At(10, 20));

    // Both edges count: the width is 44 - 35 + 1 = 10 and the height 3 - (-2) + 1 = 6.
    auto part = CropBitmap(img, {35, -2, 44, 3});  // sticks out right and top
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Width, 10);
    EXPECT_EQ(part->Height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            // Columns from x = 5 map to source column 40 and beyond, and rows 0 and 1 lie above
            // the image; those must be 0.
            const int sx = 35 + x, sy = -2 + y;
            const bool inside = sx < 40 && sy >= 0;
            EXPECT_EQ(part->At(x, y), inside ? img.At(sx, sy) : 0u) << x << "," << y;
        }

    // A rectangle wholly outside is still valid and gives a blank 5x2 image, not null.
    auto away = CropBitmap(img, {100, 100, 104, 101});
    ASSERT_TRUE(away);
    for (uint32_t p : away->Pixels) EXPECT_EQ(p, 0u);

    // With inclusive edges, right = left - 1 means a width of 0, which gives null; the next line
    // does the same for height.
    EXPECT_FALSE(CropBitmap(img, {10, 10, 9, 20}));
    EXPECT_FALSE(CropBitmap(img, {10, 10, 20, 9}));
}

TEST(ImageClone, IsAnIndependentCopy) {
    Image32 img = Numbered(7, 5);
    auto copy = CloneBitmap(img);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Width, 7);
    EXPECT_EQ(copy->Height, 5);
    EXPECT_EQ(copy->Pixels, img.Pixels);
    // Had the copy shared its pixels, this write would show up in it too.
    img.At(0, 0) = 0;
    EXPECT_NE(copy->At(0, 0), 0u);
    EXPECT_FALSE(CloneBitmap(Image32()));
}

TEST(ImageFit, KeepsTheAspectRatioInsideTheBox) {
    // W and H are the image, w and h the box. The smaller ratio decides: 400x200 into 1000x50
    // gives 2.5 and 0.25, hence 100x50. noEnlarge limits the ratio to 1.
    struct Case { int W, H, w, h, noEnlarge, nw, nh; };
    const Case cases[] = {
        {400, 200, 100, 100, 0, 100, 50},
        {400, 200, 1000, 50, 0, 100, 50},
        {400, 200, 500, 500, 1, 400, 200},
        {400, 200, 500, 500, 0, 500, 250},
        {200, 400, 100, 100, 0, 50, 100},
        // Not enlarging still shrinks an image that does not fit ...
        {400, 200, 500, 100, 1, 200, 100},
        {100, 400, 500, 300, 1, 75, 300},
        // ... and never enlarges one that does.
        {100, 500, 500, 600, 1, 100, 500},
        // A side never truncates to nothing.
        {2000, 10, 100, 100, 0, 100, 1},
        {10, 2000, 100, 100, 0, 1, 100},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that both outputs are really written.
        int nw = -1, nh = -1;
        FitSize(c.W, c.H, c.w, c.h, c.noEnlarge, nw, nh);
        EXPECT_EQ(nw, c.nw) << c.W << "x" << c.H << " into " << c.w << "x" << c.h;
        EXPECT_EQ(nh, c.nh) << c.W << "x" << c.H << " into " << c.w << "x" << c.h;
    }
    int nw = -1, nh = -1;
    // An image without width yields 0x0; the minimum side of 1 does not apply to it.
    FitSize(0, 10, 100, 100, 0, nw, nh);
    EXPECT_EQ(nw, 0);
    EXPECT_EQ(nh, 0);
}
