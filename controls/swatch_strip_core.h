// The swatch strip without its window: one row of cells scrolled sideways, their size from the
// window's height, the scroll position and its clamps, hit testing, the selection by click and by
// arrow key, and which cells a paint meets. The window (MyGradList) supplies its width, the
// scroll bar, the notice to its parent and the repaint through the hooks at the end, so all of
// this runs natively.
#pragma once
#include <vector>

#include "controls/rock_texture_item.h"
#include "host/gradation.h"

// The notice a selection sends the parent: WM_NOTIFY with this as wParam and idFrom, and the
// cell's index as code.
constexpr int kStripSelectNotify = 1001;

// Scroll codes of a horizontal bar, as the window system numbers them.
enum StripScrollCode {
    kStripLineLeft = 0,
    kStripLineRight = 1,
    kStripPageLeft = 2,
    kStripPageRight = 3,
    kStripThumbPosition = 4,
    kStripThumbTrack = 5,
    kStripLeft = 6,
    kStripRight = 7,
    kStripEndScroll = 8,
};

// A cell a paint meets: its index and its x in the window.
struct StripCell {
    int index = 0;
    int x = 0;
    bool operator==(const StripCell& o) const { return index == o.index && x == o.x; }
};

class SwatchStripCore {
public:
    virtual ~SwatchStripCore() = default;

    GradationGroup* Gradients = nullptr;          // not owned
    std::vector<RockTextureItem*>* Images = nullptr;  // not owned; decides the cell count when set
    int CurSel = 0;  // -1: none; may name no cell after a click past the last one
    int Pressed = 0;
    int ScrollOffset = 0;  // x of cell 0; never above 0
    int ScrollBarShown = 0;
    int ItemWidth = 82;
    int ItemHeight = 120;
    int TotalWidth = 0;
    int Selectable = 1;

    int CellCount() const;
    // Clicks select only while Selectable is set and there is a cell.
    bool Clickable() const { return Selectable && CellCount() > 0; }

    // Cells as high as the window less its scroll bar, 65 wide for every 77 high; never less than
    // a pixel wide, so a window lower than its bar still divides.
    void UpdateItemSize(int windowHeight, int scrollBarHeight);
    void ComputeTotalWidth();
    // The bar shows exactly when the row is wider than the window.
    void UpdateScrollBarVisibility();
    void ShowScrollBar(bool show);
    // Keeps the row's right end at the window's right edge and gives the bar its range.
    void UpdateScrollBar();
    // A scroll of the horizontal bar, clamped to the row; the window repaints after.
    void Scroll(int code, int thumbPosition);
    // Puts the selected cell in the middle of the window where the row allows it.
    void ScrollToSelection();
    int HitTest(int x) const;

    // Mouse: a press selects the cell under x and repaints; a release selects it again and tells
    // the parent when it is a cell. Both do nothing but clear Pressed while not clickable. False
    // when the strip went away while its parent handled the notice.
    void OnPress(int x);
    bool OnRelease(int x);
    // The arrow keys select the next or previous cell and tell the parent even when the selection
    // stays (at either end); those keys, Enter and Esc are taken (true), all others not.
    bool OnKeyDown(int virtualKey);
    bool SelectNext();
    bool SelectPrevious();

    // The cells that meet a window `width` wide, left to right.
    std::vector<StripCell> VisibleCells(int width) const;

protected:
    virtual int WindowWidth() const = 0;
    virtual void ShowBar(bool show) = 0;
    virtual void SetBar(int max, int page, int position) = 0;
    // False when the strip went away while the parent handled it: touch nothing more.
    virtual bool NotifySelection(int index) = 0;
    virtual void RepaintNow() = 0;

private:
    bool NotifyIfCell();
};
