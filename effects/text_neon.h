// The neon kind: the filled text alone; it never draws a shadow.
#pragma once

#include "effects/text_effect_base.h"

class TextNeon : public TextEffectBase {
public:
    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    void Render();
};
