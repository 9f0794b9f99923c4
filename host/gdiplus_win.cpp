/*
 * Draws pictures, rectangles and lines through the flat GDI+ API, with two wrappers that free the
 * GDI+ object they hold. DrawImageRect and DrawImageAt both end in DrawImagePart, which lays a
 * bitmap over the picture's own memory for that one call, so no pixels are copied beforehand. A
 * failed creation leaves a null handle: the picture calls report it as false, while the fill,
 * outline and line calls draw nothing.
 */
#include "host/gdiplus_win.h"

#include <climits>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

WrappedBitmap::WrappedBitmap(const Image32& img) {
    // GDI+ reads Width * Height pixels straight from this memory, so the buffer must hold exactly
    // that many. The width limit keeps the stride, Width * 4, within an int: 536870911 is the
    // widest accepted.
    if (img.Empty() || img.Pixels.size() != size_t(img.Width) * size_t(img.Height) || img.Width > INT_MAX / 4)
        return;
    // The cast only satisfies the API. A surface opened on this bitmap would write into the
    // caller's const image.
    BYTE* bits = reinterpret_cast<BYTE*>(const_cast<uint32_t*>(img.Pixels.data()));
    if (GdipCreateBitmapFromScan0(img.Width, img.Height, img.Width * 4, PixelFormat32bppARGB, bits, &bmp_) != Ok)
        bmp_ = nullptr;
}

WrappedBitmap::~WrappedBitmap() {
    if (bmp_) GdipDisposeImage(bmp_);
}

GraphicsOn::GraphicsOn(GpImage* target) {
    if (!target || GdipGetImageGraphicsContext(target, &g_) != Ok) g_ = nullptr;
}

GraphicsOn::GraphicsOn(HDC dc) {
    if (!dc || GdipCreateFromHDC(dc, &g_) != Ok) g_ = nullptr;
}

GraphicsOn::~GraphicsOn() {
    if (g_) GdipDeleteGraphics(g_);
}

bool DrawImageRect(GpGraphics* g, const Image32& image, float x, float y, float w, float h) {
    return DrawImagePart(g, image, x, y, w, h, 0, 0, float(image.Width), float(image.Height));
}

bool DrawImageAt(GpGraphics* g, const Image32& image, int x, int y) {
    return DrawImagePart(g, image, float(x), float(y), float(image.Width), float(image.Height), 0, 0,
                         float(image.Width), float(image.Height));
}

bool DrawImagePart(GpGraphics* g, const Image32& image, float dx, float dy, float dw, float dh, float sx, float sy,
                   float sw, float sh) {
    if (!g) return false;
    WrappedBitmap bmp(image);
    if (!bmp.get()) return false;
    return GdipDrawImageRectRect(g, bmp.image(), dx, dy, dw, dh, sx, sy, sw, sh, UnitPixel, nullptr, nullptr,
                                 nullptr) == Ok;
}

void FillRectArgb(GpGraphics* g, uint32_t argb, float x, float y, float w, float h) {
    GpSolidFill* brush = nullptr;
    if (!g || GdipCreateSolidFill(argb, &brush) != Ok) return;
    GdipFillRectangle(g, brush, x, y, w, h);
    GdipDeleteBrush(brush);
}

void DrawRectArgb(GpGraphics* g, uint32_t argb, float x, float y, float w, float h, float width) {
    GpPen* pen = nullptr;
    if (!g || GdipCreatePen1(argb, width, UnitPixel, &pen) != Ok) return;
    GdipDrawRectangle(g, pen, x, y, w, h);
    GdipDeletePen(pen);
}

void DrawLineArgb(GpGraphics* g, uint32_t argb, float x1, float y1, float x2, float y2, float width) {
    GpPen* pen = nullptr;
    if (!g || GdipCreatePen1(argb, width, UnitPixel, &pen) != Ok) return;
    GdipDrawLine(g, pen, x1, y1, x2, y2);
    GdipDeletePen(pen);
}
