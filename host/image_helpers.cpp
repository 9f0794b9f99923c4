/*
 * Copies, crops, clones and fits 32-bit pictures in plain memory, and works out an image file's
 * dimensions from its header bytes without decoding it. The picture functions report bad sizes or
 * exhausted memory through an empty pointer, an error code or by doing nothing. ReadImageFileSize
 * matches the first bytes of a file against known signatures and hands over to one parser per
 * format, which fetches what it needs at absolute offsets through a HeaderReader. The parsers end
 * in Raster, so a side of 0 or less comes out as Unknown. The resulting width and height can then
 * be tested with WithinImageBound against the limit BoundOf gives for the intended use.
 */
#include "host/image_helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <new>

namespace {

constexpr int kInvalidParameter = 2;

// Also compares the length of Pixels with the sides, because the copies below take their byte
// count or row offsets from an image's own fields. Negative sides count as 0 so that the cast to
// size_t cannot turn them into huge numbers.
bool SizeMatches(const Image32& image, int width, int height) {
    return width == image.Width && height == image.Height &&
           image.Pixels.size() == size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
}

} // namespace

// The pixel vector can fail in two ways, with bad_alloc when memory runs out and length_error when
// the count exceeds what a vector can hold; both become an empty pointer.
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
    // The buffer carries no length of its own, so the caller must supply width * height * 4
    // readable bytes.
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
    // Both edges are inclusive, hence the + 1, and the sums are 64-bit because right - left can
    // exceed an int. The default rectangle (0 to -1) gives 0 and so no image.
    const int64_t w = int64_t(rect.right) - rect.left + 1, h = int64_t(rect.bottom) - rect.top + 1;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return nullptr;
    std::unique_ptr<Image32> out = NewImage(int(w), int(h));
    if (!out) return nullptr;
    // An image whose pixel count disagrees with its sides is not read at all; the result stays
    // fully transparent.
    if (!SizeMatches(image, image.Width, image.Height)) return out;
    // The overlap of the rectangle with the image, in image coordinates.
    const int64_t x0 = std::max<int64_t>(rect.left, 0), y0 = std::max<int64_t>(rect.top, 0);
    // x1 and y1 are exclusive. For left = -2, right = 3 and an image 10 wide, the result is 6
    // wide, x0 is 0 and x1 is 4, so 4 pixels per row land at column 2.
    const int64_t x1 = std::min<int64_t>(int64_t(rect.right) + 1, image.Width);
    const int64_t y1 = std::min<int64_t>(int64_t(rect.bottom) + 1, image.Height);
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
    // Tries the full box width first and falls back to the full height when that is too tall. In a
    // 200 x 200 box, 400 x 100 gives 200 x 50, while 100 x 400 would give a height of 800 and so
    // becomes 50 x 200.
    int64_t nw = w, nh = w * H / W;
    if (h < nh) {
        nh = h;
        nw = h * W / H;
    }
    // 1000 x 1 in a 100 x 100 box truncates to a height of 0 and is raised to 1. A box side of 0
    // is not raised, so the result never exceeds the box.
    if (nw < 1 && w >= 1) nw = 1;
    if (nh < 1 && h >= 1) nh = 1;
    fitWidth = int(nw);
    fitHeight = int(nh);
}

// ---- Image files ----

