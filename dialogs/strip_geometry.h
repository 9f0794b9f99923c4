// The main dialog's strip: where it docks under its owner, which zone of it the mouse is over,
// how dragging a border or corner resizes it, and its rounded region. Pure arithmetic.
#pragma once
#include <cstdint>

#include "framework/wstring.h"

struct StripRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
struct StripPoint {
    int x = 0, y = 0;
};

// Zones of the strip under the mouse, by the system's hit-test numbers.
enum StripZone {
    kZoneNone = 0, kZoneInside = 2, kZoneLeft = 10, kZoneRight = 11, kZoneTop = 12, kZoneTopLeft = 13,
    kZoneTopRight = 14, kZoneBottom = 15, kZoneBottomLeft = 16, kZoneBottomRight = 17
};
// The zone of a client point of a strip of W x H: the 16 x 16 corners, the 8-pixel borders, or
// the inside (which drags the whole strip); kZoneNone outside every zone.
int StripHitZone(StripPoint client, int w, int h);

// The strip's new rectangle (screen coordinates) while a zone is dragged. start: the strip's
// rectangle at the press; mouse: the mouse in screen coordinates; sizes never go below min.
StripRect ResizeStrip(int zone, const StripRect& start, StripPoint mouse, int minWidth, int minHeight);

// Where the strip docks: the owner's width less 16, 9 pixels in from its left edge and right under
// it, pulled back onto the owner's monitor on every side. False (no docking) for a minimised owner.
bool DockStrip(const StripRect& owner, bool ownerMinimised, const StripRect& monitor, int stripHeight,
               StripRect& placed);

// The rectangles and corner ellipses whose union is the strip's window region.
struct StripRegion {
    StripRect bands[2];
    StripRect corners[4];  // ellipses' bounding boxes: top-left, top-right, bottom-left, bottom-right
};
StripRegion StripRegionParts(int w, int h);

// Every LF becomes CR LF; everything else, a CR included, is copied as it is.
WString LfToCrLf(const WString& text);
