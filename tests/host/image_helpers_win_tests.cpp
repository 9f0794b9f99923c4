/*
 * Runs the image helpers that depend on GDI+ and on real files. The file tests write a picture to
 * the temp folder under a name of their own, load it back into an empty slot, compare the pixels
 * and delete it. JPEG input comes from SaveJpeg, which talks to GDI+ directly. The resize tests
 * stay in memory and compare sizes and flat colours, since the exact result of interpolation isn't
 * fixed.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>  // PROPID and IStream, left out by WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/image_helpers.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GetTempPathW ends its result with a backslash, so the name can be appended as it is.
WString TempPath(const char* name) {
    char16 dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, reinterpret_cast<WCHAR*>(dir));
    return WString(dir) + WString::FromUtf8(name);
}

// A 24-bit JPEG written straight through GDI+ (the helpers only write PNG).
bool SaveJpeg(const Image32& img, const WString& path) {
    // GDI+ wants two calls: the first gives the number of encoders and the bytes needed. That is
    // more than count times the struct size because the strings they point to share the block,
    // hence a byte vector. GDI+ must already be running here.
    UINT count = 0, bytes = 0;
    GdipGetImageEncodersSize(&count, &bytes);
    std::vector<uint8_t> buf(bytes);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buf.data());
    if (GdipGetImageEncoders(count, bytes, codecs) != Ok) return false;
    // Points into buf, so buf has to live until the file is saved.
    const CLSID* jpeg = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/jpeg") == 0) jpeg = &codecs[i].Clsid;
    if (!jpeg) return false;
    // The bitmap made below uses the caller's pixels in place and takes a non-const pointer. The
    // copy must therefore outlive bmp, which is disposed of before the function returns.
    Image32 copy = img;
    GpBitmap* bmp = nullptr;
    if (GdipCreateBitmapFromScan0(copy.Width, copy.Height, copy.Width * 4, PixelFormat32bppRGB,
                                  reinterpret_cast<BYTE*>(copy.Pixels.data()), &bmp) != Ok)
        return false;
    const bool ok = GdipSaveImageToFile(bmp, reinterpret_cast<const WCHAR*>(path.c_str()), jpeg,
                                        nullptr) == Ok;
    GdipDisposeImage(bmp);
    return ok;
}

// The left half is opaque and the right half has alpha from 90 upwards. Translucent pixels are the
// ones that would lose colour detail if saving or loading went through premultiplied alpha.
Image32 Pattern(int w, int h) {
    Image32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.At(x, y) = PackBGRA(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * y),
                                    uint8_t(x < w / 2 ? 255 : 90 + y));
    return img;
}

// Compares each channel within tol. A failed ASSERT leaves only this helper, not the test that
// called it, and the image's size isn't checked here.
void ExpectFlat(const Image32& img, uint32_t colour, int tol) {
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const uint32_t p = img.At(x, y);
            ASSERT_NEAR(PixelB(p), PixelB(colour), tol) << x << "," << y;
            ASSERT_NEAR(PixelG(p), PixelG(colour), tol) << x << "," << y;
            ASSERT_NEAR(PixelR(p), PixelR(colour), tol) << x << "," << y;
            ASSERT_NEAR(PixelA(p), PixelA(colour), tol) << x << "," << y;
        }
}

} // namespace

TEST(Gdiplus, StartsOnDemand) {
    EXPECT_TRUE(GdiplusReady());
    EXPECT_NE(GdiplusSession::Instance().Token(), 0u);
}

TEST(ImageFiles, PngRoundTripKeepsEveryPixel) {
    const Image32 img = Pattern(23, 17);
    const WString path = TempPath("velmora_helpers_roundtrip.png");
    ASSERT_TRUE(SavePng(img, path));
    // The slot must start empty, because a filled one makes the load succeed without reading the
    // file.
    std::unique_ptr<Image32> slot;
    ASSERT_TRUE(LoadImageWithAlpha(path, slot));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->Width, 23);
    EXPECT_EQ(slot->Height, 17);
    EXPECT_EQ(slot->Pixels, img.Pixels);
    DeleteFileW(reinterpret_cast<const WCHAR*>(path.c_str()));
}

TEST(ImageFiles, JpegLoadsOpaque) {
    const Image32 img(32, 16, PackBGRA(40, 120, 200, 255));
    const WString path = TempPath("velmora_helpers.jpg");
    ASSERT_TRUE(SaveJpeg(img, path));
    std::unique_ptr<Image32> slot;
    ASSERT_TRUE(LoadImageWithAlpha(path, slot));
    // JPEG is lossy, so colours may be off by up to 6. The same tolerance would accept an alpha of
    // 249, so the next line demands exactly 255.
    ExpectFlat(*slot, PackBGRA(40, 120, 200, 255), 6);
    for (uint32_t p : slot->Pixels) ASSERT_EQ(PixelA(p), 255);
    DeleteFileW(reinterpret_cast<const WCHAR*>(path.c_str()));
}

TEST(ImageFiles, SlotAlreadyHeldOrFileMissing) {
    std::unique_ptr<Image32> slot = std::make_unique<Image32>(3, 3, 0x12345678u);
    Image32* before = slot.get();
    // The path doesn't exist, so true can only come from the slot being held already. The image in
    // it must stay the same object with the same pixels.
    EXPECT_TRUE(LoadImageWithAlpha(WString::FromUtf8("Z:\\no\\such\\file.png"), slot));
    EXPECT_EQ(slot.get(), before);
    EXPECT_EQ(slot->At(1, 1), 0x12345678u);

    std::unique_ptr<Image32> empty;
    // On failure the slot stays empty, so a later call can try again.
    EXPECT_FALSE(LoadImageWithAlpha(TempPath("velmora_helpers_missing.png"), empty));
    EXPECT_FALSE(empty);

    // A file that is not an image.
    const WString junk = TempPath("velmora_helpers_junk.png");
    HANDLE h = CreateFileW(reinterpret_cast<const WCHAR*>(junk.c_str()), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "not a picture", 13, &written, nullptr);
    // The file was opened without sharing, so it has to be closed before the loader can open it.
    CloseHandle(h);
    EXPECT_FALSE(LoadImageWithAlpha(junk, empty));
    EXPECT_FALSE(empty);
    DeleteFileW(reinterpret_cast<const WCHAR*>(junk.c_str()));
}

TEST(ImageFiles, AlphaComesFromTheSecondImageStretched) {
    const Image32 colour(20, 10, PackBGRA(10, 20, 30, 255));
    const WString path = TempPath("velmora_helpers_alpha.png");
    ASSERT_TRUE(SavePng(colour, path));
    // Twice the size of the colour image, so its alpha must be scaled down to 20 x 10. It is
    // uniform, so scaling can change it by no more than rounding.
    const Image32 alpha(40, 20, PackBGRA(0, 0, 0, 100));
    std::unique_ptr<Image32> slot;
    ASSERT_TRUE(LoadImageWithAlpha(path, slot, &alpha));
    ASSERT_EQ(slot->Width, 20);
    ASSERT_EQ(slot->Height, 10);
    for (uint32_t p : slot->Pixels) {
        // The mask drops alpha, the top byte, so this checks that blue, green and red come through
        // unchanged.
        ASSERT_EQ(p & 0xFFFFFF, PackBGRA(10, 20, 30, 0));
        ASSERT_NEAR(PixelA(p), 100, 1);
    }
    DeleteFileW(reinterpret_cast<const WCHAR*>(path.c_str()));
}

// One file, two uses: a picture larger than any skin is still a texture the fill can reduce.
TEST(ImageFiles, TheBoundDependsOnWhatTheFileIsFor) {
    // 1100 x 1000 is 1100000 pixels, just over the 1048576 a skin may have and far below the
    // texture limit. The first load names no use and is held to the skin limit.
    const Image32 img(1100, 1000, PackBGRA(9, 8, 7, 255));
    const WString path = TempPath("velmora_helpers_bound.png");
    ASSERT_TRUE(SavePng(img, path));
    std::unique_ptr<Image32> skin, texture;
    EXPECT_FALSE(LoadImageWithAlpha(path, skin));
    EXPECT_FALSE(skin);
    ASSERT_TRUE(LoadImageWithAlpha(path, texture, nullptr, ImageUse::Texture));
    EXPECT_EQ(texture->Width, 1100);
    EXPECT_EQ(texture->Pixels, img.Pixels);
    DeleteFileW(reinterpret_cast<const WCHAR*>(path.c_str()));
}

TEST(ImageResize, SizesAndFlatAreasSurvive) {
    const Image32 flat(40, 20, PackBGRA(30, 60, 90, 255));
    auto small = ResizeBitmap(flat, 10, 5);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Width, 10);
    EXPECT_EQ(small->Height, 5);
    ExpectFlat(*small, PackBGRA(30, 60, 90, 255), 1);  // borders included: no fading edges

    // Neither 97 / 40 nor 33 / 20 is whole and the two differ, so the image is stretched unevenly
    // and nearly every pixel is interpolated.
    auto big = ResizeBitmap(flat, 97, 33);
    ASSERT_TRUE(big);
    ExpectFlat(*big, PackBGRA(30, 60, 90, 255), 1);

    // A side of zero or less, or an empty source, gives null.
    EXPECT_FALSE(ResizeBitmap(flat, 0, 5));
    EXPECT_FALSE(ResizeBitmap(flat, 5, -1));
    EXPECT_FALSE(ResizeBitmap(Image32(), 5, 5));
}

TEST(ImageResize, FitBitmapSizes) {
    const Image32 img(400, 200, PackBGRA(1, 2, 3, 255));
    struct Case { int w, h, noEnlarge, nw, nh; };
    const Case cases[] = {{100, 100, 0, 100, 50}, {1000, 50, 0, 100, 50},
                          {500, 500, 1, 400, 200}, {500, 500, 0, 500, 250}};
    // Only the third case forbids enlarging: 400 x 200 already fits 500 x 500 and keeps its size,
    // while the fourth grows to 500 x 250.
    for (const Case& c : cases) {
        auto fit = FitBitmap(img, c.w, c.h, c.noEnlarge);
        ASSERT_TRUE(fit) << c.w << "x" << c.h;
        EXPECT_EQ(fit->Width, c.nw) << c.w << "x" << c.h;
        EXPECT_EQ(fit->Height, c.nh) << c.w << "x" << c.h;
    }
}
