/*
 * Does the gradient editor's arithmetic on plain values, without window calls. Stop positions are
 * per mille of the strip's width, and hit testing, clicks and marker drawing share that scale. The
 * editing functions change the gradient passed in and keep no state between calls. MoveStop sorts
 * the stops, so an index held from before it may name another stop, and the returned one has to be
 * used from then on.
 */
#include "dialogs/grad_editor.h"

#include <algorithm>
#include <cstdlib>

namespace grad_editor {

int StopX(const Strip& strip, int position) {
    // The product is taken in 64 bits so it cannot overflow, and the division truncates: Left 10,
    // Width 255 and position 500 give 10 + 127 = 137.
    return strip.Left + static_cast<int>(static_cast<long long>(strip.Width) * position / 1000);
}

int PositionAt(const Strip& strip, int x) {
    if (strip.Width <= 0) return 0;
    const long long p = static_cast<long long>(x - strip.Left) * 1000 / strip.Width;
    return static_cast<int>(std::clamp<long long>(p, 0, 1000));
}

Box StopBand(const Strip& strip, const Scaled& scaled) {
    // With the default lengths, a strip at 20, 60 of size 200 x 16 gives a band from 13, 38 to
    // 227, 54.
    return Box{strip.Left - scaled.BandReach, strip.Top - scaled.BandLift,
               strip.Left + strip.Width + scaled.BandReach, strip.Top + strip.Height - scaled.BandLift};
}

int HoverStop(const std::vector<GradationPoint>& stops, const Strip& strip, const Scaled& scaled, int x, int y) {
    const Box band = StopBand(strip, scaled);
    if (x < band.Left || x > band.Right || y < band.Top || y > band.Bottom) return -1;
    const int g = PositionAt(strip, x);
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
        const int d = std::abs(stops[i].Position - g);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    // The nearest stop is chosen in per mille but rejected in pixels, so the reach does not grow
    // with the strip. On a strip 200 wide with the pointer at 500, a stop at 536 is 7 pixels off
    // and counts; one at 540 is 8 off and does not.
    if (best >= 0 && std::abs(StopX(strip, stops[static_cast<size_t>(best)].Position) - x) > kHoverReach) return -1;
    return best;
}

int ValidStop(const GradationItem& gradient, int index) {
    return index >= 0 && static_cast<size_t>(index) < gradient.Points.size() ? index : -1;
}

int MoveStop(GradationItem& gradient, int index, int position, bool* moved) {
    if (moved) *moved = false;
    if (ValidStop(gradient, index) < 0) return -1;
    GradationPoint& stop = gradient.Points[static_cast<size_t>(index)];
    if (stop.Position == position) return index;
    stop.Position = position;
    // Copied by value because sorting moves the elements, and the reference would then name
    // whichever stop landed in that place.
    const GradationPoint placed = stop;
    gradient.SortPoints();
    if (moved) *moved = true;
    const auto found = std::find(gradient.Points.begin(), gradient.Points.end(), placed);
    return static_cast<int>(found - gradient.Points.begin());
}

void ReverseColors(GradationItem& gradient) {
    auto& p = gradient.Points;
    const size_t n = p.size();
    // With an odd count the middle stop keeps its colour.
    for (size_t i = 0; i < n / 2; ++i) std::swap(p[i].Color, p[n - 1 - i].Color);
}

void ShiftColorsBack(GradationItem& gradient) {
    auto& p = gradient.Points;
    if (p.size() < 2) return;
    const ColorRGB first = p.front().Color;
    // Runs upward so that each colour is read before it is overwritten: A B C becomes B C A.
    for (size_t i = 0; i + 1 < p.size(); ++i) p[i].Color = p[i + 1].Color;
    p.back().Color = first;
}

void ShiftColorsForward(GradationItem& gradient) {
    auto& p = gradient.Points;
    if (p.size() < 2) return;
    const ColorRGB last = p.back().Color;
    // Runs downward, since going up would spread the first colour over every stop: A B C becomes C
    // A B.
    for (size_t i = p.size() - 1; i > 0; --i) p[i].Color = p[i - 1].Color;
    p.front().Color = last;
}

void EvenSpacing(GradationItem& gradient) {
    auto& p = gradient.Points;
    const size_t n = p.size();
    if (n < 2) return;
    // Four stops land at 0, 333, 666 and 1000. The check above also keeps the divisor from being
    // 0.
    for (size_t i = 0; i < n; ++i) p[i].Position = static_cast<int32_t>(i * 1000 / (n - 1));
}

int ClampAngle(long long angle) { return static_cast<int>(std::clamp<long long>(angle, kMinAngle, kMaxAngle)); }

int AngleFromText(const WString& text) {
    const std::u16string& s = text.str();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    long long value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        value = value * 10 + (s[i] - u'0');
        if (value > 1000) value = 1000;  // far outside the range already; stays there
    }
    // The text "-200x" arrives here as 200 with the sign set and gives -179.
    return ClampAngle(negative ? -value : value);
}

