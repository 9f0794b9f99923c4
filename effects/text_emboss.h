// The emboss kind: grey letters from a 3 x 3 emboss convolution of the lit text.
#pragma once

#include "effects/relief_stages.h"
#include "effects/text_effect_base.h"

class TextEmboss : public TextEffectBase {
public:
    EmbossWeights EmbossKernel;

    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    void Render();
    // Fills EmbossKernel for an angle in degrees (the ring turned by its 45-degree sector).
    void MakeKernel(float angle);
    // Convolves the inked pixels of image (TextLayer) inside TextBounds.
    void Apply(Image32* image);
    // One pixel of the convolution at (x, y) of a copy of the layer.
    uint32_t ConvolvePixel(const Image32& copy, int x, int y) const {
        return EmbossConvolvePixel(copy, x, y, EmbossKernel);
    }
};
