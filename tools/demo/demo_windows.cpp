#include "tools/demo/demo_windows.h"

#include <cstring>

#include "framework/win/gdi.h"

std::wstring ClassOf(HWND h) {
    wchar_t name[64] = {};
    GetClassNameW(h, name, 64);
    return name;
}

HWND FindStrip() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            wchar_t title[16] = {};
            GetWindowTextW(h, title, 16);
            if (ClassOf(h) == L"#32770" && std::wstring(title) == L"riro" && IsWindowVisible(h)) {
                *reinterpret_cast<HWND*>(lp) = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

Image32 CaptureScreen(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    Image32 image(w, h);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    const BITMAPINFO bi = TopDownDib(w, h, 32);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) {
        HGDIOBJ old = SelectObject(dc, bmp);
        BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        SelectObject(dc, old);
        std::memcpy(image.Pixels.data(), bits, image.Pixels.size() * 4);
        for (uint32_t& p : image.Pixels) p |= 0xFF000000u;
    }
    if (bmp) DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return image;
}

