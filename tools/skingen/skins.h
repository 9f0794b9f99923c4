// The skin strips of the data folder: state frames of equal width side by side.
#pragma once
#include <string>
#include <vector>

#include "framework/image32.h"

struct Skin {
    std::string Name;  // file name in the data folder
    int Frames;        // frames side by side (1: one picture)
    Image32 Image;
};

// Every skin, in a fixed order.
std::vector<Skin> MakeSkins();

// The strip's window region: two rectangles and four ellipses of 22 x 22 at the corners, which
// the platform fills as the pixels whose centres lie inside, one pixel short at the right and
// bottom (an ellipse region leaves out the last column and row of its box). So the region is the
// box [0, w - 1) x [0, h - 1) with its corners cut round at radius 10.5. The corner images are
// opaque exactly inside it.
bool InStripRegion(int x, int y, int w, int h);

// Where each corner image sits in a strip of w x h: TL, TR, BL, BR.
struct CornerPlace {
    const char* Name;
    int X, Y;
};
std::vector<CornerPlace> CornerPlaces(int w, int h);
