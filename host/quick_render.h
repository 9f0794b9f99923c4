// The quick render's result buffer, owned by the library until the next quick render or unload.
#pragma once
#include <cstdint>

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
