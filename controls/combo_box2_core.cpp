/*
 * Works out a drop-down list's rows and scroll bar without keeping any state: callers pass the
 * first shown row in. LayoutCombo2Bar turns that row into a thumb position, Combo2BarHit and
 * Combo2BarStep turn a point into a row step, and Combo2FirstFromThumb reverses the layout for a
 * drag.
 */
#include "controls/combo_box2_core.h"

#include <algorithm>

int MoveCombo2Choice(int current, int step, int count) {
    if (count <= 0) return -1;
    return std::clamp(current + step, 0, count - 1);
}

int Combo2ShownRows(int count) { return std::clamp(count, 0, kCombo2VisibleRows); }

int ClampCombo2First(int first, int count) { return std::clamp(first, 0, std::max(0, count - Combo2ShownRows(count))); }

// With 20 items and first 0, index 12 gives 12 - 10 + 1 = 3, so it becomes the bottom row shown.
int Combo2FirstShowing(int first, int index, int count) {
    first = ClampCombo2First(first, count);
    if (index < 0 || index >= count) return first;
    const int shown = Combo2ShownRows(count);
    if (index < first) return index;
    if (index >= first + shown) return ClampCombo2First(index - shown + 1, count);
    return first;
}

Combo2Bar LayoutCombo2Bar(int barHeight, int arrow, int first, int count) {
    Combo2Bar b;
    b.height = std::max(0, barHeight);
    // Half the height is the limit, so the two arrows can't overlap and the track length can't go
    // negative.
    b.arrow = std::clamp(arrow, 0, b.height / 2);
    b.trackTop = b.arrow;
    b.trackLength = b.height - 2 * b.arrow;
    const int shown = Combo2ShownRows(count);
    const int hidden = count - shown;
    if (count <= 0 || hidden <= 0 || b.trackLength <= 0) {
        b.thumbTop = b.trackTop;
        b.thumbLength = b.trackLength;
        return b;
    }
    // The inner min keeps the lower bound from exceeding the upper on a track shorter than
    // kCombo2ThumbMin, as std::clamp requires.
    b.thumbLength = std::clamp(b.trackLength * shown / count, std::min(kCombo2ThumbMin, b.trackLength), b.trackLength);
    const int room = b.trackLength - b.thumbLength;
    // Height 200, arrow 16, first 5 of 20: track 168, thumb 84, top 16 + 84 * 5 / 10 = 58.
    b.thumbTop = b.trackTop + room * ClampCombo2First(first, count) / hidden;
    return b;
}

int Combo2BarHit(const Combo2Bar& bar, int y) {
    if (y < 0 || y >= bar.height) return kBarNone;
    if (y < bar.arrow) return kBarUp;
    if (y >= bar.height - bar.arrow) return kBarDown;
    if (y < bar.thumbTop) return kBarPageUp;
    if (y >= bar.thumbTop + bar.thumbLength) return kBarPageDown;
    return kBarThumb;
}

int Combo2BarStep(int part) {
    switch (part) {
    case kBarUp: return -kCombo2LineStep;
    case kBarDown: return kCombo2LineStep;
    case kBarPageUp: return -kCombo2PageStep;
    case kBarPageDown: return kCombo2PageStep;
    default: return 0;
    }
}

int Combo2FirstFromThumb(const Combo2Bar& bar, int thumbTop, int count) {
    const int hidden = count - Combo2ShownRows(count);
    const int room = bar.trackLength - bar.thumbLength;
    if (hidden <= 0 || room <= 0) return 0;
    const int along = std::clamp(thumbTop - bar.trackTop, 0, room);
    // To the nearest row, so a thumb dragged back to where it was lands on the same row.
    return ClampCombo2First((along * hidden + room / 2) / room, count);
}
