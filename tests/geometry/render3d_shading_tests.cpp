// 3D text renderer: the pixel stage, one pixel at a time and a run at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/geometry/render3d_fixture.h"

// Each expected alpha is the coverage divided by 257 (65535 / 255) with the fraction dropped:
// 32768 / 257 = 127.5 gives 127, 51401 / 257 gives 200, and 100 / 257 = 0.39 gives 0.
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
        // The stored colour is not scaled by alpha: it stays 255 even where the alpha truncates to
        // 0.
        EXPECT_EQ(b.Blue(col, 0), 255);
        ++col;
    }
}

// The second layer's share depends on the depth test. FaceMode is not set to 1 here, because a
// face pixel wins whatever its depth and the case at depth 150 would then no longer count as
// behind.
TEST(Render3DPixels, BlendBehindAndInFront) {
    // A pixel drawn black at alpha 200, then hit by a white wall with a = 100: behind it the
    // wall only fills up what is left (55 of 255), in front of it the wall covers 100 of 255.
    struct { float wallDepth; int alpha; int colour; } cases[] = {{150, 255, 55}, {50, 255, 100}};
    for (const auto& c : cases) {
        // A fresh bench for each case, since shading leaves alpha, colour and depth behind that
        // would decide the next blend.
        Bench b;
        b.src.R = b.src.G = b.src.B = 0;
        b.Plane(100);
        b.Shade(2, 3, 51401);
        ASSERT_EQ(b.Alpha(2, 3), 200);
        ASSERT_EQ(b.Blue(2, 3), 0);
        b.src.R = b.src.G = b.src.B = 255;
        b.Plane(c.wallDepth);
        b.Shade(2, 3, 25701);  // a = 100
        // The coverages add up to 200 + 100 = 300, so both orders end at the cap of 255. Only the
        // colour tells them apart: white gets 255 - 200 = 55 when behind and its full 100 when in
        // front.
        EXPECT_EQ(b.Alpha(2, 3), c.alpha) << c.wallDepth;
        EXPECT_EQ(b.Blue(2, 3), c.colour) << c.wallDepth;
    }
}

// The expected values fit fill * (light + 0.15 ambient) + 0.1, with light = 1.25 * LightDot and
// never below 0. Fill 128 seen from the front: LightDot is 0.7071, light 0.884, so 0.502 * 1.034 +
// 0.1 = 0.619, which is 157 of 255. Facing away, only the ambient part is left: 255 gives (0.15 +
// 0.1) * 255 = 63. Black still shows the constant 0.1 as 25, and front-lit white is capped at 255.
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
        // FetchColor takes the light from this member, not from an argument, so it has to be set
        // before each call.
        r.LightDot = c.normal.Dot(r.LightRec.Direction);
        BgraPixel k = r.FetchColor(Vec3(3, 4, 0));
        EXPECT_EQ(k.Red(), c.expect) << c.fill;
        EXPECT_EQ(k.Green(), c.expect);
        EXPECT_EQ(k.Blue(), c.expect);
        EXPECT_EQ(k.Alpha(), 255);
    }
    // Facing the light closely: light above 1 adds a white sheen.
    src.R = src.G = src.B = 128;
    // 0.96 * 1.25 = 1.2: the part above 1 is the 0.2 added as sheen.
    r.LightDot = 0.96f;
    EXPECT_EQ(r.FetchColor(Vec3(0, 0, 0)).Red(), 249);  // 128/255 * 1.35 + 0.1 + 0.2
}

TEST(Render3DPixels, BilinearSampling) {
    // Texels: 0 at even x, 255 at odd x; halfway between gives the mean.
    struct Stripes : FakeSource {
        // The row is ignored, so the fractional y of the samples cannot affect the result. For
        // negative x, the & still yields 1 on odd texels.
        void FillColorAt(int x, int, int* r, int* g, int* b) override { *r = *g = *b = (x & 1) ? 255 : 0; }
    } src;
    CubicRenderer r;
    r.SetSource(&src);
    Vec4 c = r.SampleBilinear(Vec3(2.5f, 7.25f, 0));
    EXPECT_FLOAT_EQ(c.X, 0.5f);
    EXPECT_FLOAT_EQ(c.W, 1.0f);
    // The fraction above the floor is 0.25, so texel -1 (255) weighs 0.75 and texel 0 (0) weighs
    // 0.25. Rounding toward zero would pick the wrong pair of texels.
    c = r.SampleBilinear(Vec3(-0.75f, 0, 0));  // floor(-0.75) = -1, an odd texel
    EXPECT_FLOAT_EQ(c.X, 0.75f);
}

