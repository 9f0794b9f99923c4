// 3D text renderer: parameter tables, maths, the pixel stage and whole extruded characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "geometry/render3d.h"
#include "geometry/render3d_char.h"

namespace {

using Outline = std::vector<std::vector<Vec2>>;

// Control points of straight lines the way the native outline reader gives them: the start
// point, then (current, P, P) per point.
std::vector<Vec2> LinePoints(const std::vector<Vec2>& corners) {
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
std::vector<Vec2> Square(float a, float b, bool trueType) {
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
    void Render() { RenderCubicChar(r, param, nullptr, 0, 0, buf.data(), W, H); }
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parameter tables

TEST(Render3DTables, DepthAndLightFromTheOptionValues) {
    const int depth[10] = {5, 6, 8, 10, 11, 13, 15, 16, 18, 20};
    for (int s = 0; s < 10; ++s) EXPECT_EQ(DepthFromSlider(s), depth[s]) << s;

    struct { int choice; double azimuth; } light[] = {
        {0, -315}, {1, 0}, {2, -45}, {3, -90}, {4, -135}, {5, -180}, {6, -225}, {7, -270}, {8, 45}, {-1, 45}};
    EffectParam p;
    uint8_t tex[16];
    MakeColorTexture(p.TextColor, tex);
    for (const auto& c : light) {
        p.Extra[2] = c.choice;
        EXPECT_EQ(SolidCharParams(p, nullptr, 0, 0, tex).LightAzimuth, c.azimuth) << c.choice;
    }
}

TEST(Render3DTables, ViewOffsets) {
    const float x100[11] = {-250, -200, -150, -100, -50, 0, 100, 150, 200, 250, 300};
    for (int v = 0; v <= 10; ++v) {
        ViewOffsets o = ViewOffsetsFor(100, v);
        EXPECT_EQ(o.X, x100[v]) << v;
        EXPECT_EQ(o.Y, 150.0f);
        EXPECT_EQ(o.Z, 350.0f);
    }
    EXPECT_EQ(ViewOffsetsFor(33, 4).X, -16.25f);  // (2 * 33 * -1) / 5 truncates to -13
}

TEST(Render3DTables, SolidCharParamsAndTexture) {
    EffectParam p;
    p.TextColor = 255;  // pure red
    p.Text = WString(u"Q");
    p.FontName = WString(u"IPAGothic");
    p.Italic = 1;
    uint8_t tex[16];
    MakeColorTexture(p.TextColor, tex);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tex[i * 4 + 0], 0);
        EXPECT_EQ(tex[i * 4 + 1], 0);
        EXPECT_EQ(tex[i * 4 + 2], 255);
        EXPECT_EQ(tex[i * 4 + 3], 255);
    }
    Tool3DStringData t = SolidCharParams(p, nullptr, 0, 0, tex);
    EXPECT_EQ(t.TexturePixels, tex);
    EXPECT_EQ(t.TextureWidth, 2);
    EXPECT_EQ(t.TextureHeight, 2);
    EXPECT_EQ(t.Text, WString(u"Q"));
    EXPECT_EQ(t.Font, WString(u"IPAGothic"));
    EXPECT_EQ(t.Italic, 1);
    EXPECT_EQ(t.FlatColor, 0);
    EXPECT_EQ(t.Perspective, 0);
    EXPECT_EQ(t.Spare1, 1);
    EXPECT_EQ(t.Spare2, 1);
    EXPECT_EQ(t.LightElevation, 45.0);
    EXPECT_EQ(t.LightIntensity, 50);

    uint8_t fill[4 * 6] = {};
    t = SolidCharParams(p, fill, 3, 2, tex);
    EXPECT_EQ(t.TexturePixels, fill);
    EXPECT_EQ(t.TextureWidth, 3);
    EXPECT_EQ(t.TextureHeight, 2);
}

TEST(Render3DTables, LightPositionFromTheDirection) {
    struct { int choice; Vec3 pos; } cases[] = {{0, Vec3(-500, -500, -707.1068f)}, {1, Vec3(0, -707.1068f, -707.1068f)}};
    for (const auto& c : cases) {
        EffectParam p;
        p.Extra[2] = c.choice;
        uint8_t tex[16];
        MakeColorTexture(p.TextColor, tex);
        RenderRequest req;
        req.Width = req.Height = 10;
        req.Params = SolidCharParams(p, nullptr, 0, 0, tex);
        CubicRenderer r;
        r.ImportParams(req);
        EXPECT_NEAR(r.LightRec.Position.X, c.pos.X, 0.01);
        EXPECT_NEAR(r.LightRec.Position.Y, c.pos.Y, 0.01);
        EXPECT_NEAR(r.LightRec.Position.Z, c.pos.Z, 0.01);
        Vec3 d = r.LightRec.Direction;
        EXPECT_NEAR(std::sqrt(d.Dot(d)), 1.0, 1e-6);
        EXPECT_NEAR(d.Dot(c.pos) / 1000, 1.0, 1e-5);
        EXPECT_EQ(r.LightRec.Ambient[0], 0.15f);
        EXPECT_EQ(r.LightRec.Color[0], 1.0f);
        EXPECT_EQ(r.Background.Alpha(), 0);
        EXPECT_EQ(r.CanvasWidth, 10);
    }
}

// ---------------------------------------------------------------------------------------------
// Maths

TEST(Render3DMaths, ProjectionOfKnownPoints) {
    CubicRenderer r;
    r.SetSize(1000, 1000);
    r.ViewerDistance = 350;
    r.ViewOffsetX = 100;
    r.ViewOffsetY = 150;
    // At the viewer distance a point keeps its x and y, moved by the centre and the offsets.
    Vec2 a = r.Project(Vec3(40, -20, 350));
    EXPECT_FLOAT_EQ(a.X, 10000 + 40 + 100 + 500);
    EXPECT_FLOAT_EQ(a.Y, 10000 - 20 - 150 + 500);
    // Twice as far: half the distance from the vanishing point.
    Vec2 b = r.Project(Vec3(40, -20, 700));
    EXPECT_FLOAT_EQ(b.X, 10000 + 20 + 100 + 500);
    EXPECT_FLOAT_EQ(b.Y, 10000 - 10 - 150 + 500);
    Vec2 v = r.Project(Vec3(40, -20, 3.5e7f));
    EXPECT_NEAR(v.X, 10600, 0.01);
    EXPECT_NEAR(v.Y, 10350, 0.01);
}

TEST(Render3DMaths, UnprojectLandsOnThePlaneAndProjectsBack) {
    CubicRenderer r;
    r.SetSize(1000, 1000);
    r.ViewerDistance = 350;
    r.ViewOffsetX = -50;
    r.ViewOffsetY = 150;
    // A slanted plane.
    r.SetFacePlane(Vec3(0, 0, 300), Vec3(0, 100, 320), Vec3(100, 100, 340));
    for (int col : {0, 317, 999})
        for (int row : {0, 501, 999}) {
            Vec3 p = r.Unproject(col, row);
            r.FaceMode = 1;  // no clamping
            p = r.Unproject(col, row);
            EXPECT_NEAR(r.PlaneNormal.Dot(p) + r.PlaneD, 0, 1e-3);
            Vec2 q = r.Project(p);
            EXPECT_NEAR(q.X - r.OriginX, col, 1e-2);
            EXPECT_NEAR(q.Y - r.OriginY, row, 1e-2);
        }
    // A ray parallel to the plane goes to depth 100000, which a wall clamps to its far end.
    CubicRenderer w;
    w.SetSize(100, 100);
    w.ViewerDistance = 100;
    w.ViewOffsetY = 0;
    w.SetFacePlane(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 1, 1));  // the plane x = 0, ray col = centre
    w.DepthMin = 90;
    w.DepthMax = 110;
    w.FaceMode = 0;
    EXPECT_EQ(w.Unproject(50, 20).Z, 110.0f);
}

