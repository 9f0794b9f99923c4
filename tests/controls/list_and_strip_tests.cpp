// The owner-drawn list boxes' item layout and the swatch strip's row, without windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/list_item_layout.h"
#include "controls/screen_scale.h"
#include "controls/swatch_strip_core.h"

namespace {

// Restores the global screen dpi when the scope ends, also when a failed ASSERT returns early, so
// one test's scale can't leak into the next. The old value is saved before the new one is written.
struct DpiScope {
    explicit DpiScope(int dpi) : saved(ScreenDpiX) { ScreenDpiX = dpi; }
    ~DpiScope() { ScreenDpiX = saved; }
    int saved;
};

// At 96 dpi the box is 96 x 46, set 2 px in from the item's corner. 400 x 100 scales by 96 / 400
// to 24 rows, leaving (46 - 24) / 2 = 11 above; 20 x 40 scales by 46 / 40 to 23 columns, leaving
// (96 - 23) / 2 = 36 at the left.
TEST(ListItemLayout, PresetThumbnailFitsThePictureBoxKeepingItsAspect) {
    DpiScope dpi(96);
    struct Case {
        int imageW, imageH, itemW;
        PicturePlace want;
    } cases[] = {
        // Wide: the box's width decides; centred vertically in the 46-px box.
        {400, 100, 100, {2, 2 + 11, 96, 24, true}},
        // Tall and small: enlarged to the box's height, centred across.
        {20, 40, 100, {2 + 36, 2, 23, 46, true}},
        // Exactly the box's aspect.
        {96, 46, 100, {2, 2, 96, 46, true}},
        // Sides whose products with the box's pass 2^31: 92 x 46, centred across.
        {100000000, 50000000, 100, {2 + 2, 2, 92, 46, true}},
    };
    for (const Case& c : cases) {
        // The item stands away from the origin, so a place computed without adding the item's own
        // left and top would fail.
        const ItemRect item{30, 200, 30 + c.itemW, 266};
        const PicturePlace got = FitPresetThumbnail(c.imageW, c.imageH, item);
        SCOPED_TRACE(testing::Message() << c.imageW << " x " << c.imageH);
        EXPECT_TRUE(got.drawable);
        EXPECT_EQ(got.x, 30 + c.want.x);
        EXPECT_EQ(got.y, 200 + c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }
}

// 1000 x 1 fits the width at 96 * 1 / 1000 = 0 rows, so a valid image can still end up with
// nothing to draw. Only the flag is checked here, not the other fields.
TEST(ListItemLayout, NoPictureWithoutAnImageSizeOrRoomInsideTheMargins) {
    DpiScope dpi(96);
    struct Case {
        int imageW, imageH, itemW;
    } cases[] = {
        {400, 100, 4},   // exactly the two margins: a box 0 wide
        {400, 100, 3},   // narrower than the margins
        {400, 100, -5},  // a rectangle turned over
        {0, 100, 100},
        {100, 0, 100},
        {-1, 10, 100},
        {1000, 1, 100},  // fits to 0 rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.imageW << " x " << c.imageH << " in " << c.itemW);
        EXPECT_FALSE(FitPresetThumbnail(c.imageW, c.imageH, ItemRect{10, 10, 10 + c.itemW, 76}).drawable);
    }
}

TEST(ListItemLayout, PictureBoxAndNamesScaleWithTheScreen) {
    DpiScope dpi(144);
    // 144 dpi: margins 3, box 75 high less 6; an item 150 wide gives a box of 144 x 69.
    const PicturePlace p = FitPresetThumbnail(288, 69, ItemRect{0, 0, 150, 99});
    EXPECT_TRUE(p.drawable);
    EXPECT_EQ(p.x, 3);
    // 288 x 69 halves to 144 x 34, the odd half row dropped. The 35 rows left over are halved to
    // 17 the same way, so y is 20.
    EXPECT_EQ(p.y, 3 + (69 - 34) / 2);
    EXPECT_EQ(p.width, 144);
    EXPECT_EQ(p.height, 34);
    EXPECT_EQ(PresetTextRect(ItemRect{10, 20, 160, 119}), (ItemRect{16, 95, 160, 119}));
    // The swatch's name band keeps the item's full width and is measured up from the bottom: 16 px
    // become 24 at 144 dpi, and 120 - 24 = 96.
    EXPECT_EQ(SwatchTextRect(ItemRect{10, 20, 75, 120}), (ItemRect{10, 96, 75, 120}));
}

// A swatch wider than its column gets a negative shift, (65 - 75) / 2 = -5, and is not held at the
// item's left edge; with the column at 130 that gives 125.
TEST(ListItemLayout, SwatchesCentreOnTheirColumnAndOverhangNarrowOnes) {
    struct Case {
        int dpi, left, itemW, want;
    } cases[] = {
        {96, 0, 65, 7},      // 50-px swatch in a 65-px column: (65 - 50) / 2
        {144, 0, 65, -5},    // 75-px swatch: 5 px left of the item
        {144, 130, 65, 125},
        {96, 10, 49, 10},    // -1 / 2 rounds toward zero
        {96, 10, 48, 9},
    };
    for (const Case& c : cases) {
        // Set inside the loop and before ScaleDpi is called below, because the swatch's size
        // depends on the dpi in force at that moment.
        DpiScope dpi(c.dpi);
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, column " << c.itemW);
        EXPECT_EQ(CenteredLeft(ItemRect{c.left, 0, c.left + c.itemW, 80}, ScaleDpi(50)), c.want);
    }
}

// The values of 2^40 and its negative have all zero low 32 bits. Cut to an int before the
// comparison they would become index 0 and pass, so the range must be checked at full width.
TEST(ListItemLayout, ItemDataNamesAnElementOnlyInsideTheList) {
    struct Case {
        intptr_t value;
        int count;
        bool want;
    } cases[] = {{0, 3, true}, {2, 3, true}, {3, 3, false}, {-1, 3, false}, {0, 0, false},
                 {intptr_t(1) << 40, 3, false}, {-(intptr_t(1) << 40), 3, false}};
    for (const Case& c : cases) EXPECT_EQ(IsItemIndex(c.value, c.count), c.want) << c.value << " of " << c.count;
}

// ---- The strip ----

// The strip's window as the tests set it; what it was asked to do is recorded.
class FakeStrip : public SwatchStripCore {
public:
    int width = 300;
    bool barVisible = false;
    // -1 is a value the strip isn't expected to send, so a test can tell a bar that was never set
    // from one set to 0.
    int barMax = -1, barPage = -1, barPos = -1;
    std::vector<int> notices;
    int repaints = 0;
    // Makes the notification answer false, as when the parent let the strip go while handling it.
    bool goneOnNotice = false;

protected:
    int WindowWidth() const override { return width; }
    void ShowBar(bool show) override { barVisible = show; }
    void SetBar(int max, int page, int position) override {
        barMax = max;
        barPage = page;
        barPos = position;
    }
    // Records the index before answering, so a notice counts even when the answer is that the
    // strip is gone.
    bool NotifySelection(int index) override {
        notices.push_back(index);
        return !goneOnNotice;
    }
    void RepaintNow() override { ++repaints; }
};

// The returned pointers are borrowed: `owned` must outlive them. Growing `owned` moves only the
// unique_ptrs, so pointers handed out earlier stay good.
std::vector<RockTextureItem*> Textures(std::vector<std::unique_ptr<RockTextureItem>>& owned, int n) {
    std::vector<RockTextureItem*> items;
    for (int i = 0; i < n; ++i) {
        owned.push_back(std::make_unique<RockTextureItem>());
        items.push_back(owned.back().get());
    }
    return items;
}

GradationGroup Gradients(int n) {
    GradationGroup g;
    for (int i = 0; i < n; ++i) g.Items.push_back(std::make_unique<GradationItem>());
    return g;
}

// The width follows the height at 65 to 77, rounded down: 83 * 65 / 77 = 70. It is held at 1 or
// more, while the height may go to 0 or below.
TEST(SwatchStrip, CellsComeFromTheWindowsHeightLessItsBar) {
    struct Case {
        int height, bar, wantH, wantW;
    } cases[] = {
        {100, 17, 83, 70},
        {94, 17, 77, 65},
        {17, 17, 0, 1},   // no room: still a pixel wide
        {10, 17, -7, 1},  // lower than its bar
    };
    for (const Case& c : cases) {
        FakeStrip s;
        s.UpdateItemSize(c.height, c.bar);
        EXPECT_EQ(s.ItemHeight, c.wantH) << c.height;
        EXPECT_EQ(s.ItemWidth, c.wantW) << c.height;
        // Hit testing divides by the cell width, which is why that width must not reach 0.
        EXPECT_EQ(s.HitTest(50), 50 / c.wantW);
    }
}

// A row of 5 * 70 = 350 needs no bar in 350 px but does in 349. There the starting scroll of 30 is
// cut to 350 - 349 = 1.
TEST(SwatchStrip, BarShowsExactlyWhenTheRowIsWiderThanTheWindow) {
    struct Case {
        int cells, width;
        bool shown;
    } cases[] = {{10, 300, true}, {3, 300, false}, {5, 350, false}, {5, 349, true}, {0, 300, false}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<RockTextureItem>> owned;
        std::vector<RockTextureItem*> items = Textures(owned, c.cells);
        FakeStrip s;
        s.ItemWidth = 70;
        s.width = c.width;
        s.Images = &items;
        // Offsets are zero or negative, the row moving left under the window; the bar's position
        // is the same number with its sign turned. Starting scrolled shows that hiding the bar
        // also resets the row.
        s.ScrollOffset = -30;
        s.UpdateScrollBarVisibility();
        SCOPED_TRACE(testing::Message() << c.cells << " cells in " << c.width);
        EXPECT_EQ(s.TotalWidth, c.cells * 70);
        EXPECT_EQ(s.barVisible, c.shown);
        EXPECT_EQ(s.ScrollBarShown, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(s.barMax, c.cells * 70);
            EXPECT_EQ(s.barPage, c.width);
            EXPECT_EQ(s.barPos, std::min(30, c.cells * 70 - c.width));  // the right end kept filled
        } else {
            EXPECT_EQ(s.ScrollOffset, 0);
        }
    }
}

TEST(SwatchStrip, TheImageCountDecidesWhenBothListsAreSet) {
    GradationGroup group = Gradients(10);
    std::vector<std::unique_ptr<RockTextureItem>> owned;
    std::vector<RockTextureItem*> items = Textures(owned, 2);
    FakeStrip s;
    s.ItemWidth = 70;
    s.Gradients = &group;
    EXPECT_EQ(s.CellCount(), 10);
    s.Images = &items;
    // The cell count is read from the lists as they stand, but TotalWidth is a stored value and
    // needs this call after a list changes.
    s.ComputeTotalWidth();
    EXPECT_EQ(s.CellCount(), 2);
    EXPECT_EQ(s.TotalWidth, 140);
}

// Ten cells of 70 px make a 700-px row in a 300-px window, so the offset runs from 0 to -400. The
// strip holds a plain pointer to the group, which is declared first and so destroyed last.
class TenCells : public ::testing::Test {
protected:
    GradationGroup group = Gradients(10);
    FakeStrip s;
    void SetUp() override {
        s.ItemWidth = 70;
        s.ItemHeight = 83;
        s.Gradients = &group;
        s.UpdateScrollBarVisibility();
        ASSERT_TRUE(s.barVisible);
    }
};

// A page is the whole cells that fit: 300 / 70 = 4, or 280 px. So 330 pages left to 50, and 300
// pages right to 580, cut to 400. The thumb value counts only for the two thumb codes.
TEST_F(TenCells, EachScrollCodeMovesAndIsClampedToTheRow) {
    struct Case {
        int from, code, thumb, want;
    } cases[] = {
        {0, kStripRight, 0, 400},  // the row's end, not the window's width
        {400, kStripPageRight, 0, 400},
        {300, kStripPageRight, 0, 400},
        {0, kStripPageRight, 0, 280},
        {100, kStripPageLeft, 0, 0},
        {330, kStripPageLeft, 0, 50},
        {0, kStripLineRight, 0, 70},
        {400, kStripLineRight, 0, 400},
        {50, kStripLineLeft, 0, 0},
        {140, kStripLineLeft, 0, 70},
        {250, kStripLeft, 0, 0},
        {0, kStripThumbTrack, 123, 123},
        {0, kStripThumbPosition, 999, 400},
        {77, kStripEndScroll, 0, 77},
    };
    for (const Case& c : cases) {
        s.ScrollOffset = -c.from;
        s.Scroll(c.code, c.thumb);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.from);
        EXPECT_EQ(-s.ScrollOffset, c.want);
        // The case before the end-scroll one leaves the bar at 400, so finding 77 there shows that
        // the bar is set again even by a code that moves nothing.
        EXPECT_EQ(s.barPos, c.want);
        EXPECT_EQ(s.barPage, 300);
        EXPECT_EQ(s.barMax, 700);
    }
}

// At 500 px the limit drops to 700 - 500 = 200. At 800 px the difference is -100 and the limit
// must stop at 0, or a scroll to the right end would push the row away from the left edge.
TEST_F(TenCells, TheRightEndStaysFilledWhenTheWindowWidens) {
    s.ScrollOffset = -400;
    s.width = 500;
    s.UpdateScrollBar();
    EXPECT_EQ(s.ScrollOffset, -200);
    // Wider than the row with the bar still up: the row starts at the left, never right of it.
    s.width = 800;
    s.UpdateScrollBar();
    EXPECT_EQ(s.ScrollOffset, 0);
    for (int code : {kStripRight, kStripLineRight, kStripLeft}) {
        s.Scroll(code, 0);
        EXPECT_EQ(s.ScrollOffset, 0) << code;
    }
}

// The offset puts the cell's middle at the window's middle: cell 5 gives 5 * 70 + 35 - 150 = 235.
// Cell 1 gives -45, held at 0, and cell 9 gives 515, held at 400. No selection (-1) also lands at
// 0.
TEST_F(TenCells, ScrollToSelectionCentresTheCellWhereTheRowAllows) {
    struct Case {
        int sel, want;
    } cases[] = {{5, -235}, {0, 0}, {1, 0}, {2, -25}, {9, -400}, {-1, 0}};
    for (const Case& c : cases) {
        s.CurSel = c.sel;
        s.ScrollToSelection();
        EXPECT_EQ(s.ScrollOffset, c.want) << "cell " << c.sel;
    }
}

// Cell 2 alone would ask for 175 - 150 = 25, as in the ten-cell row, but this 210-px row fits the
// window and must stay at 0.
TEST(SwatchStrip, FewCellsNeverScrollWhateverIsSelected) {
    GradationGroup group = Gradients(3);
    FakeStrip s;
    s.ItemWidth = 70;
    s.Gradients = &group;
    s.UpdateScrollBarVisibility();
    EXPECT_FALSE(s.barVisible);
    for (int sel : {0, 1, 2}) {
        s.CurSel = sel;
        s.ScrollToSelection();
        EXPECT_EQ(s.ScrollOffset, 0);
    }
    for (int code : {kStripRight, kStripPageRight, kStripLineRight}) {
        s.Scroll(code, 0);
        EXPECT_EQ(s.ScrollOffset, 0) << code;
    }
}

// The cell is (x - offset) / width: 299 + 400 = 699 gives 9. Points left of the row count as cell
// 0 rather than a negative index.
TEST(SwatchStrip, HitTestCountsFromTheFirstCell) {
    FakeStrip s;
    s.ItemWidth = 70;
    struct Case {
        int offset, x, want;
    } cases[] = {{-100, 10, 1}, {0, 0, 0}, {0, 69, 0}, {0, 70, 1}, {-100, -200, 0}, {0, -5, 0}, {-400, 299, 9}};
    for (const Case& c : cases) {
        s.ScrollOffset = c.offset;
        EXPECT_EQ(s.HitTest(c.x), c.want) << c.x << " at " << c.offset;
    }
}

TEST_F(TenCells, AClickSelectsAndTellsTheParentOnlyForACell) {
    s.ScrollOffset = -100;
    // The press picks (10 + 100) / 70 = cell 1 and the release at 80 picks cell 2, so it is the
    // release that settles the selection and the notice.
    s.OnPress(10);
    EXPECT_EQ(s.Pressed, 1);
    EXPECT_EQ(s.CurSel, 1);
    EXPECT_TRUE(s.notices.empty());  // the press only shows it
    EXPECT_TRUE(s.OnRelease(80));
    EXPECT_EQ(s.Pressed, 0);
    EXPECT_EQ(s.CurSel, 2);
    EXPECT_EQ(s.notices, std::vector<int>{2});

    // One past the last cell (a window wider than the row): selected, but nothing to tell.
    s.ScrollOffset = 0;
    s.width = 800;
    // 700 / 70 = 10 equals the cell count. CurSel can therefore hold an index that isn't a cell,
    // and code that uses it must check the range first.
    s.OnPress(700);
    EXPECT_TRUE(s.OnRelease(700));
    EXPECT_EQ(s.CurSel, 10);
    EXPECT_EQ(s.notices, std::vector<int>{2});

    // Not selectable: the selection stays.
    s.Selectable = 0;
    s.OnPress(0);
    EXPECT_TRUE(s.OnRelease(0));
    EXPECT_EQ(s.CurSel, 10);
    EXPECT_EQ(s.Pressed, 0);
    EXPECT_EQ(s.notices.size(), 1u);
}

// After a false answer the strip object may no longer exist, so OnRelease must return at once.
// Pressed still being 1 and the unchanged repaint count show that nothing was written or painted
// after the notice.
TEST_F(TenCells, AReleaseWhoseParentLetGoTouchesNothingMore) {
    s.goneOnNotice = true;
    s.Pressed = 1;
    const int repaints = s.repaints;
    EXPECT_FALSE(s.OnRelease(0));
    EXPECT_EQ(s.Pressed, 1);
    EXPECT_EQ(s.repaints, repaints);
}

TEST_F(TenCells, ArrowKeysStepAndResendAtTheEnds) {
    struct Case {
        int from, key, want;
    } cases[] = {
        {3, 0x27, 4},  // right
        {3, 0x28, 4},  // down
        {3, 0x25, 2},  // left
        {3, 0x26, 2},  // up
        {9, 0x27, 9},  // the last cell sends its index again
        {0, 0x25, 0},  // and the first
        {-1, 0x27, 0},
        {10, 0x25, 9},  // from past the end, as a click there leaves it
    };
    for (const Case& c : cases) {
        s.CurSel = c.from;
        // Cleared for each case, so the comparison below proves that one key press sends exactly
        // one notice.
        s.notices.clear();
        EXPECT_TRUE(s.OnKeyDown(c.key));
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.from);
        EXPECT_EQ(s.CurSel, c.want);
        EXPECT_EQ(s.notices, std::vector<int>{c.want});
    }
    // Cell 5 by key comes to the middle.
    s.CurSel = 4;
    s.OnKeyDown(0x27);
    EXPECT_EQ(s.ScrollOffset, -235);
    // Enter and Esc are taken and do nothing; other keys pass.
    s.notices.clear();
    EXPECT_TRUE(s.OnKeyDown(0x0D));
    EXPECT_TRUE(s.OnKeyDown(0x1B));
    EXPECT_FALSE(s.OnKeyDown('A'));
    EXPECT_FALSE(s.OnKeyDown(0x09));
    EXPECT_TRUE(s.notices.empty());
    EXPECT_EQ(s.CurSel, 5);
}

