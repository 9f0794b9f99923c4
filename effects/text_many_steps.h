// The many-steps kind: the text over a stack of offset copies in the step colours.
#pragma once

#include "effects/text_effect_base.h"

class TextManySteps : public TextEffectBase {
public:
    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    void Render();

    // How far the copies reach beyond the front text on each side: count steps of (dx, dy).
    struct CopiesReach {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    static CopiesReach ReachOfCopies(int count, int dx, int dy);
};
