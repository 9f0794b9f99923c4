// Shared helpers of the relief, emboss, rock and metal stage tests: pixels, filled boxes, a small
// pseudo-random sequence and layers made from it, and the vector paths switched for a scope.
#pragma once
#include <cstdint>

#include "effects/cpu_features.h"
#include "effects/gauss_blur.h"
#include "effects/relief_stages.h"
#include "framework/image32.h"

inline uint32_t Bgra(int b, int g, int r, int a) {
    return PackBGRA(static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                    static_cast<uint8_t>(a));
}

inline void FillRect(Image32& img, int x0, int y0, int x1, int y1, uint32_t v) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.At(x, y) = v;
}

// A small deterministic pseudo-random sequence.
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed) {}
    int Next(int n) {
        s = s * 1664525u + 1013904223u;
        return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
    }
};

// A layer of random colours and alphas, a quarter of it transparent, inked up to its edges.
inline Image32 RandomLayer(int w, int h, uint32_t seed) {
    Image32 img(w, h);
    Lcg rnd(seed);
    for (uint32_t& p : img.Pixels)
        if (rnd.Next(4)) p = Bgra(rnd.Next(256), rnd.Next(256), rnd.Next(256), 1 + rnd.Next(255));
    return img;
}

// Restores the vector paths however a test ends.
struct ReliefVectors {
    explicit ReliefVectors(bool on) : was(ReliefUseVectors(on)) {}
    ~ReliefVectors() { ReliefUseVectors(was); }
    bool was;
};

// Holds the AVX2 loops on or off (both the stages' and the blur's) however a test ends.
struct ReliefWide {
    explicit ReliefWide(bool on) : was(UseAvx2(on)) {}
    ~ReliefWide() { UseAvx2(was); }
    bool was;
};
