// The preview picture's arithmetic: where a fitted picture is drawn, how scroll-bar requests and
// drags move a scrolled one, and how a click position reaches the parent.
#pragma once
#include <cstdint>

struct PictureBox {
    float x = 0, y = 0;
    int w = 0, h = 0;
    bool draw = false;  // false: nothing to draw (a picture with a side of 0)
};

// A picture of iw x ih fitted into a window of outer size ww x wh, never enlarged.
PictureBox FitPicture(int ww, int wh, int iw, int ih);

// Scroll-bar request codes as the system numbers them.
enum PictureScrollRequest {
    kLineBack = 0, kLineForward = 1, kPageBack = 2, kPageForward = 3, kThumbPosition = 4,
    kThumbTrack = 5, kToStart = 6, kToEnd = 7, kEndScroll = 8
};
// The picture's offset after a request (steps of 50 and 200 pixels, the thumb's position), clamped
// to [visible - extent, 0]; 0 when the extent is smaller than the visible part.
int ScrollPictureOffset(int request, int offset, int thumbPos, int visible, int extent);
// One axis of a drag: the offset at the press moved by the mouse, not above 0, and not so far that
// more than `limit` pixels would be left visible; a window wider than `limit` keeps a positive offset.
int DragPictureOffset(int offsetAtPress, int mouse, int pressMouse, int visible, int limit);

// The click notice's code: x in the high 16 bits, y in the low, each its own low 16 bits, so a
// release outside the window (negative coordinates) never borrows from x.
uint32_t PictureClickCode(int x, int y);