TEST(Render3DMaths, RotationsAndTheirInverse) {
    CubicRenderer r;
    r.Rotation = Vec3(0, 0, 90);
    CharRecord c;
    r.ComputeCharAngles(c);
    r.SetRotationTerms(c);
    Vec3 p(1, 0, 0);
    r.RotateVector(p);
    EXPECT_NEAR(p.X, 0, 1e-6);
    EXPECT_NEAR(p.Y, -1, 1e-6);

    r.Rotation = Vec3(30, 45, 60);
    r.ComputeCharAngles(c);
    r.SetRotationTerms(c);
    Vec3 pivot(5, -7, 350);
    Vec3 q(12, 34, 300), q0 = q;
    r.RotateAboutPivot(q, pivot);
    EXPECT_GT(std::fabs(q.X - q0.X) + std::fabs(q.Y - q0.Y) + std::fabs(q.Z - q0.Z), 1.0f);
    EXPECT_NEAR((q - pivot).Dot(q - pivot), (q0 - pivot).Dot(q0 - pivot), 0.05);
    r.InverseRotate(q, pivot);
    EXPECT_NEAR(q.X, q0.X, 1e-3);
    EXPECT_NEAR(q.Y, q0.Y, 1e-3);
    EXPECT_NEAR(q.Z, q0.Z, 1e-3);
}

TEST(Render3DMaths, NormalsAndSmoothing) {
    Vec2 n = CubicRenderer::EdgeNormal(Vec2(0, 0), Vec2(0, -10));  // upward edge: normal to the left
    EXPECT_EQ(n.X, -1.0f);
    EXPECT_EQ(n.Y, 0.0f);
    Vec2 z = CubicRenderer::EdgeNormal(Vec2(3, 3), Vec2(3, 3));
    EXPECT_EQ(z.X, 0.0f);
    EXPECT_EQ(z.Y, 0.0f);
    // Joints flatter than about 45 degrees share the averaged normal; sharper ones keep a crease.
    Vec2 a(1, 0), b(std::cos(0.5f), std::sin(0.5f)), c(0, 1);
    Vec2 s = CubicRenderer::SmoothNormal(a, b);
    EXPECT_FLOAT_EQ(s.X, (1 + std::cos(0.5f)) / 2);
    EXPECT_FLOAT_EQ(s.Y, std::sin(0.5f) / 2);
    Vec2 k = CubicRenderer::SmoothNormal(a, c);
    EXPECT_EQ(k.X, 1.0f);
    EXPECT_EQ(k.Y, 0.0f);
}

