#include "effects/outline_parser.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t ReadFixed(const uint8_t* p) {
    int32_t v;
    uint32_t u = ReadU32(p);
    std::memcpy(&v, &u, sizeof v);
    return v;
}
Vec2 ReadPoint(const uint8_t* p, int ascent) { return FixedToPoint(ReadFixed(p), ReadFixed(p + 4), ascent); }

constexpr size_t kHeaderBytes = 16;  // cb, type, start point
constexpr size_t kCurveHeadBytes = 4;  // type, point count
constexpr size_t kPointBytes = 8;

// Parses the curve records of one polygon into c; false when a record overruns the polygon.
bool ParseCurves(const uint8_t* p, size_t bytes, int ascent, Contour& c) {
    Vec2 cur = *c.Points.At(0);
    size_t pos = 0;
    while (pos < bytes) {
        if (bytes - pos < kCurveHeadBytes) return false;
        uint16_t type = ReadU16(p + pos);
        size_t n = ReadU16(p + pos + 2);
        pos += kCurveHeadBytes;
        if ((bytes - pos) / kPointBytes < n) return false;
        const uint8_t* pts = p + pos;
        pos += n * kPointBytes;
        size_t i = 0;
        if (type == kPrimQSpline) {
            // Off-curve points q0..q(n-2) with implied on-curve midpoints; the last point ends
            // the spline. Each quadratic piece becomes the cubic with the same curve.
            for (; i + 1 < n; ++i) {
                Vec2 q1 = ReadPoint(pts + i * kPointBytes, ascent);
                Vec2 q2 = ReadPoint(pts + (i + 1) * kPointBytes, ascent);
                Vec2 m = (i + 2 == n) ? q2 : Vec2((q1.X + q2.X) / 2.0f, (q1.Y + q2.Y) / 2.0f);
                c.Points.Add(Vec2((cur.X + 2.0f * q1.X) / 3.0f, (cur.Y + 2.0f * q1.Y) / 3.0f));
                c.Points.Add(Vec2((2.0f * q1.X + m.X) / 3.0f, (2.0f * q1.Y + m.Y) / 3.0f));
                c.Points.Add(m);
                cur = m;
            }
            continue;
        }
        if (type == kPrimCSpline) {
            // Cubic records (outline fonts with cubic curves) already hold c1, c2, end triples.
            for (; i + 3 <= n; i += 3) {
                c.Points.Add(ReadPoint(pts + i * kPointBytes, ascent));
                c.Points.Add(ReadPoint(pts + (i + 1) * kPointBytes, ascent));
                cur = ReadPoint(pts + (i + 2) * kPointBytes, ascent);
                c.Points.Add(cur);
            }
        }
        // Lines (and any points left over): straight cubic segments.
        for (; i < n; ++i) {
            Vec2 pt = ReadPoint(pts + i * kPointBytes, ascent);
            c.Points.Add(cur);
            c.Points.Add(pt);
            c.Points.Add(pt);
            cur = pt;
        }
    }
    return true;
}

}  // namespace

Vec2 FixedToPoint(int32_t x, int32_t y, int ascent) {
    return Vec2(static_cast<float>(x / 65536.0), static_cast<float>(ascent - y / 65536.0));
}

int ParseNativeOutline(const uint8_t* buffer, size_t size, int ascent, DynArray<Contour>* out) {
    if (!buffer || !out) return 0;
    int added = 0;
    size_t offset = 0;
    while (size - offset >= kHeaderBytes) {
        const uint8_t* head = buffer + offset;
        size_t cb = ReadU32(head);
        if (cb < kHeaderBytes || cb > size - offset) break;
        Contour c(0, 16);
        c.Points.Add(ReadPoint(head + 8, ascent));
        if (!ParseCurves(head + kHeaderBytes, cb - kHeaderBytes, ascent, c)) break;
        out->Add(c);
        ++added;
        offset += cb;
    }
    return added;
}
