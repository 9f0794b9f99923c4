// Writes the rock and metal textures of the data folder: tileable procedural stone and metal
// surfaces, the same bytes on every run and platform (hashing and plain float arithmetic only).
//
//   texgen <data folder>      writes <folder>/rock/*.jpg and <folder>/metal/*.jpg (the two
//                             folders must exist)
//
// The rock kind tiles its texture from the text's corner and reads hollows from the blue
// channel, so every texture wraps at its edges and its blue follows its height. The metal kinds
// take only a bump from their texture's blue; the colours are for the eye.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/texgen_jpeg.h"

#ifdef _WIN32
#include <cwchar>
#endif

namespace {

// ---- Noise, periodic in both directions ----

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
float Rand01(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f; }

int Wrap(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
}
float Floor(float v) {
    const int i = static_cast<int>(v);
    return static_cast<float>(v < static_cast<float>(i) ? i - 1 : i);
}
float Fract(float v) { return v - Floor(v); }
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float Smooth(float e0, float e1, float v) {
    const float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Gradient noise at (x, y) in cell units, repeating every px x py cells; about -0.7..0.7.
float Perlin(float x, float y, int px, int py, uint32_t seed) {
    static const float kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.70710678f, 0.70710678f},
                                      {-0.70710678f, 0.70710678f}, {0.70710678f, -0.70710678f},
                                      {-0.70710678f, -0.70710678f}};
    const float fx = Floor(x), fy = Floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    float corner[4];
    for (int k = 0; k < 4; ++k) {
        const int cx = k & 1, cy = k >> 1;
        const float* g = kDirs[Hash(Wrap(ix + cx, px), Wrap(iy + cy, py), seed) & 7];
        corner[k] = g[0] * (tx - static_cast<float>(cx)) + g[1] * (ty - static_cast<float>(cy));
    }
    const float u = Fade(tx), v = Fade(ty);
    return Mix(Mix(corner[0], corner[1], u), Mix(corner[2], corner[3], u), v);
}

// Sum of octaves over the unit square (u, v in 0..1) with cx x cy cells at the first octave,
// normalised to about -1..1.
float Fbm(float u, float v, int cx, int cy, int octaves, float gain, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Perlin(u * static_cast<float>(cx), v * static_cast<float>(cy), cx, cy, seed + 101u * o);
        norm += amp;
        amp *= gain;
        cx *= 2;
        cy *= 2;
    }
    return sum / norm * 1.4f;
}

// Sum of the absolute octaves: billowy, with creases where the noise crosses 0 (0..about 1).
float Turbulence(float u, float v, int cells, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const float n = Perlin(u * static_cast<float>(cells), v * static_cast<float>(cells), cells, cells, seed + 77u * o);
        sum += amp * (n < 0 ? -n : n);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm * 2.0f;
}

// Fine grain of about three pixels at a picture size of n (-1..1): finer noise would turn into
// speckles under the bump, which reads hollows from neighbouring pixels.
float Grain(float u, float v, int n, uint32_t seed) {
    const int cells = n / 3 > 0 ? n / 3 : 1;
    return 1.4f * Perlin(u * static_cast<float>(cells), v * static_cast<float>(cells), cells, cells, seed);
}

