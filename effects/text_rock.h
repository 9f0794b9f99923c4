// The rock kind: the text's colours replaced by a tiled rock texture from the data folder's
// "rock" folder, darkened in the texture's hollows, then lit by the relief pass.
#pragma once

#include "effects/relief_stages.h"
#include "effects/text_effect_base.h"

// The rock texture every rock render reads (null = none). The rock texture page keeps the
// texture it loads between renders; a texture that TextRock::LoadParam loaded is let go again
// when that effect ends (the decoded file stays with the kept texture files).
extern const Image32* RockTexture;
inline int RockTextureWidth() { return RockTexture ? RockTexture->Width : 0; }
inline int RockTextureHeight() { return RockTexture ? RockTexture->Height : 0; }

class TextRock : public TextEffectBase {
public:
    int OwnsRockTexture = 0;  // 1 when this effect loaded RockTexture

    ~TextRock() override { ReleaseTexture(); }
    // Copies the parameters and makes sure RockTexture is loaded: a texture already there is
    // used whatever file it came from, else the file name of RockTextureFile in the rock folder.
    void LoadParam(const EffectParam& param) override;
    void Render();
    // Texture and bump on the inked pixels of image (TextLayer) inside TextBounds.
    void ApplyTexture(Image32* image);
    // Lets RockTexture go when this effect loaded it.
    void ReleaseTexture();

private:
    std::shared_ptr<const Image32> Loaded;  // the texture this effect put into RockTexture
};
