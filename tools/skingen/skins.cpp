#include "tools/skingen/skins.h"

#include "tools/skingen/canvas.h"
#include "tools/skingen/palette.h"

using namespace palette;

namespace {

// ---- The strip's corners ----

constexpr double kCornerRadius = 10.5;  // the region's round corners
constexpr int kCornerSize = 12;

// Corner centres in strip coordinates: 10.5 in from the box [0, w - 1) x [0, h - 1).
void CornerCentre(int corner, int w, int h, double& cx, double& cy) {
    cx = (corner == 0 || corner == 2) ? kCornerRadius : (w - 1) - kCornerRadius;
    cy = corner < 2 ? kCornerRadius : (h - 1) - kCornerRadius;
}

// The arc continues the strip's 1-pixel outline round the corner: dark from the region's edge
// inwards for one pixel (up to the box one pixel inside it, its corners round about the same
// centres), smooth on its inner side, and clear elsewhere so the fill shows.
Image32 Corner(int corner) {
    const int w = 64, h = 64;  // any strip larger than two corners places them alike
    const CornerPlace place = CornerPlaces(w, h)[corner];
    const Shape inner = RoundRect(1 - place.X, 1 - place.Y, (w - 2) - place.X, (h - 2) - place.Y, kCornerRadius - 1);
    Canvas c(kCornerSize, kCornerSize);
    for (int y = 0; y < kCornerSize; ++y)
        for (int x = 0; x < kCornerSize; ++x)
            if (InStripRegion(place.X + x, place.Y + y, w, h)) c.Blend(x, y, kOutline, 1 - Canvas::Coverage(inner, x, y));
    return c.ToImage();
}

// ---- Image buttons ----

enum class State { Normal, Hover, Pressed, Disabled };

// Alignment toggles: four lines, long and short, 28 x 28 frames on the strip's band.
Image32 AlignmentFrame(int align, bool on, State state) {
    Canvas c(28, 28);
    c.Clear(kBand);
    Rgb glyph = kGlyph;
    if (state == State::Disabled) {
        glyph = kGlyphDisabled;
    } else if (on) {
        const Rgb plates[] = {kAccentSoft, kAccentSoftHover, kAccentSoftPressed};
        const Rgb inks[] = {kAccentInk, kAccentInkHover, kAccentInkPressed};
        c.Fill(RoundRect(1, 1, 27, 27, 5), plates[int(state)]);
        glyph = inks[int(state)];
    } else if (state != State::Normal) {
        c.Fill(RoundRect(1, 1, 27, 27, 5), state == State::Hover ? kPlateHover : kPlatePressed);
        glyph = kGlyphActive;
    }
    for (int i = 0; i < 4; ++i) {
        const double y = 8 + 4 * i;  // centre of a 2-pixel line: rows 7-8, 11-12, 15-16, 19-20
        const double length = i % 2 == 0 ? 16 : 10;
        const double x0 = align == 0 ? 6 : align == 1 ? 14 - length / 2 : 22 - length;
        c.Fill(Segment(x0 + 1, y, x0 + length - 1, y, 1), glyph);
    }
    return c.ToImage();
}

Image32 AlignmentStrip(int align) {
    Image32 strip(7 * 28, 28);
    const struct {
        bool on;
        State state;
    } frames[] = {{false, State::Normal}, {false, State::Hover}, {false, State::Pressed}, {true, State::Normal},
                  {true, State::Hover},   {true, State::Pressed}, {false, State::Disabled}};
    for (int f = 0; f < 7; ++f) PutFrame(strip, AlignmentFrame(align, frames[f].on, frames[f].state), 28 * f);
    return strip;
}

// Push buttons: frames normal, hover, pressed, (never shown: a copy of normal), disabled.
template <typename Draw>
Image32 PushStrip(int w, int h, Draw draw) {
    Image32 strip(5 * w, h);
    const State states[] = {State::Normal, State::Hover, State::Pressed, State::Normal, State::Disabled};
    for (int f = 0; f < 5; ++f) PutFrame(strip, draw(states[f]), w * f);
    return strip;
}

// Close: a cross on the band, a round plate under the mouse.
Image32 CloseFrame(State state) {
    Canvas c(16, 16);
    c.Clear(kBand);
    Rgb glyph = state == State::Disabled ? kGlyphDisabled : state == State::Normal ? kGlyph : kGlyphActive;
    if (state == State::Hover || state == State::Pressed)
        c.Fill(Circle(8, 8, 8), state == State::Hover ? kPlateHover : kPlatePressed);
    c.Fill(Union(Segment(5, 5, 11, 11, 0.85), Segment(11, 5, 5, 11, 0.85)), glyph);
    return c.ToImage();
}

// Send: the main action, a white arrow on an accent plate, on the page's white.
Image32 SendFrame(State state) {
    Canvas c(60, 40);
    c.Clear(kPage);
    const Rgb plate = state == State::Normal    ? kAccent
                      : state == State::Hover   ? kAccentHover
                      : state == State::Pressed ? kAccentPressed
                                                : kPlateDisabled;
    const Rgb arrow = state == State::Disabled ? kGlyphDisabled : kPage;
    c.Fill(RoundRect(2, 3, 58, 37, 8), plate);
    c.Fill(Polyline({20, 20, 40, 20}, 1.4), arrow);
    c.Fill(Polyline({33, 13, 40, 20, 33, 27}, 1.4), arrow);
    return c.ToImage();
}

// Font selector: the drop-down mark at the right end of the face. The face is (245, 245, 245)
// at rest and white otherwise; each frame is opaque in its face's colour, fading in over its
// first columns so that a long face name ends softly instead of under the mark.
Image32 FontSelectFrame(State state) {
    Canvas c(24, 28);
    const Rgb face = state == State::Normal ? kBand : kPage;
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 28; ++y) c.Blend(x, y, face, x < 6 ? (x + 0.5) / 6 : 1.0);
    if (state == State::Pressed) c.Fill(RoundRect(3, 4, 21, 24, 4), kPlateHover);
    const Rgb glyph = state == State::Disabled ? kGlyphDisabled : state == State::Normal ? kGlyph : kGlyphActive;
    c.Fill(Polyline({8, 12, 12, 16, 16, 12}, 1.0), glyph);
    return c.ToImage();
}

