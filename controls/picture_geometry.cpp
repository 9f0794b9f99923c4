/*
 * Computes boxes, offsets and click codes from the numbers passed in and keeps nothing between
 * calls; FitPicture also depends on the screen DPI through ScaleDpi.
 */
#include "controls/picture_geometry.h"

#include "controls/screen_scale.h"

PictureBox FitPicture(int ww, int wh, int iw, int ih) {
    PictureBox box;
    if (iw <= 0 || ih <= 0) return box;
    const int m = ScaleDpi(8);
    const int aw = ww - m, ah = wh - m;
    // Full width is tried first, then full height if that is too tall. At 96 dpi a 200 x 400
    // picture in a 108 x 108 window has 100 x 100 to fill: h = 200 is too tall, so h = 100 and w =
    // 50, placed at x = 25 + 2 = 27.
    int w = aw, h = static_cast<int>(static_cast<int64_t>(ih) * aw / iw);
    if (h > ah) {
        h = ah;
        w = static_cast<int>(static_cast<int64_t>(iw) * ah / ih);
    }
    if (iw < aw && ih < ah) {  // fits already: never enlarged
        w = iw;
        h = ih;
    }
    box.x = static_cast<float>((aw - w) / 2) + static_cast<float>(m / 2 - 2);
    box.y = static_cast<float>((ah - h) / 2) + static_cast<float>(m / 2 - 2);
    box.w = w;
    box.h = h;
    box.draw = w > 0 && h > 0;
    return box;
}

int ScrollPictureOffset(int request, int offset, int thumbPos, int visible, int extent) {
    switch (request) {
    case kLineBack: offset += 50; break;
    case kLineForward: offset -= 50; break;
    case kPageBack: offset += 200; break;
    case kPageForward: offset -= 200; break;
    case kThumbPosition:
    case kThumbTrack: offset = -thumbPos; break;
    case kToStart: offset = 0; break;
    case kToEnd: offset = visible - extent; break;
    default: break;
    }
    if (extent < visible) return 0;
    if (offset > 0) offset = 0;
    // Stops at the far edge: with 100 visible of 300, an offset of -250 becomes -200.
    if (visible - offset > extent) offset = visible - extent;
    return offset;
}

int DragPictureOffset(int offsetAtPress, int mouse, int pressMouse, int visible, int limit) {
    int offset = offsetAtPress + (mouse - pressMouse);
    if (offset > 0) offset = 0;
    if (visible - offset > limit) offset = visible - limit;
    return offset;
}

uint32_t PictureClickCode(int x, int y) {
    return ((static_cast<uint32_t>(x) & 0xFFFFu) << 16) | (static_cast<uint32_t>(y) & 0xFFFFu);
}
