/*
 * Fills the text into TextLayer, lights it in place, then draws the shadow if wanted and composes.
 */
#include "effects/text_relief.h"

#include "effects/effect_kinds.h"
#include "effects/shared_state.h"

void TextRelief::Render() {
    SplitLines();
    MakeRoomForShadow();
    RenderTextMask(TextLayer, 0, 1);
    // Lighting comes before DrawShadow, so the shadow is drawn from the lit TextLayer.
    ApplyLighting();
    if (Param.ShadowType != 0) DrawShadow(TextLayer, 1, 1);
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

void TextRelief::ApplyLighting() {
    if (!TextLayer) return;
    ApplyReliefLighting(*TextLayer, TextBounds, Param.ReliefLight, Param.ReliefStrength,
                        Param.ReliefDirection, *this);
}

bool TextRelief::MakeHeightMap(const Image32& image, int radius, HeightMap* out) {
    return MakeReliefHeightMap(image, TextBounds, radius, *this, out);
}

void TextRelief::RunInnerPass(const IntRect& textBounds, int depth) {
    TextRelief inner;
    EffectParam param;
    param.ReliefLight = depth;
    param.ReliefStrength = 50;
    inner.LoadParam(param);
    // This object never splits lines, so the box comes from the caller, whose pixels are already
    // in TextLayer.
    inner.TextBounds = textBounds;
    inner.ApplyLighting();
}

void RunTextRelief(ExecEffect2& exec) { RunEffectObject<TextRelief>(exec); }
