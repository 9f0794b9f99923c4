#include "effects/tool_gradation.h"

#include <cmath>
#include <cstdint>

namespace {

// Into -180..180, the range the quadrant formulas cover.
int NormalAngle(int angle) {
    int a = angle % 360;
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

// Truncation toward zero to 64 bits, then the low 8 bits; a value no float can reach stays 0.
uint8_t Channel(float v) {
    if (!(v > -9.0e18f && v < 9.0e18f)) return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(v) & 0xFF);
}

}  // namespace

void ToolGradation::Set(const std::vector<GradationPoint>& stops, int kind, int angle, int style, int width,
                        int height) {
    Stops.insert(Stops.end(), stops.begin(), stops.end());
    Kind = kind;
    Angle = angle;
    Style = style;
    Width = width;
    Height = height;
}

void ToolGradation::ColorAt(ColorRGB& out, int x, int y) {
    out = Kind == kLinear ? ColorAtLinear(x, y) : ColorRGB();
}

// The start line passes through a corner of the area (top-left for 0..89, top-right for
// 90..180, taking c = angle + 180 for negative angles) perpendicular to the gradient direction of
// slope f; the pixel's value is its distance from that line, and the axis runs to the far corner.
float ToolGradation::AxisDistance(int angle, float lw, float lh, float X, float Y) {
    const int c = angle < 0 ? angle + 180 : angle;
    const int q = c / 45;
    const int k = q == 0 ? c : q == 1 ? 90 - c : q == 2 ? c - 90 : 180 - c;
    const float t = static_cast<float>(static_cast<double>(k) / 45.0);
    const bool fromTopRight = q >= 2;

    float f;
    bool vertical = false;  // the nearly vertical direction used when the slope has no finite value
    switch (q) {
    case 0: {
        float s = lh / 2;
        f = ((s + t * s) - (s - t * s)) / lw;
        break;
    }
    case 1: {
        float s = lw / 2;
        f = lh / ((s + t * s) - (s - t * s));
        break;
    }
    case 2: {
        float s = lw / 2;
        float a = s + t * s;
        float b = s - t * s;
        vertical = a == b;
        f = vertical ? lh * -100 : lh / (b - a);
        break;
    }
    default: {
        float s = lh / 2;
        float a = s + t * s;
        float b = s - t * s;
        f = (b - a) / lw;
        break;
    }
    }
    const float g = -1 / f;

    if (std::isfinite(f) && f != 0 && std::isfinite(g)) {
        const float h = fromTopRight ? -(lw * g) : 0.0f;
        float m = (h - (Y - f * X)) / (f - g);
        float o = g * m + h;
        const float d = std::sqrt((m - X) * (m - X) + (o - Y) * (o - Y));
        if (!fromTopRight) {
            m = (h - (lh - f * lw)) / (f - g);
            o = g * m + h;
            AxisLength = std::sqrt((lw - m) * (lw - m) + (lh - o) * (lh - o));
        } else {
            m = (h - lh) / (f - g);
            o = g * m + h;
            AxisLength = std::sqrt(m * m + (lh - o) * (lh - o));
        }
        return d;
    }

    // The slope is 0 or has no finite value: an area one pixel wide or high, or 180 degrees
    // (t = 0 away from the vertical case). Distances along the direction vector (dx, dy) whose
    // ratio the slope is give what the formulas above tend to as the slope goes there.
    float dx, dy;
    switch (q) {
    case 0: dx = lw; dy = t * lh; break;
    case 1: dx = t * lw; dy = lh; break;
    case 2:
        if (vertical) {
            dx = 1;
            dy = lh * -100;
        } else {
            dx = -t * lw;
            dy = lh;
        }
        break;
    default: dx = lw; dy = -t * lh; break;
    }
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) {  // a single pixel
        AxisLength = 0;
        return 0;
    }
    const float cx = fromTopRight ? lw : 0.0f;
    const float farX = fromTopRight ? 0.0f : lw;
    AxisLength = std::fabs((farX - cx) * dx + lh * dy) / len;
    return std::fabs((X - cx) * dx + Y * dy) / len;
}

ColorRGB ToolGradation::ColorAtLinear(int x, int y) {
    if (Stops.size() < 2 || Width < 1 || Height < 1) return ColorRGB();
    const float lw = static_cast<float>(Width - 1);
    const float lh = static_cast<float>(Height - 1);
    SpanY = lh;
    const float X = static_cast<float>(x);
    const float Y = static_cast<float>(y);
    AxisLength = lw;
    float d = X;

    const int angle = NormalAngle(Angle);
    if (angle != 0) {
        d = AxisDistance(angle, lw, lh, X, Y);
        if (angle < 0) d = AxisLength - d;  // the gradient runs from the far end
    }

    const size_t n = Stops.size();
    size_t i = 0;
    while (i < n && !(d <= AxisLength * static_cast<float>(Stops[i].Position) / 1000)) ++i;

    GradationPoint lower, upper;
    if (i == 0) {
        lower.Color = Stops[0].Color;
        lower.Position = 0;
        upper = Stops[0];
    } else if (i == n) {
        lower = Stops[n - 1];
        upper.Color = Stops[n - 1].Color;
        upper.Position = 1000;
    } else {
        lower = Stops[i - 1];
        upper = Stops[i];
    }

    const float p0 = AxisLength * static_cast<float>(lower.Position) / 1000;
    float span = AxisLength * static_cast<float>(upper.Position) / 1000 - p0;
    if (span == 0) span = 1;
    const float T = (d - p0) / span;
    auto mix = [T](uint8_t a, uint8_t b) {
        return Channel(static_cast<float>(a) * (1 - T) + static_cast<float>(b) * T);
    };
    return ColorRGB(mix(lower.Color.R, upper.Color.R), mix(lower.Color.G, upper.Color.G),
                    mix(lower.Color.B, upper.Color.B));
}

bool PaintGradation(const GradationItem* item, Image32* image) {
    if (!item || !image || item->Points.size() < 2 || image->Empty()) return false;
    if (image->Pixels.size() != static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height)) return false;
    ToolGradation tool;
    tool.Set(item->Points, ToolGradation::kLinear, item->Angle, item->Value3, image->Width, image->Height);
    for (int y = 0; y < image->Height; ++y) {
        uint32_t* row = image->Row(y);
        for (int x = 0; x < image->Width; ++x) {
            ColorRGB c;
            tool.ColorAt(c, x, y);
            row[x] = PackBGRA(c.B, c.G, c.R, 255);
        }
    }
    return true;
}
