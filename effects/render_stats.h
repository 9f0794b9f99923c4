// Work counters of the render pipeline, for the benchmarks: how many renders the fit loop ran and
// how many passes over a whole shared layer (clears, blits, the crop scan) they took. Plain
// process-wide counters; each module that links the effects has its own.
#pragma once
#include <cstdint>

struct RenderStats {
    static inline int64_t FitRenders = 0;   // renders run by the fit loop
    static inline int64_t LayerPasses = 0;  // operations that touch every pixel of a layer
    static inline int LastFitSize = 0;      // text size of the fit loop's last render

    static void Reset() {
        FitRenders = 0;
        LayerPasses = 0;
        LastFitSize = 0;
    }
};

inline void CountLayerPass() { ++RenderStats::LayerPasses; }
