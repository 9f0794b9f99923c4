/*
 * Integer geometry for owner-drawn list items, worked out from the arguments and the screen scale
 * alone; nothing is drawn or remembered here.
 */
#include "controls/list_item_layout.h"

#include "controls/screen_scale.h"

PicturePlace FitPresetThumbnail(int imageWidth, int imageHeight, const ItemRect& item) {
    PicturePlace place;
    const int margin = ScaleDpi(2);
    const int64_t boxWidth = int64_t(item.Width()) - 2 * margin;
    const int64_t boxHeight = ScaleDpi(50) - 2 * margin;
    if (imageWidth <= 0 || imageHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) return place;
    // 64-bit products: a thumbnail's side times the box's can pass 2^31.
    int64_t fitWidth = boxWidth;
    // Width is tried first. With ScaleDpi(n) equal to n, an item 104 wide has a 100 x 46 box: a
    // 200 x 100 image comes to 100 x 50, is too tall, and is refitted by height to 92 x 46.
    int64_t fitHeight = imageHeight * boxWidth / imageWidth;
    if (fitHeight > boxHeight) {
        fitHeight = boxHeight;
        fitWidth = imageWidth * boxHeight / imageHeight;
    }
    place.x = static_cast<int>(item.left + margin + (boxWidth - fitWidth) / 2);
    place.y = static_cast<int>(item.top + margin + (boxHeight - fitHeight) / 2);
    place.width = static_cast<int>(fitWidth);
    place.height = static_cast<int>(fitHeight);
    // An extreme ratio can divide down to a zero side: 1000 x 1 in a 100-wide box gives height 0.
    place.drawable = place.width > 0 && place.height > 0;
    return place;
}

ItemRect PresetTextRect(const ItemRect& item) {
    ItemRect r = item;
    r.left += ScaleDpi(4);
    r.top += ScaleDpi(50);
    return r;
}

ItemRect SwatchTextRect(const ItemRect& item) {
    ItemRect r = item;
    r.top = item.bottom - ScaleDpi(16);
    return r;
}

int CenteredLeft(const ItemRect& item, int width) { return item.left + (item.Width() - width) / 2; }

bool IsItemIndex(intptr_t value, int count) { return value >= 0 && value < count; }
