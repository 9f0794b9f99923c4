// The popup font list's arithmetic: which row is where as its rows scroll, what the keys and the
// wheel do to the scroll offset, and where the popup opens beside its selector. The offset is the
// y of the first row relative to the top of the list area: 0, or negative once scrolled.
#pragma once
#include <cstdint>

// The popup's height, which is also the page its scroll bar shows.
extern int32_t FontPopupHeight;
constexpr int kFontPopupWidth = 260;
constexpr int kFontPopupBarWidth = 16;

struct FontListGeometry {
    int count = 0;        // rows in the list
    int viewHeight = 0;   // height of the list area
    int rowHeight = 20;
    int ContentHeight() const { return count * rowHeight; }
};

// Keeps the offset where rows still fill the view: never above 0, and never so low that the view
// runs past the last row. A list shorter than the view starts at the top.
int ClampFontListOffset(int offset, const FontListGeometry& g);

// The offset that puts row `index` in the middle of the view (clamped).
int CenterFontRow(int index, const FontListGeometry& g);

// One wheel message scrolls a view less one row, towards the top for a positive delta and towards
// the end for a negative one, whatever the delta's size; a delta of 0 changes nothing.
int WheelFontList(int offset, int delta, const FontListGeometry& g);

// The offset after which row `index` is wholly in view: unchanged when it is, else the row
// becomes the first (it was above) or the last (it was below).
int EnsureFontRowVisible(int offset, int index, const FontListGeometry& g);

// The row under a point `y` pixels from the top of the list area; -1 outside the view or below
// the last row. Rows only partly in view count for their visible part.
int FontRowAt(int offset, int y, const FontListGeometry& g);

// The rows that show at least one pixel: first to last inclusive; last < first when none does.
struct RowSpan {
    int first = 0, last = -1;
};
RowSpan VisibleFontRows(int offset, const FontListGeometry& g);

// Moving the highlight with the keys, kept on the list: from -1 (nothing highlighted) either key
// gives row 0; an empty list keeps the index.
int StepFontHighlight(int index, int step, int count);

// Where the popup opens for a selector whose screen rectangle is given: below it, or above it
// when it would run past the bottom of the area; kept inside the area either way. The area is
// the work area of the selector's monitor, which may lie left of or above the primary one.
struct PopupPlace {
    int x = 0, y = 0;
};
struct PopupArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PopupPlace PlaceFontPopup(int buttonLeft, int buttonTop, int buttonBottom, int popupWidth, int popupHeight,
                          const PopupArea& area);