// Nearest and second-nearest feature point of a jittered n x n grid, in cell units.
struct Cell {
    float F1 = 9, F2 = 9;
    uint32_t Id = 0;
};
Cell Cells(float u, float v, int n, float jitter, uint32_t seed) {
    const float x = u * static_cast<float>(n), y = v * static_cast<float>(n);
    const int ix = static_cast<int>(Floor(x)), iy = static_cast<int>(Floor(y));
    Cell c;
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
            const int gx = ix + ox, gy = iy + oy;
            const int wx = Wrap(gx, n), wy = Wrap(gy, n);
            const float fx = static_cast<float>(gx) + 0.5f + jitter * (Rand01(wx, wy, seed) - 0.5f);
            const float fy = static_cast<float>(gy) + 0.5f + jitter * (Rand01(wx, wy, seed + 1u) - 0.5f);
            const float dx = fx - x, dy = fy - y;
            float d = dx * dx + dy * dy;
            // Square root by Newton steps keeps the result free of the platform's libm.
            float r = d > 1.0f ? d : 1.0f;
            for (int i = 0; i < 12; ++i) r = 0.5f * (r + d / r);
            d = d > 0 ? r : 0.0f;
            if (d < c.F1) {
                c.F2 = c.F1;
                c.F1 = d;
                c.Id = Hash(wx, wy, seed + 2u);
            } else if (d < c.F2) {
                c.F2 = d;
            }
        }
    return c;
}

// ---- Pictures ----

struct Rgb {
    float R, G, B;
};
Rgb MixRgb(const Rgb& a, const Rgb& b, float t) { return {Mix(a.R, b.R, t), Mix(a.G, b.G, t), Mix(a.B, b.B, t)}; }
Rgb Scale(const Rgb& a, float s) { return {a.R * s, a.G * s, a.B * s}; }
Rgb Add(const Rgb& a, float d) { return {a.R + d, a.G + d, a.B + d}; }

// Colour of t in 0..1 along evenly spaced stops.
Rgb Ramp(const std::vector<Rgb>& stops, float t) {
    t = Clamp01(t) * static_cast<float>(stops.size() - 1);
    const int i = static_cast<int>(t);
    if (i >= static_cast<int>(stops.size()) - 1) return stops.back();
    return MixRgb(stops[i], stops[i + 1], t - static_cast<float>(i));
}

struct Picture {
    int Size;
    std::vector<float> Height;  // 0..1 per pixel
    std::vector<Rgb> Color;     // 0..255 per channel
    explicit Picture(int n) : Size(n), Height(static_cast<size_t>(n) * n), Color(static_cast<size_t>(n) * n) {}
    float H(int x, int y) const { return Height[static_cast<size_t>(Wrap(y, Size)) * Size + Wrap(x, Size)]; }

    // Stretches the heights so that the lo and hi fractions of the pixels sit at 0 and 1.
    void Normalize(float lo, float hi) {
        std::vector<float> sorted = Height;
        std::sort(sorted.begin(), sorted.end());
        const float a = sorted[static_cast<size_t>(lo * static_cast<float>(sorted.size() - 1))];
        const float b = sorted[static_cast<size_t>(hi * static_cast<float>(sorted.size() - 1))];
        const float span = b > a ? b - a : 1.0f;
        for (float& h : Height) h = Clamp01((h - a) / span);
    }

    // Light from the upper left on the height field, wrapping at the edges.
    void Shade(float strength) {
        std::vector<Rgb> out(Color.size());
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const float gx = H(x + 1, y) - H(x - 1, y), gy = H(x, y + 1) - H(x, y - 1);
                const float lit = 1.0f + strength * (gx + gy) * static_cast<float>(Size) / 256.0f;
                const float s = lit < 0.35f ? 0.35f : (lit > 1.6f ? 1.6f : lit);
                out[static_cast<size_t>(y) * Size + x] = Scale(Color[static_cast<size_t>(y) * Size + x], s);
            }
        Color.swap(out);
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        out.reserve(Color.size() * 3);
        auto byte = [](float v) {
            const float c = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
            return static_cast<uint8_t>(c + 0.5f > 255.0f ? 255 : static_cast<int>(c + 0.5f));
        };
        for (const Rgb& c : Color) {
            out.push_back(byte(c.R));
            out.push_back(byte(c.G));
            out.push_back(byte(c.B));
        }
        return out;
    }
};

template <class F>
Picture Paint(int n, F f) {
    Picture p(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(n);
            const float v = static_cast<float>(y) / static_cast<float>(n);
            const size_t i = static_cast<size_t>(y) * n + x;
            f(x, y, u, v, &p.Height[i], &p.Color[i]);
        }
    return p;
}

