// The quick render: a plain text drawn with the edge kind straight from the host's QuickParam,
// into a buffer the library owns until the next quick render or unload.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/image32.h"

extern uint8_t* QuickPixels;  // QuickWidth x QuickHeight x 4 bytes, B, G, R, A, rows top-down
extern int QuickWidth;
extern int QuickHeight;

void FreeQuickPixels();
// Crop OutputLayer to its ink and scale it into the box; the narrow form keeps crops that fit
// 90 % of the box width unscaled.
void FitQuickResult(int boxWidth, int boxHeight);
void FitQuickResultNarrow(int boxWidth, int boxHeight);
// Deletes OutputLayer, TextLayer and ShadowLayer.
void ReleaseQuickCanvas();

// Scaling needs the platform's resampler; the Win32 build installs ResizeBitmap here at load.
// The fits work out the size as FitBitmap does and hand it over. Without a scaler a crop that
// needs scaling yields no buffer.
using QuickScaleFn = std::unique_ptr<Image32> (*)(const Image32& image, int width, int height);
extern QuickScaleFn QuickScaleHook;

// The size a cw x ch crop is scaled to in a w x h box: width first, then the height decides when
// the width-first height exceeds it (64-bit integer arithmetic), then FitSize on that, as the
// scaling through FitBitmap works it out again. 0 x 0 for a box or crop with a side below 1.
void QuickFitSize(int w, int h, int cw, int ch, int& nw, int& nh);

// Sizes the quick render works with (pure arithmetic of PrepareQuickRender), in 64 bits and
// doubles so that any box and text give defined values.
struct QuickLayout {
    int64_t AreaWidth = 0, AreaHeight = 0;  // layout area
    int Size = 0;                           // font size
    // The canvas; 0 x 0 when it would have a side below 1 or more than kMaxLayerPixels pixels:
    // then the quick render makes none and yields no buffer.
    int CanvasWidth = 0, CanvasHeight = 0;
};
// boxWidth/boxHeight: the target box; lines: the lines of the text; longest: characters of the
// longest line; lineFeeds: 1 + the LF characters of the host text.
QuickLayout ComputeQuickLayout(int boxWidth, int boxHeight, int lines, int longest, int lineFeeds);
