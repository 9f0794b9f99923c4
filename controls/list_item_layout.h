// Where the owner-drawn list boxes put an item's picture and name: the preset thumbnail fitted
// into the box above the name, the swatches centred in their column. Lengths are pixels; the
// item rectangle is the one the list box hands its owner (left and top inside, right and bottom
// outside).
#pragma once
#include <cstdint>

struct ItemRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    bool operator==(const ItemRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// A picture's place: drawable is false when there is nothing to draw (no image size, or an item
// too narrow for the box's margins).
struct PicturePlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool drawable = false;
};

// The preset thumbnail of imageWidth x imageHeight fitted, aspect kept, into the item's picture
// box: ScaleDpi(2) in from the item's sides and top, ScaleDpi(50) high with those margins, and
// centred in it (integer arithmetic, halves toward zero). Small images are enlarged.
PicturePlace FitPresetThumbnail(int imageWidth, int imageHeight, const ItemRect& item);
// The preset item's name: below the picture box, ScaleDpi(4) in from the left.
ItemRect PresetTextRect(const ItemRect& item);
// The rock and gradient items' name: the item's bottom ScaleDpi(16) pixels.
ItemRect SwatchTextRect(const ItemRect& item);
// x of a picture `width` wide centred on the item (signed, toward zero: an item narrower than it
// shows its middle part).
int CenteredLeft(const ItemRect& item, int width);
// An item's data value names an element of a list of `count` only when 0 <= value < count; the
// list box's failure value (-1) and anything past the end name none.
bool IsItemIndex(intptr_t value, int count);
