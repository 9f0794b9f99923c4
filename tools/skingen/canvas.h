// Drawing for the generated artwork: shapes as inside tests, covered by 16 x 16 samples per
// pixel, composed source-over in floating point. Only +, -, *, / and sqrt are used, so the
// same bytes come out of every compiler and platform (built without contracted multiply-adds).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/image32.h"

struct Rgb {
    int r, g, b;
};

// A region of the plane: Inside(x, y) in pixel units (pixel (i, j) spans [i, i + 1) x [j, j + 1)),
// within the box [x0, x1) x [y0, y1) (a bound for the sampling, not a clip).
struct Shape {
    std::function<bool(double, double)> Inside;
    double x0, y0, x1, y1;
};

Shape Rect(double x0, double y0, double x1, double y1);
Shape RoundRect(double x0, double y0, double x1, double y1, double radius);
Shape Circle(double cx, double cy, double radius);
// A stroke of half-width hw along a segment, with round ends.
Shape Segment(double ax, double ay, double bx, double by, double hw);
// A stroke along a polyline of points (x, y pairs), round joints and ends.
Shape Polyline(const std::vector<double>& xy, double hw);
// A filled polygon (x, y pairs), even-odd rule.
Shape Polygon(const std::vector<double>& xy);
Shape Union(const Shape& a, const Shape& b);
Shape Intersect(const Shape& a, const Shape& b);
Shape Subtract(const Shape& a, const Shape& b);
// The shape moved by (dx, dy) and scaled by s about the origin first: (x * s + dx, y * s + dy).
Shape Transform(const Shape& a, double s, double dx, double dy);

class Canvas {
public:
    Canvas(int w, int h);
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Every pixel to one colour and opacity (0..1).
    void Clear(Rgb c, double alpha = 1.0);
    // Source-over of the colour through the shape's coverage times opacity.
    void Fill(const Shape& s, Rgb c, double opacity = 1.0);
    // Source-over of one pixel with a coverage (0..1) times opacity, for shapes the caller
    // covers itself.
    void Blend(int x, int y, Rgb c, double coverage);
    // Coverage of one pixel by a shape: the share of its 256 samples inside.
    static double Coverage(const Shape& s, int x, int y);
    // 8-bit straight colour, rounded.
    Image32 ToImage() const;

private:
    int w_, h_;
    std::vector<double> px_;  // premultiplied r, g, b (0..255) and a (0..1) per pixel
};

// Copies a frame into a strip at column x (frames side by side).
void PutFrame(Image32& strip, const Image32& frame, int x);
