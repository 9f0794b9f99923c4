// 3D text renderer: projection, rotations and the depth test.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/render3d_fixture.h"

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
