// The edge kinds: path text stroked with a round pen (kind 4) and the double edge drawn along
// the glyphs' own curves (kind 9). Both draw with GDI+, so they exist in the Win32 build only.
#pragma once

#include "effects/text_effect_base.h"

struct QuickParam;

class TextEdge : public TextEffectBase {
public:
    float PenWidth = 10.0f;
    int UseWidthRatio = 0;  // non-zero: the pen follows the font size; -1: no outline
    float WidthRatio = 5.0f;
    float MinHalfWidth = 1.0f;
    float FontEmSize = 0.0f;
    const QuickParam* Quick = nullptr;

    virtual void LoadParamEx(const EffectParam& param, const QuickParam* quick);
    void Render();
    void Compose();
    void DrawOutlinedText(Image32* image);
    // The pen width for the current parameters (also worked out by DrawOutlinedText).
    float WorkOutPenWidth();
};

class TextEdge2 : public TextEffectBase {
public:
    float OuterWidth = 10.0f;
    Image32* Work = nullptr;  // OutputLayer's size, owned

    TextEdge2();
    ~TextEdge2() override;
    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    void Render();
    void DrawDoubleOutline(Image32* image);
    void Compose();
    // Outer and inner pen widths for the current parameters.
    float OuterPenWidth() const;
    float InnerPenWidth() const;
    // How far the shadow box grows beyond the mask's box to cover the lines.
    int ShadowGrowth() const;
};

// Registers kinds 4 and 9 with the dispatcher.
void RegisterEdgeKinds();
