// Shared set-up of the 3D renderer's tests: straight and square outlines, a glyph source that
// serves them, a solid-kind canvas driven through the character driver, and a small canvas for
// driving the pixel stage by hand.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "geometry/render3d.h"
#include "geometry/render3d_char.h"

using Outline = std::vector<std::vector<Vec2>>;

// Control points of straight lines the way the native outline reader gives them: the start
// point, then (current, P, P) per point.
inline std::vector<Vec2> LinePoints(const std::vector<Vec2>& corners) {
    std::vector<Vec2> out{corners[0]};
    Vec2 cur = corners[0];
    for (size_t i = 1; i < corners.size(); ++i) {
        out.push_back(cur);
        out.push_back(corners[i]);
        out.push_back(corners[i]);
        cur = corners[i];
    }
    return out;
}

// Square [a, b]^2 in glyph coordinates, wound as TrueType outer contours are (after the y flip:
// bottom-left, top-left, top-right, bottom-right), or the other way (CFF).
inline std::vector<Vec2> Square(float a, float b, bool trueType) {
    std::vector<Vec2> c = {Vec2(a, b), Vec2(a, a), Vec2(b, a), Vec2(b, b)};
    if (!trueType) c = {Vec2(a, b), Vec2(b, b), Vec2(b, a), Vec2(a, a)};
    return LinePoints(c);
}

class FakeSource : public CubicSource {
public:
    std::map<char16, Outline> Glyphs;
    int Advance = 100, Cell = 100;
    int R = 128, G = 128, B = 128;

    bool MeasureChar(char16, int* cx, int* cy) override {
        *cx = Advance;
        *cy = Cell;
        return true;
    }
    bool CharOutline(char16 code, DynArray<Contour>* out) override {
        auto it = Glyphs.find(code);
        if (it == Glyphs.end()) return true;  // no ink, like a space
        for (const auto& pts : it->second) {
            Contour c(0, static_cast<int>(pts.size()));
            for (const Vec2& p : pts) c.Points.Add(p);
            out->Add(c);
        }
        return true;
    }
    void FillColorAt(int, int, int* r, int* g, int* b) override {
        *r = R;
        *g = G;
        *b = B;
    }
};

// A 1000 x 1000 canvas like the solid kind's, rendering through the character driver.
struct Scene {
    FakeSource src;
    CubicRenderer r;
    CubicCharMemory memory;
    std::vector<uint8_t> buf;
    EffectParam param;
    int W = 1000, H = 1000;

    Scene() {
        r.SetSource(&src);
        param.Size = 100;
        param.Extra[0] = 5;  // view centred
        param.Extra[1] = 9;  // deepest walls: depth control 20
        param.Extra[2] = 0;  // light from the upper left
        param.Text = WString(u"A");
        buf.assign(static_cast<size_t>(ColorBufferBytes(W, H)), 0xAB);
    }
    void Render() { RenderCubicChar(r, memory, param, nullptr, 0, 0, buf.data(), W, H); }
    int Stride() const { return ColorPlaneStride(W); }
    int Alpha(int x, int y) const { return buf[static_cast<size_t>(Stride()) * H + static_cast<size_t>(y) * W + x]; }
    int Blue(int x, int y) const { return buf[static_cast<size_t>(y) * Stride() + x * 3]; }
    int Green(int x, int y) const { return buf[static_cast<size_t>(y) * Stride() + x * 3 + 1]; }
    int Red(int x, int y) const { return buf[static_cast<size_t>(y) * Stride() + x * 3 + 2]; }
};

// A small canvas with planes and depth buffer ready for driving the pixel stage by hand.
struct Bench {
    CubicRenderer r;
    FakeSource src;
    std::vector<uint8_t> buf;
    explicit Bench(int w = 8, int h = 8) {
        r.SetSource(&src);
        r.SetSize(w, h);
        buf.assign(static_cast<size_t>(ColorBufferBytes(w, h)), 0);
        r.SetBuffers(buf.data(), nullptr, nullptr);
        EXPECT_TRUE(r.PrepareCanvas());
        EXPECT_TRUE(r.BindPlanes());
        r.ViewerDistance = 100;
        r.CurrentChar.FlatColor = 0;
        // Colour = fill exactly: no light, full ambient.
        for (int k = 0; k < 3; ++k) {
            r.LightRec.Color[k] = 0;
            r.LightRec.Ambient[k] = 1;
        }
        r.Facing = 1;
    }
    // The plane z = depth, facing the eye.
    void Plane(float depth) {
        r.SetFacePlane(Vec3(0, 0, depth), Vec3(0, 1, depth), Vec3(1, 1, depth));
        r.DepthMin = -1e9f;
        r.DepthMax = 1e9f;
    }
    void Shade(int col, int row, int coverage) {
        r.ColorCursor = r.ColorPlane + row * r.Stride + col * 3;
        r.AlphaCursor = r.AlphaPlane + row * r.CanvasWidth + col;
        r.ShadePixel(col, row, coverage);
    }
    int Alpha(int col, int row) const { return r.AlphaPlane[row * r.CanvasWidth + col]; }
    int Blue(int col, int row) const { return r.ColorPlane[row * r.Stride + col * 3]; }
};
