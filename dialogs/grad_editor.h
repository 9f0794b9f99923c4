// The gradient editor without its window: where the stops sit above the strip, which stop the
// pointer is over, moving a stop, the four colour operations, the angle's box and slider, the
// strip's click code and the rectangles of the stop markers.
#pragma once
#include <cstdint>
#include <vector>

#include "dialogs/slider_rule.h"
#include "framework/wstring.h"
#include "host/gradation.h"

namespace grad_editor {

constexpr int kMinAngle = -179;
constexpr int kMaxAngle = 179;
// How far (in pixels, not scaled) a stop's marker may be from the pointer and still light up.
constexpr int kHoverReach = 7;

// Right and bottom are outside the box, as in a Win32 RECT.
struct Box {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const Box& o) const {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }
};

// The strip picture's window in the dialog's client coordinates.
struct Strip {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The lengths the editor scales by the screen's DPI, given at 96 dpi by default.
struct Scaled {
    int BandReach = 7;   // the band reaches this far left and right of the strip
    int BandLift = 22;   // and lies this far above it
    int Marker = 12;     // half the side of a highlighted marker
    int MarkerLift = 20; // the markers' row above the strip
    int Inset = 5;       // a plain marker is inset this much from a highlighted one's side
    int SelectedInset = 4;
    int Line = 1;
};

// x of a stop at position (per mille) above the strip.
int StopX(const Strip& strip, int position);
// The position (0..1000) of a dialog x.
int PositionAt(const Strip& strip, int x);
// The band above the strip where the pointer picks stops.
Box StopBand(const Strip& strip, const Scaled& scaled);
// The stop under (x, y): the nearest by position while the point is in the band (edges
// included), the first of equals; -1 when there is none or its marker is more than kHoverReach
// pixels away.
int HoverStop(const std::vector<GradationPoint>& stops, const Strip& strip, const Scaled& scaled, int x, int y);

// index when it names a stop of the gradient, else -1.
int ValidStop(const GradationItem& gradient, int index);

// Moves stop index to position and keeps the list sorted. Returns the index of the first stop
// equal to the moved one afterwards, index itself when the position was already the stop's, and
// -1 when index names no stop. moved tells whether anything changed.
int MoveStop(GradationItem& gradient, int index, int position, bool* moved = nullptr);

// Stops i and n - 1 - i exchange colours; positions stay.
void ReverseColors(GradationItem& gradient);
// Each stop takes the next stop's colour, the last the first's former colour (2 stops or more).
void ShiftColorsBack(GradationItem& gradient);
// Each stop takes the previous stop's colour, the first the last's former colour (2 or more).
void ShiftColorsForward(GradationItem& gradient);
// Stops at i * 1000 / (n - 1) (2 stops or more).
void EvenSpacing(GradationItem& gradient);

int ClampAngle(long long angle);
// The angle box's text as a number (leading blanks, a sign, digits; anything else ends it, and
// no digits give 0), clamped to the angle's range.
int AngleFromText(const WString& text);

// The angle after a slider notice (a SliderCode) from current; thumbPos is the notice's 16-bit
// position, which is signed since the range runs below 0.
int SliderAngle(int current, unsigned code, uint16_t thumbPos);

// A click on the strip: the picture's code holds x and y as two signed 16-bit halves (a release
// outside the picture after a drag gives negative ones). Both are clamped into the strip, whose
// size is width x height.
struct StripClick {
    int X = 0, Y = 0;
    int Position = 0;  // x * 1000 / width, 0..1000
};
StripClick DecodeStripClick(uint32_t code, int width, int height);

// The markers, in painting order, as filled rectangles.
enum class Paint { Face, Shadow, Light, Dark, Stop };
struct MarkerFill {
    Box Rect;
    Paint Colour;
    int StopIndex;  // for Paint::Stop, the stop whose colour fills it; else -1
};
// The row is first cleared; then every stop but the selected one as a small sunken square, then
// the selected one (when it names a stop) as a larger raised button over them.
std::vector<MarkerFill> StopMarkers(const std::vector<GradationPoint>& stops, const Strip& strip,
                                    const Scaled& scaled, int selected);

}  // namespace grad_editor