TEST(Render3DMaths, ClipToCanvas) {
    CubicRenderer r;
    r.SetSize(100, 50);
    auto poly = [&](std::vector<Vec2> pts) {
        DynArray<Vec2> a(8, 16);
        for (Vec2 p : pts) a.Add(Vec2(p.X + r.OriginX, p.Y + r.OriginY));
        return a;
    };
    DynArray<Vec2> out;
    // Inside (points on the edges count as inside): unchanged.
    r.ClipToCanvas(poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}}), &out);
    ASSERT_EQ(out.Count, 4);
    EXPECT_EQ(out.Data[2], Vec2(10100, 10050));
    // Crossing the left and the bottom edge: cut at x = 0 and y = 50.
    r.ClipToCanvas(poly({{-20, 10}, {40, 10}, {40, 80}, {-20, 80}}), &out);
    ASSERT_EQ(out.Count, 4);
    float minX = 1e9f, maxY = -1e9f;
    for (int i = 0; i < out.Count; ++i) {
        minX = std::min(minX, out.Data[i].X - r.OriginX);
        maxY = std::max(maxY, out.Data[i].Y - r.OriginY);
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(maxY, 50.0f);
    // A slanted edge crossing x = 0 meets it on the line.
    r.ClipToCanvas(poly({{-10, 0}, {10, 20}, {10, 0}}), &out);
    bool found = false;
    for (int i = 0; i < out.Count; ++i)
        if (out.Data[i].X == r.OriginX && std::fabs(out.Data[i].Y - r.OriginY - 10) < 1e-3f) found = true;
    EXPECT_TRUE(found);
    // Wholly outside: nothing.
    r.ClipToCanvas(poly({{-30, 0}, {-10, 0}, {-10, 20}}), &out);
    EXPECT_EQ(out.Count, 0);
}

// ---------------------------------------------------------------------------------------------
// Pixel stage

TEST(Render3DPixels, AlphaFromCoverage) {
    Bench b;
    b.Plane(100);
    b.r.FaceMode = 1;
    b.src.R = b.src.G = b.src.B = 255;
    struct { int coverage, alpha; } cases[] = {{65535, 255}, {32768, 127}, {51401, 200}, {100, 0}};
    int col = 0;
    for (const auto& c : cases) {
        b.Shade(col, 0, c.coverage);
        EXPECT_EQ(b.Alpha(col, 0), c.alpha) << c.coverage;
        EXPECT_EQ(b.Blue(col, 0), 255);
        ++col;
    }
}

TEST(Render3DPixels, BlendBehindAndInFront) {
    // A pixel drawn black at alpha 200, then hit by a white wall with a = 100: behind it the
    // wall only fills up what is left (55 of 255), in front of it the wall covers 100 of 255.
    struct { float wallDepth; int alpha; int colour; } cases[] = {{150, 255, 55}, {50, 255, 100}};
    for (const auto& c : cases) {
        Bench b;
        b.src.R = b.src.G = b.src.B = 0;
        b.Plane(100);
        b.Shade(2, 3, 51401);
        ASSERT_EQ(b.Alpha(2, 3), 200);
        ASSERT_EQ(b.Blue(2, 3), 0);
        b.src.R = b.src.G = b.src.B = 255;
        b.Plane(c.wallDepth);
        b.Shade(2, 3, 25701);  // a = 100
        EXPECT_EQ(b.Alpha(2, 3), c.alpha) << c.wallDepth;
        EXPECT_EQ(b.Blue(2, 3), c.colour) << c.wallDepth;
    }
}

TEST(Render3DPixels, DepthTest) {
    Bench b;
    b.Plane(100);
    auto setAlpha = [&](int col, uint8_t a) { b.r.AlphaPlane[col] = a; };
    b.r.ZWrite(0, 0, 100);
    b.r.ZWrite(1, 0, 100);
    b.r.ZWrite(2, 0, 100);
    setAlpha(0, 255);
    setAlpha(1, 128);
    setAlpha(2, 255);
    EXPECT_EQ(b.r.ZTest(0, 0, 150), 0);  // behind a fully covered pixel: hidden
    EXPECT_EQ(b.r.ZTest(1, 0, 150), 2);  // behind a partly covered one: may fill up
    EXPECT_EQ(b.r.ZTest(2, 0, 100), 1);  // equal depth wins
    EXPECT_EQ(b.r.DepthBuffer[2], 100.0f);
    EXPECT_EQ(b.r.ZTest(2, 0, 40), 1);
    EXPECT_EQ(b.r.DepthBuffer[2], 40.0f);
    b.r.FaceMode = 1;  // a face pixel always wins and nothing can cover it afterwards
    EXPECT_EQ(b.r.ZTest(0, 0, 5000), 1);
    b.r.FaceMode = 0;
    EXPECT_EQ(b.r.ZTest(0, 0, -1000), 0);

    // Through ShadePixel: a face pixel at full coverage hides a wall behind it entirely.
    Bench c;
    c.Plane(100);
    c.r.FaceMode = 1;
    c.src.R = c.src.G = c.src.B = 0;
    c.Shade(4, 4, 65535);
    c.r.FaceMode = 0;
    c.src.R = c.src.G = c.src.B = 255;
    c.Plane(150);
    c.Shade(4, 4, 65535);
    EXPECT_EQ(c.Blue(4, 4), 0);
}

TEST(Render3DPixels, LitColoursWithTheSolidKindsLight) {
    EffectParam p;
    p.Extra[2] = 0;
    uint8_t tex[16];
    MakeColorTexture(p.TextColor, tex);
    RenderRequest req;
    req.Width = req.Height = 8;
    req.Params = SolidCharParams(p, nullptr, 0, 0, tex);
    FakeSource src;
    CubicRenderer r;
    r.SetSource(&src);
    r.ImportParams(req);
    r.CurrentChar.FlatColor = 0;
    r.Facing = 1;
    Vec3 front(0, 0, -1), away(0, 0, 1);
    struct { Vec3 normal; int fill; int expect; } cases[] = {
        {front, 128, 157}, {front, 0, 25}, {front, 255, 255}, {away, 255, 63}, {away, 0, 25}};
    for (const auto& c : cases) {
        src.R = src.G = src.B = c.fill;
        r.LightDot = c.normal.Dot(r.LightRec.Direction);
        BgraPixel k = r.FetchColor(Vec3(3, 4, 0));
        EXPECT_EQ(k.Red(), c.expect) << c.fill;
        EXPECT_EQ(k.Green(), c.expect);
        EXPECT_EQ(k.Blue(), c.expect);
        EXPECT_EQ(k.Alpha(), 255);
    }
    // Facing the light closely: light above 1 adds a white sheen.
    src.R = src.G = src.B = 128;
    r.LightDot = 0.96f;
    EXPECT_EQ(r.FetchColor(Vec3(0, 0, 0)).Red(), 249);  // 128/255 * 1.35 + 0.1 + 0.2
}

