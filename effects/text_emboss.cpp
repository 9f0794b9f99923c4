/*
 * Fills the text into TextLayer, shades it with the relief pass, then convolves it with an emboss
 * kernel; both later stages take the TextBounds that the mask grew.
 */
#include "effects/text_emboss.h"

#include "effects/effect_kinds.h"
#include "effects/shared_state.h"
#include "effects/text_relief.h"

void TextEmboss::Render() {
    SplitLines();
    MakeRoomForShadow();
    RenderTextMask(TextLayer, 0, 1);
    // The shadow is cast by the plain filled text.
    if (Param.ShadowType != 0) DrawShadow(TextLayer, 1, 1);
    if (!IsInterrupted()) TextRelief::RunInnerPass(TextBounds, Param.EmbossStrength);
    Apply(TextLayer);
    // Leaving before ComposeLayers keeps a half-finished layer out of OutputLayer.
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

void TextEmboss::MakeKernel(float angle) { EmbossKernel.Make(angle); }

void TextEmboss::Apply(Image32* image) {
    if (!image || IsInterrupted()) return;
    MakeKernel(45.0f);
    ApplyEmboss(*image, TextBounds, EmbossKernel);
}

void RunTextEmboss(ExecEffect2& exec) { RunEffectObject<TextEmboss>(exec); }