// Rough grey-brown stone with hollows and fine cracks: the default rock.
Picture Stone(int n) {
    const std::vector<Rgb> ramp = {{50, 46, 42}, {92, 85, 77}, {126, 117, 105}, {156, 146, 132}, {192, 184, 170}};
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb*) {
        float e = 0.6f * Fbm(u, v, 4, 4, 6, 0.6f, 11) + 0.4f * (0.45f - Turbulence(u, v, 8, 5, 12));
        // Irregular hollows where a second noise is low.
        e -= 0.5f * Smooth(-0.3f, -0.7f, Fbm(u, v, 6, 6, 5, 0.55f, 17));
        // Hairline cracks along the zero lines of a slow noise, fading in and out.
        const float crackNoise = Fbm(u, v, 3, 3, 5, 0.55f, 13);
        const float presence = Smooth(-0.1f, 0.3f, Fbm(u, v, 2, 2, 2, 0.5f, 14));
        e -= 0.5f * presence * (1.0f - Smooth(0.0f, 0.025f, crackNoise < 0 ? -crackNoise : crackNoise));
        *h = e + 0.08f * (0.35f * Grain(u, v, n, 15));
    });
    p.Normalize(0.01f, 0.995f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(n), v = static_cast<float>(y) / static_cast<float>(n);
            const size_t i = static_cast<size_t>(y) * n + x;
            const float tint = 0.1f * Fbm(u, v, 2, 2, 3, 0.5f, 16);
            Rgb col = Ramp(ramp, p.Height[i]);
            col = {col.R * (1.0f + tint), col.G * (1.0f + 0.3f * tint), col.B * (1.0f - tint)};
            const float speck = Rand01(x, y, 18);
            if (speck > 0.995f) col = Scale(col, 0.8f);
            else if (speck < 0.005f) col = Scale(col, 1.12f);
            p.Color[i] = col;
        }
    p.Shade(1.0f);
    return p;
}

// Speckled granite: pink feldspar, grey quartz and dark mica grains.
Picture Granite(int n) {
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        // Grain shapes wobble a little so that they do not look like tiles.
        const float wu = u + 0.004f * Fbm(u, v, 32, 32, 2, 0.5f, 20);
        const float wv = v + 0.004f * Fbm(u, v, 32, 32, 2, 0.5f, 26);
        const Cell cell = Cells(wu, wv, 110, 1.0f, 21);
        const Cell big = Cells(u, v, 40, 1.0f, 27);
        const float kind = static_cast<float>(((cell.Id >> 8) ^ (big.Id >> 4)) & 0xFFFFFF) / 16777216.0f;
        const float grain = 0.5f + 0.5f * Fbm(u, v, 64, 64, 2, 0.5f, 22);
        Rgb col;
        float e;
        if (kind < 0.44f) {
            col = MixRgb({178, 128, 114}, {212, 164, 146}, grain);
            e = 0.6f;
        } else if (kind < 0.76f) {
            col = MixRgb({168, 168, 165}, {214, 212, 206}, grain);
            e = 0.7f;
        } else if (kind < 0.9f) {
            col = MixRgb({84, 82, 82}, {118, 114, 110}, grain);
            e = 0.5f;
        } else {
            col = MixRgb({26, 26, 30}, {52, 50, 54}, grain);
            e = 0.4f;
        }
        e -= 0.12f * (1.0f - Smooth(0.0f, 0.1f, cell.F2 - cell.F1));
        e += 0.12f * Fbm(u, v, 5, 5, 4, 0.5f, 23) + 0.06f * (0.35f * Grain(u, v, n, 24));
        *h = Clamp01(e);
        *c = Add(Scale(col, 0.95f + 0.1f * Fbm(u, v, 4, 4, 3, 0.5f, 28)), 20.0f * (0.35f * Grain(u, v, n, 25)));
    });
    p.Shade(0.5f);
    return p;
}

