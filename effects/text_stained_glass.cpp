/*
 * Draws filled text with an optional shadow, while BuildCells takes its points from the random
 * sequence LoadParam seeded, so a second Render without reloading continues that sequence.
 */
#include "effects/text_stained_glass.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "effects/effect_kinds.h"
#include "effects/shared_state.h"

void TextStainedGlass::LoadParam(const EffectParam& param) {
    TextEffectBase::LoadParam(param);
    std::srand(static_cast<unsigned>(Param.GlassParams[3]));
    for (int i = 0; i < 20; ++i) std::rand();
}

void TextStainedGlass::BuildCells(Image32* /*image*/) {
    BoxWidth = TextBounds.Width();
    BoxHeight = TextBounds.Height();
    // The cell size ends up in 4..300, so the modulus c - 1 below is at least 3.
    const int c = Param.GlassParams[0] < 5 ? 4 : std::min(Param.GlassParams[0], 300);
    CellSize = c;
    Randomness = std::min(std::max(Param.GlassParams[1], 0), 100);
    // At least 4 x 4 cells; an empty box counts as a small one.
    auto cells = [c](int extent) {
        // With c = 20, an extent of 70 gives n = 3 and 4 cells, while 80 gives n = 4 and 5 cells.
        const int n = extent / c;
        return (n < 4 ? 3 : n) + 1;
    };
    CellColumns = cells(BoxWidth);
    CellRows = cells(BoxHeight);
    CellSeeds.clear();
    CellSeeds.reserve(static_cast<size_t>(CellColumns) * static_cast<size_t>(CellRows));
    for (int i = 0; i < CellRows; ++i)
        for (int j = 0; j < CellColumns; ++j) {
            // The first number moves y and the second x; swapping them would change the layout for
            // a given seed.
            const int r1 = std::rand();
            const int r2 = std::rand();
            CellSeeds.push_back({c * j + r2 % (c - 1), c * i + r1 % (c - 1)});
        }
}

void TextStainedGlass::Render() {
    SplitLines();
    MakeRoomForShadow();
    RenderTextMask(TextLayer, 0, 1);
    BuildCells(ShadowLayer);
    if (IsInterrupted()) return;
    if (Param.ShadowType != 0) DrawShadow(TextLayer, 1, 1);
    // A blur stopped half-way is not composed.
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

void RunTextStainedGlass(ExecEffect2& exec) { RunEffectObject<TextStainedGlass>(exec); }