namespace {

// Reads integers of either byte order at absolute offsets. A failed read returns false and leaves
// the output variable as it was, which GifSize relies on.
class HeaderReader {
public:
    explicit HeaderReader(const ReadBytesAt& read) : read_(read) {}
    // n bytes at offset, or false when the file ends before them.
    bool At(uint64_t offset, uint8_t* dst, size_t n) const { return read_(offset, dst, n) == n; }
    bool U8(uint64_t offset, uint32_t& v) const {
        uint8_t b[1];
        if (!At(offset, b, 1)) return false;
        v = b[0];
        return true;
    }
    bool U16(uint64_t offset, bool big, uint32_t& v) const {
        uint8_t b[2];
        if (!At(offset, b, 2)) return false;
        v = big ? (uint32_t(b[0]) << 8 | b[1]) : (uint32_t(b[1]) << 8 | b[0]);
        return true;
    }
    bool U32(uint64_t offset, bool big, uint32_t& v) const {
        uint8_t b[4];
        if (!At(offset, b, 4)) return false;
        v = big ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
        return true;
    }

private:
    // Held by reference, so the callable must outlive the reader.
    const ReadBytesAt& read_;
};

// Real headers take a few dozen steps; a file made to take millions is no image.
constexpr int kMaxHeaderSteps = 1 << 16;

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

ImageFileSize Raster(int64_t w, int64_t h) {
    ImageFileSize s;
    if (w <= 0 || h <= 0) return s;
    s.Kind = ImageFileKind::Raster;
    s.Width = w;
    s.Height = h;
    return s;
}

bool HasPngSignature(const HeaderReader& r, uint64_t at) {
    uint8_t b[8];
    return r.At(at, b, 8) && std::memcmp(b, kPngSignature, 8) == 0;
}

// `at` is the start of the signature, which is not 0 for a PNG inside an icon file. IHDR has to be
// the first chunk; its big-endian width and height follow the tag.
ImageFileSize PngSize(const HeaderReader& r, uint64_t at) {
    uint8_t tag[4];
    uint32_t w = 0, h = 0;
    if (!r.At(at + 12, tag, 4) || std::memcmp(tag, "IHDR", 4) != 0 || !r.U32(at + 16, true, w) ||
        !r.U32(at + 20, true, h))
        return {};
    return Raster(w, h);
}

// A DIB header at `at`: the core form's 16-bit sides or the later forms' signed 32-bit ones (a
// negative height is a top-down picture).
bool DibSize(const HeaderReader& r, uint64_t at, int64_t& w, int64_t& h) {
    uint32_t size = 0, a = 0, b = 0;
    if (!r.U32(at, false, size)) return false;
    if (size == 12) {
        if (!r.U16(at + 4, false, a) || !r.U16(at + 6, false, b)) return false;
        w = a;
        h = b;
        return true;
    }
    if (size < 16 || !r.U32(at + 4, false, a) || !r.U32(at + 8, false, b)) return false;
    // Widened to 64 bits before abs, since the magnitude of the lowest 32-bit value does not fit
    // in an int32_t.
    w = std::abs(int64_t{static_cast<int32_t>(a)});
    h = std::abs(int64_t{static_cast<int32_t>(b)});
    return true;
}

ImageFileSize BmpSize(const HeaderReader& r) {
    int64_t w = 0, h = 0;
    // The DIB header follows the 14-byte file header.
    return DibSize(r, 14, w, h) ? Raster(w, h) : ImageFileSize{};
}

// The logical screen, widened to the first frame where that reaches beyond it.
ImageFileSize GifSize(const HeaderReader& r) {
    uint32_t w = 0, h = 0, flags = 0;
    if (!r.U16(6, false, w) || !r.U16(8, false, h) || !r.U8(10, flags)) return {};
    int64_t width = w, height = h;
    // Skips the global colour table when the top flag bit is set: 3 bytes for each of 2^(n+1)
    // colours. Flags of 0xF7 give 3 << 8 = 768 bytes, so blocks start at 781.
    uint64_t at = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
    for (int blocks = 0; blocks < kMaxHeaderSteps; ++blocks) {
        uint32_t block = 0;
        if (!r.U8(at, block)) break;
        if (block == 0x21) {  // extension: label, then sub-blocks up to an empty one
            at += 2;
            uint32_t len = 0;
            for (int blocks = 0; blocks < kMaxHeaderSteps && r.U8(at, len) && len != 0; ++blocks) at += 1 + len;
            // A non-zero len means that the data ended or the step limit was reached inside the
            // extension; the logical screen size then stands.
            if (len != 0) break;
            at += 1;
        } else if (block == 0x2C) {  // the first frame
            uint32_t left = 0, top = 0, fw = 0, fh = 0;
            if (r.U16(at + 1, false, left) && r.U16(at + 3, false, top) && r.U16(at + 5, false, fw) &&
                r.U16(at + 7, false, fh)) {
                width = std::max<int64_t>(width, int64_t{left} + fw);
                height = std::max<int64_t>(height, int64_t{top} + fh);
            }
            break;
        } else {
            break;
        }
    }
    return Raster(width, height);
}

// The first frame header (SOF0 to SOF15 but for the table markers C4, C8 and CC) before the
// first scan, stray bytes between segments passed over. A height of 0 (given later in the scan)
// is no size.
ImageFileSize JpegSize(const HeaderReader& r) {
    uint64_t at = 2;
    for (int segments = 0; segments < kMaxHeaderSteps; ++segments) {
        uint32_t b = 0;
        if (!r.U8(at, b)) return {};
        if (b != 0xFF) {  // stray bytes before a marker, which decoders skip
            ++at;
            continue;
        }
        uint32_t marker = 0xFF;
        // A marker may be preceded by several 0xFF fill bytes; the first other byte is its code.
        while (marker == 0xFF) {
            ++at;
            if (!r.U8(at, marker)) return {};
        }
        ++at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return {};
        uint32_t len = 0;
        // The length counts its own two bytes, so a smaller value is invalid.
        if (!r.U16(at, true, len) || len < 2) return {};
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            uint32_t h = 0, w = 0;
            // `at` is on the length field; two length bytes and one precision byte come before the
            // height, which is stored ahead of the width.
            if (!r.U16(at + 3, true, h) || !r.U16(at + 5, true, w)) return {};
            return Raster(w, h);
        }
        at += len;
    }
    return {};
}