// Plot positions include the origin, while the span box is relative to the canvas. The end of a
// run is exclusive: O - 5 to O + 3 inks columns 0 to 2.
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
    // The -3 comes from the single pixel, which is recorded where it was asked for although it
    // draws nothing. The runs are recorded after cutting: otherwise the left side would be -5 and
    // the right side 14 instead of 9.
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
        // 1: the fill's red lands on a step of the 8-bit rounding under the face's light;
        // 2: a plane the rays of one column run along; 3: one whose points there lie far out;
        // 4: nothing drawn before.
        int special = 0;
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
        {"face, colour on a rounding step", 1, 0, 0, 1, 0, 1, 1, 65535, 0, 1},
        {"unlit wall, colour on a rounding step", 0, 0, 0, 1, 0, 1, 1, 45000, 0, 1},
        {"face along a column's rays", 1, 0, 0, 1, 0, 1, 1, 65535, 0, 2},
        {"face far out at a column", 1, 0, 0, 1, 0, 1, 1, 65535, 0, 3},
        {"wall far out at a column", 0, 1, 0, 1, 0, 1, 1, 65535, 0, 3},
        {"wall over a clear canvas", 0, 1, 0, 1, 0, 1, 1, 50000, 0, 4},
    };
    const int W = 160, H = 24;
    // Every case also with the box of the points left untracked, as a measured text is drawn:
    // the pixels, depths and light stay the same.
    for (const bool box : {true, false})
    for (const Case& c : cases) {
        Gradient src;
        Bench run(W, H), one(W, H);
        run.r.TrackShadeBox = box;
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
            if (c.special == 2 || c.special == 3)
                r.SetFacePlane(Vec3(-30, -10, 140), Vec3(-30, 30, 140), Vec3(-30, 20, 120));  // x = -30
            else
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
            // Red 1.395 t + 0.165 under the light below: 200 / 255 for this t.
            if (c.special == 1) r.UniformTexel.X = (200.0f / 255 - 0.165f) / 1.395f;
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
            // Column 78 then has an x offset of 0 (the ray along the plane) or of 2^-20.
            if (c.special == 2) r.ViewOffsetX = 1.0f;
            if (c.special == 3) r.ViewOffsetX = 1.0f - 1.0f / 1048576;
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
                    if (c.special == 4) r.AlphaPlane[i] = 0;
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
            // single pixels after the run: apart, then side by side at their own coverages and
            // next to a short run, as a fill's edge gives them.
            run.r.ShadeBox = one.r.ShadeBox = CharBox{10000, 10000, -10000, -10000};
            if (y % 2) run.r.BeginShading();
            run.r.PlotRun(x0, x1, y, c.coverage);
            run.r.PlotPixel(x1 + 1, y, c.coverage / 2);
            run.r.PlotPixel(x1 + 3, y, c.coverage);
            for (int k = 0; k < 4; ++k) run.r.PlotPixel(x1 + 4 + k, y, c.coverage * (k + 1) / 5);
            run.r.PlotRun(x1 + 8, x1 + 12, y, c.coverage / 3);
            run.r.PlotPixel(x1 + 12 + y % 2, y, c.coverage);
            run.r.EndShading();
            auto shade = [&](int x, int coverage) {
                one.r.ColorCursor = one.r.ColorPlane + y * one.r.Stride + x * 3;
                one.r.AlphaCursor = one.r.AlphaPlane + y * W + x;
                one.r.ShadePixel(x, y, coverage);
            };
            for (int x = x0; x < x1; ++x) shade(x, c.coverage);
            shade(x1 + 1, c.coverage / 2);
            shade(x1 + 3, c.coverage);
            for (int k = 0; k < 4; ++k) shade(x1 + 4 + k, c.coverage * (k + 1) / 5);
            for (int x = x1 + 8; x < x1 + 12; ++x) shade(x, c.coverage / 3);
            shade(x1 + 12 + y % 2, c.coverage);
            if ((box && !same(run.r.ShadeBox, one.r.ShadeBox)) || run.r.LightDot != one.r.LightDot ||
                run.r.Highlight != one.r.Highlight)
                ++rowsWithAnotherState;
        }
        EXPECT_EQ(0, rowsWithAnotherState) << c.name << (box ? "" : ", no box");
        // One fill over every row, over what the rows above left: its box gathers all of them.
        run.r.ShadeBox = one.r.ShadeBox = CharBox{10000, 10000, -10000, -10000};
        run.r.BeginShading();
        for (int y = 0; y < H; ++y) {
            const int x0 = 5 + (y * 7) % 11, x1 = x0 + 3 + (y * 5) % 9;
            run.r.PlotRun(x0, x1, y, c.coverage);
            for (int x = x0; x < x1; ++x) {
                one.r.ColorCursor = one.r.ColorPlane + y * one.r.Stride + x * 3;
                one.r.AlphaCursor = one.r.AlphaPlane + y * W + x;
                one.r.ShadePixel(x, y, c.coverage);
            }
        }
        run.r.EndShading();
        if (box) EXPECT_TRUE(same(run.r.ShadeBox, one.r.ShadeBox)) << c.name;
        EXPECT_TRUE(run.buf == one.buf) << c.name << (box ? "" : ", no box");
        EXPECT_EQ(0, std::memcmp(run.r.DepthBuffer.get(), one.r.DepthBuffer.get(), sizeof(float) * W * H)) << c.name;
        EXPECT_TRUE(same(run.r.PixelBox, one.r.PixelBox)) << c.name;
        EXPECT_FALSE(run.r.PixelBox.IsEmpty()) << c.name;
    }
}

