#include <gtest/gtest.h>

#include <vector>

#include "controls/skin_slices.h"

using Slices = std::vector<SkinSlice>;

TEST(ThumbSlices, MiddleSlicesThenCaps) {
    // 16 x 32 frames: 8-row slices from row 4, caps of rows 0-3 and 28-31.
    EXPECT_EQ(ThumbSlices(16, 32, 16, 40),
              (Slices{{4, 16, 8}, {4, 24, 8}, {4, 32, 8}, {4, 40, 8}, {4, 48, 8}, {0, 16, 4}, {28, 52, 4}}));
    EXPECT_EQ(ThumbSlices(16, 32, 20, 19), (Slices{{4, 20, 8}, {4, 28, 8}, {4, 36, 3}, {0, 20, 4}, {28, 35, 4}}));
    // 16 x 10 frames: an 8-row slice would read rows 4-11; it is cut to rows 4-9.
    EXPECT_EQ(ThumbSlices(16, 10, 0, 20), (Slices{{4, 0, 6}, {4, 6, 6}, {4, 12, 6}, {4, 18, 2}, {0, 0, 4}, {6, 16, 4}}));
    // 8 x 8 frames have no middle: the caps alone (a fill by slices of 0 rows would never end).
    EXPECT_EQ(ThumbSlices(8, 8, 16, 40), (Slices{{0, 16, 4}, {4, 52, 4}}));
    EXPECT_EQ(ThumbSlices(3, 8, 0, 16), (Slices{{0, 0, 4}, {4, 12, 4}}));
    // Frames shorter than a cap.
    EXPECT_EQ(ThumbSlices(16, 2, 0, 16), (Slices{{0, 0, 2}, {0, 14, 2}}));
    EXPECT_TRUE(ThumbSlices(16, 32, 0, 0).empty());
}

TEST(ThumbSlices, NeverReadOutsideTheFrameAndCoverTheThumb) {
    for (int fw = 0; fw <= 40; ++fw)
        for (int fl = 1; fl <= 40; ++fl)
            for (int length : {1, 7, 16, 40, 268}) {
                std::vector<int> covered(length, 0);
                for (const SkinSlice& s : ThumbSlices(fw, fl, 100, length)) {
                    ASSERT_GE(s.source, 0);
                    ASSERT_GT(s.length, 0);
                    ASSERT_LE(s.source + s.length, fl) << fw << " x " << fl << " length " << length;
                    for (int i = 0; i < s.length; ++i) {
                        const int at = s.target + i - 100;
                        if (at >= 0 && at < length) covered[at] = 1;
                    }
                }
                if (fw > 8 && fl > 4) {
                    for (int i = 0; i < length; ++i) ASSERT_EQ(covered[i], 1) << fw << " x " << fl << " at " << i;
                }
            }
}

TEST(TrackSlices, MiddleTilesThenCaps) {
    EXPECT_EQ(TrackSlices(500, 300), (Slices{{16, 0, 300}, {0, 0, 16}, {484, 284, 16}}));
    EXPECT_EQ(TrackSlices(500, 1000),
              (Slices{{16, 0, 468}, {16, 468, 468}, {16, 936, 64}, {0, 0, 16}, {484, 984, 16}}));
    // Too short for a middle (a track that was not stacked): the caps only, no endless fill.
    EXPECT_EQ(TrackSlices(32, 300), (Slices{{0, 0, 16}, {16, 284, 16}}));
    EXPECT_EQ(TrackSlices(10, 300), (Slices{{0, 0, 10}, {0, 290, 10}}));
    EXPECT_TRUE(TrackSlices(500, 0).empty());
    EXPECT_TRUE(TrackSlices(0, 300).empty());
}

TEST(PreTileTrack, CopiesStackedToTheTiledLength) {
    Image32 track(3, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 3; ++x) track.At(x, y) = PackBGRA(uint8_t(x), uint8_t(y), 0, uint8_t(100 + y));
    const Image32 tall = PreTileTrack(track, true);
    ASSERT_EQ(tall.Width, 3);
    ASSERT_EQ(tall.Height, 500);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 3; ++x) ASSERT_EQ(tall.At(x, y), track.At(x, y % 30)) << x << "," << y;

    // A 500-row track is its own single copy, so its caps stay its own.
    Image32 full(2, 500, PackBGRA(1, 2, 3, 255));
    full.At(1, 499) = PackBGRA(9, 9, 9, 9);
    EXPECT_EQ(PreTileTrack(full, true).Pixels, full.Pixels);

    const Image32 wide = PreTileTrack(track, false);
    ASSERT_EQ(wide.Width, 800);
    ASSERT_EQ(wide.Height, 30);
    for (int x = 0; x < 800; x += 37) EXPECT_EQ(wide.At(x, 12), track.At(x % 3, 12));

    EXPECT_TRUE(PreTileTrack(Image32(), true).Empty());
}