int SliderAngle(int current, unsigned code, uint16_t thumbPos) {
    long long angle = current;
    switch (code) {
        case kSliderLineUp: angle -= 10; break;
        case kSliderLineDown: angle += 10; break;
        case kSliderPageUp: angle -= 45; break;
        case kSliderPageDown: angle += 45; break;
        case kSliderTop: angle = kMinAngle; break;
        case kSliderBottom: angle = kMaxAngle; break;
        case kSliderThumbPosition:
        // Read as unsigned, a thumb at -45 would be 65491 and clamp to 179.
        case kSliderThumbTrack: angle = static_cast<int16_t>(thumbPos); break;
        default: break;  // the end of a drag, or a code the slider does not send
    }
    // Steps may overshoot above; a page down from 170 makes 215, which ends as 179 here.
    return ClampAngle(angle);
}

StripClick DecodeStripClick(uint32_t code, int width, int height) {
    StripClick c;
    // The high half is x and the low half y. A half of 0xFFFB becomes -5, which the clamp below
    // turns into 0.
    const int x = static_cast<int16_t>(static_cast<uint16_t>(code >> 16));
    const int y = static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFFu));
    c.X = std::clamp(x, 0, std::max(width - 1, 0));
    c.Y = std::clamp(y, 0, std::max(height - 1, 0));
    // X is at most width - 1, so a click stays below 1000: the last pixel of a strip 200 wide
    // gives 995.
    c.Position = width > 0 ? std::clamp(c.X * 1000 / width, 0, 1000) : 0;
    return c;
}

std::vector<MarkerFill> StopMarkers(const std::vector<GradationPoint>& stops, const Strip& strip,
                                    const Scaled& scaled, int selected) {
    const int s = scaled.Marker;
    // The centre line of the row. With the strip's top at 60 and the default lengths it is 60 - 20
    // + 6 = 46, and the selected marker spans 34 to 58.
    const int c = strip.Top - scaled.MarkerLift + s / 2;
    const int f = scaled.Line;
    std::vector<MarkerFill> fills;
    // Reaches s past both ends because the selected marker sticks out that far at positions 0 and
    // 1000.
    fills.push_back({Box{strip.Left - s, c - s, strip.Left + strip.Width + s, c + s + f}, Paint::Face, -1});
    const int k = scaled.Inset;
    for (size_t i = 0; i < stops.size(); ++i) {
        if (static_cast<int>(i) == selected) continue;
        const int x = StopX(strip, stops[i].Position);
        // The stop's colour is laid last over both, leaving one line of shadow at the top and left
        // and one of light at the bottom and right.
        fills.push_back({Box{x - s + k - f, c - s + k - f, x + s - k, c + s - k}, Paint::Shadow, -1});
        fills.push_back({Box{x - s + k + f, c - s + k + f, x + s - k + f, c + s - k + f}, Paint::Light, -1});
        fills.push_back({Box{x - s + k, c - s + k, x + s - k, c + s - k}, Paint::Stop, static_cast<int>(i)});
    }
    if (selected >= 0 && static_cast<size_t>(selected) < stops.size()) {
        const int x = StopX(strip, stops[static_cast<size_t>(selected)].Position);
        const int j = scaled.SelectedInset;
        // Each rectangle covers all but an edge of the one before: light stays at the top and
        // left, dark at the bottom and right, then a rim of face colour around the stop's own.
        fills.push_back({Box{x - s, c - s, x + s, c + s}, Paint::Light, -1});
        fills.push_back({Box{x - s + f, c - s + f, x + s, c + s}, Paint::Dark, -1});
        fills.push_back({Box{x - s + f, c - s + f, x + s - f, c + s - f}, Paint::Face, -1});
        fills.push_back({Box{x - s + j, c - s + j, x + s - j, c + s - j}, Paint::Stop, selected});
    }
    return fills;
}

}  // namespace grad_editor
