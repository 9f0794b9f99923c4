/*
 * Builds shapes as inside tests with a bounding box and paints them with soft edges into a buffer
 * of premultiplied doubles. Rect, Circle and the like make the basic shapes, and Union, Subtract,
 * Transform and their kin wrap copies of those tests in a new one. Canvas::Fill visits the pixels
 * of a shape's box, turns the test into a coverage by sampling, and blends the colour by that
 * share. Later fills lie over earlier ones, so the order of calls decides the picture. Values stay
 * unrounded until ToImage, so stacked fills gather no rounding errors.
 */
#include "tools/skingen/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples along one side of a pixel. Coverage moves in steps of 1/256, and the cost of a fill
// grows with the square of this number.
constexpr int kGrid = 16;

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Squared distance from a point to a segment; callers compare it with a squared half-width and
// need no root. Clamping t to the two ends is what makes strokes end round.
double SegmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // With both ends in one place len2 is 0; t stays 0 and the result is the distance to that
    // point, so the stroke becomes a dot.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = Clamp(t, 0.0, 1.0);
    const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return ex * ex + ey * ey;
}

}  // namespace

// The right and bottom edges are left out, so rectangles that share an edge never both claim a
// sample.
Shape Rect(double x0, double y0, double x1, double y1) {
    return {[=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, x0, y0, x1, y1};
}

Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
    return {[=](double x, double y) {
                if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
                // The nearest point of the rectangle shrunk by r. Within the straight parts the
                // distance stays under r; at a corner it rounds: for a 10 x 10 box with r = 3, (1,
                // 1) clamps to (3, 3) and 8 <= 9 is inside, while (0.5, 0.5) gives 12.5 and is
                // outside. r must not exceed half the shorter side, or the clamp's limits cross.
                const double cx = Clamp(x, x0 + r, x1 - r), cy = Clamp(y, y0 + r, y1 - r);
                const double dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= r * r;
            },
            x0, y0, x1, y1};
}

Shape Circle(double cx, double cy, double r) {
    return {[=](double x, double y) {
                const double dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= r * r;
            },
            cx - r, cy - r, cx + r, cy + r};
}

Shape Segment(double ax, double ay, double bx, double by, double hw) {
    return {[=](double x, double y) { return SegmentDistance2(x, y, ax, ay, bx, by) <= hw * hw; },
            std::min(ax, bx) - hw, std::min(ay, by) - hw, std::max(ax, bx) + hw, std::max(ay, by) + hw};
}

Shape Polyline(const std::vector<double>& xy, double hw) {
    // Starts inside out so that the first point sets all four sides. With no points it stays that
    // way and Fill visits no pixel.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i] - hw);
        x1 = std::max(x1, xy[i] + hw);
        y0 = std::min(y0, xy[i + 1] - hw);
        y1 = std::max(y1, xy[i + 1] + hw);
    }
    // The capture copies the whole point list, so the shape outlives the caller's vector. A single
    // point makes no segment and draws nothing.
    return {[=](double x, double y) {
                for (size_t i = 0; i + 3 < xy.size(); i += 2)
                    if (SegmentDistance2(x, y, xy[i], xy[i + 1], xy[i + 2], xy[i + 3]) <= hw * hw) return true;
                return false;
            },
            x0, y0, x1, y1};
}

Shape Polygon(const std::vector<double>& xy) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]);
        x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]);
        y1 = std::max(y1, xy[i + 1]);
    }
    return {[=](double x, double y) {
                bool in = false;
                const size_t n = xy.size() / 2;
                // j trails i and starts at the last point, which closes the outline without
                // repeating the first point.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                    // Counts the edges crossed to the right of the point. The first half is false
                    // for a level edge, so the division never meets yj == yi, and a corner shared
                    // by two edges is not counted twice on the way through.
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
                }
                return in;
            },
            x0, y0, x1, y1};
}