TEST(Render3DPixels, FillsInARowFollowEveryChangeOfTheirTerms) {
    // Fills one after another on one renderer keep what their inputs leave unchanged; each step
    // changes one input between two fills, and the fill must still shade as pixel by pixel does
    // with the new value.
    struct Gradient : FakeSource {
        void FillColorAt(int x, int y, int* r, int* g, int* b) override {
            *r = (x * 9 + y) & 255;
            *g = (y * 31) & 255;
            *b = 200 - (x & 127);
        }
    };
    const int W = 48, H = 4;
    Gradient src;
    Bench run(W, H), one(W, H);
    CharRecord turned;
    turned.SinNeg = Vec3(0.3f, -0.2f, 0.1f);
    turned.CosNeg = Vec3(0.9539f, 0.9798f, 0.995f);
    turned.Sin = Vec3(-0.3f, 0.2f, -0.1f);
    turned.Cos = turned.CosNeg;
    for (Bench* b : {&run, &one}) {
        CubicRenderer& r = b->r;
        r.SetSource(&src);
        // A lit wall, tilted.
        r.SetFacePlane(Vec3(-20, -8, 130), Vec3(-15, 25, 160), Vec3(30, 15, 115));
        r.DepthMin = 110;
        r.DepthMax = 170;
        r.DrawingSides = r.Lighting = 1;
        r.CornerA = Vec3(-15, -4, 125);
        r.CornerB = Vec3(28, 10, 145);
        r.NormalA = Vec3(0.8f, -0.6f, 0);
        r.NormalB = Vec3(-0.6f, 0.8f, 0);
        r.LightRec.Direction = Vec3(-0.6f, -0.48f, -0.64f);
        for (int k = 0; k < 3; ++k) {
            r.LightRec.Color[k] = 1.1f + 0.2f * k;
            r.LightRec.Ambient[k] = 0.2f;
            r.ObjectColorF[k] = 0.3f * k;
        }
        r.LightDot = 0.5f;
        r.FillUniform = true;
        r.UniformTexel = Vec4(0.3f, 0.55f, 0.9f, 1.0f);
        r.CurrentChar.Color = Rgb48(50000, 20000, 9000);
        r.FrameIndex = 3;
        r.FrameCount = 9;
        r.CenterX = 20;
        r.CenterY = 2;
        r.ViewOffsetX = 1.5f;
        r.ViewOffsetY = -2.25f;
        r.OriginX = r.OriginY = 0;
    }
    struct Step {
        const char* name;
        void (*change)(CubicRenderer& r, const CharRecord& turned);
    };
    const Step steps[] = {
        {"first fill", [](CubicRenderer&, const CharRecord&) {}},
        {"same again", [](CubicRenderer&, const CharRecord&) {}},
        {"centre x", [](CubicRenderer& r, const CharRecord&) { r.CenterX = 23; }},
        {"centre y", [](CubicRenderer& r, const CharRecord&) { r.CenterY = 0; }},
        {"view offset x", [](CubicRenderer& r, const CharRecord&) { r.ViewOffsetX = 0.5f; }},
        {"view offset y", [](CubicRenderer& r, const CharRecord&) { r.ViewOffsetY = 1.25f; }},
        {"viewer distance", [](CubicRenderer& r, const CharRecord&) { r.ViewerDistance = 130; }},
        {"rotation", [](CubicRenderer& r, const CharRecord& t) { r.SetRotationTerms(t); }},
        {"light direction", [](CubicRenderer& r, const CharRecord&) { r.LightRec.Direction = Vec3(0.5f, -0.5f, -0.7071f); }},
        {"light colour", [](CubicRenderer& r, const CharRecord&) { r.LightRec.Color[1] = 0.7f; }},
        {"ambient", [](CubicRenderer& r, const CharRecord&) { r.LightRec.Ambient[2] = 0.45f; }},
        {"texel", [](CubicRenderer& r, const CharRecord&) { r.UniformTexel.Y = 0.1f; }},
        {"flash", [](CubicRenderer& r, const CharRecord&) { r.ArrangementType = 8; }},
        {"flash frame", [](CubicRenderer& r, const CharRecord&) { r.FrameIndex = 6; }},
        {"flash frames", [](CubicRenderer& r, const CharRecord&) { r.FrameCount = 14; }},
        {"no flash", [](CubicRenderer& r, const CharRecord&) { r.ArrangementType = 0; }},
        {"flat colour", [](CubicRenderer& r, const CharRecord&) { r.CurrentChar.FlatColor = 1; }},
        {"flat colour's colour", [](CubicRenderer& r, const CharRecord&) { r.CurrentChar.Color.G = 60000; }},
        {"character's frame", [](CubicRenderer& r, const CharRecord&) { r.CurrentChar.FlatColor = 0; }},
        {"fill from the source", [](CubicRenderer& r, const CharRecord&) { r.FillUniform = false; }},
        {"uniform fill", [](CubicRenderer& r, const CharRecord&) { r.FillUniform = true; }},
        {"measuring", [](CubicRenderer& r, const CharRecord&) { r.DrawPixels = 0; }},
        {"drawing", [](CubicRenderer& r, const CharRecord&) { r.DrawPixels = 1; }},
        {"box untracked", [](CubicRenderer& r, const CharRecord&) { r.TrackShadeBox = false; }},
        {"box tracked", [](CubicRenderer& r, const CharRecord&) { r.TrackShadeBox = true; }},
    };
    auto same = [](const CharBox& a, const CharBox& b) {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    };
    std::vector<uint8_t> before;
    CharBox boxBefore;
    for (const Step& s : steps) {
        for (Bench* b : {&run, &one}) {
            s.change(b->r, turned);
            std::fill(b->buf.begin(), b->buf.end(), 0);
            b->r.ShadeBox = CharBox{10000, 10000, -10000, -10000};
        }
        run.r.BeginShading();
        run.r.PlotRun(0, W, 1, 65535);
        run.r.EndShading();
        for (int x = 0; x < W; ++x) one.Shade(x, 1, 65535);
        EXPECT_TRUE(run.buf == one.buf) << s.name;
        if (run.r.TrackShadeBox) {
            EXPECT_TRUE(same(run.r.ShadeBox, one.r.ShadeBox)) << s.name;
        }
        // Every change shows, so that a fill left with the old value would be found.
        if (&s != &steps[0] && &s != &steps[1]) {
            EXPECT_TRUE(run.buf != before || !same(run.r.ShadeBox, boxBefore)) << s.name;
        }
        before = run.buf;
        boxBefore = run.r.ShadeBox;
    }
}
