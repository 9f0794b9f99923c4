/*
 * Works out row positions, scroll offsets and the popup's place from plain numbers, without
 * touching a window. No function keeps state: the caller passes the current offset in and stores
 * the one returned. A changed offset goes through ClampFontListOffset, an unchanged one comes back
 * as given, and the lookups VisibleFontRows and FontRowAt also accept offsets outside the clamped
 * range.
 */
#include "controls/font_list_scroll.h"

#include <algorithm>

int32_t FontPopupHeight = 300;

int ClampFontListOffset(int offset, const FontListGeometry& g) {
    // The min with 0 keeps the clamp's bounds in order when the list is shorter than the view. 30
    // rows of 20 in a view of 300 give -300.
    const int lowest = std::min(0, g.viewHeight - g.ContentHeight());
    return std::clamp(offset, lowest, 0);
}

int CenterFontRow(int index, const FontListGeometry& g) {
    return ClampFontListOffset(-index * g.rowHeight + (g.viewHeight / 2 - g.rowHeight / 2), g);
}

int WheelFontList(int offset, int delta, const FontListGeometry& g) {
    if (delta == 0) return offset;
    const int step = g.viewHeight - g.rowHeight;
    return ClampFontListOffset(delta > 0 ? offset + step : offset - step, g);
}

int EnsureFontRowVisible(int offset, int index, const FontListGeometry& g) {
    if (index < 0 || index >= g.count || g.rowHeight <= 0) return offset;
    const int top = offset + index * g.rowHeight;
    if (top < 0) return ClampFontListOffset(-index * g.rowHeight, g);
    if (top + g.rowHeight > g.viewHeight) return ClampFontListOffset(-index * g.rowHeight + g.viewHeight - g.rowHeight, g);
    return offset;
}

RowSpan VisibleFontRows(int offset, const FontListGeometry& g) {
    RowSpan span;
    if (g.rowHeight <= 0 || g.count <= 0 || g.viewHeight <= 0) return span;
    // Row i covers [offset + i * h, offset + (i + 1) * h): visible when it ends below 0 and starts
    // above the view's bottom.
    int first = offset >= 0 ? 0 : (-offset) / g.rowHeight;
    // Counts from the view's last pixel: with view 300, row height 20 and offset -30, 329 / 20
    // makes row 16 the last.
    int last = (g.viewHeight - 1 - offset) / g.rowHeight;
    // Division truncates towards zero, so a small negative distance would otherwise yield row 0.
    if (g.viewHeight - 1 - offset < 0) last = -1;
    first = std::max(first, 0);
    last = std::min(last, g.count - 1);
    span.first = first;
    span.last = last;
    return span;
}

int FontRowAt(int offset, int y, const FontListGeometry& g) {
    if (y < 0 || y >= g.viewHeight || g.rowHeight <= 0) return -1;
    const int rel = y - offset;
    if (rel < 0) return -1;
    const int row = rel / g.rowHeight;
    return row < g.count ? row : -1;
}

int StepFontHighlight(int index, int step, int count) {
    if (count <= 0) return index;
    return std::clamp(index + step, 0, count - 1);
}

PopupPlace PlaceFontPopup(int buttonLeft, int buttonTop, int buttonBottom, int popupWidth, int popupHeight,
                          const PopupArea& area) {
    PopupPlace p;
    p.x = buttonLeft;
    p.y = buttonBottom;
    if (p.y + popupHeight > area.bottom) p.y = buttonTop - popupHeight;
    // Kept in the area: a popup taller or wider than the area keeps its top left corner there.
    p.y = std::max(area.top, std::min(p.y, area.bottom - popupHeight));
    p.x = std::max(area.left, std::min(p.x, area.right - popupWidth));
    return p;
}
