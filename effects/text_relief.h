// The relief kind: the filled text raised and lit from one of four diagonal directions. Its
// lighting is also the inner pass of the emboss, rock and metal kinds.
#pragma once

#include "effects/relief_stages.h"
#include "effects/text_effect_base.h"

class TextRelief : public TextEffectBase {
public:
    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    void Render();
    // Lights TextLayer around TextBounds with ReliefLight (depth), ReliefStrength and
    // ReliefDirection.
    void ApplyLighting();
    // The blurred height map of image around TextBounds; false when there is none.
    bool MakeHeightMap(const Image32& image, int radius, HeightMap* out);

    // The relief pass another kind runs on TextLayer: lit from the upper left with strength 50
    // and the given depth, around that kind's text box.
    static void RunInnerPass(const IntRect& textBounds, int depth);
};