// Layered sandstone: wavy bands of tan and ochre with a fine sand grain.
Picture Sand(int n) {
    const Rgb bands[6] = {{214, 186, 140}, {196, 152, 100}, {228, 208, 170}, {186, 130, 92}, {206, 170, 120}, {222, 196, 150}};
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        const float t = v * 6.0f + 0.9f * Fbm(u, v, 2, 2, 4, 0.5f, 31);
        const float f = Floor(t);
        const int band = Wrap(static_cast<int>(f), 6);
        const float w = Smooth(0.7f, 1.0f, t - f);
        Rgb col = MixRgb(bands[band], bands[(band + 1) % 6], w);
        const float layer = 0.5f + 0.5f * Fbm(u, v, 4, 24, 3, 0.5f, 32);
        col = Scale(col, 0.9f + 0.15f * layer);
        const float sand = 0.5f + 0.35f * Grain(u, v, n, 33);
        *h = Clamp01(0.45f + 0.25f * layer + 0.2f * (sand - 0.5f) + 0.1f * w);
        *c = Add(col, 26.0f * (sand - 0.5f));
    });
    p.Shade(0.7f);
    return p;
}

// White marble with grey veins; the veins are slight hollows in the polish.
Picture Marble(int n) {
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        const float warp = Fbm(u, v, 2, 2, 4, 0.5f, 41);
        const float t1 = u * 2.0f + v * 1.0f + 1.1f * warp;
        const float t2 = u * 1.0f - v * 3.0f + 0.8f * Fbm(u, v, 3, 3, 4, 0.5f, 42);
        const float d1 = Fract(t1) * 2.0f - 1.0f, d2 = Fract(t2) * 2.0f - 1.0f;
        const float a1 = d1 < 0 ? -d1 : d1, a2 = d2 < 0 ? -d2 : d2;
        // A soft grey halo around a darker core.
        const float halo = 1.0f - Smooth(0.0f, 0.22f, a1);
        const float core = 1.0f - Smooth(0.0f, 0.05f, a1 + 0.03f * Fbm(u, v, 16, 16, 2, 0.5f, 45));
        const float fine = 1.0f - Smooth(0.0f, 0.03f, a2);
        const float cloud = 0.5f + 0.5f * Fbm(u, v, 3, 3, 5, 0.55f, 43);
        Rgb col = MixRgb({214, 213, 210}, {242, 241, 237}, cloud);
        col = MixRgb(col, {168, 170, 176}, 0.55f * halo);
        col = MixRgb(col, {86, 88, 96}, 0.85f * core);
        col = MixRgb(col, {140, 142, 148}, 0.45f * fine);
        *h = Clamp01(0.7f - 0.3f * core - 0.1f * halo - 0.1f * fine + 0.02f * (0.35f * Grain(u, v, n, 44)));
        *c = col;
    });
    p.Shade(0.3f);
    return p;
}

// Slate: dark blue-grey plates split along its cleavage.
Picture Slate(int n) {
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        const float layers = 0.5f + 0.5f * Fbm(u, v, 2, 20, 4, 0.5f, 51);
        const float steps = Floor(layers * 6.0f) / 6.0f;
        const float e = 0.7f * steps + 0.2f * layers + 0.1f * (0.5f + 0.5f * Fbm(u, v, 16, 16, 3, 0.5f, 52));
        *h = Clamp01(e);
        const float tone = 0.5f + 0.5f * Fbm(u, v, 3, 6, 3, 0.5f, 53);
        Rgb col = MixRgb({52, 58, 68}, {104, 110, 120}, Clamp01(0.3f * tone + 0.7f * e));
        *c = Add(col, 10.0f * (0.35f * Grain(u, v, n, 54)));
    });
    p.Shade(2.0f);
    return p;
}