TEST(Render3DPixels, BilinearSampling) {
    // Texels: 0 at even x, 255 at odd x; halfway between gives the mean.
    struct Stripes : FakeSource {
        void FillColorAt(int x, int, int* r, int* g, int* b) override { *r = *g = *b = (x & 1) ? 255 : 0; }
    } src;
    CubicRenderer r;
    r.SetSource(&src);
    Vec4 c = r.SampleBilinear(Vec3(2.5f, 7.25f, 0));
    EXPECT_FLOAT_EQ(c.X, 0.5f);
    EXPECT_FLOAT_EQ(c.W, 1.0f);
    c = r.SampleBilinear(Vec3(-0.75f, 0, 0));  // floor(-0.75) = -1, an odd texel
    EXPECT_FLOAT_EQ(c.X, 0.75f);
}

TEST(Render3DPixels, RunsAreCutToTheCanvasButTheSpanBoxRecordsThem) {
    Bench b(10, 4);
    b.Plane(100);
    b.r.FaceMode = 1;
    b.src.R = b.src.G = b.src.B = 255;
    b.r.SpanBox = CharBox();
    const int O = b.r.OriginX;
    b.r.PlotRun(O - 5, O + 3, b.r.OriginY + 1, 65535);
    b.r.PlotRun(O + 8, O + 15, b.r.OriginY + 2, 65535);
    b.r.PlotPixel(O - 3, b.r.OriginY + 3, 65535);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(b.Alpha(x, 1), x < 3 ? 255 : 0) << x;
        EXPECT_EQ(b.Alpha(x, 2), x >= 8 ? 255 : 0) << x;
        EXPECT_EQ(b.Alpha(x, 3), 0) << x;
    }
    EXPECT_EQ(b.r.SpanBox.Left, -3);
    EXPECT_EQ(b.r.SpanBox.Top, 1);
    EXPECT_EQ(b.r.SpanBox.Right, 9);
    EXPECT_EQ(b.r.SpanBox.Bottom, 3);
}