// ---- The popup list's scroll bar: 16 wide, on the popup's right edge ----
// The list draws the popup's frame only round its own area, so the bar's pieces carry the rest
// of it: the right column, and the top and bottom rows under the arrows.

void TrackColumns(Canvas& c) {
    c.Fill(Rect(0, 0, 1, c.Height()), kTrackEdge);
    c.Fill(Rect(1, 0, 15, c.Height()), kTrack);
    c.Fill(Rect(15, 0, 16, c.Height()), kListFrame);
}

Image32 ArrowFrame(bool up, State state) {
    Canvas c(16, 16);
    TrackColumns(c);
    c.Fill(Rect(0, up ? 0 : 15, 16, up ? 1 : 16), kListFrame);
    if (state == State::Hover || state == State::Pressed)
        c.Fill(RoundRect(2, up ? 2 : 1, 14, up ? 15 : 14, 3), state == State::Hover ? kPlateHover : kPlatePressed);
    const Rgb glyph = state == State::Disabled ? kGlyphDisabled : state == State::Normal ? kGlyph : kGlyphActive;
    const double mid = up ? 8.5 : 7.5, d = up ? -1 : 1;  // the mark's centre, clear of the frame row
    c.Fill(Polyline({4.5, mid - 2 * d, 8, mid + 1.5 * d, 11.5, mid - 2 * d}, 0.9), glyph);
    return c.ToImage();
}

Image32 ArrowStrip(bool up) {
    Image32 strip(64, 16);
    const State states[] = {State::Normal, State::Hover, State::Pressed, State::Disabled};
    for (int f = 0; f < 4; ++f) PutFrame(strip, ArrowFrame(up, states[f]), 16 * f);
    return strip;
}

// The thumb: a pill 8 wide, its round ends within the 4-row caps, its middle the same in every
// row so that slices of any length join without a seam. Clear around it: the track shows.
Image32 ThumbStrip() {
    Image32 strip(64, 32);
    const Rgb colours[] = {kThumb, kThumbHover, kThumbPressed, kThumbDisabled};
    for (int f = 0; f < 4; ++f) {
        Canvas c(16, 32);
        c.Fill(RoundRect(3.5, 0, 11.5, 32, 4), colours[f]);
        PutFrame(strip, c.ToImage(), 16 * f);
    }
    return strip;
}

// The track: one picture of 500 rows, the height it is tiled to, and the same in every row.
Image32 Track() {
    Canvas c(16, 500);
    TrackColumns(c);
    return c.ToImage();
}

}  // namespace

bool InStripRegion(int x, int y, int w, int h) {
    if (x < 0 || y < 0 || x >= w - 1 || y >= h - 1) return false;
    for (int corner = 0; corner < 4; ++corner) {
        double cx, cy;
        CornerCentre(corner, w, h, cx, cy);
        const double px = x + 0.5, py = y + 0.5;
        const bool beyondX = corner % 2 == 0 ? px < cx : px > cx;
        const bool beyondY = corner < 2 ? py < cy : py > cy;
        if (beyondX && beyondY) {
            const double dx = px - cx, dy = py - cy;
            return dx * dx + dy * dy < kCornerRadius * kCornerRadius;
        }
    }
    return true;
}

std::vector<CornerPlace> CornerPlaces(int w, int h) {
    return {{"roundTL.png", 1, 1}, {"roundTR.png", w - 13, 1}, {"roundBL.png", 1, h - 13}, {"roundBR.png", w - 13, h - 13}};
}

std::vector<Skin> MakeSkins() {
    std::vector<Skin> skins;
    const char* corners[] = {"roundTL.png", "roundTR.png", "roundBL.png", "roundBR.png"};
    for (int i = 0; i < 4; ++i) skins.push_back({corners[i], 1, Corner(i)});
    skins.push_back({"text-left.png", 7, AlignmentStrip(0)});
    skins.push_back({"text-center.png", 7, AlignmentStrip(1)});
    skins.push_back({"text-right.png", 7, AlignmentStrip(2)});
    skins.push_back({"close.png", 5, PushStrip(16, 16, CloseFrame)});
    skins.push_back({"send.png", 5, PushStrip(60, 40, SendFrame)});
    skins.push_back({"font-select.png", 5, PushStrip(24, 28, FontSelectFrame)});
    skins.push_back({"scrollbar-top.png", 4, ArrowStrip(true)});
    skins.push_back({"scrollbar-bottom.png", 4, ArrowStrip(false)});
    skins.push_back({"scrollbar-center.png", 4, ThumbStrip()});
    skins.push_back({"scrollbar-back.png", 1, Track()});
    return skins;
}