// Cobbles: rounded stones of assorted greys and browns set in sandy mortar.
Picture Cobble(int n) {
    const Rgb stones[5] = {{132, 126, 118}, {150, 138, 120}, {112, 108, 104}, {164, 156, 146}, {126, 112, 96}};
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        const Cell cell = Cells(u, v, 10, 0.8f, 61);
        const float edge = cell.F2 - cell.F1;
        const float r = cell.F1 / 0.8f;
        const float dome = 1.0f - (r > 1.0f ? 1.0f : r * r);
        const float detail = Fbm(u, v, 12, 12, 4, 0.5f, 62);
        const Rgb stone = Scale(stones[cell.Id % 5], 0.92f + 0.16f * Rand01(static_cast<int>(cell.Id & 0xFF), 0, 63));
        const Rgb mortar = {92, 86, 74};
        const float m = Smooth(0.02f, 0.07f, edge);
        *h = Clamp01(0.12f + m * (0.35f + 0.45f * dome) + 0.1f * detail);
        *c = Add(MixRgb(mortar, Scale(stone, 0.95f + 0.1f * detail), m), 16.0f * (0.35f * Grain(u, v, n, 64)));
    });
    p.Shade(0.9f);
    return p;
}

// Bronze: dark golden brown, mottled with a dull green patina.
Picture Bronze(int n) {
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        const float base = 0.5f + 0.5f * Fbm(u, v, 4, 4, 5, 0.55f, 71);
        Rgb col = MixRgb({92, 64, 34}, {150, 112, 62}, base);
        const float spread = 0.5f + 0.5f * Fbm(u, v, 3, 3, 6, 0.6f, 72) + 0.15f * Fbm(u, v, 20, 20, 2, 0.5f, 73);
        const float mask = Smooth(0.5f, 0.68f, spread);
        const Rgb patina = MixRgb({58, 92, 74}, {102, 142, 116}, 0.5f + 0.5f * Fbm(u, v, 12, 12, 3, 0.5f, 74));
        col = MixRgb(col, patina, 0.85f * mask);
        // The metal darkens at the patina's rim.
        const float rim = Smooth(0.4f, 0.5f, spread) * (1.0f - mask);
        col = Scale(col, 1.0f - 0.25f * rim);
        const float grit = 0.5f + 0.35f * Grain(u, v, n, 76);
        *h = Clamp01(0.45f + 0.2f * mask + 0.2f * base + 0.1f * (grit - 0.5f));
        *c = Add(col, 12.0f * (grit - 0.5f));
    });
    p.Shade(0.8f);
    return p;
}

// Brushed stainless steel: fine horizontal streaks over a soft sheen.
Picture Stainless(int n) {
    return Paint(n, [&](int, int y, float u, float v, float* h, Rgb* c) {
        const float streak = Fbm(u, v, 1, 64, 2, 0.6f, 81);
        const float scratch = Fbm(u, v, 4, 128, 1, 0.5f, 82);
        const float sheen = Fbm(u, v, 2, 2, 3, 0.5f, 83);
        const float line = Rand01(0, y, 84) - 0.5f;
        const float g = 178.0f + 26.0f * streak + 14.0f * scratch + 16.0f * sheen + 10.0f * line +
                        6.0f * (0.35f * Grain(u, v, n, 85));
        *h = Clamp01((g - 130.0f) / 100.0f);
        *c = {g - 3.0f, g, g + 5.0f};
    });
}

// Iron: dark mill scale with rust patches and pitting.
Picture Iron(int n) {
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        const float scale = 0.5f + 0.5f * Fbm(u, v, 5, 5, 5, 0.55f, 91);
        Rgb col = MixRgb({52, 52, 56}, {100, 100, 104}, scale);
        const float rustNoise = 0.5f + 0.5f * Fbm(u, v, 3, 3, 6, 0.6f, 92);
        const float rust = Smooth(0.55f, 0.72f, rustNoise);
        const float grit = 0.5f + 0.35f * Grain(u, v, n, 93);
        const Rgb rustCol = MixRgb({88, 44, 24}, {150, 82, 42}, Clamp01(0.6f * grit + 0.4f * rustNoise));
        col = MixRgb(col, rustCol, rust);
        // Rust eats small pits into the scale.
        const float pitNoise = Fbm(u, v, 24, 24, 2, 0.5f, 94);
        const float pit = Smooth(-0.45f, -0.75f, pitNoise);
        col = MixRgb(col, {34, 28, 26}, 0.6f * pit);
        *h = Clamp01(0.45f + 0.25f * scale + 0.15f * rust * grit - 0.3f * pit);
        *c = Add(col, 12.0f * (grit - 0.5f));
    });
    p.Shade(1.0f);
    return p;
}

