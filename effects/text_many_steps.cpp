#include "effects/text_many_steps.h"

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"

void TextManySteps::Render() {
    SplitLines();
    if (!TextLayer || !ShadowLayer) return;
    ClearLayerInk(*TextLayer);
    const ColorList& steps = Param.StepColors;
    int dx = 0, dy = 0;
    steps.GetDirectionStep(dx, dy);
    dx *= steps.Value3;
    dy *= steps.Value3;

    // The copies are plain colours whatever the fill; the farthest is drawn first so nearer
    // copies cover it. ShadowLayer is the scratch layer of each copy.
    const COLORREF32 textColor = Param.TextColor;
    const int32_t fillKind = Param.FillKind;
    const int count = steps.Colors ? steps.Count : 0;
    for (int i = count - 1; i >= 0; --i) {
        Param.TextColor = steps.Colors[i];
        Param.FillKind = 0;
        RenderTextMask(ShadowLayer, 0, 1);
        DrawImageOver(*TextLayer, *ShadowLayer, static_cast<float>((i + 1) * dx),
                      static_cast<float>((i + 1) * dy));
    }
    Param.TextColor = textColor;
    Param.FillKind = fillKind;
    RenderTextMask(ShadowLayer, 0, 1);
    DrawImageOver(*TextLayer, *ShadowLayer, 0.0f, 0.0f);

    if (Param.ShadowType != 0) DrawShadow(TextLayer, 1, 1);
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

void RunTextManySteps(ExecEffect2& exec) { RunEffectObject<TextManySteps>(exec); }
