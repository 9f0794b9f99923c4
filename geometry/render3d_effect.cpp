/*
 * Joins the 3D renderer to the text effect classes. Setup copies the parameters and lays out the
 * text; RenderChar picks one character's record and fill texture and passes them to
 * RenderCubicChar. The renderer asks source_ for advances, outlines and colours, and the font for
 * these follows CharParam.
 */
#include "geometry/render3d_effect.h"

#include "effects/glyph_source.h"
#include "effects/shared_state.h"

StringCubic::StringCubic() : source_(this) { Core.SetSource(&source_); }

StringCubic::~StringCubic() = default;

FontRequest StringCubic::CharFont() const {
    // Until RenderChar has set CharParam, the font comes from the effect's own Param.
    const EffectParam& p = CharParam ? *CharParam : Param;
    FontRequest font;
    font.Face = p.FontName;
    font.Size = p.Size;
    font.CharSet = p.CharSet;
    font.Italic = p.Italic;
    font.Bold = p.Bold;
    return font;
}

bool StringCubic::Source::MeasureChar(char16 code, int* cx, int* cy) {
    // The advances the measuring pass read.
    return owner_->ReadAdvance(owner_->CharFont(), code, cx, cy);
}

bool StringCubic::Source::CharOutline(char16 code, DynArray<Contour>* out) {
    // The outlines the measuring pass read.
    return owner_->ReadGlyphOutline(owner_->CharFont(), code, out) != 0;
}

void StringCubic::Source::FillColorAt(int x, int y, int* red, int* green, int* blue) {
    FillColor c;
    owner_->TextEffectBase::FillColorAt(x, y, &c);
    *red = c.R;
    *green = c.G;
    *blue = c.B;
}

bool StringCubic::Source::UniformFill(int* red, int* green, int* blue) {
    // The mask colour and the plain text colour do not depend on the position.
    if (owner_->MaskMode == 0 && owner_->Param.FillKind != 0) return false;
    // With one colour everywhere, the sample at the origin stands for every position.
    FillColorAt(0, 0, red, green, blue);
    return true;
}

void execEffect3DString::Setup(const EffectParam& param, int width, int height, bool inkBoxes) {
    // Parameters and layer size go in first, since the layout calls take no arguments and work
    // from this state.
    Cubic.Param.Assign(param);
    Cubic.LayerWidth = width;
    Cubic.LayerHeight = height;
    Cubic.SplitLines();
    Cubic.LayoutChars();
    if (inkBoxes)
        Cubic.MeasureText();
    else
        Cubic.CharRects.clear();
}

void execEffect3DString::RenderChar(const EffectParam* param, uint8_t* buffer, int width, int height) {
    Cubic.SetLayerSize(width, height);
    Cubic.ResetTextBounds();
    if (!param) {
        LastCharBox = CharBox();
        return;
    }
    // The pointer is kept after the call, so param must stay alive while the source may still be
    // asked for glyphs.
    Cubic.CharParam = param;
    const uint8_t* fill = nullptr;
    int fw = 0, fh = 0;
    // A 64 x 32 texture needs at least 2048 pixels; with fewer, fill stays null and the
    // text-colour texture is used.
    if (FillTexture && !FillTexture->Empty() &&
        FillTexture->Pixels.size() >= static_cast<size_t>(FillTexture->Width) * FillTexture->Height) {
        fill = reinterpret_cast<const uint8_t*>(FillTexture->Pixels.data());
        fw = FillTexture->Width;
        fh = FillTexture->Height;
    }
    RenderCubicChar(Cubic.Core, Cubic.CharMemory, *param, fill, fw, fh, buffer, width, height);
}
