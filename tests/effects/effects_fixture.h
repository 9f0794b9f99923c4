// Shared set-up of the effect tests: the process-wide layers at a small size, the box glyph
// source installed, and every flag and hook back at its load-time value afterwards.
#pragma once
#include <gtest/gtest.h>

#include "effects/shared_state.h"
#include "framework/image32.h"
#include "tests/support/box_glyphs.h"

class EffectsTest : public ::testing::Test {
protected:
    BoxGlyphSource glyphs;

    void SetUp() override {
        SetGlyphSource(&glyphs);
        MakeLayers(600, 400);
        maxWidth = 500;
        maxHeight = 300;
        EditPending = 0;
        HostRender = 1;
        RenderBusy = 0;
        MessagePumpHook = nullptr;
        LoadTextureImageHook = nullptr;
    }

    void TearDown() override {
        FreeAll();
        SetGlyphSource(nullptr);
        EditPending = 0;
        HostRender = 1;
        MessagePumpHook = nullptr;
        LoadTextureImageHook = nullptr;
        maxWidth = maxHeight = 0;
    }

    static void MakeLayers(int w, int h) {
        FreeLayers();
        OutputLayer = new Image32(w, h);
        TextLayer = new Image32(w, h);
        ShadowLayer = new Image32(w, h);
    }
    static void FreeLayers() {
        delete OutputLayer;
        delete TextLayer;
        delete ShadowLayer;
        OutputLayer = TextLayer = ShadowLayer = nullptr;
    }
    static void FreeAll() {
        FreeLayers();
        delete FillTexture;
        delete ResultImage;
        FillTexture = ResultImage = nullptr;
    }
    static void SetTexture(Image32* texture) {
        delete FillTexture;
        FillTexture = texture;
    }
};

// The inclusive box of pixels with alpha above 0; (-1, -1, -1, -1) when nothing is inked.
struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const InkBox& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const InkBox& o) const { return !(*this == o); }
};
inline std::ostream& operator<<(std::ostream& os, const InkBox& b) {
    return os << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}
inline InkBox InkedBox(const Image32& img) {
    InkBox b;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            if (PixelA(img.At(x, y))) {
                if (b.right < 0) b = {x, y, x, y};
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}
