// Shared set-up of the effect tests: the process-wide layers at a small size, the box glyph
// source installed, and every flag and hook back at its load-time value afterwards.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
// The inclusive box of the pixels of area for which keep(pixel) holds.
template <class Keep>
InkBox BoxWhere(const Image32& img, const InkBox& area, Keep keep) {
    InkBox b;
    for (int y = std::max(area.top, 0); y <= std::min(area.bottom, img.Height - 1); ++y)
        for (int x = std::max(area.left, 0); x <= std::min(area.right, img.Width - 1); ++x)
            if (keep(img.At(x, y))) {
                if (b.right < 0) b = {x, y, x, y};
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}
template <class Keep>
InkBox BoxWhere(const Image32& img, Keep keep) {
    return BoxWhere(img, InkBox{0, 0, img.Width - 1, img.Height - 1}, keep);
}
inline InkBox InkedBox(const Image32& img) {
    return BoxWhere(img, [](uint32_t p) { return PixelA(p) != 0; });
}

// The inked boxes of the bands of rows that hold ink (a text's lines), top to bottom.
inline std::vector<InkBox> InkBands(const Image32& img) {
    std::vector<InkBox> bands;
    bool open = false;
    for (int y = 0; y < img.Height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < img.Width; ++x)
            if (PixelA(img.At(x, y))) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) {
            open = false;
            continue;
        }
        if (!open) bands.push_back({first, y, last, y});
        open = true;
        InkBox& b = bands.back();
        b.left = std::min(b.left, first);
        b.right = std::max(b.right, last);
        b.bottom = y;
    }
    return bands;
}
