// Scoped GDI objects: painting, off-screen drawing and owned handles.
#pragma once
#include <windows.h>

#include <memory>
#include <type_traits>

#include "framework/image32.h"

// BeginPaint for the lifetime of the object.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
    ~PaintDC() { EndPaint(hwnd_, &ps_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC dc() const { return dc_; }
    const PAINTSTRUCT& ps() const { return ps_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// The header of an uncompressed top-down DIB of width x height at `bits` bits a pixel.
inline BITMAPINFO TopDownDib(int width, int height, WORD bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = bits;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// An Image32 copied one to one onto a device context, its top-left corner at (x, y).
inline void BlitImage(HDC dc, const Image32& image, int x, int y) {
    if (image.Empty()) return;
    const BITMAPINFO bi = TopDownDib(image.Width, image.Height, 32);
    SetDIBitsToDevice(dc, x, y, image.Width, image.Height, 0, 0, 0, image.Height, image.Pixels.data(), &bi,
                      DIB_RGB_COLORS);
}

// A memory DC with a compatible bitmap of width x height selected; drawing there and copying the
// whole at once keeps windows from flickering.
class MemoryDC {
public:
    MemoryDC(HDC compatible, int width, int height)
        : width_(width), height_(height), dc_(CreateCompatibleDC(compatible)),
          bitmap_(CreateCompatibleBitmap(compatible, width > 0 ? width : 1, height > 0 ? height : 1)),
          old_(dc_ && bitmap_ ? SelectObject(dc_, bitmap_) : nullptr) {}
    ~MemoryDC() {
        if (dc_ && old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    bool ok() const { return dc_ && bitmap_ && old_; }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    void CopyTo(HDC target, int x = 0, int y = 0) const {
        if (ok()) BitBlt(target, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// An owned GDI object (font, brush, pen, bitmap, region), deleted with the holder.
struct GdiObjectDeleter {
    void operator()(void* object) const {
        if (object) DeleteObject(static_cast<HGDIOBJ>(object));
    }
};
template <class Handle>
using GdiPtr = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

// A menu resource, destroyed with the holder. Its submenus belong to it.
class OwnedMenu {
public:
    OwnedMenu(HINSTANCE instance, UINT id) : menu_(LoadMenuW(instance, MAKEINTRESOURCEW(id))) {}
    ~OwnedMenu() {
        if (menu_) DestroyMenu(menu_);
    }
    OwnedMenu(const OwnedMenu&) = delete;
    OwnedMenu& operator=(const OwnedMenu&) = delete;
    HMENU get() const { return menu_; }
    HMENU SubMenu(int index) const { return menu_ ? GetSubMenu(menu_, index) : nullptr; }
    // Greys (or enables) a command wherever it sits in the menu.
    void Enable(UINT command, bool enable) const {
        if (menu_) EnableMenuItem(menu_, command, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    }
    // Tracks submenu index at a screen point; its command is posted to owner as WM_COMMAND.
    BOOL Track(int index, POINT screen, HWND owner) const {
        HMENU sub = SubMenu(index);
        return sub ? TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr) : FALSE;
    }

private:
    HMENU menu_;
};