// Hammered iron: a sheet beaten into overlapping dimples.
Picture HammeredIron(int n) {
    Picture p = Paint(n, [&](int, int, float u, float v, float* h, Rgb* c) {
        const Cell cell = Cells(u, v, 9, 0.9f, 101);
        const float d = cell.F1 < 0.75f ? cell.F1 / 0.75f : 1.0f;
        const float dimple = d * d;
        const float fine = Fbm(u, v, 24, 24, 2, 0.5f, 102);
        *h = Clamp01(0.2f + 0.7f * dimple + 0.05f * fine);
        const float tone = 0.5f + 0.5f * Fbm(u, v, 3, 3, 3, 0.5f, 103);
        *c = Add(MixRgb({78, 80, 86}, {108, 110, 118}, tone), 8.0f * (0.35f * Grain(u, v, n, 104)));
    });
    p.Shade(2.2f);
    return p;
}

// ---- Files ----

#ifdef _WIN32
using PathString = std::wstring;
using NameChar = wchar_t;
PathString Join(const std::string& folder, const wchar_t* sub, const wchar_t* name) {
    std::wstring w(folder.begin(), folder.end());  // the build folder's path is plain ASCII
    return w + L"\\" + sub + L"\\" + name;
}
FILE* OpenForWriting(const PathString& p) { return _wfopen(p.c_str(), L"wb"); }
#define NAME(s) L##s
#else
using PathString = std::string;
using NameChar = char;
PathString Join(const std::string& folder, const char* sub, const char* name) {
    return folder + "/" + sub + "/" + name;
}
FILE* OpenForWriting(const PathString& p) { return std::fopen(p.c_str(), "wb"); }
#define NAME(s) s
#endif

bool Write(const PathString& path, const Picture& p) {
    const std::vector<uint8_t> rgb = p.Bytes();
    const std::vector<uint8_t> jpeg = EncodeJpeg(rgb.data(), p.Size, p.Size, 92);
    FILE* f = OpenForWriting(path);
    if (!f) return false;
    const bool ok = !jpeg.empty() && std::fwrite(jpeg.data(), 1, jpeg.size(), f) == jpeg.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: texgen <data folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Entry {
        const NameChar* sub;
        const NameChar* name;
        Picture (*make)(int);
        int size;
    };
    const Entry entries[] = {
        {NAME("rock"), NAME("素材01.jpg"), Stone, 512},
        {NAME("rock"), NAME("granite.jpg"), Granite, 512},
        {NAME("rock"), NAME("sand.jpg"), Sand, 512},
        {NAME("rock"), NAME("marble.jpg"), Marble, 512},
        {NAME("rock"), NAME("slate.jpg"), Slate, 512},
        {NAME("rock"), NAME("cobble.jpg"), Cobble, 512},
        {NAME("metal"), NAME("青銅.jpg"), Bronze, 256},
        {NAME("metal"), NAME("ステンレス.jpg"), Stainless, 256},
        {NAME("metal"), NAME("鉄.jpg"), Iron, 256},
        {NAME("metal"), NAME("鉄2.jpg"), HammeredIron, 256},
    };
    for (const Entry& e : entries) {
        if (!Write(Join(folder, e.sub, e.name), e.make(e.size))) {
            std::fprintf(stderr, "texgen: cannot write a texture into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