TEST(Render3DPixels, RunsShadeAsPixelByPixel) {
    // A run is shaded by its own loop; it must leave every byte, depth and box as shading its
    // pixels one at a time does, on a tilted plane over pixels already partly drawn, for faces
    // and lit walls, every kind of fill and the highlights of the animated arrangements.
    struct Gradient : FakeSource {
        void FillColorAt(int x, int y, int* r, int* g, int* b) override {
            *r = (x * 7 + y) & 255;
            *g = (y * 5) & 255;
            *b = 255 - (x & 255);
        }
    };
    struct Case {
        const char* name;
        int faceMode, drawingSides, flatColor, uniform, arrangement, facing, drawPixels, coverage;
        int grey = 0;  // 1: a grey fill and light; 2: a grey fill under a coloured light
    };
    const Case cases[] = {
        {"face, uniform fill", 1, 0, 0, 1, 0, 1, 1, 65535},
        {"face, partial coverage", 1, 0, 0, 1, 0, 1, 1, 30000},
        {"wall, uniform fill", 0, 1, 0, 1, 0, 1, 1, 65535},
        {"wall, half light", 0, 1, 0, 1, 0, 2, 1, 40000},
        {"wall, gradient", 0, 1, 0, 0, 0, 1, 1, 65535},
        {"face, gradient", 1, 0, 0, 0, 0, 1, 1, 50000},
        {"wall, flat colour", 0, 1, 1, 0, 0, 1, 1, 65535},
        {"wall, other colour kind", 0, 1, 2, 0, 0, 1, 1, 65535},
        {"unlit wall", 0, 0, 0, 1, 0, 1, 1, 65535},
        {"wall, highlight band", 0, 1, 0, 1, 6, 1, 1, 65535},
        {"face, slanted band", 1, 0, 0, 0, 7, 1, 1, 65535},
        {"wall, flash", 0, 1, 0, 1, 8, 1, 1, 20000},
        {"measuring", 0, 1, 0, 0, 0, 1, 0, 65535},
        {"face, grey", 1, 0, 0, 1, 0, 1, 1, 65535, 1},
        {"wall, grey", 0, 1, 0, 1, 0, 1, 1, 50000, 1},
        {"wall, grey, half light", 0, 1, 0, 1, 0, 2, 1, 65535, 1},
        {"wall, grey, flash", 0, 1, 0, 1, 8, 1, 1, 65535, 1},
        {"unlit wall, grey", 0, 0, 0, 1, 0, 1, 1, 40000, 1},
        {"wall, grey fill, coloured light", 0, 1, 0, 1, 0, 1, 1, 65535, 2},
    };
    const int W = 160, H = 24;
    for (const Case& c : cases) {
        Gradient src;
        Bench run(W, H), one(W, H);
        for (Bench* b : {&run, &one}) {
            CubicRenderer& r = b->r;
            r.SetSource(&src);
            CharRecord rec;
            rec.Angles = Vec3(20, -35, 10);
            const float a[3] = {20, -35, 10};
            float sv[3], cv[3], sn[3], cn[3];
            for (int k = 0; k < 3; ++k) {
                sv[k] = std::sin(a[k] * 0.0174533f);
                cv[k] = std::cos(a[k] * 0.0174533f);
                sn[k] = -sv[k];
                cn[k] = cv[k];
            }
            rec.Sin = Vec3(sv[0], sv[1], sv[2]);
            rec.Cos = Vec3(cv[0], cv[1], cv[2]);
            rec.SinNeg = Vec3(sn[0], sn[1], sn[2]);
            rec.CosNeg = Vec3(cn[0], cn[1], cn[2]);
            rec.FlatColor = c.flatColor;
            rec.Color = Rgb48(50000, 20000, 9000);
            r.CurrentChar = rec;
            r.SetRotationTerms(rec);
            r.SetFacePlane(Vec3(-30, -10, 140), Vec3(-25, 30, 170), Vec3(40, 20, 120));
            r.DepthMin = 125;
            r.DepthMax = 160;
            r.FaceMode = c.faceMode;
            r.DrawingSides = c.drawingSides;
            r.Lighting = 1;
            r.CornerA = Vec3(-20, -5, 130);
            r.CornerB = Vec3(35, 12, 150);
            r.NormalA = Vec3(0.6f, -0.8f, 0);
            r.NormalB = Vec3(-0.28f, 0.96f, 0);
            r.LightRec.Direction = Vec3(-0.5f, -0.5f, -0.7071f);
            for (int k = 0; k < 3; ++k) {
                r.LightRec.Color[k] = 1.2f + 0.3f * k;
                r.LightRec.Ambient[k] = 0.15f;
                r.ObjectColorF[k] = 0.2f * k;
            }
            r.LightDot = 0.83f;
            r.FillUniform = c.uniform != 0;
            r.UniformTexel = Vec4(0.3f, 0.55f, 0.9f, 1.0f);
            if (c.grey) {
                r.UniformTexel = Vec4(0.6f, 0.6f, 0.6f, 1.0f);
                for (int k = 0; k < 3; ++k) {
                    r.LightRec.Color[k] = c.grey == 1 ? 1.3f : 1.1f + 0.2f * k;
                    r.ObjectColorF[k] = 0.4f;
                }
            }
            r.ArrangementType = c.arrangement;
            r.FrameIndex = 3;
            r.FrameCount = 9;
            const int band[4] = {-30, 10, -45, 25};
            for (int k = 0; k < 4; ++k) r.HighlightBand[k] = band[k];
            r.Facing = c.facing;
            r.DrawPixels = c.drawPixels;
            r.CenterX = 77;
            r.CenterY = 11;
            r.ViewOffsetX = 1.5f;
            r.ViewOffsetY = -2.25f;
            r.OriginX = r.OriginY = 0;
            r.ShadeBox = CharBox{10000, 10000, -10000, -10000};
            r.PixelBox = CharBox();
            // Pixels drawn before: clear, partly and fully covered, nearer and farther.
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const int i = y * W + x;
                    const unsigned hash = static_cast<unsigned>(i) * 2654435761u >> 7;
                    const int kind = static_cast<int>(hash % 6);
                    r.AlphaPlane[i] = static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? 254 : hash >> 8);
                    r.DepthBuffer[static_cast<size_t>(i)] = (hash >> 4) % 3 == 0 ? 110.0f : 125.0f + (hash >> 12) % 40;
                    for (int k = 0; k < 3; ++k) r.ColorPlane[y * r.Stride + x * 3 + k] = static_cast<uint8_t>(x * 6 + k * 40);
                }
        }
        auto same = [](const CharBox& a, const CharBox& b) {
            return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
        };
        int rowsWithAnotherState = 0;
        for (int y = 0; y < H; ++y) {
            // Runs of every length modulo 4, from varying starts; the fill's box and the light
            // are compared row by row.
            const int x0 = 1 + y % 3, x1 = x0 + 140 + y % 4;
            // Every other row as within a fill, with the terms worked out beforehand, and with
            // single pixels after the run.
            run.r.ShadeBox = one.r.ShadeBox = CharBox{10000, 10000, -10000, -10000};
            if (y % 2) run.r.BeginShading();
            run.r.PlotRun(x0, x1, y, c.coverage);
            run.r.PlotPixel(x1 + 1, y, c.coverage / 2);
            run.r.PlotPixel(x1 + 3, y, c.coverage);
            run.r.EndShading();
            auto shade = [&](int x, int coverage) {
                one.r.ColorCursor = one.r.ColorPlane + y * one.r.Stride + x * 3;
                one.r.AlphaCursor = one.r.AlphaPlane + y * W + x;
                one.r.ShadePixel(x, y, coverage);
            };
            for (int x = x0; x < x1; ++x) shade(x, c.coverage);
            shade(x1 + 1, c.coverage / 2);
            shade(x1 + 3, c.coverage);
            if (!same(run.r.ShadeBox, one.r.ShadeBox) || run.r.LightDot != one.r.LightDot ||
                run.r.Highlight != one.r.Highlight)
                ++rowsWithAnotherState;
        }
        EXPECT_EQ(0, rowsWithAnotherState) << c.name;
        EXPECT_TRUE(run.buf == one.buf) << c.name;
        EXPECT_EQ(0, std::memcmp(run.r.DepthBuffer.get(), one.r.DepthBuffer.get(), sizeof(float) * W * H)) << c.name;
        EXPECT_TRUE(same(run.r.PixelBox, one.r.PixelBox)) << c.name;
        EXPECT_FALSE(run.r.PixelBox.IsEmpty()) << c.name;
    }
}

