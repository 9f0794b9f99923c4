// The 3D renderer as effect classes: StringCubic takes the characters' fonts from the glyph
// source with the face of CharParam, and their fill colours from its own effect part (the
// logo's text colour, texture or gradient); execEffect3DString sets it up for the solid kind and
// renders one character at a time.
#pragma once
#include <cstdint>

#include "effects/text_effect_base.h"
#include "geometry/render3d.h"
#include "geometry/render3d_char.h"

class StringCubic : public TextEffectBase {
public:
    StringCubic();
    ~StringCubic() override;

    // The renderer proper; every operation below works on it.
    CubicRenderer Core;
    // What the character driver keeps beside Core between characters.
    CubicCharMemory CharMemory;
    // The record the characters' face, size, charset, italic and bold come from.
    const EffectParam* CharParam = nullptr;

    void SetLayerSize(int w, int h) {
        LayerWidth = w;
        LayerHeight = h;
    }
    void SetDrawSides(int on) { Core.SetDrawSides(on); }
    void SetDrawPixels(int on) { Core.SetDrawPixels(on); }
    void ImportParams(const RenderRequest& request) { Core.ImportParams(request); }
    int Render(int quality, int mode, int lighting, int sideMode, int sideSubMode) {
        return Core.Render(quality, mode, lighting, sideMode, sideSubMode);
    }
    const CharBox& ShadeBox() const { return Core.ShadeBox; }
    const CharBox& SpanBox() const { return Core.SpanBox; }

private:
    class Source : public CubicSource {
    public:
        explicit Source(StringCubic* owner) : owner_(owner) {}
        bool MeasureChar(char16 code, int* cx, int* cy) override;
        bool CharOutline(char16 code, DynArray<Contour>* out) override;
        void FillColorAt(int x, int y, int* red, int* green, int* blue) override;
        bool UniformFill(int* red, int* green, int* blue) override;

    private:
        StringCubic* owner_;
    };
    FontRequest CharFont() const;
    Source source_;
};

class execEffect3DString : public TextEffectBase {
public:
    execEffect3DString() = default;
    ~execEffect3DString() override = default;

    StringCubic Cubic;

    // Copies param into the renderer's effect part and lays the text out there: Lines, Chars
    // (the character cells) and, with inkBoxes, CharRects (2D ink boxes) for a layer of width x
    // height; without, CharRects is left empty.
    void Setup(const EffectParam& param, int width, int height, bool inkBoxes = true);
    // Renders param's text (the solid kind passes one character) into buffer, or into a block
    // of its own when buffer is null, and sets LastCharBox.
    void RenderChar(const EffectParam* param, uint8_t* buffer, int width, int height);
};
