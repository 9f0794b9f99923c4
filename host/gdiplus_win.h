// GDI+ over the project's pictures: a GDI+ bitmap made over an Image32's memory for the length of
// one drawing, drawing surfaces on pictures and device contexts, and the drawing calls the
// controls share. GDI+ must be running (GdiplusReady, host/image_helpers.h).
#pragma once
#include <windows.h>
#include <objidl.h>  // PROPID and IStream, left out by WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

#include <cstdint>

#include "framework/image32.h"

// A GDI+ bitmap over an Image32's pixels (32-bit ARGB, stride = width * 4); deleted with the
// wrapper. The image must outlive it and keep its size.
class WrappedBitmap {
public:
    explicit WrappedBitmap(const Image32& img);
    ~WrappedBitmap();
    WrappedBitmap(const WrappedBitmap&) = delete;
    WrappedBitmap& operator=(const WrappedBitmap&) = delete;
    Gdiplus::GpBitmap* get() const { return bmp_; }
    Gdiplus::GpImage* image() const { return bmp_; }

private:
    Gdiplus::GpBitmap* bmp_ = nullptr;
};

// A drawing surface on a GDI+ image or on a device context.
class GraphicsOn {
public:
    explicit GraphicsOn(Gdiplus::GpImage* target);
    explicit GraphicsOn(HDC dc);
    ~GraphicsOn();
    GraphicsOn(const GraphicsOn&) = delete;
    GraphicsOn& operator=(const GraphicsOn&) = delete;
    Gdiplus::GpGraphics* get() const { return g_; }

private:
    Gdiplus::GpGraphics* g_ = nullptr;
};

// The opaque GDI+ colour (0xAARRGGBB) of a COLORREF (red in the low byte).
inline uint32_t OpaqueArgb(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// The whole picture drawn into (x, y, w, h), pixel units, with the surface's own settings.
bool DrawImageRect(Gdiplus::GpGraphics* g, const Image32& image, float x, float y, float w, float h);
// The picture at its own size, one pixel to one pixel.
bool DrawImageAt(Gdiplus::GpGraphics* g, const Image32& image, int x, int y);
// The source rectangle of the picture drawn into the destination rectangle.
bool DrawImagePart(Gdiplus::GpGraphics* g, const Image32& image, float dx, float dy, float dw, float dh,
                   float sx, float sy, float sw, float sh);
void FillRectArgb(Gdiplus::GpGraphics* g, uint32_t argb, float x, float y, float w, float h);
// A 1-pixel (or `width`) outline of the rectangle, as GDI+ draws rectangles: right and bottom at x + w, y + h.
void DrawRectArgb(Gdiplus::GpGraphics* g, uint32_t argb, float x, float y, float w, float h, float width = 1);
void DrawLineArgb(Gdiplus::GpGraphics* g, uint32_t argb, float x1, float y1, float x2, float y2, float width = 1);