// The first picture's ImageWidth (256) and ImageLength (257), short or long.
ImageFileSize TiffSize(const HeaderReader& r, bool big) {
    uint32_t ifd = 0, count = 0;
    if (!r.U32(4, big, ifd) || !r.U16(ifd, big, count)) return {};
    // -1 means not found yet. If either tag is absent it remains, and Raster turns it into
    // Unknown.
    int64_t w = -1, h = -1;
    for (uint32_t i = 0; i < count && (w < 0 || h < 0); ++i) {
        const uint64_t entry = uint64_t{ifd} + 2 + 12 * uint64_t{i};
        uint32_t tag = 0, type = 0, v = 0;
        if (!r.U16(entry, big, tag) || !r.U16(entry + 2, big, type)) return {};
        if (tag != 256 && tag != 257) continue;
        // A short sits in the first two bytes of the 4-byte value field. Big-endian 00 64 00 00 is
        // 100 as a short but would be 6553600 if read as a long.
        if (type == 3) {
            if (!r.U16(entry + 8, big, v)) return {};
        } else if (type == 4) {
            if (!r.U32(entry + 8, big, v)) return {};
        } else {
            return {};
        }
        (tag == 256 ? w : h) = v;
    }
    return Raster(w, h);
}

// An icon or cursor file: the largest of its pictures, each a PNG or a DIB whose height counts
// the mask too.
ImageFileSize IconSize(const HeaderReader& r) {
    uint32_t count = 0;
    if (!r.U16(4, false, count) || count == 0) return {};
    int64_t width = 0, height = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = 6 + 16 * uint64_t{i};
        uint32_t offset = 0;
        if (!r.U32(entry + 12, false, offset)) return {};
        int64_t w = 0, h = 0;
        if (HasPngSignature(r, offset)) {
            const ImageFileSize png = PngSize(r, offset);
            if (png.Kind != ImageFileKind::Raster) return {};
            w = png.Width;
            h = png.Height;
        } else if (DibSize(r, offset, w, h)) {
            // Colour rows and mask rows are counted together, so a 32-pixel icon states 64.
            h = (h + 1) / 2;
        } else {
            return {};
        }
        // The sides are maximised separately: 48 x 16 and 16 x 48 give 48 x 48, which covers both
        // pictures. One unreadable entry makes the whole file Unknown.
        width = std::max(width, w);
        height = std::max(height, h);
    }
    return Raster(width, height);
}

}  // namespace

ImageFileSize ReadImageFileSize(const ReadBytesAt& read) {
    if (!read) return {};
    const HeaderReader r(read);
    uint8_t head[44] = {};
    const size_t n = read(0, head, sizeof head);
    // The length is passed explicitly because some signatures contain zero bytes, where a string
    // comparison would stop.
    auto starts = [&](const char* sig, size_t len) { return n >= len && std::memcmp(head, sig, len) == 0; };
    if (n >= 8 && std::memcmp(head, kPngSignature, 8) == 0) return PngSize(r, 0);
    if (starts("\xFF\xD8\xFF", 3)) return JpegSize(r);
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return GifSize(r);
    if (starts("BM", 2)) return BmpSize(r);
    if (starts("II*\0", 4)) return TiffSize(r, false);
    if (starts("MM\0*", 4)) return TiffSize(r, true);
    if (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) return IconSize(r);
    ImageFileSize meta;
    meta.Kind = ImageFileKind::Metafile;
    // The first record type alone is too weak a sign of an EMF, so the signature at byte 40 must
    // match too, which takes all 44 bytes.
    if (n >= 44 && head[0] == 1 && head[1] == 0 && head[2] == 0 && head[3] == 0 && std::memcmp(head + 40, " EMF", 4) == 0)
        return meta;
    if (starts("\xD7\xCD\xC6\x9A", 4)) return meta;  // placeable metafile
    // A WMF without the placeable header: type 1 or 2, then a header size of 9 words.
    if (n >= 4 && (head[0] == 1 || head[0] == 2) && head[1] == 0 && head[2] == 9 && head[3] == 0) return meta;
    return {};
}

const ImageBound& BoundOf(ImageUse use) { return use == ImageUse::Texture ? kTextureImageBound : kSkinImageBound; }

bool WithinImageBound(int64_t width, int64_t height, const ImageBound& bound) {
    // The sides are tested before the product, which keeps the multiplication small for the bounds
    // defined here. Both limits matter: a texture of 16000 x 1000 just passes, while 16384 x 1000
    // has valid sides but too many pixels. The zero sides of an Unknown or Metafile result give
    // false.
    return width > 0 && height > 0 && width <= bound.MaxSide && height <= bound.MaxSide &&
           width * height <= bound.MaxPixels;
}
