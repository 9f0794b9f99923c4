// The colour of any pixel of a linear multi-stop gradient laid over an area of a given size.
//
// The angle is not a true geometric angle: 0 runs left to right, 45 is always the area's
// diagonal from the top-left corner, 90 runs top to bottom, 135 is the diagonal from the top-right
// corner, 180 runs right to left, and a negative angle a is the direction of a + 180 reversed.
// Every pixel is evaluated on its own in single precision; the callers paint small areas.
#pragma once
#include <vector>

#include "framework/image32.h"
#include "host/gradation.h"

class ToolGradation {
public:
    static constexpr int kLinear = 10;  // the only kind that gives colours; others give black

    int Kind = 0;
    std::vector<GradationPoint> Stops;  // positions in per mille, in the order given
    int Angle = 0;                      // degrees; taken modulo 360 into -180..180
    int Style = 0;                      // kept, not used
    int Width = 0;
    int Height = 0;
    float AxisLength = 0;  // recomputed by every evaluation
    float SpanY = 0;       // Height - 1, recomputed by every evaluation

    ToolGradation() = default;
    virtual ~ToolGradation() = default;

    // Appends copies of stops and keeps the other values.
    void Set(const std::vector<GradationPoint>& stops, int kind, int angle, int style, int width, int height);
    // Pixel (x, y), 0-based from the top-left corner.
    void ColorAt(ColorRGB& out, int x, int y);
    ColorRGB ColorAtLinear(int x, int y);

private:
    // Distance of pixel (X, Y) from the gradient's start line; sets AxisLength.
    float AxisDistance(int angle, float lw, float lh, float X, float Y);
};

// Paints the whole image opaque with the gradient; does nothing without an item or an image, or
// when the item has fewer than 2 stops. True when it painted.
bool PaintGradation(const GradationItem* item, Image32* image);
