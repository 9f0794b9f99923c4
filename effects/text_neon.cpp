/*
 * Text goes through line splitting, mask and composition; an interrupted render stops before
 * composing.
 */
#include "effects/text_neon.h"

#include "effects/effect_kinds.h"
#include "effects/shared_state.h"

void TextNeon::Render() {
    SplitLines();
    RenderTextMask(TextLayer, 0, 1);
    if (IsInterrupted()) return;
    ComposeLayers(0);
}

void RunTextNeon(ExecEffect2& exec) { RunEffectObject<TextNeon>(exec); }