TEST(Render3DPixels, DepthBufferLimit) {
    EXPECT_TRUE(DepthBufferFits(5000, 5000));
    EXPECT_FALSE(DepthBufferFits(5000, 5001));
    EXPECT_FALSE(DepthBufferFits(100000, 100000));  // no overflow

    static int calls = 0;
    calls = 0;
    SetRender3DMemoryAlert([]() { return ++calls, 7; });
    FakeSource src;
    src.Glyphs[u'A'] = {Square(0, 50, true)};
    CubicRenderer r;
    r.SetSource(&src);
    r.Text = WString(u"A");
    r.SetSize(5000, 5001);
    r.SpanBox = CharBox{1, 2, 3, 4};
    uint8_t dummy[16] = {};
    r.SetBuffers(dummy, nullptr, nullptr);
    EXPECT_EQ(r.Render(1, 0, 1, 0, 0), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.LastRenderRefused());
    EXPECT_TRUE(r.SpanBox.IsEmpty());
    EXPECT_EQ(dummy[0], 0);

    // Exactly 100,000,000 bytes of depth is accepted (no colour buffer: nothing drawn).
    r.SetSize(5000, 5000);
    r.SetBuffers(nullptr, nullptr, nullptr);
    EXPECT_EQ(r.Render(1, 0, 1, 0, 0), 0);
    EXPECT_FALSE(r.LastRenderRefused());
    EXPECT_EQ(calls, 1);

    SetRender3DMemoryAlert(nullptr);
    r.SetSize(6000, 6000);
    EXPECT_EQ(r.Render(1, 0, 1, 0, 0), -1);
    EXPECT_TRUE(r.LastRenderRefused());

    // Through the character driver: no block of its own, an empty box.
    EffectParam p;
    p.Text = WString(u"A");
    LastCharBox = CharBox{1, 2, 3, 4};
    RenderCubicChar(r, p, nullptr, 0, 0, nullptr, 5000, 5001);
    EXPECT_TRUE(LastCharBox.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Whole characters

TEST(Render3DChar, ExtrudedSquareFaceAndWalls) {
    // Square 20..80 at size 100, view centred: depth control 20 makes the walls 22 deep, the
    // front face lies at z = 339 and is seen slightly enlarged: x' = 500 + x * 350/339,
    // y' = 504.87 + y * 350/339. The glyph sits below the eye, so its top wall shows above it.
    Scene s;
    s.src.Glyphs[u'A'] = {Square(20, 80, true)};
    s.Render();
    EXPECT_EQ(s.r.WallDepth, 22);
    // Front face: fill grey 128 lit head-on gives 157 in every channel.
    for (auto xy : {std::pair<int, int>{530, 530}, {550, 556}, {580, 585}}) {
        EXPECT_EQ(s.Alpha(xy.first, xy.second), 255);
        EXPECT_EQ(s.Red(xy.first, xy.second), 157);
        EXPECT_EQ(s.Green(xy.first, xy.second), 157);
        EXPECT_EQ(s.Blue(xy.first, xy.second), 157);
    }
    // Top wall (between y 514.8 and 525.5): its normal points up, half toward the light.
    for (int y : {516, 520, 524}) {
        EXPECT_EQ(s.Alpha(550, y), 255) << y;
        EXPECT_EQ(s.Red(550, y), 124) << y;
    }
    // Nothing above the back edge, below the face or right of it (the bottom and right walls
    // face away from the eye).
    EXPECT_EQ(s.Alpha(550, 512), 0);
    EXPECT_EQ(s.Alpha(550, 590), 0);
    EXPECT_EQ(s.Alpha(585, 556), 0);
    // Face edges are anti-aliased.
    int partial = 0;
    for (int y = 500; y < 600; ++y) {
        int a = s.Alpha(582, y);
        if (a > 0 && a < 255) ++partial;
    }
    EXPECT_GT(partial, 0);
    // The box of what the filler handed over, inside the canvas.
    EXPECT_GE(LastCharBox.Left, 518);
    EXPECT_LE(LastCharBox.Left, 521);
    EXPECT_GE(LastCharBox.Top, 513);
    EXPECT_LE(LastCharBox.Top, 515);
    EXPECT_GE(LastCharBox.Right, 582);
    EXPECT_LE(LastCharBox.Right, 584);
    EXPECT_GE(LastCharBox.Bottom, 587);
    EXPECT_LE(LastCharBox.Bottom, 588);
    // Every inked pixel lies in the box.
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x)
            if (s.Alpha(x, y)) {
                ASSERT_GE(x, LastCharBox.Left);
                ASSERT_LE(x, LastCharBox.Right);
                ASSERT_GE(y, LastCharBox.Top);
                ASSERT_LE(y, LastCharBox.Bottom);
            }
}

TEST(Render3DChar, WallsOnTheSideTheViewOffsetImplies) {
    // View slider 10 moves the eye right (the right wall shows, shaded: it faces away from the
    // light), slider 0 moves it left (the left wall shows, lit like the top wall).
    struct { int slider; int wallX; int emptyX; int shade; } cases[] = {{10, 580, 505, 44}, {0, 520, 595, 124}};
    for (const auto& c : cases) {
        Scene s;
        s.src.Glyphs[u'A'] = {Square(20, 80, true)};
        s.param.Extra[0] = c.slider;
        s.Render();
        EXPECT_EQ(s.Alpha(c.wallX, 556), 255) << c.slider;
        EXPECT_EQ(s.Red(c.wallX, 556), c.shade) << c.slider;
        EXPECT_EQ(s.Alpha(c.emptyX, 556), 0) << c.slider;
        EXPECT_EQ(s.Red(550, 556), 157) << c.slider;
    }
}

TEST(Render3DChar, EitherWindingGivesOutwardWalls) {
    // TrueType and CFF outlines wind their contours opposite ways; both must show the top wall
    // and the same picture. A ring (outer square with a hole) checks holes as well: through the
    // hole the inner wall at its bottom edge faces the eye.
    for (bool ring : {false, true}) {
        Scene tt, cff;
        tt.src.Glyphs[u'A'] = {Square(20, 80, true)};
        cff.src.Glyphs[u'A'] = {Square(20, 80, false)};
        if (ring) {
            tt.src.Glyphs[u'A'].push_back(Square(35, 65, false));
            cff.src.Glyphs[u'A'].push_back(Square(35, 65, true));
        }
        tt.Render();
        CharBox ttBox = LastCharBox;
        cff.Render();
        EXPECT_EQ(tt.Alpha(550, 520), 255);
        EXPECT_EQ(cff.Alpha(550, 520), 255);
        EXPECT_EQ(cff.Red(550, 520), 124);
        EXPECT_EQ(ttBox.Left, LastCharBox.Left);
        EXPECT_EQ(ttBox.Bottom, LastCharBox.Bottom);
        int differ = 0;
        for (int y = 480; y < 620; ++y)
            for (int x = 480; x < 620; ++x)
                if (std::abs(tt.Alpha(x, y) - cff.Alpha(x, y)) > 1 || std::abs(tt.Red(x, y) - cff.Red(x, y)) > 1)
                    ++differ;
        EXPECT_EQ(differ, 0) << ring;
        if (ring) {
            // Hole: transparent in its upper part, the lower inner wall (facing up) below it.
            EXPECT_EQ(tt.Alpha(550, 545), 0);
            // Inner bottom edge at glyph y 65: face y' = 571.96; the wall recedes upward from it.
            EXPECT_EQ(tt.Alpha(550, 568), 255);
            EXPECT_EQ(tt.Red(550, 568), 124);
        }
    }
}

TEST(Render3DChar, CurvedOutlineIsSmooth) {
    // A circle of four cubic arcs: the front face is round and the walls along it are lit with
    // normals that turn gradually, so neighbouring wall pixels differ by little.
    const float k = 0.5523f * 30, cx = 50, cy = 50, R = 30;
    std::vector<Vec2> c = {Vec2(cx, cy + R),
                           Vec2(cx - k, cy + R), Vec2(cx - R, cy + k), Vec2(cx - R, cy),
                           Vec2(cx - R, cy - k), Vec2(cx - k, cy - R), Vec2(cx, cy - R),
                           Vec2(cx + k, cy - R), Vec2(cx + R, cy - k), Vec2(cx + R, cy),
                           Vec2(cx + R, cy + k), Vec2(cx + k, cy + R), Vec2(cx, cy + R)};
    Scene s;
    s.src.Glyphs[u'A'] = {c};
    s.Render();
    EXPECT_EQ(s.Red(500 + 52, 505 + 52), 157);  // centre of the face
    EXPECT_EQ(s.Alpha(500 + 52, 505 + 52), 255);
    // Corners of the face box lie outside the circle.
    EXPECT_EQ(s.Alpha(500 + 22, 505 + 80), 0);
    // The top wall band: two pixels below its upper silhouette the shade changes smoothly
    // from column to column.
    int prev = -1, maxStep = 0, seen = 0;
    for (int x = 535; x < 572; ++x) {
        int y = 480;
        while (y < 560 && s.Alpha(x, y) < 250) ++y;
        ASSERT_LT(y, 530) << x;
        int v = s.Red(x, y + 2);
        if (prev >= 0) maxStep = std::max(maxStep, std::abs(v - prev));
        prev = v;
        ++seen;
    }
    EXPECT_GT(seen, 20);
    EXPECT_LE(maxStep, 8);
}

TEST(Render3DChar, CanvasEdgeAndBoxes) {
    // A glyph that runs off the right edge: its face is clipped at the edge, the published box
    // stays inside the canvas although the filler reported positions beyond it.
    Scene s;
    s.src.Glyphs[u'A'] = {Square(300, 700, true)};
    s.src.Cell = 300;
    s.Render();
    EXPECT_EQ(s.Alpha(999, 900), 255);
    EXPECT_EQ(s.Alpha(900, 999), 255);
    EXPECT_EQ(LastCharBox.Right, 999);
    EXPECT_EQ(LastCharBox.Bottom, 999);

    // A glyph wholly outside draws nothing and leaves the empty box.
    Scene o;
    o.src.Glyphs[u'A'] = {Square(1200, 1300, true)};
    o.Render();
    EXPECT_TRUE(LastCharBox.IsEmpty());
    EXPECT_EQ(LastCharBox.Left, 100000);

    // A character without outline (a space) leaves the empty box, also after an inked one.
    Scene sp;
    sp.src.Glyphs[u'A'] = {Square(20, 80, true)};
    sp.Render();
    EXPECT_FALSE(LastCharBox.IsEmpty());
    sp.param.Text = WString(u" ");
    sp.Render();
    EXPECT_TRUE(LastCharBox.IsEmpty());
    for (int y = 450; y < 650; y += 7)
        for (int x = 450; x < 650; x += 7) ASSERT_EQ(sp.Alpha(x, y), 0);
}

TEST(Render3DChar, NothingToDrawResetsTheBoxes) {
    Scene s;
    s.src.Glyphs[u'A'] = {Square(20, 80, true)};
    s.Render();
    ASSERT_FALSE(LastCharBox.IsEmpty());
    for (const char16* text : {u"", u"\r", u"\n"}) {
        s.param.Text = WString(text);
        s.Render();
        EXPECT_TRUE(LastCharBox.IsEmpty());
        EXPECT_TRUE(s.r.SpanBox.IsEmpty());
    }
    // A lone CR is one empty line: the alpha plane is cleared.
    s.param.Text = WString(u"A");
    s.Render();
    s.param.Text = WString(u"\r");
    s.Render();
    EXPECT_EQ(s.Alpha(550, 556), 0);
}

TEST(Render3DChar, MeasuringPassTouchesNoPixels) {
    Scene s;
    s.src.Glyphs[u'A'] = {Square(20, 80, true)};
    s.r.SetDrawSides(0);
    s.r.SetDrawPixels(0);
    s.Render();
    for (int y = 0; y < s.H; y += 3)
        for (int x = 0; x < s.W; x += 3) {
            ASSERT_EQ(s.Alpha(x, y), 0);
            ASSERT_EQ(s.Red(x, y), 0);
        }
    // The shaded box in the character's own frame: x 20..80, y 20..80 placed 150 below the eye
    // (plus 1 on each side).
    EXPECT_NEAR(s.r.ShadeBox.Left, 19, 1);
    EXPECT_NEAR(s.r.ShadeBox.Right, 81, 1);
    EXPECT_NEAR(s.r.ShadeBox.Top, 169, 1);
    EXPECT_NEAR(s.r.ShadeBox.Bottom, 231, 1);
    EXPECT_FALSE(LastCharBox.IsEmpty());

    // Mode 1 draws nothing at all.
    Scene m;
    m.src.Glyphs[u'A'] = {Square(20, 80, true)};
    m.Render();
    m.r.Text = WString(u"A");
    m.r.Render(1, 1, 1, 0, 0);
    EXPECT_EQ(m.Alpha(550, 556), 0);
    EXPECT_TRUE(m.r.SpanBox.IsEmpty());
}

TEST(Render3DChar, OwnBufferAndPackedOutput) {
    // Without a buffer the driver renders into a block of its own; the box is still published.
    Scene s;
    s.src.Glyphs[u'A'] = {Square(20, 80, true)};
    RenderCubicChar(s.r, s.param, nullptr, 0, 0, nullptr, 1000, 1000);
    EXPECT_FALSE(LastCharBox.IsEmpty());
    EXPECT_GE(LastCharBox.Left, 518);

    // The 32-bit output: drawn pixels packed, the rest the background with alpha 0.
    FakeSource src;
    src.Glyphs[u'A'] = {Square(2, 8, true)};
    src.Cell = 10;
    CubicRenderer r;
    r.SetSource(&src);
    std::vector<uint8_t> colour(static_cast<size_t>(ColorBufferBytes(20, 20)), 0);
    std::vector<uint8_t> out(20 * 20 * 4, 0x77);
    RenderRequest req;
    req.Width = req.Height = 20;
    req.ColorBuffer = colour.data();
    req.OutputBuffer = out.data();
    req.Params.Text = WString(u"A");
    req.Params.FlatColor = 1;
    uint8_t tex[4] = {10, 20, 30, 255};
    req.Params.TexturePixels = tex;
    req.Params.TextureWidth = req.Params.TextureHeight = 1;
    req.Background.Set(1, 2, 3, 255);
    r.ImportParams(req);
    r.ViewOffsetZ = 35;
    EXPECT_EQ(r.Render(1, 0, 1, 0, 0), 1);
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint8_t* o = &out[(y * 20 + x) * 4];
            uint8_t a = colour[ColorPlaneStride(20) * 20 + y * 20 + x];
            if (a) {
                ++inked;
                EXPECT_EQ(o[3], a);
                EXPECT_EQ(o[0], colour[y * ColorPlaneStride(20) + x * 3]);
            } else {
                EXPECT_EQ(o[0], 3);  // blue of the background
                EXPECT_EQ(o[2], 1);
                EXPECT_EQ(o[3], 0);
            }
        }
    EXPECT_GT(inked, 20);
}

TEST(Render3DChar, DegenerateSizesAndViewsDrawSafely) {
    // Damaged parameters put the eye on or in front of the character: nothing may be drawn out
    // of bounds and no conversion may overflow (the sanitizers watch this test).
    struct { int size; int view; } cases[] = {{0, 5}, {-100, 5}, {-100, 0}, {1, 10}, {100000, 10}, {100, 1000}};
    for (const auto& c : cases) {
        Scene s;
        s.src.Glyphs[u'A'] = {Square(20, 80, true), Square(30, 40, false)};
        s.param.Size = c.size;
        s.param.Extra[0] = c.view;
        s.Render();
        if (!LastCharBox.IsEmpty()) {
            EXPECT_GE(LastCharBox.Left, 0) << c.size;
            EXPECT_LE(LastCharBox.Right, s.W - 1) << c.size;
            EXPECT_GE(LastCharBox.Top, 0) << c.size;
            EXPECT_LE(LastCharBox.Bottom, s.H - 1) << c.size;
        }
    }
}
