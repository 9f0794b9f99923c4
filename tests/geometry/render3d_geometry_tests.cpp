// 3D text renderer: wall normals, clipping to the canvas, and the faces and walls of whole
// extruded characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/geometry/render3d_fixture.h"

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
