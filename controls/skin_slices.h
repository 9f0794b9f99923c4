// How the scroll bar's skins are cut up along the bar: the track stacked once at load, then drawn
// as a middle tile between two 16 px caps; the thumb as a middle slice repeated between two 4 px
// caps. Lengths run along the bar (rows of the vertical form, columns of the horizontal one).
#pragma once
#include <vector>

#include "framework/image32.h"

struct SkinSlice {
    int source;  // first row (column) of the skin
    int target;  // where it goes along the bar
    int length;
    bool operator==(const SkinSlice& o) const {
        return source == o.source && target == o.target && length == o.length;
    }
};

constexpr int kTrackTiledLength = 500;            // vertical form
constexpr int kTrackTiledLengthHorizontal = 800;  // horizontal form
constexpr int kTrackCap = 16;
constexpr int kThumbCap = 4;

// Copies of track stacked from 0 until they pass 500 rows (800 columns), cut there, in a new
// transparent image; empty for an empty track.
Image32 PreTileTrack(const Image32& track, bool vertical);

// The track over a window `windowLength` long: tiles of the image's middle (its caps left out)
// from 0 on, the last one cut, then the first 16 and the last 16 of the image at both ends.
std::vector<SkinSlice> TrackSlices(int imageLength, int windowLength);

// The thumb from `start` over `length`: slices of the frame from its row 4 on, at most
// frameWidth - 8 long and never past the frame's end, then the 4-pixel caps at both ends. A frame
// of 8 px wide or less, or too short for a middle, gives the caps alone.
std::vector<SkinSlice> ThumbSlices(int frameWidth, int frameLength, int start, int length);
