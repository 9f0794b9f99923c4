/*
 * Copies a span and its one-pixel ring out of a layer row by row, and holds the switch for the
 * vector paths.
 */
#include "effects/relief_window.h"

#include "effects/relief_stages.h"
#include "effects/relief_wide.h"

namespace relief {

bool VectorsOn = true;

bool LayerWindow::Make(const Image32& layer, const Span& s) {
    OffsetX = s.x0 - 1;
    OffsetY = s.y0 - 1;
    // A span of columns 0 to 10 (end excluded) gives OffsetX -1 and cw 12.
    const int cw = s.x1 - s.x0 + 2, ch = s.y1 - s.y0 + 2;
    try {
        Copy.Pixels.resize(static_cast<size_t>(cw) * static_cast<size_t>(ch));
    } catch (const std::bad_alloc&) {
        // Drops the old size too, so Width and Height never disagree with Pixels.
        Copy = Image32();
        return false;
    }
    Copy.Width = cw;
    Copy.Height = ch;
    const int x0 = std::max(OffsetX, 0), x1 = std::min(OffsetX + cw, layer.Width);
    for (int cy = 0; cy < ch; ++cy) {
        uint32_t* dst = Copy.Row(cy);
        const int y = OffsetY + cy;
        // Without overlap, the fill and copy ranges below could run backwards.
        if (y < 0 || y >= layer.Height || x1 <= x0) {
            std::fill(dst, dst + cw, 0u);
            continue;
        }
        const uint32_t* src = layer.Row(y);
        std::fill(dst, dst + (x0 - OffsetX), 0u);
        std::copy(src + x0, src + x1, dst + (x0 - OffsetX));
        std::fill(dst + (x1 - OffsetX), dst + cw, 0u);
    }
    return true;
}

}  // namespace relief

bool ReliefUseVectors(bool on) {
    const bool was = relief::VectorsOn;
    relief::VectorsOn = on;
    // The previous setting, so a caller can restore it.
    return was;
}
