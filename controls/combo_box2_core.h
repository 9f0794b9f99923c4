// The skinned drop-down list's arithmetic: moving its current item, which rows its popup shows,
// and its popup's scroll bar (arrows at both ends, a thumb whose length is the shown share).
#pragma once

// The popup shows at most this many rows; with more items it has a scroll bar.
constexpr int kCombo2VisibleRows = 10;
constexpr int kCombo2PopupWidth = 400;
constexpr int kCombo2BarWidth = 16;
constexpr int kCombo2ThumbMin = 8;
// Steps: the arrows and the arrow keys move by a row, Shift and the track by a page of 5.
constexpr int kCombo2LineStep = 1, kCombo2PageStep = 5;
constexpr int kCombo2RepeatDelayMs = 500, kCombo2RepeatMs = 30;

// current moved by step, kept on the list; -1 stays -1 only for an empty list.
int MoveCombo2Choice(int current, int step, int count);

// The rows the popup shows: min(count, kCombo2VisibleRows).
int Combo2ShownRows(int count);
// The first shown row kept in [0, count - shown].
int ClampCombo2First(int first, int count);
// The first shown row after which `index` is in view (unchanged when it already is).
int Combo2FirstShowing(int first, int index, int count);

enum Combo2BarPart { kBarNone, kBarUp, kBarDown, kBarPageUp, kBarPageDown, kBarThumb };

// The bar along its height: the arrows are squares of the bar's width at each end, the thumb lies
// on the track between them.
struct Combo2Bar {
    int height = 0, arrow = 0;
    int trackTop = 0, trackLength = 0;
    int thumbTop = 0, thumbLength = 0;  // thumbTop from the bar's top
};
Combo2Bar LayoutCombo2Bar(int barHeight, int arrow, int first, int count);
int Combo2BarHit(const Combo2Bar& bar, int y);
// Rows a held part moves by (negative: towards the top).
int Combo2BarStep(int part);
// The first shown row for a thumb dragged to thumbTop (from the bar's top).
int Combo2FirstFromThumb(const Combo2Bar& bar, int thumbTop, int count);
