/*
 * Turns clicks, keys and scroll codes into a selected cell and a sideways offset for a row of
 * equally wide cells. ScrollOffset is zero or negative while the bar works with its positive
 * mirror, so the sign flips wherever the two meet. Code that moves the row ends in
 * UpdateScrollBar, which closes any gap at the right and passes the result to the bar.
 */
#include "controls/swatch_strip_core.h"

#include <algorithm>

namespace {
// Virtual-key codes, as the window system numbers them.
constexpr int kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27,
              kKeyDown = 0x28;
}  // namespace

int SwatchStripCore::CellCount() const {
    if (Images) return static_cast<int>(Images->size());
    if (Gradients) return Gradients->Count();
    return 0;
}

void SwatchStripCore::UpdateItemSize(int windowHeight, int scrollBarHeight) {
    ItemHeight = windowHeight - scrollBarHeight;
    // Multiplying before dividing keeps the ratio in integers: a 137 pixel window less a 17 pixel
    // bar gives cells 120 high and 7800 / 77 = 101 wide.
    ItemWidth = std::max(1, ItemHeight * 65 / 77);
}

void SwatchStripCore::ComputeTotalWidth() {
    TotalWidth = 0;
    if (Gradients) TotalWidth = Gradients->Count() * ItemWidth;
    // Runs last so that Images overrides Gradients, the same precedence as in CellCount.
    if (Images) TotalWidth = static_cast<int>(Images->size()) * ItemWidth;
}

void SwatchStripCore::UpdateScrollBarVisibility() {
    // The width of the row as it is now, not as the last shown bar had it.
    ComputeTotalWidth();
    ShowScrollBar(WindowWidth() < TotalWidth);
}

void SwatchStripCore::ShowScrollBar(bool show) {
    ScrollBarShown = show ? 1 : 0;
    if (!show) ScrollOffset = 0;
    UpdateScrollBar();
    ShowBar(show);
}

void SwatchStripCore::UpdateScrollBar() {
    if (!ScrollBarShown) {
        ScrollOffset = 0;
        return;
    }
    const int w = WindowWidth();
    ComputeTotalWidth();
    // Closes a gap after the last cell: with a 1000 pixel row, a 400 pixel window and offset -700
    // the row would end at 300, so the offset becomes -600.
    if (ScrollOffset + TotalWidth < w) ScrollOffset = std::min(0, w - TotalWidth);
    SetBar(TotalWidth, w, -ScrollOffset);
}

void SwatchStripCore::Scroll(int code, int thumbPosition) {
    const int w = WindowWidth();
    int p = -ScrollOffset;
    switch (code) {
        case kStripLineLeft: p -= ItemWidth; break;
        case kStripLineRight: p += ItemWidth; break;
        case kStripPageLeft: p -= 4 * ItemWidth; break;
        case kStripPageRight: p += 4 * ItemWidth; break;
        case kStripLeft: p = 0; break;
        // The row's end, so that its last cell meets the window's right edge.
        case kStripRight: p = TotalWidth - w; break;
        case kStripThumbPosition:
        case kStripThumbTrack: p = thumbPosition; break;
        default: break;
    }
    if (p < 0) p = 0;
    if (p > TotalWidth - w) p = TotalWidth - w;
    // A window grown wider than the row since the bar was shown leaves the row at the left.
    ScrollOffset = std::min(0, -p);
    UpdateScrollBar();
}

void SwatchStripCore::ScrollToSelection() {
    const int w = WindowWidth();
    const int centre = CurSel * ItemWidth + ItemWidth / 2;
    // Cell 5 at 100 wide has its centre at 550, so a 400 pixel window gets offset -350. Only the
    // left end is clamped here; UpdateScrollBar handles the right.
    ScrollOffset = std::min(0, -(centre - w / 2));
    UpdateScrollBar();
}

// With offset -150 and cells 100 wide, x 30 gives 180 / 100, cell 1. There is no upper limit;
// NotifyIfCell filters an index past the last cell.
int SwatchStripCore::HitTest(int x) const { return std::max(0, x - ScrollOffset) / ItemWidth; }

void SwatchStripCore::OnPress(int x) {
    if (!Clickable()) return;
    Pressed = 1;
    CurSel = HitTest(x);
    RepaintNow();
}

bool SwatchStripCore::OnRelease(int x) {
    if (Clickable()) {
        CurSel = HitTest(x);
        // After false the strip may be gone, so not even Pressed is written.
        if (!NotifyIfCell()) return false;
    }
    Pressed = 0;
    RepaintNow();
    return true;
}

bool SwatchStripCore::OnKeyDown(int virtualKey) {
    switch (virtualKey) {
        case kKeyLeft:
        case kKeyUp: SelectPrevious(); return true;
        case kKeyRight:
        case kKeyDown: SelectNext(); return true;
        case kKeyReturn:
        case kKeyEscape: return true;
        default: return false;
    }
}

bool SwatchStripCore::SelectNext() {
    // Without cells this yields -1, for which NotifyIfCell sends nothing.
    CurSel = std::min(CurSel + 1, CellCount() - 1);
    ScrollToSelection();
    RepaintNow();
    return NotifyIfCell();
}

bool SwatchStripCore::SelectPrevious() {
    CurSel = std::max(CurSel - 1, 0);
    ScrollToSelection();
    RepaintNow();
    return NotifyIfCell();
}

bool SwatchStripCore::NotifyIfCell() {
    if (CurSel < 0 || CurSel >= CellCount()) return true;
    return NotifySelection(CurSel);
}

std::vector<StripCell> SwatchStripCore::VisibleCells(int width) const {
    std::vector<StripCell> cells;
    if (!Gradients && !Images) return cells;
    const int count = CellCount();
    for (int i = 0; i < count; ++i) {
        const int x = i * ItemWidth + ScrollOffset;
        if (x + ItemWidth < 0) continue;
        if (x > width) break;
        cells.push_back(StripCell{i, x});
    }
    return cells;
}
