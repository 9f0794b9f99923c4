// The simple kind: the filled text with an optional shadow. Its render is the sequence the other
// kinds vary: mask, own stage, shadow, composition.
#pragma once

#include "effects/text_effect_base.h"

class TextShadow : public TextEffectBase {
public:
    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    void Render();
};
