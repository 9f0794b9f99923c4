/*
 * Works out which stretch of a skin lands where along the bar, so that a skin of fixed length can
 * cover a longer one. PreTileTrack lengthens the track image itself; TrackSlices and ThumbSlices
 * only compute runs and touch no pixels. Both list the middle pieces first and the caps last, so
 * the slices must be drawn in list order for the caps to cover the ends of the middle.
 */
#include "controls/skin_slices.h"

#include <algorithm>

Image32 PreTileTrack(const Image32& track, bool vertical) {
    // The pixel count is checked too, since the row reads below rely on Width and Height.
    if (track.Empty() || track.Pixels.size() != size_t(track.Width) * size_t(track.Height)) return Image32();
    if (vertical) {
        Image32 out(track.Width, kTrackTiledLength);
        for (int y = 0; y < kTrackTiledLength; ++y)
            std::copy_n(track.Row(y % track.Height), track.Width, out.Row(y));
        return out;
    }
    Image32 out(kTrackTiledLengthHorizontal, track.Height);
    for (int y = 0; y < track.Height; ++y) {
        const uint32_t* from = track.Row(y);
        uint32_t* to = out.Row(y);
        for (int x = 0; x < kTrackTiledLengthHorizontal; ++x) to[x] = from[x % track.Width];
    }
    return out;
}

std::vector<SkinSlice> TrackSlices(int imageLength, int windowLength) {
    std::vector<SkinSlice> slices;
    if (imageLength <= 0 || windowLength <= 0) return slices;
    // With a 500 px image and a 1000 px window the tile is 468: pieces at 0, 468 and 936, the last
    // 64 long, then caps at 0 and 984.
    const int tile = imageLength - 2 * kTrackCap;
    if (tile > 0)
        for (int at = 0; at < windowLength; at += tile)
            slices.push_back({kTrackCap, at, std::min(tile, windowLength - at)});
    const int cap = std::min(kTrackCap, imageLength);
    slices.push_back({0, 0, cap});
    slices.push_back({imageLength - cap, windowLength - cap, cap});
    return slices;
}

std::vector<SkinSlice> ThumbSlices(int frameWidth, int frameLength, int start, int length) {
    std::vector<SkinSlice> slices;
    if (frameLength <= 0 || length <= 0) return slices;
    // The middle is as long as the frame is wide less both caps; a short frame bounds it so no
    // slice reads past the frame's end.
    const int piece = std::min(frameWidth - 2 * kThumbCap, frameLength - kThumbCap);
    // A piece of 0 or less would keep the loop from ending.
    if (piece > 0)
        for (int done = 0; done < length; done += piece)
            slices.push_back({kThumbCap, start + done, std::min(piece, length - done)});
    const int cap = std::min(kThumbCap, frameLength);
    slices.push_back({0, start, cap});
    slices.push_back({frameLength - cap, start + length - cap, cap});
    return slices;
}
