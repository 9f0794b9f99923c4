#include "host/quick_render.h"

#include <cstdlib>

uint8_t* QuickPixels = nullptr;
int QuickWidth = 0;
int QuickHeight = 0;

void FreeQuickPixels() {
    std::free(QuickPixels);
    QuickPixels = nullptr;
}

// Filled in with the quick render.
void FitQuickResult(int, int) { FreeQuickPixels(); }
void FitQuickResultNarrow(int, int) { FreeQuickPixels(); }
void ReleaseQuickCanvas() {}
