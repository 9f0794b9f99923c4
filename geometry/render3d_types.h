// Small value types of the 3D text renderer: points in space, colours, the light, the texture.
#pragma once
#include <cstdint>

struct Vec3 {
    float X = 0, Y = 0, Z = 0;
    Vec3() = default;
    Vec3(float x, float y, float z) : X(x), Y(y), Z(z) {}
    Vec3 operator+(const Vec3& o) const { return Vec3(X + o.X, Y + o.Y, Z + o.Z); }
    Vec3 operator-(const Vec3& o) const { return Vec3(X - o.X, Y - o.Y, Z - o.Z); }
    Vec3 operator*(float s) const { return Vec3(X * s, Y * s, Z * s); }
    float Dot(const Vec3& o) const { return X * o.X + Y * o.Y + Z * o.Z; }
    Vec3 Cross(const Vec3& o) const {
        return Vec3(Y * o.Z - Z * o.Y, Z * o.X - X * o.Z, X * o.Y - Y * o.X);
    }
};

// A colour as red, green, blue, alpha in 0..1.
struct Vec4 {
    float X = 0, Y = 0, Z = 0, W = 1;
    Vec4() = default;
    Vec4(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
};

// A colour with 16 bits per channel, 65535 = full.
struct Rgb48 {
    uint16_t R = 0, G = 0, B = 0;
    Rgb48() = default;
    Rgb48(uint16_t r, uint16_t g, uint16_t b) : R(r), G(g), B(b) {}
    uint16_t Red() const { return R; }
    uint16_t Green() const { return G; }
    uint16_t Blue() const { return B; }
};

// One 32-bit pixel, bytes in memory order blue, green, red, alpha.
struct BgraPixel {
    uint8_t Bytes[4] = {0, 0, 0, 0};
    void Set(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        Bytes[3] = a;
        Bytes[2] = r;
        Bytes[1] = g;
        Bytes[0] = b;
    }
    void SetBlue(uint8_t b) { Bytes[0] = b; }
    void SetAlpha(uint8_t a) { Bytes[3] = a; }
    uint8_t Blue() const { return Bytes[0]; }
    uint8_t Green() const { return Bytes[1]; }
    uint8_t Red() const { return Bytes[2]; }
    uint8_t Alpha() const { return Bytes[3]; }
};
static_assert(sizeof(BgraPixel) == 4, "one pixel is 4 bytes");

// The character texture; never owns its pixels (4 bytes per texel, blue, green, red, alpha).
struct TextureInfo {
    int Width = 0;
    int Height = 0;
    int FlatColor = 0;
    const uint8_t* Pixels = nullptr;
};

struct LightSource {
    Vec3 Position{-100, 100, 100};
    Vec3 Target{0, 0, 0};
    Vec3 Direction{-1, 1, 1};  // unit vector from the origin toward the light once set up
    float Color[3] = {1, 1, 1};      // red, green, blue
    float Ambient[3] = {0.3f, 0.3f, 0.3f};
};

// An inclusive integer box; empty while Left > Right.
struct CharBox {
    int Left = 100000, Top = 100000, Right = -100000, Bottom = -100000;
    bool IsEmpty() const { return Left > Right || Top > Bottom; }
};
