// Builds glyph outline buffers in the native polygon/curve record form, for tests of the outline
// parser and fake glyph sources. Coordinates are font units (y up from the baseline) in pixels.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

class NativeOutlineBuilder {
public:
    using Pt = std::pair<double, double>;

    static int32_t Fixed(double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); }

    NativeOutlineBuilder& Polygon(Pt start) {
        Close();
        open_ = bytes_.size();
        PutU32(0);  // cb, patched when the polygon closes
        PutU32(24); // TT_POLYGON_TYPE
        PutPoint(start);
        return *this;
    }
    NativeOutlineBuilder& Curve(uint16_t type, const std::vector<Pt>& points) {
        PutU16(type);
        PutU16(static_cast<uint16_t>(points.size()));
        for (const Pt& p : points) PutPoint(p);
        return *this;
    }
    NativeOutlineBuilder& Lines(const std::vector<Pt>& points) { return Curve(1, points); }
    NativeOutlineBuilder& QSpline(const std::vector<Pt>& points) { return Curve(2, points); }
    NativeOutlineBuilder& CSpline(const std::vector<Pt>& points) { return Curve(3, points); }

    std::vector<uint8_t> Bytes() {
        Close();
        return bytes_;
    }

    // A closed rectangle from (x0, y0) to (x1, y1) as one polygon of lines.
    static std::vector<uint8_t> Rect(double x0, double y0, double x1, double y1) {
        NativeOutlineBuilder b;
        b.Polygon({x0, y0}).Lines({{x1, y0}, {x1, y1}, {x0, y1}});
        return b.Bytes();
    }

    // Patches a 32-bit value at a byte offset (for damaging buffers on purpose).
    static void PatchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    static void PatchU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }

private:
    void Close() {
        if (open_ == kNone) return;
        PatchU32(bytes_, open_, static_cast<uint32_t>(bytes_.size() - open_));
        open_ = kNone;
    }
    void PutU32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void PutU16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void PutPoint(Pt p) {
        PutU32(static_cast<uint32_t>(Fixed(p.first)));
        PutU32(static_cast<uint32_t>(Fixed(p.second)));
    }

    static constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<uint8_t> bytes_;
    size_t open_ = kNone;
};
