/*
 * Computes the strip's hit zones, drag sizes, docked position and region shapes from plain
 * integers, keeping no state between calls. The zone number found for a point is what later
 * selects which edges a drag moves. Rectangles exclude their right and bottom edges, so width is
 * right minus left.
 */
#include "dialogs/strip_geometry.h"

#include <algorithm>
#include <cstdlib>

int StripHitZone(StripPoint p, int w, int h) {
    const auto in = [&](int l, int t, int r, int b) { return p.x >= l && p.x < r && p.y >= t && p.y < b; };
    int zone = kZoneNone;
    // Corners first, the later match winning.
    if (in(0, 0, 16, 16)) zone = kZoneTopLeft;
    if (in(w - 16, 0, w, 16)) zone = kZoneTopRight;
    if (in(0, h - 16, 16, h)) zone = kZoneBottomLeft;
    if (in(w - 16, h - 16, w, h)) zone = kZoneBottomRight;
    if (zone != kZoneNone) return zone;
    // Tested after the corners because the two overlap: (10, 10) lies past the 8-pixel border yet
    // still belongs to the top-left corner.
    if (in(8, 8, w - 8, h - 8)) return kZoneInside;
    if (p.y < 8) zone = kZoneTop;
    if (p.y > h - 8) zone = kZoneBottom;
    if (p.x < 8) zone = kZoneLeft;
    if (p.x > w - 8) zone = kZoneRight;
    return zone;
}

StripRect ResizeStrip(int zone, const StripRect& s, StripPoint p, int minWidth, int minHeight) {
    int w = s.width(), h = s.height();
    int x = s.left, y = s.top;
    switch (zone) {
    case kZoneLeft: case kZoneTopLeft: case kZoneBottomLeft: w = std::abs(p.x - s.right); break;
    case kZoneRight: case kZoneBottomRight: w = p.x - s.left; break;
    case kZoneTopRight: w = std::abs(p.x - s.left); break;
    default: break;
    }
    switch (zone) {
    case kZoneTop: case kZoneTopLeft: case kZoneTopRight: h = std::abs(p.y - s.bottom); break;
    case kZoneBottom: case kZoneBottomRight: h = p.y - s.top; break;
    case kZoneBottomLeft: h = std::abs(p.y - s.top); break;
    default: break;
    }
    // The minimum is applied before the origin is derived, so the fixed edge holds even when the
    // size is clamped. Dragging the left border of a strip spanning 100 to 400 to x = 380 with a
    // minimum of 50 gives w = 50 and x = 350.
    w = std::max(w, minWidth);
    h = std::max(h, minHeight);
    // Zones on the left or top edge keep the opposite edge where it was.
    if (zone == kZoneLeft || zone == kZoneTopLeft || zone == kZoneBottomLeft) x = s.right - w;
    if (zone == kZoneTop || zone == kZoneTopLeft || zone == kZoneTopRight) y = s.bottom - h;
    return StripRect{x, y, x + w, y + h};
}

bool DockStrip(const StripRect& owner, bool ownerMinimised, const StripRect& monitor, int stripHeight,
               StripRect& placed) {
    if (ownerMinimised) return false;
    int w = std::min(owner.width() - 16, monitor.width());
    if (w < 1) w = 1;
    const int h = std::min(stripHeight, monitor.height());
    int x = owner.left + 9, y = owner.bottom;
    // The size was already cut to the monitor, so both limits can be met. On a monitor spanning 0
    // to 1920, an owner at 1500 that is 816 wide gives w = 800, and x moves from 1509 to 1120.
    x = std::max(monitor.left, std::min(x, monitor.right - w));
    y = std::max(monitor.top, std::min(y, monitor.bottom - h));
    placed = StripRect{x, y, x + w, y + h};
    return true;
}

StripRegion StripRegionParts(int w, int h) {
    StripRegion r;
    r.bands[0] = StripRect{0, 11, w - 1, h - 11};
    r.bands[1] = StripRect{11, 0, w - 11, h - 1};
    // Each ellipse is 22 across, so its radius matches the bands' inset of 11 and it rounds the
    // notch they leave.
    r.corners[0] = StripRect{0, 0, 22, 22};
    r.corners[1] = StripRect{w - 22, 0, w, 22};
    r.corners[2] = StripRect{0, h - 22, 22, h};
    r.corners[3] = StripRect{w - 22, h - 22, w, h};
    return r;
}

WString LfToCrLf(const WString& text) {
    std::u16string out;
    out.reserve(text.Length() + 8);
    for (char16 c : text.str()) {
        // A line break that is already CR LF comes out as CR CR LF, so pass text with bare LFs.
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return WString(std::move(out));
}
