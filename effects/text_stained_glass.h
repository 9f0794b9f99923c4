// The stained-glass kind: the filled text with its shadow as the simple kind draws it, plus a
// jittered grid of cell seed points over the text box laid out from the seeded random sequence.
// No pixel depends on the cells.
#pragma once

#include <vector>

#include "effects/text_effect_base.h"

struct CellPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CellPoint& o) const { return x == o.x && y == o.y; }
};

class TextStainedGlass : public TextEffectBase {
public:
    int CellSize = 0;
    int Randomness = 0;
    int CellColumns = 0;
    int CellRows = 0;
    int BoxWidth = 0;
    int BoxHeight = 0;
    std::vector<CellPoint> CellSeeds;

    // Copies the parameters and seeds the runtime's random generator with the fourth glass
    // value, then discards its first 20 numbers.
    void LoadParam(const EffectParam& param) override;
    // Lays out CellSeeds over the text box; image is left unchanged.
    virtual void BuildCells(Image32* image);
    void Render();
};
