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

// Scaling needs the platform's resampler; the Win32 build installs FitBitmap here at load.
// Without one a crop that needs scaling yields no buffer.
using QuickScaleFn = std::unique_ptr<Image32> (*)(const Image32& image, int width, int height);
extern QuickScaleFn QuickScaleHook;

// Sizes the quick render works with (pure arithmetic of PrepareQuickRender).
struct QuickLayout {
    int AreaWidth = 0, AreaHeight = 0;  // layout area
    int Size = 0;                       // font size
    int CanvasWidth = 0, CanvasHeight = 0;
};
// boxWidth/boxHeight: the target box; lines: the lines of the text; longest: characters of the
// longest line; lineFeeds: 1 + the LF characters of the host text.
QuickLayout ComputeQuickLayout(int boxWidth, int boxHeight, int lines, int longest, int lineFeeds);
