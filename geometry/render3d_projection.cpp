// The 3D renderer's projection and depth: rotations about a pivot and back into a character's
// frame, the perspective projection from the eye and a canvas pixel back onto the plane being
// filled, and the depth buffer's test.
#include <cmath>

#include "geometry/render3d.h"
#include "geometry/render3d_detail.h"

// A zero vector is left as it is rather than divided by zero.
void CubicRenderer::Normalize(Vec3& v) {
    float len = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    if (len != 0) {
        v.X /= len;
        v.Y /= len;
        v.Z /= len;
    }
}

// Has to run for a character before its points are turned; InverseRotate reads the Neg terms from
// here.
void CubicRenderer::SetRotationTerms(const CharRecord& c) {
    RotSin[0] = c.Sin.X;
    RotSin[1] = c.Sin.Y;
    RotSin[2] = c.Sin.Z;
    RotCos[0] = c.Cos.X;
    RotCos[1] = c.Cos.Y;
    RotCos[2] = c.Cos.Z;
    RotSinNeg[0] = c.SinNeg.X;
    RotSinNeg[1] = c.SinNeg.Y;
    RotSinNeg[2] = c.SinNeg.Z;
    RotCosNeg[0] = c.CosNeg.X;
    RotCosNeg[1] = c.CosNeg.Y;
    RotCosNeg[2] = c.CosNeg.Z;
}

// Turns about z, then x, then y, around o. The run loops in the shading stage repeat these steps,
// so the order must stay alike.
void CubicRenderer::InverseRotate(Vec3& p, const Vec3& o) const {
    const float snx = RotSinNeg[0], cnx = RotCosNeg[0], sny = RotSinNeg[1], cny = RotCosNeg[1];
    const float snz = RotSinNeg[2], cnz = RotCosNeg[2];
    Vec3 a = p - o;
    float f = a.Y * snz + a.X * cnz;
    float e = a.Y * cnz - a.X * snz;
    float l = a.Z * cnx - e * snx;
    float y = a.Z * snx + e * cnx;
    float x = f * cny - l * sny;
    float z = f * sny + l * cny;
    p = Vec3(x + o.X, y + o.Y, z + o.Z);
}

Vec3 CubicRenderer::ToCharFrame(const Vec3& p) const {
    Vec3 q = p;
    InverseRotate(q, Vec3(0, 0, ViewerDistance));
    return q;
}

// With ViewerDistance 1000, X = 50 at Z = 500 lands 100 pixels from the centre. Z = 0 gives no
// finite result, so callers check.
Vec2 CubicRenderer::Project(const Vec3& p) const {
    float f = ViewerDistance;
    return Vec2(f * p.X / p.Z + OriginX + ViewOffsetX + CenterX, f * p.Y / p.Z + OriginY - ViewOffsetY + CenterY);
}

Vec3 CubicRenderer::Unproject(int col, int row) const {
    Vec3 d(col - CenterX - ViewOffsetX, row - CenterY + ViewOffsetY, ViewerDistance);
    float s = PlaneNormal.Dot(d);
    // The point d * k lies on the plane where k = -PlaneD / (N . d); a ray along the plane gets a
    // far point instead.
    Vec3 p = s != 0 ? d * (-PlaneD / s) : Vec3(0, 0, 100000);
    // Walls only: Z is held to the quad's range, while X and Y stay.
    if (!FaceMode) {
        if (p.Z < DepthMin) p.Z = DepthMin;
        if (p.Z > DepthMax) p.Z = DepthMax;
    }
    return p;
}

void CubicRenderer::SetFacePlane(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = (b - a).Cross(c - b);
    Normalize(n);
    PlaneNormal = n;
    // Chosen so that N . p + PlaneD = 0 on the plane.
    PlaneD = -n.Dot(a);
}

void CubicRenderer::ZWrite(int col, int row, float z) {
    DepthBuffer[static_cast<size_t>(col) + static_cast<size_t>(row) * CanvasWidth] = z;
}

// Returns 1 to draw, 2 to only fill up a partly covered pixel from behind, 0 for hidden. Smaller z
// is nearer and ties pass.
int CubicRenderer::ZTest(int col, int row, float z) {
    size_t i = static_cast<size_t>(col) + static_cast<size_t>(row) * CanvasWidth;
    if (FaceMode) {
        DepthBuffer[i] = -900000.0f;
        return 1;
    }
    if (DepthBuffer[i] >= z) {
        DepthBuffer[i] = z;
        return 1;
    }
    int alpha = AlphaPlane[i];
    return (alpha > 0 && alpha < 255) ? 2 : 0;
}
