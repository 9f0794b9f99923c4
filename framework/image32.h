// A 32-bit image in memory: pixels of bytes blue, green, red, alpha, rows top-down, no gaps.
// The shared layers, textures and results are these; GDI+ bitmaps are made over their memory
// only where GDI+ itself must draw or read a file.
#pragma once
#include <cstdint>
#include <algorithm>
#include <vector>

struct Image32 {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;  // 0xAARRGGBB values, i.e. B, G, R, A in memory

    Image32() = default;
    Image32(int w, int h, uint32_t fill = 0)
        : Width(w > 0 ? w : 0), Height(h > 0 ? h : 0),
          Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height), fill) {}

    bool Empty() const { return Width <= 0 || Height <= 0; }
    uint32_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * Width; }
    const uint32_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * Width; }
    uint32_t& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    void Clear(uint32_t v = 0) { std::fill(Pixels.begin(), Pixels.end(), v); }
};

inline uint32_t PackBGRA(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return b | (g << 8) | (r << 16) | (static_cast<uint32_t>(a) << 24);
}
inline uint8_t PixelB(uint32_t p) { return static_cast<uint8_t>(p); }
inline uint8_t PixelG(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
inline uint8_t PixelR(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
inline uint8_t PixelA(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
