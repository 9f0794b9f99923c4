// GDI+ half of the image helpers: start-up, high-quality resizing, file loading and saving.
// GDI+ bitmaps are only made over Image32 memory for the duration of one call.
#include "host/image_helpers.h"

#include "host/gdiplus_win.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

bool Usable(const Image32& img) {
    return img.Width > 0 && img.Height > 0 &&
           img.Pixels.size() == size_t(img.Width) * size_t(img.Height);
}

// src stretched onto a new transparent image of width x height. The edge pixels are mirrored
// for the filter so the borders do not fade, and pixel areas (not centres) are mapped.
std::unique_ptr<Image32> DrawStretched(const Image32& src, int width, int height) {
    if (!GdiplusReady() || !Usable(src) || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<Image32> out = NewImage(width, height);
    if (!out) return nullptr;
    Status st = GenericError;
    {
        WrappedBitmap from(src), to(*out);
        if (!from.get() || !to.get()) return nullptr;
        GraphicsOn g(to.image());
        if (!g.get()) return nullptr;
        GdipSetInterpolationMode(g.get(), InterpolationModeHighQuality);
        GdipSetPixelOffsetMode(g.get(), PixelOffsetModeHighQuality);
        GpImageAttributes* attrs = nullptr;
        if (GdipCreateImageAttributes(&attrs) == Ok)
            GdipSetImageAttributesWrapMode(attrs, WrapModeTileFlipXY, 0, FALSE);
        st = GdipDrawImageRectRectI(g.get(), from.image(), 0, 0, width, height, 0, 0, src.Width,
                                    src.Height, UnitPixel, attrs, nullptr, nullptr);
        if (attrs) GdipDisposeImageAttributes(attrs);
    }
    return st == Ok ? std::move(out) : nullptr;
}

// The header of an image file, read through a handle that others may share.
ImageFileSize HeaderOfFile(const WString& path) {
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    const ImageFileSize size = ReadImageFileSize([file](uint64_t offset, void* dst, size_t n) -> size_t {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        DWORD got = 0;
        if (n > MAXDWORD || offset > uint64_t(INT64_MAX) || !SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
            !ReadFile(file, dst, static_cast<DWORD>(n), &got, nullptr))
            return 0;
        return got;
    });
    CloseHandle(file);
    return size;
}

// Reads a loaded image within the bound as 32-bit ARGB pixels: converted by the decoder when it
// is a bitmap, otherwise drawn at its own size.
std::unique_ptr<Image32> ReadPixels(GpImage* img, const ImageBound& bound) {
    UINT w = 0, h = 0;
    if (GdipGetImageWidth(img, &w) != Ok || GdipGetImageHeight(img, &h) != Ok) return nullptr;
    if (!WithinImageBound(w, h, bound)) return nullptr;
    std::unique_ptr<Image32> out = NewImage(int(w), int(h));
    if (!out) return nullptr;

    ImageType type = ImageTypeUnknown;
    if (GdipGetImageType(img, &type) == Ok && type == ImageTypeBitmap) {
        GpBitmap* bmp = static_cast<GpBitmap*>(img);
        GpRect rect(0, 0, INT(w), INT(h));
        BitmapData data{};
        data.Width = w;
        data.Height = h;
        data.Stride = INT(w) * 4;
        data.PixelFormat = PixelFormat32bppARGB;
        data.Scan0 = out->Pixels.data();
        if (GdipBitmapLockBits(bmp, &rect, ImageLockModeRead | ImageLockModeUserInputBuf,
                               PixelFormat32bppARGB, &data) == Ok) {
            GdipBitmapUnlockBits(bmp, &data);
            return out;
        }
    }
    Status st = GenericError;
    {
        WrappedBitmap to(*out);
        GraphicsOn g(to.image());
        if (g.get())
            st = GdipDrawImageRectI(g.get(), img, 0, 0, INT(w), INT(h));
    }
    return st == Ok ? std::move(out) : nullptr;
}

bool FindEncoder(const wchar_t* mime, CLSID& clsid) {
    UINT count = 0, bytes = 0;
    if (GdipGetImageEncodersSize(&count, &bytes) != Ok || count == 0 || bytes == 0) return false;
    std::vector<uint8_t> buf(bytes);
    ImageCodecInfo* codecs = reinterpret_cast<ImageCodecInfo*>(buf.data());
    if (GdipGetImageEncoders(count, bytes, codecs) != Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mime) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

const WCHAR* Wide(const WString& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

// The session object exists from the library's load; GDI+ itself starts at the first helper
// call, which keeps its start-up out of the loader's lock.
[[maybe_unused]] GdiplusSession& g_sessionAtLoad = GdiplusSession::Instance();

} // namespace

GdiplusSession::GdiplusSession() : token_(0) {}

GdiplusSession::~GdiplusSession() { Stop(); }

bool GdiplusSession::Start() {
    if (token_ == 0) {
        GdiplusStartupInput input;  // version 1, no debug callback, background thread on
        input.GdiplusVersion = 1;
        input.DebugEventCallback = nullptr;
        input.SuppressBackgroundThread = FALSE;
        input.SuppressExternalCodecs = FALSE;
        ULONG_PTR token = 0;
        if (GdiplusStartup(&token, &input, nullptr) == Ok) token_ = uintptr_t(token);
    }
    return token_ != 0;
}

void GdiplusSession::Stop() {
    if (token_ != 0) {
        GdiplusShutdown(ULONG_PTR(token_));
        token_ = 0;
    }
}

GdiplusSession& GdiplusSession::Instance() {
    static GdiplusSession session;
    return session;
}

bool GdiplusReady() { return GdiplusSession::Instance().Start(); }

std::unique_ptr<Image32> ResizeBitmap(const Image32& image, int width, int height) {
    return DrawStretched(image, width, height);
}

std::unique_ptr<Image32> FitBitmap(const Image32& image, int width, int height, int noEnlarge) {
    int nw = 0, nh = 0;
    FitSize(image.Width, image.Height, width, height, noEnlarge, nw, nh);
    return DrawStretched(image, nw, nh);
}

bool LoadImageWithAlpha(const WString& path, std::unique_ptr<Image32>& slot,
                        const Image32* alpha, ImageUse use) {
    if (slot) return true;
    if (!GdiplusReady() || path.IsEmpty()) return false;
    // The platform decodes a raster file whole as it opens it: its size is read from its header
    // first.
    const ImageBound& bound = BoundOf(use);
    const ImageFileSize header = HeaderOfFile(path);
    if (header.Kind == ImageFileKind::Unknown ||
        (header.Kind == ImageFileKind::Raster && !WithinImageBound(header.Width, header.Height, bound)))
        return false;
    GpImage* loaded = nullptr;
    if (GdipLoadImageFromFile(Wide(path), &loaded) != Ok || !loaded) return false;
    std::unique_ptr<Image32> img = ReadPixels(loaded, bound);
    GdipDisposeImage(loaded);
    if (img && alpha) {
        std::unique_ptr<Image32> mask = DrawStretched(*alpha, img->Width, img->Height);
        if (!mask) {
            img.reset();
        } else {
            for (size_t i = 0; i < img->Pixels.size(); ++i)
                img->Pixels[i] = (img->Pixels[i] & 0x00FFFFFFu) | (mask->Pixels[i] & 0xFF000000u);
        }
    }
    slot = std::move(img);
    return slot != nullptr;
}

bool SavePng(const Image32& image, const WString& path) {
    if (!GdiplusReady() || !Usable(image) || path.IsEmpty()) return false;
    CLSID png;
    if (!FindEncoder(L"image/png", png)) return false;
    WrappedBitmap bmp(image);
    if (!bmp.get()) return false;
    return GdipSaveImageToFile(bmp.image(), Wide(path), &png, nullptr) == Ok;
}
