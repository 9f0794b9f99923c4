/*
 * Draws filled text with an optional shadow and counts layout lines with the same splitter.
 */
#include "effects/text_shadow.h"

#include "effects/effect_kinds.h"
#include "effects/layout_lines.h"
#include "effects/shared_state.h"

void TextShadow::Render() {
    SplitLines();
    MakeRoomForShadow();
    RenderTextMask(TextLayer, 0, 1);
    if (Param.ShadowType != 0) DrawShadow(TextLayer, 1, 1);
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

void RunTextShadow(ExecEffect2& exec) { RunEffectObject<TextShadow>(exec); }

int CountLayoutLines(const EffectParam& param) {
    TextShadow effect;
    // The parameters must be loaded first, because SplitLines works from them.
    effect.LoadParam(param);
    return effect.SplitLines();
}
