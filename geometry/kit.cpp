/*
 * Keeps a box as two corners plus a flag bit marking it as set; overlap tests and unions order
 * copies, leaving their argument untouched.
 */
#include "geometry/kit.h"

void BBox2::Clear() {
    X1 = Y1 = X2 = Y2 = 0.0f;
    Flags &= static_cast<uint8_t>(~1u);
}

void BBox2::Set(const Vec2& p0, const Vec2& p1, bool normalise) {
    X1 = p0.X;
    Y1 = p0.Y;
    X2 = p1.X;
    Y2 = p1.Y;
    Flags |= 1;
    if (normalise) Normalise();
}

void BBox2::Copy(const BBox2& other, bool normalise) {
    X1 = other.X1;
    Y1 = other.Y1;
    X2 = other.X2;
    Y2 = other.Y2;
    // Only bit 0 comes from the other box; this box keeps its remaining flag bits.
    Flags = static_cast<uint8_t>((Flags & ~1u) | (other.Flags & 1u));
    if (normalise) Normalise();
}

void BBox2::Normalise() {
    if (!IsValid()) return;
    if (X1 > X2) {
        float t = X1;
        X1 = X2;
        X2 = t;
    }
    if (Y1 > Y2) {
        float t = Y1;
        Y1 = Y2;
        Y2 = t;
    }
}

bool BBox2::Intersects(const BBox2& other) const {
    if (!IsValid() || !other.IsValid()) return false;
    BBox2 a, b;
    a.Copy(*this, true);
    b.Copy(other, true);
    // Touching edges count: x spans 0..1 and 1..2 test 1 > 1, which is false.
    return !(a.X1 > b.X2 || b.X1 > a.X2 || a.Y1 > b.Y2 || b.Y1 > a.Y2);
}

void BBox2::Union(const BBox2& other) {
    if (!other.IsValid()) return;
    BBox2 o;
    o.Copy(other, true);
    if (!IsValid()) {
        Copy(o, false);
        return;
    }
    // Only o was ordered, so this box's corners must already run low to high.
    if (o.X1 < X1) X1 = o.X1;
    if (o.Y1 < Y1) Y1 = o.Y1;
    if (o.X2 > X2) X2 = o.X2;
    if (o.Y2 > Y2) Y2 = o.Y2;
}
