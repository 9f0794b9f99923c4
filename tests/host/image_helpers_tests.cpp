/*
 * Checks the image helpers on pictures and file headers built byte by byte in memory, so no image
 * file is opened here. The first tests cover pixel copying, cropping, cloning and fitting. The
 * builders in the second half write just enough of each file format for its size to be found, and
 * SizeOf hands those bytes to ReadImageFileSize through a read callback. The expected sizes
 * therefore depend on the exact offsets the builders produce, and the cut files depend on them
 * too. A last test checks the size limits for textures and skins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/image_helpers.h"

namespace {

// Blue holds x and green holds y, so a pixel tells where it came from as long as both sides stay
// within 256. Alpha runs from 200 to 249 and is never 0, so no source pixel can be mistaken for
// the transparent 0 that a crop puts outside the image.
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
    // The filler 77 is neither 0 nor 255, so a byte that was left unwritten shows up in the checks
    // below.
    std::vector<uint8_t> buf(3 * 2 * 4, 77);
    // A null image is reported as a failure, yet the buffer is still filled: 0, 0, 0, 255 for each
    // pixel.
    EXPECT_NE(BitmapToPixels(nullptr, buf.data(), 3, 2), 0);
    for (size_t i = 0; i < buf.size(); ++i) EXPECT_EQ(buf[i], i % 4 == 3 ? 255 : 0) << i;

    Image32 img(3, 2, PackBGRA(1, 1, 1, 1));
    std::fill(buf.begin(), buf.end(), 77);
    // 2 x 3 has as many pixels as 3 x 2, so comparing byte counts would let it through. The sides
    // themselves have to match, and on a mismatch the buffer keeps its 77s.
    EXPECT_NE(BitmapToPixels(&img, buf.data(), 2, 3), 0);  // not the image's own size
    for (uint8_t v : buf) EXPECT_EQ(v, 77);

    const std::vector<uint8_t> big(4 * 4 * 4, 9);
    PixelsToBitmap(big.data(), &img, 4, 4);
    for (uint32_t p : img.Pixels) EXPECT_EQ(p, PackBGRA(1, 1, 1, 1));
    PixelsToBitmap(big.data(), nullptr, 4, 4);  // no image: nothing to do
}

TEST(ImageCrop, InclusiveRectangleAndTransparentOutside) {
    const Image32 img = Numbered(40, 30);
    // The rectangle is left, top, right, bottom with both ends included, so equal ends still give
    // one pixel.
    auto one = CropBitmap(img, {10, 20, 10, 20});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Width, 1);
    EXPECT_EQ(one->Height, 1);
    EXPECT_EQ(one->At(0, 0), img.At(10, 20));

    // The width is 44 - 35 + 1 = 10 and the height is 3 - (-2) + 1 = 6. The crop keeps the size
    // asked for and isn't clipped to the image.
    auto part = CropBitmap(img, {35, -2, 44, 3});  // sticks out right and top
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Width, 10);
    EXPECT_EQ(part->Height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const int sx = 35 + x, sy = -2 + y;
            // Only two limits are tested because x starts at 35 and y ends at 3, so the left and
            // bottom edges can't be crossed.
            const bool inside = sx < 40 && sy >= 0;
            EXPECT_EQ(part->At(x, y), inside ? img.At(sx, sy) : 0u) << x << "," << y;
        }

    // A rectangle wholly outside is still a valid request and gives a 5 x 2 image of zeros, not
    // null.
    auto away = CropBitmap(img, {100, 100, 104, 101});
    ASSERT_TRUE(away);
    for (uint32_t p : away->Pixels) EXPECT_EQ(p, 0u);

    // A right end one less than the left means a width of 0, and that gives null. The next line
    // does the same for the height.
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
    // The source pixel had alpha 200, so the copy's pixel stays nonzero unless both share their
    // memory.
    img.At(0, 0) = 0;
    EXPECT_NE(copy->At(0, 0), 0u);
    EXPECT_FALSE(CloneBitmap(Image32()));
}

TEST(ImageFit, KeepsTheAspectRatioInsideTheBox) {
    // W and H are the source size, w and h the box, nw and nh the expected result. The tighter
    // side sets the scale: 400 x 200 into 1000 x 50 is held by the height, 50 / 200, which makes
    // the width 100.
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
        // Starting at -1 makes an output that FitSize leaves unset fail the comparison.
        int nw = -1, nh = -1;
        FitSize(c.W, c.H, c.w, c.h, c.noEnlarge, nw, nh);
        EXPECT_EQ(nw, c.nw) << c.W << "x" << c.H << " into " << c.w << "x" << c.h;
        EXPECT_EQ(nh, c.nh) << c.W << "x" << c.H << " into " << c.w << "x" << c.h;
    }
    int nw = -1, nh = -1;
    // A source without a width has no ratio to keep. Both results must be written as 0, not left
    // at -1.
    FitSize(0, 10, 100, 100, 0, nw, nh);
    EXPECT_EQ(nw, 0);
    EXPECT_EQ(nh, 0);
}

// ---- Image file sizes from their headers ----

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of the value. PNG and JPEG need the big-endian order, GIF, BMP and icons
// the little-endian one, and TIFF uses either.
void Put16(Bytes& b, uint32_t v, bool big = false) {
    if (big) b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
}
void Put32(Bytes& b, uint32_t v, bool big = false) {
    if (big) b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
// The length is passed in because several signatures contain zero bytes, where strlen would stop
// early.
void PutText(Bytes& b, const char* s, size_t n) { b.insert(b.end(), s, s + n); }

// The width lies at offset 16 and the height at 20, in a total of 33 bytes. Icon relies on that
// total for its directory entry. The CRC is left at zero, so these files only work with a reader
// that doesn't check it.
Bytes Png(uint32_t w, uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Put32(b, 13, true);
    PutText(b, "IHDR", 4);
    Put32(b, w, true);
    Put32(b, h, true);
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, ..., a CRC
    return b;
}

// APP0, a long APP1 (as a camera's thumbnail makes it), a table, fill bytes, then the frame.
Bytes Jpeg(uint8_t sof, uint32_t w, uint32_t h) {
    // Each segment length counts its own two bytes: 16 covers 14 bytes of data, 3002 covers 3000.
    // A reader that skips by these lengths lands on the next marker.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
    Put16(b, 16, true);
    PutText(b, "JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    b.insert(b.end(), {0xFF, 0xE1});
    Put16(b, 3002, true);
    b.insert(b.end(), 3000, 0xFF);  // 0xFF inside a segment is data
    b.insert(b.end(), {0xFF, 0xC4});
    Put16(b, 4, true);
    b.insert(b.end(), {0, 0, 0xFF, 0xFF, 0xFF, sof});
    Put16(b, 17, true);
    b.push_back(8);
    Put16(b, h, true);
    Put16(b, w, true);
    b.insert(b.end(), 12, 0);
    return b;
}

// Three bytes of padding a writer left between the table and the frame header.
Bytes StrayBeforeFrame(Bytes jpeg) {
    // The last 23 bytes are three 0xFF, the frame marker's code, its length, the depth, both sides
    // and 12 zeros. Any change to the end of Jpeg has to be carried over here.
    const size_t frame = jpeg.size() - 23;  // before the fill bytes of the frame header
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(frame), {0x00, 0x12, 0x34});
    return jpeg;
}

// The frame's right edge is left + fw, which can lie beyond the screen width sw. The screen fields
// end at byte 13, the colour table at 25 and the comment at 43; the tests that cut the file count
// on these offsets.
Bytes Gif(uint32_t sw, uint32_t sh, uint32_t left, uint32_t fw, uint32_t fh) {
    Bytes b;
    PutText(b, "GIF89a", 6);
    Put16(b, sw);
    Put16(b, sh);
    b.insert(b.end(), {0x81, 0, 0});           // a global table of 4 colours
    b.insert(b.end(), 12, 0);
    b.insert(b.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});  // graphic control
    b.insert(b.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0});  // comment in two blocks
    b.push_back(0x2C);
    Put16(b, left);
    Put16(b, 0);
    Put16(b, fw);
    Put16(b, fh);
    b.push_back(0);
    return b;
}

// The size field follows a 14-byte file header. The 12-byte header stores its sides as 16 bits,
// the others as signed 32 bits, where a negative height means rows stored from the top down.
Bytes Bmp(uint32_t headerSize, int32_t w, int32_t h) {
    Bytes b;
    PutText(b, "BM", 2);
    b.insert(b.end(), 12, 0);
    Put32(b, headerSize);
    if (headerSize == 12) {
        Put16(b, uint32_t(w));
        Put16(b, uint32_t(h));
    } else {
        Put32(b, uint32_t(w));
        Put32(b, uint32_t(h));
        if (headerSize > 12) b.insert(b.end(), headerSize - 12, 0);
    }
    return b;
}

// The IFD after the header, its sizes as shorts or longs among other tags.
Bytes Tiff(bool big, uint16_t type, uint32_t w, uint32_t h) {
    Bytes b;
    PutText(b, big ? "MM\0*" : "II*\0", 4);
    Put32(b, 8, big);
    Put16(b, 3, big);
    // An entry takes 12 bytes: tag, type, count and a four-byte value. A short fills the first two
    // of those four bytes in either byte order, so a big-endian short can't be written as a 32-bit
    // number.
    auto entry = [&](uint32_t tag, uint32_t v) {
        Put16(b, tag, big);
        Put16(b, type, big);
        Put32(b, 1, big);
        if (type == 3) {
            Put16(b, v, big);
            Put16(b, 0, big);
        } else {
            Put32(b, v, big);
        }
    };
    entry(254, 0);
    entry(256, w);
    entry(257, h);
    return b;
}

// An icon with a 48 x 48 DIB (its height counts the mask) and a PNG picture.
Bytes Icon(uint32_t pngW, uint32_t pngH) {
    Bytes b = {0, 0, 1, 0};
    Put16(b, 2);
    // Six bytes of header and two 16-byte entries put the DIB at 38, and its 40 bytes put the PNG
    // at 78.
    const uint32_t dibAt = 6 + 32, pngAt = dibAt + 40;
    b.insert(b.end(), {48, 48, 0, 0, 1, 0, 32, 0});
    Put32(b, 40);
    Put32(b, dibAt);
    // The zero sides in this entry can't express the PNG's real size, so it has to come from the
    // PNG's own header.
    b.insert(b.end(), {0, 0, 0, 0, 1, 0, 32, 0});
    Put32(b, 33);
    Put32(b, pngAt);
    Put32(b, 40);
    Put32(b, 48);
    Put32(b, 96);
    b.insert(b.end(), 28, 0);
    Bytes png = Png(pngW, pngH);
    b.insert(b.end(), png.begin(), png.end());
    return b;
}

// The signature belongs at offset 40, after two 32-bit fields and 32 zeros. The 64 bytes behind it
// bring the total to the 108 stated in the second field.
Bytes Emf() {
    Bytes b;
    Put32(b, 1);
    Put32(b, 108);
    b.insert(b.end(), 32, 0);
    PutText(b, " EMF", 4);
    b.insert(b.end(), 64, 0);
    return b;
}

// The callback acts like a file read: it returns fewer bytes near the end and 0 past it. The
// offset is checked before it is narrowed to size_t.
ImageFileSize SizeOf(const Bytes& file) {
    return ReadImageFileSize([&file](uint64_t offset, void* dst, size_t n) -> size_t {
        if (offset >= file.size()) return 0;
        const size_t take = std::min<size_t>(n, file.size() - size_t(offset));
        std::memcpy(dst, file.data() + offset, take);
        return take;
    });
}

// Callers pass an n below the file's size; a larger one would append zeros instead of cutting.
Bytes Cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

}  // namespace

TEST(ImageFileHeaders, SizesOfEveryRasterFormatWithoutDecoding) {
    using K = ImageFileKind;
    // The sides are 64-bit because a PNG can claim 4294967295 and a BMP height of INT32_MIN has
    // the magnitude 2147483648. The cuts fall at chosen places: 22 splits the PNG height, 3030
    // ends the JPEG just before its frame header, 40 ends the GIF inside its comment and 30 stops
    // the TIFF before the width's value. An icon reports its largest picture, so a 32 x 32 PNG
    // loses to the 48 x 48 DIB.
    struct Case {
        const char* name;
        Bytes file;
        ImageFileKind kind;
        int64_t w, h;
    } cases[] = {
        {"png", Png(20000, 20000), K::Raster, 20000, 20000},
        {"png 1x1", Png(1, 1), K::Raster, 1, 1},
        {"png 4G wide", Png(0xFFFFFFFFu, 2), K::Raster, 0xFFFFFFFFll, 2},
        {"png without sides", Png(0, 10), K::Unknown, 0, 0},
        {"png cut in its header", Cut(Png(300, 200), 22), K::Unknown, 0, 0},
        {"jpeg baseline", Jpeg(0xC0, 640, 480), K::Raster, 640, 480},
        {"jpeg progressive", Jpeg(0xC2, 60000, 50000), K::Raster, 60000, 50000},
        {"jpeg height in the scan", Jpeg(0xC0, 640, 0), K::Unknown, 0, 0},
        {"jpeg with stray bytes before a marker", StrayBeforeFrame(Jpeg(0xC0, 800, 600)), K::Raster, 800, 600},
        {"jpeg without a frame", Cut(Jpeg(0xC0, 640, 480), 3030), K::Unknown, 0, 0},
        {"gif", Gif(300, 200, 0, 300, 200), K::Raster, 300, 200},
        {"gif frame beyond the screen", Gif(16, 16, 100, 65535, 65535), K::Raster, 65635, 65535},
        {"gif without a frame", Cut(Gif(300, 200, 0, 300, 200), 40), K::Raster, 300, 200},
        {"bmp", Bmp(40, 800, 600), K::Raster, 800, 600},
        {"bmp top-down", Bmp(124, 800, -600), K::Raster, 800, 600},
        {"bmp most negative", Bmp(40, 5, INT32_MIN), K::Raster, 5, 2147483648ll},
        {"bmp core header", Bmp(12, 65535, 3), K::Raster, 65535, 3},
        {"bmp unknown header", Bmp(8, 0, 0), K::Unknown, 0, 0},
        {"tiff little-endian shorts", Tiff(false, 3, 1024, 768), K::Raster, 1024, 768},
        {"tiff big-endian longs", Tiff(true, 4, 100000, 3), K::Raster, 100000, 3},
        {"tiff sizes of another type", Tiff(false, 2, 10, 10), K::Unknown, 0, 0},
        {"tiff cut in its entries", Cut(Tiff(false, 3, 10, 10), 30), K::Unknown, 0, 0},
        {"icon with a huge png inside", Icon(20000, 20000), K::Raster, 20000, 20000},
        {"icon", Icon(32, 32), K::Raster, 48, 48},
        {"emf", Emf(), K::Metafile, 0, 0},
        {"placeable wmf", Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, K::Metafile, 0, 0},
        {"not a picture", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, K::Unknown, 0, 0},
        {"empty", Bytes{}, K::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        const ImageFileSize s = SizeOf(c.file);
        EXPECT_EQ(s.Kind, c.kind) << c.name;
        EXPECT_EQ(s.Width, c.w) << c.name;
        EXPECT_EQ(s.Height, c.h) << c.name;
    }
}

TEST(ImageFileHeaders, AHeaderThatLoopsEndsUnread) {
    // A JPEG of nothing but markers without a length, and a GIF of endless empty extensions.
    Bytes jpeg = {0xFF, 0xD8};
    // These markers carry no length, so each moves the reader on by only two bytes and no frame
    // header ever follows.
    for (int i = 0; i < 200000; ++i) jpeg.insert(jpeg.end(), {0xFF, 0xD0});
    EXPECT_EQ(SizeOf(jpeg).Kind, ImageFileKind::Unknown);
    Bytes gif = Gif(10, 10, 0, 10, 10);
    // Keeps the 13 header bytes and the 12 of the colour table, dropping the real extensions and
    // the frame.
    gif.resize(13 + 12);
    for (int i = 0; i < 200000; ++i) gif.insert(gif.end(), {0x21, 0xFE, 0});
    EXPECT_EQ(SizeOf(gif).Kind, ImageFileKind::Raster);  // the screen's size, the frame never met
    EXPECT_EQ(SizeOf(gif).Width, 10);
}

TEST(ImageFileHeaders, BoundsOfTexturesAndSkins) {
    // Both the longest side and the area are limited. A texture of 4000 x 4000 is exactly 16000000
    // pixels and passes, while 16385 x 10 fails on its side alone. For skins, 1024 x 1024 and 4096
    // x 256 are both 1048576 pixels and pass. In the last row the area is 2 to the power 80, which
    // would wrap to 0 in 64 bits, so the sides must be refused without trusting that product.
    struct Case {
        ImageUse use;
        int64_t w, h;
        bool within;
    } cases[] = {
        {ImageUse::Texture, 4000, 4000, true},   {ImageUse::Texture, 4001, 4000, false},
        {ImageUse::Texture, 16384, 976, true},   {ImageUse::Texture, 16385, 10, false},
        {ImageUse::Texture, 20000, 20000, false}, {ImageUse::Texture, 0, 10, false},
        {ImageUse::Skin, 1024, 1024, true},      {ImageUse::Skin, 1025, 1024, false},
        {ImageUse::Skin, 4096, 256, true},       {ImageUse::Skin, 4097, 16, false},
        {ImageUse::Skin, 2000, 2000, false},     {ImageUse::Skin, 1, -1, false},
        {ImageUse::Texture, int64_t{1} << 40, int64_t{1} << 40, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithinImageBound(c.w, c.h, BoundOf(c.use)), c.within) << c.w << " x " << c.h;
}
