/*
 * Creates, copies, crops and clones 32-bit images and computes fitted sizes, without GDI+.
 * SizeMatches stands before the raw copies between buffers and images: it compares the pixel
 * vector with the stated size, so that memcpy stays inside it. The functions that make an image
 * return null when they cannot, so callers test the pointer.
 */
#include "host/image_helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <new>

namespace {

constexpr int kInvalidParameter = 2;

bool SizeMatches(const Image32& image, int width, int height) {
    return width == image.Width && height == image.Height &&
           image.Pixels.size() == size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
}

} // namespace

std::unique_ptr<Image32> NewImage(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    try {
        return std::make_unique<Image32>(width, height, 0u);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

void PixelsToBitmap(const uint8_t* pixels, Image32* image, int width, int height) {
    if (!pixels || !image || !SizeMatches(*image, width, height) || image->Pixels.empty()) return;
    std::memcpy(image->Pixels.data(), pixels, image->Pixels.size() * 4);
}

int BitmapToPixels(const Image32* image, uint8_t* buffer, int width, int height) {
    if (!buffer) return kInvalidParameter;
    if (!image) {
        if (width > 0 && height > 0) {
            const size_t n = size_t(width) * size_t(height);
            for (size_t i = 0; i < n; ++i) {
                buffer[i * 4 + 0] = 0;
                buffer[i * 4 + 1] = 0;
                buffer[i * 4 + 2] = 0;
                buffer[i * 4 + 3] = 255;
            }
        }
        return kInvalidParameter;
    }
    if (!SizeMatches(*image, width, height)) return kInvalidParameter;
    if (!image->Pixels.empty())
        std::memcpy(buffer, image->Pixels.data(), image->Pixels.size() * 4);
    return 0;
}

std::unique_ptr<Image32> CropBitmap(const Image32& image, const CropRect& rect) {
    // The sides are inclusive, so left 2 and right 5 give 4 columns. The sum is done in 64 bits
    // because left 0 with right INT_MAX gives 2147483648, which the next line rejects.
    const int64_t w = int64_t(rect.right) - rect.left + 1, h = int64_t(rect.bottom) - rect.top + 1;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return nullptr;
    std::unique_ptr<Image32> out = NewImage(int(w), int(h));
    if (!out) return nullptr;
    // Pixels that do not match the image's size are not read; the result stays transparent.
    if (!SizeMatches(image, image.Width, image.Height)) return out;
    // The overlap of the rectangle with the image, in image coordinates.
    const int64_t x0 = std::max<int64_t>(rect.left, 0), y0 = std::max<int64_t>(rect.top, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(rect.right) + 1, image.Width);
    const int64_t y1 = std::min<int64_t>(int64_t(rect.bottom) + 1, image.Height);
    // For left -2 and right 3 on an image 10 wide, x0 is 0 and x1 is 4: four pixels go to column 2
    // of a row of 6. Testing x0 < x1 keeps the length from going negative when nothing overlaps.
    for (int64_t y = y0; y < y1 && x0 < x1; ++y)
        std::memcpy(out->Row(int(y - rect.top)) + (x0 - rect.left), image.Row(int(y)) + x0,
                    size_t(x1 - x0) * 4);
    return out;
}

std::unique_ptr<Image32> CloneBitmap(const Image32& image) {
    if (image.Empty() || !SizeMatches(image, image.Width, image.Height)) return nullptr;
    try {
        return std::make_unique<Image32>(image);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FitSize(int width, int height, int boxWidth, int boxHeight, int noEnlarge,
             int& fitWidth, int& fitHeight) {
    int64_t w = boxWidth, h = boxHeight;
    const int64_t W = width, H = height;
    if (W <= 0 || H <= 0) {
        fitWidth = fitHeight = 0;
        return;
    }
    // Not enlarging means keeping an image that already fits; a larger one is still shrunk.
    if (noEnlarge && W <= w && H <= h) {
        w = W;
        h = H;
    }
    // Tries the full box width first and falls back to the full height if that is too tall. For
    // 100 x 200 in a 50 x 50 box, nh is 100, so the height becomes 50 and the width 25. The
    // products need 64 bits.
    int64_t nw = w, nh = w * H / W;
    if (h < nh) {
        nh = h;
        nw = h * W / H;
    }
    // A 1000 x 1 image in a 100 x 100 box gets height 0 by truncation and is raised to 1. A box
    // side below 1 is not raised.
    if (nw < 1 && w >= 1) nw = 1;
    if (nh < 1 && h >= 1) nh = 1;
    fitWidth = int(nw);
    fitHeight = int(nh);
}