// Right is limited to the last index, count - 1 = -1; left is limited to 0, even from -1. Neither
// result is a cell of an empty strip, so no notice goes out.
TEST(SwatchStrip, KeysOnAStripWithoutCellsSendNothing) {
    GradationGroup empty;
    FakeStrip s;
    s.Gradients = &empty;
    s.CurSel = 0;
    s.OnKeyDown(0x27);
    EXPECT_EQ(s.CurSel, -1);
    s.OnKeyDown(0x25);
    EXPECT_EQ(s.CurSel, 0);
    EXPECT_TRUE(s.notices.empty());
    s.OnPress(10);
    EXPECT_EQ(s.Pressed, 0);
}

// Cell i starts at i * 70 + offset and is listed with that left edge. At -100, cell 0 ends at -30
// and is left out; at -70 it ends exactly at 0 and is kept. At -400 the list stops at cell 9, the
// last one.
TEST_F(TenCells, APaintMeetsOnlyTheCellsInTheWindow) {
    struct Case {
        int offset;
        std::vector<StripCell> want;
    } cases[] = {
        {0, {{0, 0}, {1, 70}, {2, 140}, {3, 210}, {4, 280}}},
        {-100, {{1, -30}, {2, 40}, {3, 110}, {4, 180}, {5, 250}}},
        {-70, {{0, -70}, {1, 0}, {2, 70}, {3, 140}, {4, 210}, {5, 280}}},  // edges touching count
        {-400, {{5, -50}, {6, 20}, {7, 90}, {8, 160}, {9, 230}}},
    };
    for (const Case& c : cases) {
        s.ScrollOffset = c.offset;
        EXPECT_EQ(s.VisibleCells(300), c.want) << c.offset;
    }
    // A strip with neither list set has no cells to return, and asking must still work.
    FakeStrip none;
    EXPECT_TRUE(none.VisibleCells(300).empty());
}

}  // namespace
