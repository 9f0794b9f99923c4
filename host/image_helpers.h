// Image helpers on Image32: pixel buffers in and out, crop, clone, fit, resize and file
// loading. Crop, clone, the buffer copies and the fit computation are pure code (host_core);
// resizing, loading and saving go through GDI+ (host_win) and do nothing until GDI+ runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/image32.h"
#include "framework/wstring.h"

// ---- Pure (host_core) ----

// Inclusive on every side.
struct CropRect {
    int left = 0, top = 0, right = -1, bottom = -1;
};

// A plain pixel buffer is width x height x 4 bytes B, G, R, A, rows top-down, no gaps.
// Copies such a buffer into image; nothing happens when image is missing or its size is not
// width x height.
void PixelsToBitmap(const uint8_t* pixels, Image32* image, int width, int height);

// Copies image into buffer and returns 0. Without an image the buffer is filled with opaque
// black and 2 (invalid parameter) returned; when the size does not match the image, the buffer
// is left alone and 2 returned.
int BitmapToPixels(const Image32* image, uint8_t* buffer, int width, int height);

// A new image of the rectangle's size holding that part of image; the parts of the rectangle
// outside image are transparent black. None for an empty rectangle or when memory runs out.
std::unique_ptr<Image32> CropBitmap(const Image32& image, const CropRect& rect);

// A transparent image of that size; none for a size of 0 or less or when memory runs out.
std::unique_ptr<Image32> NewImage(int width, int height);

// A copy of image; none when memory runs out.
std::unique_ptr<Image32> CloneBitmap(const Image32& image);

// Size of an image of width x height scaled into boxWidth x boxHeight keeping its aspect ratio
// (integer arithmetic, truncated). With noEnlarge an image that fits the box keeps its size.
// A result side that would truncate to 0 is 1.
void FitSize(int width, int height, int boxWidth, int boxHeight, int noEnlarge,
             int& fitWidth, int& fitHeight);

// ---- Image files: sizes before decoding (host_core) ----

// What the header of an image file says. A raster file's decoder makes width x height pixels at
// once, so its size is known before it is decoded; a metafile is drawn at the size the platform
// gives once it is opened, which allocates no pixels. Anything else (a damaged or unknown header)
// is not an image the loader reads.
enum class ImageFileKind { Unknown, Raster, Metafile };
struct ImageFileSize {
    ImageFileKind Kind = ImageFileKind::Unknown;
    int64_t Width = 0, Height = 0;  // of a raster file: the largest of its frames or icons
};
// Reads up to n bytes at offset into dst and returns how many it read.
using ReadBytesAt = std::function<size_t(uint64_t offset, void* dst, size_t n)>;
// The size from the headers of a BMP, GIF, JPEG, PNG, TIFF or icon file; the kind of an EMF or
// WMF file.
ImageFileSize ReadImageFileSize(const ReadBytesAt& read);

// What an image is loaded for, and so how large it may be. A texture (fill, rock and metal
// files, also where a list shows them) is reduced to at most kMaxTextureSide x kMaxTextureSide
// (2000) by the texture stage or tiled over a logo; a skin holds a few control-sized frames, and
// a preset thumbnail is drawn into a list row, so both are pictures of about a control's size.
enum class ImageUse { Skin, Texture };
struct ImageBound {
    int64_t MaxSide;
    int64_t MaxPixels;
};
constexpr ImageBound kSkinImageBound{4096, int64_t{1} << 20};               // 4 MB decoded
constexpr ImageBound kTextureImageBound{16384, int64_t{4} * 2000 * 2000};   // 64 MB decoded
const ImageBound& BoundOf(ImageUse use);
// Whether an image of width x height may be decoded for that use.
bool WithinImageBound(int64_t width, int64_t height, const ImageBound& bound);

// ---- GDI+ (host_win) ----

// Starts GDI+ on first use and shuts it down when the library unloads. The one instance is a
// static object of host_win.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    // Starts GDI+ when it is not running; true when it runs.
    bool Start();
    void Stop();
    uintptr_t Token() const { return token_; }

    static GdiplusSession& Instance();

private:
    uintptr_t token_ = 0;
};

// True when GDI+ runs (started on demand).
bool GdiplusReady();

// image stretched to width x height with high-quality interpolation; none without GDI+, for a
// size of 0 or less or when the drawing fails.
std::unique_ptr<Image32> ResizeBitmap(const Image32& image, int width, int height);

// image scaled into width x height keeping its aspect ratio (FitSize), drawn like ResizeBitmap.
std::unique_ptr<Image32> FitBitmap(const Image32& image, int width, int height, int noEnlarge);

// Loads an image file into slot as 32-bit pixels (the platform's codecs decide the formats).
// When alpha is given, it is stretched to the image's size and its alpha replaces the image's.
// A slot that already holds an image is left as it is. Returns whether slot holds an image.
// Every image file of the library is read here: the file's size is read from its header first,
// and a file beyond the bound of its use (ReadImageFileSize, BoundOf) does not load, so that a
// small file of huge dimensions is never decoded.
bool LoadImageWithAlpha(const WString& path, std::unique_ptr<Image32>& slot,
                        const Image32* alpha = nullptr, ImageUse use = ImageUse::Skin);

// Writes image as a PNG file; false when GDI+ or the encoder fails.
bool SavePng(const Image32& image, const WString& path);
