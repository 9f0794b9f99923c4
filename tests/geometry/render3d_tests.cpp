// 3D text renderer: the parameter tables, the render loop and whole characters through the
// character driver.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/geometry/render3d_fixture.h"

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
// The render loop and whole characters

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
    CubicCharMemory memory;
    RenderCubicChar(r, memory, p, nullptr, 0, 0, nullptr, 5000, 5001);
    EXPECT_TRUE(LastCharBox.IsEmpty());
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
    RenderCubicChar(s.r, s.memory, s.param, nullptr, 0, 0, nullptr, 1000, 1000);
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

TEST(Render3DChar, LastBoxKeepsTheFirstFrame) {
    // A render of frame 0 keeps its box; a later frame's box is merged with it, rows counted
    // from the bottom of the canvas.
    Scene s;
    s.src.Glyphs[u'A'] = {Square(20, 80, true)};
    s.Render();
    const CharBox first = s.r.PixelBox;
    ASSERT_FALSE(first.IsEmpty());
    int l = 0, t = 0, r = 0, b = 0;
    s.r.GetLastBox(&l, &t, &r, &b);
    EXPECT_EQ(l, first.Left);
    EXPECT_EQ(r, first.Right);
    EXPECT_EQ(t, s.H - 1 - first.Bottom);
    EXPECT_EQ(b, s.H - 1 - first.Top);

    s.src.Glyphs[u'A'] = {Square(200, 260, true)};
    s.r.FrameIndex = 1;
    ASSERT_EQ(s.r.Render(1, 0, 1, 0, 0), 1);
    const CharBox later = s.r.PixelBox;
    ASSERT_GT(later.Right, first.Right);
    ASSERT_GT(later.Bottom, first.Bottom);
    s.r.GetLastBox(&l, &t, &r, &b);
    EXPECT_EQ(l, first.Left);
    EXPECT_EQ(r, later.Right);
    EXPECT_EQ(t, s.H - 1 - later.Bottom);
    EXPECT_EQ(b, s.H - 1 - first.Top);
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

// The projected solid box holds every pixel the character inks and hugs it, and a canvas-edge
// check from it leaves undrawn exactly the characters that would be cut, while a character that
// fits renders byte for byte as without the check.
TEST(Render3DChar, SolidBoxHoldsTheInkAndSkipsOnlyWhatTheCanvasCuts) {
    struct Case {
        float x0, y0, x1, y1;  // the rectangle glyph
        int cell, size;        // cell height (the walls' depth follows it) and text size
        int view, depth;       // option values: view position and depth slider
        bool fits;
    } cases[] = {
        {20, 20, 80, 80, 100, 100, 5, 9, true},
        {20, 20, 80, 80, 100, 100, 0, 0, true},
        {10, 10, 90, 90, 100, 100, 10, 9, true},
        {300, 300, 700, 700, 300, 300, 5, 0, false},     // the face runs off the right and bottom edges
        {20, -495, 200, -300, 300, 600, 5, 9, false},    // only the walls rise above the top edge
        {-700, -700, -520, -520, 100, 100, 5, 0, false}, // wholly left of and above the canvas
        {20, 20, 480, 480, 480, 480, 0, 5, false},       // walls toward a vanishing point off to the side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << " size " << c.size << " view " << c.view);
        auto scene = [&](Scene& s) {
            s.src.Glyphs[u'A'] = {LinePoints({Vec2(c.x0, c.y1), Vec2(c.x0, c.y0), Vec2(c.x1, c.y0), Vec2(c.x1, c.y1)})};
            s.src.Cell = c.cell;
            s.param.Size = c.size;
            s.param.Extra[0] = c.view;
            s.param.Extra[1] = c.depth;
        };
        // On a 3000 canvas the 1000 one's pixels lie 1000 across and down.
        Scene big;
        big.W = big.H = 3000;
        big.buf.assign(static_cast<size_t>(ColorBufferBytes(3000, 3000)), 0);
        scene(big);
        big.Render();
        const CharBox ink = big.r.PixelBox;
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_FALSE(big.r.SkippedBeyond);
        EXPECT_GE(ink.Left, std::floor(big.r.SolidMinX) - 1);
        EXPECT_GE(ink.Top, std::floor(big.r.SolidMinY) - 1);
        EXPECT_LE(ink.Right, big.r.SolidMaxX + 1);
        EXPECT_LE(ink.Bottom, big.r.SolidMaxY + 1);
        EXPECT_LE(big.r.SolidMaxX - big.r.SolidMinX, ink.Right - ink.Left + 4);
        EXPECT_LE(big.r.SolidMaxY - big.r.SolidMinY, ink.Bottom - ink.Top + 4);

        Scene plain, checked;
        scene(plain);
        scene(checked);
        plain.Render();
        checked.r.SkipBeyondCanvas = true;
        checked.Render();
        EXPECT_EQ(!c.fits, checked.r.SkippedBeyond);
        EXPECT_NEAR(checked.r.SolidMinX, big.r.SolidMinX - 1000, 0.01);
        EXPECT_NEAR(checked.r.SolidMaxY, big.r.SolidMaxY - 1000, 0.01);
        if (c.fits) {
            EXPECT_TRUE(plain.buf == checked.buf);
        } else {
            EXPECT_TRUE(checked.r.PixelBox.IsEmpty());
            EXPECT_TRUE(LastCharBox.IsEmpty());
        }
    }
}

// A canvas whose centre is moved by whole pixels holds the same picture as a larger one, moved.
TEST(Render3DChar, MovedCentreMovesThePicture) {
    auto scene = [](Scene& s, int w, int h) {
        s.W = w;
        s.H = h;
        s.buf.assign(static_cast<size_t>(ColorBufferBytes(w, h)), 0);
        s.src.Glyphs[u'A'] = {Square(300, 700, true)};
        s.src.Cell = 300;
        s.param.Size = 300;
    };
    Scene big, cut;
    scene(big, 2000, 2000);  // centre 1000, 1000
    scene(cut, 900, 900);    // its corner at 850, 900 of the big one
    cut.r.CentreShiftX = 1000 - 850 - 450;
    cut.r.CentreShiftY = 1000 - 900 - 450;
    big.Render();
    cut.Render();
    const CharBox b = big.r.PixelBox, c = cut.r.PixelBox;
    ASSERT_FALSE(c.IsEmpty());
    EXPECT_EQ(b.Left, c.Left + 850);
    EXPECT_EQ(b.Top, c.Top + 900);
    EXPECT_EQ(b.Right, c.Right + 850);
    EXPECT_EQ(b.Bottom, c.Bottom + 900);
    int differ = 0;
    for (int y = 0; y < cut.H; ++y)
        for (int x = 0; x < cut.W; ++x)
            differ += cut.Alpha(x, y) != big.Alpha(x + 850, y + 900) || cut.Blue(x, y) != big.Blue(x + 850, y + 900);
    // Only rounding of the projected points at the last bit may tell them apart.
    EXPECT_LE(differ, 10);
}
