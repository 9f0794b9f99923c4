#include "effects/text_rock.h"


#include "effects/effect_kinds.h"
#include "effects/shared_state.h"
#include "effects/text_relief.h"
#include "host/folders.h"

const Image32* RockTexture = nullptr;

void TextRock::LoadParam(const EffectParam& param) {
    TextEffectBase::LoadParam(param);
    ReleaseTexture();
    if (RockTexture) return;
    // Only the name counts: the texture always comes from the rock folder.
    const WString name = PathFileName(Param.RockTextureFile);
    if (name.IsEmpty() || RockFolder().IsEmpty()) return;
    Loaded = LoadSharedTexture(RockFolder() + WString(u"\\") + name, 0, 0);
    if (!Loaded) return;
    RockTexture = Loaded.get();
    OwnsRockTexture = 1;
}

void TextRock::ReleaseTexture() {
    if (!OwnsRockTexture) return;
    // Someone who replaced the texture meanwhile owns the new one.
    if (RockTexture == Loaded.get()) RockTexture = nullptr;
    Loaded.reset();
    OwnsRockTexture = 0;
}

void TextRock::Render() {
    SplitLines();
    MakeRoomForShadow();
    RenderTextMask(TextLayer, 0, 1);
    if (IsInterrupted()) return;
    // The shadow is cast by the plain filled text.
    if (Param.ShadowType != 0) DrawShadow(TextLayer, 1, 1);
    ApplyTexture(TextLayer);
    TextRelief::RunInnerPass(TextBounds, 3);
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

void TextRock::ApplyTexture(Image32* image) {
    if (image) ApplyRockTexture(*image, TextBounds, RockTexture);
}

void RunTextRock(ExecEffect2& exec) { RunEffectObject<TextRock>(exec); }