Shape Union(const Shape& a, const Shape& b) {
    return {[=](double x, double y) { return a.Inside(x, y) || b.Inside(x, y); }, std::min(a.x0, b.x0),
            std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Shape Intersect(const Shape& a, const Shape& b) {
    // Boxes that do not meet give an inverted box, which is harmless: no sample passes both tests.
    return {[=](double x, double y) { return a.Inside(x, y) && b.Inside(x, y); }, std::max(a.x0, b.x0),
            std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Shape Subtract(const Shape& a, const Shape& b) {
    // Taking something away cannot enlarge a, so its box still holds.
    return {[=](double x, double y) { return a.Inside(x, y) && !b.Inside(x, y); }, a.x0, a.y0, a.x1, a.y1};
}

Shape Transform(const Shape& a, double s, double dx, double dy) {
    // The point is mapped back into a's own space, while the box is mapped forward. With s = 0.5
    // and no shift, 3.5 on the canvas asks a about 7. s must be above 0: the sides of the box
    // would swap for a negative one.
    return {[=](double x, double y) { return a.Inside((x - dx) / s, (y - dy) / s); }, a.x0 * s + dx,
            a.y0 * s + dy, a.x1 * s + dx, a.y1 * s + dy};
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0) {}

void Canvas::Clear(Rgb c, double alpha) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        // Colour is stored already multiplied by alpha: 255 at alpha 0.5 is kept as 127.5.
        px_[i] = c.r * alpha;
        px_[i + 1] = c.g * alpha;
        px_[i + 2] = c.b * alpha;
        px_[i + 3] = alpha;
    }
}

double Canvas::Coverage(const Shape& s, int x, int y) {
    int n = 0;
    for (int j = 0; j < kGrid; ++j) {
        // Samples sit at the middle of their cells, from 1/32 to 31/32 of the pixel. A shape over
        // the exact left half takes 128 of 256 and gives 0.5.
        const double sy = y + (j + 0.5) / kGrid;
        for (int i = 0; i < kGrid; ++i)
            if (s.Inside(x + (i + 0.5) / kGrid, sy)) ++n;
    }
    return n / double(kGrid * kGrid);
}

void Canvas::Blend(int x, int y, Rgb c, double coverage) {
    // Pixels off the canvas are dropped, so callers may draw across its edges.
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    double* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    const double a = Clamp(coverage, 0.0, 1.0);
    // Black at 0.5 over opaque white gives 0 + 255 * 0.5 = 127.5, and alpha 0.5 + 1 * 0.5 = 1.
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void Canvas::Fill(const Shape& s, Rgb c, double opacity) {
    // The box is widened by a pixel on each side and cut to the canvas. The extra pixels cost only
    // sampling, since Blend ignores a coverage of 0.
    const int xa = std::max(0, static_cast<int>(std::floor(s.x0)) - 1);
    const int ya = std::max(0, static_cast<int>(std::floor(s.y0)) - 1);
    const int xb = std::min(w_, static_cast<int>(std::ceil(s.x1)) + 1);
    const int yb = std::min(h_, static_cast<int>(std::ceil(s.y1)) + 1);
    for (int y = ya; y < yb; ++y)
        for (int x = xa; x < xb; ++x) Blend(x, y, c, Coverage(s, x, y) * opacity);
}

Image32 Canvas::ToImage() const {
    Image32 out(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const double* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            const double a = p[3];
            // Undoes the premultiplying: 127.5 at alpha 0.5 becomes 255 again. A clear pixel has
            // no colour to recover and gets 0, which also avoids dividing by 0.
            auto channel = [a](double v) {
                return static_cast<uint8_t>(a > 0 ? Clamp(std::floor(v / a + 0.5), 0, 255) : 0);
            };
            out.At(x, y) = PackBGRA(channel(p[2]), channel(p[1]), channel(p[0]),
                                    static_cast<uint8_t>(std::floor(a * 255 + 0.5)));
        }
    return out;
}

// What runs past the right or bottom of the strip is cut off; x itself must be 0 or more.
void PutFrame(Image32& strip, const Image32& frame, int x) {
    for (int y = 0; y < frame.Height && y < strip.Height; ++y)
        for (int i = 0; i < frame.Width && x + i < strip.Width; ++i) strip.At(x + i, y) = frame.At(i, y);
}
